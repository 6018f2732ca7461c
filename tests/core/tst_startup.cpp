/*
 * Qt Test cases for the application's start and shutdown: flag and message texts, stored
 * definition texts, the error-log header, the time zone each built program sees at launch, the
 * second-copy question, a cancelled server prompt, a full log-in on a fresh register and the
 * ending of sessions. Every case works through the globals gConn, gUser and gErr, which init() and
 * cleanup() reset so one case's state cannot leak into the next. Message boxes go through
 * MsgBoxHook: cases create an AnswerQueues before any box may show, queue replies with QueueAnswer
 * and check what was shown through Log(). TempSettings gives modMain::Main() its own settings, and
 * TEST_REGISTER opens a register for each backend row that TestDatabase::addBackendRows() adds.
 */
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "App.h"
#include "DBHelper.h"
#include "MsgBox.h"
#include "PswFormat.h"
#include "Recordset.h"
#include "RegisterDatabase.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "SqliteSupport.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "clsInit.h"
#include "frmMDI.h"
#include "modDeclare.h"
#include "modMain.h"
#include "modResIDs.h"

using namespace modDeclare;

class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Points App's path at the temporary folder, which lives as long as the test object, and fixes
    // the executable name before each case clears the three globals.
    void init() {
        App::SetPath(m_dir.path());
        App::SetEXEName(QStringLiteral("ProtocolStartupTest"));
        gConn.reset();
        gUser.reset();
        gErr.reset();
    }
    // Also drops the clock override that closeDownTwice sets, so later cases read the real time
    // again.
    void cleanup() {
        SqliteSupport::clearClock();
        gConn.reset();
        gUser.reset();
        gErr.reset();
    }

    // Only the exact upper-case flags N, M and D have a text; lower case, a trailing space, empty
    // or any other flag gives an empty string, so the match is case-sensitive and untrimmed.
    void modFlagText_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("text");
        QTest::newRow("new") << "N"
                             << "Νέα εγγραφή";
        QTest::newRow("modified") << "M"
                                  << "Τροποποιήθηκε";
        QTest::newRow("deleted") << "D"
                                 << "Διαγραμμένη";
        QTest::newRow("lower case") << "m"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("other") << "X"
                               << "";
        QTest::newRow("padded") << "N "
                                << "";
    }
    void modFlagText() {
        QFETCH(QString, flag);
        QFETCH(QString, text);
        QCOMPARE(ModFlagText(flag), text);
    }

    // NoDataMsg takes its box title from App's title, so the title is set first to give the check
    // a known value.
    void noDataMsg() {
        AnswerQueues answers;
        App::SetTitle(QStringLiteral("Protocol"));
        NoDataMsg();
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QCOMPARE(MsgBoxHook::Log().first().prompt,
                 QStringLiteral("Δεν υπάρχουν δεδομένα. Διορθώστε τις επιλογές σας"));
        QCOMPARE(MsgBoxHook::Log().first().icon(), int(vb::vbExclamation));
        QCOMPARE(MsgBoxHook::Log().first().title, QStringLiteral("Protocol"));
    }

    // Each id's definition starts with a comment line naming the id and a file; the name argument
    // does not change the text, which the second comparison checks by passing an empty name.
    void definitionTexts_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("global") << 50 << "' 50 - global.rpt";
        QTest::newRow("users form") << 100 << "' 100 - Users.frs";
        QTest::newRow("users list") << 101 << "' 101 - Users.rpt";
        QTest::newRow("lookup list") << 123 << "' 123 - LookUps.rpt";
        QTest::newRow("register form") << 143 << "' 143 - protocol.frs";
        QTest::newRow("detailed list") << 144 << "' 144 - protDet.rpt";
        QTest::newRow("totals") << 145 << "' 145 - protocolGroup.rpt";
        QTest::newRow("receipt") << 146 << "' 146 - protReceipt";
    }
    void definitionTexts() {
        QFETCH(int, id);
        QFETCH(QString, firstLine);
        const QString text = modResIDs::GetResString(id, QStringLiteral("any name"));
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0).trimmed(), firstLine);
        QCOMPARE(modResIDs::GetResString(id, QString()), text);
    }
    // An id with no stored definition yields an empty string rather than a failure.
    void unknownDefinitionText() { QCOMPARE(modResIDs::GetResString(999, QStringLiteral("x")), QString()); }

    // The header is "v.<major>.<minor>.<revision> - <user> - <machine>", e.g. 3, 5, 0 gives
    // "v.3.5.0"; non-ASCII user names pass through unchanged.
    void errorHeader() {
        QCOMPARE(clsInit::ErrorHeader(1, 2, 15, QStringLiteral("MARIA"), QStringLiteral("PC7")),
                 QStringLiteral("v.1.2.15 - MARIA - PC7"));
        QCOMPARE(clsInit::ErrorHeader(3, 5, 0, QStringLiteral("Μαρία"), QStringLiteral("pc")),
                 QStringLiteral("v.3.5.0 - Μαρία - pc"));

        // Init_Application fills the machine name and writes the header into gErr, so gErr and
        // gUser must exist before it runs.
        gErr = std::make_unique<cls_Error>();
        gUser = std::make_shared<cls_User>();
        gUser->UserName = QStringLiteral("MARIA");
        App::SetVersion(1, 2, 15);
        QVERIFY(clsInit().Init_Application());
        QVERIFY(!gUser->MachineName.isEmpty());
        QCOMPARE(gErr->header(), QStringLiteral("v.1.2.15 - MARIA - ") + gUser->MachineName);
    }

    // Each program's main() names the zone file before anything reads the time, so that the C
    // library does not look the zone up again at every conversion; a zone the user set stays.
    void timeZoneAtStart_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("tz");  // "" unset
        QTest::addColumn<QString>("seen");
        // Both built executables get one row with TZ removed and one with TZ set; the row name
        // uses the file's base name so the rows stay distinct.
        for (const char* program : {PROTOCOL_EXE, KESSBO_EXE}) {
            const QString name = QFileInfo(QString::fromLocal8Bit(program)).completeBaseName();
            QTest::newRow(qPrintable(name + " TZ unset")) << program << ""
                                                          << ":/etc/localtime";
            QTest::newRow(qPrintable(name + " TZ set")) << program << "Europe/Athens"
                                                        << "Europe/Athens";
        }
    }
    void timeZoneAtStart() {
        QFETCH(QString, program);
        QFETCH(QString, tz);
        QFETCH(QString, seen);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TZ"));  // this test process set its own
        if (!tz.isEmpty()) env.insert(QStringLiteral("TZ"), tz);
        // The probe library comes from a build-time path and is preloaded into the child; the
        // child's standard output must then be one "TZ=..." line, which is what the comparison
        // reads.
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TIME_ZONE_PROBE));
        // Under the sanitizers their runtime would refuse to come after the probe.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.isEmpty())
            env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":verify_asan_link_order=0"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(program, {});
        // A child that fails to start or runs past 30 seconds fails the row with the process's own
        // error text.
        QVERIFY2(child.waitForFinished(30000), qPrintable(child.errorString()));
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(),
                 QStringLiteral("TZ=") + seen);
    }

    // With No, Main returns before gErr is created; with Yes it goes on to create gErr, and Main
    // still returns false.
    void secondCopy_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("no ends at once") << int(vb::vbNo);
        QTest::newRow("yes goes on") << int(vb::vbYes);
    }
    void secondCopy() {
        QFETCH(int, answer);
        AnswerQueues answers;
        TempSettings settings;
        // A stored connection string lets Main pass the server prompt and reach the second-copy
        // question.
        SettingsStore::SaveValue(QStringLiteral("\\Protocol"), QStringLiteral("ConnStr"),
                                 QStringLiteral("server=localhost;database=x;"), false);
        // A lock folder of the test's own: a Protocol running on this machine must not count.
        QTemporaryDir runtime;
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // The guard restores or unsets the variable even when a failed check returns early from
        // the case.
        const auto restore = qScopeGuard([&] {
            if (oldRuntime.isNull())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", oldRuntime);
        });
        // Holding an instance under the same executable name makes Main see a running copy; this
        // first holder itself sees none.
        SingleInstance running(App::EXEName());
        QVERIFY(!running.PrevInstance());
        MsgBoxHook::QueueAnswer(answer);
        QVERIFY(!modMain::Main());
        QVERIFY(!MsgBoxHook::Log().isEmpty());  // a Yes goes on to the log-in, which has no provider
        const auto& box = MsgBoxHook::Log().first();
        QCOMPARE(box.prompt, QStringLiteral("Η εφαρμογή \"τρέχει\" ήδη. Θέλετε να την ξανατρέξετε"));
        QCOMPARE(box.buttonSet(), int(vb::vbYesNo));
        QCOMPARE(box.icon(), int(vb::vbQuestion));
        QCOMPARE(box.defaultButton(), int(vb::vbDefaultButton1));
        QCOMPARE(gErr != nullptr, answer == vb::vbYes);
        // The application id is 1 whichever answer was given.
        QCOMPARE(gAppID, 1L);
    }

    // A cancelled server prompt ends the start before the second-copy question and the reporter.
    void cancelledServerPrompt() {
        AnswerQueues answers;
        TempSettings settings;
        // Starting from the C locale lets the later Greek check show that Main changed the
        // default.
        QLocale::setDefault(QLocale::c());
        // A zero-delay timer runs inside the server prompt's modal loop and closes it, which Main
        // treats as a cancel.
        QTimer::singleShot(0, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        QVERIFY(!modMain::Main());
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QCOMPARE(MsgBoxHook::Log().first().icon(), int(vb::vbCritical));
        QVERIFY(MsgBoxHook::Log().first().prompt.startsWith(QStringLiteral("Δεν μπορεί να εκτελεστεί")));
        QVERIFY(!gErr);
        // The regional check had passed: Qt's dialogs write numbers the Greek way from then on.
        QCOMPARE(QLocale().language(), QLocale::Greek);
        QPrinter printer;
        QPageSetupDialog pageSetup(&printer);
        const QList<QDoubleSpinBox*> margins = pageSetup.findChildren<QDoubleSpinBox*>();
        QVERIFY(!margins.isEmpty());
        for (const QDoubleSpinBox* margin : margins)
            QVERIFY2(margin->text().contains(u','), qPrintable(margin->text()));
        // Restores the C default so the Greek locale does not carry into later cases.
        QLocale::setDefault(QLocale::c());
    }

    // The whole start on a fresh register: log-in window, session row, upgrade, main window; closing
    // the main window ends the session with the server's time.
    void wholeStart_data() { TestDatabase::addBackendRows(); }
    void wholeStart() {
        // The register starts before the upgrade, with a supervisor account that the log-in below
        // uses.
        TEST_REGISTER(db, .preUpgrade = true, .supervisorName = QStringLiteral("ADMIN"),
                      .supervisorPassword = QStringLiteral("ADMIN1"));
        AnswerQueues answers;
        TempSettings settings;
        const QString section = QStringLiteral("\\Protocol");
        SettingsStore::SaveValue(section, QStringLiteral("Provider"), db.provider(), false);
        SettingsStore::SaveValue(section, QStringLiteral("ConnStr"), db.connStr(), false);
        // The stored login pairs the register's user with a password from the environment, which
        // is read only by the backends that use one.
        SettingsStore::SaveValue(
            section, QStringLiteral("L"),
            PswFormat::ComposeL(db.user(), qEnvironmentVariable("PROTOCOL_TEST_PG_PASSWORD")), false);
        bool typed = false;
        std::function<void()> answer;
        // Retries every 10 ms until the log-in window is the active modal widget, then types
        // lower-case credentials and presses OK; the function refers to itself, which works
        // because Main blocks while it is still in scope.
        answer = [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != QLatin1String("frmInitial") || !w->isActiveWindow()) {
                QTimer::singleShot(10, answer);
                return;
            }
            auto* name = w->findChild<QLineEdit*>(QStringLiteral("txtLoginName"));
            auto* psw = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("cmdOK"));
            QVERIFY(name && psw && ok);
            name->setText(QStringLiteral("admin"));
            psw->setText(QStringLiteral("admin1"));
            typed = true;
            ok->click();
        };
        QTimer::singleShot(10, answer);

        QVERIFY(modMain::Main());
        QVERIFY(typed);
        QVERIFY(gConn && gConn->IsOpen());
        QVERIFY(gUser && gUser->UserId > 0);
        QVERIFY(frmMDI::exists() && frmMDI::instance()->isVisible());
        QCOMPARE(gErr->header(), clsInit::ErrorHeader(App::Major(), App::Minor(), App::Revision(),
                                                      QStringLiteral("admin"), gUser->MachineName));
        // A successful log-in must have opened exactly one session row for this user.
        QCOMPARE(openSessionRows(gConn, gUser->UserId), 1);
        const long userId = gUser->UserId;

        // Closing the main window must end the session and clear the globals; processEvents lets
        // the close run before the checks.
        frmMDI::instance()->close();
        QCoreApplication::processEvents();
        QVERIFY(!gConn);
        QVERIFY(!gUser);
        ConnectionPtr check = db.openAnother();
        QCOMPARE(openSessionRows(check, userId), 0);
        Recordset upgraded;
        // The query succeeds only if the upgrade added both columns to the table.
        QVERIFY(upgraded.Open(QStringLiteral("SELECT ARXEIOTHETHSH, PERILIPSI_EIS FROM PROTOCOL"), check));
    }

    void closeDownTwice_data() { TestDatabase::addBackendRows(); }
    void closeDownTwice() {
        TEST_REGISTER(db);
        QVERIFY(db.conn()->Execute(
            QStringLiteral("INSERT INTO USER_LOG (USER_ID, LOGIN_TIME) VALUES (7, getdate())")));
        QVERIFY(db.conn()->Execute(
            QStringLiteral("INSERT INTO USER_LOG (USER_ID, LOGIN_TIME) VALUES (8, getdate())")));
        // A fixed clock makes the logout time written on SQLite predictable.
        SqliteSupport::setClock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 30)));
        gErr = std::make_unique<cls_Error>();
        gConn = db.conn();
        gUser = std::make_shared<cls_User>();
        gUser->UserId = 7;

        modMain::CloseDown();
        QVERIFY(!gConn);
        QVERIFY(!gUser);
        QVERIFY(!db.conn()->IsOpen());
        modMain::CloseDown();  // nothing left to close: must not touch the cleared connection

        ConnectionPtr check = db.openAnother();
        QVERIFY(check);
        QCOMPARE(openSessionRows(check, 7), 0);
        QCOMPARE(openSessionRows(check, 8), 1);  // another user's session is left alone
        // The clock override only reaches the SQLite backend, so the exact logout time is checked
        // only there, in day/month/year form.
        if (db.backend() == Backend::SQLite) {
            QCOMPARE(DBHelper::LookupValue(check, QStringLiteral("USER_LOG"), QStringLiteral("USER_ID=7"),
                                           QStringLiteral("LOGOUT_TIME"), 0, QStringLiteral(",")),
                     QStringLiteral("31/12/2026 23:59:30"));
        }
    }

    // Neither a missing user nor a user with id 0 attempts a logout, so no box appears.
    void logoutWithoutUserDoesNothing() {
        AnswerQueues answers;
        gErr = std::make_unique<cls_Error>();
        modMain::LogoutUser();
        gUser = std::make_shared<cls_User>();  // a failed log-in leaves id 0
        modMain::LogoutUser();
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }

    // A user id with no connection makes the logout fail; the failure shows as one box tagged with
    // the routine's name, and CloseDown still clears gUser.
    void logoutFailureReported() {
        AnswerQueues answers;
        gErr = std::make_unique<cls_Error>();
        gUser = std::make_shared<cls_User>();
        gUser->UserId = 3;  // but no connection
        modMain::CloseDown();
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QVERIFY(MsgBoxHook::Log().first().prompt.startsWith(QStringLiteral("#Logout_User\r\n")));
        QVERIFY(!gUser);
    }
};

// QTEST_MAIN creates the QApplication that the dialog and widget cases need.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
