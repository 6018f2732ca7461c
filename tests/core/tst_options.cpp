/*
 * Drives frmOptions, the settings dialog, through QTest: its controls and their names, what it
 * loads from the stored grid limit and from the PARAM rows PFOLD and PCHK, and what OK, the cancel
 * button, Esc and the close box leave behind. Each test starts a TestSession with a reporter,
 * makes user 7 the current user and clears gDocsFolder. Most data-driven tests run once per
 * configured backend; TEST_REGISTER builds the database whose connection goes into gConn. Results
 * are read back with storedLimit() and paramRow(), often on a second connection, and reported
 * failures with MsgBoxHook's log. refuseParam and AwayRegister make single writes or the whole
 * register fail.
 */
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "App.h"
#include "AwayRegister.h"
#include "Err.h"
#include "MsgBox.h"
#include "NumBox.h"
#include "Recordset.h"
#include "RegisterDatabase.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "frmMDI.h"
#include "frmOptions.h"
#include "frm_SelectFolder.h"
#include "modDeclare.h"

using namespace modDeclare;

namespace {
// Section and key under which the grid limit is stored.
const QString kSection = QStringLiteral("\\Protocol");
// Default that storedLimit() gets back when nothing was saved, so "never written" differs from any
// real value.
const QString kAbsent = QStringLiteral("<absent>");
const QString kNoRow = QStringLiteral("<no row>");
// The user id the dialog is expected to put into MODUSER. The tests first set MODUSER to 1, so a
// row the dialog left alone can be told from one it wrote.
constexpr long kUserId = 7;

QString storedLimit() {
    return SettingsStore::GetValue(kSection, QStringLiteral("grdMaxRecs"), kAbsent, true);
}

// "PVAL|MODUSER" of the PARAM row, read on its own connection.
QString paramRow(const ConnectionPtr& conn, const QString& code) {
    Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT PVAL, MODUSER FROM PARAM WHERE PCODE='%1'").arg(code), conn))
        return QStringLiteral("<error>");
    if (rs.Eof()) return kNoRow;
    // For example "/srv/docs|7": the folder and the user who last changed it.
    return rs.Value(0).toString() + QLatin1Char('|') + rs.Value(1).toString();
}

// Clearing by select-all and Delete, then typing, goes through key events as a user's typing
// would, so the box's input filtering applies, unlike setText.
void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

// The tests expect writes to record this UserId in MODUSER, as the "|7" in the expected rows
// shows.
void setUser(long id) {
    gUser = std::make_shared<cls_User>();
    gUser->UserId = id;
    gUser->UserName = QStringLiteral("ADMIN");
}

// The PARAM writes of one code fail from now on (insert and update alike).
bool refuseParam(TestDatabase& db, const QString& code) {
    // On SQLite two triggers abort any insert or update of that code; any other backend gets a
    // CHECK constraint named after the lower-cased code.
    if (db.backend() == Backend::SQLite) {
        for (const char* op : {"INSERT", "UPDATE"})
            if (!db.conn()->Execute(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON PARAM WHEN "
                                                   "NEW.PCODE='%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                        .arg(code, QLatin1String(op))))
                return false;
        return true;
    }
    // NOT VALID: the rows already there stay, new and changed ones are checked.
    return db.conn()->Execute(
        QStringLiteral("ALTER TABLE PARAM ADD CONSTRAINT refuse_%1 CHECK (PCODE <> '%2') NOT VALID")
            .arg(code.toLower(), code));
}

// The three ways of leaving the dialog without OK.
enum class Leave { CancelButton, Escape, CloseBox };

}  // namespace

// Registers Leave as a metatype so it can be a QTest data column.
Q_DECLARE_METATYPE(Leave)

class TestOptions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSession> m_session;

private slots:
    // startReporter must succeed before anything is reported; gDocsFolder is cleared so no earlier
    // test's folder shows in the dialog.
    void init() {
        m_session = std::make_unique<TestSession>();
        QVERIFY(m_session->startReporter(true));
        setUser(kUserId);
        gDocsFolder.clear();
    }
    void cleanup() {
        m_session.reset();
        gDocsFolder.clear();
    }

    // Every named control carries its object name as its accessible description; each text and the
    // tab that must hold the control are checked, where -1 means it lies outside the tabs.
    void controls() {
        frmOptions dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Ρυθμίσεις εφαρμογής"));
        QCOMPARE(unnamedInputs(&dlg), QStringList());
        QCOMPARE(dlg.SSTab1->count(), 2);
        QCOMPARE(dlg.SSTab1->tabText(0), QStringLiteral("Κατάλογοι"));
        QCOMPARE(dlg.SSTab1->tabText(1), QStringLiteral("Διάφορα"));
        const struct {
            const char* name;
            QString text;
            int tab;
        } expected[] = {
            // "αρχείωv": the last letter is a Latin v.
            {"fra1(0)", QStringLiteral("Κατάλογος αρχείω\u0076 DOC βάσης 'Πρωτοκόλλου'"), 0},
            {"cmdSelectFolder(0)", QStringLiteral("Επιλογή ..."), 0},
            {"lbl(0)",
             QStringLiteral(
                 "Συμπληρώστε τον κοινόχρηστο κατάλογο δικτύου όπου θα βρίσκονται τα αρχεία DOC της "
                 "βάσης 'Πρωτοκόλλου'"),
             0},
            {"fra1(1)", QStringLiteral("Πλήθος εγγραφών"), 1},
            {"lbl(1)",
             QStringLiteral("Συμπληρώστε το μέγιστο επιτρεπόμενο πλήθος εγγραφών που θα εμφανίζονται σε "
                            "κατάλογους αναζήτησης (50 έως 20000)"),
             1},
            {"fra1(2)", QStringLiteral("Ημέρες για έλεγχο Κωδικού ασφαλείας (για login)"), 1},
            {"lbl(2)",
             QStringLiteral(
                 "Συμπληρώστε το πλήθος ημερών πριν την λήξη του κωδικού ασφαλείας εισόδου (login) "
                 "που θα ειδοποιείται ο χρήστης για να τον αλλάξει (0 έως 100)"),
             1},
            {"cmdAction(1)", QStringLiteral("\u039F\u039A"), -1},
            {"cmdAction(0)", QStringLiteral("Ακύρωση"), -1},
        };
        // Takes the text of whichever widget kind it is (label, button or group box); any other
        // kind gives an empty text.
        for (const auto& e : expected) {
            QWidget* w = dlg.findChild<QWidget*>(QLatin1String(e.name));
            QVERIFY2(w, e.name);
            QCOMPARE(w->accessibleDescription(), QLatin1String(e.name));
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
            if (auto* b = qobject_cast<QPushButton*>(w)) text = b->text();
            if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
            QCOMPARE(text, e.text);
            if (e.tab >= 0) QVERIFY2(dlg.SSTab1->widget(e.tab)->isAncestorOf(w), e.name);
        }
        // The members the dialog exposes must be the same widgets that are found by name.
        QCOMPARE(dlg.findChild<QLineEdit*>(QStringLiteral("txtFolder(0)")), dlg.txtFolder[0]);
        QCOMPARE(dlg.findChild<NumBox*>(QStringLiteral("numGridMaxRecs")), dlg.numGridMaxRecs);
        QCOMPARE(dlg.findChild<NumBox*>(QStringLiteral("numPswDays")), dlg.numPswDays);
        // The folder box takes its accessible name from its frame's title, and lbl(2) is the buddy
        // of the days box.
        QCOMPARE(dlg.txtFolder[0]->accessibleName(), dlg.fra1[0]->title());
        QCOMPARE(dlg.lbl[2]->buddy(), static_cast<QWidget*>(dlg.numPswDays));
        // OK is the default button, so Enter confirms the dialog.
        QVERIFY(dlg.cmdAction[1]->isDefault());
    }

    // What the dialog shows, and that confirming it untouched writes the limit and no PARAM row.
    void loadAndConfirmUntouched_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("limit");  // stored setting, or <absent>
        QTest::addColumn<QString>("pchk");   // PVAL, or <no row>
        QTest::addColumn<QString>("shownLimit");
        QTest::addColumn<QString>("shownDays");
        QTest::addColumn<QString>("savedLimit");
        const struct {
            const char* tag;
            QString limit, pchk, shownLimit, shownDays, savedLimit;
        } cases[] = {
            {"defaults", kAbsent, "10", "50", "10", "50"},
            {"stored limit, no PCHK row", "300", kNoRow, "300", "0", "300"},
            {"texts that are no numbers", "abc", "abc", "0", "0", "50"},
            {"numbers leading texts", " 120 γραμμές", "7 ημέρες", "120", "7", "120"},
            {"fractions round half to even", "20000.5", "2.5", "20000", "2", "20000"},
            {"out of range", "25000", "150", "25000", "150", "20000"},
        };
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& c : cases)
                QTest::newRow(
                    qPrintable(TestDatabase::backendTag(b) + QLatin1Char(' ') + QLatin1String(c.tag)))
                    << TestDatabase::backendTag(b) << c.limit << c.pchk << c.shownLimit << c.shownDays
                    << c.savedLimit;
    }
    void loadAndConfirmUntouched() {
        QFETCH(QString, limit);
        QFETCH(QString, pchk);
        QFETCH(QString, shownLimit);
        QFETCH(QString, shownDays);
        QFETCH(QString, savedLimit);
        // Both rows get MODUSER 1 first, so any write by user 7 would change paramRow's answer.
        TEST_REGISTER(db, .docsFolder = "/srv/Έγγραφα");
        if (pchk == kNoRow)
            QVERIFY(db.conn()->Execute("DELETE FROM PARAM WHERE PCODE='PCHK'"));
        else
            QVERIFY(db.conn()->Execute(
                QStringLiteral("UPDATE PARAM SET PVAL='%1', MODUSER=1 WHERE PCODE='PCHK'").arg(pchk)));
        QVERIFY(db.conn()->Execute("UPDATE PARAM SET MODUSER=1 WHERE PCODE='PFOLD'"));
        if (limit != kAbsent) SettingsStore::SaveValue(kSection, QStringLiteral("grdMaxRecs"), limit, true);
        gConn = db.conn();
        gDocsFolder = QStringLiteral("/srv/Έγγραφα");
        // Snapshots of both rows, compared after OK.
        const QString pfoldBefore = paramRow(db.conn(), "PFOLD");
        const QString pchkBefore = paramRow(db.conn(), "PCHK");

        frmOptions dlg;
        QCOMPARE(dlg.txtFolder[0]->text(), QStringLiteral("/srv/Έγγραφα"));
        QCOMPARE(dlg.numGridMaxRecs->text(), shownLimit);
        QCOMPARE(dlg.numPswDays->text(), shownDays);
        dlg.show();
        QTest::mouseClick(dlg.cmdAction[1], Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        // OK writes the limit even when nothing was touched: the defaults row saves "50" although
        // nothing was stored.
        QCOMPARE(storedLimit(), savedLimit);
        QCOMPARE(paramRow(db.conn(), "PFOLD"), pfoldBefore);
        QCOMPARE(paramRow(db.conn(), "PCHK"), pchkBefore);
        QCOMPARE(gDocsFolder, QStringLiteral("/srv/Έγγραφα"));
        QVERIFY(MsgBoxHook::Log().isEmpty());
        QVERIFY(!Err().Pending());
    }

    // Without a connection the days cannot be read: said once, the box stays empty and shut, and
    // nothing is written.
    void loadWithoutConnection() {
        // The days box stays empty and disabled, and one box is reported with the source "Psw
        // Days"; the limit falls back to 50.
        frmOptions dlg;
        QCOMPARE(dlg.numPswDays->text(), QString());
        QVERIFY(!dlg.numPswDays->isEnabled());
        QCOMPARE(dlg.numGridMaxRecs->text(), QStringLiteral("50"));
        QVERIFY(!Err().Pending());
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QVERIFY(MsgBoxHook::Log().first().prompt.startsWith(QStringLiteral("#frmOptions -> Psw Days\r\n")));
        // Clearing the log lets the OK click be checked on its own: it must report nothing more.
        MsgBoxHook::Clear();
        dlg.show();
        QTest::mouseClick(dlg.cmdAction[1], Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }

    // With the register away: each failure said once, no value written that the user did not see,
    // and the session keeps the folder the register keeps. Away at the opening, the days cannot be
    // read or typed; away only at OK, both writes fail.
    void registerAway_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("atOpening");
        for (const char* tag : {"sqlite", "postgresql"}) {
            QTest::newRow(qPrintable(QString::fromLatin1(tag) + " away at the opening")) << tag << true;
            QTest::newRow(qPrintable(QString::fromLatin1(tag) + " away at OK")) << tag << false;
        }
    }
    // AwayRegister makes the register unreachable with goAway() and reachable again with
    // comeBack(); rows whose backend is not available are skipped.
    void registerAway() {
        QFETCH(QString, backend);
        QFETCH(bool, atOpening);
        AwayRegister away(backend, {.docsFolder = "/srv/docs"});
        if (!away.skipped().isEmpty()) QSKIP(qPrintable(away.skipped()));
        QVERIFY2(away.conn(), qPrintable(away.error()));
        gConn = away.conn();
        QVERIFY(gConn->Execute("UPDATE PARAM SET PVAL='10' WHERE PCODE='PCHK'"));
        gDocsFolder = QStringLiteral("/srv/docs");
        // Expects exactly one box, whose first line names the failed source, then clears the log
        // for the next check.
        const auto reported = [](const QString& source) {
            QCOMPARE(MsgBoxHook::Log().size(), 1);
            QVERIFY2(MsgBoxHook::Log().first().prompt.startsWith(QStringLiteral("#frmOptions -> ") + source +
                                                                 QStringLiteral("\r\n")),
                     qPrintable(MsgBoxHook::Log().first().prompt));
            MsgBoxHook::Clear();
        };

        // Away at the opening, the days cannot be read. Away at OK, the days are typed as 20
        // first, so both writes fail.
        if (atOpening) QVERIFY(away.goAway());
        frmOptions dlg;
        dlg.show();
        if (atOpening) {
            reported(QStringLiteral("Psw Days"));
            QCOMPARE(dlg.numPswDays->text(), QString());
            QVERIFY(!dlg.numPswDays->isEnabled());
        } else {
            QVERIFY(MsgBoxHook::Log().isEmpty());
            QCOMPARE(dlg.numPswDays->text(), QStringLiteral("10"));
            retype(dlg.numPswDays, QStringLiteral("20"));
            QVERIFY(away.goAway());
        }
        retype(dlg.txtFolder[0], QStringLiteral("/srv/νέος"));
        QTest::mouseClick(dlg.cmdAction[1], Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        // Only the first line of each prompt, the source, is compared; the folder is reported
        // before the days.
        QStringList sources;
        for (const MsgBoxHook::Shown& box : MsgBoxHook::Log())
            sources << box.prompt.section(QStringLiteral("\r\n"), 0, 0);
        QStringList want{QStringLiteral("#frmOptions -> ProtFiles_Folder")};
        if (!atOpening) want << QStringLiteral("#frmOptions -> Psw Days");
        QCOMPARE(sources, want);
        // The folder write failed, so the session keeps the old folder.
        QCOMPARE(gDocsFolder, QStringLiteral("/srv/docs"));
        QVERIFY(away.comeBack());
        // Once the register is back, both rows still hold what they held before: "/srv/docs" and
        // "10".
        QCOMPARE(paramRow(gConn, "PFOLD").section('|', 0, 0), QStringLiteral("/srv/docs"));
        QCOMPARE(paramRow(gConn, "PCHK").section('|', 0, 0), QStringLiteral("10"));
        QVERIFY(!Err().Pending());
    }

    // The box takes digits only, at most five: "999999" shows "99999" and "-7x1" shows "71". On OK
    // the value is clamped to 50..20000: 49 and 0 become 50, 20001 and 99999 become 20000.
    void gridLimit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        QTest::newRow("below") << "49"
                               << "49"
                               << "50";
        QTest::newRow("zero") << "0"
                              << "0"
                              << "50";
        QTest::newRow("lowest") << "50"
                                << "50"
                                << "50";
        QTest::newRow("highest") << "20000"
                                 << "20000"
                                 << "20000";
        QTest::newRow("above") << "20001"
                               << "20001"
                               << "20000";
        QTest::newRow("five nines") << "999999"
                                    << "99999"
                                    << "20000";
        QTest::newRow("sign and letters refused") << "-7x1"
                                                  << "71"
                                                  << "71";
        // No number given: the stored limit stays.
        QTest::newRow("emptied") << ""
                                 << ""
                                 << "300";
    }
    void gridLimit() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        // 300 is stored beforehand, so the "emptied" row can show that the old value stays.
        SettingsStore::SaveValue(kSection, QStringLiteral("grdMaxRecs"), QStringLiteral("300"), true);
        frmOptions dlg;
        dlg.show();
        // Tab 1 is made current so the limit box is visible and can take focus.
        dlg.SSTab1->setCurrentIndex(1);
        retype(dlg.numGridMaxRecs, typed);
        QCOMPARE(dlg.numGridMaxRecs->text(), shown);
        QTest::mouseClick(dlg.cmdAction[1], Qt::LeftButton);
        QCOMPARE(storedLimit(), saved);
    }

    // The typed folder is trimmed, backslashes become slashes, doubled slashes inside collapse and
    // the closing separator goes: " /srv//docs/ " becomes "/srv/docs", equal to the stored one, so
    // no write happens and MODUSER stays 1. An emptied folder is still written by user 7; no row
    // and no text inserts nothing. The apostrophe in O'Neil must survive the SQL write.
    void folder_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("stored");  // PFOLD's PVAL, or <no row>; gDocsFolder holds the same
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("row");      // PARAM 'PFOLD' afterwards
        QTest::addColumn<QString>("session");  // gDocsFolder afterwards
        const QString uid = QString::number(kUserId);
        const struct {
            const char* tag;
            QString stored, typed, row, session;
        } cases[] = {
            {"first one inserted", kNoRow, "  /srv/Έγγραφα του O'Neil  ", "/srv/Έγγραφα του O'Neil|" + uid,
             "/srv/Έγγραφα του O'Neil"},
            {"another one updates", "/old", "\\\\srv\\docs\\", "//srv/docs|" + uid, "//srv/docs"},
            {"same once normalised", "/srv/docs", " /srv//docs/ ", "/srv/docs|1", "/srv/docs"},
            {"emptied", "/old", "   ", "|" + uid, ""},
            {"none, typed none", kNoRow, "", kNoRow, ""},
        };
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& c : cases)
                QTest::newRow(
                    qPrintable(TestDatabase::backendTag(b) + QLatin1Char(' ') + QLatin1String(c.tag)))
                    << TestDatabase::backendTag(b) << c.stored << c.typed << c.row << c.session;
    }
    void folder() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, row);
        QFETCH(QString, session);
        // MODUSER 1 on every row, so a row written by user 7 stands out.
        TEST_REGISTER(db, .docsFolder = stored == kNoRow ? QString() : stored);
        QVERIFY(db.conn()->Execute("UPDATE PARAM SET MODUSER=1"));
        gConn = db.conn();
        gDocsFolder = stored == kNoRow ? QString() : stored;
        const QString pchkBefore = paramRow(db.conn(), "PCHK");

        frmOptions dlg;
        dlg.show();
        retype(dlg.txtFolder[0], typed);
        QTest::mouseClick(dlg.cmdAction[1], Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        // Read on a second connection, so the write must be committed, not only visible to the
        // dialog's own connection.
        QCOMPARE(paramRow(db.openAnother(), "PFOLD"), row);
        QCOMPARE(gDocsFolder, session);
        QCOMPARE(paramRow(db.conn(), "PCHK"), pchkBefore);
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }

    // Unchanged or emptied days leave the row alone (MODUSER stays 1); 250 is clamped to 100;
    // without a row, 5 inserts one but 0 inserts none.
    void pswDays_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("row");  // a PCHK row of 10 days at the start
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        const QString uid = QString::number(kUserId);
        const struct {
            const char* tag;
            bool row;
            QString typed, after;
        } cases[] = {
            {"changed", true, "15", "15|" + uid},
            {"to zero", true, "0", "0|" + uid},
            {"unchanged", true, "10", "10|1"},
            {"emptied", true, "", "10|1"},
            {"above the range", true, "250", "100|" + uid},
            {"first one inserted", false, "5", "5|" + uid},
            {"zero without a row", false, "0", kNoRow},
        };
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& c : cases)
                QTest::newRow(
                    qPrintable(TestDatabase::backendTag(b) + QLatin1Char(' ') + QLatin1String(c.tag)))
                    << TestDatabase::backendTag(b) << c.row << c.typed << c.after;
    }
    void pswDays() {
        QFETCH(bool, row);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        TEST_REGISTER(db);
        QVERIFY(db.conn()->Execute(row ? "UPDATE PARAM SET PVAL='10', MODUSER=1 WHERE PCODE='PCHK'"
                                       : "DELETE FROM PARAM WHERE PCODE='PCHK'"));
        gConn = db.conn();

        frmOptions dlg;
        dlg.show();
        dlg.SSTab1->setCurrentIndex(1);
        retype(dlg.numPswDays, typed);
        QTest::mouseClick(dlg.cmdAction[1], Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(paramRow(db.openAnother(), "PCHK"), after);
        // Only the days were typed, so no PFOLD row may appear.
        QCOMPARE(paramRow(db.conn(), "PFOLD"), kNoRow);
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }

    // Each write is reported by its own result only; the dialog closes.
    void writeFailures_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QStringList>("reported");
        const QStringList none;
        const struct {
            const char* tag;
            QStringList refused, reported;
        } cases[] = {
            {"folder", {"PFOLD"}, {"ProtFiles_Folder"}},
            {"days", {"PCHK"}, {"Psw Days"}},
            {"both", {"PFOLD", "PCHK"}, {"ProtFiles_Folder", "Psw Days"}},
        };
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& c : cases)
                QTest::newRow(
                    qPrintable(TestDatabase::backendTag(b) + QLatin1Char(' ') + QLatin1String(c.tag)))
                    << TestDatabase::backendTag(b) << c.refused << c.reported;
    }
    void writeFailures() {
        QFETCH(QStringList, refused);
        QFETCH(QStringList, reported);
        TEST_REGISTER(db);  // PCHK 10, no PFOLD row
        for (const QString& code : refused) QVERIFY(refuseParam(db, code));
        gConn = db.conn();

        frmOptions dlg;
        dlg.show();
        retype(dlg.txtFolder[0], QStringLiteral("/srv/νέος"));
        retype(dlg.numPswDays, QStringLiteral("20"));
        QTest::mouseClick(dlg.cmdAction[1], Qt::LeftButton);
        QVERIFY(!dlg.isVisible());

        QCOMPARE(MsgBoxHook::Log().size(), reported.size());
        for (int i = 0; i < reported.size(); ++i) {
            const MsgBoxHook::Shown& box = MsgBoxHook::Log()[i];
            QVERIFY2(box.prompt.startsWith(QStringLiteral("#frmOptions -> ") + reported[i] +
                                           QStringLiteral("\r\n")),
                     qPrintable(box.prompt));
            QCOMPARE(box.icon(), int(vb::vbCritical));
        }
        // The session takes the folder only when it was stored.
        QCOMPARE(gDocsFolder, refused.contains("PFOLD") ? QString() : QStringLiteral("/srv/νέος"));
        // A second connection shows what was committed.
        const ConnectionPtr other = db.openAnother();
        QCOMPARE(paramRow(other, "PFOLD"),
                 refused.contains("PFOLD") ? kNoRow : QStringLiteral("/srv/νέος|%1").arg(kUserId));
        QCOMPARE(paramRow(other, "PCHK").section('|', 0, 0),
                 refused.contains("PCHK") ? QStringLiteral("10") : QStringLiteral("20"));
        QFile log(gErr->LogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // The sources are ASCII, so their Latin-1 bytes match the log's encoding.
        for (const QString& source : reported) QVERIFY(text.contains(source.toLatin1()));
        QVERIFY(!Err().Pending());
    }

    void leaveWithoutSaving_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<Leave>("how");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            QTest::newRow(qPrintable(tag + " cancel button")) << tag << Leave::CancelButton;
            QTest::newRow(qPrintable(tag + " Esc")) << tag << Leave::Escape;
            QTest::newRow(qPrintable(tag + " close box")) << tag << Leave::CloseBox;
        }
    }
    // Values are typed into all three boxes before leaving; none of them may be stored: no limit
    // setting, both rows as before, and the session folder unchanged.
    void leaveWithoutSaving() {
        QFETCH(Leave, how);
        TEST_REGISTER(db, .docsFolder = "/srv/docs");
        gConn = db.conn();
        gDocsFolder = QStringLiteral("/srv/docs");
        const QString pfold = paramRow(db.conn(), "PFOLD"), pchk = paramRow(db.conn(), "PCHK");

        frmOptions dlg;
        dlg.show();
        // Waits until the window is exposed so the typing and the Esc key reach the dialog.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        retype(dlg.txtFolder[0], QStringLiteral("/elsewhere"));
        retype(dlg.numGridMaxRecs, QStringLiteral("500"));
        retype(dlg.numPswDays, QStringLiteral("30"));
        switch (how) {
            case Leave::CancelButton:
                QTest::mouseClick(dlg.cmdAction[0], Qt::LeftButton);
                break;
            case Leave::Escape:
                // Esc is sent to the days box and must still close the dialog.
                QTest::keyClick(dlg.numPswDays, Qt::Key_Escape);
                break;
            case Leave::CloseBox:
                dlg.close();
                break;
        }
        QVERIFY(!dlg.isVisible());
        QCOMPARE(storedLimit(), kAbsent);
        QCOMPARE(paramRow(db.conn(), "PFOLD"), pfold);
        QCOMPARE(paramRow(db.conn(), "PCHK"), pchk);
        QCOMPARE(gDocsFolder, QStringLiteral("/srv/docs"));
    }

    // The picker's folder lands in the box (its closing separator goes at the save); a cancelled
    // picker leaves the box alone.
    void selectFolder_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void selectFolder() {
        QFETCH(bool, choose);
        QTemporaryDir folder;
        // canonicalPath resolves links in the temporary path, so the comparison below matches the
        // path the picker hands back.
        const QString path = QDir(folder.path()).canonicalPath();
        frmOptions dlg;
        dlg.show();
        dlg.txtFolder[0]->setText(QStringLiteral("/before"));
        // ModalDriver runs this on the picker once it shows; the picker either takes the folder
        // and confirms, or is left with its exit button.
        ModalDriver<frm_SelectFolder> driver([&](frm_SelectFolder* picker) {
            if (choose) {
                QVERIFY(picker->SetDir1_Path(path));
                QTest::mouseClick(picker->cmdOK, Qt::LeftButton);
            } else {
                QTest::mouseClick(picker->cmdExit, Qt::LeftButton);
            }
        });
        QTest::mouseClick(dlg.cmdSelectFolder[0], Qt::LeftButton);
        QVERIFY(driver.shown());
        QVERIFY(dlg.isVisible());
        // A chosen folder lands with a closing slash; a cancelled picker leaves "/before".
        QCOMPARE(dlg.txtFolder[0]->text(), choose ? path + QLatin1Char('/') : QStringLiteral("/before"));
        // The picker must not stay behind as a child of the dialog.
        QVERIFY(!dlg.findChild<frm_SelectFolder*>());
    }

    // The menu shows a new dialog modally over the main window and deletes it afterwards.
    void menu() {
        // The dialog must be a child of the main window; QPointer turns null once the dialog is
        // deleted, so !seen shows it was deleted after closing.
        frmMDI* mdi = frmMDI::instance();
        mdi->show();
        QPointer<frmOptions> seen;
        ModalDriver<frmOptions> driver([&](frmOptions* dlg) {
            seen = dlg;
            QCOMPARE(dlg->parentWidget(), static_cast<QWidget*>(mdi));
            QTest::mouseClick(dlg->cmdAction[0], Qt::LeftButton);
        });
        mdi->mnuOptions->setEnabled(true);
        mdi->mnuOptions->trigger();
        QVERIFY(driver.shown());
        QVERIFY(!seen);
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
