/*
 * Exercises the protocol register's printed reports from the register window down to the PDF text:
 * the detailed list, the totals by group and the receipts, on each backend row that addBackendRows
 * adds. open() fills a test database and opens the window on it. print() presses the print key and
 * answers the print-type, report-options and totals dialogs through ModalDriver callbacks. The
 * print-dialog hook set in init() sends every print to one PDF path, and pdfPages() reads that
 * file back as text. Tests share the globals gConn, gUser, gErr, gLogo1 and gSearchWhere, which
 * cleanup() resets, and they read the message boxes shown through boxes().
 */
#include <QComboBox>
#include <QGroupBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "Adodc.h"
#include "App.h"
#include "DBHelper.h"
#include "GridModel.h"
#include "ListRecordset.h"
#include "MsgBox.h"
#include "PswFormat.h"
#include "Recordset.h"
#include "RegisterDatabase.h"
#include "ReportEngine.h"
#include "ReportOptions.h"
#include "ReportPreview.h"
#include "Rights.h"
#include "SettingsStore.h"
#include "SqlDialect.h"
#include "SqliteSupport.h"
#include "StrHelper.h"
#include "TestSupport.h"
#include "clsDBForm.h"
#include "clsInit.h"
#include "clsRptProtDet.h"
#include "clsRptProtGroup.h"
#include "clsRptProtReceipt.h"
#include "frmMDI.h"
#include "frmProtocol.h"
#include "frmRptProtGroup.h"
#include "frmRptProtocol.h"
#include "modDeclare.h"

using namespace modDeclare;

namespace {

// The prompt that the tests expect in the message-box log when a print finds no rows to print, as
// in receiptOfListRow and the first part of failedStatements.
const QString kNoData = QStringLiteral("Δεν υπάρχουν δεδομένα. Διορθώστε τις επιλογές σας");

// Lets a test reach the window's clsDBForm and press its toolbar keys by name, so refresh, list
// and print run as they would from the toolbar.
class Form : public frmProtocol {
public:
    clsDBForm& f() { return *mclsDBForm; }
    // The names used here are "print", "refresh" and "list"; each goes to ToolbarAction as a
    // Latin-1 string.
    void key(const char* k) { mclsDBForm->ToolbarAction(QLatin1String(k)); }
};

using SessionSql::exec;
using SessionSql::scalar;

// Quotes a text as an SQL literal through StrHelper::SqlValue, for values with quotes and line
// breaks such as the O'Brien subject.
QString sv(const QString& text) {
    return StrHelper::SqlValue(text);
}

// An entry of this year; its ID.
QString entry(const QString& columns, const QString& values) {
    // HMEROM comes from the server's getdate(), so the row falls in the server's current year and
    // shows on the first list. On a failed insert the result is empty, and callers check for that
    // with isEmpty() or QVERIFY.
    if (!exec(
            QStringLiteral("INSERT INTO PROTOCOL (HMEROM, %1) VALUES (getdate(), %2)").arg(columns, values)))
        return {};
    // The highest ID is taken to be the row just inserted, because each test inserts its rows one
    // after another.
    return scalar(QStringLiteral("SELECT max(ID) FROM PROTOCOL"));
}

// The entry's date as the reports print it: the day, and the time unless it is midnight.
QString entryDate(const QString& id) {
    Recordset rs;
    // An empty result means the query failed or found no such entry, and a check built on it then
    // fails.
    if (!rs.Open(QStringLiteral("SELECT HMEROM FROM PROTOCOL WHERE ID=") + id, gConn) || rs.Eof()) return {};
    QDateTime t = rs.Value(0).toDateTime();
    // When the driver returns text that toDateTime cannot read, the text is parsed with
    // SqliteSupport::parseDateTime instead.
    if (!t.isValid()) t = SqliteSupport::parseDateTime(rs.Value(0).toString());
    // A time of exactly 00:00:00 prints the day alone; any other time, for example 14:05:09, adds
    // " 14:05:09" after the day.
    return t.toString(t.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                              : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The PDF's text, one item per page, each line with its runs of blanks made one.
QStringList pdfPages(const QString& path) {
    QProcess p;
    // With -layout the text keeps the PDF's columns, and "-" sends it to standard output instead
    // of to a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A run that takes more than 30 seconds returns no pages, so the checks that follow fail
    // instead of hanging.
    if (!p.waitForFinished(30000)) return {};
    // pdftotext ends each page with a form feed, so splitting on it gives one piece per page plus
    // a trailing empty piece, which the next line drops.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    for (QString& page : pages) {
        QStringList lines = page.split(u'\n');
        // Column gaps become one blank, so "Από      Δήμος" reads "Από Δήμος" and the tests can
        // match a label and its value as one phrase.
        for (QString& l : lines) l = l.replace(blanks, QStringLiteral(" ")).trimmed();
        page = lines.join(u'\n');
    }
    return pages;
}

// The start of each page's footer, which wholePages() requires on every page's last line.
const QString kCredit = QStringLiteral("Protocol - Πρωτόκολλο εισερχομένων και εξερχομένων");

// Every page has its footer's credit whole, and lines beyond its header and footer.
bool wholePages(const QStringList& pages) {
    // No pages at all counts as a failure, so a print that wrote nothing cannot pass.
    if (pages.isEmpty()) return false;
    for (int i = 0; i < pages.size(); ++i) {
        const QStringList lines = pages[i].split(u'\n', Qt::SkipEmptyParts);
        // After empty lines are dropped, a page with two lines or fewer holds only its header and
        // its footer.
        if (lines.size() <= 2) {
            qWarning("page %d of %d has nothing but its header and footer", i + 1, int(pages.size()));
            return false;
        }
        // A footer that does not start with the credit, or one that was cut and ends in "…", fails
        // the check with a warning naming the page.
        if (!lines.last().startsWith(kCredit) || lines.last().contains(u'…')) {
            qWarning("page %d: the footer reads '%s'", i + 1, qPrintable(lines.last()));
            return false;
        }
    }
    return true;
}

// The words of the pages that match the pattern, in order.
QStringList wordsOf(const QStringList& pages, const QRegularExpression& word) {
    // Splits on any white space, line breaks included, so a word wrapped onto a new line or page
    // still counts as one. The order of the result follows the pages, so a comparison with the
    // full word list shows any word that was lost, repeated or moved.
    QStringList out;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& page : pages)
        for (const QString& w : page.split(blanks, Qt::SkipEmptyParts))
            if (word.match(w).hasMatch()) out << w;
    return out;
}

QStringList boxes() {
    QStringList out;
    // The prompts of every message box logged by MsgBoxHook since the log was last cleared, in the
    // order they were shown.
    for (const MsgBoxHook::Shown& s : MsgBoxHook::Log()) out << s.prompt;
    return out;
}

// How the report-options dialog is answered.
struct Options {
    // An empty caption picks the order combo's first item; any other caption is looked up with
    // findText.
    QString orderCaption;  // "" for no order
    // true picks optSelection (the list's rows) and false picks optAll; the brace form {QString(),
    // false} therefore means no order and all rows.
    bool selection = true;
    // true shows the report in the preview window instead of printing it to the PDF.
    bool preview = false;
};

// The preview window a run left open; nullptr when there is none.
ReportPreview* openPreview() {
    // Only a visible ReportPreview counts, so a preview that was closed but not yet deleted is not
    // returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ReportPreview*>(w); p && p->isVisible()) return p;
    return nullptr;
}

// The text items of a preview page model in their stored order; a null page gives an empty list,
// so the comparisons fail instead of crashing.
QStringList texts(const ReportPage::Page* page) {
    QStringList out;
    if (page)
        for (const ReportPage::Text& t : page->texts) out << t.text;
    return out;
}

}  // namespace

// Each test opens its own database and window through open(), prints through print(), and checks
// the PDF text, the message boxes and what the options dialog showed.
class TestRptProt : public QObject {
    Q_OBJECT
    std::unique_ptr<TempSettings> m_settings;
    // Created again in init() and released in cleanup(), like the settings and the output folder.
    std::unique_ptr<AnswerQueues> m_answers;
    // The temporary folder that holds m_pdf; it is deleted along with the PDF in cleanup().
    std::unique_ptr<QTemporaryDir> m_out;
    // The one file that every print goes to through the print-dialog hook; print() deletes it
    // before each run.
    QString m_pdf;
    // Filled by open() with the keys E1 to E4, where E4 is the soft-deleted entry.
    QMap<QString, QString> m_id;  // entry name -> ID
    // Set by print()'s options driver when the options dialog appears, with whether the scope
    // frame was visible and whether optSelection was enabled, so a test can check what the dialog
    // offered for each print type.
    bool m_optionsShown = false;
    bool m_optionsScope = false, m_optionsSelection = false;

    // The lookups, a clerk, four entries (one deleted), and the register window on them.
    std::unique_ptr<Form> open(TestDatabase& db) {
        // The connection and the user go into the globals the window reads. The user gets edit
        // rights on the protocol and on incoming entries.
        gConn = db.conn();
        auto user = std::make_shared<cls_User>();
        user->UserId = 1;
        user->Auth = Rights::ProtocolEdit | Rights::ProtocolEditIncoming;
        gUser = user;
        // The department T3 is soft-deleted with MODFLAG 'D', so the reports show how they treat a
        // deleted lookup that an entry still links to. The chain stops at the first statement that
        // fails.
        bool ok =
            exec(QStringLiteral(
                "INSERT INTO L_TMHMATA (CODE, DESCR, MODUSER) VALUES ('T1', 'Λογιστήριο', 1)")) &&
            exec(QStringLiteral(
                "INSERT INTO L_TMHMATA (CODE, DESCR, MODUSER) VALUES ('T2', 'Γραμματεία', 1)")) &&
            exec(QStringLiteral(
                "INSERT INTO L_TMHMATA (CODE, DESCR, MODUSER) VALUES ('T3', 'Προμήθειες', 1)")) &&
            exec(QStringLiteral("UPDATE L_TMHMATA SET MODFLAG='D' WHERE CODE='T3'")) &&
            exec(QStringLiteral("INSERT INTO L_TYPOI (CODE, DESCR, MODUSER) VALUES ('DOC', 'Έγγραφο', 1)")) &&
            exec(QStringLiteral("INSERT INTO L_TYPOI (CODE, DESCR, MODUSER) VALUES ('FAX', 'Φαξ', 1)")) &&
            exec(QStringLiteral("INSERT INTO USERS (U_NAME, U_AUTH, U_FNAME, U_LNAME) "
                                "VALUES ('clerk', 1, 'Μαρία', 'Παππά')"));
        if (!ok) return nullptr;
        // Reads a lookup row's ID by its code, for example the ID of FAX in L_TYPOI.
        const auto id = [](const char* table, const char* code) {
            return scalar(QStringLiteral("SELECT ID FROM %1 WHERE CODE='%2'")
                              .arg(QLatin1String(table), QLatin1String(code)));
        };
        const QString clerk = scalar(QStringLiteral("SELECT USER_ID FROM USERS WHERE U_NAME='clerk'"));
        const QString t1 = id("L_TMHMATA", "T1"), t2 = id("L_TMHMATA", "T2"), t3 = id("L_TMHMATA", "T3");
        // Inserted first, so that the register number's order differs from PROT_EIS's.
        m_id["E3"] = entry(QStringLiteral("APO, PROS, PROT_EIS, THEMA, EIS_TYPOS_ID, MODUSER"),
                           QStringLiteral("'Δήμος Αθηναίων', '', 'ΩΩ-1', 'Βεβαίωση', %1, %2")
                               .arg(id("L_TYPOI", "FAX"), clerk));
        // E1 fills every column the detailed list prints. Its outgoing type 0 names no type, and
        // its incoming and answer days are fixed, so their printed values can be compared as text.
        m_id["E1"] =
            entry(QStringLiteral("APO, PROS, PROT_EIS, THEMA, ARMODIOS_A, ARMODIOS, KOINOP, PARATHR,"
                                 " EIS_TYPOS_ID, EX_TYPOS_ID, MODUSER, HMER_EIS, HMER_APANT"),
                  QStringLiteral("'Δήμος Αθηναίων', 'Υπουργείο', 'ΑΒ-12', 'Αίτηση άδειας', 'Κώστας', 'Ελένη',"
                                 " 'Κοινοποίηση', 'Παρατήρηση', %1, 0, %2, %3, %4")
                      .arg(id("L_TYPOI", "DOC"), clerk, StrHelper::SqlValue(QDate(2025, 11, 3)),
                           StrHelper::SqlValue(QDate(2026, 2, 4))));
        // Quotes, Greek, line breaks and the column's 300 characters; no type, an unknown type, an
        // unknown user.
        QString longText = QStringLiteral("O'Brien \"λέει\"\r\nδεύτερη γραμμή ");
        while (longText.size() < 290) longText += QString(40, u'ω') + u' ';
        longText = longText.left(294) + QStringLiteral("ΤΕΛΟΣ");
        // E2 has an empty sender, no incoming type, and an outgoing type and MODUSER of 999 that
        // match no lookup row and no user.
        m_id["E2"] = entry(QStringLiteral("APO, THEMA, EX_TYPOS_ID, MODUSER"),
                           QStringLiteral("'', %1, 999, 999").arg(sv(longText)));
        m_id["E4"] =
            entry(QStringLiteral("APO, THEMA, MODUSER"), QStringLiteral("'Διαγραμμένη', 'Σβησμένη', 1"));
        // E4 is soft-deleted only after it is inserted. The ok from before this point has already
        // been checked, so assigning it here drops nothing.
        ok = exec(QStringLiteral("UPDATE PROTOCOL SET MODFLAG='D' WHERE ID=") + m_id["E4"]);
        // Inserts one entry-to-department link into R_YPEYTH (responsible) or R_ANTIGRAFA
        // (copies).
        const auto link = [](const char* table, const QString& pr, const QString& tm) {
            return exec(QStringLiteral("INSERT INTO %1 (PR_ID, TM_ID) VALUES (%2, %3)")
                            .arg(QLatin1String(table), pr, tm));
        };
        // A file with a type is stored as an attachment ('SYN'); a file without one gets a NULL
        // type, which the receipts leave out of their list.
        const auto file = [](const QString& pr, const char* name, const char* type) {
            return exec(
                QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, FILETYPE) VALUES (%1, %2, %3)")
                    .arg(pr, sv(QString::fromUtf8(name)),
                         type ? QStringLiteral("'SYN'") : QStringLiteral("NULL")));
        };
        // E1 gets the responsible T1 and the deleted T3 and a copy to T2. Its attachments go in β
        // first, so a printed α-then-β order comes from sorting. E2 has only a document file,
        // which lets its receipt show the text for no attachments.
        ok = ok && link("R_YPEYTH", m_id["E1"], t1) && link("R_YPEYTH", m_id["E1"], t3) &&
             link("R_ANTIGRAFA", m_id["E1"], t2) && link("R_YPEYTH", m_id["E3"], t1) &&
             link("R_YPEYTH", m_id["E4"], t2) && file(m_id["E1"], "β-συνημμένο", "SYN") &&
             file(m_id["E1"], "α-συνημμένο", "SYN") && file(m_id["E1"], "doc.pdf", nullptr) &&
             file(m_id["E2"], "μόνο-έγγραφο.pdf", nullptr);
        if (!ok) return nullptr;
        auto form = std::make_unique<Form>();
        // On a window that fails to initialise the caller gets nullptr, and the test fails on
        // QVERIFY(form).
        if (!form->Init()) return nullptr;
        return form;
    }

    // Prints through the register window's print key: the print type, then the options dialog
    // (printing to the PDF file) or the totals dialog's "Εκτύπωση". The PDF's pages.
    QStringList print(Form& form, int option, const Options& options = {}) {
        // Deleting the old PDF first makes an empty result mean this run printed nothing.
        QFile::remove(m_pdf);
        m_optionsShown = false;
        // The option indices used by the tests are 0 for the detailed list, 1 for the totals, 2
        // for the current entry's receipt and 3 for the list's receipts. A negative option presses
        // cmdAction[1], which cancels.
        ModalDriver<frmRptProtocol> type([option](frmRptProtocol* w) {
            if (option < 0) return QTest::mouseClick(w->cmdAction[1], Qt::LeftButton);
            w->optRpt[option]->setChecked(true);
            QTest::mouseClick(w->cmdAction[0], Qt::LeftButton);
        });
        // Records what the dialog offered before it applies the chosen options and presses OK.
        ModalDriver<ReportOptions> opts([this, options](ReportOptions* w) {
            m_optionsShown = true;
            m_optionsScope = w->fraScope->isVisibleTo(w);
            m_optionsSelection = w->optSelection->isEnabled();
            (options.preview ? w->optPreview : w->optPrint)->setChecked(true);
            (options.selection ? w->optSelection : w->optAll)->setChecked(true);
            w->cmbOrder->setCurrentIndex(
                options.orderCaption.isEmpty() ? 0 : w->cmbOrder->findText(options.orderCaption));
            QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        });
        // Presses cmdAction[0] in the totals dialog, which prints at once.
        ModalDriver<frmRptProtGroup> totals(
            [](frmRptProtGroup* w) { QTest::mouseClick(w->cmdAction[0], Qt::LeftButton); });
        // Each driver answers its dialog only if that dialog appears during this key press. The
        // totals driver therefore does nothing for the list or the receipts.
        form.key("print");
        return QFile::exists(m_pdf) ? pdfPages(m_pdf) : QStringList();
    }

    // Puts the server's clock on another day than the workstation's; the server's day.
    static QDate serverDayApart() {
        const QDate today = QDate::currentDate();
        // SQLite reads its time from SqliteSupport's clock, which is moved 400 days ahead to
        // 09:30, so the server's day always differs from the workstation's.
        if (gConn->backend() == Backend::SQLite) {
            SqliteSupport::setClock(QDateTime(today.addDays(400), QTime(9, 30)));
        } else {
            // One of the two zones furthest from UTC is on another day at any hour.
            for (const char* zone : {"+14:00", "-12:00"}) {
                // At 13:00 UTC, for instance, "+14:00" gives 03:00 on the next day and is kept.
                // The loop stops at the first zone that makes the server's day differ from today.
                exec(QStringLiteral("SET TIME ZONE INTERVAL '%1' HOUR TO MINUTE").arg(QLatin1String(zone)));
                if (DBHelper::ServerDate(gConn).toDate() != today) break;
            }
        }
        return DBHelper::ServerDate(gConn).toDate();
    }

    static bool showEntry(Form& form, const QString& id) {
        // The list is refreshed first, so entries inserted after the window opened can be found.
        form.key("refresh");
        const int row = form.f().List()->rowOfKey(id.toLongLong());
        if (row < 0) return false;
        // SetAbsolutePosition counts from 1 and rowOfKey from 0, hence row + 1. The result is true
        // only when the window's current key is then the entry asked for.
        form.adodc->SetAbsolutePosition(row + 1);
        return form.f().CurrentKey().toString() == id;
    }

private slots:
    void init() {
        // Each test gets its own settings folder, error object and output folder. The search
        // condition is cleared and the organisation name set, so the reports print the name at the
        // head of each page.
        m_settings = std::make_unique<TempSettings>();
        m_answers = std::make_unique<AnswerQueues>();
        App::SetPath(m_settings->dir());
        gErr = std::make_unique<cls_Error>();
        gErr->Init(false);
        gSearchWhere.clear();
        gLogo1 = QStringLiteral("Δήμος Δοκιμής");
        m_out = std::make_unique<QTemporaryDir>();
        m_pdf = m_out->filePath(QStringLiteral("report.pdf"));
        // Every print dialog is answered at once: it accepts and prints to m_pdf as a PDF, so no
        // printer is needed.
        ReportEngine::SetPrintDialogHook([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(m_pdf);
            return true;
        });
        // Creates the main MDI window that the register window opens in; cleanup() deletes it.
        frmMDI::instance();
    }
    void cleanup() {
        // Restores the real clock, the SQLite dialect and the default hooks that individual tests
        // change.
        SqliteSupport::clearClock();
        SqlDialect::setActive(Backend::SQLite);
        SqlDialect::setStoredFoldsProbe({});
        ReportEngine::SetPrintDialogHook({});
        if (frmMDI::exists()) delete frmMDI::instance();
        // Deferred deletes are flushed while the connection is still open, so windows that close
        // and read from it go first. The connection and the user are released only after that.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gConn.reset();
        gUser.reset();
        gErr.reset();
        gLogo1.clear();
        m_out.reset();
        m_answers.reset();
        m_settings.reset();
    }

    // "Έξοδος" starts nothing.
    void printTypeCancelled_data() { TestDatabase::addBackendRows(); }
    void printTypeCancelled() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        // With the print type dialog cancelled, no PDF is written, the options dialog never
        // appears and no message box is shown.
        QVERIFY(print(*form, -1).isEmpty());
        QVERIFY(!m_optionsShown);
        QVERIFY(boxes().isEmpty());
    }

    // The detailed list of the first list (this year's entries, the deleted one hidden).
    void detailedList_data() { TestDatabase::addBackendRows(); }
    void detailedList() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        const QStringList pages = print(*form, 0);
        QCOMPARE(boxes(), QStringList());
        // The detailed list offers both the scope frame and the choice of the list's selection.
        QVERIFY(m_optionsShown && m_optionsSelection && m_optionsScope);
        QCOMPARE(pages.size(), 1);
        QVERIFY(wholePages(pages));
        const QString text = pages.join(u'\n');
        const QString year = QString::number(DBHelper::ServerDate(gConn).toDate().year());
        QVERIFY(text.contains(QStringLiteral("ΠΡΩΤΟΚΟΛΛΟ")));
        // Each of the three visible entries (E1, E2, E3) prints one incoming and one outgoing
        // heading; the deleted E4 prints none.
        QCOMPARE(text.count(QStringLiteral("ΕΙΣΕΡΧΟΜΕNΑ")), 3);
        QCOMPARE(text.count(QStringLiteral("ΕΞΕΡΧΟΜΕΝΑ")), 3);
        QVERIFY(!text.contains(QStringLiteral("Σβησμένη")));
        const QString e1 = scalar(QStringLiteral("SELECT PROT_AA FROM PROTOCOL WHERE ID=") + m_id["E1"]);
        // The register number is printed with the year of the server's day after it.
        QVERIFY(text.contains(QStringLiteral("Αρ.Πρωτοκ. %1 / %2").arg(e1, year)));
        for (const char* line : {"Αρμόδιος Κώστας Αρμόδιος Ελένη", "Από Δήμος Αθηναίων Προς Υπουργείο",
                                 "Πρωτ.Εισ. ΑΒ-12 Κοινοπ. Κοινοποίηση", "Υπεύθ. Μον. Λογιστήριο, Προμήθειες",
                                 "Αντ.σε Μον. Γραμματεία", "Θέμα Αίτηση άδειας", "Τύπος Έγγραφο Τύπος"})
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
        // Each date where its label says: the entry's, the answer's and the incoming document's.
        QVERIFY2(
            text.contains(QRegularExpression(QStringLiteral("Ημερομ\\. %1 Ημερ\\.Απάντ\\. 04/02/2026")
                                                 .arg(QRegularExpression::escape(entryDate(m_id["E1"]))))),
            qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Ημερ.Εισ. 03/11/2025 Παρατηρ. Παρατήρηση")));
        // Types: only a known id above 0 is named.
        QCOMPARE(text.count(QStringLiteral("Έγγραφο")), 1);
        QCOMPARE(text.count(QStringLiteral("Φαξ")), 1);
        // E1's outgoing type of 0 and E2's unknown 999 both print as empty values.
        QVERIFY(!text.contains(QStringLiteral("999")));
        // No departments: the lines stand with empty values.
        QCOMPARE(text.count(QStringLiteral("Υπεύθ. Μον.")), 3);
        QCOMPARE(text.count(QStringLiteral("Αντ.σε Μον.")), 3);
        // The long subject prints whole, wrapped.
        QVERIFY(text.contains(QStringLiteral("O'Brien \"λέει\"")));
        QVERIFY(text.contains(QStringLiteral("ΤΕΛΟΣ")));
        // From the first screen "all rows" prints every year's entries, the list showing one year.
        QVERIFY(exec(QStringLiteral("UPDATE PROTOCOL SET ETOS=ETOS-1 WHERE ID=") + m_id["E1"]));
        QCOMPARE(print(*form, 0, {QString(), false}).join(u'\n').count(QStringLiteral("Αρ.Πρωτοκ.")), 3);
        QCOMPARE(print(*form, 0).join(u'\n').count(QStringLiteral("Αρ.Πρωτοκ.")), 2);
    }

    // Many entries: each one's block stays on one page.
    void detailedListPages_data() { TestDatabase::addBackendRows(); }
    void detailedListPages() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        // Each entry has a two-line subject, so its block is taller than one line and could break
        // across a page.
        for (int i = 0; i < 45; ++i)
            QVERIFY(
                !entry(QStringLiteral("APO, THEMA, MODUSER"),
                       QStringLiteral("'Αποστολέας %1', 'Θέμα με δύο γραμμές\r\nκαι συνέχεια %1', 1").arg(i))
                     .isEmpty());
        // The refresh puts the 45 new rows on the list that the print reads.
        form->key("refresh");
        const QStringList pages = print(*form, 0);
        QVERIFY(pages.size() >= 3);
        int blocks = 0;
        for (const QString& page : pages) {
            QVERIFY(page.contains(QStringLiteral("ΠΡΩΤΟΚΟΛΛΟ")));
            blocks += page.count(QStringLiteral("Αρ.Πρωτοκ."));
        }
        // A block starts and ends on one page: its sender is near its top, its subject's end last.
        for (int i = 0; i < 45; ++i) {
            // The \b keeps "Αποστολέας 1" from matching "Αποστολέας 10".
            const QRegularExpression from(QStringLiteral("Αποστολέας %1\\b").arg(i));
            // With MultilineOption, $ anchors at the end of a line, so "συνέχεια 1" does not match
            // "συνέχεια 10". The block is whole when its last line is on the same page as its
            // sender.
            const QRegularExpression end(QStringLiteral("συνέχεια %1$").arg(i),
                                         QRegularExpression::MultilineOption);
            const auto pageOf = [&pages](const QRegularExpression& re) {
                for (int p = 0; p < pages.size(); ++p)
                    if (pages[p].contains(re)) return p;
                return -1;
            };
            QVERIFY(pageOf(from) >= 0);
            QCOMPARE(pageOf(end), pageOf(from));
        }
        // 48 blocks are the 45 new entries plus E1, E2 and E3.
        QCOMPARE(blocks, 48);
    }

    // More entries than one block of departments and files: each entry prints its own, in TM_ID
    // and file-name order, on the detailed list and on the receipts.
    void linksOfManyBlocks_data() { TestDatabase::addBackendRows(); }
    void linksOfManyBlocks() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        const QStringList names{QStringLiteral("Λογιστήριο"), QStringLiteral("Γραμματεία"),
                                QStringLiteral("Προμήθειες")};
        QStringList tm;
        for (const char* code : {"T1", "T2", "T3"})
            tm << scalar(QStringLiteral("SELECT ID FROM L_TMHMATA WHERE CODE='%1'").arg(QLatin1String(code)));
        // 230 entries, each with its own departments and files, so that reading the links entry by
        // entry or block by block would show.
        constexpr int kEntries = 230;
        // Every fifth entry gets two departments: i = 10 gives {1, 2}, i = 7 gives {1}. Indices 0
        // to 2 name T1 to T3.
        const auto responsible = [](int i) {
            return i % 5 == 0 ? QList<int>{i % 3, (i + 1) % 3} : QList<int>{i % 3};
        };
        // Sorting the indices gives the order T1, T2, T3, in which the lookups were inserted and
        // which the prints are expected to follow.
        const auto named = [&names](QList<int> which) {
            std::sort(which.begin(), which.end());
            QStringList out;
            for (const int n : which) out << names[n];
            return out;
        };
        QVERIFY(gConn->BeginTrans());
        for (int i = 0; i < kEntries; ++i) {
            const QString id = entry(QStringLiteral("APO, MODUSER"),
                                     QStringLiteral("'Αποστολέας %1', 1").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(!id.isEmpty());
            // Inserted against TM_ID's order, so that an unordered read would show.
            QList<int> r = responsible(i);
            std::sort(r.begin(), r.end(), std::greater<>());
            for (const int n : r)
                QVERIFY(exec(
                    QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(id, tm[n])));
            // Each entry's one copy goes to department (i + 2) % 3, so i = 10 copies to T1.
            QVERIFY(exec(QStringLiteral("INSERT INTO R_ANTIGRAFA (PR_ID, TM_ID) VALUES (%1, %2)")
                             .arg(id, tm[(i + 2) % 3])));
            // Every fourth entry gets two attachments, inserted ω first so that an unsorted read
            // would print them out of name order.
            if (i % 4 == 0)
                for (const char* f : {"ω-%1", "α-%1"})
                    QVERIFY(exec(
                        QStringLiteral(
                            "INSERT INTO PROT_FILES (PR_ID, FILENAME, FILETYPE) VALUES (%1, '%2', 'SYN')")
                            .arg(id, QString::fromUtf8(f).arg(i))));
        }
        QVERIFY(gConn->CommitTrans());
        form->key("refresh");
        const QRegularExpression sender(QStringLiteral("Αποστολέας (\\d{3})"));

        // Splitting on the register-number label gives one piece per entry block. A piece without
        // a matching sender, such as the page header or E1 to E3, is skipped.
        const QStringList blocks = print(*form, 0).join(u'\n').split(QStringLiteral("Αρ.Πρωτοκ."));
        QCOMPARE(boxes(), QStringList());
        int seen = 0;
        for (const QString& b : blocks) {
            const QRegularExpressionMatch m = sender.match(b);
            if (!m.hasMatch()) continue;
            const int i = m.captured(1).toInt();
            ++seen;
            // The trailing "\n" makes sure no further department follows on the same line.
            QVERIFY2(b.contains(QStringLiteral("Υπεύθ. Μον. ") +
                                named(responsible(i)).join(QStringLiteral(", ")) + u'\n'),
                     qPrintable(b));
            QVERIFY2(b.contains(QStringLiteral("Αντ.σε Μον. ") + names[(i + 2) % 3] + u'\n'), qPrintable(b));
        }
        QCOMPARE(seen, kEntries);

        const QStringList pages = print(*form, 3);
        QCOMPARE(boxes(), QStringList());
        seen = 0;
        for (const QString& page : pages) {
            const QRegularExpressionMatch m = sender.match(page);
            if (!m.hasMatch()) continue;
            const int i = m.captured(1).toInt();
            ++seen;
            const QStringList mine = named(responsible(i));
            // A department name appears on a receipt exactly when it is responsible for that
            // entry; the copy departments do not print.
            for (const QString& n : names) QVERIFY2(page.contains(n) == mine.contains(n), qPrintable(page));
            if (mine.size() == 2) QVERIFY2(page.indexOf(mine[0]) < page.indexOf(mine[1]), qPrintable(page));
            if (i % 4 == 0) {
                // The attachments are numbered in name order, with or without a blank line between
                // them.
                QVERIFY2(page.contains(QStringLiteral("1. α-%1\n2. ω-%1").arg(i)) ||
                             page.contains(QStringLiteral("1. α-%1\n\n2. ω-%1").arg(i)),
                         qPrintable(page));
            } else {
                // A receipt without attachments prints "ΟΥΔΕΝ" in their place.
                QVERIFY2(page.contains(QStringLiteral("ΟΥΔΕΝ")), qPrintable(page));
            }
        }
        QCOMPARE(seen, kEntries);
    }

    // The detailed list in the preview: the right half's labels as written, and the data read
    // again from its start when the preview goes back past the pages it keeps.
    void detailedListPreview_data() { TestDatabase::addBackendRows(); }
    void detailedListPreview() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        // 140 more entries make the preview run past the number of pages it keeps.
        for (int i = 0; i < 140; ++i)
            QVERIFY(!entry(QStringLiteral("APO, MODUSER"), QStringLiteral("'Αποστολέας %1', 1").arg(i))
                         .isEmpty());
        form->key("refresh");
        Options preview;
        preview.preview = true;
        print(*form, 0, preview);
        ReportPreview* p = openPreview();
        QVERIFY(p);
        QCOMPARE(p->CurrentPage(), 1);
        const QStringList first = texts(p->CurrentModel());
        // The labels are looked up with the leading blanks they are written with in the page
        // model.
        for (const char* label :
             {"Αρμόδιος", " Αρμόδιος", " Ημερ.Απάντ.", " Προς", " Τύπος", " Κοινοπ.", " Παρατηρ."})
            QVERIFY2(first.contains(QString::fromUtf8(label)), label);
        // E3's subject, first on the list because E3 has the lowest register number.
        QVERIFY(first.contains(QStringLiteral("Βεβαίωση")));  // the list's first entry
        QTest::mouseClick(p->cmdLast, Qt::LeftButton);
        // More than 12 pages, so pages from the start are no longer kept.
        QVERIFY(p->CurrentPage() > 12);
        // A page never shown is made again from the data's start.
        QVERIFY(p->ShowPage(3));
        // Page 3 must hold entries again, which it can only have if the report was read again from
        // its start.
        QVERIFY(!texts(p->CurrentModel())
                     .filter(QRegularExpression(QStringLiteral("^Αποστολέας \\d+$")))
                     .isEmpty());
        QVERIFY(p->ShowPage(1));
        // Page 1 rebuilt equals page 1 as first shown, item for item.
        QCOMPARE(texts(p->CurrentModel()), first);
        p->close();
        // Closing the preview leaves a deferred delete; flushing it lets openPreview() confirm
        // that no preview remains.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!openPreview());
        QCOMPARE(boxes(), QStringList());
    }

    // After a search the list's "%%" statement runs as it stands, with the chosen order.
    void searchStatementWithOrder_data() { TestDatabase::addBackendRows(); }
    void searchStatementWithOrder() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        form->txtSearch[1]->clear();
        // "δημος" matches E1 and E3, whose sender is "Δήμος Αθηναίων", as the two-entry counts
        // below show.
        typeText(form->txtSearch[2], QStringLiteral("δημος"));
        form->key("list");
        // Requires only that the search produced a list statement.
        QVERIFY(form->f().ListStatement().startsWith(QLatin1String("SELECT P.*")) ||
                !form->f().ListStatement().isEmpty());
        const auto order = [](const QString& text) {
            // True when E1's incoming number ΑΒ-12 prints before E3's ΩΩ-1.
            return text.indexOf(QStringLiteral("ΑΒ-12")) < text.indexOf(QStringLiteral("ΩΩ-1"));
        };
        // The scope is not consulted: "all rows" still prints the search's two entries.
        QString text = print(*form, 0, {QStringLiteral("Πρωτ.Εισ"), false}).join(u'\n');
        QCOMPARE(text.count(QStringLiteral("Αρ.Πρωτοκ.")), 2);
        QVERIFY(order(text));
        // Ordered by register number E3 comes first, because it was inserted before E1.
        text = print(*form, 0, {QStringLiteral("Αρ.Πρωτ."), true}).join(u'\n');
        QCOMPARE(text.count(QStringLiteral("Αρ.Πρωτοκ.")), 2);
        QVERIFY(!order(text));
        // The list's receipts in the chosen order, one page each.
        QStringList pages = print(*form, 3, {QStringLiteral("Πρωτ.Εισ"), true});
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("Θέμα Αίτηση άδειας")));
        QVERIFY(pages[1].contains(QStringLiteral("Θέμα Βεβαίωση")));
        pages = print(*form, 3, {QStringLiteral("Αρ.Πρωτ."), true});
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("Θέμα Βεβαίωση")));
    }

    // Totals by group, over every entry that is not deleted and after a department search.
    void totals_data() { TestDatabase::addBackendRows(); }
    void totals() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        // On PostgreSQL the totals read with the server's parallel workers, and the session is
        // serial again afterwards: the setting each statement of the print ran with.
        QStringList settings;
        // Reads the session's max_parallel_workers_per_gather; "failed" marks a read that did not
        // work.
        const auto workers = [] {
            QSqlQuery q(gConn->database());
            return q.exec(QStringLiteral("SHOW max_parallel_workers_per_gather")) && q.next()
                       ? q.value(0).toString()
                       : QStringLiteral("failed");
        };
        const bool pg = gConn->backend() == Backend::PostgreSQL;
        // Hooks each of the first 40 statements of the print to record the setting in force when
        // it runs. ClearFault removes the hooks afterwards.
        for (int n = 1; pg && n <= 40; ++n)
            gConn->InjectCall(n, Connection::Point::Statement, [&] { settings << workers(); });
        QString text = print(*form, 1).join(u'\n');
        gConn->ClearFault();
        if (pg) {
            QVERIFY(settings.size() > 5 && settings.size() < 40);
            QVERIFY(!settings.contains(QStringLiteral("failed")));
            QCOMPARE(settings.count(QStringLiteral("0")),
                     settings.size() - 6);  // five totals and the setting back
            QCOMPARE(workers(), QStringLiteral("0"));
        }
        QCOMPARE(boxes(), QStringList());
        QVERIFY(!m_optionsShown);
        // Worked from open(): E2 has no incoming type, and no entry has a known outgoing type.
        // E2's sender is empty. E2 and E3 have no recipient. E1 and E3 are responsible to
        // Λογιστήριο, and E1 also to the deleted Προμήθειες, which still counts. E4 is left out
        // everywhere.
        const QString expected = QStringLiteral(
            "ΣΥΝΟΛΑ ΑΝΑ ΤΥΠΟ ΕΙΣΕΡΧΟΜΕΝΟΥ\nΠΕΡΙΓΡΑΦΗ ΠΛΗΘΟΣ\nΚενό 1\nΈγγραφο 1\nΦαξ 1\n"
            "ΣΥΝΟΛΑ ΑΝΑ ΤΥΠΟ ΕΞΕΡΧΟΜΕΝΟΥ\nΠΕΡΙΓΡΑΦΗ ΠΛΗΘΟΣ\nΚενό 3\n"
            "ΣΥΝΟΛΑ ΑΝΑ ΠΡΟΕΛΕΥΣΗ (από)\nΠΕΡΙΓΡΑΦΗ ΠΛΗΘΟΣ\nΚενό 1\nΔήμος Αθηναίων 2\n"
            "ΣΥΝΟΛΑ ΑΝΑ ΠΡΟΟΡΙΣΜΟ (προς)\nΠΕΡΙΓΡΑΦΗ ΠΛΗΘΟΣ\nΚενό 2\nΥπουργείο 1\n"
            "ΣΥΝΟΛΑ ΑΝΑ ΥΠΕΥΘΥΝΗ ΜΟΝΑΔΑ\nΠΕΡΙΓΡΑΦΗ ΠΛΗΘΟΣ\nΛογιστήριο 2\nΠρομήθειες 1\n");
        QStringList body = text.split(u'\n', Qt::SkipEmptyParts);
        // Keeps the grouping titles, the column headings and lines that end in a count.
        body = body.filter(QRegularExpression(QStringLiteral("^(ΣΥΝΟΛΑ|ΠΕΡΙΓΡΑΦΗ|\\S.* \\d+$)")));
        // Page footer lines are dropped, because they also end in a number.
        body.removeIf([](const QString& l) { return l.contains(QStringLiteral("Σελίδα")); });
        QCOMPARE(body.join(u'\n') + u'\n', expected);
        QVERIFY(text.contains(QStringLiteral("ΠΡΩΤΟΚΟΛΛΟ - ΣΥΝΟΛΑ")));

        // A search by responsible department: the same entries the list shows.
        form->txtSearch[1]->clear();
        // Search field 10 takes a responsible department's code, which becomes an R_YPEYTH
        // subquery in gSearchWhere.
        form->txtSearch[10]->setText(QStringLiteral("T1"));
        form->key("list");
        QVERIFY(gSearchWhere.startsWith(QLatin1String("P.ID in (select PR_ID FROM R_YPEYTH")));
        text = print(*form, 1).join(u'\n');
        QVERIFY(text.contains(QStringLiteral("Δήμος Αθηναίων 2")));
        QVERIFY(text.contains(QStringLiteral("Λογιστήριο 2")));
        QVERIFY(!text.contains(QStringLiteral("Κενό 1\nΈγγραφο")));
        // With only E1 and E3, the incoming types are Έγγραφο and Φαξ, so no empty incoming type
        // prints.
        QCOMPARE(text.count(QStringLiteral("Κενό")), 2);  // the outgoing type and the recipient of E3

        // A search that a deleted entry matches too: the totals leave it out, as the list does.
        QVERIFY(exec(QStringLiteral("UPDATE PROTOCOL SET APO='Δήμος Διαγραμμένος', MODFLAG='D' WHERE ID=") +
                     m_id["E4"]));
        form->txtSearch[10]->clear();
        typeText(form->txtSearch[2], QStringLiteral("δημος"));
        form->key("list");
        QVERIFY(!gSearchWhere.isEmpty());
        const QStringList pages = print(*form, 1);
        QVERIFY(wholePages(pages));
        text = pages.join(u'\n');
        QVERIFY(text.contains(QStringLiteral("Δήμος Αθηναίων 2")));
        QVERIFY(!text.contains(QStringLiteral("Διαγραμμένος")));
        QVERIFY(!text.contains(QStringLiteral("Γραμματεία")));  // the deleted entry's department
        QVERIFY(text.contains(QStringLiteral("Λογιστήριο 2")));
        QVERIFY(!text.contains(QStringLiteral("Κενό 1\nΈγγραφο")));  // the deleted entry has no type
    }

    // A heading of the totals never ends a page: wherever the senders' list ends, the next
    // grouping's title and column headings go on to the next page with its first line.
    void totalsHeadingsStayWithTheirLines_data() { TestDatabase::addBackendRows(); }
    void totalsHeadingsStayWithTheirLines() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        QStringList ids;
        QVERIFY(gConn->BeginTrans());
        // 120 three-digit senders make the list of senders longer than one page.
        for (int i = 0; i < 120; ++i)
            ids << entry(QStringLiteral("APO, MODUSER"),
                         QStringLiteral("'Αποστολέας %1', 1").arg(i, 3, 10, QChar(u'0')));
        QVERIFY(gConn->CommitTrans());
        QStringList pages = print(*form, 1);
        QVERIFY(pages.size() >= 2);
        // How many senders fit on the first page, which the loop uses to move the list's end
        // across the foot of that page.
        const int first = int(pages[0].count(QStringLiteral("Αποστολέας")));  // the senders page 1 holds
        QVERIFY(first > 10 && first < 100);
        // Fewer senders bring the end of their list, and the next grouping's headings, down to the
        // foot of the first page, a line at a time.
        for (int kept = first - 1; kept >= first - 8; --kept) {
            QVERIFY(exec(QStringLiteral("UPDATE PROTOCOL SET MODFLAG='D' WHERE ID>=") + ids[kept]));
            pages = print(*form, 1);
            QVERIFY(wholePages(pages));
            QCOMPARE(int(pages.join(u'\n').count(QStringLiteral("Αποστολέας"))), kept);
            for (const QString& page : pages) {
                const QStringList lines = page.split(u'\n', Qt::SkipEmptyParts);
                // The line just above the footer; a page ending in a title or a column heading
                // fails.
                const QString last = lines.value(lines.size() - 2);  // the last above the footer
                QVERIFY2(!last.startsWith(QStringLiteral("ΣΥΝΟΛΑ")) &&
                             !last.startsWith(QStringLiteral("ΠΕΡΙΓΡΑΦΗ")),
                         qPrintable(QStringLiteral("%1 senders: a page ends with '%2'").arg(kept).arg(last)));
            }
        }
    }

    // The totals dialog: page set-up as often as asked, then the mode chosen last; the close box
    // runs nothing. Many groups run over several pages.
    void totalsDialog_data() { TestDatabase::addBackendRows(); }
    void totalsDialog() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        // 150 senders take the totals past one page.
        for (int i = 0; i < 150; ++i)
            QVERIFY(!entry(QStringLiteral("APO, MODUSER"),
                           QStringLiteral("'Αποστολέας %1', 1").arg(i, 3, 10, QChar(u'0')))
                         .isEmpty());
        int dialogs = 0;
        // Replaces init()'s hook with one that also counts how often a print or page set-up dialog
        // is opened.
        ReportEngine::SetPrintDialogHook([this, &dialogs](QPrinter& p) {
            ++dialogs;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(m_pdf);
            return true;
        });
        // Runs one print of the totals and answers each showing of the totals dialog with the next
        // step. A number is the index of the button to press and "close" closes the dialog.
        const auto run = [&](const QStringList& steps) {
            QFile::remove(m_pdf);
            dialogs = 0;
            ModalDriver<frmRptProtocol> type([](frmRptProtocol* w) {
                w->optRpt[1]->setChecked(true);
                QTest::mouseClick(w->cmdAction[0], Qt::LeftButton);
            });
            // Answers each showing of the totals dialog with the next step.
            int shown = 0;
            // A timer is used instead of ModalDriver because the totals dialog opens again after
            // each page set-up. The steps are taken from the event loop of whichever dialog is
            // modal at the time.
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                auto* w = qobject_cast<frmRptProtGroup*>(QApplication::activeModalWidget());
                if (!w || shown >= steps.size()) return;
                const QString step = steps[shown++];
                if (step == QLatin1String("close"))
                    w->close();
                else
                    QTest::mouseClick(w->cmdAction[step.toInt()], Qt::LeftButton);
            });
            timer.start(10);
            form->key("print");
            // How many steps were used, so a dialog that appears too few or too many times shows
            // in the count.
            return shown;
        };
        QCOMPARE(run({QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("0")}), 3);
        QCOMPARE(dialogs, 3);  // two page set-ups, then the print
        const QStringList pages = pdfPages(m_pdf);
        QVERIFY(pages.size() >= 2);
        const QString text = pages.join(u'\n');
        // The first and the last sender, each counted once, show that the list of senders printed
        // whole.
        QVERIFY(text.contains(QStringLiteral("Αποστολέας 000 1")));
        QVERIFY(text.contains(QStringLiteral("Αποστολέας 149 1")));
        QVERIFY(text.contains(QStringLiteral("ΣΥΝΟΛΑ ΑΝΑ ΥΠΕΥΘΥΝΗ ΜΟΝΑΔΑ")));

        // The close box after a page set-up: nothing runs, even a search that cannot run.
        gSearchWhere = QStringLiteral("NOCOL=1");
        QCOMPARE(run({QStringLiteral("2"), QStringLiteral("close")}), 2);
        // Only the page set-up opened a print dialog; the close box printed nothing and ran no
        // statement.
        QCOMPARE(dialogs, 1);
        QVERIFY(!QFile::exists(m_pdf));
        QCOMPARE(boxes(), QStringList());
    }

    // The five statements as the system writes them (SQL Server keeps them to the letter);
    // PostgreSQL sorts nulls last unless told, so its dialect adds NULLS FIRST to kinds 1 to 4.
    void groupStatements_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("statement");
        // Every statement has the condition passed in, followed by the filter that leaves deleted
        // entries out.
        const QString where = QStringLiteral(" WHERE (ETOS=2026) AND (P.MODFLAG<>'D')");
        QTest::newRow("1")
            << 1
            << "select L_TYPOI.DESCR AS TYPOS_DESCR, count(*) as CNT from PROTOCOL P LEFT JOIN L_TYPOI"
               " ON P.EIS_TYPOS_ID=L_TYPOI.ID" +
                   where + " GROUP BY L_TYPOI.DESCR ORDER BY TYPOS_DESCR";
        QTest::newRow("2")
            << 2
            << "select L_TYPOI.DESCR AS TYPOS_DESCR, count(*) as CNT from PROTOCOL P LEFT JOIN L_TYPOI"
               " ON P.EX_TYPOS_ID=L_TYPOI.ID" +
                   where + " GROUP BY L_TYPOI.DESCR ORDER BY TYPOS_DESCR";
        QTest::newRow("3") << 3
                           << "select APO, count(*) AS CNT from PROTOCOL P" + where +
                                  " GROUP BY APO ORDER BY APO";
        QTest::newRow("4") << 4
                           << "select PROS, count(*) AS CNT from PROTOCOL P" + where +
                                  " GROUP BY PROS ORDER BY PROS";
        QTest::newRow("5")
            << 5
            << "select L_TMHMATA.DESCR AS TMHMA_DESCR, count(*) as CNT from PROTOCOL P INNER JOIN R_YPEYTH"
               " ON  P.ID = R_YPEYTH.PR_ID INNER JOIN L_TMHMATA ON R_YPEYTH.TM_ID=L_TMHMATA.ID" +
                   where + " GROUP BY L_TMHMATA.DESCR ORDER BY L_TMHMATA.DESCR";
    }
    void groupStatements() {
        QFETCH(int, kind);
        QFETCH(QString, statement);
        SqlDialect::setActive(Backend::SqlServer);
        QCOMPARE(clsRptProtGroup::GroupStatement(kind, QStringLiteral("ETOS=2026")), statement);
        SqlDialect::setActive(Backend::PostgreSQL);
        // Kind 5 joins through R_YPEYTH with inner joins, so it has no null group to place and
        // gets no NULLS FIRST.
        QCOMPARE(clsRptProtGroup::GroupStatement(kind, QStringLiteral("ETOS=2026")),
                 statement + (kind < 5 ? QStringLiteral(" NULLS FIRST") : QString()));
        SqlDialect::setActive(Backend::SQLite);
        // With an empty condition only the deleted-entries filter remains. replace() changes the
        // fetched copy, which is not used again.
        QCOMPARE(clsRptProtGroup::GroupStatement(kind, QString()),
                 statement.replace(QStringLiteral("(ETOS=2026) AND "), QString()));
    }

    // Receipts: the current entry's, and one page per listed entry.
    void receipts_data() { TestDatabase::addBackendRows(); }
    void receipts() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        // The current entry's receipt is printed from the record page with E1 current.
        QVERIFY(showEntry(*form, m_id["E1"]));
        form->tabA->setCurrentIndex(clsDBForm::RecordPage);
        const QDate serverDay = serverDayApart();
        QVERIFY(serverDay.isValid() && serverDay != QDate::currentDate());
        QStringList pages = print(*form, 2);
        QCOMPARE(boxes(), QStringList());
        // For the current entry the options dialog hides the scope frame and disables the
        // selection choice.
        QVERIFY(m_optionsShown && !m_optionsScope && !m_optionsSelection);
        QCOMPARE(pages.size(), 1);
        QVERIFY(wholePages(pages));
        // The date under the signature is the server's.
        QVERIFY2(pages[0].contains(QRegularExpression(QStringLiteral("\\(υπογραφή\\)\\s+") +
                                                      serverDay.toString(QStringLiteral("dd/MM/yyyy")))),
                 qPrintable(pages[0]));
        // The real clock is restored before anything else reads from the server.
        SqliteSupport::clearClock();
        const QString e1 = scalar(QStringLiteral("SELECT PROT_AA FROM PROTOCOL WHERE ID=") + m_id["E1"]);
        QString page = pages[0];
        for (const QString& line :
             {QStringLiteral("ΒΕΒΑΙΩΣΗ ΚΑΤΑΧΩΡΙΣΗΣ ΑΙΤΗΜΑΤΟΣ"), QStringLiteral("Θέμα Αίτηση άδειας"),
              QStringLiteral("Όργανο προς το οποίο Λογιστήριο"),
              QStringLiteral("Υπηρεσία Υποβολής Δήμος Δοκιμής"), QString(QStringLiteral("Αρ.Πρωτοκ. ") + e1),
              QStringLiteral("Αρμόδιος Υπάλληλος Κώστας"), QStringLiteral("Αιτών Δήμος Αθηναίων"),
              QStringLiteral("Στοιχεία που συνοδεύουν το έγγραφο:"), QStringLiteral("1. α-συνημμένο"),
              QStringLiteral("2. β-συνημμένο"), QStringLiteral("Ο Υπάλληλος"), QStringLiteral("Παππά Μαρία"),
              QStringLiteral("(υπογραφή)")})
            QVERIFY2(page.contains(line), qPrintable(line));
        // The soft-deleted department on a line of its own; document files are not listed.
        QVERIFY(page.contains(QStringLiteral("\nΠρομήθειες")) ||
                page.contains(QStringLiteral("απευθύνεται Προμήθειες")));
        QVERIFY(!page.contains(QStringLiteral("doc.pdf")));
        QVERIFY(!page.contains(QStringLiteral("ΟΥΔΕΝ")));
        // Attachments are sorted by name, although β-συνημμένο was inserted first.
        QVERIFY(page.indexOf(QStringLiteral("α-συνημμένο")) < page.indexOf(QStringLiteral("β-συνημμένο")));

        // The list's receipts, without an organisation name: the entries of the first list.
        gLogo1.clear();
        form->tabA->setCurrentIndex(clsDBForm::ListPage);
        pages = print(*form, 3);
        QCOMPARE(boxes(), QStringList());
        QVERIFY(m_optionsScope && m_optionsSelection);
        // One receipt per entry on the first list: E1, E2 and E3.
        QCOMPARE(pages.size(), 3);
        for (const QString& p : pages) {
            QCOMPARE(p.count(QStringLiteral("ΒΕΒΑΙΩΣΗ ΚΑΤΑΧΩΡΙΣΗΣ ΑΙΤΗΜΑΤΟΣ")), 1);
            QVERIFY(p.contains(QRegularExpression(QStringLiteral("^Υπηρεσία Υποβολής$"),
                                                  QRegularExpression::MultilineOption)));
        }
        // E2's receipt, found by its subject.
        const QString e2 = pages.filter(QStringLiteral("O'Brien")).value(0);
        QVERIFY(e2.contains(QStringLiteral("ΟΥΔΕΝ")));  // document files only
        QVERIFY(e2.contains(QStringLiteral("ΤΕΛΟΣ")));
        QVERIFY(!e2.contains(QStringLiteral("Παππά")));  // an unknown user
        QVERIFY(e2.contains(QRegularExpression(QStringLiteral("Ο Υπάλληλος\\s+\\(υπογραφή\\)"))));

        // No list condition: the dialog is told there is no selection, and the base condition
        // alone chooses the rows.
        {
            // Calls the receipt report directly with an empty list condition and the window's base
            // condition, as the window passes them.
            QFile::remove(m_pdf);
            ModalDriver<ReportOptions> opts([this](ReportOptions* w) {
                m_optionsSelection = w->optSelection->isEnabled();
                w->optPrint->setChecked(true);
                QTest::mouseClick(w->cmdOK, Qt::LeftButton);
            });
            QString where, extra = frmProtocol::BaseCondition();
            QStringList fields;
            clsRptProtReceipt::New()->Main(clsRptProtReceipt::rptList, where, extra, fields);
            QVERIFY(opts.shown());
        }
        // With an empty condition the options dialog is given no selection to offer.
        QVERIFY(!m_optionsSelection);
        QCOMPARE(pdfPages(m_pdf).size(), 3);
    }

    // A receipt's signature block stands whole on one page: subjects of more and more lines end
    // the first page anywhere in it, and then it moves whole to the next.
    void signatureBlockStaysWhole_data() { TestDatabase::addBackendRows(); }
    void signatureBlockStaysWhole() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        const QString clerk = scalar(QStringLiteral("SELECT USER_ID FROM USERS WHERE U_NAME='clerk'"));
        // 31 entries whose subjects run from 30 to 60 lines, so the page break falls at every
        // point of the signature block.
        for (int lines = 30; lines <= 60; ++lines) {
            QStringList subject;
            for (int i = 1; i <= lines; ++i) subject << QString::number(i);
            QVERIFY(!entry(QStringLiteral("APO, THEMA, MODUSER"),
                           QStringLiteral("'Μακρύ %1', %2, %3")
                               .arg(lines)
                               .arg(sv(subject.join(QStringLiteral("\r\n"))), clerk))
                         .isEmpty());
        }
        form->key("refresh");
        const QStringList pages = print(*form, 3);
        QCOMPARE(boxes(), QStringList());
        QVERIFY(wholePages(pages));
        const QString day = DBHelper::ServerDate(gConn).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        // The clerk's label, the clerk's name, the signature line and the server's day, with only
        // white space between them.
        const QRegularExpression block(QStringLiteral("Ο Υπάλληλος\\s+Παππά Μαρία\\s+\\(υπογραφή\\)\\s+") +
                                       day);
        // The receipts, each as its pages.
        QList<QStringList> receipts;
        // A page with the receipt title starts a new receipt; the pages after it, up to the next
        // title, are its continuation.
        for (const QString& page : pages) {
            if (page.contains(QStringLiteral("ΒΕΒΑΙΩΣΗ ΚΑΤΑΧΩΡΙΣΗΣ ΑΙΤΗΜΑΤΟΣ")) || receipts.isEmpty())
                receipts.append(QStringList());
            receipts.last() << page;
        }
        int ours = 0, moved = 0;
        for (const QStringList& receipt : receipts) {
            if (!receipt.join(u'\n').contains(QStringLiteral("Μακρύ"))) continue;
            ++ours;
            // Exactly one page of the receipt holds the clerk's label, and that page holds the
            // whole block.
            const QStringList withBlock = receipt.filter(QStringLiteral("Ο Υπάλληλος"));
            QVERIFY2(withBlock.size() == 1 && withBlock.first().contains(block),
                     qPrintable(receipt.join(QStringLiteral("\n----\n"))));
            // Moved: nothing but the page's header and the entry's continuation heading above it.
            const QStringList above = withBlock.first()
                                          .section(QStringLiteral("Ο Υπάλληλος"), 0, 0)
                                          .split(u'\n', Qt::SkipEmptyParts);
            // On a page after the receipt's first, the line under the page header must name the
            // entry as a continuation. With only those two lines above the block, the block moved
            // to the page whole.
            if (receipt.indexOf(withBlock.first()) > 0) {
                QVERIFY2(above.value(1).endsWith(QStringLiteral(" (συνέχεια)")),
                         qPrintable(withBlock.first()));
                if (above.size() == 2) ++moved;
            }
        }
        // Each of the 31 long entries has its own receipt.
        QCOMPARE(ours, 31);
        // At least one length must have pushed the whole block onto the next page, so that case is
        // tested and not only the block fitting.
        QVERIFY(moved > 0);
    }

    // A receipt that runs onto a second page names its entry there, under a heading rule, in the
    // page model and in the PDF.
    void continuationPageNamesEntry_data() { TestDatabase::addBackendRows(); }
    void continuationPageNamesEntry() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        QStringList subject;
        // A 40-line subject takes this receipt onto a second page.
        for (int i = 1; i <= 40; ++i) subject << QString::number(i);
        const QString id =
            entry(QStringLiteral("APO, THEMA, MODUSER"),
                  QStringLiteral("'Μακρύ', %1, 1").arg(sv(subject.join(QStringLiteral("\r\n")))));
        QVERIFY(showEntry(*form, id));
        form->tabA->setCurrentIndex(clsDBForm::RecordPage);
        const QString heading =
            QStringLiteral("Αρ.Πρωτοκ. %1 / %2")
                .arg(scalar(QStringLiteral("SELECT PROT_AA FROM PROTOCOL WHERE ID=") + id),
                     scalar(QStringLiteral("SELECT ETOS FROM PROTOCOL WHERE ID=") + id));

        const QStringList pages = print(*form, 2);
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(pages.size(), 2);
        QVERIFY(!pages[0].contains(QStringLiteral("(συνέχεια)")));
        const QStringList lines = pages[1].split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.value(0).endsWith(QStringLiteral("ΠΡΩΤΟΚΟΛΛΟ")), qPrintable(pages[1]));
        // The second page's first line after the header names the entry with its number and year,
        // marked as a continuation.
        QCOMPARE(lines.value(1), heading + QStringLiteral(" (συνέχεια)"));
        // Right after the heading comes the clerk's label, so the signature block moved to this
        // page whole.
        QCOMPARE(lines.value(2), QStringLiteral("Ο Υπάλληλος"));

        Options preview;
        preview.preview = true;
        print(*form, 2, preview);
        ReportPreview* p = openPreview();
        QVERIFY(p);
        QVERIFY(p->ShowPage(2));
        const ReportPage::Page* page = p->CurrentModel();
        QVERIFY(page);
        // Finds the rectangle of the first item whose text matches exactly; no match gives an
        // empty rectangle, which fails isValid().
        const auto text = [page](const QString& t) {
            for (const ReportPage::Text& x : page->texts)
                if (x.text == t) return x.rect;
            return QRectF();
        };
        const QRectF name = text(heading), header = text(QStringLiteral("ΠΡΩΤΟΚΟΛΛΟ"));
        const QRectF clerk = text(QStringLiteral("Ο Υπάλληλος"));
        QVERIFY(name.isValid() && header.isValid() && clerk.isValid());
        // Ruled across the page above and below, between the page's header and the signature block.
        const auto ruled = [page](double from, double to) {
            return std::any_of(page->rules.begin(), page->rules.end(), [&](const QLineF& l) {
                return l.y1() == l.y2() && l.y1() >= from && l.y1() <= to && l.length() > 150;
            });
        };
        QVERIFY(ruled(header.bottom(), name.top()));
        QVERIFY(ruled(name.bottom(), clerk.top()));
        p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // On the list page "the current entry" is the first selected row; with none selected there is
    // no such entry.
    void receiptOfListRow_data() { TestDatabase::addBackendRows(); }
    void receiptOfListRow() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        form->tabA->setCurrentIndex(clsDBForm::ListPage);
        // Selects E1 and E3 on the list, with nothing else selected.
        form->tdbg->clearSelection();
        for (const char* name : {"E1", "E3"})
            form->tdbg->selectionModel()->select(
                form->f().Grid()->index(form->f().List()->rowOfKey(m_id[name].toLongLong()), 1),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The receipt must be that of whichever of the two sits higher on the list.
        const QString first = form->f().List()->rowOfKey(m_id["E1"].toLongLong()) <
                                      form->f().List()->rowOfKey(m_id["E3"].toLongLong())
                                  ? QStringLiteral("Αίτηση άδειας")
                                  : QStringLiteral("Βεβαίωση");
        QStringList pages = print(*form, 2);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("Θέμα ") + first));

        form->tdbg->clearSelection();
        // With no row selected there is no current entry: nothing prints and the no-data message
        // appears.
        QVERIFY(print(*form, 2).isEmpty());
        QCOMPARE(boxes(), QStringList{kNoData});
    }

    // Texts longer than their cache column: cut in the list's one-line columns, with "…", whole
    // where the receipt wraps them. (PostgreSQL refuses them in the register itself.)
    void longTexts() {
        TestDatabase db(Backend::SQLite);
        QVERIFY(db.ok());
        QVERIFY(createRegister(db));
        auto form = open(db);
        QVERIFY(form);
        QString sender;
        // Words "λέξη0 ", "λέξη1 " and on until 990 characters, then a last word with a quote that
        // shows whether the end printed.
        for (int i = 0; sender.size() < 990; ++i) sender += QStringLiteral("λέξη%1 ").arg(i);
        sender = sender.left(990) + QStringLiteral(" ΤΕΛΟΣ'Α");
        QVERIFY(exec(QStringLiteral("UPDATE PROTOCOL SET APO=%1 WHERE ID=%2").arg(sv(sender), m_id["E1"])));
        QVERIFY(showEntry(*form, m_id["E1"]));
        form->tabA->setCurrentIndex(clsDBForm::RecordPage);
        // The receipt wraps the sender, so it prints from its first words down to the last one.
        QString text = print(*form, 2).join(u'\n');
        QVERIFY(text.contains(QStringLiteral("ΤΕΛΟΣ'Α")));
        QVERIFY(text.contains(QStringLiteral("Αιτών λέξη0 λέξη1")));
        text = print(*form, 0).join(u'\n');
        // The list prints the sender on one line: it starts as stored and ends in "…".
        QVERIFY(text.contains(
            QRegularExpression(QStringLiteral("Από ") + sender.left(20) + QStringLiteral(".*…"))));
        QVERIFY(!text.contains(QStringLiteral("ΤΕΛΟΣ'Α")));
        QVERIFY(!text.contains(QStringLiteral("λέξη30")));  // past the first 130 characters
        QCOMPARE(boxes(), QStringList());
    }

    // A word longer than its cell prints whole over several lines, in the receipt and the list;
    // texts too long for a one-line cell end in "…".
    void wholeWordsAndCuts_data() { TestDatabase::addBackendRows(); }
    void wholeWordsAndCuts() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        QString word;
        // One word of 300 letters with no blank, which no cell can hold on one line.
        for (int i = 0; i < 300; ++i) word += QChar(u'α' + i % 25);
        QString copies;  // the 150 characters the form allows
        for (int i = 0; copies.size() < 150; ++i) copies += QStringLiteral("Κοινοποίηση%1 ").arg(i);
        copies = copies.left(150);
        // Wide capital letters fill a one-line cell sooner. Since "ΨΞ" occurs only at the end, it
        // shows only if the whole text printed.
        const QString capitals = QString(49, u'Ψ') + u'Ξ';  // 50 wide letters
        QVERIFY(exec(
            QStringLiteral("UPDATE PROTOCOL SET THEMA=%1, KOINOP=%2, APO=%3, PROS=%3, PARATHR=%3 WHERE ID=%4")
                .arg(sv(word), sv(copies), sv(capitals), m_id["E1"])));
        // White space is removed before matching, so a word or phrase wrapped over lines or pages
        // still matches as one string.
        const auto whole = [](const QStringList& pages, const QString& word) {
            static const QRegularExpression blanks(QStringLiteral("\\s"));
            return pages.join(QString()).remove(blanks).contains(word);
        };
        QVERIFY(showEntry(*form, m_id["E1"]));
        form->tabA->setCurrentIndex(clsDBForm::RecordPage);
        QStringList pages = print(*form, 2);
        QCOMPARE(pages.size(), 1);
        QVERIFY(wholePages(pages));
        QVERIFY2(whole(pages, word), qPrintable(pages.join(u'\n')));
        QVERIFY(whole(pages, QStringLiteral("Αιτών") + capitals));  // the receipt wraps its sender

        pages = print(*form, 0);
        QVERIFY(wholePages(pages));
        QVERIFY2(whole(pages, word), qPrintable(pages.join(u'\n')));
        const QString text = pages.join(u'\n');
        const auto cut = [&text](const QString& label, const QString& value) {
            // The label, a blank, the value's first 15 characters, then "…" on the same line.
            const QRegularExpression re(QRegularExpression::escape(label + u' ' + value.left(15)) +
                                        QStringLiteral("[^\\n]*…"));
            return text.contains(re);
        };
        QVERIFY2(cut(QStringLiteral("Κοινοπ."), copies), qPrintable(text));
        QVERIFY(cut(QStringLiteral("Από"), capitals));
        QVERIFY(cut(QStringLiteral("Προς"), capitals));
        QVERIFY(cut(QStringLiteral("Παρατηρ."), capitals));
        QVERIFY(!text.contains(QStringLiteral("ΨΞ")));
        QCOMPARE(boxes(), QStringList());
    }

    // Texts taller than a page go on over the next pages, under the page's header again, and the
    // report goes on after them; no page is without its lines.
    void textsLongerThanAPage() {
        TestDatabase db(Backend::SQLite);  // PostgreSQL keeps a column's length
        QVERIFY(db.ok());
        QVERIFY(createRegister(db));
        auto form = open(db);
        QVERIFY(form);
        QStringList subject, officer;
        // 1250 numbered words for each text make both run over more than a page, and the numbers
        // keep every word different.
        for (int i = 0; i < 1250; ++i) {
            subject << QStringLiteral("λέξ%1").arg(i, 4, 10, QChar(u'0'));
            officer << QStringLiteral("αρμ%1").arg(i, 4, 10, QChar(u'0'));
        }
        QVERIFY(exec(QStringLiteral("UPDATE PROTOCOL SET THEMA=%1, ARMODIOS_A=%2 WHERE ID=%3")
                         .arg(sv(subject.join(u' ')), sv(officer.join(u' ')), m_id["E1"])));
        const QRegularExpression subjectWord(QStringLiteral("^λέξ\\d{4}$")),
            officerWord(QStringLiteral("^αρμ\\d{4}$"));

        // Every word of both texts, over pages that each begin with the page header.
        const auto printedWhole = [&](const QStringList& pages) {
            QVERIFY(pages.size() >= 3);
            QVERIFY(wholePages(pages));
            for (const QString& page : pages)
                QVERIFY(page.startsWith(QStringLiteral("Δήμος Δοκιμής ΠΡΩΤΟΚΟΛΛΟ")));
            // All words in print order, compared with the full list: a word lost or repeated at a
            // page break fails.
            QCOMPARE(wordsOf(pages, subjectWord), subject);
            QCOMPARE(wordsOf(pages, officerWord), officer);
        };

        QStringList pages = print(*form, 0);
        printedWhole(pages);
        if (QTest::currentTestFailed()) return;
        // E1's long texts do not stop the list's other two entries from printing.
        QCOMPARE(pages.join(u'\n').count(QStringLiteral("Αρ.Πρωτοκ.")), 3);

        QVERIFY(showEntry(*form, m_id["E1"]));
        form->tabA->setCurrentIndex(clsDBForm::RecordPage);
        pages = print(*form, 2);
        printedWhole(pages);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(pages.join(u'\n').count(QStringLiteral("ΒΕΒΑΙΩΣΗ ΚΑΤΑΧΩΡΙΣΗΣ ΑΙΤΗΜΑΤΟΣ")), 1);
        // The signature block comes after the subject's last word, on the last page.
        QVERIFY(pages.last().contains(QStringLiteral("(υπογραφή)")));
        QCOMPARE(boxes(), QStringList());
    }

    // An installation made with --organisation prints it at the head of every page and as the
    // receipt's submitting service.
    void installedOrganisation() {
        QTemporaryDir dir;
        QProcess setup;
        // Runs the setup program on a new SQLite file with an organisation name, and allows it 120
        // seconds.
        setup.start(QStringLiteral(PROTOCOL_SETUP_EXE),
                    {QStringLiteral("--provider"), QStringLiteral("SQLite"), QStringLiteral("--database"),
                     dir.filePath(QStringLiteral("register.db")), QStringLiteral("--admin-user"),
                     QStringLiteral("ADMIN"), QStringLiteral("--admin-password"), QStringLiteral("ADMIN1"),
                     QStringLiteral("--organisation"), QStringLiteral("Δήμος Εγκατάστασης")});
        QVERIFY(setup.waitForFinished(120000));
        QVERIFY2(setup.exitCode() == 0, setup.readAllStandardError().constData());
        // Opened and set up as the log-in does it.
        const auto setting = [](const char* name) {
            return SettingsStore::GetValue(QStringLiteral("\\Protocol"), QLatin1String(name), QString(),
                                           false);
        };
        QString user, password;
        // The L setting holds the log-in in PswFormat's form; ParseL splits it into the user and
        // the password used to open the connection.
        PswFormat::ParseL(setting("L"), user, password);
        auto conn = std::make_shared<Connection>();
        conn->Provider = setting("Provider");
        QVERIFY(conn->Open(setting("ConnStr"), user, password));
        gConn = conn;
        auto clerk = std::make_shared<cls_User>();
        clerk->UserId = 1;
        clerk->Auth = Rights::ProtocolEdit;
        gUser = clerk;
        gLogo1.clear();
        // Init_Application reads the installation's settings, which is how gLogo1 receives the
        // organisation name.
        QVERIFY(clsInit().Init_Application());
        QCOMPARE(gLogo1, QStringLiteral("Δήμος Εγκατάστασης"));
        const QString id = entry(QStringLiteral("APO, THEMA, MODUSER"), QStringLiteral("'Αιτών', 'Θέμα', 1"));
        QVERIFY(!id.isEmpty());
        // Prints the entry's receipt or its detailed list directly to the PDF, with no register
        // window open.
        const auto run = [&](bool receipt) {
            QFile::remove(m_pdf);
            ModalDriver<ReportOptions> opts([](ReportOptions* w) {
                w->optPrint->setChecked(true);
                QTest::mouseClick(w->cmdOK, Qt::LeftButton);
            });
            QString where = QStringLiteral("ID=") + id, extra;
            QStringList fields;
            if (receipt)
                clsRptProtReceipt::New()->Main(clsRptProtReceipt::rptCurrent, where, extra, fields);
            else
                clsRptProtDet::New()->Main(where, extra, fields);
            return pdfPages(m_pdf);
        };
        QStringList pages = run(true);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].startsWith(QStringLiteral("Δήμος Εγκατάστασης ΠΡΩΤΟΚΟΛΛΟ")), qPrintable(pages[0]));
        QVERIFY(pages[0].contains(QStringLiteral("Υπηρεσία Υποβολής Δήμος Εγκατάστασης")));
        pages = run(false);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].startsWith(QStringLiteral("Δήμος Εγκατάστασης ΠΡΩΤΟΚΟΛΛΟ")), qPrintable(pages[0]));
        QCOMPARE(boxes(), QStringList());
        // This connection was opened here, so it is closed here, before cleanup() releases gConn.
        conn->Close();
    }

    // Failed statements are reported with their texts; an entry without its departments still prints.
    void failedStatements_data() { TestDatabase::addBackendRows(); }
    void failedStatements() {
        TEST_REGISTER(db);
        auto form = open(db);
        QVERIFY(form);
        // The main statement: reported with its text and order, then the no-data message.
        {
            QFile::remove(m_pdf);
            ModalDriver<ReportOptions> opts([](ReportOptions* w) {
                w->optPrint->setChecked(true);
                w->cmbOrder->setCurrentIndex(w->cmbOrder->findText(QStringLiteral("Από")));
                QTest::mouseClick(w->cmdOK, Qt::LeftButton);
            });
            // NOCOL names a column that does not exist, so the report's main statement fails.
            QString where = QStringLiteral("NOCOL=1"), extra = frmProtocol::BaseCondition();
            // The order field is written as column~caption; the caption "Από" selected in the
            // dialog adds ORDER BY APO.
            QStringList fields{QStringLiteral("APO~Από")};
            clsRptProtDet::New()->Main(where, extra, fields);
            QVERIFY(opts.shown());
        }
        QStringList shown = boxes();
        QCOMPARE(shown.size(), 2);
        // The first box names the report class and shows the failed statement with its condition,
        // the deleted-rows filter and the order.
        QVERIFY2(shown[0].contains(
                     QStringLiteral("clsRptProtDet -> Open : SELECT * FROM PROTOCOL  WHERE (NOCOL=1) "
                                    "AND ((MODFLAG<>'D')) ORDER BY APO")),
                 qPrintable(shown[0]));
        QCOMPARE(shown[1], kNoData);
        QVERIFY(!QFile::exists(m_pdf));

        // Shown before the links go: a page whose links cannot be read is not shown at all.
        QVERIFY(showEntry(*form, m_id["E1"]));
        // Renaming R_YPEYTH makes every read of the responsible departments fail, while the copies
        // in R_ANTIGRAFA can still be read.
        QVERIFY(exec(QStringLiteral("ALTER TABLE R_YPEYTH RENAME TO R_YPEYTH_X")));
        MsgBoxHook::Clear();
        QString text = print(*form, 0).join(u'\n');
        shown = boxes();
        QCOMPARE(shown.size(), 1);  // one per block of entries
        QVERIFY2(shown[0].contains(QStringLiteral(
                     "clsRptProtDet -> Open : SELECT PR_ID,TM_ID FROM R_YPEYTH WHERE PR_ID IN (")),
                 qPrintable(shown[0]));
        // All three entries still print, with their copies.
        QCOMPARE(text.count(QStringLiteral("Αρ.Πρωτοκ.")), 3);
        QVERIFY(text.contains(QStringLiteral("Αντ.σε Μον. Γραμματεία")));

        MsgBoxHook::Clear();
        form->tabA->setCurrentIndex(clsDBForm::RecordPage);
        text = print(*form, 2).join(u'\n');
        shown = boxes();
        QCOMPARE(shown.size(), 1);
        // The receipt reads the links of E1 alone, so the failed statement names only its ID.
        QVERIFY2(shown[0].contains(QStringLiteral("Open: SELECT PR_ID,TM_ID FROM R_YPEYTH WHERE PR_ID IN (") +
                                   m_id["E1"] + u')'),
                 qPrintable(shown[0]));
        // The attachments still print after the departments' read failed.
        QVERIFY(text.contains(QStringLiteral("1. α-συνημμένο")));

        MsgBoxHook::Clear();
        // Kind 5 joins R_YPEYTH, so the totals cannot be read and nothing prints.
        QVERIFY(print(*form, 1).isEmpty());
        shown = boxes();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].contains(QStringLiteral(
                     "Open : select L_TMHMATA.DESCR AS TMHMA_DESCR, count(*) as CNT from PROTOCOL P"
                     " INNER JOIN R_YPEYTH ON  P.ID")),
                 qPrintable(shown[0]));
        QCOMPARE(shown[1], QStringLiteral("Πρόβλημα στην συλλογή των δεδομένων."));
        // The last box, the data-collection message, is shown with the critical icon.
        QCOMPARE(MsgBoxHook::Log().last().icon(), int(vb::vbCritical));
    }
};

// QtTest runs every private slot in turn, calling init() before and cleanup() after each, once per
// data row for the slots that have a _data function.
QTEST_MAIN(TestRptProt)
#include "tst_rptprot.moc"
