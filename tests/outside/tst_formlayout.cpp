/*
 * Tests form placement: restoring a widget's position and size from values stored under a section
 * and the widget's object name, saving them back, and the Fit rule that keeps a frame on the
 * available screen and below a main bar. Stored and default values are in units of 15 per pixel,
 * as the default rows and the saved Width of 6300 for a 420-px form show. Tests that touch stored
 * places open TempSettings first. The shared instance's bar is set and cleared within a single
 * test.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "FormLayout.h"
#include "SettingsStore.h"
#include "TestSupport.h"

namespace {
// Prefix for every stored place; store and the saved-width check append a backslash and the form's
// object name.
const QString kSection = QStringLiteral("\\Protocol");

// Forms are told apart by object name, so forms made with the same name share one stored place;
// 300 by 200 is what Restore keeps when the default width and height are zero.
std::unique_ptr<QWidget> makeForm(const QString& name) {
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    w->resize(300, 200);  // the designed size
    return w;
}

// Writes raw strings, so a test can store numbers in stored units or text that is not a number at
// all.
void store(const QString& form, const QString& left, const QString& top, const QString& width,
           const QString& height) {
    const QString sec = kSection + QLatin1Char('\\') + form;
    SettingsStore::SaveValue(sec, QStringLiteral("Left"), left, true);
    SettingsStore::SaveValue(sec, QStringLiteral("Top"), top, true);
    SettingsStore::SaveValue(sec, QStringLiteral("Width"), width, true);
    SettingsStore::SaveValue(sec, QStringLiteral("Height"), height, true);
}
}  // namespace

// Each private slot is a test; a slot ending in _data supplies rows to the slot of the same name
// without that suffix.
class TestFormLayout : public QObject {
    Q_OBJECT

private slots:
    void defaults_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("unusable");  // values stored, but not numbers
        QTest::addColumn<QRect>("expected");
        // Defaults are divided by 15 and truncated: 8220/15 = 548 and 5565/15 = 371.
        QTest::newRow("size given") << 0 << 0 << 8220 << 5565 << false << QRect(0, 0, 548, 371);
        // Zero width and height keep the designed 300 by 200, while 1500, 750 still becomes 100,
        // 50.
        QTest::newRow("designed size kept") << 1500 << 750 << 0 << 0 << false << QRect(100, 50, 300, 200);
        // 7400/15 = 493.3 gives 493; the zero height keeps the designed 200.
        QTest::newRow("only the width given") << 0 << 0 << 7400 << 0 << false << QRect(0, 0, 493, 200);
        // The stored "x", empty, "0" and "-" are ignored, so the defaults apply: 10000/15 gives
        // 666 and 7200/15 gives 480.
        QTest::newRow("stored values unusable") << 0 << 0 << 10000 << 7200 << true << QRect(0, 0, 666, 480);
    }
    void defaults() {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, unusable);
        QFETCH(QRect, expected);
        TempSettings settings;
        // Uses the same form name as makeForm below, so Restore finds these values.
        if (unusable)
            store(QStringLiteral("frmAbout"), QStringLiteral("x"), QString(), QStringLiteral("0"), "-");
        auto form = makeForm(QStringLiteral("frmAbout"));
        bool f1 = false, f2 = true;
        FormLayout::Shared().Restore(form.get(), left, top, width, height, kSection, f1, f2);
        QCOMPARE(QRect(form->pos(), form->size()), expected);
    }

    void savedPlaceWins() {
        TempSettings settings;
        bool f = false;
        {
            auto form = makeForm(QStringLiteral("frmOptions"));
            form->setGeometry(120, 90, 420, 330);
            form->show();
            // Waiting for exposure lets the window system settle the geometry before Save reads
            // it.
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            // The inner scope then destroys the form, so the later Restore can work only from
            // stored values.
            FormLayout::Shared().Save(form.get(), kSection, f);
        }
        auto again = makeForm(QStringLiteral("frmOptions"));
        // These defaults alone would give 548 by 371, so getting the saved rectangle shows stored
        // values win over defaults.
        FormLayout::Shared().Restore(again.get(), 0, 0, 8220, 5565, kSection, f, f);
        QCOMPARE(again->geometry(), QRect(120, 90, 420, 330));
        QVERIFY(!again->isMaximized());
        // Width is stored as pixels times 15: 420 * 15 = 6300.
        QCOMPARE(SettingsStore::GetValue(kSection + QStringLiteral("\\frmOptions"), QStringLiteral("Width"),
                                         QString(), true),
                 QStringLiteral("6300"));

        // Another form, or the same form under another section, has a place of its own.
        auto other = makeForm(QStringLiteral("frmUsers"));
        // frmUsers has nothing stored, so with zero defaults it keeps the designed size.
        FormLayout::Shared().Restore(other.get(), 0, 0, 0, 0, kSection, f, f);
        QCOMPARE(other->geometry().size(), QSize(300, 200));
        auto elsewhere = makeForm(QStringLiteral("frmOptions"));
        // Same object name under a different section is a different key, so the frmOptions place
        // saved above is not used.
        FormLayout().Restore(elsewhere.get(), 0, 0, 0, 0, kSection + QStringLiteral("\\frmUsers"), f, f);
        QCOMPARE(elsewhere->geometry().size(), QSize(300, 200));
    }

    void maximizedRemembered() {
        TempSettings settings;
        bool f = true;
        {
            auto form = makeForm(QStringLiteral("frmMDI"));
            form->setGeometry(60, 40, 500, 300);
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            form->showMaximized();
            // Maximizing may take effect after the call returns, so the test waits for the state
            // before saving.
            QTRY_VERIFY(form->isMaximized());
            FormLayout::Shared().Save(form.get(), kSection, f);
        }
        auto again = makeForm(QStringLiteral("frmMDI"));
        FormLayout::Shared().Restore(again.get(), 0, 0, 7400, 700, kSection, f, f);
        // The form is never shown, so the maximized flag is read from the window state; its
        // geometry must still be the saved normal rectangle.
        QVERIFY(again->windowState() & Qt::WindowMaximized);
        // Un-maximizing goes back to the place it had before.
        QCOMPARE(again->geometry(), QRect(60, 40, 500, 300));
    }

    // A place saved on a screen that is gone is brought back where it can be seen.
    void offScreenPlaceBroughtBack_data() {
        QTest::addColumn<QRect>("stored");  // pixels
        // Rectangles here are in pixels and are multiplied by 15 when stored.
        QTest::newRow("far right") << QRect(50000, 100, 400, 300);
        QTest::newRow("far left") << QRect(-9000, 100, 400, 300);
        QTest::newRow("title bar above the screen") << QRect(100, -250, 400, 300);
        QTest::newRow("far below, larger than the screen") << QRect(0, 90000, 20000, 20000);
    }
    void offScreenPlaceBroughtBack() {
        QFETCH(QRect, stored);
        TempSettings settings;
        // Pixels times 15 gives the stored units, the inverse of the division seen in the defaults
        // rows.
        store(QStringLiteral("frmLogin"), QString::number(stored.x() * 15), QString::number(stored.y() * 15),
              QString::number(stored.width() * 15), QString::number(stored.height() * 15));
        auto form = makeForm(QStringLiteral("frmLogin"));
        bool f = false;
        FormLayout::Shared().Restore(form.get(), 0, 0, 0, 0, kSection, f, f);
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(avail.contains(form->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(form->x())
                                                                  .arg(form->y())
                                                                  .arg(form->width())
                                                                  .arg(form->height())));
        // Size must survive the move unless the stored width exceeds the available width; then
        // only containment is checked.
        if (stored.width() <= avail.width()) QCOMPARE(form->size(), stored.size());
    }

    // A place partly off the screen is brought whole onto it.
    void partlyOffPlaceCorrected() {
        TempSettings settings;
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        // Starts 150 px left of the right edge with a 400-px width, so 249 px hang past the edge.
        const QRect stored(avail.right() - 150, avail.top() + 10, 400, 300);
        store(QStringLiteral("frmLogin"), QString::number(stored.x() * 15), QString::number(stored.y() * 15),
              QString::number(stored.width() * 15), QString::number(stored.height() * 15));
        auto form = makeForm(QStringLiteral("frmLogin"));
        bool f = false;
        FormLayout::Shared().Restore(form.get(), 0, 0, 0, 0, kSection, f, f);
        // Only x moves: QRect's right is inclusive, so a right edge on avail.right() needs x =
        // right + 1 - 400; y and size are kept.
        QCOMPARE(form->geometry(), QRect(avail.right() + 1 - 400, stored.y(), 400, 300));
    }

    // The placing rule: the frame whole on the available screen, below a main bar along the top,
    // no smaller than the content allows.
    void fit_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("bar");  // the main window's frame; none when not valid
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        const QRect small(0, 0, 1024, 768), large(0, 0, 1400, 900), panel(0, 0, 1400, 860);
        // Its frame ends at row 79, so a frame starting at row 80 sits right below it.
        const QRect bar(0, 0, 495, 80);
        // The frame below is 4 px a side with a 24-px title bar: a client at (4, 104) has its title
        // bar right under the main bar.
        QTest::newRow("1024 register, no place yet")
            << small << bar << QRect(0, 0, 666, 480) << QSize(400, 300) << QRect(4, 104, 666, 480);
        QTest::newRow("1400 register, no place yet")
            << large << bar << QRect(0, 0, 666, 480) << QSize(400, 300) << QRect(4, 104, 666, 480);
        // Height is cut to 768 - 80 bar - 24 title - 4 bottom border = 660.
        QTest::newRow("1024 preview, taller than the screen")
            << small << bar << QRect(0, 0, 900, 1000) << QSize(500, 300) << QRect(4, 104, 900, 660);
        // 900 - 80 - 24 - 4 = 792.
        QTest::newRow("1400 preview")
            << large << bar << QRect(0, 0, 900, 1000) << QSize(500, 300) << QRect(4, 104, 900, 792);
        // x = 1024 - 4 right border - 400 = 620; y is pushed from 100 to 104 to clear the bar.
        QTest::newRow("1024 stored far right")
            << small << bar << QRect(50000, 100, 400, 300) << QSize() << QRect(620, 104, 400, 300);
        QTest::newRow("1024 stored far left, above the top")
            << small << bar << QRect(-9000, -250, 400, 300) << QSize() << QRect(4, 104, 400, 300);
        // Moved up until the bottom border fits: 768 - 4 - 300 = 464; x stays 200.
        QTest::newRow("1024 stored partly below the bottom")
            << small << bar << QRect(200, 700, 500, 300) << QSize() << QRect(200, 464, 500, 300);
        // Both sides are capped: 1024 - 8 = 1016 wide and 660 high, at the top-left usable spot.
        QTest::newRow("1024 stored on a larger screen")
            << small << bar << QRect(300, 150, 1300, 850) << QSize(400, 300) << QRect(4, 104, 1016, 660);
        // The panel leaves 860 rows: 860 - 108 = 752 high and 1400 - 8 = 1392 wide.
        QTest::newRow("1400 stored too big, panel below")
            << panel << bar << QRect(0, 0, 2000, 1500) << QSize() << QRect(4, 104, 1392, 752);
        QTest::newRow("1400 stored whole, kept")
            << large << bar << QRect(600, 300, 500, 400) << QSize() << QRect(600, 300, 500, 400);
        // The minimum grows the client to 500 by 400 in place, because that still fits.
        QTest::newRow("1024 smaller than its content")
            << small << bar << QRect(100, 200, 300, 200) << QSize(500, 400) << QRect(100, 200, 500, 400);
        // The screen wins over the minimum: 1200 by 900 is cut to 1016 by 660.
        QTest::newRow("1024 content larger than the screen")
            << small << bar << QRect(0, 0, 600, 400) << QSize(1200, 900) << QRect(4, 104, 1016, 660);
        // A bar away from the top is ignored, so the frame starts at row 0 and the client at 24.
        QTest::newRow("1024 bar moved low")
            << small << QRect(0, 600, 495, 80) << QRect(0, 0, 400, 300) << QSize() << QRect(4, 24, 400, 300);
        QTest::newRow("1400 no bar") << large << QRect() << QRect(0, 0, 400, 300) << QSize()
                                     << QRect(4, 24, 400, 300);
    }
    void fit() {
        QFETCH(QRect, available);
        QFETCH(QRect, bar);
        QFETCH(QRect, client);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        // An unset minimum is a default QSize, which is invalid, so zero is passed for no minimum;
        // the margins are the frame's 4-px border and 24-px title bar.
        QCOMPARE(FormLayout::Fit(client, minimum.isValid() ? minimum : QSize(0, 0), QMargins(4, 24, 4, 4),
                                 available, bar),
                 expected);
    }

    // A window restored without a place of its own, or with a place under the bar, opens below it.
    void belowTheBar() {
        TempSettings settings;
        QWidget bar;
        bar.setGeometry(0, 0, 493, 46);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Set on the shared instance, so it affects every Restore through Shared until cleared.
        FormLayout::Shared().SetBar(&bar);
        // 300 and 150 stored units are 20 and 10 px, a place under the bar.
        store(QStringLiteral("frmUsers"), QStringLiteral("300"), QStringLiteral("150"),
              QStringLiteral("6000"), QStringLiteral("4500"));
        bool f = false;
        // frmProtocol has no stored place and uses the defaults; frmUsers uses its stored place;
        // both must end below the bar.
        for (const char* name : {"frmProtocol", "frmUsers"}) {
            auto form = makeForm(QLatin1String(name));
            FormLayout::Shared().Restore(form.get(), 0, 0, 10000, 7200, kSection, f, f);
            // frameGeometry is compared so the title bar counts too.
            QVERIFY2(form->frameGeometry().top() > bar.frameGeometry().bottom(), name);
        }
        // The bar widget is destroyed when this function returns, while the shared instance
        // outlives it.
        FormLayout::Shared().SetBar(nullptr);
    }
};

// Creates the application object that widgets and screens need, then runs the test slots.
QTEST_MAIN(TestFormLayout)
#include "tst_formlayout.moc"
