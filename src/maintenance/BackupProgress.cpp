/*
 * A modal dialog that a backup step keeps updated by calling Show over and over. The label shows
 * the step text, plus the amount written when no total is known. The bar shows a per-mille
 * fraction, or a busy indicator when there is no total. Show skips repaints that come too soon and
 * pumps the event loop itself. The close button is hidden, close events are ignored and Escape is
 * swallowed, so the user cannot dismiss the dialog.
 */
#include "BackupProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ControlNames.h"

BackupProgress::BackupProgress(QWidget* parent) : QDialog(parent) {
    named(this, QStringLiteral("BackupProgress"));
    setWindowTitle(QStringLiteral("Δημιουργία Αντιγράφων Ασφαλείας"));
    setWindowModality(Qt::WindowModal);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    m_label = named(new QLabel(this), QStringLiteral("lblProgress"));
    m_bar = named(new QProgressBar(this), QStringLiteral("barProgress"));
    m_bar->setAccessibleName(QStringLiteral("Πρόοδος"));
    m_bar->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
}

void BackupProgress::Show(const QString& text, qint64 done, qint64 total) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Skips the call while visible when the text is unchanged and under 100 ms have passed since
    // the last paint. A new text, or the first call, always paints.
    if (isVisible() && text == m_text && now - m_lastPaint < 100) return;
    m_lastPaint = now;
    m_text = text;
    // Without a total the bar can only show that work goes on: the amount written says how far.
    m_label->setText(total <= 0 && done > 0
                         ? text + QLatin1Char(' ') +
                               QLocale().formattedDataSize(done, 1, QLocale::DataSizeTraditionalFormat)
                         : text);
    if (total > 0) {
        m_bar->setRange(0, 1000);
        // A fixed range of 0..1000 keeps qint64 byte counts out of the bar's int. For example,
        // done 250 of total 1000 gives 250, and done beyond total clamps to 1000.
        m_bar->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    } else {
        m_bar->setRange(0, 0);  // busy
    }
    if (!isVisible()) show();
    QApplication::processEvents();
}

void BackupProgress::closeEvent(QCloseEvent* event) {
    // This also ignores closing from the window manager.
    event->ignore();
}

void BackupProgress::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;  // the backup cannot be left half-way
    QDialog::keyPressEvent(event);
}
