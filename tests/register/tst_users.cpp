/*
 * Drives the users window end to end against each configured database backend and checks both its
 * widgets and the USERS rows it writes. Each test builds a register with TEST_REGISTER, and open()
 * then sets the global connection and a supervisor user before building the form. The test presses
 * toolbar actions through Form::key, answers message boxes queued in MsgBoxHook, and reads rows
 * back with scalar and userValue. The globals gConn and gUser, the MsgBoxHook log and the
 * connection's injected faults are shared by every step of a test. init gives each test a fresh
 * WindowSession, and cleanup clears the report hook and the SQLite clock so that one test's
 * settings do not leak into the next.
 */
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

#include "Adodc.h"
#include "BoundControl.h"
#include "DBHelper.h"
#include "ListRecordset.h"
#include "MsgBox.h"
#include "OwnCluster.h"
#include "PswFormat.h"
#include "Recordset.h"
#include "RegisterDatabase.h"
#include "RegisterSchema.h"
#include "RegisterWindows.h"
#include "ReportHooks.h"
#include "ReportOptions.h"
#include "Rights.h"
#include "SettingsStore.h"
#include "SqliteSupport.h"
#include "StrHelper.h"
#include "TestSupport.h"
#include "clsDBForm.h"
#include "frmInitial.h"
#include "frmMDI.h"
#include "frmUsers.h"
#include "frm_Psw.h"
#include "modDeclare.h"

using namespace modDeclare;

namespace {
// Id given to the supervisor that open() installs as gUser; newUserLogsIn expects a saved row's
// MODUSER to equal it, so saves stamp the signed-in user's id.
constexpr long kAdminId = 1;
// Expected box when the trimmed password is too short: passwordLength refuses "abcd" and "  abcd
// " with it and accepts "abcde"; refusals also gets it for a save under the masked display.
const QString kShort = QStringLiteral("O Κωδικός πρεπει να έχει τουλάχιστον 5 χαρακτήρες.");
// Expected box from mclsDBForm_ValuesOK when the group combo has no current item (index -1); focus
// then goes to the combo.
const QString kNoGroup = QStringLiteral("Πρέπει να επιλέξετε την ομάδα που ανήκει ο χρήστης");
// Second box after the delete question when the user has a USER_LOG row; deleteUser expects it
// with the critical icon and the row left in place.
const QString kHasLog = QStringLiteral(
    "Δεν μπορείτε να διααγράψετε αυτόν τον χρήστη γιατί έχει καταχωρήσεις login ή / και κλήσεων.");
// Question asked before every delete; deleteAnswerLost strips it from the log so only the outcome
// boxes are compared, and staleDelete expects it first of two boxes.
const QString kDeleteQuestion = QStringLiteral("Σίγουρα να γίνει η διαγραφή;");
// Yes/No box when the row changed after the window showed it; Yes reloads the row as stored, No
// leaves the old values shown.
const QString kDeleteConflict = QStringLiteral(
    "Άλλος χρήστης άλλαξε την εγγραφή αφού εμφανίστηκε εδώ· η διαγραφή δεν έγινε.\r\n"
    "Να εμφανιστεί η εγγραφή όπως είναι τώρα;");
// Checked with contains, so the prompt may carry more text around it; used when another window
// deleted the row first.
const QString kGone = QStringLiteral("Η εγγραφή δεν βρέθηκε: ίσως τη διέγραψε άλλος χρήστης.");
// Matched as a substring of the box shown when "add" is pressed with the connection lost.
const QString kLost = QStringLiteral("Η σύνδεση με τη βάση δεδομένων χάθηκε");
// Information box when the commit's answer was lost but the new row is found stored; also expected
// on a second save after an unknown outcome, instead of a second insert.
const QString kAddedAfterLoss = QStringLiteral(
    "Η σύνδεση με τη βάση δεδομένων χάθηκε πριν φτάσει η απάντηση της βάσης· ο χρήστης βρέθηκε "
    "αποθηκευμένος: προστέθηκε.");
// Outcome box when a delete's answer was lost and the row is found gone.
const QString kDeletedAfterLoss = QStringLiteral(
    "Η σύνδεση με τη βάση δεδομένων χάθηκε πριν φτάσει η απάντηση της βάσης· η εγγραφή βρέθηκε "
    "διαγραμμένη: η διαγραφή έγινε.");
// Shown when the delete certainly did not happen ("not stored" fate); the next press deletes
// without further boxes.
const QString kDeleteLost = QStringLiteral(
    "Η σύνδεση με τη βάση δεδομένων χάθηκε. Η διαγραφή δεν έγινε· η εγγραφή είναι ακόμη αποθηκευμένη: "
    "πατήστε «Διαγρ.» για να τη διαγράψετε.");
// Shown when the delete's outcome cannot yet be judged; the next press checks first and reports
// kDeletedAfterLoss.
const QString kDeleteUnknown = QStringLiteral(
    "Η σύνδεση με τη βάση δεδομένων χάθηκε. Δεν είναι ακόμη γνωστό αν η διαγραφή έγινε. Όταν η σύνδεση "
    "αποκατασταθεί, πατήστε «Διαγρ.»· θα ελεγχθεί πρώτα αν η εγγραφή διαγράφηκε.");
// Shown when the insert certainly did not happen; the form keeps editing with the typed values.
const QString kCommitLost = QStringLiteral(
    "Η σύνδεση με τη βάση δεδομένων χάθηκε. Η εγγραφή δεν αποθηκεύτηκε. Ό,τι πληκτρολογήσατε είναι ακόμη "
    "στη φόρμα: πατήστε «Αποθήκ.» για να την αποθηκεύσετε.");
// Shown when the commit reached the database but its outcome is not known; the next save must find
// the stored row rather than insert it again.
const QString kCommitUnknown = QStringLiteral(
    "Η σύνδεση με τη βάση δεδομένων χάθηκε. Δεν είναι ακόμη γνωστό αν η εγγραφή αποθηκεύτηκε. Ό,τι "
    "πληκτρολογήσατε είναι ακόμη στη φόρμα: όταν η σύνδεση αποκατασταθεί, πατήστε «Αποθήκ.»· θα ελεγχθεί "
    "πρώτα αν η εγγραφή αποθηκεύτηκε, ώστε να μη γραφτεί δύο φορές.");

// Exposes frmUsers internals to the tests: the key handler, the clsDBForm behind the toolbar, and
// a way to fire toolbar actions by name ("add", "edit", "save", "cancel", "del", "copy",
// "refresh", "print") without going through key bindings.
class Form : public frmUsers {
public:
    using frmUsers::Form_KeyDown;
    // Dereferences mclsDBForm, so it is only usable after Init succeeded.
    clsDBForm& f() { return *mclsDBForm; }
    // Runs the action the toolbar button would run; the shortcut tests press real keys instead,
    // since this route skips the key handling.
    void key(const char* k) { mclsDBForm->ToolbarAction(QLatin1String(k)); }
};

QString scalar(const QString& sql) {
    Recordset rs;
    if (!rs.Open(sql, gConn) || rs.Eof()) return QStringLiteral("<none>");
    return rs.Value(0).isNull() ? QStringLiteral("<null>") : rs.Value(0).toString();
}

// The column is spliced in raw, so an expression such as count(*) works; the name is quoted with
// SqlValue, so names with apostrophes match too.
QString userValue(const QString& name, const QString& column) {
    return scalar(
        QStringLiteral("SELECT %1 FROM USERS WHERE U_NAME=%2").arg(column, StrHelper::SqlValue(name)));
}

// Texts of every box recorded since the last MsgBoxHook::Clear, in the order shown; an empty list
// means no box appeared.
QStringList prompts() {
    QStringList out;
    for (const MsgBoxHook::Shown& s : MsgBoxHook::Log()) out << s.prompt;
    return out;
}

// Ctrl+Alt+A (and more modifiers) pressed where the focus is.
void pressToggle(QWidget* at, Qt::KeyboardModifiers extra = Qt::NoModifier) {
    // The toggle is handled where the focus is, so focus has to move before the key is sent.
    at->setFocus();
    // maskedDisplay passes Shift as the extra modifier to show that Ctrl+Alt+Shift+A does not
    // switch the display.
    QTest::keyClick(at, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier | extra);
}

// Each list item carries its right's bit in Qt::UserRole; an item is selected exactly when its bit
// is in the mask, so mask 0 clears all and ProtocolRead|Phrases selects just those two entries.
void selectRights(QListWidget* list, long mask) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(list->item(i)->data(Qt::UserRole).toLongLong() & mask);
}

// A user with a stored password whose expiry is the server's date plus daysLeft.
long addUser(const QString& name, const QString& password, long rights, int expDays, int daysLeft) {
    // The server's date rather than this computer's, matching how the window computes a new user's
    // expiry.
    const QDate today = DBHelper::ServerDate(gConn).toDate();
    // Group 2, phone '2101111111' and MODUSER 1 are fixed; staleDelete expects that phone still
    // shown when the user declines to reload. A negative daysLeft gives an already expired
    // password, which concurrentSave uses to force a change at log-in.
    const QString sql =
        QStringLiteral(
            "INSERT INTO USERS (U_NAME, U_LNAME, U_PSW, U_AUTH, USER_GROUP_ID, U_EXP_DATE, U_EXP_DAYS,"
            " U_PHONE1, MODUSER) VALUES (%1, 'Παππά', %2, %3, 2, %4, %5, '2101111111', 1)")
            .arg(StrHelper::SqlValue(name),
                 StrHelper::SqlValue(PswFormat::Store(password, PswFormat::NewKeyCode())))
            .arg(rights)
            .arg(DBHelper::DateToSQL(today.addDays(daysLeft)))
            .arg(expDays);
    // Returns 0 when the insert fails, so callers check for an id above zero; the id is then read
    // back by name.
    if (!gConn->Execute(sql)) return 0;
    return userValue(name, QStringLiteral("USER_ID")).toLong();
}

// Points the settings at the database, so that the log-in window can open its own connection.
void configureLogin(const TestDatabase& db) {
    // Writes the connection settings that frmInitial reads when it opens its own connection.
    db.writeLoginSettings();
}

// Shows the user's row on the record page.
bool showUser(Form& form, const QString& name) {
    // Refresh first, so rows inserted straight through SQL appear in the list.
    form.key("refresh");
    const QString id = userValue(name, QStringLiteral("USER_ID"));
    // rowOfKey is zero-based and -1 when absent, while SetAbsolutePosition is one-based: row 0
    // becomes position 1.
    const int row = form.f().List()->rowOfKey(id.toLongLong());
    if (row < 0) return false;
    form.adodc->SetAbsolutePosition(row + 1);
    // True only when the form's current key is that id, so a move that did not land is reported.
    return form.f().CurrentKey().toString() == id;
}
}  // namespace

// Each slot is a test; a slot's _data companion adds one row per configured backend, or more when
// the outcome varies.
class TestUsers : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowSession> m_session;

    // Opens a window on the test database's own connection.
    std::unique_ptr<Form> open(TestDatabase& db) { return open(db.conn()); }
    // Sets gConn and gUser before building, since Init reads them; the user is a supervisor with
    // kAdminId. Returns null when Init fails (shownWholeOrNot drops the connection to cause this)
    // or the window never becomes active, which the keyboard and focus tests need.
    std::unique_ptr<Form> open(const ConnectionPtr& conn) {
        gConn = conn;
        auto user = std::make_shared<cls_User>();
        user->UserId = kAdminId;
        user->UserName = QStringLiteral("ADMIN");
        user->Auth = Rights::Supervisor;
        gUser = user;
        auto form = std::make_unique<Form>();
        if (!form->Init()) return nullptr;
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
        return form;
    }

    // A row per backend and fate of a commit (InjectCommitFate).
    static void commitFateRows() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("fate");
        for (const Backend b : TestDatabase::configuredBackends())
            for (const char* fate : {"stored", "not stored", "stored, not readable"})
                QTest::newRow(qPrintable(TestDatabase::backendTag(b) + ' ' + fate))
                    << TestDatabase::backendTag(b) << QString::fromLatin1(fate);
    }

    // A new user typed into the record page in clear display; not saved.
    static void typeNewUser(Form& form, const QString& login, const QString& password, long rights) {
        // "add" starts a blank record; the display may come up masked, and a new user cannot be
        // saved masked.
        form.key("add");
        // Toggle only when masked, since a second toggle would mask again.
        if (form.PasswordMasked()) pressToggle(form.txtEdit[0]);
        form.txtEdit[0]->setText(QStringLiteral("Μαρία"));
        form.txtEdit[1]->setText(QStringLiteral("Παπαδοπούλου"));
        form.txtEdit[2]->setText(login);
        form.txtEdit[3]->setText(password);
        // The expiry length in days; newUserLogsIn reads it back as U_EXP_DAYS 90.
        BoundControl::SetValue(form.numEdit[0], 90);
        // The group is not set here; the combo keeps whatever "add" chose.
        selectRights(form.lstEdit[0], rights);
    }

private slots:
    // A fresh window session for every test.
    void init() { m_session = std::make_unique<WindowSession>(); }
    // The report hook and SQLite clock are reset here too, so a test that fails before its own
    // reset does not change the next one.
    void cleanup() {
        ReportHooks::UsersList = nullptr;
        SqliteSupport::clearClock();
        m_session.reset();
    }

    // Every toolbar key works from every kind of control, viewing a user and changing one, even
    // from a box that claims the key for itself; Ctrl+E so claimed really starts the change.
    void shortcutsFromEveryControl_data() { TestDatabase::addBackendRows(); }
    // shortcutsMissedFrom returns the toolbar keys that did not reach the toolbar from the given
    // widgets; an empty join means every key worked from every control, first while viewing, then
    // while editing.
    void shortcutsFromEveryControl() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        QVERIFY(showUser(*form, QStringLiteral("ADMIN")));
        const QList<QWidget*> record{form->txtEdit[0], form->dtEdit[0], form->numEdit[0], form->cmbEdit[0],
                                     form->lstEdit[0]};
        for (const bool editing : {false, true}) {
            // Editing is entered only on the second pass, and the page is set each time because
            // "edit" may switch tabs.
            if (editing) form->key("edit");
            QCOMPARE(form->f().Editing(), editing);
            form->tabA->setCurrentIndex(clsDBForm::RecordPage);
            QCOMPARE(shortcutsMissedFrom(form->tlb1, record).join(", "), QString());
        }
        // Leave the edit before testing the list page, so the list is checked in the viewing
        // state.
        form->key("cancel");
        QVERIFY(!form->f().Editing());
        form->tabA->setCurrentIndex(clsDBForm::ListPage);
        QCOMPARE(shortcutsMissedFrom(form->tlb1, {form->tdbg}).join(", "), QString());

        form->tabA->setCurrentIndex(clsDBForm::RecordPage);
        QVERIFY(showUser(*form, QStringLiteral("ADMIN")));
        // A box that claims every key for itself; Ctrl+E pressed in it must still start an update
        // (actUpdate) and show no box.
        const ClaimsEveryKey claim(form->txtEdit[1]);
        form->txtEdit[1]->setFocus();
        QTest::keyClick(form->txtEdit[1], Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(form->f().CurAction(), long(clsDBForm::actUpdate));
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }

    void controls_data() { TestDatabase::addBackendRows(); }
    // A group marked deleted (MODFLAG 'D') is inserted so the combo can be shown to leave it out:
    // only two groups remain.
    void controls() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        QVERIFY(
            db.conn()->Execute("INSERT INTO L_USER_GROUPS (USER_GROUP_ID, USER_GROUP_DESCR, "
                               "USER_GROUP_FLAG, MODFLAG) VALUES (3, 'Παλιά', 0, 'D')"));
        auto form = open(db);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Χρήστες"));
        // No input control may be left without a name.
        QCOMPARE(unnamedInputs(form.get()), QStringList());
        QStringList tabs;
        for (int i = 0; i < 3; ++i) tabs << form->tabA->tabText(i);
        QCOMPARE(tabs, clsDBForm::TabCaptions());
        // The thirteen rights in order, each with its bit.
        QListWidget* rights = form->lstEdit[0];
        // Thirteen entries in the order of frmUsers::RightsTable; OR-ing their bits must give
        // exactly the thirteen known bits.
        QCOMPARE(rights->count(), 13);
        QCOMPARE(rights->item(0)->text(), QStringLiteral("Supervisor (Διαχείριση χρηστών)"));
        QCOMPARE(rights->item(12)->text(), QStringLiteral("Εξαγωγή εκτυπώσεων σε αρχεία"));
        long all = 0;
        for (int i = 0; i < rights->count(); ++i) {
            QCOMPARE(rights->item(i)->text(), frmUsers::RightsTable().at(i).caption);
            all |= long(rights->item(i)->data(Qt::UserRole).toLongLong());
        }
        QCOMPARE(all, 0x1000000L | 0x80 | 0x100 | 0x400 | 0x200 | 0x800 | 0x1000 | 0x8000 | 0x10000 |
                          0x20000 | 0x4000 | 0x2000 | 0x40);
        // Groups not marked deleted, by description, with their ids.
        QCOMPARE(form->cmbEdit[0]->count(), 2);
        QCOMPARE(form->cmbEdit[0]->itemText(0), QStringLiteral("Διαχειριστές"));
        QCOMPARE(form->cmbEdit[0]->itemData(1).toInt(), 2);
        // lblEdit labels are hidden; the tests still read them (lblEdit[1] holds the stored
        // password text, lblEdit[2] the raw rights number).
        for (int i = 0; i < 3; ++i) QVERIFY(!form->lblEdit[i]->isVisibleTo(form.get()));
        QCOMPARE(form->cmd[0]->text(), QStringLiteral("Επιλογή όλων"));
        QCOMPARE(form->cmd[1]->text(), QStringLiteral("Αποεπιλογή όλων"));
        QCOMPARE(form->lbl[5]->text(), QStringLiteral("ημέρες (0 = χωρίς λήξη)"));
        // The supervisor is listed and shown, masked.
        QCOMPARE(form->adodc->RecordCount(), 1);
        QCOMPARE(form->txtEdit[2]->text(), QStringLiteral("ADMIN"));
        // Masked display: thirty asterisks in a read-only box.
        QCOMPARE(form->txtEdit[3]->text(), QString(30, QLatin1Char('*')));
        QVERIFY(form->txtEdit[3]->isReadOnly());
        // The seeded supervisor has all thirteen rights.
        QCOMPARE(form->lstEdit[0]->selectedItems().size(), 13);
    }

    // A user made here logs in with the password typed (case ignored) and gets exactly its rights.
    void newUserLogsIn_data() { TestDatabase::addBackendRows(); }
    void newUserLogsIn() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        // Provider, connection string and the composed "L" value let frmInitial open its own
        // connection to the same database; the password comes from PROTOCOL_TEST_PG_PASSWORD.
        SettingsStore::SaveValue(QStringLiteral("\\Protocol"), QStringLiteral("Provider"), db.provider(),
                                 false);
        SettingsStore::SaveValue(QStringLiteral("\\Protocol"), QStringLiteral("ConnStr"), db.connStr(),
                                 false);
        SettingsStore::SaveValue(
            QStringLiteral("\\Protocol"), QStringLiteral("L"),
            PswFormat::ComposeL(db.user(), qEnvironmentVariable("PROTOCOL_TEST_PG_PASSWORD")), false);
        auto form = open(db);
        QVERIFY(form);
        const long rights = Rights::ProtocolRead | Rights::ProtocolEdit | Rights::Phrases;
        // The login name and password are typed with surrounding blanks; both must be stored
        // trimmed.
        typeNewUser(*form, QStringLiteral(" maria  "), QStringLiteral("  Μυστικό7 "), rights);
        // The second group, chosen by the user.
        form->cmbEdit[0]->setCurrentIndex(1);
        form->key("save");
        QCOMPARE(prompts(), QStringList());
        QVERIFY(!form->f().Editing());
        QCOMPARE(userValue("maria", "U_AUTH").toLong(), rights);
        QCOMPARE(userValue("maria", "USER_GROUP_ID"), QStringLiteral("2"));
        QCOMPARE(userValue("maria", "MODUSER"), QString::number(kAdminId));
        QCOMPARE(userValue("maria", "U_EXP_DAYS"), QStringLiteral("90"));
        // The expiry is the server's date plus 30 days.
        const QDate today = DBHelper::ServerDate(gConn).toDate();
        Recordset rs;
        QVERIFY(rs.Open(QStringLiteral("SELECT U_EXP_DATE, U_PSW FROM USERS WHERE U_NAME='maria'"), gConn));
        QCOMPARE(DBHelper::NormDate(rs.Value(0)), today.addDays(30));
        const QString stored = rs.Value(1).toString();
        // The first stored character is the key code, kept between 32 and 99; PswFormat::Read
        // decodes the rest back to the trimmed password.
        QVERIFY(stored.at(0).unicode() >= 32 && stored.at(0).unicode() <= 99);
        QCOMPARE(PswFormat::Read(stored), QStringLiteral("Μυστικό7"));

        // The display stays clear after the save.
        QVERIFY(!form->PasswordMasked());
        QCOMPARE(form->txtEdit[3]->text(), QStringLiteral("Μυστικό7"));

        frmInitial login;
        QVERIFY(login.Init());
        login.txtLoginName->setText(QStringLiteral("maria"));
        // The password typed in other case still logs in, and the rights returned equal exactly
        // those saved.
        login.txtPassword->setText(QStringLiteral("μυστικό7"));
        login.cmdOK->click();
        // On failure, the boxes shown are printed to explain it.
        QVERIFY2(login.LoginOK(), qPrintable(prompts().join('\n')));
        QCOMPARE(login.Auth(), rights);
    }

    // A fresh installation's supervisor is saved unchanged and logs in again; one of an older
    // register, without an expiry date, still logs in.
    void supervisorAsInstalled_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("fresh");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            QTest::newRow(qPrintable(tag + " fresh installation")) << tag << true;
            QTest::newRow(qPrintable(tag + " older register")) << tag << false;
        }
    }
    void supervisorAsInstalled() {
        // Fresh: the supervisor is saved through the window and must log in again. Older: the
        // expiry is set to NULL directly and the log-in must still pass.
        QFETCH(bool, fresh);
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1",
                      .supervisorLastName = "Διαχειριστής");
        configureLogin(db);
        if (fresh) {
            auto form = open(db);
            QVERIFY(form);
            const QString before = userValue("ADMIN", "U_EXP_DATE");
            // MODUSER set to 0 by hand; after the window's save it must be kAdminId again, so the
            // save was written.
            QVERIFY(gConn->Execute(QStringLiteral("UPDATE USERS SET MODUSER=0 WHERE U_NAME='ADMIN'")));
            QVERIFY(showUser(*form, "ADMIN"));
            form->key("edit");
            form->key("save");
            QCOMPARE(prompts(), QStringList());
            QVERIFY(!form->f().Editing());
            // A masked save must not move the expiry date.
            QCOMPARE(userValue("ADMIN", "U_EXP_DATE"), before);
            QCOMPARE(userValue("ADMIN", "MODUSER"), QString::number(kAdminId));  // written, not refused
        } else {
            QVERIFY(
                db.conn()->Execute(QStringLiteral("UPDATE USERS SET U_EXP_DATE=NULL WHERE U_NAME='ADMIN'")));
        }
        frmInitial login;
        QVERIFY(login.Init());
        // Name and password typed in lower case against the stored upper case; no box may appear.
        login.txtLoginName->setText(QStringLiteral("admin"));
        login.txtPassword->setText(QStringLiteral("admin1"));
        login.cmdOK->click();
        QVERIFY2(login.LoginOK(), qPrintable(prompts().join('\n')));
        QCOMPARE(prompts(), QStringList());
    }

    // Each right's entry gives exactly its own bit, and a stored bit ticks exactly its entry: the
    // rights table as the log-in and the menus read the bits.
    void rightBits_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<qlonglong>("bit");
        // Caption and bit of each entry, in list order; one SQLite row each.
        const QList<QPair<const char*, qlonglong>> rights{
            {"Supervisor (Διαχείριση χρηστών)", 0x1000000},
            {"Πρωτόκολλο: Διάβασμα-Εκτύπωση", 0x80},
            {"Πρωτόκολλο: Προσθήκες - Διορθώσεις", 0x100},
            {"Πρωτόκολλο: Προσθήκες - Διορθ. (και των ΕΙΣΕΡΧ.)", 0x400},
            {"Πρωτόκολλο: Διαγραφές", 0x200},
            {"Τροποποίηση πίνακα Τμημάτων", 0x800},
            {"Τροποποίηση Τύπων Εισ.-Εξ.", 0x1000},
            {"Τροποποίηση πίνακα 'Από'", 0x8000},
            {"Τροποποίηση πίνακα 'Προς'", 0x10000},
            {"Τροποποίηση πίνακα Τόπων", 0x20000},
            {"Τροποποίηση πίνακα Αρμοδίων", 0x4000},
            {"Τροποποίηση πίνακα Φράσεων", 0x2000},
            {"Εξαγωγή εκτυπώσεων σε αρχεία", 0x40},
        };
        for (int i = 0; i < rights.size(); ++i)
            QTest::newRow(rights[i].first)
                << "sqlite" << i << QString::fromUtf8(rights[i].first) << rights[i].second;
    }
    void rightBits() {
        QFETCH(int, row);
        QFETCH(QString, caption);
        QFETCH(qlonglong, bit);
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        QListWidget* list = form->lstEdit[0];
        QCOMPARE(list->item(row)->text(), caption);
        // A user with no rights, then the single entry found by exact caption is ticked.
        typeNewUser(*form, QStringLiteral("nikos"), QStringLiteral("ΚΩΔΙΚΟΣ1"), 0);
        const QList<QListWidgetItem*> items = list->findItems(caption, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        items.first()->setSelected(true);
        form->key("save");
        QCOMPARE(prompts(), QStringList());
        QCOMPARE(userValue("nikos", "U_AUTH").toLongLong(), bit);
        // Shown again, only its entry is ticked.
        QVERIFY(showUser(*form, "ADMIN"));
        QVERIFY(showUser(*form, "nikos"));
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().first()->text(), caption);
    }

    // A new user's expiry is counted from the server's date, not from this computer's.
    void expiryFromServerDate_data() { TestDatabase::addBackendRows(); }
    void expiryFromServerDate() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        if (db.backend() == Backend::SQLite) {
            // SQLite's clock is moved 400 days back, so the server's date cannot be today's.
            SqliteSupport::setClock(QDateTime(QDate::currentDate().addDays(-400), QTime(12, 0)));
        } else {
            // A session time zone whose date is not this computer's, and not near its midnight.
            const QDateTime utc = QDateTime::currentDateTimeUtc();
            // Tries offsets from -12 to +14 hours for one whose date differs from this computer's
            // and whose hour is 1 to 22, so the date will not roll during the test. At 20:00 UTC
            // on a computer whose date is that day, +4 gives hour 0 of the next day and is
            // skipped, +5 gives 01:00 and is taken.
            int offset = -12;
            for (; offset <= 14; ++offset) {
                const QDateTime there = utc.addSecs(offset * 3600);
                if (there.date() != QDate::currentDate() && there.time().hour() >= 1 &&
                    there.time().hour() < 23)
                    break;
            }
            // No offset found means the loop ran past 14.
            if (offset > 14) QSKIP("no time zone gives another date now");
            // Builds a signed, two-digit hour: offset -3 gives "-03:00", 5 gives "+05:00".
            QVERIFY(gConn->Execute(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:00' HOUR TO MINUTE")
                                       .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                       .arg(qAbs(offset), 2, 10, QLatin1Char('0'))));
        }
        const QDate server = DBHelper::ServerDate(gConn).toDate();
        QVERIFY2(server.isValid() && server != QDate::currentDate(), qPrintable(server.toString()));
        form->key("add");
        // "add" proposes the server's date plus 30 days as the expiry.
        QCOMPARE(BoundControl::Value(form->dtEdit[0]).toDate(), server.addDays(30));
        SqliteSupport::clearClock();
    }

    // Two supervisors, or a supervisor and the user's own log-in, on one user: the later save of
    // what was shown before the other's change is refused, and nothing of the other's change is
    // lost; the supervisor may see the user as stored now, or keep the typed values.
    void concurrentSave_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("answer");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            QTest::newRow(qPrintable(tag + " phone, keep typing")) << tag << "phone" << int(vb::vbNo);
            QTest::newRow(qPrintable(tag + " phone, see it")) << tag << "phone" << int(vb::vbYes);
            QTest::newRow(qPrintable(tag + " right removed")) << tag << "rights" << int(vb::vbNo);
            QTest::newRow(qPrintable(tag + " password changed at log-in"))
                << tag << "login" << int(vb::vbYes);
            QTest::newRow(qPrintable(tag + " deleted")) << tag << "delete" << int(vb::vbOK);
        }
    }
    void concurrentSave() {
        QFETCH(QString, other);
        QFETCH(int, answer);
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        configureLogin(db);
        auto form = open(db);
        QVERIFY(form);
        const long rights = Rights::ProtocolRead | Rights::ProtocolEdit | Rights::Departments;
        // The expiry is one day past, so the password has already expired and the log-in variant
        // must change it.
        const long id = addUser(QStringLiteral("maria"), QStringLiteral("ΠΑΛΙΟΣ1"), rights, 30, -1);
        QVERIFY(id > 0);
        QVERIFY(showUser(*form, "maria"));
        form->key("edit");
        // txtEdit[6] is the second phone; the typed value is later checked as U_PHONE2.
        form->txtEdit[6]->setText(QStringLiteral("2102222222"));

        // A second connection plays the other supervisor, so its change is committed outside this
        // window.
        const ConnectionPtr supervisorB = db.openAnother();
        const QString where = QStringLiteral(" WHERE USER_ID=") + QString::number(id);
        if (other == QLatin1String("phone")) {
            QVERIFY(supervisorB->Execute(QStringLiteral("UPDATE USERS SET U_PHONE1='2109999999'") + where));
        } else if (other == QLatin1String("rights")) {
            QVERIFY(supervisorB->Execute(
                QStringLiteral("UPDATE USERS SET U_AUTH=%1").arg(rights & ~Rights::Departments) + where));
        } else if (other == QLatin1String("delete")) {
            QVERIFY(supervisorB->Execute(QStringLiteral("DELETE FROM USERS") + where));
        } else {
            // Maria's expired password, changed in her own log-in on her own connection.
            frmInitial login;
            QVERIFY(login.Init());
            login.txtLoginName->setText(QStringLiteral("maria"));
            login.txtPassword->setText(QStringLiteral("παλιος1"));
            // Answers the password-change dialog the expired password brings up, entering the new
            // password twice and confirming.
            ModalDriver<frm_Psw> change([](frm_Psw* d) {
                d->txtPsw[0]->setText(QStringLiteral("ΝΕΟΣ123"));
                d->txtPsw[1]->setText(QStringLiteral("ΝΕΟΣ123"));
                d->cmdAction[1]->click();
            });
            login.cmdOK->click();
            QVERIFY(change.shown());
            QVERIFY2(login.LoginOK(), qPrintable(prompts().join('\n')));
            QCOMPARE(PswFormat::Read(userValue("maria", "U_PSW")), QStringLiteral("ΝΕΟΣ123"));
            // The log-in must not have replaced the global connection the window uses.
            QVERIFY(gConn == db.conn());
        }
        // The row after the other's change, compared below to prove the refused save wrote
        // nothing.
        const QStringList stored = {userValue("maria", "U_PSW"), userValue("maria", "U_EXP_DATE"),
                                    userValue("maria", "U_AUTH"), userValue("maria", "U_PHONE1")};
        MsgBoxHook::Clear();
        // The queued answer is consumed by the one box the save shows: Yes reloads, No keeps
        // typing, OK acknowledges the deletion.
        MsgBoxHook::QueueAnswer(answer);
        form->key("save");
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        const MsgBoxHook::Shown box = MsgBoxHook::Log().first();
        if (other == QLatin1String("delete")) {
            QVERIFY2(box.prompt.contains(clsDBForm::DeletedMessage()), qPrintable(box.prompt));
            QCOMPARE(userValue("maria", "U_NAME"), QStringLiteral("<none>"));
        } else {
            QCOMPARE(box.prompt, clsDBForm::ConflictQuestion());
            QCOMPARE(box.buttonSet(), int(vb::vbYesNo));
            // Nothing of the refused save, all of the other's change.
            QCOMPARE((QStringList{userValue("maria", "U_PSW"), userValue("maria", "U_EXP_DATE"),
                                  userValue("maria", "U_AUTH"), userValue("maria", "U_PHONE1")}),
                     stored);
            QCOMPARE(userValue("maria", "U_PHONE2"), QStringLiteral("<null>"));
        }
        // Only Yes reloads: the edit ends and the typed phone is gone; otherwise editing continues
        // with the typed value.
        const bool seen = answer == vb::vbYes;
        QCOMPARE(form->f().Editing(), !seen);
        QCOMPARE(form->txtEdit[6]->text(), seen ? QString() : QStringLiteral("2102222222"));
        if (seen) {
            // Reloaded, the hidden label holds the stored password text written by the other
            // change.
            QCOMPARE(form->lblEdit[1]->text(), stored[0]);
            // Shown afresh, the user can be changed again, keeping the other's change.
            MsgBoxHook::Clear();
            // After a reload the row is current, so the same change saves with no box and keeps
            // the other's values.
            form->key("edit");
            form->txtEdit[6]->setText(QStringLiteral("2102222222"));
            form->key("save");
            QVERIFY2(MsgBoxHook::Log().isEmpty(), qPrintable(prompts().join('\n')));
            QCOMPARE(userValue("maria", "U_PHONE2"), QStringLiteral("2102222222"));
            QCOMPARE(userValue("maria", "U_PSW"), stored[0]);
            QCOMPARE(userValue("maria", "U_PHONE1"), stored[3]);
        } else if (other != QLatin1String("delete")) {
            // Typed values kept, against the version they were typed on: saving again is refused again.
            MsgBoxHook::Clear();
            // Typed values still belong to the old version of the row, so a second save is refused
            // with the same question.
            MsgBoxHook::QueueAnswer(vb::vbNo);
            form->key("save");
            QCOMPARE(prompts(), QStringList{clsDBForm::ConflictQuestion()});
            QCOMPARE(userValue("maria", "U_PHONE2"), QStringLiteral("<null>"));
        }
    }

    // Masked: thirty asterisks, read-only; Ctrl+Alt+A switches wherever the focus is, with no
    // other modifier; cancelling an edit masks again.
    void maskedDisplay_data() { TestDatabase::addBackendRows(); }
    void maskedDisplay() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        QVERIFY(form->PasswordMasked());
        form->key("edit");
        // "edit" keeps the display masked: MaskText in a read-only box.
        QCOMPARE(form->txtEdit[3]->text(), frmUsers::MaskText());
        QVERIFY(form->txtEdit[3]->isReadOnly());
        // An extra Shift means the key is not the toggle; the display stays masked.
        pressToggle(form->lstEdit[0], Qt::ShiftModifier);
        QVERIFY(form->PasswordMasked());
        // The toggle must work from a list, a text box and a combo, each way.
        for (QWidget* at : {static_cast<QWidget*>(form->lstEdit[0]), static_cast<QWidget*>(form->txtEdit[5]),
                            static_cast<QWidget*>(form->cmbEdit[0])}) {
            at->setFocus();
            pressToggle(at);
            QVERIFY(!form->PasswordMasked());
            QCOMPARE(form->txtEdit[3]->text(), QStringLiteral("ADMIN1"));
            QVERIFY(!form->txtEdit[3]->isReadOnly());
            pressToggle(at);
            QVERIFY(form->PasswordMasked());
            QCOMPARE(form->txtEdit[3]->text(), frmUsers::MaskText());
        }
        // Clear, typed, then masked again: the typed text is dropped and the stored one kept.
        // The seeded supervisor lacks two required values.
        form->txtEdit[1]->setText(QStringLiteral("Διαχειριστής"));
        BoundControl::SetValue(form->dtEdit[0], QDate(2030, 1, 31));
        // Unmask, type, then mask again: the typed text is dropped, and the stored password must
        // come back unchanged.
        pressToggle(form->txtEdit[0]);
        form->txtEdit[3]->setText(QStringLiteral("ΑΛΛΟΣ9"));
        pressToggle(form->txtEdit[0]);
        const QString before = userValue("ADMIN", "U_PSW");
        form->key("save");
        QCOMPARE(prompts().join('\n'), QString());
        QCOMPARE(userValue("ADMIN", "U_PSW"), before);
        // Cancel masks the display.
        form->key("edit");
        // Cancel must mask again even when the display was clear.
        pressToggle(form->txtEdit[0]);
        QVERIFY(!form->PasswordMasked());
        form->key("cancel");
        QVERIFY(form->PasswordMasked());
        QCOMPARE(form->txtEdit[3]->text(), frmUsers::MaskText());
    }

    // The length test on the trimmed text, and the new key of every save in clear display.
    void passwordLength_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            QTest::newRow(qPrintable(tag + " four")) << tag << "abcd" << false;
            QTest::newRow(qPrintable(tag + " four in blanks")) << tag << "  abcd  " << false;
            QTest::newRow(qPrintable(tag + " five")) << tag << "abcde" << true;
            QTest::newRow(qPrintable(tag + " five with inner blank")) << tag << " ab de " << true;
            QTest::newRow(qPrintable(tag + " quotes")) << tag << "a'b\"c'" << true;
        }
    }
    void passwordLength() {
        // The refused rows leave the form editing, with focus on the password box, an exclamation
        // icon and no row written.
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        typeNewUser(*form, QStringLiteral("nikos"), typed, Rights::ProtocolRead);
        form->key("save");
        if (!accepted) {
            QCOMPARE(prompts(), QStringList{kShort});
            QCOMPARE(MsgBoxHook::Log().first().icon(), int(vb::vbExclamation));
            QCOMPARE(QApplication::focusWidget(), form->txtEdit[3]);
            QVERIFY(form->f().Editing());
            QCOMPARE(userValue("nikos", "U_NAME"), QStringLiteral("<none>"));
            return;
        }
        QCOMPARE(prompts(), QStringList());
        // Stored text decodes to the trimmed input: " ab de " becomes "ab de".
        QCOMPARE(PswFormat::Read(userValue("nikos", "U_PSW")), typed.trimmed());
        // Saved again unchanged in clear display: a new key, sooner or later.
        QSet<QChar> keys{userValue("nikos", "U_PSW").at(0)};
        for (int i = 0; i < 12 && keys.size() < 2; ++i) {
            form->key("edit");
            form->key("save");
            keys << userValue("nikos", "U_PSW").at(0);
            QCOMPARE(PswFormat::Read(userValue("nikos", "U_PSW")), typed.trimmed());
        }
        QCOMPARE(keys.size(), 2);
    }

    // A new user under the masked display cannot be saved; nor one without a group.
    void refusals_data() { TestDatabase::addBackendRows(); }
    void refusals() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        // A new user starts masked with group index 0.
        form->key("add");
        QCOMPARE(form->txtEdit[3]->text(), frmUsers::MaskText());
        QVERIFY(form->txtEdit[3]->isReadOnly());
        QCOMPARE(form->cmbEdit[0]->currentIndex(), 0);
        form->txtEdit[1]->setText(QStringLiteral("Κενός"));
        form->txtEdit[2]->setText(QStringLiteral("kenos"));
        // Zero expiry days, meaning no expiry.
        BoundControl::SetValue(form->numEdit[0], 0);
        form->key("save");
        // A masked box does not count as a password, so the save is refused as too short.
        QCOMPARE(prompts(), QStringList{kShort});
        QCOMPARE(userValue("kenos", "U_NAME"), QStringLiteral("<none>"));

        MsgBoxHook::Clear();
        // Unmasked from the last-name box.
        pressToggle(form->txtEdit[1]);
        form->txtEdit[3]->setText(QStringLiteral("ΚΑΛΟΣ1"));
        form->cmbEdit[0]->setCurrentIndex(-1);
        bool ok = true;
        // The check is called directly with no group chosen: ok becomes false, one box, focus on
        // the combo.
        form->mclsDBForm_ValuesOK(ok);
        QVERIFY(!ok);
        QCOMPARE(prompts(), QStringList{kNoGroup});
        QCOMPARE(QApplication::focusWidget(), form->cmbEdit[0]);

        // The log-in finds users by name: a second "admin", in any case, is refused.
        MsgBoxHook::Clear();
        form->cmbEdit[0]->setCurrentIndex(1);
        // A login differing from the stored supervisor's only in case and blanks is refused as
        // taken, with focus on the login box.
        form->txtEdit[2]->setText(QStringLiteral(" admin "));
        form->key("save");
        QCOMPARE(prompts(), QStringList{QStringLiteral("Υπάρχει ήδη χρήστης με όνομα Login «admin».")});
        QCOMPARE(QApplication::focusWidget(), form->txtEdit[2]);
        QCOMPARE(userValue("admin", "count(*)"), QStringLiteral("1"));
    }

    // A copy keeps rights and group but has no password; rights outside the list are dropped.
    void copyAndRights_data() { TestDatabase::addBackendRows(); }
    void copyAndRights() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        const long rights = Rights::ProtocolRead | Rights::Departments;
        typeNewUser(*form, QStringLiteral("source"), QStringLiteral("ΠΗΓΗ12"), rights);
        form->cmbEdit[0]->setCurrentIndex(1);
        form->key("save");
        QCOMPARE(prompts(), QStringList());
        // Bits no entry carries.
        QVERIFY(gConn->Execute(QStringLiteral("UPDATE USERS SET U_AUTH=%1 WHERE U_NAME='source'")
                                   .arg(rights | 0x1 | 0x40000000)));
        QVERIFY(showUser(*form, "source"));
        QCOMPARE(form->lblEdit[2]->text(), QString::number(rights | 0x1 | 0x40000000));
        QCOMPARE(form->lstEdit[0]->selectedItems().size(), 2);

        // The copy keeps rights and group but clears the password label.
        form->key("copy");
        QCOMPARE(form->lblEdit[1]->text(), QString());
        QCOMPARE(form->lstEdit[0]->selectedItems().size(), 2);
        form->txtEdit[2]->setText(QStringLiteral("copy"));
        form->key("save");
        // No password yet: in clear display the empty box is refused as any required field.
        QCOMPARE(prompts(), QStringList{clsDBForm::RequiredMessage(QStringLiteral("Κωδικός"))});
        MsgBoxHook::Clear();
        form->txtEdit[3]->setText(QStringLiteral("ΑΝΤΙΓΡ1"));
        form->key("save");
        QCOMPARE(prompts(), QStringList());
        QCOMPARE(userValue("copy", "U_AUTH").toLong(), rights);
        QCOMPARE(userValue("copy", "USER_GROUP_ID"), QStringLiteral("2"));
        QCOMPARE(PswFormat::Read(userValue("copy", "U_PSW")), QStringLiteral("ΑΝΤΙΓΡ1"));

        // The source saved again loses the bits outside the list; select/clear all work in an edit.
        QVERIFY(showUser(*form, "source"));
        // Outside an edit the select-all button does nothing.
        form->cmd_Click(0);  // outside an edit: nothing
        QCOMPARE(form->lstEdit[0]->selectedItems().size(), 2);
        form->key("edit");
        // An unchanged save writes only the bits of ticked entries, so the two unknown bits are
        // dropped.
        form->key("save");
        QCOMPARE(userValue("source", "U_AUTH").toLong(), rights);
        form->key("edit");
        // Select all gives the supervisor's rights; clear all gives 0.
        QTest::mouseClick(form->cmd[0], Qt::LeftButton);
        form->key("save");
        QCOMPARE(userValue("source", "U_AUTH").toLong(), RegisterSchema::SupervisorRights());
        form->key("edit");
        QTest::mouseClick(form->cmd[1], Qt::LeftButton);
        form->key("save");
        QCOMPARE(userValue("source", "U_AUTH").toLong(), 0L);
    }

    // A user with a session row is never deleted; one without is removed for good.
    void deleteUser_data() { TestDatabase::addBackendRows(); }
    void deleteUser() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        for (const char* name : {"logged", "never"}) {
            typeNewUser(*form, QLatin1String(name), QStringLiteral("ΚΩΔΙΚΟΣ"), Rights::ProtocolRead);
            form->key("save");
        }
        // A session row for one user blocks its delete.
        QVERIFY(gConn->Execute(QStringLiteral("INSERT INTO USER_LOG (USER_ID) VALUES (%1)")
                                   .arg(userValue("logged", "USER_ID"))));
        QVERIFY(showUser(*form, "logged"));
        MsgBoxHook::Clear();
        MsgBoxHook::QueueAnswer(vb::vbYes);
        form->key("del");
        // The question is answered Yes, then the refusal follows with the critical icon and the
        // row stays.
        QCOMPARE(prompts(), (QStringList{clsDBForm::DeleteQuestion(), kHasLog}));
        QCOMPARE(MsgBoxHook::Log().last().icon(), int(vb::vbCritical));
        QCOMPARE(userValue("logged", "U_NAME"), QStringLiteral("logged"));

        QVERIFY(showUser(*form, "never"));
        MsgBoxHook::Clear();
        MsgBoxHook::QueueAnswer(vb::vbYes);
        form->key("del");
        QCOMPARE(prompts(), QStringList{clsDBForm::DeleteQuestion()});
        QCOMPARE(userValue("never", "U_NAME"), QStringLiteral("<none>"));
        // The supervisor and the blocked user remain.
        QCOMPARE(form->adodc->RecordCount(), 2);
    }

    // A new user whose commit's answer was lost: once the connection is back the window finds
    // out whether the user was stored and says which; a second save never stores a second user
    // (nor calls the name taken by the user's own entry).
    void addAnswerLost_data() { commitFateRows(); }
    void addAnswerLost() {
        QFETCH(QString, fate);
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        typeNewUser(*form, QStringLiteral("maria"), QStringLiteral("ΚΩΔΙΚΟΣ"), Rights::ProtocolRead);
        // Armed before the save; the fault is cleared right after, so the checks and the second
        // save run on a healthy connection.
        const bool reached = InjectCommitFate(fate);
        form->key("save");
        gConn->ClearFault();
        const auto users = [] {
            return scalar(QStringLiteral("SELECT count(*) FROM USERS WHERE U_NAME='maria'"));
        };
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        const MsgBoxHook::Shown box = MsgBoxHook::Log().first();
        // Stored: one information box, the edit ends, exactly one row, and the form shows the new
        // user.
        if (fate == QLatin1String("stored")) {
            QCOMPARE(box.prompt, kAddedAfterLoss);
            QCOMPARE(box.icon(), int(vb::vbInformation));
            QVERIFY(!form->f().Editing());
            QCOMPARE(users(), QStringLiteral("1"));
            QCOMPARE(form->f().CurrentKey().toString(), userValue("maria", "USER_ID"));
            return;
        }
        // Otherwise the form keeps editing with the typed values; the row exists only when the
        // commit reached the database.
        QVERIFY2(box.prompt.contains(reached ? kCommitUnknown : kCommitLost), qPrintable(box.prompt));
        QVERIFY(form->f().Editing());
        QCOMPARE(form->txtEdit[2]->text(), QStringLiteral("maria"));
        QCOMPARE(users(), reached ? QStringLiteral("1") : QStringLiteral("0"));
        MsgBoxHook::Clear();
        // The second save either finds the stored row and says so, or stores it now with no box;
        // either way exactly one row with the typed password.
        form->key("save");
        QCOMPARE(prompts(), reached ? QStringList{kAddedAfterLoss} : QStringList());
        QVERIFY(!form->f().Editing());
        QCOMPARE(users(), QStringLiteral("1"));
        QCOMPARE(PswFormat::Read(userValue("maria", "U_PSW")), QStringLiteral("ΚΩΔΙΚΟΣ"));
    }

    // A delete whose commit's answer was lost: the window finds out whether the user is gone and
    // says which; the next press finishes what was not done, never calling it another's doing.
    void deleteAnswerLost_data() { commitFateRows(); }
    void deleteAnswerLost() {
        QFETCH(QString, fate);
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        QVERIFY(addUser(QStringLiteral("maria"), QStringLiteral("ΚΩΔΙΚΟΣ"), Rights::ProtocolRead, 30, 10) >
                0);
        QVERIFY(showUser(*form, "maria"));
        // Queues Yes for the question, presses delete and returns the other boxes only.
        const auto press = [&] {
            MsgBoxHook::Clear();
            MsgBoxHook::QueueAnswer(vb::vbYes);
            form->key("del");
            QStringList boxes = prompts();
            boxes.removeAll(kDeleteQuestion);
            return boxes;
        };
        const bool reached = InjectCommitFate(fate);
        const QStringList boxes = press();
        gConn->ClearFault();
        // No transaction may be left open after the lost answer.
        QVERIFY(!gConn->InTransaction());
        // The row is gone exactly when the commit reached the database.
        QCOMPARE(userValue("maria", "U_NAME"), reached ? QStringLiteral("<none>") : QStringLiteral("maria"));
        QCOMPARE(boxes.size(), 1);
        if (fate == QLatin1String("stored")) {
            QCOMPARE(boxes.first(), kDeletedAfterLoss);
            QCOMPARE(MsgBoxHook::Log().last().icon(), int(vb::vbInformation));
            // Only the supervisor is left in the list.
            QCOMPARE(form->adodc->RecordCount(), 1);
            return;
        }
        const bool lost = fate == QLatin1String("not stored");
        QVERIFY2(boxes.first().contains(lost ? kDeleteLost : kDeleteUnknown), qPrintable(boxes.first()));
        // The user is still the current record, so the next press works on it.
        QCOMPARE(form->f().CurrentKey().isNull(), false);
        // Lost: the next press deletes with no box. Unknown: it finds the row gone and reports it
        // as done.
        QCOMPARE(press(), lost ? QStringList() : QStringList{kDeletedAfterLoss});
        QCOMPARE(userValue("maria", "U_NAME"), QStringLiteral("<none>"));
        QCOMPARE(form->adodc->RecordCount(), 1);
    }

    // The look-up of the token column fails before a new user's commit whose answer is lost: the
    // save is not made unjudgeable; told not saved, nothing was stored, and the next save stores once.
    void saveTokenLookupFails_data() { TestDatabase::addBackendRows(); }
    void saveTokenLookupFails() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        typeNewUser(*form, QStringLiteral("maria"), QStringLiteral("ΚΩΔΙΚΟΣ"), Rights::ProtocolRead);
        MsgBoxHook::Clear();
        // The second statement of the save, after the check of the name.
        gConn->InjectFault(2, Connection::Fault::FailStatement, Connection::Point::Statement);
        gConn->InjectFault(1, Connection::Fault::LoseAnswer, Connection::Point::Commit);
        form->key("save");
        gConn->ClearFault();
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QVERIFY(form->f().Editing());
        QCOMPARE(scalar("SELECT count(*) FROM USERS WHERE U_NAME='maria'"), QStringLiteral("0"));
        MsgBoxHook::Clear();
        // The next save stores the user once, with no box.
        form->key("save");
        QCOMPARE(prompts(), QStringList());
        QCOMPARE(scalar("SELECT count(*) FROM USERS WHERE U_NAME='maria'"), QStringLiteral("1"));
    }

    // Two users windows: the second deletes the user the first corrected after it was shown:
    // refused, nothing removed, and the administrator may see the user as stored now. A user the
    // other deleted is said to be gone.
    void staleDelete_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("answer");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            QTest::newRow(qPrintable(tag + " corrected, see it")) << tag << "correct" << int(vb::vbYes);
            QTest::newRow(qPrintable(tag + " corrected, leave it")) << tag << "correct" << int(vb::vbNo);
            QTest::newRow(qPrintable(tag + " deleted")) << tag << "delete" << int(vb::vbOK);
        }
    }
    void staleDelete() {
        QFETCH(QString, other);
        QFETCH(int, answer);
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        // Both windows use the same gConn, since open sets it each time.
        auto first = open(db);
        QVERIFY(first);
        QVERIFY(addUser(QStringLiteral("maria"), QStringLiteral("ΚΩΔΙΚΟΣ"), Rights::ProtocolRead, 30, 10) >
                0);
        auto second = open(db);
        QVERIFY(second);
        QVERIFY(showUser(*first, "maria"));
        QVERIFY(showUser(*second, "maria"));
        MsgBoxHook::Clear();
        // The first window either corrects the phone (txtEdit[5], U_PHONE1) or deletes the user.
        if (other == QLatin1String("correct")) {
            first->key("edit");
            first->txtEdit[5]->setText(QStringLiteral("2109999999"));
            first->key("save");
        } else {
            MsgBoxHook::QueueAnswer(vb::vbYes);
            first->key("del");
        }
        QVERIFY2(!first->f().Editing(), qPrintable(prompts().join('\n')));
        const QString phone = userValue("maria", "U_PHONE1");
        MsgBoxHook::Clear();
        // Two answers: Yes to the delete question, then the row's answer to the box that follows.
        MsgBoxHook::QueueAnswer(vb::vbYes);
        MsgBoxHook::QueueAnswer(answer);
        second->key("del");
        QCOMPARE(MsgBoxHook::Log().size(), 2);
        QCOMPARE(MsgBoxHook::Log().first().prompt, kDeleteQuestion);
        const MsgBoxHook::Shown box = MsgBoxHook::Log().last();
        QVERIFY(!gConn->InTransaction());
        if (other == QLatin1String("delete")) {
            QVERIFY2(box.prompt.contains(kGone), qPrintable(box.prompt));
            return;
        }
        QCOMPARE(box.prompt, kDeleteConflict);
        QCOMPARE(box.buttonSet(), int(vb::vbYesNo));
        QCOMPARE(phone, QStringLiteral("2109999999"));
        QCOMPARE(userValue("maria", "U_PHONE1"), phone);
        // Yes shows the corrected phone; No leaves the phone addUser stored.
        QCOMPARE(second->txtEdit[5]->text(), answer == vb::vbYes ? phone : QStringLiteral("2101111111"));
        if (answer != vb::vbYes) return;
        // Shown as it is now, it can be deleted.
        MsgBoxHook::Clear();
        MsgBoxHook::QueueAnswer(vb::vbYes);
        // Reloaded, the row is current and the delete goes through after the question alone.
        second->key("del");
        QCOMPARE(prompts(), QStringList{kDeleteQuestion});
        QCOMPARE(userValue("maria", "U_NAME"), QStringLiteral("<none>"));
    }

    // "Προσθ." while the register cannot be reached begins no edit (no new user with an empty
    // expiry): one message names the lost connection. Once it is back, a new user gets its expiry.
    void addWithoutRegister() {
        // SQLite only: renaming the file makes reconnecting fail.
        TestDatabase db(Backend::SQLite);
        QVERIFY(db.ok());
        QVERIFY(createRegister(
            db, RegisterSchema::Options{.supervisorName = "ADMIN", .supervisorPassword = "ADMIN1"}));
        auto form = open(db);
        QVERIFY(form);
        QCOMPARE(form->tabA->currentIndex(), int(clsDBForm::ListPage));
        const QString path = gConn->DatabaseName();
        QVERIFY(QFile::rename(path, path + ".away"));
        // The window finds the connection lost at its next statement.
        gConn->InjectFault(1, Connection::Fault::DropConnection, Connection::Point::Statement);
        scalar(QStringLiteral("SELECT 1"));
        MsgBoxHook::Clear();
        // "add" begins no edit, stays on the list page and shows one box naming the lost
        // connection.
        form->key("add");
        QVERIFY(!form->f().Editing());
        QCOMPARE(form->tabA->currentIndex(), int(clsDBForm::ListPage));
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QVERIFY2(MsgBoxHook::Log().first().prompt.contains(kLost),
                 qPrintable(MsgBoxHook::Log().first().prompt));
        QVERIFY(QFile::rename(path + ".away", path));
        MsgBoxHook::Clear();
        // With the file back, "add" reconnects and proposes the server's date plus 30 days.
        form->key("add");
        QVERIFY(form->f().Editing());
        QCOMPARE(BoundControl::Value(form->dtEdit[0]).toDate(),
                 DBHelper::ServerDate(gConn).toDate().addDays(30));
    }

    // The same with the server just stopped, before anything found the connection gone.
    void addWithServerStopped() {
        // A reason from OwnCluster::unavailable skips the test.
        if (const QString why = OwnCluster::unavailable(); !why.isEmpty()) QSKIP(qPrintable(why));
        OwnCluster cluster;
        QVERIFY(cluster.init());
        QVERIFY(cluster.start());
        QString error;
        const auto conn = cluster.openRegister(&error);
        QVERIFY2(conn, qPrintable(error));
        auto form = open(conn);
        QVERIFY(form);
        // The server stops at once, before anything has noticed; the next "add" must find out and
        // refuse.
        QVERIFY(cluster.stop(QStringLiteral("immediate")));
        MsgBoxHook::Clear();
        form->key("add");
        QVERIFY(!form->f().Editing());
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QVERIFY2(MsgBoxHook::Log().first().prompt.contains(kLost),
                 qPrintable(MsgBoxHook::Log().first().prompt));
        QVERIFY(cluster.start());
        MsgBoxHook::Clear();
        form->key("add");
        QVERIFY2(form->f().Editing(), qPrintable(prompts().join('\n')));
        QVERIFY(!BoundControl::Value(form->dtEdit[0]).isNull());
        // The form and the global connection are released before the cluster goes out of scope at
        // the end of the function.
        form.reset();
        gConn.reset();
    }

    // Long and quote-laden texts are cut to the columns and stored as typed.
    void badInput_data() { TestDatabase::addBackendRows(); }
    void badInput() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        // Quotes, a semicolon and a comment marker must be stored literally.
        const QString quotes = QStringLiteral("O'Brien \"x\" '); DROP TABLE USERS; --");
        const QString longText = QString(1000, QChar(0x3B1)) + quotes;
        typeNewUser(*form, QStringLiteral("o'brien"), QStringLiteral("PA'SS\"W0RD"), Rights::ProtocolRead);
        // Boxes 0, 1, 4, 5 and 6 get typed text; box 1 gets the quotes, the rest 60 Greek letters,
        // each cut to its column below.
        for (int i : {0, 1, 4, 5, 6}) {
            form->txtEdit[i]->clear();
            typeText(form->txtEdit[i], i == 1 ? quotes : longText.left(60));
        }
        form->txtEdit[3]->setText(longText);
        // The password box takes at most 29 characters.
        QCOMPARE(form->txtEdit[3]->text().size(), 29);
        form->numEdit[0]->clear();
        typeText(form->numEdit[0], QStringLiteral("-12345678901234567890"));
        // The days box keeps digits only and at most four: the minus is dropped and "1234" is
        // kept.
        QCOMPARE(form->numEdit[0]->text(), QStringLiteral("1234"));
        form->key("save");
        QCOMPARE(prompts(), QStringList());
        // Last name 30, first name 20, address 50, first phone 10 characters.
        QCOMPARE(userValue("o'brien", "U_LNAME"), quotes.left(30));
        QCOMPARE(userValue("o'brien", "U_FNAME"), longText.left(20));
        QCOMPARE(userValue("o'brien", "U_ADDRESS"), longText.left(50));
        QCOMPARE(userValue("o'brien", "U_PHONE1"), longText.left(10));
        QCOMPARE(userValue("o'brien", "U_EXP_DAYS"), QStringLiteral("1234"));
        QCOMPARE(PswFormat::Read(userValue("o'brien", "U_PSW")), longText.left(29));
    }

    // A user whose row could not be read is not shown at all: no rights of another user stay
    // ticked, the lost connection is said once, and "edit" reads the user again first (refused
    // with the reason while that fails). Without its groups the window does not open.
    void shownWholeOrNot_data() { TestDatabase::addBackendRows(); }
    void shownWholeOrNot() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        const long rights = Rights::ProtocolRead | Rights::Phrases;
        // Set before addUser, which runs its SQL on gConn.
        gConn = db.conn();
        QVERIFY(addUser(QStringLiteral("maria"), QStringLiteral("maria1"), rights, 90, 30) > 0);
        auto form = open(db);
        QVERIFY(form);
        // Exactly one critical box naming the lost connection, then the log is cleared for the
        // next check.
        const auto lostOnce = [] {
            QCOMPARE(MsgBoxHook::Log().size(), 1);
            QCOMPARE(MsgBoxHook::Log().first().icon(), int(vb::vbCritical));
            QVERIFY2(MsgBoxHook::Log().first().prompt.contains(Connection::LostText()),
                     qPrintable(prompts().join(u'|')));
            MsgBoxHook::Clear();
        };
        QVERIFY(showUser(*form, QStringLiteral("ADMIN")));
        const int row = form->f().List()->rowOfKey(
            userValue(QStringLiteral("maria"), QStringLiteral("USER_ID")).toLongLong());
        MsgBoxHook::Clear();
        // The drop hits the read of the row being moved to.
        gConn->InjectFault(1, Connection::Fault::DropConnection);
        form->adodc->SetAbsolutePosition(row + 1);
        gConn->ClearFault();
        // The row is not shown in part: no ticked rights, empty login, no group, so nothing of the
        // supervisor stays.
        QVERIFY(!form->f().ShownWhole());
        lostOnce();
        QVERIFY(form->lstEdit[0]->selectedItems().isEmpty());
        QCOMPARE(form->txtEdit[2]->text(), QString());
        QCOMPARE(form->cmbEdit[0]->currentIndex(), -1);
        // While the read still fails, "edit" is refused with the reason.
        gConn->InjectFault(1, Connection::Fault::DropConnection);
        form->key("edit");
        gConn->ClearFault();
        QVERIFY(!form->f().Editing());
        lostOnce();
        // Healthy again, "edit" reads the user afresh and starts editing with its rights and group
        // 2.
        form->key("edit");
        QVERIFY(form->f().Editing());
        QVERIFY(prompts().isEmpty());
        QCOMPARE(form->txtEdit[2]->text(), QStringLiteral("maria"));
        long ticked = 0;
        for (const QListWidgetItem* item : form->lstEdit[0]->selectedItems())
            ticked |= long(item->data(Qt::UserRole).toLongLong());
        QCOMPARE(ticked, rights);
        QCOMPARE(form->cmbEdit[0]->currentData().toInt(), 2);
        form->key("cancel");
        form.reset();

        MsgBoxHook::Clear();
        // Without its groups, Init fails and open returns null after one box.
        gConn->InjectFault(1, Connection::Fault::DropConnection);
        QVERIFY(!open(db));
        gConn->ClearFault();
        lostOnce();
    }

    void printKey_data() { TestDatabase::addBackendRows(); }
    void printKey() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        auto form = open(db);
        QVERIFY(form);
        // With no report hook installed the key does nothing.
        form->key("print");  // no report installed: nothing happens
        QStringList got;
        ReportHooks::UsersList = [&got](const QString& where, const QString& extra,
                                        const QStringList& fields) { got << where << extra << fields; };
        form->key("print");
        // The hook gets the filter, an empty extra and fields as "column~caption".
        QCOMPARE(got, (QStringList{"U_NAME>=''", "", "U_LNAME~Επώνυμο", "U_FNAME~Όνομα", "U_NAME~Login",
                                   "U_PHONE1~Τηλέφ.1", "U_PHONE2~Τηλέφ.2"}));
        // As installed for the program, the key runs the users list: its options dialog opens.
        RegisterWindows::Install();
        // After Install, print opens the report options dialog, which the driver cancels.
        ModalDriver<ReportOptions> options([](ReportOptions* d) { d->cmdCancel->click(); });
        form->key("print");
        QVERIFY(options.shown());
    }

    // The menu opens the window modally for supervisors and unloads it after.
    void menu_data() { TestDatabase::addBackendRows(); }
    void menu() {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
        gConn = db.conn();
        gUser = std::make_shared<cls_User>();
        gUser->UserId = kAdminId;
        RegisterWindows::Install();
        frmMDI* mdi = frmMDI::instance();
        // The menu entry's shortcut is Ctrl+X.
        QCOMPARE(mdi->mnuUsers->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
        QPointer<frmUsers> seen;
        // Records the window, checks it is modal and closes it; the null QPointer afterwards shows
        // the window was deleted once closed.
        ModalDriver<frmUsers> driver([&seen](frmUsers* w) {
            seen = w;
            QVERIFY(w->isModal());
            w->close();
        });
        mdi->mnuUsers->trigger();
        QVERIFY(driver.shown());
        QCOMPARE(driver.title(), QStringLiteral("Χρήστες"));
        QVERIFY(!seen);
    }
};

// QTEST_MAIN creates the QApplication and runs every slot of TestUsers, once for each row its
// _data companion adds.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
