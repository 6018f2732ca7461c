// Times the register's list statements through Recordset, through the keyed list (ListRecordset)
// and straight through QSqlQuery.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>

#include "BenchSupport.h"
#include "ClientRefs.h"
#include "Connection.h"
#include "Err.h"
#include "FieldCondBuilder.h"
#include "ListRecordset.h"
#include "Recordset.h"
#include "RegisterSchema.h"
#include "SqlDialect.h"

using namespace Bench;

namespace {

// Rows cover kYears calendar years from kFirstYear, 2020 to 2024; the timed statements use the
// last of them.
constexpr int kYears = 5;
constexpr int kFirstYear = 2020;
constexpr int kBatchRows = 200;     // rows per multi-row INSERT
constexpr int kCommitRows = 50000;  // rows per transaction
// How many times bestOf runs each measurement.
constexpr int kRepeats = 3;

// One Summary shared by the whole run and printed at its end.
Summary& summary() {
    static Summary s;
    return s;
}

// Returns -1 when the count fails, where requireRows would end the program.
qint64 countRows(const ConnectionPtr& conn) {
    QSqlQuery q(conn->database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM PROTOCOL")) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

// Small word lists; some subjects contain the searched word in varied case and accents, others
// only near misses (another case ending) so that the search must really look.
const QStringList kApo{QStringLiteral("Δήμος Αθηναίων"),     QStringLiteral("Υπουργείο Εσωτερικών"),
                       QStringLiteral("Περιφέρεια Αττικής"), QStringLiteral("ΚΕΠ Πειραιά"),
                       QStringLiteral("Εφορία Καλλιθέας"),   QStringLiteral("Νοσοκομείο Ευαγγελισμός"),
                       QStringLiteral("Σύλλογος Γονέων"),    QStringLiteral("Ιδιώτης")};
const QStringList kPros{QStringLiteral("Διεύθυνση Οικονομικών"), QStringLiteral("Τμήμα Προμηθειών"),
                        QStringLiteral("Γραφείο Δημάρχου"),      QStringLiteral("Τεχνική Υπηρεσία"),
                        QStringLiteral("Νομική Υπηρεσία"),       QStringLiteral("Τμήμα Προσωπικού")};
const QStringList kThemaHead{QStringLiteral("Προκήρυξη"),    QStringLiteral("Αποτελέσματα για"),
                             QStringLiteral("Ενημέρωση:"),   QStringLiteral("Αίτημα σχετικά με"),
                             QStringLiteral("Διαβιβαστικό"), QStringLiteral("ΑΠΑΝΤΗΣΗ ΣΕ")};
const QStringList kThemaNoun{QStringLiteral("διαγωνισμός"), QStringLiteral("ΔΙΑΓΩΝΙΣΜΟΣ"),
                             QStringLiteral("Διαγωνισμος"), QStringLiteral("ΔιαγωνισμΌς"),
                             QStringLiteral("διαγωνισμού"), QStringLiteral("προμήθεια"),
                             QStringLiteral("άδεια"),       QStringLiteral("μισθοδοσία"),
                             QStringLiteral("σύμβαση"),     QStringLiteral("ΕΡΓΟ")};
// The empty tail leaves a trailing space, removed by the trimmed() in fill.
const QStringList kThemaTail{QStringLiteral("υλικών καθαριότητας"), QStringLiteral("οδοποιίας 2ου τμήματος"),
                             QStringLiteral("ηλεκτρονικών υπολογιστών"),
                             QStringLiteral("συντήρησης πρασίνου"), QStringLiteral("")};

// Returns the existing L_TYPOI ids in order. When the table is empty, it inserts four codes and
// reads again, so the ids are those the database assigned.
QList<int> typeIds(const ConnectionPtr& conn) {
    QSqlQuery q(conn->database());
    QList<int> ids;
    if (q.exec(QStringLiteral("SELECT ID FROM L_TYPOI ORDER BY ID")))
        while (q.next()) ids << q.value(0).toInt();
    if (!ids.isEmpty()) return ids;
    QSqlQuery ins(conn->database());
    ins.prepare(QStringLiteral("INSERT INTO L_TYPOI (CODE, DESCR) VALUES (?, ?)"));
    const QStringList codes{QStringLiteral("ΕΓΓ"), QStringLiteral("FAX"), QStringLiteral("EMAIL"),
                            QStringLiteral("ΔΙΑΥΓ")};
    for (const QString& c : codes) {
        ins.addBindValue(c);
        ins.addBindValue(QString(QStringLiteral("Τύπος ") + c));
        if (!ins.exec()) die(QStringLiteral("L_TYPOI: ") + ins.lastError().text());
    }
    return typeIds(conn);
}

// Thirteen placeholders per row, matching the thirteen values fill appends per entry; 2 rows give
// "VALUES (?,…),(?,…)".
QString insertSql(int rows) {
    QString sql = QStringLiteral(
        "INSERT INTO PROTOCOL (ETOS, PROT_AA, HMEROM, APO, EIS_TYPOS_ID, PROT_EIS, HMER_EIS, HMER_APANT,"
        " PROS, EX_TYPOS_ID, THEMA, MODFLAG, MODUSER) VALUES ");
    for (int i = 0; i < rows; ++i)
        sql += (i ? QStringLiteral(",") : QString()) + QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    return sql;
}

// N entries spread evenly over kYears years, numbered per year in date order; every second
// incoming entry answered within a month (without drawing, so that the other values stay as they were).
void fill(const ConnectionPtr& conn, int rows) {
    QElapsedTimer timer;
    timer.start();
    const QList<int> types = typeIds(conn);
    // A fixed seed makes every fill of the same size produce the same values.
    std::mt19937 rng(1253);
    // Returns a reference into the list; the lists are globals, so it stays valid.
    auto pick = [&rng](const QStringList& list) -> const QString& {
        return list.at(int(rng() % unsigned(list.size())));
    };
    QSqlDatabase db = conn->database();
    QSqlQuery full(db);
    // The full-batch statement is prepared once and reused; a final, shorter batch gets its own
    // statement in flush.
    if (!full.prepare(insertSql(kBatchRows))) die(QStringLiteral("prepare: ") + full.lastError().text());
    // Rounds up: 1000000 rows give 200000 a year. 7 rows give 2 a year, and done < rows stops the
    // loops early, so the years get 2, 2, 2, 1 and 0.
    const int perYear = (rows + kYears - 1) / kYears;
    int done = 0, inBatch = 0, inTrans = 0;
    QVariantList pending;
    pending.reserve(kBatchRows * 13);
    // Runs the pending batch. It uses the prepared full statement when the batch holds exactly
    // kBatchRows rows, otherwise one prepared to its size. With commit true it also commits an
    // open transaction. Binding is positional, so pending's order must follow insertSql's columns.
    auto flush = [&](bool commit) {
        if (inBatch > 0) {
            QSqlQuery tail(db);
            QSqlQuery& q = inBatch == kBatchRows ? full : tail;
            if (&q == &tail && !tail.prepare(insertSql(inBatch)))
                die(QStringLiteral("prepare: ") + tail.lastError().text());
            for (const QVariant& v : pending) q.addBindValue(v);
            if (!q.exec()) die(QStringLiteral("insert: ") + q.lastError().text());
            pending.clear();
            inBatch = 0;
        }
        if (commit && inTrans > 0) {
            if (!db.commit()) die(QStringLiteral("commit: ") + db.lastError().text());
            inTrans = 0;
        }
    };
    for (int y = 0; y < kYears && done < rows; ++y) {
        const QDate jan1(kFirstYear + y, 1, 1);
        const int days = jan1.daysInYear();
        for (int aa = 1; aa <= perYear && done < rows; ++aa, ++done) {
            // A transaction begins at the first row after each commit, so each block of
            // kCommitRows rows shares one.
            if (inTrans == 0 && !db.transaction()) die(QStringLiteral("begin: ") + db.lastError().text());
            // Dates step evenly through the year. With 200000 a year in 2020 (366 days), entry 1
            // falls on 1 January and entry 200000 falls (199999·366)/200000 = 365 days later, on
            // 31 December.
            const QDate day = jan1.addDays(qint64(aa - 1) * days / perYear);
            // About two entries in three are incoming.
            const bool incoming = rng() % 3 != 0;
            const QString thema =
                pick(kThemaHead) + QLatin1Char(' ') + pick(kThemaNoun) + QLatin1Char(' ') + pick(kThemaTail);
            // Values follow insertSql's columns. Incoming entries fill sender, incoming type,
            // number and date (0–9 days before) and leave PROS and EX_TYPOS_ID null; outgoing ones
            // do the reverse. An even incoming number is answered aa % 30 days later, so entry 14
            // gets its answer 14 days after its date. About one entry in 100 is marked 'D'.
            pending << jan1.year() << aa << day << (incoming ? QVariant(pick(kApo)) : QVariant())
                    << (incoming ? QVariant(types.at(int(rng() % unsigned(types.size())))) : QVariant())
                    << (incoming ? QVariant(QString::number(rng() % 90000 + 1000)) : QVariant())
                    << (incoming ? QVariant(day.addDays(-int(rng() % 10))) : QVariant())
                    << (incoming && aa % 2 == 0 ? QVariant(day.addDays(aa % 30)) : QVariant())
                    << (incoming ? QVariant() : QVariant(pick(kPros)))
                    << (incoming ? QVariant() : QVariant(types.at(int(rng() % unsigned(types.size())))))
                    << thema.trimmed() << QString(rng() % 100 == 0 ? QLatin1Char('D') : QLatin1Char('N'))
                    << 1;
            ++inTrans;
            // A full batch is sent first, so a commit at the next line never leaves rows unsent;
            // 50000 is a multiple of 200.
            if (++inBatch == kBatchRows) flush(false);
            if (inTrans >= kCommitRows) flush(true);
        }
    }
    // Sends the last partial batch and commits it.
    flush(true);
    const double seconds = timer.elapsed() / 1000.0;
    out() << "  filled " << done << " rows in " << seconds << " s" << Qt::endl;
    // The rate goes into the label: 1000000 rows in 40 s give 25000 rows/s. The time column holds
    // the fill in ms.
    summary().add(conn->dialect().name() + QStringLiteral(" fill, rows/s %1").arg(qRound(done / seconds)),
                  seconds * 1000, 0, QStringLiteral("insert cost"));
}

// Records an upgrade step only when it ran; -1 means nothing was added.
void upgradeTimed(const QString& what, double ms) {
    if (ms >= 0) summary().add(what, ms, 0, QString());
}

// Reuses an existing file only when it opens with exactly rows entries and answer dates, after
// bringing its text and date indexes up to date. Any other file is deleted and a new register is
// built and filled.
ConnectionPtr sqliteRegister(const QString& path, int rows) {
    if (QFileInfo::exists(path)) {
        ConnectionPtr conn = openConn(QStringLiteral("SQLite"), QStringLiteral("localhost"), path);
        // Only a register of the size asked for, as this program fills it: another would time other
        // lists than it says.
        if (conn->IsOpen() && countRows(conn) == rows && hasAnswerDates(conn)) {
            out() << "  reusing " << path << Qt::endl;
            addTextIndex(conn);
            upgradeTimed(QStringLiteral("SQLite upgrade: date indexes"), addDateIndexes(conn));
            return conn;
        }
        // Closed before the file is deleted together with its -wal and -shm companions, so the new
        // register starts without a log from the old one.
        conn->Close();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
    }
    QFile file(path);
    // The empty file is created before the connection opens it; if it cannot be created, the
    // program ends.
    if (!file.open(QIODevice::WriteOnly)) die(QStringLiteral("cannot create ") + path);
    file.close();
    ConnectionPtr conn = openConn(QStringLiteral("SQLite"), QStringLiteral("localhost"), path);
    if (!conn->IsOpen()) die(conn->LastErrorText());
    makeSchema(conn);
    fill(conn, rows);
    return conn;
}

// A register made before the stored folds gets them as the schema upgrade gives them.
void addFoldedColumns(const ConnectionPtr& conn) {
    QSqlQuery q(conn->database());
    if (!q.exec(QStringLiteral("SELECT upper(column_name) FROM information_schema.columns"
                               " WHERE table_schema = current_schema() AND table_name = 'protocol'")))
        die(q.lastError().text());
    QStringList columns, missing;
    while (q.next()) columns << q.value(0).toString();
    // A column gets its stored fold only when it exists and its fold column does not; the query
    // upper-cased the names for this comparison.
    for (const QString& c : PgFoldedColumns())
        if (columns.contains(c) && !columns.contains(PgFoldedColumn(c))) missing << c;
    if (missing.isEmpty()) return;
    QElapsedTimer t;
    t.start();
    for (const QString& sql : PgFoldedColumnsSql(missing))
        if (!conn->Execute(sql)) die(conn->LastErrorText());
    // Refreshes statistics after the new columns; its result is ignored.
    QSqlQuery(conn->database()).exec(QStringLiteral("ANALYZE PROTOCOL"));
    out() << "  added the stored folds of " << missing.size() << " columns in " << t.elapsed() / 1000.0
          << " s" << Qt::endl;
    summary().add(QStringLiteral("PostgreSQL upgrade: stored folds"), t.elapsed(), 0, QString());
}

// Works through an admin connection to the postgres database, used to look up, drop and create the
// named database. A database of the wrong size or without answer dates is dropped WITH (FORCE),
// which also ends other sessions on it.
ConnectionPtr pgRegister(const QString& server, const QString& user, const QString& name, int rows) {
    ConnectionPtr admin = openConn(QStringLiteral("PostgreSQL"), server, QStringLiteral("postgres"), user);
    if (!admin->IsOpen()) die(admin->LastErrorText());
    QSqlQuery q(admin->database());
    if (!q.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name)))
        die(q.lastError().text());
    if (q.next()) {
        ConnectionPtr conn = openConn(QStringLiteral("PostgreSQL"), server, name, user);
        if (conn->IsOpen() && countRows(conn) == rows && hasAnswerDates(conn)) {
            out() << "  reusing database " << name << " on " << server << Qt::endl;
            addFoldedColumns(conn);
            upgradeTimed(QStringLiteral("PostgreSQL upgrade: date indexes"), addDateIndexes(conn));
            upgradeTimed(QStringLiteral("PostgreSQL upgrade: grams indexes"), addGramsIndexes(conn));
            return conn;
        }
        conn->Close();
        if (!admin->Execute(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name)))
            die(admin->LastErrorText());
    }
    // A UTF-8 ctype, as the installation program makes it.
    if (!admin->Execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8'"
                                       " LC_CTYPE 'C.UTF-8' TEMPLATE template0")
                            .arg(name)))
        die(admin->LastErrorText());
    // The admin connection is closed before the new database is opened and filled.
    admin->Close();
    ConnectionPtr conn = openConn(QStringLiteral("PostgreSQL"), server, name, user);
    if (!conn->IsOpen()) die(conn->LastErrorText());
    makeSchema(conn);
    fill(conn, rows);
    // Gives the planner statistics for the freshly filled tables; its result is ignored.
    QSqlQuery(conn->database()).exec(QStringLiteral("ANALYZE"));
    return conn;
}

struct Statement {
    QString label;
    QString sql;
};

// All three take the top max rows with both type codes joined and skip entries marked 'D'. Only
// the default list is limited to the last year; the subject search spans every year, and the date
// range covers 1 March to 30 June of the last year.
QList<Statement> statements(const ConnectionPtr& conn, int max) {
    const int year = kFirstYear + kYears - 1;
    const QString head = QStringLiteral(
                             "SELECT TOP %1 P.*, EIS.CODE as EIS_TYPOS_CODE, EX.CODE as EX_TYPOS_CODE "
                             " FROM PROTOCOL P LEFT JOIN L_TYPOI EIS ON EIS.ID = P.EIS_TYPOS_ID LEFT JOIN "
                             "L_TYPOI EX ON EX.ID = P.EX_TYPOS_ID WHERE ")
                             .arg(max);
    // L_TYPOI has a MODFLAG too, so the soft-delete test names its table.
    const QString live = QStringLiteral(" AND (P.MODFLAG<>'D')");
    // The condition builders write for the active dialect, that of the last connection opened.
    SqlDialect::setActive(conn->backend());
    // Writes the condition for THEMA and the word into contains, for the dialect set just above.
    QString contains;
    FieldCondBuilder::FieldCond(QStringLiteral("THEMA"), QStringLiteral("ΔΙΑΓΩΝΙΣΜΟΣ"), 5, 0, 0, nullptr, {},
                                contains);
    const SqlDialect& d = conn->dialect();
    // Half-open range: 30 June plus one day gives HMEROM < 1 July, so any time on 30 June is still
    // included.
    const QString range =
        QStringLiteral("(HMEROM >= %1 AND HMEROM < %2)")
            .arg(d.dateLiteral(QDate(year, 3, 1)), d.dateLiteral(QDate(year, 6, 30).addDays(1)));
    return {
        {QStringLiteral("default list"),
         head + QStringLiteral("ETOS=%1").arg(year) + live + QStringLiteral(" ORDER BY PROT_AA")},
        {QStringLiteral("THEMA contains"), head + QLatin1Char('(') + contains + QLatin1Char(')') + live +
                                               QStringLiteral(" ORDER BY ETOS, PROT_AA")},
        {QStringLiteral("HMEROM range"), head + range + live + QStringLiteral(" ORDER BY ETOS, PROT_AA")},
    };
}

struct Run {
    int rows = 0;
    double ms = 0;
    double openMs = 0;  // Recordset only: Open and RecordCount
    // peakMiB read while the rows are still held.
    double peak = 0;
    quint64 check = 0;  // keeps the reads from being optimised away
};

// openMs is taken after Open and RecordCount, ms after every value of every row is read. The peak
// is read inside the block, before the Recordset is destroyed, so it counts the rows still held.
Run viaRecordset(const ConnectionPtr& conn, const QString& sql) {
    Run r;
    resetPeak();
    QElapsedTimer t;
    t.start();
    {
        Recordset rs;
        if (!rs.Open(sql, conn)) die(QStringLiteral("Recordset: ") + conn->LastErrorText());
        r.rows = rs.RecordCount();
        r.openMs = t.nsecsElapsed() / 1e6;
        const int fields = rs.FieldCount();
        while (!rs.Eof()) {
            for (int i = 0; i < fields; ++i) r.check += quint64(rs.Value(i).typeId());
            rs.MoveNext();
        }
        r.ms = t.nsecsElapsed() / 1e6;
        r.peak = peakMiB();
    }
    return r;
}

// The statement is adapted for the backend before exec; the loop counts rows and touches every
// value, as the Recordset path does.
Run viaQuery(const ConnectionPtr& conn, const QString& sql) {
    Run r;
    resetPeak();
    QElapsedTimer t;
    t.start();
    {
        QSqlQuery q(conn->database());
        q.setForwardOnly(true);
        if (!q.exec(conn->dialect().adapt(sql))) die(QStringLiteral("QSqlQuery: ") + q.lastError().text());
        const int fields = q.record().count();
        while (q.next()) {
            for (int i = 0; i < fields; ++i) r.check += quint64(q.value(i).typeId());
            ++r.rows;
        }
        r.ms = t.nsecsElapsed() / 1e6;
        r.peak = peakMiB();
    }
    return r;
}

// Each statement is run kRepeats times on each path and the fastest run kept. Differing row counts
// end the program, since the two times would then describe different work. The ratio is the
// Recordset's whole time over the query's, 0 when the query took 0 ms.
void measure(const QString& backend, const ConnectionPtr& conn, int max) {
    for (const Statement& s : statements(conn, max)) {
        const Run rs = bestOf(kRepeats, [&] { return viaRecordset(conn, s.sql); });
        const Run q = bestOf(kRepeats, [&] { return viaQuery(conn, s.sql); });
        if (rs.rows != q.rows) die(QStringLiteral("%1 %2: row counts differ").arg(backend, s.label));
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                     .arg(backend, -10)
                     .arg(s.label, -15)
                     .arg(rs.rows, 7)
                     .arg(rs.openMs, 9, 'f', 1)
                     .arg(rs.ms, 9, 'f', 1)
                     .arg(q.ms, 9, 'f', 1)
                     .arg(q.ms > 0 ? rs.ms / q.ms : 0, 6, 'f', 2)
                     .arg(rs.peak, 10, 'f', 1)
                     .arg(q.peak, 10, 'f', 1)
              << Qt::endl;
    }
}

// The list page's statements: the statement, its order and the list's limit apart, as the form
// hands them to the list.
struct ListStatement {
    QString label;
    QString sql;
    // The ORDER BY column, kept apart from sql so that both the list and directSql can add it.
    QString order;
};

// The default list reads PROTOCOL alone for the last year. The search joins both type codes and
// spans every year. Both skip entries marked 'D'.
QList<ListStatement> listStatements(const ConnectionPtr& conn) {
    const int year = kFirstYear + kYears - 1;
    SqlDialect::setActive(conn->backend());
    QString contains;
    FieldCondBuilder::FieldCond(QStringLiteral("THEMA"), QStringLiteral("ΔΙΑΓΩΝΙΣΜΟΣ"), 5, 0, 0, nullptr, {},
                                contains);
    return {
        {QStringLiteral("default list"),
         QStringLiteral("SELECT * FROM PROTOCOL WHERE (ETOS=%1) AND ((MODFLAG<>'D'))").arg(year),
         QStringLiteral("PROT_AA")},
        {QStringLiteral("search"),
         QStringLiteral("SELECT P.*, EIS.CODE as EIS_TYPOS_CODE, EX.CODE as EX_TYPOS_CODE  FROM PROTOCOL P"
                        " LEFT JOIN L_TYPOI EIS ON EIS.ID = P.EIS_TYPOS_ID LEFT JOIN L_TYPOI EX ON EX.ID ="
                        " P.EX_TYPOS_ID WHERE (") +
             contains + QStringLiteral(") AND (P.MODFLAG<>'D')"),
         QStringLiteral("PROT_AA")},
    };
}

// The same rows in one statement: TOP at its head, the order at its end (the key breaking ties, as
// in the list).
QString directSql(const ListStatement& s, int max) {
    // mid(7) drops the leading "SELECT " (seven characters) so that TOP max follows it. With max
    // 20000, "SELECT * FROM PROTOCOL WHERE …" becomes "SELECT TOP 20000 * FROM PROTOCOL WHERE …
    // ORDER BY PROT_AA, ID".
    return QStringLiteral("SELECT TOP %1 ").arg(max) + s.sql.mid(7) + QStringLiteral(" ORDER BY ") + s.order +
           QStringLiteral(", ID");
}

// What a grid shows first.
constexpr int kFirstRows = 40;

struct ListRun {
    int rows = 0;
    double firstMs = 0;  // to the first kFirstRows rows read
    double ms = 0;       // every value of every row
    double peak = 0;
    // The most rows the list held at once, from mostRowsHeld().
    int held = 0;
    // How many blocks the list read from the database.
    int blocks = 0;
    quint64 check = 0;
};

ListRun viaList(const ConnectionPtr& conn, const ListStatement& s, int max, bool walk) {
    ListRun r;
    resetPeak();
    QElapsedTimer t;
    t.start();
    {
        ListRecordset list;
        if (!list.Open(conn, s.sql, QStringLiteral("ID"), s.order, max))
            die(QStringLiteral("ListRecordset: ") + conn->LastErrorText());
        // A list that is not keyed has fallen back to a snapshot, which would time another path,
        // so the program ends.
        if (!list.keyed()) die(QStringLiteral("ListRecordset: fell back to a snapshot"));
        // The first screen needs only the first keys; reading it all needs the rest.
        r.rows = walk ? list.rowCount() : list.rowsAvailable();
        const int fields = list.fieldCount();
        const int upTo = walk ? r.rows : std::min(r.rows, kFirstRows);
        for (int row = 0; row < upTo; ++row) {
            for (int i = 0; i < fields; ++i) r.check += quint64(list.value(row, i).typeId());
            // firstMs is taken as the 40th row finishes.
            if (row + 1 == kFirstRows) r.firstMs = t.nsecsElapsed() / 1e6;
        }
        r.ms = t.nsecsElapsed() / 1e6;
        // With fewer than 40 rows the first screen is the whole read: with 12 rows, firstMs equals
        // ms.
        if (r.rows < kFirstRows) r.firstMs = r.ms;
        r.peak = peakMiB();
        r.held = list.mostRowsHeld();
        r.blocks = list.blocksRead();
    }
    return r;
}

// With walk false the loop stops after 40 rows and leaves the rest unfetched, so rows counts only
// those read.
ListRun viaQueryRows(const ConnectionPtr& conn, const QString& sql, bool walk) {
    ListRun r;
    resetPeak();
    QElapsedTimer t;
    t.start();
    {
        QSqlQuery q(conn->database());
        q.setForwardOnly(true);
        if (!q.exec(conn->dialect().adapt(sql))) die(QStringLiteral("QSqlQuery: ") + q.lastError().text());
        const int fields = q.record().count();
        while ((walk || r.rows < kFirstRows) && q.next()) {
            for (int i = 0; i < fields; ++i) r.check += quint64(q.value(i).typeId());
            if (++r.rows == kFirstRows) r.firstMs = t.nsecsElapsed() / 1e6;
        }
        r.ms = t.nsecsElapsed() / 1e6;
        if (r.rows < kFirstRows) r.firstMs = r.ms;
        r.peak = peakMiB();
    }
    return r;
}

// The C client's read of the same statement, for the whole-list target; the values of the key
// column kept when one is named.
using ClientRead = std::function<ClientRefs::Read(const QString& sql, const QString& key)>;

// The keys of the list's rows in its order, read apart from the timed runs.
QList<qint64> listKeys(const ConnectionPtr& conn, const ListStatement& s, int max) {
    // Opened apart from the timed runs, so reading the keys adds nothing to their times. A list
    // without an ID column ends the program.
    ListRecordset list;
    if (!list.Open(conn, s.sql, QStringLiteral("ID"), s.order, max))
        die(QStringLiteral("ListRecordset: ") + conn->LastErrorText());
    const int id = list.fieldIndex(QStringLiteral("ID"));
    if (id < 0) die(QStringLiteral("ListRecordset: no ID column"));
    QList<qint64> keys;
    const int rows = list.rowCount();
    for (int row = 0; row < rows; ++row) keys << list.value(row, id).toLongLong();
    return keys;
}

// Four timed best-of runs per statement: the list and the query for the first 40 rows, then both
// for every row; the full runs must agree on the row count. The C client is timed on the adapted
// direct statement, then read once more keeping ID. Its keys must equal the list's in the same
// order, not only in number.
void measureList(const QString& backend, const ConnectionPtr& conn, int max, const ClientRead& client) {
    for (const ListStatement& s : listStatements(conn)) {
        const QString direct = directSql(s, max);
        const ListRun l40 = bestOf(kRepeats, [&] { return viaList(conn, s, max, false); });
        const ListRun q40 = bestOf(kRepeats, [&] { return viaQueryRows(conn, direct, false); });
        const ListRun l = bestOf(kRepeats, [&] { return viaList(conn, s, max, true); });
        const ListRun q = bestOf(kRepeats, [&] { return viaQueryRows(conn, direct, true); });
        if (l.rows != q.rows) die(QStringLiteral("%1 %2: row counts differ").arg(backend, s.label));
        summary().add(backend + QLatin1Char(' ') + s.label + QStringLiteral(", first 40"), l40.firstMs,
                      q40.firstMs, QStringLiteral("<= 3 ms"));
        summary().add(backend + QLatin1Char(' ') + s.label + QStringLiteral(", all"), l.ms, q.ms, QString());
        const QString adapted = conn->dialect().adapt(direct);
        // The timed runs pass no key name, so collecting keys stays out of the time.
        const ClientRefs::Read c = bestOf(kRepeats, [&] { return client(adapted, {}); });
        if (c.ms < 0) die(backend + QStringLiteral(" C client: ") + c.text);
        // The same rows in the same order, not only as many.
        const ClientRefs::Read keyed = client(adapted, QStringLiteral("ID"));
        if (keyed.ms < 0) die(backend + QStringLiteral(" C client: ") + keyed.text);
        const QList<qint64> ours = listKeys(conn, s, max);
        // Ends the program if either the count from the timed client run or the keys from the
        // keyed read differ from the list's.
        if (c.rows != l.rows || keyed.keys != ours)
            die(QStringLiteral("%1 %2: the C client's rows differ (%3 against the list's %4)")
                    .arg(backend, s.label)
                    .arg(keyed.keys.size())
                    .arg(ours.size()));
        summary().add(backend + QLatin1Char(' ') + s.label + QStringLiteral(", all (ref: C client)"), l.ms,
                      c.ms, QStringLiteral("<= 2x ref"));
        // Ratios are the list's time over the query's for the first 40 and for all rows, 0 when
        // the query took 0 ms.
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                     .arg(backend, -10)
                     .arg(s.label, -13)
                     .arg(l.rows, 6)
                     .arg(l40.firstMs, 8, 'f', 1)
                     .arg(q40.firstMs, 8, 'f', 1)
                     .arg(q40.firstMs > 0 ? l40.firstMs / q40.firstMs : 0, 6, 'f', 2)
                     .arg(l.ms, 8, 'f', 1)
                     .arg(q.ms, 8, 'f', 1)
                     .arg(q.ms > 0 ? l.ms / q.ms : 0, 6, 'f', 2)
              << QStringLiteral(" %1 %2 %3 %4")
                     .arg(l.held, 5)
                     .arg(l.blocks, 6)
                     .arg(l.peak, 9, 'f', 1)
                     .arg(q.peak, 9, 'f', 1)
              << Qt::endl;
    }
}

// The register's LIKE against SQLite's own over every entry's subject, both through the C client
// (the same statement, the same scan): a word in no subject, a common one, a beginning.
void likeScans(const QString& path) {
    // The SQLite dialect is set so d.like writes the register's LIKE for THEMA. Each pattern's
    // count is timed through sqliteCRead and through sqliteBuiltinCount, best of kRepeats each.
    SqlDialect::setActive(Backend::SQLite);
    const SqlDialect& d = SqlDialect::active();
    const QList<QPair<QString, QString>> patterns{
        {QStringLiteral("absent word"), QStringLiteral("'%ανύπαρκτος%'")},
        {QStringLiteral("common word"), QStringLiteral("'%διαγωνισμ%'")},
        {QStringLiteral("beginning"), QStringLiteral("'προκ%'")},
    };
    for (const auto& [label, pattern] : patterns) {
        const QString sql =
            QStringLiteral("SELECT count(*) FROM PROTOCOL WHERE ") + d.like(QStringLiteral("THEMA"), pattern);
        const ClientRefs::Read ours = bestOf(kRepeats, [&] { return ClientRefs::sqliteCRead(path, sql); });
        const ClientRefs::Read builtIn =
            bestOf(kRepeats, [&] { return ClientRefs::sqliteBuiltinCount(path, sql); });
        // A negative time means a failed read; both reasons are joined in the message.
        if (ours.ms < 0 || builtIn.ms < 0) die(QStringLiteral("sqlite3: ") + ours.text + builtIn.text);
        out() << "SQLite     LIKE scan, " << label << ": " << ours.ms << " ms; SQLite's own LIKE "
              << builtIn.ms << " ms" << Qt::endl;
        summary().add(QStringLiteral("SQLite LIKE scan, ") + label + QStringLiteral(" (ref: SQLite's LIKE)"),
                      ours.ms, builtIn.ms, QStringLiteral("<= 1.2x ref"));
    }
}

// Column widths match the rows measureList prints.
void listHeader() {
    out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                 .arg(QStringLiteral("backend"), -10)
                 .arg(QStringLiteral("statement"), -13)
                 .arg(QStringLiteral("rows"), 6)
                 .arg(QStringLiteral("list 40"), 8)
                 .arg(QStringLiteral("q 40"), 8)
                 .arg(QStringLiteral("ratio"), 6)
                 .arg(QStringLiteral("list all"), 8)
                 .arg(QStringLiteral("q all"), 8)
                 .arg(QStringLiteral("ratio"), 6)
          << QStringLiteral(" %1 %2 %3 %4")
                 .arg(QStringLiteral("held"), 5)
                 .arg(QStringLiteral("blocks"), 6)
                 .arg(QStringLiteral("l HWM MiB"), 9)
                 .arg(QStringLiteral("q HWM MiB"), 9)
          << Qt::endl;
}

// Column widths match the rows measure prints.
void header() {
    out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                 .arg(QStringLiteral("backend"), -10)
                 .arg(QStringLiteral("statement"), -15)
                 .arg(QStringLiteral("rows"), 7)
                 .arg(QStringLiteral("rs open"), 9)
                 .arg(QStringLiteral("rs all"), 9)
                 .arg(QStringLiteral("query"), 9)
                 .arg(QStringLiteral("ratio"), 6)
                 .arg(QStringLiteral("rs HWM MiB"), 10)
                 .arg(QStringLiteral("q HWM MiB"), 10)
          << Qt::endl;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Times the register's list statements: Recordset and the keyed list against QSqlQuery."));
    p.addHelpOption();
    // By default the register holds 1000000 entries.
    const QCommandLineOption rowsOpt(QStringLiteral("rows"), QStringLiteral("Entries in PROTOCOL."),
                                     QStringLiteral("N"), QStringLiteral("1000000"));
    const ServerOptions server = serverOptions(QStringLiteral("SQLite file (created or reused)."));
    const QCommandLineOption& dbOpt = server.db;
    const QCommandLineOption& pgOpt = server.pg;
    const QCommandLineOption& pgUserOpt = server.pgUser;
    const QCommandLineOption& pgDbOpt = server.pgDb;
    const QCommandLineOption maxOpt(QStringLiteral("max"), QStringLiteral("The list limit."),
                                    QStringLiteral("N"), QStringLiteral("20000"));
    p.addOptions({rowsOpt, dbOpt, pgOpt, pgUserOpt, pgDbOpt, maxOpt});
    p.process(app);
    bool ok1 = false, ok2 = false;
    const int rows = p.value(rowsOpt).toInt(&ok1);
    const int max = p.value(maxOpt).toInt(&ok2);
    // toInt fails on text and on values beyond int, such as 3000000000; zero and negative values
    // also end the program.
    if (!ok1 || !ok2 || rows <= 0 || max <= 0) die(QStringLiteral("--rows and --max take positive numbers"));

    out() << "SQLite " << p.value(dbOpt) << Qt::endl;
    // Reuses or rebuilds the register; the program ends if it cannot be made.
    ConnectionPtr lite = sqliteRegister(p.value(dbOpt), rows);
    ConnectionPtr pg;
    if (p.isSet(pgOpt)) {
        out() << "PostgreSQL " << p.value(pgOpt) << Qt::endl;
        pg = pgRegister(p.value(pgOpt), p.value(pgUserOpt), p.value(pgDbOpt), rows);
    }
    // The note gives the counts actually found; the PostgreSQL part appears only when it is timed.
    summary().note(QStringLiteral("register: %1 entries (SQLite %2%3)")
                       .arg(countRows(lite))
                       .arg(p.value(dbOpt), pg ? QStringLiteral(", PostgreSQL %1 entries").arg(countRows(pg))
                                               : QString()));
    // This first resetPeak also starts the sampling thread before any measurement. When it fails,
    // every peak column shows -1.
    if (!resetPeak()) out() << "(no peaks: /proc/self/statm cannot be read)" << Qt::endl;
    out() << "times in ms, best of " << kRepeats << "; ratio = rs all / query" << Qt::endl;
    header();
    measure(QStringLiteral("SQLite"), lite, max);
    if (pg) measure(QStringLiteral("PostgreSQL"), pg, max);

    // Prints the list's default block size and kept blocks.
    out() << Qt::endl
          << "the keyed list (ListRecordset, key ID, blocks of " << ListRecordset::Options{}.blockSize << ", "
          << ListRecordset::Options{}.keptBlocks
          << " kept) against a forward-only QSqlQuery of the same rows;" << Qt::endl
          << "40 = open and read the first " << kFirstRows << " rows, all = every value of every row;"
          << " held = most rows held" << Qt::endl;
    listHeader();
    const QString path = p.value(dbOpt);
    // The SQLite client reads the same file through its path.
    measureList(QStringLiteral("SQLite"), lite, max, [&](const QString& sql, const QString& key) {
        return ClientRefs::sqliteCRead(path, sql, key);
    });
    likeScans(path);
    // Built even when --pg is absent, but used only when pg is open.
    const QString info = ClientRefs::conninfo(p.value(pgOpt), p.value(pgUserOpt), p.value(pgDbOpt));
    if (pg)
        measureList(QStringLiteral("PostgreSQL"), pg, max, [&](const QString& sql, const QString& key) {
            return ClientRefs::pgCRead(info, sql, key);
        });
    summary().print();
    // The connections go before the application object, or their drivers outlive Qt SQL.
    lite.reset();
    // Released before app is destroyed, as the comment above requires.
    pg.reset();
    return 0;
}
