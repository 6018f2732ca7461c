#pragma once

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

// Remembers forms' places and sizes (per user), in twips.
class FormLayout {
public:
    static FormLayout& Shared();

    // Puts the form where it was last saved under the section, or gives it the default size
    // (width/height 0 keep the designed size) at left/top. The flags are accepted as callers pass them.
    void Restore(QWidget* form, int left, int top, int width, int height, const QString& section, bool& flag1,
                 bool& flag2);
    void Save(QWidget* form, const QString& section, bool& flag);

    // The one rule every window is placed by: the client rectangle that keeps the window's frame
    // whole within the available area, below the main bar when the bar stands in the area's upper
    // half, no smaller than the minimum and no larger than the area.
    static QRect Fit(const QRect& client, const QSize& minimum, const QMargins& frame, const QRect& available,
                     const QRect& bar);
    // Puts the window, asking for the client rectangle, where Fit says on the screen that holds it.
    void Place(QWidget* form, const QRect& client);
    // The main window, whose bar the other windows keep clear of.
    void SetBar(QWidget* bar) { m_bar = bar; }
    // Shows the window restored and in front, with the keyboard.
    static void BringToFront(QWidget* form);

private:
    QPointer<QWidget> m_bar;
};

// 15 twips per pixel.
namespace Twips {
inline int toPixels(int twips) {
    return twips / 15;
}
inline int fromPixels(int pixels) {
    return pixels * 15;
}
inline QRect rect(int left, int top, int width, int height) {
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}
}  // namespace Twips
