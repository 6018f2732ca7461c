/*
 * Tests the protocol register window frmProtocol on every configured backend through Form, a
 * subclass that exposes its key handler and its mclsDBForm. The open helper sets the session
 * connection and a user with a rights mask, seeds the type, department, phrase and sender lookups,
 * and records the department IDs by code and the server's date. It then calls Init. Tests drive
 * the window with Form::key toolbar actions, setTbText, list selections and numbered cmdEdit_Click
 * buttons, with the answers of message boxes, Open boxes and the shell queued or logged through
 * hooks, and then read the tables back with scalar, column and rows. Many tests count the
 * statements of a clean save, delete or read and then arm a connection fault at each of them in
 * turn, to show that the register ends up holding all of the work or none of it.
 */
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>

#include "Adodc.h"
#include "App.h"
#include "AwayRegister.h"
#include "BoundControl.h"
#include "CommonDialog.h"
#include "Cp1253.h"
#include "DBHelper.h"
#include "GridModel.h"
#include "ListRecordset.h"
#include "MsgBox.h"
#include "OwnCluster.h"
#include "Recordset.h"
#include "RegisterDatabase.h"
#include "Rights.h"
#include "Screen.h"
#include "SettingsStore.h"
#include "Shell.h"
#include "StrHelper.h"
#include "TestSupport.h"
#include "clsDBForm.h"
#include "frmMDI.h"
#include "frmPhrases.h"
#include "frmProtocol.h"
#include "modDeclare.h"

using namespace modDeclare;

namespace {

// Rights masks passed to open: kEdit may change entries, kIncoming adds the incoming side, kAll
// adds deletion; tests such as updateDepartments and removeNeedsDeleteRight tell the rows apart by
// these bits.
constexpr long kEdit = Rights::ProtocolEdit;
constexpr long kIncoming = Rights::ProtocolEdit | Rights::ProtocolEditIncoming;
constexpr long kAll = kIncoming | Rights::ProtocolDelete;
// The session user's ID; saves must write it into MODUSER, whereas insertEntry writes 1 and the
// other clerk's statements write 2, so each writer can be told apart.
constexpr long kUserId = 7;
// The prefix of the information box shown after a new entry is saved; the entry's PROT_AA follows
// it, so kSaved + "2" is the box for the second number of the year.
const QString kSaved = QStringLiteral("Η εγγραφή αποθηκεύτηκε με Α/Α Πρωτόκολλου: ");

// The window with its key handler reachable, and short names for the framework's calls.
class Form : public frmProtocol {
public:
    using frmProtocol::Form_KeyDown;
    // Gives tests the window's mclsDBForm, which holds the editing state, the list and the current
    // key.
    clsDBForm& f() { return *mclsDBForm; }
    // Runs a toolbar action by its key name ("add", "edit", "save", "cancel", "del", "copy",
    // "refresh", "list", "clear", "search") as the toolbar would.
    void key(const char* k) { mclsDBForm->ToolbarAction(QLatin1String(k)); }
};

// Runs a statement on the session connection, so open (or a test) must have set gConn first.
bool exec(const QString& sql) {
    return gConn->Execute(sql);
}

QString scalar(const QString& sql) {
    Recordset rs;
    if (!rs.Open(sql, gConn) || rs.Eof()) return QStringLiteral("<none>");
    return rs.Value(0).isNull() ? QStringLiteral("<null>") : rs.Value(0).toString();
}

int rows(const QString& table, const QString& where) {
    return scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

// Collects column at of every row as text; a failed statement gives the single item "<error>"
// instead of an empty list, so it never compares equal to "no rows".
QStringList column(const QString& sql, int at = 0) {
    QStringList out;
    Recordset rs;
    if (!rs.Open(sql, gConn)) return {QStringLiteral("<error>")};
    for (; !rs.Eof(); rs.MoveNext()) out << rs.Value(at).toString();
    return out;
}

// An entry written straight into the register; its ID.
QString insertEntry(const QDate& day, const QString& apo, const QString& protEis, const QString& thema) {
    // Writes an entry with MODUSER 1 and the date through DBHelper::DateToSQL, bypassing the
    // window; the sender, incoming number and subject are quoted with StrHelper::SqlValue, so
    // texts with quotes can be stored. It returns an empty string if the INSERT fails.
    if (!exec(QStringLiteral(
                  "INSERT INTO PROTOCOL (HMEROM, APO, PROT_EIS, THEMA, MODUSER) VALUES (%1, %2, %3, %4, 1)")
                  .arg(DBHelper::DateToSQL(QDate(day)), StrHelper::SqlValue(apo),
                       StrHelper::SqlValue(protEis), StrHelper::SqlValue(thema))))
        return {};
    // The newest ID is taken as the entry just written, which holds while a single test session
    // writes to the register.
    return scalar(QStringLiteral("SELECT max(ID) FROM PROTOCOL"));
}

QStringList prompts() {
    QStringList out;
    // Every logged box's prompt in the order shown, refusals and information boxes included.
    for (const MsgBoxHook::Shown& s : MsgBoxHook::Log()) out << s.prompt;
    return out;
}

// Error boxes other than the expected refusals.
QStringList criticalBoxes() {
    QStringList out;
    // Only boxes with the critical icon count, so expected questions and information boxes pass.
    for (const MsgBoxHook::Shown& s : MsgBoxHook::Log())
        if (s.icon() == vb::vbCritical) out << s.prompt;
    return out;
}

// Finds a department's item by its ID, held in Qt::UserRole; the ID is compared as an absolute
// value, so an item whose role holds the negated ID still matches. It returns nullptr when no item
// matches, and callers call setSelected on the result directly.
QListWidgetItem* deptItem(QListWidget* list, const QString& id) {
    for (int i = 0; i < list->count(); ++i)
        if (qAbs(list->item(i)->data(Qt::UserRole).toLongLong()) == id.toLongLong()) return list->item(i);
    return nullptr;
}

// The selected items' IDs in the list's order, as positive numbers, so they compare with m_dept
// values.
QStringList selectedIds(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << QString::number(qAbs(list->item(i)->data(Qt::UserRole).toLongLong()));
    return out;
}

QStringList items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// The phrase picker's driver, with its two ways out.
class PickerDriver : public ModalDriver<frmPhrases> {
public:
    using ModalDriver::ModalDriver;
    // Chooses the first phrase beginning with the filter.
    static PickerDriver choose(const QString& filter) {
        return PickerDriver([filter](frmPhrases* w) {
            // The filter is set before Select is clicked, so the picker chooses its first row, the
            // first phrase beginning with the filter.
            w->txt[0]->setText(filter);
            QTest::mouseClick(w->cmdSelect, Qt::LeftButton);
        });
    }
    static PickerDriver cancel() {
        // Leaves the picker through its exit button, so the caller must see nothing chosen.
        return PickerDriver([](frmPhrases* w) { QTest::mouseClick(w->cmdExit, Qt::LeftButton); });
    }
};

}  // namespace

// The test class: each slot with a matching _data slot runs once per row, and most rows name a
// backend.
class TestProtocol : public QObject {
    Q_OBJECT
    std::unique_ptr<TempSettings> m_settings;
    // Rebuilt in init and dropped in cleanup with m_settings, so queued answers never leak into
    // the next test function.
    std::unique_ptr<AnswerQueues> m_answers;
    // A temporary documents folder, also written to gDocsFolder in init; files that tests add must
    // lie below it.
    std::unique_ptr<QTemporaryDir> m_docs;
    // Today's year as text, compared with the year labels and ETOS.
    QString m_year;
    // The server's date, taken in open, so checks of a new entry's default date agree with the
    // server.
    QDate m_today;
    QMap<QString, QString> m_dept;  // code -> ID

    // Seeds the lookups, sets the session's user and opens the window on the register.
    std::unique_ptr<Form> open(TestDatabase& db, long auth) { return open(db.conn(), auth); }
    // Used directly by tests that bring a connection of their own, such as serverRestart and
    // lostCommit.
    std::unique_ptr<Form> open(const ConnectionPtr& conn, long auth) {
        // Set first: exec and scalar below, and the window itself, work through gConn.
        gConn = conn;
        auto user = std::make_shared<cls_User>();
        user->UserId = kUserId;
        user->UserName = QStringLiteral("tester");
        user->Auth = auth;
        // The session's user is the one whose MODUSER the saves write and whose Auth mask decides
        // the window's rights.
        gUser = user;
        // Two type codes, three departments, two phrases and one sender; rows with a null code
        // store only DESCR, and the values are spliced in between quotes as they stand.
        const QList<std::tuple<const char*, const char*, const char*>> lookups{
            {"L_TYPOI", "DOC", "Έγγραφο"},      {"L_TYPOI", "FAX", "Φαξ"},
            {"L_TMHMATA", "T1", "Λογιστήριο"},  {"L_TMHMATA", "T2", "Γραμματεία"},
            {"L_TMHMATA", "T3", "Προμήθειες"},  {"L_PHRASES", nullptr, "Αίτηση άδειας"},
            {"L_PHRASES", nullptr, "Βεβαίωση"}, {"L_APO", nullptr, "Δήμος Αθηναίων"},
        };
        for (const auto& [table, code, descr] : lookups) {
            const QString sql =
                code ? QStringLiteral("INSERT INTO %1 (CODE, DESCR, MODUSER) VALUES ('%2', '%3', 1)")
                           .arg(QLatin1String(table), QLatin1String(code), QString::fromUtf8(descr))
                     : QStringLiteral("INSERT INTO %1 (DESCR, MODUSER) VALUES ('%2', 1)")
                           .arg(QLatin1String(table), QString::fromUtf8(descr));
            // Any failed seed makes open return nullptr, which the callers check with QVERIFY.
            if (!exec(sql)) return nullptr;
        }
        // The map is a member, so it is cleared before the IDs of this register are read into it.
        m_dept.clear();
        for (const QString& code : {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")})
            m_dept[code] = scalar(QStringLiteral("SELECT ID FROM L_TMHMATA WHERE CODE='%1'").arg(code));
        // The server's date rather than the client's clock, because the window's new entries take
        // their date from the server.
        m_today = DBHelper::ServerDate(gConn).toDate();
        m_year = QString::number(m_today.year());
        auto form = std::make_unique<Form>();
        // Init returning false also returns nullptr, so the callers stop at their QVERIFY.
        if (!form->Init()) return nullptr;
        return form;
    }

    // The rows of the conflict tests: another clerk changed the entry (the clerk then sees it as
    // it is, or the row named `notSeen` does not) or deleted it.
    static void conflictRows(const char* notSeen) {
        // Three rows per backend: the other clerk changes the entry and the clerk answers No (the
        // row named by the caller), changes it and the answer is Yes, or deletes it and the box is
        // confirmed with OK.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("answer");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            QTest::newRow(qPrintable(tag + " " + notSeen)) << tag << "change" << int(vb::vbNo);
            QTest::newRow(qPrintable(tag + " changed, see it")) << tag << "change" << int(vb::vbYes);
            QTest::newRow(qPrintable(tag + " deleted")) << tag << "delete" << int(vb::vbOK);
        }
    }
    // The entry of the conflict tests, in department T1; its ID (empty on failure).
    QString conflictEntry() {
        // The entry is written with one department link, T1; if the link cannot be stored the
        // caller gets an empty ID.
        const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Θέμα"));
        if (!exec(QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(id, m_dept["T1"])))
            return {};
        return id;
    }
    // What the other clerk does to the entry: "change" its subject, or "delete" it.
    static QString otherClerkSql(const QString& other, const QString& id) {
        // "change" rewrites the subject as clerk 2; any other value marks the entry deleted with
        // MODFLAG 'D', which is how the register marks deletions instead of removing the row.
        return other == QLatin1String("change")
                   ? QStringLiteral("UPDATE PROTOCOL SET THEMA='Θέμα του Β', MODUSER=2 WHERE ID=") + id
                   : QStringLiteral("UPDATE PROTOCOL SET MODDATE=getdate(), MODFLAG='D', MODUSER=2 WHERE ID=") + id;
    }

    // Shows the stored entry on the record page (the list is read again first).
    static bool showEntry(Form& form, const QString& id) {
        // "refresh" reads the list again, so entries written straight into the tables are on it.
        form.key("refresh");
        const int row = form.f().List()->rowOfKey(id.toLongLong());
        // rowOfKey returns -1 for an ID not on the list, and the helper then fails without moving.
        if (row < 0) return false;
        // SetAbsolutePosition counts rows from 1, so list row 0 is position 1.
        form.adodc->SetAbsolutePosition(row + 1);
        // True only if the record page now shows the entry asked for.
        return form.f().CurrentKey().toString() == id;
    }

    // Begins the correction of the entry with this ID (a new entry when empty), types the subject
    // and marks department T3.
    bool beginChange(Form& form, const QString& id, const QString& subject) {
        // An empty ID begins a new entry; an ID that cannot be shown fails before any edit begins.
        if (!id.isEmpty() && !showEntry(form, id)) return false;
        form.key(id.isEmpty() ? "add" : "edit");
        // Box 9 is the subject box, THEMA, as badInput's table of boxes shows.
        form.setTbText(9, subject);
        // lstEdit[0] holds the responsible departments, stored in R_YPEYTH, and lstEdit[1] the
        // copies, stored in R_ANTIGRAFA, as newEntry shows.
        deptItem(form.lstEdit[0], m_dept["T3"])->setSelected(true);
        // The caller goes on only if the window is in an edit.
        return form.f().Editing();
    }

    // A file below the documents folder, made on disk; its path.
    QString docFile(const QString& rest) {
        // rest starts with "/" and is appended to the temporary folder's path, for example
        // "/a/b/doc.pdf".
        const QString path = m_docs->path() + rest;
        // The parent folders are made first, so any depth of rest can be written.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // An empty file is enough: the window checks that the file exists, not what it holds.
        f.open(QIODevice::WriteOnly);
        return path;
    }

    // Adds a file through the Open box answered with the path.
    static void addFile(Form& form, const QString& path) {
        // The queued answer is what the next Open box returns; an empty path plays a cancelled
        // box, as exportRefused uses.
        CommonDialogHook::QueueAnswer(path);
        // Button 6 of the record page adds a document file through the Open box.
        form.cmdEdit_Click(6);
    }

private slots:
    // Runs before each test function and sets every global the window reads, so the tests share no
    // state.
    void init() {
        m_settings = std::make_unique<TempSettings>();
        m_answers = std::make_unique<AnswerQueues>();
        // The shell hook takes the place of opening files, so tests can read back which paths
        // would have been opened.
        ShellHook::Install();
        App::SetPath(m_settings->dir());
        gErr = std::make_unique<cls_Error>();
        gErr->Init(false);
        m_docs = std::make_unique<QTemporaryDir>();
        // Files added by the window must lie below this folder; several tests change gDocsFolder
        // and rely on this reset.
        gDocsFolder = m_docs->path();
        // searchCondition reads gSearchWhere after a search, so it starts empty.
        gSearchWhere.clear();
        // Creates the main window before any form is opened.
        frmMDI::instance();
    }
    void cleanup() {
        // The main window is deleted only if it exists, and the deferred deletions queued by it
        // and its forms run at once, before the globals they may use are reset.
        if (frmMDI::exists()) delete frmMDI::instance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The hook is taken out before the globals go, undoing init in the reverse order.
        ShellHook::Uninstall();
        gConn.reset();
        gUser.reset();
        gErr.reset();
        gDocsFolder.clear();
        // Dropping the temporary folder removes the documents written during the test.
        m_docs.reset();
        m_answers.reset();
        m_settings.reset();
    }

    // A new entry with departments, a file and an attachment: what is stored and shown back.
    void newEntry_data() { TestDatabase::addBackendRows(); }
    void newEntry() {
        TEST_REGISTER(db);
        // With kEdit alone the user may make and change entries.
        auto form = open(db, kEdit);
        QVERIFY(form);
        form->key("add");
        QVERIFY(form->f().Editing());
        // A new entry starts on the server's date and year, with "#" in place of the number it has
        // not been given yet.
        QCOMPARE(form->dtEdit[0]->Value().toDate(), m_today);
        QCOMPARE(form->lblEdit[2]->text(), m_year);
        QCOMPARE(form->lblAA->text(), QStringLiteral("# / ") + m_year);
        // Both department lists start with nothing selected.
        for (int l = 0; l < 2; ++l) QVERIFY(form->lstEdit[l]->selectedItems().isEmpty());
        // Combo 2 lists document files and combo 3 attachments; each has a count label "[n]"
        // beside it.
        for (int c = 2; c <= 3; ++c) {
            QCOMPARE(form->cmbEdit[c]->count(), 0);
            QCOMPARE(form->lblFilesCnt[c]->text(), QStringLiteral("[0]"));
        }

        form->setTbText(0, QStringLiteral("Υπουργείο"));
        form->setTbText(9, QStringLiteral("Θέμα δοκιμής"));
        deptItem(form->lstEdit[0], m_dept["T1"])->setSelected(true);
        deptItem(form->lstEdit[0], m_dept["T3"])->setSelected(true);
        deptItem(form->lstEdit[1], m_dept["T2"])->setSelected(true);
        // The file lies in a nested folder below the documents folder, and the list shows its path
        // after the folder, "/a/b/doc.pdf".
        addFile(*form, docFile(QStringLiteral("/a/b/doc.pdf")));
        QCOMPARE(items(form->cmbEdit[2]), QStringList{QStringLiteral("/a/b/doc.pdf")});
        QCOMPARE(form->lblFilesCnt[2]->text(), QStringLiteral("[1]"));
        form->cmbEdit[3]->setEditText(QStringLiteral("Τιμολόγιο"));
        form->cmbEdit[3]->lineEdit()->setFocus();
        // Return in the attachment box's line edit adds the typed text as an attachment, as button
        // 7 does.
        QTest::keyClick(form->cmbEdit[3]->lineEdit(), Qt::Key_Return);
        QCOMPARE(items(form->cmbEdit[3]), QStringList{QStringLiteral("Τιμολόγιο")});
        QCOMPARE(form->lblFilesCnt[3]->text(), QStringLiteral("[1]"));
        // Nothing so far has shown a box, so the single box after the save must be the number.
        QVERIFY(prompts().isEmpty());

        form->key("save");
        QVERIFY(!form->f().Editing());
        const QString id = form->f().CurrentKey().toString();
        QVERIFY(!id.isEmpty());
        const QString number = scalar(QStringLiteral("SELECT PROT_AA FROM PROTOCOL WHERE ID=") + id);
        // A new entry's save shows exactly one box, the information box with the number just
        // given.
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QCOMPARE(MsgBoxHook::Log().first().prompt, kSaved + number);
        QCOMPARE(MsgBoxHook::Log().first().title, QStringLiteral("Πρωτόκολλο"));
        QCOMPARE(MsgBoxHook::Log().first().icon(), int(vb::vbInformation));

        // The save writes the session user, 7, in place of a default.
        QCOMPARE(scalar(QStringLiteral("SELECT MODUSER FROM PROTOCOL WHERE ID=") + id),
                 QString::number(kUserId));
        QCOMPARE(scalar(QStringLiteral("SELECT ETOS FROM PROTOCOL WHERE ID=") + id), m_year);
        // Each selected department becomes its own row: T1 and T3 in R_YPEYTH, T2 in R_ANTIGRAFA.
        QCOMPARE(column(QStringLiteral("SELECT TM_ID FROM R_YPEYTH WHERE PR_ID=%1 ORDER BY TM_ID").arg(id)),
                 (QStringList{m_dept["T1"], m_dept["T3"]}));
        QCOMPARE(column(QStringLiteral("SELECT TM_ID FROM R_ANTIGRAFA WHERE PR_ID=") + id),
                 QStringList{m_dept["T2"]});
        // A document file is stored with FILETYPE NULL and an attachment with FILETYPE 'SYN', both
        // in PROT_FILES.
        QCOMPARE(column(QStringLiteral("SELECT FILENAME FROM PROT_FILES WHERE PR_ID=%1 AND FILETYPE IS NULL")
                            .arg(id)),
                 QStringList{QStringLiteral("/a/b/doc.pdf")});
        QCOMPARE(
            column(
                QStringLiteral("SELECT FILENAME FROM PROT_FILES WHERE PR_ID=%1 AND FILETYPE='SYN'").arg(id)),
            QStringList{QStringLiteral("Τιμολόγιο")});
        // Exactly two file rows: nothing is stored twice.
        QCOMPARE(rows(QStringLiteral("PROT_FILES"), QStringLiteral("PR_ID=") + id), 2);

        // The record page reads the entry back.
        QCOMPARE(form->lblAA->text(), number + QStringLiteral(" / ") + m_year);
        QCOMPARE(items(form->cmbEdit[2]), QStringList{QStringLiteral("/a/b/doc.pdf")});
        QCOMPARE(items(form->cmbEdit[3]), QStringList{QStringLiteral("Τιμολόγιο")});
        QCOMPARE(form->lblFilesCnt[2]->text(), QStringLiteral("[1]"));
        QCOMPARE(form->lblFilesCnt[3]->text(), QStringLiteral("[1]"));
        QCOMPARE(selectedIds(form->lstEdit[0]), (QStringList{m_dept["T1"], m_dept["T3"]}));
        QCOMPARE(selectedIds(form->lstEdit[1]), QStringList{m_dept["T2"]});

        // The next new entry starts empty again.
        form->key("add");
        for (int l = 0; l < 2; ++l) QVERIFY(form->lstEdit[l]->selectedItems().isEmpty());
        QCOMPARE(form->cmbEdit[2]->count(), 0);
        QCOMPARE(form->lblFilesCnt[2]->text(), QStringLiteral("[0]"));
        QVERIFY(criticalBoxes().isEmpty());
    }

    // Files and attachments refused before they reach the lists.
    void refusedItems_data() {
        // message may hold %F, replaced by the documents folder at run time; icon 0 would mean no
        // box at all; expectedFiles is the count left in the list concerned.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("expectedFiles");
        // The refusals: outside the folder, a sibling folder whose name starts with the folder's,
        // the same file twice, a missing file, a blank attachment, the same attachment twice, and
        // a documents folder that does not exist (its prompt is checked in the test body).
        const QList<std::tuple<const char*, const char*, int, int>> cases{
            {"outside folder", "Το αρχείο πρέπει να βρίσκεται στον κατάλογο: %F", vb::vbCritical, 0},
            {"sibling folder", "Το αρχείο πρέπει να βρίσκεται στον κατάλογο: %F", vb::vbCritical, 0},
            {"same file twice", "Έχετε ήδη καταχωρήσει το αρχείο: /x/doc.pdf", vb::vbExclamation, 1},
            {"missing file", "Το αρχείο δεν βρέθηκε: %F/x/none.pdf", vb::vbExclamation, 0},
            {"empty attachment",
             "Για να καταχωρήσετε ένα συνημμένο, πληκτρολογήστε το κείμενο και πατήστε ENTER ή το κουμπί της "
             "προσθήκης",
             vb::vbInformation, 0},
            {"same attachment twice", "Έχετε ήδη καταχωρήσει αυτό το συνημμένο: Απόφαση", vb::vbExclamation,
             1},
            {"no documents folder", "", vb::vbExclamation, 0},
        };
        // Every case on every backend, tagged "<backend> <kind>".
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& [kind, message, icon, files] : cases)
                QTest::newRow(qPrintable(TestDatabase::backendTag(b) + ' ' + kind))
                    << TestDatabase::backendTag(b) << QString::fromLatin1(kind) << QString::fromUtf8(message)
                    << icon << files;
    }
    void refusedItems() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(int, expectedFiles);
        TEST_REGISTER(db);
        auto form = open(db, kEdit);
        QVERIFY(form);
        form->key("add");
        QTemporaryDir outside;
        // Attachment rows check combo 3 and its label, file rows combo 2.
        const bool attachment = kind.contains(QLatin1String("attachment"));
        // Unlike docFile, this makes an empty file at any path, so files outside the documents
        // folder can be offered.
        const auto made = [](const QString& path) {
            QDir().mkpath(QFileInfo(path).path());
            QFile(path).open(QIODevice::WriteOnly);
            return path;
        };
        if (kind == QLatin1String("outside folder")) {
            // A file in another temporary folder.
            addFile(*form, made(outside.path() + QStringLiteral("/doc.pdf")));
        } else if (kind == QLatin1String("sibling folder")) {
            // The folder's name begins with the whole documents path ("…-old"), so a test of the
            // path's text alone would take it as inside; the folder is removed once the file has
            // been offered.
            addFile(*form, made(gDocsFolder + QStringLiteral("-old/doc.pdf")));
            QDir(gDocsFolder + QStringLiteral("-old")).removeRecursively();
        } else if (kind == QLatin1String("same file twice")) {
            // The first addition is accepted, and the log is emptied so that only the refusal of
            // the second counts.
            addFile(*form, docFile(QStringLiteral("/x/doc.pdf")));
            MsgBoxHook::Clear();
            addFile(*form, gDocsFolder + QStringLiteral("/x/doc.pdf"));
        } else if (kind == QLatin1String("missing file")) {
            // The path is inside the folder but no file was made there.
            addFile(*form, gDocsFolder + QStringLiteral("/x/none.pdf"));
        } else if (kind == QLatin1String("empty attachment")) {
            // An attachment of blanks only is refused as empty.
            form->cmbEdit[3]->setEditText(QStringLiteral("   "));
            form->cmdEdit_Click(7);
        } else if (kind == QLatin1String("same attachment twice")) {
            // The same text twice; the second addition is refused, and one attachment stays.
            form->cmbEdit[3]->setEditText(QStringLiteral("Απόφαση"));
            form->cmdEdit_Click(7);
            MsgBoxHook::Clear();
            form->cmbEdit[3]->setEditText(QStringLiteral("Απόφαση"));
            form->cmdEdit_Click(7);
        } else if (kind == QLatin1String("no documents folder")) {
            // The folder does not exist: the Open box must not even open, and the box names the
            // missing folder.
            gDocsFolder = outside.path() + QStringLiteral("/missing");
            CommonDialogHook::QueueAnswer(gDocsFolder + QStringLiteral("/doc.pdf"));
            form->cmdEdit_Click(6);
            QVERIFY(CommonDialogHook::Log().isEmpty());
            QVERIFY(prompts().value(0).contains(gDocsFolder));
        }
        // The expected text is finished with this test's folder.
        message.replace(QLatin1String("%F"), gDocsFolder);
        if (icon == 0) {
            QVERIFY2(prompts().isEmpty(), qPrintable(prompts().join(u'|')));
        } else {
            // Exactly one box, with the expected prompt when there is one and always the expected
            // icon.
            QCOMPARE(MsgBoxHook::Log().size(), 1);
            if (!message.isEmpty()) QCOMPARE(MsgBoxHook::Log().first().prompt, message);
            QCOMPARE(MsgBoxHook::Log().first().icon(), icon);
        }
        // The list concerned holds 0 items, or 1 when the first of two equal items was kept.
        QCOMPARE(form->cmbEdit[attachment ? 3 : 2]->count(), expectedFiles);
        QCOMPARE(form->lblFilesCnt[attachment ? 3 : 2]->text(), u'[' + QString::number(expectedFiles) + u']');
    }

    // The stored name of a file: the path after the folder, with or without the folder's "/".
    void storedFileName_data() {
        QTest::addColumn<QString>("backend");
        // folderEnd is appended to gDocsFolder to write the same folder in other ways; rest is
        // what the Open box answers after the folder; expected is the stored FILENAME.
        QTest::addColumn<QString>("folderEnd");  // written after the documents folder
        QTest::addColumn<QString>("rest");       // after the folder as the dialog answers
        QTest::addColumn<QString>("expected");
        // Five folders of long names make a 300-character rest.
        QString longRest;
        // Five folders of 55 copies of one letter, α, β, γ, δ and ε in turn, so the path is longer
        // than the 250 characters the stored name keeps.
        for (int i = 0; i < 5; ++i) longRest += u'/' + QString(55, QChar(u'α' + i));
        longRest += QStringLiteral("/f.pdf");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            // Every way of writing the folder, with a trailing slash, a double slash or "/sub/..",
            // must store the same "/sub/f.pdf" or "/a.pdf".
            QTest::newRow(qPrintable(tag + " no trailing slash")) << tag << "" << "/sub/f.pdf" << "/sub/f.pdf";
            QTest::newRow(qPrintable(tag + " trailing slash")) << tag << "/" << "/sub/f.pdf" << "/sub/f.pdf";
            QTest::newRow(qPrintable(tag + " trailing double slash")) << tag << "//" << "/a.pdf" << "/a.pdf";
            QTest::newRow(qPrintable(tag + " folder written with ..")) << tag << "/sub/.." << "/sub/f.pdf"
                                                                       << "/sub/f.pdf";
            // A ".." that stays inside the folder is folded away: "/sub/../g.pdf" is stored as
            // "/g.pdf".
            QTest::newRow(qPrintable(tag + " .. that stays inside")) << tag << "" << "/sub/../g.pdf" << "/g.pdf";
            // Quotes, a semicolon and LIKE wildcards in a name are stored as typed.
            QTest::newRow(qPrintable(tag + " quotes and wildcards"))
                << tag << "" << "/O'Brien; 100%_x \"y\".pdf" << "/O'Brien; 100%_x \"y\".pdf";
            // The long path is stored cut to its first 250 characters.
            QTest::newRow(qPrintable(tag + " 300 characters")) << tag << "" << longRest << longRest.left(250);
        }
    }
    void storedFileName() {
        QFETCH(QString, folderEnd);
        QFETCH(QString, rest);
        QFETCH(QString, expected);
        TEST_REGISTER(db);
        auto form = open(db, kEdit);
        QVERIFY(form);
        form->key("add");
        form->setTbText(9, QStringLiteral("Αρχείο"));
        // The file is made where the cleaned path leads, so "/sub/../g.pdf" makes "/g.pdf".
        docFile(QDir::cleanPath(rest));
        // "/sub" must exist for the answers that pass through it to resolve.
        QDir().mkpath(m_docs->path() + QStringLiteral("/sub"));
        // Only the window's idea of the folder changes; m_docs still names the real folder.
        gDocsFolder += folderEnd;
        // The raw rest, ".." and all, is what the Open box answers.
        addFile(*form, m_docs->path() + rest);
        form->key("save");
        QVERIFY(!form->f().Editing());
        // Only the number's box may show; any other prompt is printed on failure.
        QVERIFY2(MsgBoxHook::Log().size() == 1, qPrintable(prompts().join(u'|')));  // only the number
        const QString id = form->f().CurrentKey().toString();
        QCOMPARE(column(QStringLiteral("SELECT FILENAME FROM PROT_FILES WHERE PR_ID=") + id),
                 QStringList{expected});
        QCOMPARE(scalar(QStringLiteral("SELECT FILETYPE FROM PROT_FILES WHERE PR_ID=") + id),
                 QStringLiteral("<null>"));
        // A name cut at 250 characters no longer leads to the file, so opening is checked only for
        // the shorter names.
        if (expected.size() < 250) {
            form->cmdEdit_Click(1);
            // Button 1 opens the current file; the shell hook must get the file's canonical path,
            // whatever the stored name looked like.
            QCOMPARE(ShellHook::Opened(), QStringList{QFileInfo(m_docs->path() + expected).canonicalFilePath()});
        }
    }

    // Paths that lead out of the documents folder are refused when a file is added, and a name
    // that leads out is never opened, however it came into the table.
    void hostilePaths_data() {
        QTest::addColumn<QString>("backend");
        // path is the Open box's answer; stored is a FILENAME written straight into PROT_FILES for
        // the second half of the test; %U is the documents folder in capitals.
        QTest::addColumn<QString>("path");  // %D the documents folder, %O a folder outside it
        QTest::addColumn<QString>("stored");
        // Paths that leave the folder through "..", through a folder link or a file link, an
        // absolute path outside, the folder written in capitals, and a sibling "docs2"; the stored
        // names lead out with "..", backslashes or an absolute path.
        const QList<std::pair<const char*, const char*>> cases{
            {"%D/sub/../../outside/secret.pdf", "/sub/../../outside/secret.pdf"},
            {"%D/../outside/secret.pdf", "/../outside/secret.pdf"},
            {"%D/link-out/secret.pdf", "/link-out/secret.pdf"},
            {"%D/file-link.pdf", "/file-link.pdf"},
            {"%O/secret.pdf", "%O/secret.pdf"},
            {"%U/x/doc.pdf", "\\..\\outside\\secret.pdf"},
            {"%D2/doc.pdf", "../docs2/doc.pdf"},
        };
        // Every case on every backend, tagged with the path as written.
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& [path, stored] : cases)
                QTest::newRow(qPrintable(TestDatabase::backendTag(b) + ' ' + QString::fromUtf8(path)))
                    << TestDatabase::backendTag(b) << QString::fromUtf8(path) << QString::fromUtf8(stored);
    }
    void hostilePaths() {
        QFETCH(QString, path);
        QFETCH(QString, stored);
        TEST_REGISTER(db);
        // base/docs is the documents folder; base/outside, base/docs2 and links lead out of it.
        QTemporaryDir base;
        // base/docs becomes the documents folder; base/outside holds the file that must never be
        // reached.
        const QString docs = base.path() + QStringLiteral("/docs"), outside = base.path() + QStringLiteral("/outside");
        // docs2 sits beside docs, so "%D2" begins with the documents path but is outside it.
        for (const QString& dir : QStringList{docs + QStringLiteral("/sub"), docs + QStringLiteral("/x"), outside,
                                              docs + QStringLiteral("2")})
            QVERIFY(QDir().mkpath(dir));
        for (const QString& file : QStringList{outside + QStringLiteral("/secret.pdf"),
                                               docs + QStringLiteral("/x/doc.pdf"), docs + QStringLiteral("2/doc.pdf")}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // "link-out" is a folder link from inside docs to outside, so a path through it reads as
        // inside until it is resolved.
        QVERIFY(QFile::link(outside, docs + QStringLiteral("/link-out")));
        // A file link inside docs that points at the outside file.
        QVERIFY(QFile::link(outside + QStringLiteral("/secret.pdf"), docs + QStringLiteral("/file-link.pdf")));
        gDocsFolder = docs;
        // Expands the placeholders in both columns; %U writes the folder in capitals, which is
        // another folder where names are case-sensitive.
        const auto expand = [&](QString text) {
            return text.replace(QStringLiteral("%D"), docs).replace(QStringLiteral("%O"), outside)
                .replace(QStringLiteral("%U"), docs.toUpper());
        };
        auto form = open(db, kEdit);
        QVERIFY(form);
        form->key("add");
        // Adding the path must be refused: no item in the list and one box beginning "Το αρχείο ".
        addFile(*form, expand(path));
        QCOMPARE(form->cmbEdit[2]->count(), 0);
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QVERIFY2(MsgBoxHook::Log().first().prompt.startsWith(QStringLiteral("Το αρχείο ")), qPrintable(prompts().join(u'|')));
        // The edit is abandoned, so the second half starts from a stored entry.
        form->key("cancel");

        MsgBoxHook::Clear();
        const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Αρχείο"));
        // The name is stored through SQL, past the window's checks, to show that opening checks it
        // again.
        QVERIFY(exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, MODUSER) VALUES (%1, %2, 1)")
                         .arg(id, StrHelper::SqlValue(expand(stored)))));
        QVERIFY(showEntry(*form, id));
        // Opening must hand nothing to the shell and say so in one box containing "δεν ανοίγει".
        form->cmdEdit_Click(1);
        QCOMPARE(ShellHook::Opened(), QStringList());
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QVERIFY(MsgBoxHook::Log().first().prompt.contains(QStringLiteral("δεν ανοίγει")));
    }

    // An edit without the incoming right locks the incoming side and stores no department change;
    // with it the changes are stored one by one.
    void updateDepartments_data() {
        QTest::addColumn<QString>("backend");
        // A long column, because the rights masks are long constants.
        QTest::addColumn<long>("auth");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            QTest::newRow(qPrintable(tag + " change only")) << tag << kEdit;
            QTest::newRow(qPrintable(tag + " incoming too")) << tag << kIncoming;
        }
    }
    void updateDepartments() {
        QFETCH(long, auth);
        TEST_REGISTER(db);
        auto form = open(db, auth);
        QVERIFY(form);
        // The row with kIncoming also has the incoming right; the other row may change entries
        // only.
        const bool incoming = auth & Rights::ProtocolEditIncoming;
        const QString id =
            insertEntry(m_today, QStringLiteral("Δήμος"), QStringLiteral("5"), QStringLiteral("Θέμα"));
        // The entry starts in T1 and T2, with one stored file, "/old.pdf".
        for (const QString& code : {QStringLiteral("T1"), QStringLiteral("T2")})
            QVERIFY(exec(
                QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(id, m_dept[code])));
        QVERIFY(exec(
            QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, MODUSER) VALUES (%1, '/old.pdf', 1)")
                .arg(id)));
        QVERIFY(showEntry(*form, id));
        QCOMPARE(selectedIds(form->lstEdit[0]), (QStringList{m_dept["T1"], m_dept["T2"]}));

        form->key("edit");
        QVERIFY(form->f().Editing());
        // Without the incoming right, boxes 0 to 2 and both dates are read-only and combo 0 is
        // disabled; box 3 stays editable in either case.
        for (int i : {0, 1, 2}) QCOMPARE(qobject_cast<QLineEdit*>(form->tbEdit[i])->isReadOnly(), !incoming);
        QCOMPARE(form->dtEdit[0]->isReadOnly(), !incoming);
        QCOMPARE(form->dtEdit[1]->isReadOnly(), !incoming);
        QCOMPARE(form->cmbEdit[0]->isEnabled(), incoming);
        QVERIFY(!qobject_cast<QLineEdit*>(form->tbEdit[3])->isReadOnly());
        for (int l = 0; l < 2; ++l) {
            QListWidget* list = form->lstEdit[l];
            // Without the right each list takes no focus and lets mouse events pass through its
            // viewport.
            QCOMPARE(list->focusPolicy() == Qt::NoFocus, !incoming);
            QCOMPARE(list->viewport()->testAttribute(Qt::WA_TransparentForMouseEvents), !incoming);
        }
        {
            // A click on an item, as the window receives it, reaches the list only with the right.
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QListWidget* list = form->lstEdit[0];
            QListWidgetItem* t3 = deptItem(list, m_dept["T3"]);
            list->scrollToItem(t3);
            // The item's centre is mapped from the list's viewport into the window's coordinates,
            // so the click goes through the window's own dispatch.
            const QPoint at = list->viewport()->mapTo(form.get(), list->visualItemRect(t3).center());
            QVERIFY(form->rect().contains(at));
            // Clicking the window handle delivers the click as the system would, so a viewport
            // that lets mouse events through leaves T3 unselected.
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at);
            QCOMPARE(t3->isSelected(), incoming);
            // The click's selection is undone so that the changes below start from T1 and T2.
            t3->setSelected(false);
        }

        // Programmatic changes: T1 stays, T2 leaves, T3 comes; a copy department too.
        deptItem(form->lstEdit[0], m_dept["T2"])->setSelected(false);
        deptItem(form->lstEdit[0], m_dept["T3"])->setSelected(true);
        deptItem(form->lstEdit[1], m_dept["T1"])->setSelected(true);
        // Makes the stored file current, queues Yes for the question, and button 11 removes it.
        form->cmbEdit[2]->setCurrentIndex(0);
        MsgBoxHook::QueueAnswer(vb::vbYes);
        form->cmdEdit_Click(11);
        // The stored file has left the list before the new one is added.
        QCOMPARE(form->cmbEdit[2]->count(), 0);
        addFile(*form, docFile(QStringLiteral("/new.pdf")));
        form->key("save");
        QVERIFY(!form->f().Editing());
        // No critical box; any is printed on failure.
        QVERIFY2(criticalBoxes().isEmpty(), qPrintable(criticalBoxes().join(u'|')));

        const QStringList ypeyth =
            column(QStringLiteral("SELECT TM_ID FROM R_YPEYTH WHERE PR_ID=%1 ORDER BY TM_ID").arg(id));
        const QStringList antigrafa =
            column(QStringLiteral("SELECT TM_ID FROM R_ANTIGRAFA WHERE PR_ID=") + id);
        // With the right: T2 removed, T3 added, T1 added as a copy; without it the stored T1 and
        // T2 stay and no copy is stored, even though the lists were changed.
        if (incoming) {
            QCOMPARE(ypeyth, (QStringList{m_dept["T1"], m_dept["T3"]}));
            QCOMPARE(antigrafa, QStringList{m_dept["T1"]});
        } else {
            QCOMPARE(ypeyth, (QStringList{m_dept["T1"], m_dept["T2"]}));
            QCOMPARE(antigrafa, QStringList());
        }
        // In both rows the file change is stored: /old.pdf is gone and /new.pdf is there.
        QCOMPARE(column(QStringLiteral("SELECT FILENAME FROM PROT_FILES WHERE PR_ID=") + id),
                 QStringList{QStringLiteral("/new.pdf")});
        QCOMPARE(scalar(QStringLiteral("SELECT MODUSER FROM PROTOCOL WHERE ID=") + id),
                 QString::number(kUserId));
        // An edited entry is marked 'M' and carries the session user.
        QCOMPARE(scalar(QStringLiteral("SELECT MODFLAG FROM PROTOCOL WHERE ID=") + id), QStringLiteral("M"));
        // The page shows what is stored.
        QCOMPARE(selectedIds(form->lstEdit[0]), ypeyth);
        // A second edit of the same entry changes nothing by itself.
        form->key("edit");
        form->key("save");
        QVERIFY2(criticalBoxes().isEmpty(), qPrintable(criticalBoxes().join(u'|')));
        QCOMPARE(column(QStringLiteral("SELECT TM_ID FROM R_YPEYTH WHERE PR_ID=%1 ORDER BY TM_ID").arg(id)),
                 ypeyth);
    }

    // A save cut at any statement, by a failing statement, a dropped connection or an answer lost
    // after the statement ran: the register holds the whole entry with its links and files, or
    // nothing of the save, and the clerk is told which. Stored: the edit is over, a new entry's
    // number is given, and no box says the work was not done. Refused: the edit stays with all
    // that was typed and chosen, one box says why, and a new entry's number is given back.
    void faultDuringSave_data() {
        QTest::addColumn<QString>("backend");
        // update false saves a new entry, true an edit of an existing one; fault is the kind armed
        // at each statement in turn.
        QTest::addColumn<bool>("update");
        QTest::addColumn<int>("fault");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            for (const bool update : {false, true}) {
                const QString kind = tag + (update ? " edited" : " new");
                // Three fault kinds for each: a statement that fails, a dropped connection, and an
                // answer lost after the statement ran.
                QTest::newRow(qPrintable(kind + " failed statement"))
                    << tag << update << int(Connection::Fault::FailStatement);
                QTest::newRow(qPrintable(kind + " dropped connection"))
                    << tag << update << int(Connection::Fault::DropConnection);
                QTest::newRow(qPrintable(kind + " answer lost"))
                    << tag << update << int(Connection::Fault::LoseAnswer);
            }
        }
    }
    void faultDuringSave() {
        QFETCH(bool, update);
        QFETCH(int, fault);
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        // The entry that exists before every save; as the first of the year it holds number 1.
        const QString firstId = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Παλιό"));
        const QString subject = QStringLiteral("Νέο θέμα");
        // T1 and T3, the responsible departments every stored save must end with.
        const QStringList wantYpeyth{m_dept["T1"], m_dept["T3"]};
        // The register as it was before the save, and the edit made afresh.
        const auto reset = [&] {
            // A leftover edit is cancelled first, so the register can be restored under a window
            // in view.
            if (form->f().Editing()) form->key("cancel");
            // All links and files go, then every entry but the first, so each round starts from
            // one entry in T1 and T2 with /old.pdf.
            for (const char* table : {"R_YPEYTH", "R_ANTIGRAFA", "PROT_FILES"}) exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
            exec(QStringLiteral("DELETE FROM PROTOCOL WHERE ID<>") + firstId);
            exec(QStringLiteral("UPDATE PROTOCOL SET THEMA='Παλιό'"));
            exec(QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2), (%1, %3)")
                     .arg(firstId, m_dept["T1"], m_dept["T2"]));
            exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, MODUSER) VALUES (%1, '/old.pdf', 1)")
                     .arg(firstId));
            // An edit removes T2 and the stored file; a new entry gets a sender and T1. Both then
            // add the subject, T3, a copy to T2, /new.pdf and the attachment "Συνημμένο".
            if (update) {
                if (!showEntry(*form, firstId)) return false;
                form->key("edit");
                deptItem(form->lstEdit[0], m_dept["T2"])->setSelected(false);
                MsgBoxHook::QueueAnswer(vb::vbYes);
                // Yes answers the removal question of button 11.
                form->cmdEdit_Click(11);  // the stored file goes
            } else {
                form->key("add");
                form->setTbText(0, QStringLiteral("Υπουργείο"));
                deptItem(form->lstEdit[0], m_dept["T1"])->setSelected(true);
            }
            form->setTbText(9, subject);
            deptItem(form->lstEdit[0], m_dept["T3"])->setSelected(true);
            deptItem(form->lstEdit[1], m_dept["T2"])->setSelected(true);
            addFile(*form, docFile(QStringLiteral("/new.pdf")));
            form->cmbEdit[3]->setEditText(QStringLiteral("Συνημμένο"));
            form->cmdEdit_Click(7);
            // The log is emptied so that only the save's boxes are counted.
            MsgBoxHook::Clear();
            // The round is only good if it ends in an edit.
            return form->f().Editing();
        };
        const auto stored = [&] {
            // Entries carrying the new subject: none if the save was refused, one if it was
            // stored.
            return column(QStringLiteral("SELECT ID FROM PROTOCOL WHERE THEMA=") + StrHelper::SqlValue(subject));
        };
        // The links and files of an entry as "R_YPEYTH IDs | R_ANTIGRAFA IDs | file names", so a
        // single comparison covers all three tables.
        const auto linksAndFiles = [&](const QString& id) {
            return column(QStringLiteral("SELECT TM_ID FROM R_YPEYTH WHERE PR_ID=%1 ORDER BY TM_ID").arg(id)) +
                   QStringList{QStringLiteral("|")} +
                   column(QStringLiteral("SELECT TM_ID FROM R_ANTIGRAFA WHERE PR_ID=") + id) +
                   QStringList{QStringLiteral("|")} +
                   column(QStringLiteral("SELECT FILENAME FROM PROT_FILES WHERE PR_ID=%1 ORDER BY FILENAME").arg(id));
        };
        // A stored save: T1 and T3, then T2 as the copy, then "/new.pdf" and "Συνημμένο" in name
        // order.
        const QStringList whole = wantYpeyth + QStringList{QStringLiteral("|"), m_dept["T2"], QStringLiteral("|"),
                                                           QStringLiteral("/new.pdf"), QStringLiteral("Συνημμένο")};
        // Stored whole, the edit over, and no number used up by an earlier refusal.
        const auto checkWhole = [&](const QString& at) {
            // Exactly one entry carries the subject, so the save was never written twice.
            const QStringList ids = stored();
            QVERIFY2(ids.size() == 1, qPrintable(at));
            QCOMPARE(linksAndFiles(ids.first()), whole);
            QVERIFY2(!form->f().Editing(), qPrintable(at));
            // An edit keeps number 1; a new entry must get 2 after any number of refused attempts,
            // so a refusal gives its number back.
            QCOMPARE(scalar(QStringLiteral("SELECT PROT_AA FROM PROTOCOL WHERE ID=") + ids.first()),
                     update ? QStringLiteral("1") : QStringLiteral("2"));
        };

        // Told stored: a new entry's number once, no box that says otherwise.
        const auto toldStored = [&](const QString& at, const QString& id) {
            // A new entry's save shows kSaved with its own number exactly once; an edit shows
            // none.
            const QString number = scalar(QStringLiteral("SELECT PROT_AA FROM PROTOCOL WHERE ID=") + id);
            QVERIFY2(prompts().filter(kSaved).join(u'|') == (update ? QString() : kSaved + number),
                     qPrintable(at + ": " + prompts().join(u'|')));
            // No box may say the work was not finished, not saved or not yet known.
            for (const QString& box : prompts())
                QVERIFY2(!box.contains(QStringLiteral("δεν ολοκληρώθηκε")) &&
                             !box.contains(QStringLiteral("δεν αποθηκεύτηκε")) &&
                             !box.contains(QStringLiteral("δεν είναι ακόμη γνωστό"), Qt::CaseInsensitive),
                         qPrintable(at + ": " + box));
        };

        QVERIFY(reset());
        // The statements of a clean save are counted so the loop can place a fault before each of
        // them.
        const qint64 begin = gConn->StatementCount();
        form->key("save");
        const int statements = int(gConn->StatementCount() - begin);
        checkWhole(QStringLiteral("no fault"));
        toldStored(QStringLiteral("no fault"), stored().first());
        // More than five statements make sure the loop covers a real sequence, not a save that did
        // nothing.
        QVERIFY(statements > 5);

        int refused = 0;
        // Statement n of each save meets the fault; the fault is cleared at once after the save,
        // so the checks run on a working connection.
        for (int n = 1; n <= statements; ++n) {
            const QString at = QStringLiteral("fault at statement %1").arg(n);
            QVERIFY2(reset(), qPrintable(at));
            // The first entry's links and files before the save, to prove a refused save left them
            // alone.
            const QStringList before = linksAndFiles(firstId);
            gConn->InjectFault(n, Connection::Fault(fault));
            form->key("save");
            gConn->ClearFault();
            // Some faults leave the save stored; that is allowed only if the register holds all of
            // it and the clerk is told so.
            if (!stored().isEmpty()) {
                // A fault the save may pass (the advisory duplicate lookup) or one after the commit.
                checkWhole(at);
                toldStored(at, stored().first());
                continue;
            }
            ++refused;
            QVERIFY2(form->f().Editing(), qPrintable(at));
            // A refusal shows exactly one critical box, not one per failed step.
            QVERIFY2(criticalBoxes().size() == 1, qPrintable(at + QStringLiteral(": reasons: ") + criticalBoxes().join(u'|')));
            for (const QString& box : criticalBoxes()) {
                // The box's text after its first line is the reason; it must not be empty or end
                // at the label "Περιγραφή:" with nothing after it.
                const QString reason = box.section(QStringLiteral("\r\n"), 1).trimmed();
                QVERIFY2(!reason.isEmpty() && !reason.endsWith(QStringLiteral("Περιγραφή:")), qPrintable(at + ": " + box));
                // A dropped connection or a lost answer must be named with the lost-connection
                // text.
                if (fault != int(Connection::Fault::FailStatement))
                    QVERIFY2(reason.contains(Connection::LostText()), qPrintable(at + ": " + box));
            }
            QVERIFY2(!prompts().join(u'|').contains(kSaved), qPrintable(at));
            // A refused save leaves the first entry's links, files and subject, and the one-entry
            // register, as they were.
            QCOMPARE(linksAndFiles(firstId), before);
            QCOMPARE(scalar(QStringLiteral("SELECT THEMA FROM PROTOCOL WHERE ID=") + firstId), QStringLiteral("Παλιό"));
            QCOMPARE(rows(QStringLiteral("PROTOCOL"), QStringLiteral("1=1")), 1);
            // Everything typed and chosen is still on the page, and the next save stores it all.
            QCOMPARE(BoundControl::Value(form->tbEdit[9]).toString(), subject);
            QCOMPARE(selectedIds(form->lstEdit[0]), wantYpeyth);
            QCOMPARE(selectedIds(form->lstEdit[1]), QStringList{m_dept["T2"]});
            QCOMPARE(items(form->cmbEdit[2]), QStringList{QStringLiteral("/new.pdf")});
            QCOMPARE(items(form->cmbEdit[3]), QStringList{QStringLiteral("Συνημμένο")});
            MsgBoxHook::Clear();
            // The same edit saved again without a fault must store all of it.
            form->key("save");
            checkWhole(at + QStringLiteral(", saved again"));
            QVERIFY2(criticalBoxes().isEmpty(), qPrintable(at + QLatin1Char(' ') + criticalBoxes().join(u'|')));
        }
        // At least five statements must have led to a refusal, or the loop would prove little
        // about refusals.
        QVERIFY(refused >= 5);
    }

    // A delete cut at any statement, by a dropped connection or by a statement that fails on a live
    // one, leaves the entry deleted without links and files, or as it was with all of them and the
    // reason said; the page shows what is stored.
    void faultDuringDelete_data() {
        QTest::addColumn<QString>("backend");
        // Only two kinds here: a dropped connection and a failed statement on a live one.
        QTest::addColumn<int>("fault");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            QTest::newRow(qPrintable(tag + " dropped connection")) << tag << int(Connection::Fault::DropConnection);
            QTest::newRow(qPrintable(tag + " failed statement")) << tag << int(Connection::Fault::FailStatement);
        }
    }
    void faultDuringDelete() {
        QFETCH(int, fault);
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        // The entry the delete is tried on, over and over.
        const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Θέμα"));
        const auto reset = [&] {
            // The deletion mark is taken off, the three link and file tables are refilled with one
            // row each, and the year box is emptied before "list", so the list shows the entry
            // whatever its mark.
            exec(QStringLiteral("UPDATE PROTOCOL SET MODFLAG='M'"));
            for (const char* table : {"R_YPEYTH", "R_ANTIGRAFA", "PROT_FILES"}) exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
            exec(QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(id, m_dept["T1"]));
            exec(QStringLiteral("INSERT INTO R_ANTIGRAFA (PR_ID, TM_ID) VALUES (%1, %2)").arg(id, m_dept["T2"]));
            exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, MODUSER) VALUES (%1, '/f.pdf', 1)").arg(id));
            form->txtSearch[1]->clear();
            form->key("list");
            MsgBoxHook::Clear();
            return showEntry(*form, id);
        };
        // The entry's MODFLAG followed by its row counts in R_YPEYTH, R_ANTIGRAFA and PROT_FILES.
        const auto state = [&] {
            QStringList out{scalar(QStringLiteral("SELECT MODFLAG FROM PROTOCOL WHERE ID=") + id)};
            for (const char* table : {"R_YPEYTH", "R_ANTIGRAFA", "PROT_FILES"})
                out << QString::number(rows(QLatin1String(table), QStringLiteral("PR_ID=") + id));
            return out;
        };
        QVERIFY(reset());
        // The statements of a clean delete are counted to set the range of the loop.
        const qint64 begin = gConn->StatementCount();
        MsgBoxHook::QueueAnswer(vb::vbYes);
        form->key("del");
        const int statements = int(gConn->StatementCount() - begin);
        // A clean delete marks the entry 'D' and drops all three kinds of rows.
        QCOMPARE(state(), (QStringList{"D", "0", "0", "0"}));
        for (int n = 1; n <= statements; ++n) {
            const QString at = QStringLiteral("fault at statement %1").arg(n);
            QVERIFY2(reset(), qPrintable(at));
            // The fault is armed at statement n; Yes answers the delete question.
            gConn->InjectFault(n, Connection::Fault(fault));
            MsgBoxHook::QueueAnswer(vb::vbYes);
            form->key("del");
            gConn->ClearFault();
            const QStringList now = state();
            // A delete that went through is accepted only if it is whole.
            if (now.first() == QLatin1String("D")) {
                QCOMPARE(now, (QStringList{"D", "0", "0", "0"}));
                continue;
            }
            // Otherwise nothing of the delete may be written: mark 'M' and one row in each table.
            QCOMPARE(now, (QStringList{"M", "1", "1", "1"}));
            // Refused once, with the reason.
            QVERIFY2(criticalBoxes().size() == 1, qPrintable(at + ": " + criticalBoxes().join(u'|')));
            // The reason after the box's first line must not be empty.
            QVERIFY2(!criticalBoxes().first().section(QStringLiteral("\r\n"), 1).trimmed().isEmpty(), qPrintable(at));
            // The page must not show the entry as deleted after a refused delete.
            QVERIFY2(!form->lblModif->text().contains(modDeclare::ModFlagText(QStringLiteral("D"))), qPrintable(at));
        }
    }

    // The connection dropped before each statement that shows an entry: the entry is shown whole,
    // or the page is emptied and the lost connection said once; on such a page "del" and "copy"
    // read the entry again first and are refused with that reason while it cannot be read, and
    // "edit" reads it again and edits the whole entry. The save then stores what the user chose:
    // no department link stored twice, no hidden attachment left behind.
    void showWhole_data() { TestDatabase::addBackendRows(); }
    void showWhole() {
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        // A second entry, shown before each move, so moving to id reads it afresh every time.
        const QString other =
            insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Άλλο"));
        const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Θέμα"));
        const QString T1 = m_dept["T1"], T2 = m_dept["T2"], T3 = m_dept["T3"];
        // Restores id to mark 'N' with T1 and T2, a copy to T3, the file "/a.pdf" and the
        // attachment "v999", then shows the other entry whole.
        const auto reset = [&] {
            if (form->f().Editing()) form->key("cancel");
            for (const char* table : {"R_YPEYTH", "R_ANTIGRAFA", "PROT_FILES"})
                exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
            exec(QStringLiteral("UPDATE PROTOCOL SET MODFLAG='N', THEMA='Θέμα' WHERE ID=") + id);
            exec(QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2), (%1, %3)")
                     .arg(id, T1, T2));
            exec(QStringLiteral("INSERT INTO R_ANTIGRAFA (PR_ID, TM_ID) VALUES (%1, %2)").arg(id, T3));
            exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, MODUSER) VALUES (%1, '/a.pdf', 1)")
                     .arg(id));
            exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, FILETYPE, MODUSER) VALUES (%1, "
                                "'v999', 'SYN', 1)")
                     .arg(id));
            // A round is good only if the other entry is shown whole.
            const bool shown = showEntry(*form, other) && form->f().ShownWhole();
            MsgBoxHook::Clear();
            return shown;
        };
        // The page as text: the subject, the selected responsible IDs, "|", the selected copy IDs,
        // "|", the files, then the attachments.
        const auto page = [&] {
            return QStringList{BoundControl::Value(form->tbEdit[9]).toString()} +
                   selectedIds(form->lstEdit[0]) + QStringList{QStringLiteral("|")} +
                   selectedIds(form->lstEdit[1]) + QStringList{QStringLiteral("|")} +
                   items(form->cmbEdit[2]) + items(form->cmbEdit[3]);
        };
        const QStringList whole{QStringLiteral("Θέμα"),
                                T1,
                                T2,
                                QStringLiteral("|"),
                                T3,
                                QStringLiteral("|"),
                                QStringLiteral("/a.pdf"),
                                QStringLiteral("v999")};
        // An emptied page: no subject, nothing selected and no files or attachments.
        const QStringList empty{QString(), QStringLiteral("|"), QStringLiteral("|")};
        const auto moveTo = [&](const QString& entry) {
            // Moves without refreshing the list, so only the statements that show the entry run.
            form->adodc->SetAbsolutePosition(form->f().List()->rowOfKey(entry.toLongLong()) + 1);
        };
        const auto stored = [&] {
            return column(
                       QStringLiteral("SELECT TM_ID FROM R_YPEYTH WHERE PR_ID=%1 ORDER BY TM_ID").arg(id)) +
                   QStringList{QStringLiteral("|")} +
                   column(QStringLiteral("SELECT TM_ID FROM R_ANTIGRAFA WHERE PR_ID=") + id) +
                   QStringList{QStringLiteral("|")} +
                   column(QStringLiteral("SELECT FILENAME FROM PROT_FILES WHERE PR_ID=%1 ORDER BY FILENAME")
                              .arg(id));
        };
        const auto lostOnce = [&](const QString& at) {
            QVERIFY2(criticalBoxes().size() == 1,
                     qPrintable(at + QStringLiteral(": ") + prompts().join(u'|')));
            QVERIFY2(criticalBoxes().first().contains(Connection::LostText()),
                     qPrintable(at + ": " + criticalBoxes().first()));
            MsgBoxHook::Clear();
        };

        QVERIFY(reset());
        // Counts the statements that showing the entry takes, to set the range of the loop.
        const qint64 begin = gConn->StatementCount();
        moveTo(id);
        const int statements = int(gConn->StatementCount() - begin);
        QCOMPARE(page(), whole);
        // At least six statements, so the loop covers the subject, the links and the files.
        QVERIFY(statements >= 6);

        int emptied = 0;
        for (int n = 1; n <= statements; ++n) {
            const QString at = QStringLiteral("dropped before statement %1").arg(n);
            QVERIFY2(reset(), qPrintable(at));
            // The connection drops before statement n of the move, and is restored before the
            // checks.
            gConn->InjectFault(n, Connection::Fault::DropConnection);
            moveTo(id);
            gConn->ClearFault();
            // Whether or not it could be read, the entry becomes the current one.
            QCOMPARE(form->f().CurrentKey().toString(), id);
            if (form->f().ShownWhole()) {
                QCOMPARE(page(), whole);
                QVERIFY2(criticalBoxes().isEmpty(), qPrintable(at + ": " + criticalBoxes().join(u'|')));
            } else {
                ++emptied;
                lostOnce(at);
                QCOMPARE(page(), empty);
                QVERIFY2(form->lblModif->text().isEmpty(), qPrintable(at));
                // Still unreadable: refused, with the reason, before anything is asked or begun.
                for (const char* key : {"del", "copy", "edit"}) {
                    gConn->InjectFault(1, Connection::Fault::DropConnection);
                    form->key(key);
                    gConn->ClearFault();
                    QVERIFY2(!form->f().Editing(), qPrintable(at + ", " + key));
                    QVERIFY2(!prompts().contains(clsDBForm::DeleteQuestion()), qPrintable(at));
                    lostOnce(at + ", " + key);
                    QCOMPARE(page(), empty);
                }
                // The refused "del" has not marked the entry.
                QVERIFY(scalar(QStringLiteral("SELECT MODFLAG FROM PROTOCOL WHERE ID=") + id) !=
                        QLatin1String("D"));
            }
            // With the connection back, "edit" reads the entry again and edits all of it.
            form->key("edit");
            QVERIFY2(form->f().Editing(), qPrintable(at + ": " + prompts().join(u'|')));
            QCOMPARE(page(), whole);
            QVERIFY(prompts().isEmpty());
            // The clerk's change: T2 off, T3 on, the old attachment replaced.
            deptItem(form->lstEdit[0], T2)->setSelected(false);
            deptItem(form->lstEdit[0], T3)->setSelected(true);
            // Makes the stored attachment current; Yes answers the question of button 5, which
            // removes it, and button 7 adds "v1695".
            form->cmbEdit[3]->setCurrentIndex(0);
            MsgBoxHook::QueueAnswer(vb::vbYes);
            form->cmdEdit_Click(5);
            form->cmbEdit[3]->setEditText(QStringLiteral("v1695"));
            form->cmdEdit_Click(7);
            MsgBoxHook::Clear();
            form->key("save");
            QVERIFY2(!form->f().Editing(), qPrintable(at + ": " + prompts().join(u'|')));
            QVERIFY2(criticalBoxes().isEmpty(), qPrintable(at + ": " + criticalBoxes().join(u'|')));
            // T2 is dropped, T3 is added beside T1 without a second T1 row, the copy stays T3, and
            // the old attachment is replaced, not kept hidden.
            QCOMPARE(stored(), (QStringList{T1, T3, QStringLiteral("|"), T3, QStringLiteral("|"),
                                            QStringLiteral("/a.pdf"), QStringLiteral("v1695")}));
        }
        // At least five drops must have emptied the page, so the emptied branch is really
        // exercised.
        QVERIFY(emptied >= 5);
    }

    // A link stored behind the window's back (nothing the window shows changed) still meets the
    // unique key at the save: the clerk reads what clashed in Greek, the server's text follows for
    // the administrator, and the edit stays with all that was chosen.
    void clashNamed_data() { TestDatabase::addBackendRows(); }
    void clashNamed() {
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        // The entry starts with no department links.
        const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Θέμα"));
        QVERIFY(showEntry(*form, id));
        form->key("edit");
        deptItem(form->lstEdit[0], m_dept["T3"])->setSelected(true);
        // T3 is stored behind the window's back after it was chosen on the page, so the save's
        // insert meets the unique key.
        QVERIFY(exec(
            QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(id, m_dept["T3"])));
        form->key("save");
        // The save is refused and the edit goes on.
        QVERIFY(form->f().Editing());
        QCOMPARE(criticalBoxes().size(), 1);
        const QString box = criticalBoxes().first();
        QVERIFY2(box.contains(QStringLiteral("\r\nΈνα από τα «Υπεύθυνα τμήματα» της εγγραφής υπάρχει ήδη στη "
                                             "βάση δεδομένων και δεν καταχωρίζεται δεύτερη φορά")),
                 qPrintable(box));
        // The text after "Για τον διαχειριστή: " is the driver's message: SQLite's "UNIQUE
        // constraint failed" or PostgreSQL's "duplicate key value".
        const QString driver = box.section(QStringLiteral("\r\nΓια τον διαχειριστή: "), 1);
        QVERIFY2(driver.contains(db.backend() == Backend::SQLite ? QStringLiteral("UNIQUE constraint failed")
                                                                 : QStringLiteral("duplicate key value")),
                 qPrintable(box));
        // The selection is kept as the clerk made it.
        QCOMPARE(selectedIds(form->lstEdit[0]), QStringList{m_dept["T3"]});
    }

    // The type and department lists are read once, for every entry the window shows: without
    // either the window does not open, and says why.
    void initNeedsItsLists_data() { TestDatabase::addBackendRows(); }
    void initNeedsItsLists() {
        TEST_REGISTER(db);
        // The first window seeds the lookups and sets the connection; it is destroyed at once.
        QVERIFY(open(db, kAll));
        // The connection drops at the first statement, then at the second, of each new window's
        // Init.
        for (int n = 1; n <= 2; ++n) {
            MsgBoxHook::Clear();
            Form form;
            gConn->InjectFault(n, Connection::Fault::DropConnection, Connection::Point::Statement);
            // Init fails and returns false, with one box naming the lost connection.
            QVERIFY(!form.Init());
            gConn->ClearFault();
            QCOMPARE(criticalBoxes().size(), 1);
            QVERIFY2(criticalBoxes().first().contains(Connection::LostText()),
                     qPrintable(criticalBoxes().first()));
        }
        MsgBoxHook::Clear();
        Form form;
        QVERIFY(form.Init());
        // Without a fault Init reads the three seeded departments and shows no box.
        QCOMPARE(form.lstEdit[0]->count(), 3);
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }

    // The server stopped under a running window: the lost connection is said as such (never as
    // an empty date), nothing is half-written, and once the server is back the same session saves
    // without a new log-in.
    void serverRestart() {
        // The test needs a server of its own to stop and start, and is skipped with the reason
        // given when none can be run.
        if (const QString why = OwnCluster::unavailable(); !why.isEmpty()) QSKIP(qPrintable(why));
        OwnCluster cluster;
        QVERIFY(cluster.init());
        QVERIFY(cluster.start());
        QString error;
        // The register on that server; on failure the reason is printed.
        const auto conn = cluster.openRegister(&error);
        QVERIFY2(conn, qPrintable(error));
        auto form = open(conn, kAll);
        QVERIFY(form);
        const QString subject = QStringLiteral("Μετά την επανεκκίνηση");
        form->key("add");
        form->setTbText(9, subject);
        deptItem(form->lstEdit[0], m_dept["T1"])->setSelected(true);

        // The server is stopped at once while the edit is open.
        QVERIFY(cluster.stop(QStringLiteral("immediate")));
        form->key("save");
        QVERIFY(form->f().Editing());
        QCOMPARE(criticalBoxes().size(), 1);
        // The box may name the lost connection or a connection that could not be restored.
        QVERIFY2(criticalBoxes().first().contains(Connection::LostText()) ||
                     criticalBoxes().first().contains(Connection::NotRestoredText()),
                 qPrintable(criticalBoxes().first()));
        // The save must not blame an empty required box for the lost connection.
        QVERIFY(!prompts().join(u'|').contains(QStringLiteral("πρέπει να συμπληρωθεί")));
        QCOMPARE(BoundControl::Value(form->tbEdit[9]).toString(), subject);
        MsgBoxHook::Clear();
        // A new entry while the server is away: the lost connection is said, and no entry is
        // opened that its save would refuse for an empty date.
        form->key("cancel");
        // A new entry needs the server's date, so with the server away no edit is opened.
        form->key("add");
        QVERIFY(!form->f().Editing());
        QCOMPARE(criticalBoxes().size(), 1);
        QVERIFY(criticalBoxes().first().contains(Connection::NotRestoredText()));
        MsgBoxHook::Clear();

        // Once the server is back the same session gets today's date and saves number 1, the first
        // entry of this register.
        QVERIFY(cluster.start());
        form->key("add");
        QCOMPARE(form->dtEdit[0]->Value().toDate(), m_today);
        form->setTbText(9, subject);
        deptItem(form->lstEdit[0], m_dept["T1"])->setSelected(true);
        form->key("save");
        QVERIFY2(!form->f().Editing(), qPrintable(prompts().join(u'|')));
        QCOMPARE(prompts(), QStringList{kSaved + QStringLiteral("1")});
        const QString id = form->f().CurrentKey().toString();
        QCOMPARE(column(QStringLiteral("SELECT TM_ID FROM R_YPEYTH WHERE PR_ID=") + id), QStringList{m_dept["T1"]});
        // The window goes before its connection.
        form.reset();
        gConn.reset();
    }

    // A save whose commit died with the connection: the window finds out, once the connection is
    // back, whether the server stored it. Stored: the entry is shown with its number, never written
    // a second time. Not stored: the clerk is told so, and all that was typed is still there for
    // the next save. With the register away at first, the next save finds out first; a cancel
    // then finds a stored entry too, and finishes it as saved.
    void lostCommit_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("update");
        // reached is true when the commit was carried out and only its answer was lost, false when
        // the commit itself was lost.
        QTest::addColumn<bool>("reached");  // the commit reached the server, its answer did not
        QTest::addColumn<bool>("away");     // the register cannot be reached right after
        QTest::addColumn<bool>("cancel");   // once it is back, the clerk cancels instead of saving
        // One row per configured backend for each save kind and each loss, with the register
        // always reachable.
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            for (const bool update : {false, true})
                for (const bool reached : {true, false})
                    QTest::newRow(qPrintable(tag + (update ? " edited" : " new") +
                                             (reached ? ", answer lost" : ", commit lost")))
                        << tag << update << reached << false << false;
        }
        // The rows with the register away name their backends directly, four each, plus a row that
        // cancels instead of saving once the register is back.
        for (const char* tag : {"sqlite", "postgresql"}) {
            for (const bool update : {false, true})
                for (const bool reached : {true, false})
                    QTest::newRow(qPrintable(QLatin1String(tag) + (update ? " edited" : " new") +
                                             (reached ? ", answer lost" : ", commit lost") + ", register away"))
                        << tag << update << reached << true << false;
            QTest::newRow(qPrintable(QLatin1String(tag) + " new, answer lost, register away, cancelled"))
                << tag << false << true << true << true;
        }
    }
    void lostCommit() {
        QFETCH(bool, update);
        QFETCH(bool, reached);
        QFETCH(QString, backend);
        QFETCH(bool, away);
        // A register to take away is one of the test's own.
        std::unique_ptr<AwayRegister> own;
        std::unique_ptr<TestDatabase> shared;
        ConnectionPtr conn;
        // With the register away the test makes a register of its own, and is skipped when that
        // cannot be made; the other rows use a shared database of the current backend.
        if (away) {
            own = std::make_unique<AwayRegister>(backend);
            if (!own->skipped().isEmpty()) QSKIP(qPrintable(own->skipped()));
            QVERIFY2(own->conn(), qPrintable(own->error()));
            conn = own->conn();
        } else {
            shared = std::make_unique<TestDatabase>(TestDatabase::currentBackend());
            QVERIFY(createRegister(*shared));
            conn = shared->conn();
        }
        auto form = open(conn, kAll);
        QVERIFY(form);
        // The first entry holds number 1, so a new entry saved once must get 2.
        const QString firstId = insertEntry(m_today, QStringLiteral("Δήμος"), QStringLiteral("Α-17"), QStringLiteral("Παλιό"));
        const QString subject = QStringLiteral("Νέο θέμα");
        QVERIFY(beginChange(*form, update ? firstId : QString(), subject));
        if (!update) {
            // What a second save of it would find "already registered".
            form->setTbText(0, QStringLiteral("Υπουργείο"));
            form->setTbText(1, QStringLiteral("Β-9"));
        }
        // The register goes away right after the commit.
        if (away) own->goAwayAfterCommit();
        // The fault is placed at the commit itself: a lost answer when reached, a dropped
        // connection otherwise.
        gConn->InjectFault(1, reached ? Connection::Fault::LoseAnswer : Connection::Fault::DropConnection,
                           Connection::Point::Commit);
        form->key("save");
        if (!away) gConn->ClearFault();
        const auto stored = [&] {
            return column(QStringLiteral("SELECT ID FROM PROTOCOL WHERE THEMA=") + StrHelper::SqlValue(subject));
        };
        // With the register away, the first save cannot tell whether the commit took place and
        // says so in one box.
        if (away) {
            QVERIFY(form->f().Editing());
            QCOMPARE(criticalBoxes().size(), 1);
            QVERIFY2(criticalBoxes().first().contains(clsDBForm::CommitUnknownMessage()), qPrintable(criticalBoxes().first()));
            MsgBoxHook::Clear();
            // Still away: the next save says so and writes nothing.
            form->key("save");
            QVERIFY(form->f().Editing());
            QCOMPARE(criticalBoxes().size(), 1);
            QVERIFY2(criticalBoxes().first().contains(Connection::NotRestoredText()), qPrintable(criticalBoxes().first()));
            MsgBoxHook::Clear();
            // Nor does a cancel drop values whose fate is not known yet: it says so and keeps them.
            form->key("cancel");
            QVERIFY(form->f().Editing());
            QCOMPARE(prompts(), QStringList{clsDBForm::CommitUnknownMessage()});
            QCOMPARE(BoundControl::Value(form->tbEdit[9]).toString(), subject);
            MsgBoxHook::Clear();
            QVERIFY(own->comeBack());
            QFETCH(bool, cancel);
            // Once the register is back, the clerk either cancels or saves, as the row says.
            form->key(cancel ? "cancel" : "save");
        }
        // No box may warn that the entry is already registered, which would mean it was written
        // once and then seen again.
        QVERIFY2(!prompts().join(u'|').contains(QStringLiteral("Είναι ήδη καταχωρημένο")), qPrintable(prompts().join(u'|')));
        // A commit that reached the server, or a register that came back, must end with the entry
        // stored once and the edit over.
        if (reached || away) {
            // Stored once, with its departments, and told as any save is.
            QVERIFY2(!form->f().Editing(), qPrintable(prompts().join(u'|')));
            QVERIFY2(criticalBoxes().isEmpty(), qPrintable(criticalBoxes().join(u'|')));
            const QStringList ids = stored();
            QCOMPARE(ids.size(), 1);
            QCOMPARE(column(QStringLiteral("SELECT TM_ID FROM R_YPEYTH WHERE PR_ID=") + ids.first()), QStringList{m_dept["T3"]});
            // A new entry is told its number, 2, exactly once; an edit is told nothing.
            QCOMPARE(prompts(), update ? QStringList() : QStringList{kSaved + QStringLiteral("2")});
            QCOMPARE(form->f().CurrentKey().toString(), ids.first());
            QCOMPARE(BoundControl::Value(form->tbEdit[9]).toString(), subject);
            // One entry for an edit, two for a new entry: nothing was written twice.
            QCOMPARE(rows(QStringLiteral("PROTOCOL"), QStringLiteral("1=1")), update ? 1 : 2);
            return;
        }
        // Not stored: said so, everything typed kept, and the next save stores it once.
        QVERIFY(stored().isEmpty());
        // A lost commit leaves nothing stored, keeps the edit and says so with CommitLostMessage.
        QVERIFY(form->f().Editing());
        QCOMPARE(criticalBoxes().size(), 1);
        QVERIFY2(criticalBoxes().first().contains(clsDBForm::CommitLostMessage()), qPrintable(criticalBoxes().first()));
        QCOMPARE(BoundControl::Value(form->tbEdit[9]).toString(), subject);
        QCOMPARE(selectedIds(form->lstEdit[0]).contains(m_dept["T3"]), true);
        MsgBoxHook::Clear();
        // The next save stores the entry once, and a new entry gets number 2.
        form->key("save");
        QVERIFY2(!form->f().Editing(), qPrintable(prompts().join(u'|')));
        QCOMPARE(stored().size(), 1);
        QCOMPARE(prompts(), update ? QStringList() : QStringList{kSaved + QStringLiteral("2")});
    }

    // The register went away right after a save's commit: the clerk is told once that the entry
    // was stored (never that the work was not done), the edit is over, and once the register is
    // back the first step that reads it shows the entry, with a new entry's number.
    void storedThenAway_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("update");
        // Only the backends whose register can be taken away: sqlite and postgresql, each with a
        // new entry and an edit.
        for (const char* tag : {"sqlite", "postgresql"})
            for (const bool update : {false, true})
                QTest::newRow(qPrintable(QLatin1String(tag) + (update ? " edited" : " new"))) << tag << update;
    }
    void storedThenAway() {
        QFETCH(QString, backend);
        QFETCH(bool, update);
        // A register of the test's own; the test is skipped when it cannot be made.
        AwayRegister away(backend);
        if (!away.skipped().isEmpty()) QSKIP(qPrintable(away.skipped()));
        QVERIFY2(away.conn(), qPrintable(away.error()));
        auto form = open(away.conn(), kAll);
        QVERIFY(form);
        const QString firstId = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Παλιό"));
        const QString subject = QStringLiteral("Νέο θέμα");
        QVERIFY(beginChange(*form, update ? firstId : QString(), subject));
        MsgBoxHook::Clear();
        // No fault is armed: the commit goes through and the register is gone right after it.
        away.goAwayAfterCommit();
        form->key("save");
        // The edit is over even though the entry could not be read back.
        QVERIFY(!form->f().Editing());
        QVERIFY2(criticalBoxes().size() == 1, qPrintable(prompts().join(u'|')));
        // The one critical box is the text that SavedNotShownMessage(false, true) gives, and no
        // box says the work was not done.
        QVERIFY2(criticalBoxes().first().contains(clsDBForm::SavedNotShownMessage(false, true)),
                 qPrintable(criticalBoxes().first()));
        QCOMPARE(prompts().size(), 1);
        MsgBoxHook::Clear();

        QVERIFY(away.comeBack());
        // Once the register is back, refresh reads the entry and, for a new entry, now tells its
        // number.
        form->key("refresh");
        QCOMPARE(prompts(), update ? QStringList() : QStringList{kSaved + QStringLiteral("2")});
        const QStringList ids = column(QStringLiteral("SELECT ID FROM PROTOCOL WHERE THEMA=") + StrHelper::SqlValue(subject));
        QCOMPARE(ids.size(), 1);
        QCOMPARE(form->f().CurrentKey().toString(), ids.first());
        // The entry is shown whole with its subject and the department T3 chosen in beginChange.
        QVERIFY(form->f().ShownWhole());
        QCOMPARE(BoundControl::Value(form->tbEdit[9]).toString(), subject);
        QCOMPARE(selectedIds(form->lstEdit[0]), QStringList{m_dept["T3"]});
        QCOMPARE(rows(QStringLiteral("PROTOCOL"), QStringLiteral("1=1")), update ? 1 : 2);
        // Given once.
        MsgBoxHook::Clear();
        // The number was given once; the next "add" shows no box.
        form->key("add");
        QVERIFY(prompts().isEmpty());
        form.reset();
        gConn.reset();
    }

    // Two clerks on one entry: a save of what another clerk changed or deleted since it was shown
    // is refused, nothing of the other's work is lost, and the clerk may see the entry as it is now.
    void concurrentEdit_data() { conflictRows("changed, keep typing"); }
    void concurrentEdit() {
        QFETCH(QString, other);
        QFETCH(int, answer);
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        // The entry starts in T1.
        const QString id = conflictEntry();
        QVERIFY(!id.isEmpty());
        QVERIFY(showEntry(*form, id));
        form->key("edit");
        // The clerk's change: a new sender and T1 taken off.
        form->setTbText(0, QStringLiteral("Νέος αποστολέας"));
        deptItem(form->lstEdit[0], m_dept["T1"])->setSelected(false);

        // The second clerk, on a connection of their own, in the same second.
        const ConnectionPtr clerkB = db.openAnother();
        QVERIFY(clerkB->Execute(otherClerkSql(other, id)));
        // The answer to the single box the save shows.
        MsgBoxHook::QueueAnswer(answer);
        form->key("save");
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        const MsgBoxHook::Shown box = MsgBoxHook::Log().first();
        if (other == QLatin1String("change")) {
            // A changed entry asks whether to see it as it is now, with Yes and No; the other
            // clerk's subject and mark stay.
            QCOMPARE(box.prompt, clsDBForm::ConflictQuestion());
            QCOMPARE(box.buttonSet(), int(vb::vbYesNo));
            QCOMPARE(scalar(QStringLiteral("SELECT THEMA FROM PROTOCOL WHERE ID=") + id), QStringLiteral("Θέμα του Β"));
            QCOMPARE(scalar(QStringLiteral("SELECT MODFLAG FROM PROTOCOL WHERE ID=") + id), QStringLiteral("M"));
        } else {
            // A deleted entry says so, and the deletion mark stays.
            QVERIFY(box.prompt.contains(clsDBForm::DeletedMessage()));
            QCOMPARE(scalar(QStringLiteral("SELECT MODFLAG FROM PROTOCOL WHERE ID=") + id), QStringLiteral("D"));
        }
        // Nothing of the refused save was written.
        QCOMPARE(scalar(QStringLiteral("SELECT APO FROM PROTOCOL WHERE ID=") + id), QStringLiteral("Δήμος"));
        QCOMPARE(scalar(QStringLiteral("SELECT MODUSER FROM PROTOCOL WHERE ID=") + id), QStringLiteral("2"));
        QCOMPARE(rows(QStringLiteral("R_YPEYTH"), QStringLiteral("PR_ID=") + id), 1);
        // Yes shows the entry as stored and ends the edit; No or OK keeps the edit and what was
        // typed.
        const bool seen = answer == vb::vbYes;
        QCOMPARE(form->f().Editing(), !seen);
        QCOMPARE(BoundControl::Value(form->tbEdit[0]).toString(),
                 seen ? QStringLiteral("Δήμος") : QStringLiteral("Νέος αποστολέας"));
        if (seen) {
            QCOMPARE(BoundControl::Value(form->tbEdit[9]).toString(), QStringLiteral("Θέμα του Β"));
            // Shown afresh, the entry can be changed again.
            MsgBoxHook::Clear();
            // After seeing the entry afresh, the same change saves without a box and keeps the
            // other clerk's subject.
            form->key("edit");
            form->setTbText(0, QStringLiteral("Νέος αποστολέας"));
            form->key("save");
            QVERIFY2(MsgBoxHook::Log().isEmpty(), qPrintable(prompts().join(u'|')));
            QCOMPARE(scalar(QStringLiteral("SELECT APO FROM PROTOCOL WHERE ID=") + id), QStringLiteral("Νέος αποστολέας"));
            QCOMPARE(scalar(QStringLiteral("SELECT THEMA FROM PROTOCOL WHERE ID=") + id), QStringLiteral("Θέμα του Β"));
        }
    }

    // A delete of an entry another clerk changed or deleted since it was shown is not carried
    // out: the clerk is told, the entry keeps its departments and files, and may see it as it is.
    void concurrentDelete_data() { conflictRows("changed, leave it"); }
    void concurrentDelete() {
        QFETCH(QString, other);
        QFETCH(int, answer);
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        const QString id = conflictEntry();
        QVERIFY(!id.isEmpty());
        // A stored file, which the refused delete must not remove.
        QVERIFY(
            exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, MODUSER) VALUES (%1, '/f.pdf', 1)")
                     .arg(id)));
        QVERIFY(showEntry(*form, id));
        // The other clerk acts after the entry was shown and before the delete.
        QVERIFY(db.openAnother()->Execute(otherClerkSql(other, id)));
        // Yes answers the delete question; the second answer goes to the box about the other
        // clerk.
        MsgBoxHook::QueueAnswer(vb::vbYes);
        MsgBoxHook::QueueAnswer(answer);
        form->key("del");
        QCOMPARE(MsgBoxHook::Log().size(), 2);
        const MsgBoxHook::Shown box = MsgBoxHook::Log().at(1);
        if (other == QLatin1String("change")) {
            // A changed entry asks whether to see it; Yes shows clerk 2's subject and No keeps the
            // old one on the page.
            QCOMPARE(box.prompt, clsDBForm::DeleteConflictQuestion());
            QCOMPARE(box.buttonSet(), int(vb::vbYesNo));
            QCOMPARE(scalar(QStringLiteral("SELECT MODFLAG FROM PROTOCOL WHERE ID=") + id),
                     QStringLiteral("M"));
            QCOMPARE(BoundControl::Value(form->tbEdit[9]).toString(),
                     answer == vb::vbYes ? QStringLiteral("Θέμα του Β") : QStringLiteral("Θέμα"));
        } else {
            QVERIFY2(box.prompt.contains(clsDBForm::DeletedMessage()), qPrintable(box.prompt));
            // A deleted entry is reported with a critical box.
            QCOMPARE(box.icon(), int(vb::vbCritical));
        }
        // Nothing of the refused delete was written.
        QCOMPARE(scalar(QStringLiteral("SELECT MODUSER FROM PROTOCOL WHERE ID=") + id), QStringLiteral("2"));
        QCOMPARE(rows(QStringLiteral("R_YPEYTH"), QStringLiteral("PR_ID=") + id), 1);
        QCOMPARE(rows(QStringLiteral("PROT_FILES"), QStringLiteral("PR_ID=") + id), 1);
        // The refused delete leaves no transaction open on the connection.
        QVERIFY(!gConn->InTransaction());
    }

    // The open-file key follows the document files listed; a file added and removed again in one
    // edit leaves the stored ones alone; an entry without departments leaves no current item.
    void recordPageStates_data() { TestDatabase::addBackendRows(); }
    void recordPageStates() {
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        const QString withAll = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Α"));
        const QString bare = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Β"));
        // withAll has a department and a stored file; bare has only an attachment.
        QVERIFY(exec(QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(withAll, m_dept["T2"])));
        QVERIFY(exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, MODUSER) VALUES (%1, '/kept.pdf', 1)")
                         .arg(withAll)));
        QVERIFY(exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, FILETYPE, MODUSER) VALUES (%1, 'Σ', 'SYN', 1)")
                         .arg(bare)));

        QVERIFY(showEntry(*form, withAll));
        // An entry with departments leaves a current item in the list, and button 1 is enabled for
        // its stored file.
        QVERIFY(form->lstEdit[0]->currentRow() >= 0);
        QVERIFY(form->cmdEdit[1]->isEnabled());
        QVERIFY(showEntry(*form, bare));
        for (int l = 0; l < 2; ++l) QCOMPARE(form->lstEdit[l]->currentRow(), -1);
        QVERIFY(!form->cmdEdit[1]->isEnabled());  // an attachment is no file to open

        // A new entry has no file, so button 1 is disabled until a file is added and again after
        // it is removed.
        form->key("add");
        QVERIFY(!form->cmdEdit[1]->isEnabled());
        addFile(*form, docFile(QStringLiteral("/n.pdf")));
        QVERIFY(form->cmdEdit[1]->isEnabled());
        MsgBoxHook::QueueAnswer(vb::vbYes);
        form->cmdEdit_Click(11);
        QVERIFY(!form->cmdEdit[1]->isEnabled());
        form->key("cancel");

        QVERIFY(showEntry(*form, withAll));
        // The IDs of the stored files before the edit.
        const QStringList storedIds = form->FileIds();
        form->key("edit");
        QVERIFY(form->cmdEdit[1]->isEnabled());
        addFile(*form, docFile(QStringLiteral("/just-added.pdf")));
        MsgBoxHook::QueueAnswer(vb::vbYes);
        // The just-added file is the current one, so button 11 removes it and not "/kept.pdf".
        form->cmdEdit_Click(11);  // the just-added one is current
        QCOMPARE(items(form->cmbEdit[2]), QStringList{QStringLiteral("/kept.pdf")});
        // Adding a file and removing it again leaves the stored files' IDs as they were.
        QCOMPARE(form->FileIds(), storedIds);
        // After the save only "/kept.pdf" is stored.
        form->key("save");
        QVERIFY(!form->f().Editing());
        QCOMPARE(column(QStringLiteral("SELECT FILENAME FROM PROT_FILES WHERE PR_ID=") + withAll),
                 QStringList{QStringLiteral("/kept.pdf")});
    }

    // A stored department link that stays selected is neither deleted nor inserted again.
    void storedLinkUntouched() {
        // SQLite only, because the triggers below are written in its syntax.
        TestDatabase db(Backend::SQLite);
        QVERIFY(db.ok());
        QVERIFY(createRegister(db));
        // The incoming right is needed for department changes to be stored at all.
        auto form = open(db, kIncoming);
        QVERIFY(form);
        const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Θέμα"));
        QVERIFY(exec(QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(id, m_dept["T1"])));
        // The triggers write "-ID" for each deleted R_YPEYTH row and "+ID" for each inserted one.
        QVERIFY(exec(QStringLiteral("CREATE TABLE LINK_LOG (WHAT TEXT)")));
        QVERIFY(exec(QStringLiteral("CREATE TRIGGER LOG_DEL AFTER DELETE ON R_YPEYTH BEGIN"
                                    " INSERT INTO LINK_LOG VALUES ('-' || OLD.TM_ID); END")));
        QVERIFY(exec(QStringLiteral("CREATE TRIGGER LOG_INS AFTER INSERT ON R_YPEYTH BEGIN"
                                    " INSERT INTO LINK_LOG VALUES ('+' || NEW.TM_ID); END")));
        QVERIFY(showEntry(*form, id));
        form->key("edit");
        deptItem(form->lstEdit[0], m_dept["T3"])->setSelected(true);
        form->key("save");
        QVERIFY(!form->f().Editing());
        // Adding T3 must log only "+T3": the stored T1 link is neither deleted nor inserted again.
        QCOMPARE(column(QStringLiteral("SELECT WHAT FROM LINK_LOG")), QStringList{u'+' + m_dept["T3"]});
    }

    // A copy is a new entry: its own number, MODUSER, the new entry's duplicate warning, and the
    // departments, files and attachments it shows, stored as its own rows.
    void copyEntry_data() { TestDatabase::addBackendRows(); }
    void copyEntry() {
        TEST_REGISTER(db);
        auto form = open(db, kEdit);
        QVERIFY(form);
        // The source has incoming number "77", one responsible department, one copy, one file and
        // one attachment.
        const QString source = insertEntry(m_today, QStringLiteral("Δήμος"), QStringLiteral("77"), QStringLiteral("Θέμα"));
        QVERIFY(exec(QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(source, m_dept["T1"])));
        QVERIFY(exec(QStringLiteral("INSERT INTO R_ANTIGRAFA (PR_ID, TM_ID) VALUES (%1, %2)").arg(source, m_dept["T2"])));
        QVERIFY(exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, MODUSER) VALUES (%1, '/f.pdf', 1)")
                         .arg(source)));
        QVERIFY(exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, FILETYPE, MODUSER) VALUES (%1, 'Σ', 'SYN', 1)")
                         .arg(source)));
        const auto filesOf = [](const QString& id) {
            return column(QStringLiteral("SELECT FILENAME FROM PROT_FILES WHERE PR_ID=%1 ORDER BY FILENAME").arg(id));
        };
        QVERIFY(showEntry(*form, source));
        // "copy" begins an edit of a new entry that shows the source's file.
        form->key("copy");
        QVERIFY(form->f().Editing());
        QCOMPARE(items(form->cmbEdit[2]), QStringList{QStringLiteral("/f.pdf")});
        // Yes answers the duplicate warning, since the copy has the source's incoming number and
        // sender.
        MsgBoxHook::QueueAnswer(vb::vbYes);
        form->key("save");
        QVERIFY(!form->f().Editing());
        QCOMPARE(MsgBoxHook::Log().size(), 2);
        // Two boxes: the warning naming the incoming number and the sender, then the saved number,
        // 2.
        QVERIFY(MsgBoxHook::Log().first().prompt.startsWith(QStringLiteral("Εισερχ. Πρωτόκολλο: '77'/Από: 'Δήμος'")));
        const QString copy = form->f().CurrentKey().toString();
        QVERIFY(copy != source);
        QCOMPARE(MsgBoxHook::Log().at(1).prompt, kSaved + QStringLiteral("2"));
        QCOMPARE(scalar(QStringLiteral("SELECT PROT_AA FROM PROTOCOL WHERE ID=") + copy), QStringLiteral("2"));
        // The copy carries the session user and the 'N' mark of a new entry.
        QCOMPARE(scalar(QStringLiteral("SELECT MODUSER FROM PROTOCOL WHERE ID=") + copy), QString::number(kUserId));
        QCOMPARE(scalar(QStringLiteral("SELECT MODFLAG FROM PROTOCOL WHERE ID=") + copy), QStringLiteral("N"));
        QCOMPARE(column(QStringLiteral("SELECT TM_ID FROM R_YPEYTH WHERE PR_ID=") + copy), QStringList{m_dept["T1"]});
        QCOMPARE(column(QStringLiteral("SELECT TM_ID FROM R_ANTIGRAFA WHERE PR_ID=") + copy), QStringList{m_dept["T2"]});
        // The copy's file and attachment are rows of its own.
        QCOMPARE(filesOf(copy), (QStringList{QStringLiteral("/f.pdf"), QStringLiteral("Σ")}));
        // The source keeps its own rows.
        QCOMPARE(filesOf(source), (QStringList{QStringLiteral("/f.pdf"), QStringLiteral("Σ")}));
        QCOMPARE(rows(QStringLiteral("R_YPEYTH"), QStringLiteral("PR_ID=") + source), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT MODFLAG FROM PROTOCOL WHERE ID=") + source), QStringLiteral("N"));
    }

    // Removing a stored file or attachment asks first; the same name added again is a new row.
    void removeStoredItem_data() {
        QTest::addColumn<QString>("backend");
        // attachment chooses which kind is removed; answer is the reply to the removal question.
        QTest::addColumn<bool>("attachment");
        QTest::addColumn<int>("answer");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            for (const bool attachment : {false, true}) {
                const QString kind = tag + (attachment ? " attachment " : " file ");
                QTest::newRow(qPrintable(kind + "yes")) << tag << attachment << int(vb::vbYes);
                QTest::newRow(qPrintable(kind + "no")) << tag << attachment << int(vb::vbNo);
                QTest::newRow(qPrintable(kind + "cancel")) << tag << attachment << int(vb::vbCancel);
            }
        }
    }
    void removeStoredItem() {
        QFETCH(bool, attachment);
        QFETCH(int, answer);
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Θέμα"));
        // One stored item of the other kind, which must stay as it is.
        QVERIFY(exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, FILETYPE, MODUSER) VALUES "
                                    "(%1, '/d/f.pdf', %2, 1), (%1, 'Άλλο', %3, 1)")
                         .arg(id, attachment ? QStringLiteral("'SYN'") : QStringLiteral("NULL"),
                              attachment ? QStringLiteral("NULL") : QStringLiteral("'SYN'"))));
        // Picks the rows of the tested kind only: 'SYN' for attachments, NULL for files.
        const QString kindCond =
            attachment ? QStringLiteral(" AND FILETYPE='SYN'") : QStringLiteral(" AND FILETYPE IS NULL");
        // The F_IDs before the edit, to tell a kept row from a new one.
        const QString oldId = scalar(QStringLiteral("SELECT F_ID FROM PROT_FILES WHERE FILENAME='/d/f.pdf'"));
        const QString otherId = scalar(QStringLiteral("SELECT F_ID FROM PROT_FILES WHERE FILENAME='Άλλο'"));
        QVERIFY(showEntry(*form, id));
        const int combo = attachment ? 3 : 2;
        QCOMPARE(items(form->cmbEdit[combo]), QStringList{QStringLiteral("/d/f.pdf")});
        form->key("edit");
        // With the delete right the remove button is enabled in an edit.
        QVERIFY(form->cmdEdit[11]->isEnabled());
        MsgBoxHook::QueueAnswer(answer);
        // Button 5 removes the current attachment and button 11 the current file.
        form->cmdEdit_Click(attachment ? 5 : 11);
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        const MsgBoxHook::Shown box = MsgBoxHook::Log().first();
        // The question names the item and ends with " ;", with Yes, No and Cancel and the question
        // icon.
        QCOMPARE(box.prompt, (attachment ? QStringLiteral("Σίγουρα να αφαιρεθεί το συνημμένο: ")
                                         : QStringLiteral("Σίγουρα να αφαιρεθεί το αρχείο: ")) +
                                 QStringLiteral("/d/f.pdf ;"));
        QCOMPARE(box.buttonSet(), int(vb::vbYesNoCancel));
        QCOMPARE(box.icon(), int(vb::vbQuestion));
        MsgBoxHook::Clear();
        // Only Yes removes; No and Cancel keep the item and its count.
        const bool removed = answer == vb::vbYes;
        QCOMPARE(form->cmbEdit[combo]->count(), removed ? 0 : 1);
        QCOMPARE(form->lblFilesCnt[combo]->text(), removed ? QStringLiteral("[0]") : QStringLiteral("[1]"));
        // After a removal the same name is added again, as text for an attachment or through the
        // Open box for a file.
        if (removed && attachment) {
            form->cmbEdit[3]->setEditText(QStringLiteral("/d/f.pdf"));
            form->cmdEdit_Click(7);
        } else if (removed) {
            addFile(*form, docFile(QStringLiteral("/d/f.pdf")));
        }
        QVERIFY(prompts().isEmpty());
        form->key("save");
        QVERIFY(!form->f().Editing());
        QVERIFY2(criticalBoxes().isEmpty(), qPrintable(criticalBoxes().join(u'|')));
        const QStringList ids =
            column(QStringLiteral("SELECT F_ID FROM PROT_FILES WHERE PR_ID=") + id + kindCond);
        // One row of the kind either way; it keeps its old F_ID only when nothing was removed, so
        // a name added again is a new row.
        QCOMPARE(ids.size(), 1);
        QCOMPARE(ids.first() == oldId, !removed);
        QCOMPARE(column(QStringLiteral("SELECT FILENAME FROM PROT_FILES WHERE PR_ID=") + id + kindCond),
                 QStringList{QStringLiteral("/d/f.pdf")});
        // The item of the other kind was never touched.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM PROT_FILES WHERE F_ID=") + otherId),
                 QStringLiteral("1"));
    }

    // The remove key of the files is offered in an edit only with the delete right.
    void removeNeedsDeleteRight_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<long>("auth");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            // kIncoming lacks the delete right and kAll has it.
            QTest::newRow(qPrintable(tag + " without")) << tag << kIncoming;
            QTest::newRow(qPrintable(tag + " with")) << tag << kAll;
        }
    }
    void removeNeedsDeleteRight() {
        QFETCH(long, auth);
        TEST_REGISTER(db);
        auto form = open(db, auth);
        QVERIFY(form);
        const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Θέμα"));
        QVERIFY(showEntry(*form, id));
        // In view the remove button is always disabled.
        QVERIFY(!form->cmdEdit[11]->isEnabled());
        for (const char* action : {"edit", "add"}) {
            form->key(action);
            QVERIFY(form->f().Editing());
            // In an edit or a new entry, remove needs the delete right while adding a file (button
            // 6) does not.
            QCOMPARE(form->cmdEdit[11]->isEnabled(), bool(auth & Rights::ProtocolDelete));
            QVERIFY(form->cmdEdit[6]->isEnabled());
            form->key("cancel");
        }
    }

    // The duplicate warning before a save, and its answers.
    void duplicateWarning_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("warns");
        // Each situation with the answer queued (0 means none) and whether a warning is expected.
        const QList<std::tuple<const char*, int, bool>> cases{
            {"new same incoming number", vb::vbYes, true},
            {"new same incoming number", vb::vbNo, true},
            {"new same incoming number", vb::vbCancel, true},
            {"new same incoming number other sender", 0, false},
            {"new same incoming number other year", 0, false},
            {"update to another entry's number", vb::vbNo, true},
            {"update unchanged", 0, false},
            {"new no number same subject", vb::vbNo, true},
            {"new no number other day", 0, false},
            {"update no number same subject", 0, false},
        };
        // Rows are tagged "<backend> <situation> <answer>", since a situation is repeated with
        // different answers.
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& [situation, answer, warns] : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3")
                                             .arg(TestDatabase::backendTag(b), QLatin1String(situation))
                                             .arg(answer)))
                    << TestDatabase::backendTag(b) << QString::fromLatin1(situation) << answer << warns;
    }
    void duplicateWarning() {
        QFETCH(QString, situation);
        QFETCH(int, answer);
        QFETCH(bool, warns);
        TEST_REGISTER(db);
        auto form = open(db, kIncoming);
        QVERIFY(form);
        // A sender with a quote and an ampersand, to check that the lookup and the prompt quote
        // it.
        const QString sender = QStringLiteral("O'Neil & Σία");
        // The entry to match: this year, this sender, incoming number "12/2026".
        const QString stored =
            insertEntry(m_today, sender, QStringLiteral("12/2026"), QStringLiteral("Αίτηση"));
        // Last year's entry "Άλλος"/"77": a match only if the year is ignored.
        insertEntry(m_today.addYears(-1), QStringLiteral("Άλλος"), QStringLiteral("77"),
                    QStringLiteral("Παλιό"));
        const QString third =
            insertEntry(m_today, QStringLiteral("Τρίτος"), QStringLiteral("99"), QStringLiteral("Τρίτο"));
        // An entry with no incoming number, matched by sender, subject and day instead.
        const QString noNumber = insertEntry(m_today, sender, QString(), QStringLiteral("Χωρίς αριθμό"));
        const int before = rows(QStringLiteral("PROTOCOL"), QStringLiteral("1=1"));

        // New entries copy the stored one's sender and number, then change one thing per
        // situation.
        bool isNew = situation.startsWith(QLatin1String("new"));
        if (isNew) {
            form->key("add");
            form->setTbText(0, sender);
            form->setTbText(1, QStringLiteral("12/2026"));
            form->setTbText(9, QStringLiteral("Νέο θέμα"));
            if (situation.endsWith(QLatin1String("other sender")))
                form->setTbText(0, QStringLiteral("Κάποιος"));
            if (situation.endsWith(QLatin1String("other year"))) {
                // Sender and number of last year's entry, which must not warn because the year
                // differs.
                form->setTbText(0, QStringLiteral("Άλλος"));
                form->setTbText(1, QStringLiteral("77"));
            }
            // Without a number, the subject of noNumber on the same day must warn.
            if (situation.contains(QLatin1String("no number"))) {
                form->setTbText(1, QString());
                form->setTbText(9, QStringLiteral("Χωρίς αριθμό"));
            }
            // The day before, so a match by subject must not be found.
            if (situation.endsWith(QLatin1String("other day")))
                form->dtEdit[0]->SetValue(m_today.addDays(-1));
        } else if (situation == QLatin1String("update to another entry's number")) {
            // The third entry takes the stored one's sender and number, which must warn.
            QVERIFY(showEntry(*form, third));
            form->key("edit");
            form->setTbText(0, sender);
            form->setTbText(1, QStringLiteral("12/2026"));
        } else if (situation == QLatin1String("update unchanged")) {
            // An entry saved unchanged must not find itself as a duplicate.
            QVERIFY(showEntry(*form, stored));
            form->key("edit");
        } else {
            QVERIFY(showEntry(*form, noNumber));
            form->key("edit");
        }
        // A zero answer queues nothing, since no box is expected.
        if (answer) MsgBoxHook::QueueAnswer(answer);
        form->key("save");

        const QList<MsgBoxHook::Shown> log = MsgBoxHook::Log();
        // The save goes through when there is no warning, or when Yes answers it.
        const bool saved = !warns || answer == vb::vbYes;
        QCOMPARE(form->f().Editing(), !saved);
        QCOMPARE(rows(QStringLiteral("PROTOCOL"), QStringLiteral("1=1")), before + (isNew && saved ? 1 : 0));
        if (!warns) {
            // Without a warning a new entry shows only its number and an edit shows nothing.
            QCOMPARE(log.size(), isNew ? 1 : 0);  // the number of the saved entry, or nothing
            if (isNew) QVERIFY(log.first().prompt.startsWith(kSaved));
            return;
        }
        QVERIFY(!log.isEmpty());
        const MsgBoxHook::Shown box = log.first();
        QCOMPARE(box.buttons, 307);
        // The prompt quotes the incoming number or, without one, the subject.
        QVERIFY2(box.prompt.contains(situation.contains(QLatin1String("no number"))
                                         ? QStringLiteral("'Χωρίς αριθμό'")
                                         : QStringLiteral("'12/2026'")),
                 qPrintable(box.prompt));
        // The sender appears as StrHelper::SqlValue writes it.
        QVERIFY(box.prompt.contains(StrHelper::SqlValue(sender)));
        QVERIFY(
            box.prompt.contains(QStringLiteral(" σε άλλη εγγραφή με AA Πρωτοκόλλου / Ημερομηνία / Θέμα:")));
        QVERIFY(box.prompt.endsWith(QStringLiteral("Να γίνει αποδεκτό;")));
        // The stored entry it found is named by its number, day and subject.
        const QString found = situation.contains(QLatin1String("no number")) ? noNumber : stored;
        // The entry found is named by its PROT_AA, a line break, then its date as dd/MM/yyyy.
        QVERIFY2(
            box.prompt.contains(scalar(QStringLiteral("SELECT PROT_AA FROM PROTOCOL WHERE ID=") + found) +
                                QStringLiteral("\r\n") + m_today.toString(QStringLiteral("dd/MM/yyyy"))),
            qPrintable(box.prompt));
        // A saved entry adds its number's box after the warning.
        QCOMPARE(log.size(), saved ? 2 : 1);
    }

    // Delete marks the entry and drops its links and files; the search lists it again, coloured.
    void deleteEntry_data() { TestDatabase::addBackendRows(); }
    void deleteEntry() {
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        const QString id =
            insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Διαγραφή"));
        // A second entry with its own links and files, which must stay.
        const QString other =
            insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Μένει"));
        QVERIFY(exec(
            QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(id, m_dept["T1"])));
        QVERIFY(exec(
            QStringLiteral("INSERT INTO R_ANTIGRAFA (PR_ID, TM_ID) VALUES (%1, %2)").arg(id, m_dept["T2"])));
        QVERIFY(exec(
            QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(other, m_dept["T1"])));
        for (const QString& pr : {id, other})
            QVERIFY(exec(
                QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, MODUSER) VALUES (%1, '/f.pdf', 1)")
                    .arg(pr)));
        QVERIFY(exec(
            QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, FILETYPE, MODUSER) VALUES (%1, 'Σ', "
                           "'SYN', 1)")
                .arg(id)));
        QVERIFY(showEntry(*form, id));

        MsgBoxHook::QueueAnswer(vb::vbYes);
        form->key("del");
        // The only question is the plain delete question, and no critical box follows.
        QCOMPARE(prompts().value(0), QStringLiteral("Σίγουρα να γίνει η διαγραφή;"));
        QVERIFY2(criticalBoxes().isEmpty(), qPrintable(criticalBoxes().join(u'|')));
        // The row is kept and marked 'D' by the session user.
        QCOMPARE(scalar(QStringLiteral("SELECT MODFLAG FROM PROTOCOL WHERE ID=") + id), QStringLiteral("D"));
        QCOMPARE(scalar(QStringLiteral("SELECT MODUSER FROM PROTOCOL WHERE ID=") + id),
                 QString::number(kUserId));
        // All of the deleted entry's links and files are gone.
        for (const char* table : {"R_YPEYTH", "R_ANTIGRAFA", "PROT_FILES"})
            QCOMPARE(rows(QLatin1String(table), QStringLiteral("PR_ID=") + id), 0);
        // Another entry's links and files stay.
        QCOMPARE(rows(QStringLiteral("R_YPEYTH"), QStringLiteral("PR_ID=") + other), 1);
        QCOMPARE(rows(QStringLiteral("PROT_FILES"), QStringLiteral("PR_ID=") + other), 1);

        // The list statement hides marked entries while a year is set.
        QVERIFY(form->f().ListStatement().contains(QStringLiteral("(P.MODFLAG<>'D')")));
        QCOMPARE(form->f().List()->rowOfKey(id.toLongLong()), -1);
        QVERIFY(form->f().List()->rowOfKey(other.toLongLong()) >= 0);

        // With the year box empty, "list" shows the marked entry too.
        form->txtSearch[1]->clear();
        form->key("list");
        const int row = form->f().List()->rowOfKey(id.toLongLong());
        QVERIFY(row >= 0);
        GridModel* grid = form->f().Grid();
        // A deleted entry's cells in column 1 are coloured 255,200,200; the other entry's have no
        // background.
        QCOMPARE(grid->data(grid->index(row, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 200));
        const int kept = form->f().List()->rowOfKey(other.toLongLong());
        QVERIFY(!grid->data(grid->index(kept, 1), Qt::BackgroundRole).isValid());
    }

    // The search statement and condition the search page's boxes make.
    void searchCondition_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        // where is the expected gSearchWhere, with %T1 replaced by T1's ID before the comparison.
        QTest::addColumn<QString>("where");  // %T1 stands for the department's ID
        // Box 10 is the responsible department, 11 the copy department and 1 the year: unknown
        // codes give no condition, codes are matched in any case ("t1"), a year of letters gives
        // ETOS=0, "2025x" gives ETOS=2025, and blanks give nothing.
        const QList<std::tuple<const char*, int, const char*, const char*>> cases{
            {"all empty", -1, "", ""},
            {"unknown department", 10, "ZZ", ""},
            {"unknown copy department", 11, "ZZ", ""},
            {"known department", 10, "T1", "P.ID in (select PR_ID FROM R_YPEYTH WHERE TM_ID IN (%T1))"},
            {"known copy department", 11, "t1",
             "P.ID in (select PR_ID FROM R_ANTIGRAFA WHERE TM_ID IN (%T1))"},
            {"year letters", 1, "abc", "ETOS=0"},
            {"year with letter", 1, "2025x", "ETOS=2025"},
            {"year blank", 1, "   ", ""},
        };
        // Each case on each backend.
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& [name, box, text, where] : cases)
                QTest::newRow(qPrintable(TestDatabase::backendTag(b) + ' ' + name))
                    << TestDatabase::backendTag(b) << box << QString::fromLatin1(text)
                    << QString::fromLatin1(where);
    }
    void searchCondition() {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QString, where);
        TEST_REGISTER(db);
        auto form = open(db, kEdit);
        QVERIFY(form);
        // The year box is emptied first, so only the case's box makes a condition.
        form->txtSearch[1]->clear();
        if (box >= 0) form->txtSearch[box]->setText(text);
        form->key("list");
        where.replace(QLatin1String("%T1"), m_dept["T1"]);
        QCOMPARE(gSearchWhere, where);
        // The fixed statement with the joins that read both type codes; the WHERE is added only
        // for a non-empty condition.
        QString statement = QStringLiteral(
            "SELECT P.*, EIS.CODE as EIS_TYPOS_CODE, EX.CODE as EX_TYPOS_CODE  FROM PROTOCOL P LEFT JOIN "
            "L_TYPOI EIS ON "
            "EIS.ID = P.EIS_TYPOS_ID LEFT JOIN L_TYPOI EX ON EX.ID = P.EX_TYPOS_ID");
        if (!where.isEmpty()) statement += QStringLiteral(" WHERE ") + where;
        QCOMPARE(form->f().ListStatement(), statement);
        QVERIFY(form->f().List()->IsOpen());
        QVERIFY(criticalBoxes().isEmpty());
        // A search ends on the list page.
        QCOMPARE(form->tabA->currentIndex(), int(clsDBForm::ListPage));
    }

    // The searches list the right entries.
    void searchLists_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");  // subjects
        // Each kind lists its subjects; "department, codes not read" is the department search with
        // the departments' read made to fail.
        const QList<std::pair<const char*, QStringList>> cases{
            {"date range", {"Δεύτερη", "Τρίτη"}}, {"one day", {"Τρίτη"}},
            {"department", {"Δεύτερη"}},          {"type", {"Πρώτη"}},
            {"department, codes not read", {"Δεύτερη"}},
            {"subject contains", {"Τρίτη"}},
        };
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& [kind, expected] : cases)
                QTest::newRow(qPrintable(TestDatabase::backendTag(b) + ' ' + kind))
                    << TestDatabase::backendTag(b) << QString::fromLatin1(kind) << expected;
    }
    void searchLists() {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        TEST_REGISTER(db);
        auto form = open(db, kEdit);
        QVERIFY(form);
        // Four entries on consecutive days from 10 March 2024.
        const QDate d1(2024, 3, 10);
        insertEntry(d1, QStringLiteral("Α"), QString(), QStringLiteral("Πρώτη"));
        const QString second =
            insertEntry(d1.addDays(1), QStringLiteral("Β"), QString(), QStringLiteral("Δεύτερη"));
        insertEntry(d1.addDays(2), QStringLiteral("Γ"), QString(), QStringLiteral("Τρίτη θέση"));
        insertEntry(d1.addDays(3), QStringLiteral("Δ"), QString(), QStringLiteral("Τέταρτη"));
        // Only the first entry has the FAX type, and only the second is in T2.
        QVERIFY(exec(QStringLiteral("UPDATE PROTOCOL SET EIS_TYPOS_ID=%1 WHERE THEMA='Πρώτη'")
                         .arg(scalar(QStringLiteral("SELECT ID FROM L_TYPOI WHERE CODE='FAX'")))));
        QVERIFY(exec(
            QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(second, m_dept["T2"])));
        // The third entry's subject is stored as "Τρίτη θέση".
        expected.replaceInStrings(QStringLiteral("Τρίτη"), QStringLiteral("Τρίτη θέση"));

        // "clear" first, then the year box is emptied, so every entry is a candidate.
        form->key("clear");
        form->txtSearch[1]->clear();
        if (kind == QLatin1String("date range")) {
            // From the 11th to the 12th: the second and third entries.
            form->dtSearch[0]->SetValue(d1.addDays(1));
            form->dtSearch[1]->SetValue(d1.addDays(2));
        } else if (kind == QLatin1String("one day")) {
            form->dtSearch[0]->SetValue(d1.addDays(2));
            form->dtSearch[1]->SetValue(d1.addDays(2));
        } else if (kind.startsWith(QLatin1String("department"))) {
            form->txtSearch[10]->setText(QStringLiteral("T2"));
            // The departments' read fails, the connection kept.
            if (kind != QLatin1String("department"))
                gConn->InjectFault(1, Connection::Fault::FailStatement, Connection::Point::Statement);
        } else if (kind == QLatin1String("type")) {
            // Lower-case "fax" finds the FAX code.
            form->txtSearch[3]->setText(QStringLiteral("fax"));
        } else {
            // Capitals find "Τρίτη θέση" by a piece of its subject.
            form->txtSearch[12]->setText(QStringLiteral("ΤΡΙΤΗ"));
        }
        form->key("list");
        QVERIFY2(criticalBoxes().isEmpty(), qPrintable(criticalBoxes().join(u'|')));
        QStringList listed;
        const auto list = form->f().List();
        // The subjects are read from the list by field name and compared as sorted lists.
        const int thema = list->fieldIndex(QStringLiteral("THEMA"));
        for (int r = 0; r < list->rowCount(); ++r) listed << list->value(r, thema).toString();
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
    }

    // Every search lists the same entries in the same order whether it goes through the text
    // index, asks departments entry by entry or orders a date range so that no index is walked,
    // as the plain statement (a LIKE on every entry, the linked ids gathered, PROT_AA's order):
    // years that meet, entries in several departments, Greek case, accents and final sigma, and
    // pieces of one or two characters (whole texts, at a text's end) or typed with wildcards, quotes
    // and the escape character.
    void searchesKeepRowsAndOrder_data() {
        QTest::addColumn<QString>("backend");
        // Boxes below 100 are search text boxes; 100 and 102 stand for the date pairs
        // dtSearch[0..1] and dtSearch[2..3], typed as "from to year".
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        // shape is text the fast statement or its ORDER BY must contain; empty means neither text
        // index nor the "PROT_AA+0" order.
        QTest::addColumn<QString>("shape");  // what the fast statement must show
        // index is the index SQLite's plan must name; only SQLite rows carry it.
        QTest::addColumn<QString>("index");  // the index SQLite's plan must read, when it matters
        // grams: PostgreSQL narrows the search by its grams index (a piece of one or two letters).
        const QList<std::tuple<const char*, int, const char*, const char*, const char*, bool>> cases{
            {"word, capitals", 12, "ΔΙΑΓΩΝΙΣΜΟΣ", "PROTOCOL_FOLDS", "", false},
            {"word, accent and final sigma", 12, "διαγωνισμός", "PROTOCOL_FOLDS", "", false},
            {"inner piece", 12, "γωνισμ", "PROTOCOL_FOLDS", "", false},
            {"two pieces", 12, "ζητημα,ΟΔΟΣ", "PROTOCOL_FOLDS", "", false},
            {"absent word", 12, "ανύπαρκτος", "PROTOCOL_FOLDS", "", false},
            {"two letters, a whole text", 12, "ερ", "PROTOCOL_FOLDS", "", true},
            {"one letter, a whole text", 12, "ω", "PROTOCOL_FOLDS", "", true},
            {"two letters at the end", 12, "ΦΨ", "PROTOCOL_FOLDS", "", true},
            {"one letter at the end, accent", 12, "ψ", "PROTOCOL_FOLDS", "", true},
            {"final sigma", 12, "ς", "PROTOCOL_FOLDS", "", true},
            {"two letters, accent", 12, "ΌΣ", "PROTOCOL_FOLDS", "", true},
            {"two letters, absent", 12, "ξξ", "PROTOCOL_FOLDS", "", true},
            {"short and long words", 12, "ω,ψ,θαυ", "PROTOCOL_FOLDS", "", true},
            {"short, quote", 12, "'ρ", "PROTOCOL_FOLDS", "", true},
            {"short, escape character", 12, "!θ", "PROTOCOL_FOLDS", "", true},
            {"short, underscore", 12, "_", "PROTOCOL_FOLDS", "", true},
            {"short, percent", 12, "%", "PROTOCOL_FOLDS", "", true},
            {"short, begins with", 12, "[αρχ]ζ", "PROTOCOL_FOLDS", "", true},
            {"short, folds longer", 12, "Æs", "PROTOCOL_FOLDS", "", true},
            {"short, folds into the escape", 12, "¡", "PROTOCOL_FOLDS", "", false},
            {"short, not equal", 12, "<>ερ", "", "", false},
            {"percent", 12, "50%", "PROTOCOL_FOLDS", "", false},
            {"percent, short", 12, "0%", "PROTOCOL_FOLDS", "", true},
            {"percent before a digit", 12, "50%1", "PROTOCOL_FOLDS", "", false},
            {"percent in a word", 12, "50% εκπ", "PROTOCOL_FOLDS", "", false},
            {"underscore", 12, "α_β", "PROTOCOL_FOLDS", "", false},
            {"quote", 12, "Ο'ΡΙΛ", "PROTOCOL_FOLDS", "", false},
            {"escape character", 12, "!!θαυ", "PROTOCOL_FOLDS", "", false},
            {"begins with", 12, "[αρχ]ζητ", "PROTOCOL_FOLDS", "", false},
            {"not equal", 12, "<>ζήτημα", "", "", false},
            {"sender", 2, "αθην", "PROTOCOL_FOLDS", "", false},
            {"department", 10, "T2", "EXISTS", "", false},
            {"departments", 10, "T1,T2", "EXISTS", "", false},
            {"copy department", 11, "T1", "EXISTS", "", false},
            {"December", 100, "2024-12-01 2024-12-31", "PROT_AA+0", "", false},
            {"December of the year", 100, "2024-12-01 2024-12-31 2024", "PROT_AA+0", "IX_PROTOCOL_HMEROM", false},
            {"from December of the last year", 100, "2025-12-01", "PROT_AA+0", "", false},
            {"new year", 100, "2024-12-31 2025-01-01", "", "", false},
            {"whole year", 100, "2024-01-01 2024-12-31", "", "", false},
            {"whole year of the year", 100, "2024-01-01 2024-12-31 2024", "", "UX_PROTOCOL_ETOS_AA", false},
            {"years", 100, "2023-12-01 2025-06-30", "", "IX_PROTOCOL_PROT_AA", false},
            {"late in an earlier year", 100, "2024-06-01 2024-12-31 2025", "PROT_AA+0", "", false},
            {"incoming date", 102, "2024-06-01 2024-12-31", "PROT_AA+0", "", false},
            {"incoming date of the year", 102, "2024-06-01 2024-12-31 2024", "PROT_AA+0", "IX_PROTOCOL_HMER_EIS", false},
            {"incoming date, years", 102, "2023-12-01 2025-06-30", "", "IX_PROTOCOL_HMER_EIS", false},
        };
        // PostgreSQL rows swap the PROTOCOL_FOLDS shape for "public.greek_grams(P." when grams is
        // set, and for no shape otherwise.
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& [name, box, typed, shape, index, grams] : cases) {
                // PostgreSQL has its own indexes for the texts.
                QString expected = QString::fromUtf8(shape);
                if (b == Backend::PostgreSQL && expected == QLatin1String("PROTOCOL_FOLDS"))
                    expected = grams ? QStringLiteral("public.greek_grams(P.") : QString();
                QTest::newRow(qPrintable(TestDatabase::backendTag(b) + ' ' + name))
                    << TestDatabase::backendTag(b) << box << QString::fromUtf8(typed) << expected
                    << (b == Backend::SQLite ? QString::fromLatin1(index) : QString());
            }
    }
    void searchesKeepRowsAndOrder() {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, shape);
        TEST_REGISTER(db);
        auto form = open(db, kEdit);
        QVERIFY(form);
        // Fifteen entries across three years, with capitals, accents, final sigma, wildcards,
        // quotes, the escape character, very short subjects and two empty ones.
        const QList<std::pair<QDate, const char*>> entries{
            {{2023, 12, 31}, "ΔΙΑΓΩΝΙΣΜΟΣ ΟΔΟΣ"}, {{2024, 1, 1}, "διαγωνισμός υλικών"},
            {{2024, 6, 15}, "Διαγωνισμος 50% έκπτωση"}, {{2024, 12, 1}, "ζήτημα α_β και αxβ"},
            {{2024, 12, 31}, "Ο'Ρίλι! θαυμάσιο"}, {{2025, 1, 1}, "οδός ΖΗΤΗΜΑΤΟΣ"},
            {{2024, 12, 15}, "ερ"}, {{2025, 12, 15}, ""}, {{2024, 1, 1}, "διαγωνισμοσ"},
            {{2024, 12, 20}, "!θαυμαστικό"}, {{2024, 3, 1}, "Ω"}, {{2024, 3, 2}, "απόφαση ΦΨ"},
            {{2024, 3, 3}, "ευχαριστώ ψ́"}, {{2024, 3, 4}, ""},     {{2024, 3, 5}, "Cæsar 10%"},
        };
        QStringList ids;
        for (const auto& [day, thema] : entries)
            ids << insertEntry(day, QStringLiteral("Δήμος Αθηναίων"), QString(), QString::fromUtf8(thema));
        // An entry numbered out of its date's order, one without a subject, and one in 2024
        // numbered as 2025's.
        QVERIFY(exec(QStringLiteral("UPDATE PROTOCOL SET PROT_AA = 100 WHERE ID = %1").arg(ids.at(3))));
        QVERIFY(exec(QStringLiteral("UPDATE PROTOCOL SET THEMA = NULL WHERE ID = %1").arg(ids.at(7))));
        QVERIFY(exec(QStringLiteral("UPDATE PROTOCOL SET ETOS = 2025 WHERE ID = %1").arg(ids.at(4))));
        // Every entry gets one department, T2 for even positions and T1 for odd ones; every third
        // also gets the other one, and every even one a copy to T1: entry 0 is in T2 and T1 with a
        // copy, entry 1 only in T1, and entry 3 in T1 and T2.
        for (int i = 0; i < ids.size(); ++i) {
            const QString dept = m_dept[i % 2 ? "T1" : "T2"];
            QVERIFY(exec(QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)").arg(ids.at(i), dept)));
            if (i % 3 == 0)
                QVERIFY(exec(QStringLiteral("INSERT INTO R_YPEYTH (PR_ID, TM_ID) VALUES (%1, %2)")
                                 .arg(ids.at(i), m_dept["T1"] == dept ? m_dept["T2"] : m_dept["T1"])));
            if (i % 2 == 0)
                QVERIFY(exec(QStringLiteral("INSERT INTO R_ANTIGRAFA (PR_ID, TM_ID) VALUES (%1, %2)")
                                 .arg(ids.at(i), m_dept["T1"])));
        }

        // Runs one search and returns the listed keys, the statement and its order.
        const auto search = [&](bool fast) {
            form->key("clear");
            form->txtSearch[1]->clear();
            if (box < 100) {
                form->txtSearch[box]->setText(typed);
            } else {
                // Date cases give one or two ISO dates and an optional year, split at blanks.
                const QStringList parts = typed.split(u' ');
                form->dtSearch[box - 100]->SetValue(QDate::fromString(parts.at(0), Qt::ISODate));
                if (parts.size() > 1) form->dtSearch[box - 99]->SetValue(QDate::fromString(parts.at(1), Qt::ISODate));
                if (parts.size() > 2) form->txtSearch[1]->setText(parts.at(2));
            }
            // The fast search sets ManyDepartmentLinks to 1 and supplies a probe that runs its SQL
            // on the session's database and returns the first value, or nothing when the query
            // fails or has no row; the plain search sets 1000000 and an empty probe.
            frmProtocol::ManyDepartmentLinks = fast ? 1 : 1000000;
            const auto probe = fast ? SqlDialect::ValueProbe([](const QString& sql) -> std::optional<QVariant> {
                QSqlQuery q(gConn->database());
                if (!q.exec(sql) || !q.next()) return std::nullopt;
                return q.value(0);
            })
                                    : SqlDialect::ValueProbe();
            SqlDialect::setValueProbe(probe);
            form->key("list");
            // The setting is put back to 10000 after each search.
            frmProtocol::ManyDepartmentLinks = 10000;
            QStringList keys;
            const auto list = form->f().List();
            for (int r = 0; r < list->rowCount(); ++r) keys << list->key(r).toString();
            return std::make_tuple(keys, list->Statement(), list->Order());
        };
        // Both searches run on the same register, the fast one first.
        const auto [fast, fastSql, fastOrder] = search(true);
        const auto [unused, plainSql, unusedOrder] = search(false);
        QVERIFY2(criticalBoxes().isEmpty(), qPrintable(criticalBoxes().join(u'|')));
        // The plain statement must use none of the fast forms.
        QVERIFY(!plainSql.contains(QLatin1String("PROTOCOL_FOLDS")) && !plainSql.contains(QLatin1String("EXISTS")) &&
                !plainSql.contains(QLatin1String("greek_grams")));
        // The plain search's rows, put in PROT_AA then ID order, are the reference.
        const QStringList plain =
            column(QStringLiteral("SELECT ID FROM (%1) q ORDER BY PROT_AA, ID").arg(plainSql));
        // The fast statement must show its shape, or, without one, use neither text index and
        // order by PROT_AA.
        if (shape.isEmpty())
            QVERIFY2(!fastSql.contains(QLatin1String("PROTOCOL_FOLDS")) && !fastSql.contains(QLatin1String("greek_grams")) &&
                         fastOrder == QLatin1String("PROT_AA"),
                     qPrintable(fastSql));
        else
            QVERIFY2(QString(fastSql + ' ' + fastOrder).contains(shape), qPrintable(fastSql + " ORDER BY " + fastOrder));
        // The same keys in the same order.
        QCOMPARE(fast, plain);
        // SQLite keeps no figures of the register's dates, so the statement's text must steer it.
        QFETCH(QString, index);
        if (!index.isEmpty()) {
            // Column 3 of EXPLAIN QUERY PLAN is the plan's text, read for the fast statement
            // limited to 100 rows in its own order.
            const QStringList plan = column(
                QStringLiteral("EXPLAIN QUERY PLAN SELECT ID FROM (%1) q ORDER BY %2, ID LIMIT 100").arg(fastSql, fastOrder),
                3);
            const QString shown = plan.join(u'\n');
            // The plan must name the expected index as a whole word after " INDEX ".
            QVERIFY2(shown.contains(QRegularExpression(QStringLiteral(" INDEX %1\\b").arg(index))), qPrintable(shown));
        }
    }

    // The search page's type choice fills the code box; "clear" empties the page.
    void searchPageHelpers_data() { TestDatabase::addBackendRows(); }
    void searchPageHelpers() {
        TEST_REGISTER(db);
        auto form = open(db, kEdit);
        QVERIFY(form);
        const auto choose = [&](int combo, int index) {
            form->cmbSearch[combo]->setCurrentIndex(index);
            form->cmbSearch_Click(combo);
        };
        // The type list holds the two seeded types.
        QCOMPARE(form->cmbSearch[0]->count(), 2);  // DOC, FAX
        choose(0, 1);
        // Choosing FAX writes its code; choosing it again adds nothing; choosing DOC then appends
        // it after a comma, giving "FAX,DOC".
        QCOMPARE(form->txtSearch[3]->text(), QStringLiteral("FAX"));
        choose(0, 1);
        QCOMPARE(form->txtSearch[3]->text(), QStringLiteral("FAX"));
        choose(0, 0);
        QCOMPARE(form->txtSearch[3]->text(), QStringLiteral("FAX,DOC"));
        // Item 2 of the department list writes "T3" into box 10.
        choose(2, 2);
        QCOMPARE(form->txtSearch[10]->text(), QStringLiteral("T3"));

        // The sender picker adds its choice to the comma list once.
        for (int round = 0; round < 2; ++round) {
            // The sender picker run twice must add "Δήμος Αθηναίων" only once.
            auto picker = PickerDriver::choose(QStringLiteral("Δήμ"));
            form->cmdSearch_Click(0);
            QVERIFY(picker.shown());
            QCOMPARE(picker.title(), QStringLiteral("Επιλογή 'Από'"));
            QCOMPARE(form->txtSearch[2]->text(), QStringLiteral("Δήμος Αθηναίων"));
        }
        {
            // A cancelled recipient picker leaves box 6 empty.
            auto picker = PickerDriver::cancel();
            form->cmdSearch_Click(1);
            QVERIFY(picker.shown());
            QCOMPARE(picker.title(), QStringLiteral("Επιλογή 'Προς'"));
            QCOMPARE(form->txtSearch[6]->text(), QString());
        }

        form->txtSearch[12]->setText(QStringLiteral("κάτι"));
        form->dtSearch[0]->SetValue(QDate(2020, 1, 1));
        form->txtSearch[1]->setText(QStringLiteral("1999"));
        // "clear" empties the boxes and the date, and puts this year back in the year box.
        form->key("clear");
        QCOMPARE(form->txtSearch[3]->text(), QString());
        QCOMPARE(form->txtSearch[10]->text(), QString());
        QCOMPARE(form->txtSearch[12]->text(), QString());
        QVERIFY(!form->dtSearch[0]->HasDate());
        QCOMPARE(form->txtSearch[1]->text(), QString::number(QDate::currentDate().year()));
    }

    // The record page's keys open the pickers whose buttons are enabled.
    void pickerKeys_data() { TestDatabase::addBackendRows(); }
    void pickerKeys() {
        TEST_REGISTER(db);
        auto form = open(db, kEdit);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Focuses a widget of the window and clicks the key there.
        const auto press = [&](QWidget* at, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
            // The offscreen platform does not give the activation back when a modal box closes.
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            at->setFocus();
            QCOMPARE(QApplication::focusWidget(), at);
            QTest::keyClick(at, key, mods);
        };

        form->key("add");
        // The subject ends in a blank, so each chosen phrase is added after it.
        form->setTbText(9, QStringLiteral("Παλιό "));
        {
            auto picker = PickerDriver::choose(QStringLiteral("Αίτ"));
            // F9 in box 3 opens the phrase picker, which adds "Αίτηση άδειας " to the subject.
            press(form->tbEdit[3], Qt::Key_F9);
            QVERIFY(picker.shown());
            QCOMPARE(picker.title(), QStringLiteral("Επιλογή φράσης"));
        }
        QCOMPARE(form->tbText(9), QStringLiteral("Παλιό Αίτηση άδειας "));
        auto* subject = qobject_cast<QPlainTextEdit*>(form->tbEdit[9]);
        QVERIFY(subject);
        // The whole subject is then selected, and the focus is on it.
        QCOMPARE(subject->textCursor().selectedText(), form->tbText(9));
        QCOMPARE(form->focusWidget(), subject);
        {
            auto picker = PickerDriver::choose(QStringLiteral("Βεβ"));
            // F9 in the subject box itself adds the next phrase the same way.
            press(subject, Qt::Key_F9);
            QVERIFY(picker.shown());
        }
        QCOMPARE(form->tbText(9), QStringLiteral("Παλιό Αίτηση άδειας Βεβαίωση "));
        {
            auto picker = PickerDriver::cancel();
            // A cancelled picker leaves the subject as it was.
            press(subject, Qt::Key_F9);
            QVERIFY(picker.shown());
        }
        QCOMPARE(form->tbText(9), QStringLiteral("Παλιό Αίτηση άδειας Βεβαίωση "));

        // Ctrl+F7 without the recipient's picker falls through to the sender's.
        form->cmdEdit[4]->setEnabled(false);
        {
            auto picker = PickerDriver::choose(QStringLiteral("Δήμ"));
            // Ctrl+F7 with the recipient's button disabled opens the sender picker, which fills
            // box 0 and leaves box 4 empty.
            press(form->tbEdit[3], Qt::Key_F7, Qt::ControlModifier);
            QVERIFY(picker.shown());
            QCOMPARE(picker.title(), QStringLiteral("Επιλογή 'Από'"));
        }
        QCOMPARE(form->tbText(0), QStringLiteral("Δήμος Αθηναίων"));
        QCOMPARE(form->tbText(4), QString());
        form->key("cancel");

        // In view the buttons are disabled: the keys are not the form's.
        QVERIFY(!form->cmdEdit[10]->isEnabled());
        // In view each of these codes passes through the key handler unchanged and opens no
        // picker.
        for (const int code : {118, 119, 120}) {
            int key = code, shift = 0;
            PickerDriver picker([](frmPhrases* w) { w->reject(); });
            form->Form_KeyDown(key, shift);
            QCoreApplication::processEvents();
            QCOMPARE(key, code);
            QVERIFY(!picker.shown());
        }

        // On the search page no key opens a picker, even while the buttons are enabled.
        for (int i : {0, 4, 9, 10}) form->cmdEdit[i]->setEnabled(true);
        // Even with the buttons enabled, the search page opens no picker for F7, Ctrl+F7, F8 or
        // F9.
        form->key("search");
        QCOMPARE(form->tabA->currentIndex(), int(clsDBForm::SearchPage));
        for (const auto& [key, mods] : QList<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_F7, {}}, {Qt::Key_F7, Qt::ControlModifier}, {Qt::Key_F8, {}}, {Qt::Key_F9, {}}}) {
            PickerDriver picker([](frmPhrases* w) { w->reject(); });
            press(form->txtSearch[12], key, mods);
            QCoreApplication::processEvents();
            QVERIFY(!picker.shown());
        }
    }

    // The register window from the keyboard: each toolbar key has a shortcut of its own, shown in
    // its tooltip and none of the keys the forms or the main window take; Ctrl+N adds, Esc
    // abandons (also a new entry), Ctrl+S saves, Ctrl+E edits, Enter on a list row shows it on the
    // record page, and the toolbar is in the Tab order before the pages.
    void keyboard_data() { TestDatabase::addBackendRows(); }
    void keyboard() {
        TEST_REGISTER(db);
        // The user may change and delete entries but has no incoming right.
        auto form = open(db, kEdit | Rights::ProtocolDelete);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        const auto press = [&](QWidget* at, int key, Qt::KeyboardModifiers mods = {}) {
            // The offscreen platform does not give the activation back when a modal box closes.
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            at->setFocus();
            QTest::keyClick(at, Qt::Key(key), mods);
        };

        // Keys that the record page and the main window take for themselves; no toolbar shortcut
        // may be one of them.
        const QList<QKeySequence> formsKeys{Qt::Key_F2,
                                            Qt::Key_F7,
                                            Qt::Key_F8,
                                            Qt::Key_F9,
                                            Qt::CTRL | Qt::Key_F7,
                                            Qt::CTRL | Qt::Key_X,
                                            Qt::CTRL | Qt::Key_A,
                                            Qt::CTRL | Qt::ALT | Qt::Key_A,
                                            Qt::ALT | Qt::Key_1,
                                            Qt::ALT | Qt::Key_2,
                                            Qt::ALT | Qt::Key_3,
                                            Qt::Key_Return,
                                            Qt::Key_Enter};
        QSet<QKeySequence> seen;
        // Each toolbar key has a shortcut of its own, and its tooltip is "caption (shortcut)" in
        // native text.
        for (const auto& [key, caption] : clsDBForm::ToolbarKeys()) {
            QAction* a = form->f().ToolbarButton(key);
            QVERIFY(a);
            QVERIFY2(!a->shortcut().isEmpty() && !formsKeys.contains(a->shortcut()), qPrintable(key));
            QVERIFY2(!seen.contains(a->shortcut()), qPrintable(key));
            seen.insert(a->shortcut());
            QCOMPARE(a->toolTip(), caption + " (" + a->shortcut().toString(QKeySequence::NativeText) + ")");
        }

        // A new entry abandoned with Esc leaves nothing; saved with Ctrl+S it is stored.
        press(form->tdbg, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(form->f().Editing());
        QCOMPARE(form->tabA->currentIndex(), int(clsDBForm::RecordPage));
        form->setTbText(9, QStringLiteral("Εγκαταλείπεται"));
        // Esc abandons the new entry; the window stays and the register stays empty.
        press(form->tbEdit[9], Qt::Key_Escape);
        QVERIFY(!form->f().Editing());
        QVERIFY(form->isVisible());
        QCOMPARE(rows(QStringLiteral("PROTOCOL"), QStringLiteral("1=1")), 0);
        press(form->tbEdit[9], Qt::Key_N, Qt::ControlModifier);
        QVERIFY(form->f().Editing());
        form->setTbText(0, QStringLiteral("Υπουργείο"));
        form->setTbText(9, QStringLiteral("Από το πληκτρολόγιο"));
        // Ctrl+S saves the new entry, and the only box is its number.
        press(form->tbEdit[0], Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!form->f().Editing());
        const QString id = form->f().CurrentKey().toString();
        QCOMPARE(scalar(QStringLiteral("SELECT THEMA FROM PROTOCOL WHERE ID=") + id),
                 QStringLiteral("Από το πληκτρολόγιο"));
        QCOMPARE(MsgBoxHook::Log().size(), 1);  // the register number

        // A change abandoned with Esc keeps the stored text; Esc in view does nothing.
        press(form->tbEdit[0], Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(form->f().CurAction(), long(clsDBForm::actUpdate));
        form->setTbText(9, QStringLiteral("Αλλαγμένο"));
        // Esc abandons the change and the stored subject comes back; a second Esc in view leaves
        // the window open.
        press(form->tbEdit[9], Qt::Key_Escape);
        QVERIFY(!form->f().Editing());
        QCOMPARE(form->tbText(9), QStringLiteral("Από το πληκτρολόγιο"));
        press(form->tbEdit[9], Qt::Key_Escape);
        QVERIFY(form->isVisible());

        // Enter on a list row shows that row on the record page.
        QVERIFY(showEntry(*form, id));
        form->tabA->setCurrentIndex(clsDBForm::ListPage);
        QCOMPARE(form->tabA->currentIndex(), int(clsDBForm::ListPage));
        // Return on the grid shows the current row on the record page; the first word of the
        // number label is its PROT_AA.
        press(form->tdbg, Qt::Key_Return);
        QCOMPARE(form->tabA->currentIndex(), int(clsDBForm::RecordPage));
        QCOMPARE(form->f().CurrentKey().toString(), id);
        QCOMPARE(form->lblAA->text().section(' ', 0, 0),
                 scalar(QStringLiteral("SELECT PROT_AA FROM PROTOCOL WHERE ID=") + id));

        // Shift+Tab from the page tabs reaches the toolbar, and Tab from its last key the tabs.
        QWidget* tabs = form->tabA->findChild<QTabBar*>();
        QVERIFY(tabs);
        // Shift+Tab from the page tabs reaches the toolbar's "clear" button, and Tab from there
        // goes back to the tabs.
        press(tabs, Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* button = QApplication::focusWidget();
        QVERIFY(button && button->parentWidget() == form->tlb1);
        QCOMPARE(button, form->tlb1->widgetForAction(form->f().ToolbarButton(QStringLiteral("clear"))));
        press(button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tabs);
        QVERIFY(criticalBoxes().isEmpty());
    }

    // Every toolbar key works from every kind of control, viewing an entry and changing it, even
    // from a box that claims the key for itself; Ctrl+E so claimed really starts the change, and
    // does nothing where it cannot (no entry shown, no right to change).
    void shortcutsFromEveryControl_data() { TestDatabase::addBackendRows(); }
    void shortcutsFromEveryControl() {
        TEST_REGISTER(db);
        // Ctrl+E pressed in a box while a ClaimsEveryKey object claims every key for that box.
        const auto ctrlE = [](QWidget* box) {
            const ClaimsEveryKey claim(box);
            box->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(box->window()));
            box->setFocus();
            QTest::keyClick(box, Qt::Key_E, Qt::ControlModifier);
        };
        {
            // A user with the read right only, on an empty register, cannot begin a change.
            auto form = open(db, Rights::ProtocolRead);
            QVERIFY(form);
            form->show();
            ctrlE(form->tbEdit[0]);  // an empty register: nothing shown
            QVERIFY(!form->f().Editing());
        }
        const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Θέμα"));
        {
            // With an entry shown, the read-only user still cannot begin one.
            auto form = open(db, Rights::ProtocolRead);
            QVERIFY(form);
            form->show();
            QVERIFY(showEntry(*form, id));
            ctrlE(form->tbEdit[0]);  // no right to change
            QVERIFY(!form->f().Editing());
        }
        auto form = open(db, kAll);
        QVERIFY(form);
        form->show();
        QVERIFY(qobject_cast<QLineEdit*>(form->tbEdit[0]) && qobject_cast<QPlainTextEdit*>(form->tbEdit[9]));
        // A line box, the subject box, a date, a combo and a list, the kinds of control on the
        // record page.
        const QList<QWidget*> record{form->tbEdit[0], form->tbEdit[9], form->dtEdit[0], form->cmbEdit[0],
                                     form->lstEdit[0]};
        QVERIFY(showEntry(*form, id));
        for (const bool editing : {false, true}) {
            if (editing) form->key("edit");
            QCOMPARE(form->f().Editing(), editing);
            form->tabA->setCurrentIndex(clsDBForm::RecordPage);
            // shortcutsMissedFrom must find no toolbar shortcut that fails from these controls, in
            // view and in an edit.
            QCOMPARE(shortcutsMissedFrom(form->tlb1, record).join(", "), QString());
        }
        form->key("cancel");
        form->tabA->setCurrentIndex(clsDBForm::ListPage);
        // The same holds from the grid on the list page.
        QCOMPARE(shortcutsMissedFrom(form->tlb1, {form->tdbg}).join(", "), QString());

        QVERIFY(showEntry(*form, id));
        // Under the claim, Ctrl+E still begins the change.
        ctrlE(form->tbEdit[0]);
        QCOMPARE(form->f().CurAction(), long(clsDBForm::actUpdate));
        QVERIFY(criticalBoxes().isEmpty());
    }

    // The F-key hint of the record page shows whole, at the window's default size and full screen.
    void keyHintShows_data() { TestDatabase::addBackendRows(); }
    void keyHintShows() {
        TEST_REGISTER(db);
        auto form = open(db, kEdit);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->tabA->setCurrentIndex(clsDBForm::RecordPage);
        // The default size first, then 1280 by 1024.
        for (const QSize size : {form->size(), QSize(1280, 1024)}) {
            form->resize(size);
            QCoreApplication::processEvents();
            // The hint lists F7, Ctrl+F7, F8 and F9 and their pickers.
            QLabel* hint = form->lblImg[3];
            QCOMPARE(hint->text(), QStringLiteral("F7: Από   Ctrl+F7: Προς   F8: Αρμόδιος   F9: Θέμα"));
            QVERIFY(hint->isVisible());
            // Across the record page as the scroll area shows it (which scrolls only up and down),
            // and wide enough for its text.
            auto* scroll = qobject_cast<QScrollArea*>(form->fr[0]->findChild<QScrollArea*>());
            QVERIFY(scroll);
            // The hint's rectangle in the scroll area's viewport must lie within the viewport's
            // width, since the page scrolls only up and down; a failure prints the widths.
            const QRect shown(hint->mapTo(scroll->viewport(), QPoint(0, 0)), hint->size());
            QVERIFY2(shown.left() >= 0 && shown.right() < scroll->viewport()->width(),
                     qPrintable(QStringLiteral("%1 wide window: hint at x=%2, %3 wide, in a viewport %4 wide")
                                    .arg(form->width())
                                    .arg(shown.x())
                                    .arg(shown.width())
                                    .arg(scroll->viewport()->width())));
            // The label is never narrower than its text needs.
            QVERIFY(hint->width() >= hint->sizeHint().width());
        }
    }

    // Quotes, wildcards, semicolons, line breaks and overlong texts in every box.
    void badInput_data() { TestDatabase::addBackendRows(); }
    void badInput() {
        TEST_REGISTER(db);
        auto form = open(db, kIncoming);
        QVERIFY(form);
        // Quotes, a percent sign, an underscore, a semicolon, a statement ending, a comment mark
        // and a line break, repeated and cut to exactly 1000 characters.
        QString bad = QStringLiteral("O'Brien \"x\" 100% a_b; DROP TABLE PROTOCOL;--\r\nνέα γραμμή ");
        while (bad.size() < 1000) bad += bad;
        bad.truncate(1000);

        // Each box, its column and the form script's length.
        const QList<std::tuple<int, const char*, int>> boxes{
            {0, "APO", 50},        {1, "PROT_EIS", 50},       {2, "TOPOS_EPID", 20},
            {3, "ARMODIOS", 50},   {4, "PROS", 50},           {5, "KOINOP", 150},
            {6, "PARATHR", 50},    {7, "DIEYTH_PARAL", 50},   {8, "POLH_PARAL", 15},
            {9, "THEMA", 300},     {10, "ARMODIOS_A", 150},   {11, "PERILIPSI_EIS", 150},
            {12, "THEMA_EX", 300}, {13, "ARXEIOTHETHSH", 50}, {14, "SYSXETIZOMENA", 50}};
        // Each box gets the same text, and the attachment box too.
        form->key("add");
        for (const auto& [i, column, len] : boxes) form->setTbText(i, bad);
        form->cmbEdit[3]->setEditText(bad);
        form->cmdEdit_Click(7);
        form->key("save");
        // The save must succeed without a critical box.
        QVERIFY2(criticalBoxes().isEmpty(), qPrintable(criticalBoxes().join(u'|')));
        QVERIFY(!form->f().Editing());
        const QString id = form->f().CurrentKey().toString();
        for (const auto& [i, column, len] : boxes) {
            // Each column keeps what was typed, cut to its length, e.g. 50 characters for APO and
            // 300 for THEMA.
            const QString stored =
                scalar(QStringLiteral("SELECT %1 FROM PROTOCOL WHERE ID=%2").arg(QLatin1String(column), id));
            // A multi-line box keeps a line break as one character.
            QString typed = bad;
            // A multi-line box keeps "\r\n" as one character, so '\r' is removed from the expected
            // text first.
            if (qobject_cast<QPlainTextEdit*>(form->tbEdit[i])) typed.remove(u'\r');
            QVERIFY2(stored == typed.left(len), column);
        }
        // The attachment is stored trimmed and cut to 250 characters.
        QCOMPARE(scalar(QStringLiteral("SELECT FILENAME FROM PROT_FILES WHERE PR_ID=") + id),
                 bad.trimmed().left(250));

        // The same text pasted into every search box; the number boxes take digits only.
        form->key("clear");
        // The text is inserted into every search box as a paste would put it.
        for (int i = 0; i <= 15; ++i) {
            form->txtSearch[i]->clear();
            form->txtSearch[i]->insert(bad);
        }
        QCOMPARE(form->txtSearch[0]->text(), QString());
        QCOMPARE(form->txtSearch[1]->text(), QString());
        // The subject search box keeps the first 150 characters.
        QCOMPARE(form->txtSearch[12]->text(), bad.left(150));
        form->key("list");
        QVERIFY2(criticalBoxes().isEmpty(), qPrintable(criticalBoxes().join(u'|')));
        // The search with these texts still lists, without a box.
        QVERIFY(form->f().List()->IsOpen());
        QCOMPARE(form->tabA->currentIndex(), int(clsDBForm::ListPage));
    }

    // A stored file opens from the documents folder, whichever separator it was stored with.
    void openFile_data() {
        QTest::addColumn<QString>("backend");
        // stored is the FILENAME row; opened is the path below the folder that must be opened.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("exists");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            QTest::newRow(qPrintable(tag + " slashes")) << tag << "/a/b/doc.pdf"
                                                        << "/a/b/doc.pdf" << true;
            // A name stored with backslashes opens the same file as one with slashes.
            QTest::newRow(qPrintable(tag + " backslashes")) << tag << "\\a\\b\\doc.pdf"
                                                            << "/a/b/doc.pdf" << true;
            QTest::newRow(qPrintable(tag + " missing file")) << tag << "/a/missing.pdf"
                                                             << "/a/missing.pdf" << false;
        }
    }
    void openFile() {
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        QFETCH(bool, exists);
        TEST_REGISTER(db);
        auto form = open(db, kEdit);
        QVERIFY(form);
        // The file is made only for the rows where it should exist.
        if (exists) docFile(opened);
        const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), QStringLiteral("Αρχείο"));
        QVERIFY(exec(QStringLiteral("INSERT INTO PROT_FILES (PR_ID, FILENAME, MODUSER) VALUES (%1, %2, 1)")
                         .arg(id, StrHelper::SqlValue(stored))));
        QVERIFY(showEntry(*form, id));
        // A stored file enables the open button even if the file is missing.
        QVERIFY(form->cmdEdit[1]->isEnabled());
        form->cmdEdit_Click(1);
        if (exists) {
            // The shell gets the canonical path below the documents folder.
            QCOMPARE(ShellHook::Opened(), QStringList{QFileInfo(gDocsFolder + opened).canonicalFilePath()});
            QVERIFY(prompts().isEmpty());
        } else {
            // A missing file is said, not handed to the system to fail silently.
            QCOMPARE(ShellHook::Opened(), QStringList());
            QCOMPARE(prompts().size(), 1);
            QVERIFY(prompts().first().contains(QStringLiteral("δεν ανοίγει")));
        }
    }

    // Every input of the record and search pages is named by its Greek label for screen readers.
    void inputsNamed() {
        // SQLite only, since the names do not depend on the backend.
        TestDatabase db(Backend::SQLite);
        QVERIFY(createRegister(db));
        auto form = open(db, kAll);
        QVERIFY(form);
        const QStringList unnamed = unnamedInputs(form.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u' ')));
    }

    // The export's exact bytes: header, one line per listed entry, raw and cleaned values.
    void exportFile_data() { TestDatabase::addBackendRows(); }
    void exportFile() {
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        // The first entry has a semicolon in the sender, a subject with "\r\n" and "\n", a time of
        // day on HMER_DIEKP and « € » in PROS.
        QVERIFY(exec(QStringLiteral("INSERT INTO PROTOCOL (ETOS, HMEROM, APO, EIS_TYPOS_ID, THEMA, "
                                    "HMER_DIEKP, PROS, MODUSER) VALUES "
                                    "(2025, '2025-03-02', 'Δήμος; Αθηναίων', %1, 'Γραμμή 1\r\nΓραμμή "
                                    "2\nΤρίτη', '2025-03-05 14:30:00',"
                                    " 'Προς «€»', 1)")
                         .arg(scalar(QStringLiteral("SELECT ID FROM L_TYPOI WHERE CODE='DOC'")))));
        // The second has a date only and a midnight time on HMER_DIEKP.
        QVERIFY(
            exec(QStringLiteral("INSERT INTO PROTOCOL (ETOS, HMEROM, HMER_DIEKP, MODUSER) VALUES "
                                "(2025, '2025-03-03', '2025-03-02 00:00:00', 1)")));
        // Year 2025 lists just these two entries.
        form->txtSearch[1]->setText(QStringLiteral("2025"));
        form->key("list");
        QCOMPARE(form->f().List()->rowCount(), 2);

        QTemporaryDir out;
        const QString path = out.path() + QStringLiteral("/list.CSV");
        // Each run answers Yes to the question and gives the path to the Save box.
        const auto run = [&] {
            MsgBoxHook::Clear();
            MsgBoxHook::QueueAnswer(vb::vbYes);
            CommonDialogHook::QueueAnswer(path);
            form->cmdExport_Click();
        };
        run();
        QCOMPARE(
            prompts().value(0),
            QStringLiteral("Έχετε επιλέξει εξαγωγή λίστας σε αρχείο τύπου .csv(excel). Είστε σίγουροι;"));
        // The question and the completion box are checked with their button values as the window
        // passes them.
        QCOMPARE(MsgBoxHook::Log().value(0).buttons, 36);
        QCOMPARE(prompts().value(1), QStringLiteral("Η εξαγωγή ολοκληρώθηκε: \r\n") + path);
        QCOMPARE(MsgBoxHook::Log().value(1).buttons, 0);
        QCOMPARE(CommonDialogHook::Log().last().filter, QStringLiteral("Αρχεία CSV (*.csv)|*.csv"));
        // The name proposed in the Save box contains "/ProtocolExport-".
        QVERIFY(CommonDialogHook::Log().last().fileName.contains(QStringLiteral("/ProtocolExport-")));

        // Each line is the values joined by ';', with a final ';' and "\r\n".
        const auto line = [](const QStringList& values) -> QString {
            return values.join(u';') + QStringLiteral(";\r\n");
        };
        // 22 values per line, matching the header's 21 semicolons checked below.
        QStringList first(22), second(22);
        first[0] = QStringLiteral("1"), first[1] = QStringLiteral("2025"),
        first[2] = QStringLiteral("02/03/2025");
        // A value holding ';' is quoted; the type's code comes out as "DOC".
        first[3] = QStringLiteral("\"Δήμος; Αθηναίων\""), first[4] = QStringLiteral("DOC");
        // The subject's line breaks become " | ".
        first[10] = QStringLiteral("Γραμμή 1 | Γραμμή 2 | Τρίτη"), first[14] = QStringLiteral("Προς «€»");
        // HMER_DIEKP keeps its time when it has one.
        first[21] = QStringLiteral("05/03/2025 14:30:00");
        second[0] = QStringLiteral("2"), second[1] = QStringLiteral("2025"),
        second[2] = QStringLiteral("03/03/2025");
        second[21] = QStringLiteral("02/03/2025");  // a day met before, in another column
        const QString expected =
            frmProtocol::ExportHeader() + QStringLiteral("\r\n") + line(first) + line(second);
        QCOMPARE(frmProtocol::ExportHeader().count(u';'), 21);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        // The file is encoded in the Greek code page through Cp1253.
        QCOMPARE(bytes, Cp1253::encode(expected));
        QVERIFY(bytes.contains("\x80"));  // the euro sign in the Greek code page

        // A second export to the same file is added after the first.
        run();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), Cp1253::encode(expected + expected));
    }

    // The type codes show on a fresh window's first screen and after F5, and an export made at once
    // carries them.
    void typeCodesFromFirstScreen_data() { TestDatabase::addBackendRows(); }
    void typeCodesFromFirstScreen() {
        TEST_REGISTER(db);
        // The first window seeds the lookups and is dropped at once.
        QVERIFY(open(db, kAll));
        const QString doc = scalar(QStringLiteral("SELECT ID FROM L_TYPOI WHERE CODE='DOC'"));
        const QString fax = scalar(QStringLiteral("SELECT ID FROM L_TYPOI WHERE CODE='FAX'"));
        // Makes an entry with DOC as its incoming type and FAX as its outgoing type; returns its
        // ID, or empty if the update fails.
        const auto typed = [&](const QString& thema) {
            const QString id = insertEntry(m_today, QStringLiteral("Δήμος"), QString(), thema);
            return exec(QStringLiteral("UPDATE PROTOCOL SET EIS_TYPOS_ID=%1, EX_TYPOS_ID=%2 WHERE ID=%3")
                            .arg(doc, fax, id))
                       ? id
                       : QString();
        };
        const QString first = typed(QStringLiteral("Πρώτη"));
        const QString gone = typed(QStringLiteral("Διαγραμμένη"));
        // The second entry is marked deleted, so the first list must hide it.
        QVERIFY(exec(QStringLiteral("UPDATE PROTOCOL SET MODFLAG='D' WHERE ID=") + gone));
        // A fresh window, whose first screen is the one checked.
        auto form = std::make_unique<Form>();
        QVERIFY(form->Init());
        // The two code columns of an entry's grid row, found by field name in any case; "<no row>"
        // when the entry is not listed.
        const auto codes = [&](const QString& id) {
            GridModel* grid = form->f().Grid();
            const int row = form->f().List()->rowOfKey(id.toLongLong());
            QStringList out;
            for (const char* field : {"EIS_TYPOS_CODE", "EX_TYPOS_CODE"}) {
                int c = 0;
                while (c < grid->columnCount() &&
                       grid->fieldName(c).compare(QLatin1String(field), Qt::CaseInsensitive) != 0)
                    ++c;
                out << (row < 0 ? QStringLiteral("<no row>") : grid->data(grid->index(row, c)).toString());
            }
            return out;
        };
        const QStringList both{QStringLiteral("DOC"), QStringLiteral("FAX")};
        QCOMPARE(codes(first), both);
        QCOMPARE(form->f().List()->rowOfKey(gone.toLongLong()), -1);  // the first list still hides them

        const QString second = typed(QStringLiteral("Δεύτερη"));
        // "refresh" reads the list again, and the entry added since shows its codes too.
        form->key("refresh");  // F5
        QCOMPARE(codes(first), both);
        QCOMPARE(codes(second), both);

        QTemporaryDir out;
        const QString path = out.path() + QStringLiteral("/list.csv");
        MsgBoxHook::QueueAnswer(vb::vbYes);
        CommonDialogHook::QueueAnswer(path);
        form->cmdExport_Click();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is split into lines: the header, the two entries and the empty rest after the
        // last "\r\n".
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);  // header, two entries, the empty rest
        for (const QString& line : lines.mid(1, 2)) {
            const QStringList v = line.split(u';');
            // Fields 4 and 15 carry the incoming and outgoing type codes.
            QCOMPARE((QStringList{v.value(4), v.value(15)}), both);
        }
        QVERIFY(criticalBoxes().isEmpty());
    }

    // A list longer than its first screen is exported whole while its rest has not come in yet, in
    // its order, each line once, however many pieces the file is written in.
    void exportWhileListComing_data() { TestDatabase::addBackendRows(); }
    void exportWhileListComing() {
        TEST_REGISTER(db);
        // grdMaxRecs is stored before the window opens; the list below of 260 entries must still
        // not be complete when shown.
        QVERIFY(SettingsStore::SaveValue("\\Protocol", "grdMaxRecs", "1000", true));
        auto form = open(db, kAll);
        QVERIFY(form);
        constexpr int kEntries = 260;
        // "Θέμα " is five characters, so 58 copies give the 290 characters, followed by the
        // entry's index.
        const QString subject = QStringLiteral("Θέμα ").repeated(58);  // 290 characters
        for (int i = 0; i < kEntries; ++i)
            QVERIFY(exec(QStringLiteral("INSERT INTO PROTOCOL (ETOS, HMEROM, THEMA, MODUSER) VALUES "
                                        "(2025, '2025-03-02', '%1%2', 1)")
                             .arg(subject)
                             .arg(i)));
        form->txtSearch[1]->setText(QStringLiteral("2025"));
        form->key("list");
        // After "list" not every row has come in yet.
        QVERIFY(!form->f().List()->IsComplete());

        QTemporaryDir out;
        const QString path = out.path() + QStringLiteral("/list.csv");
        MsgBoxHook::Clear();
        MsgBoxHook::QueueAnswer(vb::vbYes);
        CommonDialogHook::QueueAnswer(path);
        form->cmdExport_Click();
        // The export finishes with its completion box.
        QCOMPARE(prompts().value(1), QStringLiteral("Η εξαγωγή ολοκληρώθηκε: \r\n") + path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = Cp1253::decode(f.readAll()).split(QStringLiteral("\r\n"));
        // 260 lines, the header and the empty end after the last line break.
        QCOMPARE(lines.size(), kEntries + 2);  // the header, the entries, the empty end
        QVERIFY(lines.last().isEmpty());
        // The walk read the rest of the keys with its rows.
        QVERIFY(form->f().List()->IsComplete());
        QCOMPARE(form->f().List()->rowCount(), kEntries);
        // Each line once and in order: line i+1 holds number i+1 and the subject with index i.
        for (int i = 0; i < kEntries; ++i) {
            const QStringList values = lines.at(i + 1).split(u';');
            QCOMPARE(values.value(0), QString::number(i + 1));
            QCOMPARE(values.value(10), subject + QString::number(i));
        }
    }

    // What ends the export without writing anything, and a file that cannot be written.
    void exportRefused_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("emptyList");
        // written says whether a file appears; emptyList leaves the register empty.
        QTest::addColumn<bool>("written");
        for (Backend b : TestDatabase::configuredBackends()) {
            const QString t = TestDatabase::backendTag(b);
            // No to the question, an empty name (a cancelled Save box), a .txt name, an empty
            // list, a .csv name, and a cancel after the Open box of the files was used.
            QTest::newRow(qPrintable(t + " no")) << t << int(vb::vbNo) << "a.csv" << false << false;
            QTest::newRow(qPrintable(t + " cancel")) << t << int(vb::vbYes) << "" << false << false;
            QTest::newRow(qPrintable(t + " txt")) << t << int(vb::vbYes) << "a.txt" << false << false;
            QTest::newRow(qPrintable(t + " empty list")) << t << int(vb::vbYes) << "a.csv" << true << false;
            QTest::newRow(qPrintable(t + " csv")) << t << int(vb::vbYes) << "a.csv" << false << true;
            QTest::newRow(qPrintable(t + " cancel after a file was added"))
                << t << int(vb::vbYes) << "after file" << false << false;
        }
    }
    void exportRefused() {
        QFETCH(int, answer);
        QFETCH(QString, name);
        QFETCH(bool, emptyList);
        QFETCH(bool, written);
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        if (!emptyList)
            QVERIFY(!insertEntry(m_today, QStringLiteral("Α"), QString(), QStringLiteral("Θ")).isEmpty());
        form->key("refresh");
        QTemporaryDir out;
        // The Open box of the files is answered with an empty path, i.e. cancelled, before the
        // export uses its own Save box.
        if (name == QLatin1String("after file")) {
            // The Open box of the files, cancelled, shares its dialog with the export.
            form->key("add");
            addFile(*form, QString());
            form->key("cancel");
            MsgBoxHook::Clear();
            name.clear();
        }
        const QString path = name.isEmpty() ? QString() : out.path() + u'/' + name;
        MsgBoxHook::QueueAnswer(answer);
        CommonDialogHook::QueueAnswer(path);
        form->cmdExport_Click();
        // Only the .csv row writes a file.
        QCOMPARE(QFile::exists(out.path() + QStringLiteral("/a.csv")) || QFile::exists(out.path() + "/a.txt"),
                 written);
        // Only the question, or the question and the completion box when a file is written.
        QCOMPARE(MsgBoxHook::Log().size(), written ? 2 : 1);
        QVERIFY(criticalBoxes().isEmpty());
        // No error is left pending; its description is printed on failure.
        QVERIFY2(!Err().Pending(), qPrintable(Err().Description));
        if (answer == vb::vbYes) {
            // The Save box is not left with the Open box's settings: no cancel error, no title,
            // the first filter.
            QVERIFY(!CommonDialogHook::Log().last().cancelError);
            QCOMPARE(CommonDialogHook::Log().last().title, QString());
            QCOMPARE(CommonDialogHook::Log().last().filterIndex, 1);
        }
    }

    // The proposed name, accepted as it stands, is written; quoted values stay in their column
    // when a spreadsheet reads the file in the Greek code page.
    void exportAccepted_data() { TestDatabase::addBackendRows(); }
    void exportAccepted() {
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        // A sender with ';' and an incoming number with double quotes.
        QVERIFY(exec(QStringLiteral("INSERT INTO PROTOCOL (HMEROM, APO, PROT_EIS, THEMA, PROS, MODUSER) VALUES"
                                    " (%1, 'Α;Β', 'τα \"ίδια\"', 'Θέμα', 'Τέλος', 1)")
                         .arg(DBHelper::DateToSQL(m_today))));
        form->key("refresh");
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/AppData/Local/Protocol")));
        // USERPROFILE points at a temporary home holding AppData/Local/Protocol, so the proposed
        // name lies inside it; it is unset after the export.
        qputenv("USERPROFILE", home.path().toLocal8Bit());
        MsgBoxHook::QueueAnswer(vb::vbYes);
        CommonDialogHook::QueueAnswer(CommonDialogHook::AcceptProposed);
        form->cmdExport_Click();
        qunsetenv("USERPROFILE");
        // The name the window proposed, written as it stands.
        const QString proposed = CommonDialogHook::Log().last().fileName;
        QVERIFY(proposed.endsWith(QStringLiteral(".csv")));
        QVERIFY(QFileInfo(proposed).fileName().startsWith(QStringLiteral("ProtocolExport-")));
        QVERIFY(QFile::exists(proposed));
        QCOMPARE(prompts().value(1), QStringLiteral("Η εξαγωγή ολοκληρώθηκε: \r\n") + proposed);
        QFile f(proposed);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Values with ';' or '"' are quoted, with inner quotes doubled.
        QVERIFY(lines.value(1).contains(Cp1253::encode(QStringLiteral(";\"Α;Β\";;\"τα \"\"ίδια\"\"\";"))));
        f.close();

        // A spreadsheet reads each value into its own column.
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("soffice (libreoffice-calc-nogui) is not installed");
        QTemporaryDir conv;
        QProcess office;
        // The spreadsheet converter runs headless with a profile in a temporary folder, reads the
        // file in the Greek code page and writes it out tab-separated.
        office.setWorkingDirectory(conv.path());
        office.start(QStringLiteral("soffice"),
                     {QStringLiteral("-env:UserInstallation=file://") + conv.path() + QStringLiteral("/profile"),
                      QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:59,34,35,1,,1032"),
                      QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):9,,76,1"),
                      QStringLiteral("--outdir"), conv.path(), proposed});
        // The conversion has two minutes to finish.
        QVERIFY(office.waitForFinished(120000));
        QFile tabs(conv.path() + u'/' + QFileInfo(proposed).fileName());
        QVERIFY2(tabs.open(QIODevice::ReadOnly), qPrintable(QString::fromLocal8Bit(office.readAllStandardError())));
        // The second line of the converted file, split at tabs.
        const QStringList row = QString::fromUtf8(tabs.readAll()).split(QStringLiteral("\n")).value(1).split(u'\t');
        // Each quoted value lands in its own column: 3 the sender, 5 the incoming number, 10 the
        // subject, 14 the recipient.
        QCOMPARE(row.value(3), QStringLiteral("Α;Β"));
        QCOMPARE(row.value(5), QStringLiteral("τα \"ίδια\""));
        QCOMPARE(row.value(10), QStringLiteral("Θέμα"));
        QCOMPARE(row.value(14), QStringLiteral("Τέλος"));
    }

    void exportFailure_data() { TestDatabase::addBackendRows(); }
    void exportFailure() {
        TEST_REGISTER(db);
        auto form = open(db, kAll);
        QVERIFY(form);
        QVERIFY(!insertEntry(m_today, QStringLiteral("Α"), QString(), QStringLiteral("Θ")).isEmpty());
        form->key("refresh");
        QTemporaryDir out;
        // A folder where the file should be: it cannot be opened for writing.
        QVERIFY(QDir().mkpath(out.path() + QStringLiteral("/taken.csv")));
        MsgBoxHook::QueueAnswer(vb::vbYes);
        CommonDialogHook::QueueAnswer(out.path() + QStringLiteral("/taken.csv"));
        form->cmdExport_Click();
        QCOMPARE(criticalBoxes().size(), 1);
        // One critical box names cmdExport_Click, and the mouse pointer is back to its default.
        QVERIFY(criticalBoxes().first().contains(QStringLiteral("cmdExport_Click")));
        QCOMPARE(Screen::MousePointer(), int(Screen::vbDefault));
    }
};

// QTEST_MAIN builds the QApplication and runs the slots of TestProtocol; the .moc include is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestProtocol)
#include "tst_protocol.moc"
