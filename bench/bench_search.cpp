// Times the register window's own search statements on the registers bench_list made: the list
// the window opens (keys first, rows by key) against the same rows read straight through the
// driver.
#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <limits>

#include "BenchSupport.h"
#include "ClientRefs.h"
#include "Connection.h"
#include "Err.h"
#include "ListRecordset.h"
#include "SqlDialect.h"
#include "SqliteTextIndex.h"
#include "clsDBForm.h"
#include "cls_User.h"
#include "frmMDI.h"
#include "frmProtocol.h"
#include "modDeclare.h"

using namespace Bench;

namespace {

// Rows in one first screen: both readers stamp firstMs when they reach this row, and the whole
// list when it is shorter.
constexpr int kFirstRows = 40;
// Runs per timing handed to bestOf, which the printed legend reports as "best of"; each search is
// run this many times in each of its five timings.
constexpr int kRepeats = 3;
// Count of department codes seeded, and also the modulus that spreads entries over them, so TM_ID
// runs from first to first + 9.
constexpr int kDepartments = 10;
// Seeded into few links and searched for by the "rare department" search, so the seed and the
// search must use this same value.
const QString kRareDepartment = QStringLiteral("ΣΠ");
// Appended to few subjects and searched for by "subject, rare word" and, through its letters,
// "subject, rare two".
const QString kRareWord = QStringLiteral("ανακαίνιση");

// Runs a one-value statement and returns the first column of the first row as an integer, ending
// the run if it fails or returns no row; a NULL, as MIN gives on an empty table, comes back as 0.
qint64 count(const ConnectionPtr& conn, const QString& sql) {
    QSqlQuery q(conn->database());
    if (!q.exec(sql) || !q.next()) die(sql + QStringLiteral(": ") + q.lastError().text());
    return q.value(0).toLongLong();
}

// Smallest ID carrying the code; with no such row MIN yields NULL, so the result is 0.
qint64 departmentId(const ConnectionPtr& conn, const QString& code) {
    return count(conn, QStringLiteral("SELECT MIN(ID) FROM L_TMHMATA WHERE CODE = '%1'").arg(code));
}

// The description repeats the code after a fixed prefix; MODUSER is set to 1, the same id main
// gives the session user.
void addDepartment(const ConnectionPtr& conn, const QString& code) {
    if (!conn->Execute(
            QStringLiteral("INSERT INTO L_TMHMATA (CODE, DESCR, MODUSER) VALUES ('%1', 'Τμήμα %1', 1)").arg(code)))
        die(conn->LastErrorText());
}

// What bench_list does not make: one responsible department for every entry, a second one for
// every third; a copy department for every fourth; a department of a few entries (one in 50,000)
// and a word in as few subjects (one in 20,011).
void addDepartments(const ConnectionPtr& conn) {
    // The timer spans both seeding blocks, so the reported seconds cover every insert done on this
    // run.
    QElapsedTimer t;
    t.start();
    bool added = false;
    // Each block runs only while its link table is empty, so a second run on the same register
    // adds nothing and skips the report.
    if (count(conn, QStringLiteral("SELECT COUNT(*) FROM R_YPEYTH")) == 0) {
        static const char16_t* codes[kDepartments] = {u"ΔΟ", u"ΟΙ", u"ΤΕ", u"ΠΡ", u"ΠΟ",
                                                      u"ΚΠ", u"ΝΟ", u"ΜΗ", u"ΑΡ", u"ΓΡ"};
        // Inserted in array order, which is assumed to give consecutive IDs starting at MIN(ID).
        for (int i = 0; i < kDepartments; ++i) addDepartment(conn, QString::fromUtf16(codes[i]));
        const qint64 first = count(conn, QStringLiteral("SELECT MIN(ID) FROM L_TMHMATA"));
        const QString links =
            QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) SELECT ID, %1 + (ID + %2) % %3 FROM PROTOCOL");
        // Every entry gets one responsible department, first + ID % 10, and every third entry a
        // second one at offset 3, which never equals the first; e.g. ID 6 links to first + 6 and
        // first + 9.
        if (!conn->Execute(links.arg(first).arg(0).arg(kDepartments)) ||
            !conn->Execute(links.arg(first).arg(3).arg(kDepartments) + QStringLiteral(" WHERE ID % 3 = 0")))
            die(conn->LastErrorText());
        added = true;
    }
    if (count(conn, QStringLiteral("SELECT COUNT(*) FROM R_ANTIGRAFA")) == 0) {
        // Read before the rare department is added, so copy links point only at the ten seeded
        // codes.
        const qint64 first = count(conn, QStringLiteral("SELECT MIN(ID) FROM L_TMHMATA"));
        addDepartment(conn, kRareDepartment);
        const qint64 rare = departmentId(conn, kRareDepartment);
        // Copy links go to entries with ID % 4 = 1, department first + (ID / 4) % 10 (ID 9 gives
        // first + 2); the rare department becomes responsible for entries with ID % 50000 = 7; the
        // rare word is appended to subjects where ID % 20011 = 5.
        if (!conn->Execute(QStringLiteral("INSERT INTO R_ANTIGRAFA (PR_ID, TM_ID) SELECT ID, %1 + (ID / 4) % %2"
                                          " FROM PROTOCOL WHERE ID % 4 = 1")
                               .arg(first)
                               .arg(kDepartments)) ||
            !conn->Execute(QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) SELECT ID, %1 FROM PROTOCOL"
                                          " WHERE ID % 50000 = 7")
                               .arg(rare)) ||
            !conn->Execute(QStringLiteral("UPDATE PROTOCOL SET THEMA = THEMA || ' %1' WHERE ID % 20011 = 5")
                               .arg(kRareWord)))
            die(conn->LastErrorText());
        added = true;
    }
    // Nothing was inserted, so there are no fresh statistics to gather and nothing to report.
    if (!added) return;
    // PostgreSQL's planner statistics are refreshed after the bulk inserts; the result of ANALYZE
    // is not checked.
    if (conn->backend() == Backend::PostgreSQL) conn->Execute(QStringLiteral("ANALYZE"));
    out() << "  added departments and " << count(conn, QStringLiteral("SELECT COUNT(*) FROM R_YPEYTH"))
          << " + " << count(conn, QStringLiteral("SELECT COUNT(*) FROM R_ANTIGRAFA")) << " links in "
          << t.elapsed() / 1000.0 << " s" << Qt::endl;
}

struct Search {
    QString label;
    // Run on a freshly cleared window, so each search carries only its own criteria.
    std::function<void(frmProtocol&)> fill;  // types the criteria into the search page
};

// bench_list's register holds the years 2020-2024.
QList<Search> searches() {
    // Builds a filler that types one string into one text box of the search page.
    const auto text = [](int box, const QString& typed) {
        return [=](frmProtocol& f) { f.txtSearch[box]->setText(typed); };
    };
    // Builds a filler that sets two neighbouring date boxes, from and from + 1, and always writes
    // the year box; its empty default blanks that box.
    const auto range = [](int from, QDate first, QDate last, const QString& year = {}) {
        return [=](frmProtocol& f) {
            f.dtSearch[from]->SetValue(first);
            f.dtSearch[from + 1]->SetValue(last);
            f.txtSearch[1]->setText(year);
        };
    };
    // Box indices follow the labels: 12 subject, 1 year, 2 sender, 4 incoming number, 0 number, 3
    // type code, 10 department, 11 copy department; date pairs start at 0, 2 and 4.
    return {
        {QStringLiteral("subject, common word"), text(12, QStringLiteral("διαγωνισμός"))},
        {QStringLiteral("subject, rarer word"), text(12, QStringLiteral("μισθοδοσ"))},
        {QStringLiteral("subject, rare word"), text(12, kRareWord)},
        {QStringLiteral("subject, absent word"), text(12, QStringLiteral("ανύπαρκτος"))},
        {QStringLiteral("subject, two letters"), text(12, QStringLiteral("ΞΥ"))},
        {QStringLiteral("subject, rare two"), text(12, QStringLiteral("ακ"))},  // only in kRareWord
        {QStringLiteral("subject, common two"), text(12, QStringLiteral("ση"))},
        {QStringLiteral("subject, one letter"), text(12, QStringLiteral("ψ"))},
        {QStringLiteral("subject, one digit"), text(12, QStringLiteral("0"))},  // only in other columns
        {QStringLiteral("subject, common one"), text(12, QStringLiteral("κ"))},
        {QStringLiteral("subject and year"),
         [](frmProtocol& f) {
             // Year and subject together, to time a subject search narrowed by a year.
             f.txtSearch[1]->setText(QStringLiteral("2023"));
             f.txtSearch[12]->setText(QStringLiteral("ΣΥΜΒΑΣΗ"));
         }},
        {QStringLiteral("sender contains"), text(2, QStringLiteral("αθην"))},
        {QStringLiteral("incoming number"), text(4, QStringLiteral("4711"))},
        {QStringLiteral("number"), text(0, QStringLiteral("150"))},
        {QStringLiteral("type code"), text(3, QStringLiteral("FAX"))},
        {QStringLiteral("department code"), text(10, QStringLiteral("ΤΕ"))},
        {QStringLiteral("rare department"), text(10, kRareDepartment)},
        {QStringLiteral("copy department"), text(11, QStringLiteral("ΤΕ"))},
        {QStringLiteral("date range Mar-Jun"), range(0, QDate(2023, 3, 1), QDate(2023, 6, 30))},
        {QStringLiteral("date range January"), range(0, QDate(2024, 1, 1), QDate(2024, 1, 31))},
        {QStringLiteral("date range December"), range(0, QDate(2024, 12, 1), QDate(2024, 12, 31))},
        {QStringLiteral("December, year 2024"), range(0, QDate(2024, 12, 1), QDate(2024, 12, 31), "2024")},
        {QStringLiteral("date range Jul-Dec"), range(0, QDate(2023, 7, 1), QDate(2023, 12, 31))},
        {QStringLiteral("date from December"),
         [](frmProtocol& f) { f.dtSearch[0]->SetValue(QDate(2024, 12, 1)); }},
        {QStringLiteral("date range a year"), range(0, QDate(2023, 1, 1), QDate(2023, 12, 31))},
        {QStringLiteral("date range five years"), range(0, QDate(2020, 1, 1), QDate(2024, 12, 31))},
        {QStringLiteral("a year, year box"), range(0, QDate(2023, 1, 1), QDate(2023, 12, 31), "2023")},
        {QStringLiteral("incoming date December"), range(2, QDate(2024, 12, 1), QDate(2024, 12, 31))},
        {QStringLiteral("incoming date a year"), range(2, QDate(2023, 1, 1), QDate(2023, 12, 31))},
        {QStringLiteral("answer date December"), range(4, QDate(2024, 12, 1), QDate(2024, 12, 31))},
        {QStringLiteral("answer date a year"), range(4, QDate(2023, 1, 1), QDate(2023, 12, 31))},
    };
}

// The register window with the search's criteria typed in, nothing else.
std::unique_ptr<frmProtocol> searchForm(const Search& s) {
    // Init failing ends the whole run, because every later timing needs the window.
    auto form = std::make_unique<frmProtocol>();
    if (!form->Init()) die(QStringLiteral("the register window did not start"));
    // Text boxes 0 to 15 are emptied before filling; the date boxes are left as Init set them.
    for (int i = 0; i <= 15; ++i) form->txtSearch[i]->clear();
    s.fill(*form);
    return form;
}

// One reading of a statement: rows counted, time to the first screen, and time to the end of the
// read.
struct Run {
    int rows = 0;
    double firstMs = 0;
    double ms = 0;
};

// The list's statement and order as the window opened them.
struct Shape {
    QString sql, order;
};

// Times the list's own access path: ListRecordset opens the statement keyed on ID in the window's
// order, capped at max, and each value is read through value(row, i).
Run viaList(const ConnectionPtr& conn, const Shape& shape, int max, bool walk) {
    Run r;
    QElapsedTimer t;
    t.start();
    ListRecordset list;
    if (!list.Open(conn, shape.sql, QStringLiteral("ID"), shape.order, max))
        die(QStringLiteral("ListRecordset: ") + conn->LastErrorText());
    // The first screen needs only the first keys; reading it all needs the rest.
    r.rows = walk ? list.rowCount() : list.rowsAvailable();
    const int fields = list.fieldCount();
    // Without walking, only the first screen's rows are touched, up to 40 or fewer when the list
    // is shorter.
    const int upTo = walk ? r.rows : std::min(r.rows, kFirstRows);
    quint64 check = 0;
    for (int row = 0; row < upTo; ++row) {
        // Summing every value's type id makes each read count toward the timing.
        for (int i = 0; i < fields; ++i) check += quint64(list.value(row, i).typeId());
        if (row + 1 == kFirstRows) r.firstMs = t.nsecsElapsed() / 1e6;
    }
    r.ms = t.nsecsElapsed() / 1e6;
    // A list shorter than a screen has its first-screen time equal to the whole read.
    if (upTo < kFirstRows) r.firstMs = r.ms;
    if (check == 1) out() << "";  // keeps the reads
    return r;
}

// The same statement read directly: with max 20000 and order PROT_AA it becomes "SELECT TOP 20000
// * FROM (<statement>) q ORDER BY PROT_AA, ID", where ID breaks ties; callers pass it through the
// dialect's adapt before running it.
QString direct(const Shape& shape, int max) {
    return QStringLiteral("SELECT TOP %1 * FROM (").arg(max) + shape.sql + QStringLiteral(") q ORDER BY ") +
           shape.order + QStringLiteral(", ID");
}

// Times the plain driver path: one forward-only query over the directly ordered statement, read
// row by row.
Run viaQuery(const ConnectionPtr& conn, const Shape& shape, int max, bool walk) {
    Run r;
    QElapsedTimer t;
    t.start();
    QSqlQuery q(conn->database());
    q.setForwardOnly(true);
    if (!q.exec(conn->dialect().adapt(direct(shape, max))))
        die(QStringLiteral("QSqlQuery: ") + q.lastError().text());
    const int fields = q.record().count();
    quint64 check = 0;
    // The walk test comes before next(), so a first-screen read fetches exactly 40 rows and never
    // a 41st.
    while ((walk || r.rows < kFirstRows) && q.next()) {
        for (int i = 0; i < fields; ++i) check += quint64(q.value(i).typeId());
        if (++r.rows == kFirstRows) r.firstMs = t.nsecsElapsed() / 1e6;
    }
    r.ms = t.nsecsElapsed() / 1e6;
    // As in viaList, fewer than 40 rows makes the first-screen time the total.
    if (r.rows < kFirstRows) r.firstMs = r.ms;
    if (check == 1) out() << "";
    return r;
}

// One summary shared by measure, containsScan and main, created on first use and printed once at
// the end.
Summary& summary() {
    static Summary s;
    return s;
}

// Target for the window's search key to its first screen; verdict compares each search against it.
constexpr double kFirstScreenMs = 50;

// For example 37.2 ms against 50 gives "<= 50 ms: pass", and 61.0 gives "<= 50 ms: FAIL".
QString verdict(double ms, double target) {
    return QStringLiteral("<= %1 ms: %2").arg(target).arg(ms <= target ? QStringLiteral("pass") : QStringLiteral("FAIL"));
}

// Every search kind's first screen against the target: the search key of the window itself (its
// condition with whatever it asks the register first, the list's first keys and rows, the entry
// shown), next to the first rows of the same statement through the driver; then the whole list.
void measure(const QString& backend, const ConnectionPtr& conn, int max, const QStringList& psql = {}) {
    // The session connection and active dialect are set to this backend first, so the window and
    // the index helpers below work on it.
    modDeclare::gConn = conn;
    SqlDialect::setActive(conn->backend());
    addDepartments(conn);
    addTextIndex(conn);
    addDateIndexes(conn);
    // A negative result means no grams indexes were built, and nothing is recorded.
    const double grams = addGramsIndexes(conn);
    if (grams >= 0) summary().add(QStringLiteral("PostgreSQL upgrade: grams indexes"), grams, 0, QString());
    for (const Search& s : searches()) {
        const std::unique_ptr<frmProtocol> form = searchForm(s);
        struct Timed {
            double ms;
        };
        // The screen time is the window's own list action, from the key press until the action
        // returns.
        const Timed screen = bestOf(kRepeats, [&] {
            QElapsedTimer t;
            t.start();
            form->mclsDBForm->ToolbarAction(QStringLiteral("list"));
            return Timed{t.nsecsElapsed() / 1e6};
        });
        // The list the window opened supplies the statement and order that the four replays below
        // reuse, so all five timings run the same search.
        const std::shared_ptr<ListRecordset> shown = form->mclsDBForm->List();
        if (!shown || !shown->IsOpen()) die(s.label + QStringLiteral(": the search failed"));
        const Shape shape{shown->Statement(), shown->Order()};
        // Four readings: list and query to the first screen, then list and query over every row.
        const Run l40 = bestOf(kRepeats, [&] { return viaList(conn, shape, max, false); });
        const Run q40 = bestOf(kRepeats, [&] { return viaQuery(conn, shape, max, false); });
        const Run l = bestOf(kRepeats, [&] { return viaList(conn, shape, max, true); });
        const Run q = bestOf(kRepeats, [&] { return viaQuery(conn, shape, max, true); });
        const QString what = backend + QLatin1Char(' ') + s.label;
        // The window's first screen is set against the driver's first 40 rows and judged against
        // the 50 ms target; the second line pairs full reads.
        summary().add(what + QStringLiteral(", first screen"), screen.ms, q40.firstMs,
                      verdict(screen.ms, kFirstScreenMs));
        summary().add(what + QStringLiteral(", all"), l.ms, q.ms, QString());
        // A psql reference is taken only when psql arguments were passed, which happens only for
        // PostgreSQL, and only for the department code search.
        if (!psql.isEmpty() && s.label == QLatin1String("department code")) {
            const ClientRefs::Read ref = ClientRefs::psqlTiming(psql, conn->dialect().adapt(direct(shape, max)));
            if (ref.ms < 0) die(ref.text);
            summary().add(backend + QStringLiteral(" department code, all (ref: psql)"), l.ms, ref.ms,
                          QStringLiteral("<= 2x ref"));
        }
        QStringList how;
        // The last column notes what the window chose: an order other than PROT_AA, the text index
        // table, or an EXISTS condition.
        if (shape.order != QLatin1String("PROT_AA")) how << QStringLiteral("order ") + shape.order;
        if (shape.sql.contains(QLatin1String(SqliteTextIndex::kTable))) how << QStringLiteral("text index");
        if (shape.sql.contains(QLatin1String("EXISTS"))) how << QStringLiteral("EXISTS");
        // Widths match the header printed in main; negative widths left-align the backend and
        // label.
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                     .arg(backend, -10)
                     .arg(s.label, -23)
                     .arg(l.rows, 6)
                     .arg(screen.ms, 8, 'f', 1)
                     .arg(l40.firstMs, 8, 'f', 1)
                     .arg(q40.firstMs, 8, 'f', 1)
                     .arg(l.ms, 8, 'f', 1)
                     .arg(q.ms, 8, 'f', 1)
                     .arg(how.join(QStringLiteral(", ")))
              << Qt::endl;
    }
}

// Every entry's subject scanned for a word that is in none, through the register's LIKE and
// through SQLite's own (the stand-in collation's connection): the same full scan.
void containsScan(const ConnectionPtr& conn, const QString& path) {
    // The LIKE condition comes from the dialect, so the count runs the register's own matching on
    // THEMA.
    const QString sql = QStringLiteral("SELECT count(*) FROM PROTOCOL WHERE ") +
                        conn->dialect().like(QStringLiteral("THEMA"), QStringLiteral("'%ανύπαρκτος%'"));
    struct Timed {
        double ms;
    };
    const Timed ours = bestOf(kRepeats, [&] {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(conn->database());
        if (!q.exec(sql) || !q.next()) die(q.lastError().text());
        return Timed{t.nsecsElapsed() / 1e6};
    });
    // The same statement counted by SQLite's built-in LIKE on the file; a negative time means that
    // run failed.
    const ClientRefs::Read builtIn =
        bestOf(kRepeats, [&] { return ClientRefs::sqliteBuiltinCount(path, sql); });
    if (builtIn.ms < 0) die(QStringLiteral("sqlite3: ") + builtIn.text);
    out() << "SQLite     full scan: " << sql << ": " << ours.ms << " ms; SQLite's own LIKE " << builtIn.ms
          << " ms" << Qt::endl;
    // The register's scan may take at most 1.2 times the built-in one.
    summary().add(QStringLiteral("SQLite contains, every entry scanned (ref: SQLite's LIKE)"), ours.ms,
                  builtIn.ms, QStringLiteral("<= 1.2x ref"));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Set before QApplication exists, so windows are created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Times the register window's searches on the registers that bench_list made (run it first)."));
    p.addHelpOption();
    // The connection options shared by the benchmarks; --db names the SQLite file.
    const ServerOptions server = serverOptions(QStringLiteral("bench_list's SQLite file."));
    const QCommandLineOption& dbOpt = server.db;
    const QCommandLineOption& pgOpt = server.pg;
    const QCommandLineOption& pgUserOpt = server.pgUser;
    const QCommandLineOption& pgDbOpt = server.pgDb;
    const QCommandLineOption maxOpt(QStringLiteral("max"), QStringLiteral("The list limit."),
                                    QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption rowsOpt(QStringLiteral("rows"),
                                     QStringLiteral("Entries the registers must hold (bench_list --rows)."),
                                     QStringLiteral("N"), QStringLiteral("1000000"));
    p.addOptions({dbOpt, pgOpt, pgUserOpt, pgDbOpt, maxOpt, rowsOpt});
    p.process(app);
    bool ok = false, okRows = false;
    // Both numbers must parse and be positive, otherwise the run ends before any connection is
    // opened.
    const int max = p.value(maxOpt).toInt(&ok);
    const qint64 rows = p.value(rowsOpt).toLongLong(&okRows);
    if (!ok || !okRows || max <= 0 || rows <= 0) die(QStringLiteral("--max and --rows take positive numbers"));
    // The SQLite file must already exist; nothing here creates a register.
    if (!QFileInfo::exists(p.value(dbOpt))) die(p.value(dbOpt) + QStringLiteral(": no register; run bench_list first"));

    // A session user with id 1 is set up before any window is created.
    modDeclare::gUser = std::make_shared<cls_User>();
    modDeclare::gUser->UserId = 1;
    modDeclare::gUser->Auth = 0x80;
    frmMDI::instance();

    // The legend printed above the table: units, repeats, and what each column times.
    out() << "times in ms, best of " << kRepeats << "; screen = the window's search key to its first screen;"
          << " the list: keys first, rows by key in blocks; the query: SELECT TOP " << max
          << " * FROM (<statement>) q ORDER BY <the list's order>, ID, forward-only" << Qt::endl
          << "40 = to the first " << kFirstRows << " rows, all = every value of every row" << Qt::endl;
    out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                 .arg(QStringLiteral("backend"), -10)
                 .arg(QStringLiteral("search"), -23)
                 .arg(QStringLiteral("rows"), 6)
                 .arg(QStringLiteral("screen"), 8)
                 .arg(QStringLiteral("list 40"), 8)
                 .arg(QStringLiteral("q 40"), 8)
                 .arg(QStringLiteral("list all"), 8)
                 .arg(QStringLiteral("q all"), 8)
                 .arg(QStringLiteral("how"))
          << Qt::endl;
    // requireRows checks the register against --rows and returns the entry count quoted in the
    // summary.
    ConnectionPtr lite = mustOpen(QStringLiteral("SQLite"), QStringLiteral("localhost"), p.value(dbOpt));
    QString sizes = QStringLiteral("register: SQLite %1 entries").arg(requireRows(lite, rows));
    // The answer-date searches need answer dates, so a register lacking them ends the run.
    const auto requireAnswers = [](const ConnectionPtr& conn) {
        if (!hasAnswerDates(conn))
            die(QStringLiteral("the register has no answer dates: run bench_list again"));
    };
    requireAnswers(lite);
    // The SQLite searches run first; the full scan then reuses the same file path.
    measure(QStringLiteral("SQLite"), lite, max);
    containsScan(lite, p.value(dbOpt));
    // Opened only now: the dialect and its probes are those of the last connection opened.
    ConnectionPtr pg;
    // PostgreSQL is measured only when --pg is given, and gets the psql arguments for its
    // reference timing.
    if (p.isSet(pgOpt)) {
        pg = mustOpen(QStringLiteral("PostgreSQL"), p.value(pgOpt), p.value(pgDbOpt), p.value(pgUserOpt));
        sizes += QStringLiteral(", PostgreSQL %1 entries").arg(requireRows(pg, rows));
        requireAnswers(pg);
        measure(QStringLiteral("PostgreSQL"), pg, max, psqlArgs(p.value(pgOpt), p.value(pgUserOpt), p.value(pgDbOpt)));
    }
    // The register sizes are noted once, after both backends were checked.
    summary().note(sizes);
    summary().print();
    // The session's connection must go before the application object, or its driver outlives Qt SQL.
    modDeclare::gConn.reset();
    // The benchmark's own handles go after the session's, still before the application object.
    lite.reset();
    pg.reset();
    return 0;
}
