#include "FormLayout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "SettingsStore.h"

namespace {
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kMaximized = QStringLiteral("Maximized");

QString formSection(const QWidget* form, const QString& section) {
    QString name = form->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(form->metaObject()->className());
    return section + QLatin1Char('\\') + name;
}

// A stored number in twips, or nothing when absent or not a number.
std::optional<int> storedTwips(const QString& section, const QString& name) {
    bool ok = false;
    const int v = SettingsStore::GetValue(section, name, QString(), true).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The decoration the window manager puts around a window: the form's own once it has one, else
// the bar's, which is the same manager's; before either is known, a title bar's height above.
QMargins frameOf(const QWidget* form, const QWidget* bar) {
    for (const QWidget* w : {form, bar}) {
        if (!w || !w->isVisible()) continue;
        const QRect f = w->frameGeometry(), g = w->geometry();
        const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                         f.bottom() - g.bottom());
        if (!m.isNull()) return m;
    }
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return {};
    return {0, form->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0};
}
constexpr char kPlaceWhenShown[] = "placeWhenShown";

// A window placed before it was shown was placed with a frame guessed; once shown, with its own
// frame known, it is placed again if it is not whole.
class PlaceWhenShown final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* form = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, form, [form] {
                if (!form->isMaximized() && !form->isFullScreen())
                    FormLayout::Shared().Place(form, form->geometry());
            });
            form->setProperty(kPlaceWhenShown, false);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};
}  // namespace

FormLayout& FormLayout::Shared() {
    static FormLayout instance;
    return instance;
}

void FormLayout::Restore(QWidget* form, int left, int top, int width, int height, const QString& section,
                         bool& flag1, bool& flag2) {
    if (!form) return;
    const QString sec = formSection(form, section);
    const auto l = storedTwips(sec, kLeft), t = storedTwips(sec, kTop);
    const auto w = storedTwips(sec, kWidth), h = storedTwips(sec, kHeight);

    if (l && t && w && h && *w > 0 && *h > 0) {
        Place(form,
              QRect(Twips::toPixels(*l), Twips::toPixels(*t), Twips::toPixels(*w), Twips::toPixels(*h)));
        if (SettingsStore::GetValue(sec, kMaximized, QString(), true).trimmed() == QLatin1String("1"))
            form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return;
    }
    Place(form, QRect(Twips::toPixels(left), Twips::toPixels(top),
                      width > 0 ? Twips::toPixels(width) : form->width(),
                      height > 0 ? Twips::toPixels(height) : form->height()));
}

QRect FormLayout::Fit(const QRect& client, const QSize& minimum, const QMargins& frame,
                      const QRect& available, const QRect& bar) {
    QRect area = available;
    // A bar along the top covers title bars and column headers; one moved low covers nothing
    // that matters as much as the room below it.
    if (bar.isValid() && bar.intersects(available) && bar.center().y() < available.center().y())
        area.setTop(std::max(area.top(), bar.bottom() + 1));
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    const QSize size = client.size().expandedTo(minimum).boundedTo(room);
    QRect outer(client.left() - frame.left(), client.top() - frame.top(),
                size.width() + frame.left() + frame.right(), size.height() + frame.top() + frame.bottom());
    outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
    outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    return outer.marginsRemoved(frame);
}

void FormLayout::Place(QWidget* form, const QRect& client) {
    if (!form) return;
    const QScreen* screen = QGuiApplication::screenAt(client.center());
    if (!screen && m_bar) screen = m_bar->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect bar = m_bar && m_bar != form && m_bar->isVisible() && !m_bar->isMaximized()
                          ? m_bar->frameGeometry()
                          : QRect();
    const QMargins frame = frameOf(form, m_bar);
    const QSize minimum = form->minimumSize().expandedTo(form->minimumSizeHint());
    const QRect r = screen ? Fit(client, minimum, frame, screen->availableGeometry(), bar) : client;
    // The client's place: a window not yet shown has no frame for Qt to count in.
    if (r != form->geometry()) form->setGeometry(r);
    if (!form->isVisible() && !form->property(kPlaceWhenShown).toBool()) {
        form->setProperty(kPlaceWhenShown, true);
        form->installEventFilter(new PlaceWhenShown(form));
    }
}

void FormLayout::BringToFront(QWidget* form) {
    if (!form) return;
    if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
    form->raise();
    form->activateWindow();
}

void FormLayout::Save(QWidget* form, const QString& section, bool& flag) {
    if (!form) return;
    const QString sec = formSection(form, section);
    const bool maximized = form->isMaximized();
    // A maximized or minimized window keeps the place it returns to when restored.
    QRect r = form->geometry();
    if (maximized || form->isMinimized()) {
        if (!form->normalGeometry().isValid()) return;
        r = form->normalGeometry();
    }
    if (r.width() <= 0 || r.height() <= 0) return;

    SettingsStore::SaveValue(sec, kLeft, QString::number(Twips::fromPixels(r.left())), true);
    SettingsStore::SaveValue(sec, kTop, QString::number(Twips::fromPixels(r.top())), true);
    SettingsStore::SaveValue(sec, kWidth, QString::number(Twips::fromPixels(r.width())), true);
    SettingsStore::SaveValue(sec, kHeight, QString::number(Twips::fromPixels(r.height())), true);
    SettingsStore::SaveValue(sec, kMaximized, maximized ? QStringLiteral("1") : QStringLiteral("0"), true);
}
