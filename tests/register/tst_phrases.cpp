/*
 * Tests the phrase picker frmPhrases on every configured database backend. Each test seeds a
 * lookup table, opens the picker on it and drives it with typed text, keys, clicks and header
 * clicks. It then checks the grid, the chosen phrase, how the window is left and the message boxes
 * logged through MsgBoxHook. The picker helper sets the session connection, inserts the rows,
 * calls Init with a table and a caption and waits for the window. The init and cleanup slots
 * rebuild the error object, the settings and the answer queues for each test function.
 */
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <memory>

#include "GridModel.h"
#include "ListRecordset.h"
#include "MsgBox.h"
#include "RegisterDatabase.h"
#include "SettingsStore.h"
#include "StrHelper.h"
#include "TestSupport.h"
#include "frmPhrases.h"
#include "modDeclare.h"

namespace {
// Nine rows that cover the filter's edge cases: an accented capital beside a lower-case word with
// the same start ("Άλφα Βήτα", "αλεύρι"), an apostrophe, a number with and without a percent sign,
// an exclamation mark against a blank after the same word, and blanks around a description. picker
// stores them by default, and several tests compare whole lists with this one, so a change here
// changes their expected results.
const QStringList kPhrases{
    QStringLiteral("Άλφα Βήτα"),       QStringLiteral("αλεύρι"),       QStringLiteral("Απόφαση"),
    QStringLiteral("O'Brien πρόταση"), QStringLiteral("100% ποσοστό"), QStringLiteral("100 τεμάχια"),
    QStringLiteral("Θέμα! επείγον"),   QStringLiteral("Θέμα επείγον"), QStringLiteral("  Κενά γύρω  "),
};

// Inserts each description with its own INSERT through the session connection, with the text
// quoted by StrHelper::SqlValue and the table name spliced in unquoted. It stops at the first
// statement that fails and returns false. An empty list runs nothing and returns true.
bool insertRows(const QString& table, const QStringList& rows) {
    for (const QString& descr : rows)
        if (!modDeclare::gConn->Execute(
                QStringLiteral("INSERT INTO %1 (DESCR) VALUES (%2)").arg(table, StrHelper::SqlValue(descr))))
            return false;
    return true;
}

// Reads column 0 of the grid's model through the display role, row by row in the view's current
// order, so the list reflects any sort or filter in force and reads every row it walks over.
QStringList gridTexts(const frmPhrases& dlg) {
    QStringList out;
    const QAbstractItemModel* m = dlg.tdbg->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
    return out;
}

// Takes the list by value so the caller's copy keeps its order; filter uses it to compare rows
// whose order depends on the backend's collation.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Clicks the middle of the first column's heading. sectionViewportPosition gives the section's
// place in the header's viewport, so the click lands on it even if the header is scrolled.
void clickHeader(frmPhrases& dlg) {
    QHeaderView* header = dlg.tdbg->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Empties the box before typing, so the box ends up holding only the new text instead of the new
// text added to the old.
void retype(QLineEdit* box, const QString& text) {
    box->clear();
    typeText(box, text);
}

// The three ways of leaving the picker that cancel checks, one data row each.
enum class Leave { ExitButton, Escape, CloseBox };
}  // namespace

// Registers Leave with Qt's meta-type system so that QTest::addColumn<Leave> and QFETCH can carry
// it in cancel's data.
Q_DECLARE_METATYPE(Leave)

class TestPhrases : public QObject {
    Q_OBJECT
    std::unique_ptr<TempSettings> m_settings;
    // Both members are built afresh in init and dropped in cleanup, so each test function starts
    // with settings and answer queues of its own.
    std::unique_ptr<AnswerQueues> m_answers;

    // A register with the phrases in L_PHRASES, the session's connection on it, and a picker on it.
    std::unique_ptr<frmPhrases> picker(TestDatabase& db, const QStringList& rows = kPhrases) {
        // The connection is set before insertRows, which writes through modDeclare::gConn.
        modDeclare::gConn = db.conn();
        // A nullptr tells the caller that seeding failed; every caller checks it with QVERIFY
        // before using the window.
        if (!insertRows(QStringLiteral("L_PHRASES"), rows)) return nullptr;
        auto dlg = std::make_unique<frmPhrases>();
        dlg->Init(QStringLiteral("L_PHRASES"), QStringLiteral("Επιλογή φράσης"));
        dlg->show();
        // Waits until the window is on screen, so that the key and mouse events of the tests reach
        // mapped widgets.
        if (!QTest::qWaitForWindowExposed(dlg.get())) return nullptr;
        return dlg;
    }

private slots:
    // Runs before each test function: fresh settings, answer queues and error object, so nothing
    // carries over from the last test.
    void init() {
        m_settings = std::make_unique<TempSettings>();
        m_answers = std::make_unique<AnswerQueues>();
        modDeclare::gErr = std::make_unique<cls_Error>();
        modDeclare::gErr->Init(false);
    }
    // Drops the connection that picker or a test set, then the rest in the reverse order of init.
    void cleanup() {
        modDeclare::gConn.reset();
        modDeclare::gErr.reset();
        m_answers.reset();
        m_settings.reset();
    }

    void controls_data() { TestDatabase::addBackendRows(); }
    void controls() {
        TEST_REGISTER(db);
        auto dlg = picker(db);
        QVERIFY(dlg);
        // The caption passed to Init becomes the window title.
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Επιλογή φράσης"));
        // unnamedInputs lists the inputs of the window that carry no name; an empty list means
        // every input is named.
        QCOMPARE(unnamedInputs(dlg.get()), QStringList());
        QCOMPARE(dlg->fra->title(), QStringLiteral("Γρήγορη αναζήτηση"));
        QCOMPARE(dlg->lbl[0]->text(), QStringLiteral("Πληκτρολογήστε αρχικούς χαρακτήρες για να δείτε τις "
                                                     "σχετικές καταχωρήσεις και να επιλέξετε"));
        QCOMPARE(dlg->tdbg->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Περιγραφή"));
        QCOMPARE(dlg->cmdSelect->text(), QStringLiteral("Επιλογή"));
        QCOMPARE(dlg->cmdExit->text(), QStringLiteral("Έξοδος"));
        // phrase and choose rely on Return and Enter in the filter box choosing the grid's row,
        // which goes with Select being the default button.
        QVERIFY(dlg->cmdSelect->isDefault());
        // "txt(0)" and "lbl(0)" are object names as written, with the index in brackets; each
        // named widget must exist and carry its own name as its accessible description.
        for (const char* name : {"fra", "txt(0)", "lbl(0)", "tdbg", "cmdSelect", "cmdExit"}) {
            QWidget* w = dlg->findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(w, name);
            QCOMPARE(w->accessibleDescription(), QLatin1String(name));
        }
        // The chosen row keeps its colours when the grid loses the focus.
        const QPalette pal = dlg->tdbg->palette();
        // A changed inactive palette would make the highlighted row look unselected as soon as the
        // focus moves, for example to the filter box.
        QCOMPARE(pal.color(QPalette::Inactive, QPalette::Highlight),
                 pal.color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(pal.color(QPalette::Inactive, QPalette::HighlightedText),
                 pal.color(QPalette::Active, QPalette::HighlightedText));

        // The controls stay apart and inside the window at the designed size and a larger one.
        for (const QSize size : {dlg->size(), QSize(900, 700)}) {
            dlg->resize(size);
            const QRect inside = dlg->rect();
            // The geometries are in the dialog's coordinates, so each widget must fit inside the
            // dialog's own rectangle.
            for (QWidget* w : {static_cast<QWidget*>(dlg->fra), static_cast<QWidget*>(dlg->tdbg),
                               static_cast<QWidget*>(dlg->cmdSelect), static_cast<QWidget*>(dlg->cmdExit)})
                QVERIFY2(inside.contains(w->geometry()), qPrintable(w->objectName()));
            QVERIFY(!dlg->fra->geometry().intersects(dlg->tdbg->geometry()));
            QVERIFY(!dlg->tdbg->geometry().intersects(dlg->cmdSelect->geometry()));
            QVERIFY(!dlg->cmdSelect->geometry().intersects(dlg->cmdExit->geometry()));
            // The filter box lies inside the frame; its geometry is relative to the frame, so it
            // is moved by the frame's position before the comparison.
            QVERIFY(dlg->fra->geometry().contains(dlg->txt[0]->geometry().translated(dlg->fra->pos())));
        }
    }

    // Every lookup table the register offers, named in any case.
    void tables_data() {
        // The backend column comes first, as in the other data functions; table is the name handed
        // to Init as written and caption the window title expected.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        const QList<QPair<QString, QString>> tables{
            {"l_apo", "Επιλογή 'Από'"},
            {"L_PROS", "Επιλογή 'Προς'"},
            {"L_TOPOS", "Επιλογή Τόπου προέλευσης"},
            {"L_ARMODIOS", "Επιλογή Αρμοδίου"},
            {"L_PHRASES", "Επιλογή φράσης"},
            {"L_ARXEIOTHETHSH", "Επιλογή 'Αρχειοθέτησης'"},
        };
        // One row per configured backend and table, tagged "<backend> <table>", for example
        // "sqlite l_apo" once the backend tag is "sqlite".
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& [table, caption] : tables)
                QTest::newRow(qPrintable(TestDatabase::backendTag(b) + ' ' + table))
                    << TestDatabase::backendTag(b) << table << caption;
    }
    // The rows are stored under the upper-case name, while Init gets the name as the data row
    // writes it, so "l_apo" must still find L_APO.
    void tables() {
        QFETCH(QString, table);
        QFETCH(QString, caption);
        TEST_REGISTER(db);
        modDeclare::gConn = db.conn();
        QVERIFY(insertRows(table.toUpper(), {QStringLiteral("Δήμος"), QStringLiteral("Νομαρχία")}));
        frmPhrases dlg;
        QVERIFY(dlg.Init(table, caption));
        QCOMPARE(dlg.windowTitle(), caption);
        // With no filter the grid lists both rows in ascending order, "Δήμος" before "Νομαρχία".
        QCOMPARE(gridTexts(dlg), (QStringList{"Δήμος", "Νομαρχία"}));
        // The phrase follows the grid's current row, which is the first row shown once the grid is
        // filled.
        QCOMPARE(dlg.Phrase(), QStringLiteral("Δήμος"));
        // No box may appear for a table that exists.
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }

    // Each case pairs a filter with the rows expected; the order is ignored because filter
    // compares sorted lists.
    void filter_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        // Worked cases: "100%" keeps % as a wildcard, so it matches "100% ποσοστό" and also "100
        // τεμάχια"; "%ΠΟΣ" matches only "100% ποσοστό" through "ποσ" in any case; "Θέμα_" lets _
        // stand for "!" or the blank; "πρόταση" finds nothing because a match must start at the
        // beginning of the description.
        const QList<QPair<const char*, QPair<QString, QStringList>>> cases{
            {"empty: every row", {"", kPhrases}},
            {"blanks only: every row", {"   ", kPhrases}},
            {"case and accents ignored", {"αλ", {"Άλφα Βήτα", "αλεύρι"}}},
            {"capitals", {"ΑΠΟΦ", {"Απόφαση"}}},
            {"blanks around", {"  αλ  ", {"Άλφα Βήτα", "αλεύρι"}}},
            {"apostrophe", {"O'B", {"O'Brien πρόταση"}}},
            {"percent stays a wildcard", {"100%", {"100% ποσοστό", "100 τεμάχια"}}},
            {"percent alone: every row", {"%%", kPhrases}},
            {"percent before letters", {"%ΠΟΣ", {"100% ποσοστό"}}},
            {"underscore stays a wildcard", {"Θέμα_", {"Θέμα! επείγον", "Θέμα επείγον"}}},
            {"exclamation mark is itself", {"Θέμα!", {"Θέμα! επείγον"}}},
            {"beginning only", {"πρόταση", {}}},
            {"nothing", {"ωωω", {}}},
        };
        // Each case is repeated for each configured backend, tagged "<backend> <case name>".
        for (const Backend b : TestDatabase::configuredBackends())
            for (const auto& [name, c] : cases)
                QTest::newRow(qPrintable(TestDatabase::backendTag(b) + ' ' + name))
                    << TestDatabase::backendTag(b) << c.first << c.second;
    }
    void filter() {
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        TEST_REGISTER(db);
        auto dlg = picker(db);
        QVERIFY(dlg);
        // The filter is typed into the empty box as the user would type it.
        typeText(dlg->txt[0], filter);
        QCOMPARE(sorted(gridTexts(*dlg)), sorted(rows));
        // On failure the first box's prompt is printed, to show which statement the filter broke.
        QVERIFY2(MsgBoxHook::Log().isEmpty(), qPrintable(MsgBoxHook::Log().value(0).prompt));
        // A filter, even one that lists nothing, never closes the picker.
        QVERIFY(dlg->isVisible());
    }

    // The phrase follows the grid's row; a filter that empties the list keeps the last one.
    void phrase_data() { TestDatabase::addBackendRows(); }
    void phrase() {
        TEST_REGISTER(db);
        auto dlg = picker(db);
        QVERIFY(dlg);
        // Only "Απόφαση" starts with "απ" once case and accents are ignored, so it becomes the
        // current row and the phrase.
        typeText(dlg->txt[0], QStringLiteral("απ"));
        QCOMPARE(dlg->Phrase(), QStringLiteral("Απόφαση"));
        typeText(dlg->txt[0], QStringLiteral("ωω"));
        // No row matches, and the grid is empty.
        QCOMPARE(gridTexts(*dlg), QStringList());
        QCOMPARE(dlg->Phrase(), QStringLiteral("Απόφαση"));
        // Return in the filter box chooses and hides the window; the phrase is the one kept from
        // before the empty list.
        QTest::keyClick(dlg->txt[0], Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        QVERIFY(!dlg->Canceled());
        QCOMPARE(dlg->Phrase(), QStringLiteral("Απόφαση"));

        // Blanks stored around a description are not part of the phrase.
        dlg->show();
        // A filter of blanks alone lists every row again, which the lookup of the blank-edged row
        // below needs.
        retype(dlg->txt[0], QStringLiteral("  "));
        const int row = int(gridTexts(*dlg).indexOf(QStringLiteral("  Κενά γύρω  ")));
        QVERIFY(row >= 0);
        // Making that row current by hand sets the phrase as a chosen row would.
        dlg->tdbg->setCurrentIndex(dlg->tdbg->model()->index(row, 0));
        // The stored "  Κενά γύρω  " comes back trimmed.
        QCOMPARE(dlg->Phrase(), QStringLiteral("Κενά γύρω"));
    }

    // Before any row was shown the phrase is empty.
    void phraseOfEmptyTable_data() { TestDatabase::addBackendRows(); }
    void phraseOfEmptyTable() {
        TEST_REGISTER(db);
        // An empty list of rows leaves L_PHRASES empty, so the grid never has a row.
        auto dlg = picker(db, {});
        QVERIFY(dlg);
        QCOMPARE(gridTexts(*dlg), QStringList());
        // Select on an empty grid still closes the window as a choice, not as a cancel, and gives
        // an empty phrase.
        QTest::mouseClick(dlg->cmdSelect, Qt::LeftButton);
        QVERIFY(!dlg->Canceled());
        QCOMPARE(dlg->Phrase(), QString());
    }

    // Typing, then Enter, chooses the grid's row; so does moving down first, or a double click.
    void choose_data() { TestDatabase::addBackendRows(); }
    void choose() {
        TEST_REGISTER(db);
        auto dlg = picker(db);
        QVERIFY(dlg);
        // Capitals without accents find "αλεύρι"; Key_Enter is the keypad key, while phrase uses
        // Return, so both keys are covered.
        typeText(dlg->txt[0], QStringLiteral("ΑΛΕ"));
        QTest::keyClick(dlg->txt[0], Qt::Key_Enter);
        QVERIFY(!dlg->isVisible());
        QVERIFY(!dlg->Canceled());
        QCOMPARE(dlg->Phrase(), QStringLiteral("αλεύρι"));

        dlg->show();
        // "θεμα" without an accent lists the two "Θέμα" rows; retype clears the earlier "ΑΛΕ"
        // first.
        retype(dlg->txt[0], QStringLiteral("θεμα"));
        const QStringList shown = gridTexts(*dlg);
        QCOMPARE(shown.size(), 2);
        dlg->tdbg->setFocus();
        // Down moves from the first row to the second; Return in the grid then chooses it, so the
        // phrase must be shown[1].
        QTest::keyClick(dlg->tdbg, Qt::Key_Down);
        QTest::keyClick(dlg->tdbg, Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->Phrase(), shown[1]);

        dlg->show();
        const QRect first = dlg->tdbg->visualRect(dlg->tdbg->model()->index(0, 0));
        // A single click first makes the first row current, then the double click on it chooses
        // it.
        QTest::mouseClick(dlg->tdbg->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QTest::mouseDClick(dlg->tdbg->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QVERIFY(!dlg->isVisible());
        QVERIFY(!dlg->Canceled());
        QCOMPARE(dlg->Phrase(), shown[0]);
    }

    void cancel_data() {
        QTest::addColumn<QString>("backend");
        // Leave is usable as a column type through the Q_DECLARE_METATYPE above.
        QTest::addColumn<Leave>("how");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            // Three rows per backend, one for each way out.
            QTest::newRow(qPrintable(tag + " exit button")) << tag << Leave::ExitButton;
            QTest::newRow(qPrintable(tag + " Esc")) << tag << Leave::Escape;
            QTest::newRow(qPrintable(tag + " close box")) << tag << Leave::CloseBox;
        }
    }
    void cancel() {
        QFETCH(Leave, how);
        TEST_REGISTER(db);
        auto dlg = picker(db);
        QVERIFY(dlg);
        QVERIFY(!dlg->Canceled());
        switch (how) {
            case Leave::ExitButton:
                QTest::mouseClick(dlg->cmdExit, Qt::LeftButton);
                break;
            case Leave::Escape:
                QTest::keyClick(dlg->txt[0], Qt::Key_Escape);
                break;
            case Leave::CloseBox:
                // close() sends the window the close event that the title bar's close box would
                // send.
                dlg->close();
                break;
        }
        QVERIFY(!dlg->isVisible());
        // Every way out marks the picker as cancelled.
        QVERIFY(dlg->Canceled());
        // Destroys the picker before the settings are read, so the value checked below is the one
        // written when it was unloaded.
        dlg.reset();
        // Unloading remembers the window's place.
        QVERIFY(!SettingsStore::GetValue(QStringLiteral("\\Protocol\\frmPhrases"), QStringLiteral("Width"),
                                         QString(), true)
                     .isEmpty());
    }

    // The first click on the heading sorts descending, the next ascending again.
    void headerClick_data() { TestDatabase::addBackendRows(); }
    void headerClick() {
        TEST_REGISTER(db);
        auto dlg = picker(db);
        QVERIFY(dlg);
        // Before any header click the grid is in ascending order, and all nine rows are listed.
        const QStringList ascending = gridTexts(*dlg);
        QCOMPARE(ascending.size(), kPhrases.size());
        // Greek order without regard to case and accents.
        QVERIFY(ascending.indexOf(QStringLiteral("αλεύρι")) < ascending.indexOf(QStringLiteral("Άλφα Βήτα")));
        QVERIFY(ascending.indexOf(QStringLiteral("Άλφα Βήτα")) <
                ascending.indexOf(QStringLiteral("Απόφαση")));

        // The expected order after one header click is the ascending list reversed.
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        clickHeader(*dlg);
        QCOMPARE(gridTexts(*dlg), descending);
        QCOMPARE(dlg->tdbg->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // After the sort the current row is the new first row, and its text is trimmed as every
        // phrase is.
        QCOMPARE(dlg->Phrase(), descending[0].trimmed());
        clickHeader(*dlg);
        QCOMPARE(gridTexts(*dlg), ascending);
        QCOMPARE(dlg->tdbg->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

        // The order holds while typing.
        clickHeader(*dlg);
        typeText(dlg->txt[0], QStringLiteral("αλ"));
        QCOMPARE(gridTexts(*dlg), (QStringList{"Άλφα Βήτα", "αλεύρι"}));
    }

    // A long list is read as the grid shows it: the first screen and the keys at once, the rows as
    // it scrolls; every phrase is there, in order.
    void longList_data() { TestDatabase::addBackendRows(); }
    void longList() {
        TEST_REGISTER(db);
        modDeclare::gConn = db.conn();
        QStringList rows, values;
        for (int i = 1; i <= 1000; ++i) {
            // Zero-padded numbers ("Φράση 0001" to "Φράση 1000") make the text order equal the
            // number order, so the grid's order can be compared with rows as built.
            rows << QStringLiteral("Φράση %1").arg(i, 4, 10, QLatin1Char('0'));
            // All 1000 values go into one multi-row INSERT, which keeps the seeding to a single
            // statement.
            values << QLatin1Char('(') + StrHelper::SqlValue(rows.last()) + QLatin1Char(')');
        }
        QVERIFY(
            db.conn()->Execute(QStringLiteral("INSERT INTO L_PHRASES (DESCR) VALUES ") + values.join(',')));
        // An empty list of rows means picker adds nothing to the 1000 stored above.
        auto dlg = picker(db, {});
        QVERIFY(dlg);
        // QTRY_COMPARE waits for the grid to report every row, since the list may come in after
        // the window shows.
        QTRY_COMPARE(dlg->tdbg->model()->rowCount(), rows.size());
        const auto* grid = qobject_cast<const GridModel*>(dlg->tdbg->model());
        QVERIFY(grid);
        const auto list = std::dynamic_pointer_cast<const ListRecordset>(grid->source());
        QVERIFY(list);
        // mostRowsHeld is the largest number of rows the recordset held at one time; it must stay
        // under 300 of the 1000, and it is printed on failure.
        QVERIFY2(list->mostRowsHeld() < 300, qPrintable(QString::number(list->mostRowsHeld())));
        dlg->tdbg->scrollToBottom();
        // gridTexts reads every row, so after scrolling all 1000 phrases must come in, in order.
        QCOMPARE(gridTexts(*dlg), rows);
        // Choosing the last row sets the phrase to the last phrase.
        dlg->tdbg->setCurrentIndex(grid->index(rows.size() - 1, 0));
        QCOMPARE(dlg->Phrase(), rows.last());
        QVERIFY(MsgBoxHook::Log().isEmpty());
    }

    // A statement that fails is reported, and the window stays open for another try.
    void failure_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("table");
        for (const Backend b : TestDatabase::configuredBackends()) {
            const QString tag = TestDatabase::backendTag(b);
            // Two rows per backend: a table that does not exist, and a table argument that carries
            // a second statement after a semicolon.
            QTest::newRow(qPrintable(tag + " no such table")) << tag << "L_NOSUCH";
            QTest::newRow(qPrintable(tag + " not a table name")) << tag << "L_PHRASES; DELETE FROM L_PHRASES";
        }
    }
    void failure() {
        QFETCH(QString, table);
        TEST_REGISTER(db);
        // The picker is first opened on a good table, so the bad Init meets a window that already
        // shows rows.
        auto dlg = picker(db);
        QVERIFY(dlg);
        // The log is emptied so that only the boxes of the bad Init are counted.
        MsgBoxHook::Clear();
        // Init still returns true for a failing statement: the failure is told through the box,
        // and the window stays usable.
        QVERIFY(dlg->Init(table, QStringLiteral("Επιλογή φράσης")));
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QCOMPARE(MsgBoxHook::Log()[0].icon(), int(vb::vbCritical));
        // The prompt starts with the form and the method that failed, and is printed in full on
        // failure.
        QVERIFY2(MsgBoxHook::Log()[0].prompt.startsWith(QStringLiteral("#frmPhrases -> Fill")),
                 qPrintable(MsgBoxHook::Log()[0].prompt));
        QVERIFY(dlg->isVisible());
        QCOMPARE(gridTexts(*dlg), QStringList());
        // No busy cursor is left in place after the failed read.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Typing runs the read again, and the second failure is reported with a second box.
        typeText(dlg->txt[0], QStringLiteral("α"));
        QCOMPARE(MsgBoxHook::Log().size(), 2);  // each try is reported

        // Nothing was run: the phrases are all there.
        QVERIFY(dlg->Init(QStringLiteral("L_PHRASES"), QStringLiteral("Επιλογή φράσης")));
        retype(dlg->txt[0], QString());
        // An empty filter on L_PHRASES lists all nine rows again.
        QCOMPARE(gridTexts(*dlg).size(), kPhrases.size());
    }
};

// QTEST_MAIN builds the QApplication that the widgets need and runs the slots of TestPhrases; the
// .moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestPhrases)
#include "tst_phrases.moc"
