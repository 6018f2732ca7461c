/*
 * Drives the frmUsersActive window through Qt Test on each configured database backend, checking
 * its grid contents, the SQL statement it reads from, header sorting, closing of sessions, error
 * reporting, resizing, saved geometry and the single window opened from the main menu. Helpers in
 * the anonymous namespace insert users and sessions through DBHelper, read a session's log-out
 * back, and render the grid as "user|log in|log out" strings for comparison. Before each row, init
 * installs a fresh TestSession and a replacement gUser, and cleanup deletes any form still held by
 * gUsersActiveForm. Tests that read data point gConn at the registered database before creating
 * the form, and queue message-box answers before the click that asks.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "App.h"
#include "DBHelper.h"
#include "Err.h"
#include "FormLayout.h"
#include "MsgBox.h"
#include "Recordset.h"
#include "RegisterDatabase.h"
#include "Screen.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "frmMDI.h"
#include "frmUsersActive.h"
#include "modDeclare.h"
#include "modMain.h"

using namespace modDeclare;

namespace {
// Statement the form is expected to read when only open sessions are listed. RecordSource is
// compared as an exact string, so the double space before WHERE is part of what must match.
const QString kOpenList =
    QStringLiteral(" SELECT * FROM V_USER_LOG  WHERE LOGOUT_TIME IS NULL ORDER BY U_NAME");
// Whole-log statement with the same double space; sort() builds its expected statements from this
// prefix plus its own ORDER BY clause.
const QString kWholeList = QStringLiteral(" SELECT * FROM V_USER_LOG  ORDER BY U_NAME");
// Prompt expected when the chosen session already has a log-out time (see alreadyClosed).
const QString kAlreadyClosed = QStringLiteral("Αυτή η σύνδεση είναι ήδη κλειστή.");
// Prompt expected when the chosen session's user id is gUser's own.
const QString kCloseOwn = QStringLiteral("Θέλετε να κλείσετε την δική σας σύνδεση;");
// Prompt expected for anyone else's session.
const QString kCloseOther = QStringLiteral("Θέλετε να κλείσετε αυτή την σύνδεση;");

// Inserts a user with U_AUTH 1 and turns InsertRec's QVariant result into the new key.
long addUser(const ConnectionPtr& conn, const QString& name) {
    return DBHelper::InsertRec(conn, "USERS", 0, QString(), "U_NAME,U_AUTH", "'" + name + "',1", {})
        .toLongLong();
}

// A session row; times as "yyyy-MM-dd HH:mm:ss", an empty log-out for an open session.
long addSession(const ConnectionPtr& conn, long user, const QString& login, const QString& logout = {}) {
    // Unquoted SQL Null leaves LOGOUT_TIME empty for an open session; a closed one gets a quoted
    // literal, e.g. '2024-03-01 16:00:00'.
    const QString out = logout.isEmpty() ? QStringLiteral("Null") : "'" + logout + "'";
    return DBHelper::InsertRec(conn, "USER_LOG", 0, QString(), "USER_ID,LOGIN_TIME,LOGOUT_TIME",
                               QString::number(user) + ",'" + login + "'," + out, {})
        .toLongLong();
}

// Reads one session's LOGOUT_TIME; closeSession expects a still-open session to compare equal to
// QVariant().
QVariant logoutOf(const ConnectionPtr& conn, long session) {
    Recordset rs;
    // A failed query or a missing row yields a marker string, so the caller's comparison fails
    // visibly instead of matching an empty QVariant.
    if (!rs.Open(QStringLiteral("SELECT LOGOUT_TIME FROM USER_LOG WHERE ULOG_ID=%1").arg(session), conn) ||
        rs.Eof())
        return QStringLiteral("<unreadable>");
    return rs.Value(0);
}

// Uses the same format as the inserts, so expected values are built from the same text that was
// stored.
QDateTime at(const QString& text) {
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The grid as the user reads it: "user|log in|log out" per row.
QStringList shown(const frmUsersActive& form) {
    QStringList rows;
    // Reads the model rather than the view, so the result is independent of column widths and
    // scrolling.
    const QAbstractItemModel* m = form.tdbg->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        // Column 0 (USER_ID) is skipped; an open session therefore ends in an empty field, e.g.
        // "name|02/03/24  20:00:00|".
        for (int c = 1; c < 4; ++c) cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList names(const frmUsersActive& form) {
    QStringList out;
    // Keeps the text before the first bar, i.e. the user name.
    for (const QString& row : shown(form)) out << row.section(QLatin1Char('|'), 0, 0);
    return out;
}

void clickHeader(frmUsersActive& form, int column) {
    QHeaderView* header = form.tdbg->horizontalHeader();
    // Aims at the middle of the section in viewport coordinates, which sectionViewportPosition
    // already corrects for horizontal scrolling.
    const QPoint p(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                   header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

// Four users, inserted so that their keys do not follow their names; two open sessions and two
// closed ones.
struct Register {
    // Keys as returned by addUser and addSession, so tests compare with real ids instead of
    // assuming numbering.
    long nikos = 0, maria = 0, anna = 0, giorgos = 0;
    long nikosOpen = 0, annaOpen = 0, mariaClosed = 0, giorgosClosed = 0;

    // Users go in out of alphabetical order, so sorting by USER_ID differs from sorting by name.
    // Log-ins fall on four different days (02-28, 03-01, 03-02, 03-03), so sorting by LOGIN_TIME
    // gives a third, distinct order, with both closed sessions first.
    explicit Register(const ConnectionPtr& conn) {
        nikos = addUser(conn, "ΝΙΚΟΣ");
        maria = addUser(conn, "ΜΑΡΙΑ");
        anna = addUser(conn, "ΑΝΝΑ");
        giorgos = addUser(conn, "ΓΙΩΡΓΟΣ");
        nikosOpen = addSession(conn, nikos, "2024-03-03 09:15:00");
        annaOpen = addSession(conn, anna, "2024-03-02 20:00:00");
        mariaClosed = addSession(conn, maria, "2024-03-01 08:00:00", "2024-03-01 16:00:00");
        giorgosClosed = addSession(conn, giorgos, "2024-02-28 10:00:00", "2024-02-28 12:30:00");
    }
};

// Builds the gUser record; swapping its id for a listed user's id makes that user's session count
// as "own".
std::shared_ptr<cls_User> makeUser(long id, const QString& name) {
    auto user = std::make_shared<cls_User>();
    user->UserId = id;
    user->UserName = name;
    user->Auth = 0x7FFFFFFF;
    return user;
}
}  // namespace

// Each data-driven test runs once per configured backend; m_session is rebuilt for every row.
class TestUsersActive : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSession> m_session;

private slots:
    void init() {
        m_session = std::make_unique<TestSession>();
        // The reporter must start for the session to be usable; a failure aborts the row here.
        QVERIFY(m_session->startReporter(true));
        // Reset for every row so a test that replaces gUser does not leak into the next one.
        gUser = makeUser(999, "ADMIN");
    }
    void cleanup() {
        // Forms opened from the menu belong to no test scope, so they are deleted here; with no
        // form registered, data() is null and the delete does nothing.
        delete gUsersActiveForm.data();
        m_session.reset();
    }

    // Checks the fixed widget tree: the grid, the check box (unchecked at start), the frame
    // holding the three cmdAction(i) buttons, each tagged with its name as accessible description,
    // and the four grid headers.
    void controls() {
        frmUsersActive form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Συνδεδεμένοι Χρήστες"));
        QCOMPARE(unnamedInputs(&form), QStringList());
        QVERIFY(form.isWindow());
        QCOMPARE(form.findChild<QTableView*>("tdbg"), form.tdbg);
        QCOMPARE(form.findChild<QCheckBox*>("chkAll")->text(), QStringLiteral("Όλες οι εγγραφές"));
        QVERIFY(!form.chkAll->isChecked());
        QVERIFY(form.findChild<QFrame*>("fra"));
        QVERIFY(form.findChild<QAbstractItemModel*>("adodc"));
        const QString captions[] = {"Έξοδος", "Ανανέωση", "Κλείσιμο σύνδεσης"};
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("cmdAction(%1)").arg(i);
            auto* button = form.findChild<QPushButton*>(name);
            QVERIFY2(button, qPrintable(name));
            QCOMPARE(button->text(), captions[i]);
            QCOMPARE(button->accessibleDescription(), name);
            QVERIFY(form.fra->isAncestorOf(button));
        }
        QStringList headers;
        for (int c = 0; c < form.tdbg->model()->columnCount(); ++c)
            headers << form.tdbg->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"USER_ID", "Χρήστης", "Log In", "Log Out"}));
        // Nothing read yet: nothing to close.
        QVERIFY(!form.cmdAction[2]->isEnabled());
    }

    // With the box unchecked only the two open sessions appear; checked, all four. Dates show as
    // dd/MM/yy with two spaces before the time, and rows come in name order.
    void fill_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("rows");
        const QStringList open = {"ΑΝΝΑ|02/03/24  20:00:00|", "ΝΙΚΟΣ|03/03/24  09:15:00|"};
        const QStringList all = {"ΑΝΝΑ|02/03/24  20:00:00|", "ΓΙΩΡΓΟΣ|28/02/24  10:00:00|28/02/24  12:30:00",
                                 "ΜΑΡΙΑ|01/03/24  08:00:00|01/03/24  16:00:00", "ΝΙΚΟΣ|03/03/24  09:15:00|"};
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            QTest::newRow(qPrintable(tag + " open ones")) << tag << false << kOpenList << open;
            QTest::newRow(qPrintable(tag + " all")) << tag << true << kWholeList << all;
        }
    }
    void fill() {
        QFETCH(bool, all);
        QFETCH(QString, statement);
        QFETCH(QStringList, rows);
        TEST_REGISTER(db);
        const Register reg(db.conn());
        gConn = db.conn();
        frmUsersActive form;
        form.show();
        QVERIFY(form.Init());
        // Init starts from the open-only statement even before the box is looked at.
        QCOMPARE(form.RecordSource(), kOpenList);
        if (all) {
            form.chkAll->setChecked(true);
            // The box counts from the next reading.
            QCOMPARE(shown(form).size(), 2);
            // The refresh button (cmdAction[1]) performs the reading that picks up the box.
            QTest::mouseClick(form.cmdAction[1], Qt::LeftButton);
        }
        QCOMPARE(form.RecordSource(), statement);
        QCOMPARE(shown(form), rows);
        // Column 0 holds the key; the first row by name is the third user inserted, proving the
        // order is by name, not by key.
        QCOMPARE(form.tdbg->model()->index(0, 0).data().toLongLong(), qlonglong(reg.anna));
        // After a reading the first row is current, which is what enables the close button.
        QCOMPARE(form.tdbg->currentIndex().row(), 0);
        QVERIFY(form.cmdAction[2]->isEnabled());
        // The busy pointer set during the reading has to be restored when it ends.
        QCOMPARE(Screen::MousePointer(), int(Screen::vbDefault));
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }

    // Header clicks over the whole log; Init puts the user-name order back.
    void sort_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("names");  // empty: the backends place Nulls differently
        const QStringList byName = {"ΑΝΝΑ", "ΓΙΩΡΓΟΣ", "ΜΑΡΙΑ", "ΝΙΚΟΣ"};
        const QStringList byNameDesc = {"ΝΙΚΟΣ", "ΜΑΡΙΑ", "ΓΙΩΡΓΟΣ", "ΑΝΝΑ"};
        const QStringList byLogin = {"ΓΙΩΡΓΟΣ", "ΜΑΡΙΑ", "ΑΝΝΑ", "ΝΙΚΟΣ"};
        const QStringList byKey = {"ΝΙΚΟΣ", "ΜΑΡΙΑ", "ΑΝΝΑ", "ΓΙΩΡΓΟΣ"};
        const struct {
            const char* tag;
            QList<int> clicks;
            QString order;
            QStringList names;
        } cases[] = {
            {"first order", {}, " ORDER BY U_NAME", byName},
            {"user name again inverts", {1}, " ORDER BY U_NAME DESC", byNameDesc},
            {"and back", {1, 1}, " ORDER BY U_NAME", byName},
            {"log in", {2}, " ORDER BY LOGIN_TIME", byLogin},
            {"log in twice",
             {2, 2},
             " ORDER BY LOGIN_TIME DESC",
             QStringList(byLogin.rbegin(), byLogin.rend())},
            {"another column ascends", {2, 2, 3}, " ORDER BY LOGOUT_TIME", {}},
            {"user id first click ascends", {0}, " ORDER BY USER_ID", byKey},
            {"user id twice", {0, 0}, " ORDER BY USER_ID DESC", QStringList(byKey.rbegin(), byKey.rend())},
        };
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& c : cases)
                QTest::newRow(
                    qPrintable(TestDatabase::backendTag(b) + QLatin1Char(' ') + QLatin1String(c.tag)))
                    << TestDatabase::backendTag(b) << c.clicks << c.order << c.names;
    }
    void sort() {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, order);
        QFETCH(QStringList, names);
        TEST_REGISTER(db);
        const Register reg(db.conn());
        gConn = db.conn();
        frmUsersActive form;
        form.show();
        // Header clicks need a mapped, exposed window for the mouse events to land.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.chkAll->setChecked(true);
        // With the box already checked, Init reads the whole log in name order.
        form.Init();
        for (int column : clicks) clickHeader(form, column);
        QCOMPARE(form.RecordSource(), QStringLiteral(" SELECT * FROM V_USER_LOG ") + order);
        QCOMPARE(::names(form).size(), 4);
        if (!names.isEmpty()) QCOMPARE(::names(form), names);
        // The sort indicator follows the last clicked column, or stays on the user-name column (1)
        // when nothing was clicked.
        QCOMPARE(form.tdbg->horizontalHeader()->sortIndicatorSection(), clicks.isEmpty() ? 1 : clicks.last());

        // Init drops any header order; the following click on the user-name column yields DESC
        // because Init's order counts as the ascending name sort.
        form.Init();
        QCOMPARE(form.RecordSource(), kWholeList);
        clickHeader(form, 1);
        QCOMPARE(form.RecordSource(), kWholeList + QStringLiteral(" DESC"));
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }

    // The log-out recorded is the log-in plus eight hours, whatever the time now.
    void closeSession_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("logout");  // empty: stays open
        const struct {
            const char* tag;
            QString login;
            bool own;
            int answer;
            QString logout;
        } cases[] = {
            {"same day", "2024-03-03 09:15:00", false, vb::vbYes, "2024-03-03 17:15:00"},
            {"next day", "2024-03-03 20:00:00", false, vb::vbYes, "2024-03-04 04:00:00"},
            {"next year", "2023-12-31 23:59:59", false, vb::vbYes, "2024-01-01 07:59:59"},
            {"own session", "2024-03-03 09:15:00", true, vb::vbYes, "2024-03-03 17:15:00"},
            {"no", "2024-03-03 09:15:00", false, vb::vbNo, ""},
            {"own, no", "2024-03-03 09:15:00", true, vb::vbNo, ""},
        };
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& c : cases)
                QTest::newRow(
                    qPrintable(TestDatabase::backendTag(b) + QLatin1Char(' ') + QLatin1String(c.tag)))
                    << TestDatabase::backendTag(b) << c.login << c.own << c.answer << c.logout;
    }
    void closeSession() {
        QFETCH(QString, login);
        QFETCH(bool, own);
        QFETCH(int, answer);
        QFETCH(QString, logout);
        TEST_REGISTER(db);
        // One user with an open session under test and an older closed session that must stay
        // untouched.
        const long user = addUser(db.conn(), "ΜΑΡΙΑ");
        const long session = addSession(db.conn(), user, login);
        const long other = addSession(db.conn(), user, "2024-01-05 08:00:00", "2024-01-05 09:00:00");
        gConn = db.conn();
        // Making the listed user gUser switches the prompt to the own-session text.
        if (own) gUser = makeUser(user, "ΜΑΡΙΑ");
        frmUsersActive form;
        form.show();
        form.Init();
        // Only the open session is listed, so it is the current row the close button acts on.
        QCOMPARE(shown(form).size(), 1);

        // Queued before the click, since the hooked box takes its answer from the queue.
        MsgBoxHook::QueueAnswer(answer);
        QTest::mouseClick(form.cmdAction[2], Qt::LeftButton);
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        const MsgBoxHook::Shown box = MsgBoxHook::Log()[0];
        QCOMPARE(box.prompt, own ? kCloseOwn : kCloseOther);
        // Yes/No buttons, question icon, first button (Yes) as default.
        QCOMPARE(box.buttons, int(vb::vbYesNo + vb::vbQuestion + vb::vbDefaultButton1));

        // Reads through a separate connection, so the new log-out must be visible outside the
        // form's own connection.
        const ConnectionPtr check = db.openAnother();
        QCOMPARE(logoutOf(check, session), logout.isEmpty() ? QVariant() : QVariant(at(logout)));
        // The closed session keeps its original time: only the selected session is updated.
        QCOMPARE(logoutOf(check, other), QVariant(at("2024-01-05 09:00:00")));
        // The list was read again: a closed session leaves the open ones.
        QCOMPARE(shown(form).size(), logout.isEmpty() ? 1 : 0);
        // With no rows left there is no current row, so closing is disabled again.
        QCOMPARE(form.cmdAction[2]->isEnabled(), logout.isEmpty());
        QVERIFY(!Err().Pending());
    }

    void alreadyClosed_data() { TestDatabase::addBackendRows(); }
    // Row 1 of the whole log in name order is a closed session. Closing it shows an exclamation
    // box without asking, leaves its log-out as stored and keeps the selection on row 1.
    void alreadyClosed() {
        TEST_REGISTER(db);
        const Register reg(db.conn());
        gConn = db.conn();
        frmUsersActive form;
        form.show();
        form.chkAll->setChecked(true);
        form.Init();
        form.tdbg->setCurrentIndex(form.tdbg->model()->index(1, 1));  // ΓΙΩΡΓΟΣ, closed
        QVERIFY(form.cmdAction[2]->isEnabled());
        QTest::mouseClick(form.cmdAction[2], Qt::LeftButton);
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QCOMPARE(MsgBoxHook::Log()[0].prompt, kAlreadyClosed);
        QCOMPARE(MsgBoxHook::Log()[0].buttons, int(vb::vbExclamation));
        QCOMPARE(logoutOf(db.conn(), reg.giorgosClosed), QVariant(at("2024-02-28 12:30:00")));
        QCOMPARE(form.tdbg->currentIndex().row(), 1);
    }

    // Closed by its own log-out after the list was read: the real time stays.
    void closedMeanwhile_data() { TestDatabase::addBackendRows(); }
    // Another connection sets the log-out of the first listed session after the form read it.
    // Answering Yes still keeps that stored time, and the re-read list then shows only the
    // remaining open session.
    void closedMeanwhile() {
        TEST_REGISTER(db);
        const Register reg(db.conn());
        gConn = db.conn();
        frmUsersActive form;
        form.show();
        form.Init();
        QCOMPARE(names(form).value(0), QStringLiteral("ΑΝΝΑ"));
        QVERIFY(db.openAnother()->Execute(
            QStringLiteral("UPDATE USER_LOG SET LOGOUT_TIME='2024-03-02 21:30:00' WHERE ULOG_ID=%1")
                .arg(reg.annaOpen)));
        MsgBoxHook::QueueAnswer(vb::vbYes);
        QTest::mouseClick(form.cmdAction[2], Qt::LeftButton);
        QCOMPARE(logoutOf(db.conn(), reg.annaOpen), QVariant(at("2024-03-02 21:30:00")));
        QCOMPARE(names(form), QStringList({"ΝΙΚΟΣ"}));
    }

    void refresh_data() { TestDatabase::addBackendRows(); }
    // Starts from an empty log: no rows, no current row, close disabled.
    void refresh() {
        TEST_REGISTER(db);
        gConn = db.conn();
        frmUsersActive form;
        form.show();
        form.Init();
        QVERIFY(shown(form).isEmpty());
        QVERIFY(!form.cmdAction[2]->isEnabled());

        // Another user logs in meanwhile.
        const ConnectionPtr other = db.openAnother();
        // Inserted through another connection; it appears only after the refresh button reads
        // again.
        addSession(other, addUser(other, "ΕΛΕΝΗ"), "2024-05-06 07:45:30");
        QTest::mouseClick(form.cmdAction[1], Qt::LeftButton);
        QCOMPARE(shown(form), QStringList({"ΕΛΕΝΗ|06/05/24  07:45:30|"}));
        QVERIFY(form.cmdAction[2]->isEnabled());
        // Clearing the current index is enough to disable closing, without any reading.
        form.tdbg->setCurrentIndex(QModelIndex());
        QVERIFY(!form.cmdAction[2]->isEnabled());
    }

    // A failed reading is reported; the list keeps its rows and the pointer is back to normal.
    void fillFailure_data() { TestDatabase::addBackendRows(); }
    // Dropping the view makes both the refresh button and a header click fail. Each shows one
    // critical box whose prompt starts with the form and method name and a CRLF, while the grid
    // keeps its earlier rows and close stays enabled.
    void fillFailure() {
        TEST_REGISTER(db);
        const Register reg(db.conn());
        gConn = db.conn();
        frmUsersActive form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Init();
        const QStringList before = shown(form);
        QVERIFY(db.conn()->Execute("DROP VIEW V_USER_LOG"));

        QTest::mouseClick(form.cmdAction[1], Qt::LeftButton);
        clickHeader(form, 2);
        QCOMPARE(MsgBoxHook::Log().size(), 2);
        for (const MsgBoxHook::Shown& box : MsgBoxHook::Log()) {
            QVERIFY2(box.prompt.startsWith(QStringLiteral("#frmUsersActive -> FillGrid\r\n")),
                     qPrintable(box.prompt));
            QCOMPARE(box.icon(), int(vb::vbCritical));
        }
        QCOMPARE(shown(form), before);
        QVERIFY(form.cmdAction[2]->isEnabled());
        QCOMPARE(Screen::MousePointer(), int(Screen::vbDefault));
        QVERIFY(!Err().Pending());
    }

    // Sizes in pixels (15 twips each); the rule works in twips of the inner area.
    void resize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("grid");
        QTest::addColumn<QPoint>("buttons");
        QTest::newRow("default") << QSize(548, 371) << QRect(5, 5, 537, 327) << QPoint(273, 338);
        QTest::newRow("larger") << QSize(900, 600) << QRect(5, 5, 889, 556) << QPoint(625, 567);
        QTest::newRow("4200 twips wide: at the left")
            << QSize(280, 371) << QRect(5, 5, 269, 327) << QPoint(5, 338);
        QTest::newRow("just wider: at the right")
            << QSize(281, 371) << QRect(5, 5, 270, 327) << QPoint(6, 338);
        // Too small for the rule: the grid keeps the default size, the buttons follow it.
        QTest::newRow("tiny") << QSize(10, 40) << QRect(5, 5, 537, 327) << QPoint(5, 338);
    }
    void resize() {
        QFETCH(QSize, size);
        QFETCH(QRect, grid);
        QFETCH(QPoint, buttons);
        frmUsersActive form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Starts every row from the default size, so "tiny" shows the grid keeping that geometry
        // rather than an earlier one.
        form.resize(548, 371);
        form.resize(size);
        QCOMPARE(form.size(), size);
        QCOMPARE(form.tdbg->geometry(), grid);
        QCOMPARE(form.fra->pos(), buttons);
        // The check box is placed 3 px below the top of the button frame.
        QCOMPARE(form.chkAll->y(), buttons.y() + 3);
    }

    void layout() {
        const QRect moved(60, 90, 700, 500);
        {
            auto* form = new frmUsersActive;
            QPointer<frmUsersActive> alive = form;
            // Default geometry at (0,0): 548 x 15 = 8220 and 371 x 15 = 5565 twips.
            QCOMPARE(QRect(form->pos(), form->size()), QRect(0, 0, 548, 371));  // 8220 x 5565 twips
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            form->setGeometry(moved);
            // The exit button (cmdAction[0]) hides the form; the deferred delete then destroys it,
            // which the QPointer detects.
            QTest::mouseClick(form->cmdAction[0], Qt::LeftButton);
            QVERIFY(!form->isVisible());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!alive);  // closing unloads it
        }
        // Width saved in twips on unload: 700 x 15 = 10500.
        QCOMPARE(SettingsStore::GetValue("\\Protocol\\frmUsersActive", "Width", QString(), true),
                 QStringLiteral("10500"));
        frmUsersActive again;
        // A new form restores the saved position and size.
        QCOMPARE(again.geometry(), moved);
    }

    // One window for the run, apart from the main window; the menu shows it, or brings it to the
    // front when it is open; closing, a new session and the close-down unload it.
    void menu_data() { TestDatabase::addBackendRows(); }
    // gUser is a listed user here, so the later session change logs that user out.
    void menu() {
        TEST_REGISTER(db);
        const Register reg(db.conn());
        gConn = db.conn();
        gUser = makeUser(reg.nikos, "ΝΙΚΟΣ");
        frmMDI* mdi = frmMDI::instance();
        mdi->show();
        mdi->mnuUsersActive->setEnabled(true);

        // No window exists before the menu is used.
        QVERIFY(!gUsersActiveForm);
        mdi->mnuUsersActive->trigger();
        QPointer<frmUsersActive> first = qobject_cast<frmUsersActive*>(gUsersActiveForm.data());
        QVERIFY(first);
        QVERIFY(first->isVisible() && first->isWindow());
        // Opened as a top-level window, not as a child of the main window.
        QCOMPARE(first->parentWidget(), nullptr);
        QCOMPARE(first->RecordSource(), kOpenList);
        QCOMPARE(names(*first), QStringList({"ΑΝΝΑ", "ΝΙΚΟΣ"}));

        // While it is visible the menu leaves it alone: no new reading, the order stays.
        clickHeader(*first, 2);
        mdi->mnuUsersActive->trigger();
        QCOMPARE(gUsersActiveForm.data(), first.data());
        QCOMPARE(first->RecordSource(),
                 QStringLiteral(" SELECT * FROM V_USER_LOG  WHERE LOGOUT_TIME IS NULL ORDER BY LOGIN_TIME"));
        // Behind another window, or minimized, it comes to the front when chosen again.
        {
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            mdi->mnuUsersActive->trigger();
            QVERIFY(QTest::qWaitForWindowActive(first));
            first->showMinimized();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            mdi->mnuUsersActive->trigger();
            QVERIFY(QTest::qWaitForWindowActive(first));
            QVERIFY(!first->isMinimized());
        }
        QCOMPARE(first->RecordSource(),
                 QStringLiteral(" SELECT * FROM V_USER_LOG  WHERE LOGOUT_TIME IS NULL ORDER BY LOGIN_TIME"));

        QTest::mouseClick(first->cmdAction[0], Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing clears both the local QPointer and the global one.
        QVERIFY(!first && !gUsersActiveForm);

        mdi->mnuUsersActive->trigger();
        QPointer<frmUsersActive> second = qobject_cast<frmUsersActive*>(gUsersActiveForm.data());
        QVERIFY(second && second->isVisible());
        QCOMPARE(second->RecordSource(), kOpenList);

        // Another user's log-in: the window goes with the old session.
        const ConnectionPtr conn = db.openAnother();
        // Opens a session row for the next user before the switch to it.
        QVERIFY(conn->Execute(QStringLiteral("INSERT INTO USER_LOG (USER_ID) VALUES (%1)").arg(reg.maria)));
        // The session switch closes the window along with the old session while the main window
        // stays visible.
        QVERIFY(mdi->TakeNewSession(true, conn, makeUser(reg.maria, "ΜΑΡΙΑ")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second && !gUsersActiveForm);
        QVERIFY(mdi->isVisible());

        mdi->mnuUsersActive->trigger();
        QPointer<frmUsersActive> third = qobject_cast<frmUsersActive*>(gUsersActiveForm.data());
        QVERIFY(third);
        // The old user was logged out; the new one is listed.
        QCOMPARE(names(*third), QStringList({"ΑΝΝΑ", "ΜΑΡΙΑ"}));

        // The main window going does not take it along; the close-down does.
        delete mdi;
        QVERIFY(third && third->isVisible());
        // CloseDown, unlike deleting the main window, unloads the form.
        modMain::CloseDown();
        QVERIFY(!third && !gUsersActiveForm);
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }
};

// Supplies main() with a QApplication, needed for the widget tests; the .moc include compiles the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestUsersActive)
#include "tst_usersactive.moc"
