/*
 * Shows a report's pages in a window, getting them from the engine one at a time through NextPage
 * and keeping at most kKeptPages of them in m_cache, with m_recent ordering them by last use.
 * After start() shows page 1, a single-shot zero-delay timer runs readOn in slices of about
 * kSliceMs, so m_known (the highest page delivered) grows while the window keeps answering, and
 * m_done records that no pages remain. The engine only reads forward, so a page behind its pass is
 * reached by Restart and reading forward again. The engine is held weakly; closing or deleting the
 * window calls previewClosed once, guarded by m_attached, while detach drops the engine without
 * that call.
 */
#include "ReportPreview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "FormLayout.h"
#include "ReportEngine.h"
#include "Screen.h"

namespace {
// The cache limit; fetch also keeps only pages within half of it (6) before the wanted page.
constexpr int kKeptPages = 12;
constexpr int kSliceMs = 40;  // reading on in slices keeps the window answering
// render reads these by index: 0 fits the page width, 1 fits the whole page, and any later entry
// is a percentage taken from its text without the last character, so the order must match render's
// switch.
const QStringList kZooms{QStringLiteral("Πλάτος σελίδας"), QStringLiteral("Ολόκληρη σελίδα"), QStringLiteral("50%"),
                         QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                         QStringLiteral("200%")};

// The page's image is kept from one render to the next, and from one preview window to the next:
// a fresh image of a few MiB costs more than painting the page into it.
QImage& spareImage() {
    // Outlives each window: the destructor leaves its image here and takeImage swaps it out when
    // the label has no pixmap.
    static QImage image;
    return image;
}
}  // namespace

// A window opened from a modal form must belong to it, or the form's modality would shut it out.
ReportPreview::ReportPreview(const std::shared_ptr<ReportEngine>& engine)
    : QWidget(QApplication::activeModalWidget(), Qt::Window), m_engine(engine) {
    // Deleted after closeEvent, which clears m_attached, so the destructor does not call
    // previewClosed a second time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Προεπισκόπηση - %1").arg(engine->Title()));
    setObjectName(QStringLiteral("ReportPreview"));

    auto* bar = new QHBoxLayout;
    const auto button = [&](const QString& text, const QString& tip, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        // No wider than its text needs: the style's least button width made the window at least
        // a screen wide.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(text) +
                           2 * (b->style()->pixelMetric(QStyle::PM_ButtonMargin) + 2));
        bar->addWidget(b);
        return b;
    };
    cmdFirst = button(QStringLiteral("|<"), QStringLiteral("Πρώτη σελίδα"), "cmdFirst");
    cmdPrev = button(QStringLiteral("<"), QStringLiteral("Προηγούμενη σελίδα"), "cmdPrev");
    spnPage = new QSpinBox(this);
    spnPage->setObjectName(QStringLiteral("spnPage"));
    spnPage->setAccessibleName(QStringLiteral("Σελίδα"));
    spnPage->setRange(1, 1);
    spnPage->setKeyboardTracking(false);
    // Room for a long report's page numbers from the start: the window must not widen as they grow.
    spnPage->setMinimumWidth(spnPage->sizeHint().width() + fontMetrics().horizontalAdvance(QStringLiteral("999999")));
    if (auto* edit = spnPage->findChild<QLineEdit*>()) edit->setAccessibleName(QStringLiteral("Σελίδα"));
    auto* lblPage_ = new QLabel(QStringLiteral("Σελίδα"), this);
    lblPage_->setBuddy(spnPage);
    bar->addWidget(lblPage_);
    bar->addWidget(spnPage);
    lblPages = new QLabel(this);
    lblPages->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("από 9999999+")));
    bar->addWidget(lblPages);
    cmdNext = button(QStringLiteral(">"), QStringLiteral("Επόμενη σελίδα"), "cmdNext");
    cmdLast = button(QStringLiteral(">|"), QStringLiteral("Τελευταία σελίδα"), "cmdLast");
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setAccessibleName(QStringLiteral("Μεγέθυνση"));
    cmbZoom->addItems(kZooms);
    auto* lblZoom = new QLabel(QStringLiteral("Μεγέθυνση"), this);
    lblZoom->setBuddy(cmbZoom);
    bar->addSpacing(12);
    bar->addWidget(lblZoom);
    bar->addWidget(cmbZoom);
    bar->addSpacing(12);
    cmdPrint = button(QStringLiteral("Εκτύπωση..."), QStringLiteral("Εκτύπωση"), "cmdPrint");
    cmdExport = button(QStringLiteral("Εξαγωγή PDF..."), QStringLiteral("Εξαγωγή σε αρχείο PDF"), "cmdExport");
    // Decided once here; the click handler checks CanExport again before exporting.
    cmdExport->setVisible(engine->CanExport());
    bar->addStretch(1);
    cmdClose = button(QStringLiteral("Κλείσιμο"), QStringLiteral("Κλείσιμο"), "cmdClose");

    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    // Not resized by the scroll area; render sets its size to the page image so the area scrolls
    // over it.
    lblPage = new QLabel;
    lblPage->setObjectName(QStringLiteral("lblPage"));
    scroll->setWidget(lblPage);

    auto* status = new QHBoxLayout;
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    // The count's text grows while the rest is read; the window must not widen with it.
    lblProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barProgress = new QProgressBar(this);
    // An empty range makes the bar a busy indicator, since the page total is not known until
    // reading ends.
    barProgress->setRange(0, 0);
    barProgress->setMaximumWidth(200);
    barProgress->setAccessibleName(QStringLiteral("Ανάγνωση σελίδων"));
    status->addWidget(lblProgress, 1);
    status->addWidget(barProgress);

    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(scroll, 1);
    v->addLayout(status);

    connect(cmdFirst, &QPushButton::clicked, this, [this] { ShowPage(1); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { ShowPage(m_current - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { ShowPage(m_current + 1); });
    // Reads every remaining page first, so m_known is the final count when it is shown.
    connect(cmdLast, &QPushButton::clicked, this, [this] {
        readToEnd();
        ShowPage(m_known);
    });
    connect(spnPage, &QSpinBox::valueChanged, this, [this](int n) {
        // updateState sets the value with signals blocked; this check stops a re-render when the
        // value already equals the shown page.
        if (n != m_current) ShowPage(n);
    });
    connect(cmbZoom, &QComboBox::currentIndexChanged, this, [this] { render(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        if (auto e = m_engine.lock()) {
            e->PrintWithDialog(this);
            // Printing uses the same engine pass, which may have moved on, so the known count and
            // end state are taken from it afterwards.
            m_known = std::max(m_known, e->PagesDelivered());
            if (e->AtEnd()) m_done = true;
            updateState();
        }
    });
    connect(cmdExport, &QPushButton::clicked, this, [this] {
        if (auto e = m_engine.lock(); e && e->CanExport()) {
            e->ExportWithDialog(this);
            m_known = std::max(m_known, e->PagesDelivered());
            if (e->AtEnd()) m_done = true;
            updateState();
        }
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // readOn restarts the timer itself, so slices never overlap and stopping the timer ends the
    // reading.
    m_reader.setSingleShot(true);
    connect(&m_reader, &QTimer::timeout, this, [this] { readOn(); });

    // As tall as the screen lets it be, with its page line in sight.
    FormLayout::Shared().Place(this, QRect(0, 0, 900, 1000));
}

ReportPreview::~ReportPreview() {
    // Returns the page image for the next window to reuse.
    spareImage() = takeImage();
    // Deleted with the form it belongs to: the run ends as if the window had been closed.
    if (m_attached) {
        m_attached = false;
        if (const auto e = m_engine.lock()) e->previewClosed();
    }
}

void ReportPreview::start() {
    // Page 1 may take long to read, because the engine builds it on demand.
    Screen::SetMousePointer(Screen::vbHourglass);
    ShowPage(1);
    Screen::SetMousePointer(Screen::vbDefault);
    // No background reading when page 1 already reached the end.
    if (!m_done) m_reader.start(0);
}

void ReportPreview::detach() {
    // Cleared before the engine is dropped, so later closing does not call previewClosed; later
    // fetch and readOn find no engine and do nothing.
    m_attached = false;
    m_reader.stop();
    m_engine.reset();
}

const ReportPage::Page* ReportPreview::CurrentModel() const {
    const auto it = m_cache.constFind(m_current);
    // nullptr when the current page was never fetched; render then draws nothing.
    return it == m_cache.cend() ? nullptr : &*it;
}

void ReportPreview::remember(const ReportPage::Page& page) {
    m_cache.insert(page.number, page);
    m_recent.removeAll(page.number);
    m_recent.append(page.number);
    // Evicts the least recently used page other than the current one; m_recent and m_cache must
    // hold the same numbers. With 12 cached and page 5 current and oldest, a 13th page evicts the
    // second-oldest instead.
    while (m_cache.size() > kKeptPages) {
        const auto victim = std::find_if(m_recent.begin(), m_recent.end(), [this](int n) { return n != m_current; });
        if (victim == m_recent.end()) break;
        m_cache.remove(*victim);
        m_recent.erase(victim);
    }
}

bool ReportPreview::fetch(int number) {
    // A cache hit only refreshes its recency and leaves the engine's pass alone.
    if (m_cache.contains(number)) {
        m_recent.removeAll(number);
        m_recent.append(number);
        return true;
    }
    const auto e = m_engine.lock();
    // Page 0 (Prev on page 1) and pages past a known final count fail without touching the engine.
    if (!e || number < 1 || (m_done && number > m_known)) return false;
    // E.g. 30 delivered, page 10 wanted: Restart, read pages 1 to 10, remember only 4 to 10. A
    // delivered page that was evicted also needs this.
    if (number <= e->PagesDelivered()) e->Restart();  // behind the pass: read again from the start
    ReportPage::Page page;
    while (e->PagesDelivered() < number) {
        if (!e->NextPage(page)) {
            // The pass ran out before the page, so m_known is now the final count.
            m_done = true;
            return false;
        }
        m_known = std::max(m_known, e->PagesDelivered());
        // Keep what is near the wanted page; the pages passed over are not needed.
        if (page.number + kKeptPages / 2 >= number) remember(page);
    }
    if (e->AtEnd()) m_done = true;
    return m_cache.contains(number);
}

bool ReportPreview::ShowPage(int number) {
    // On failure the shown page and m_current stay as they were; the controls still refresh
    // because m_known or m_done may have changed.
    if (!fetch(number)) {
        updateState();
        return false;
    }
    m_current = number;
    render();
    updateState();
    return true;
}

void ReportPreview::readOn() {
    const auto e = m_engine.lock();
    // With no engine or nothing left, the timer is not rearmed, which ends background reading.
    if (!e || m_done) {
        updateState();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    ReportPage::Page page;
    while (clock.elapsed() < kSliceMs) {
        if (!e->NextPage(page)) {
            m_done = true;
            break;
        }
        // Other pages read in the background are dropped; asking for one later costs a Restart.
        m_known = std::max(m_known, e->PagesDelivered());
        if (page.number == m_known) remember(page);  // the last one read, for "last page"
    }
    if (e->AtEnd()) m_done = true;
    updateState();
    // Rearmed only while attached and unfinished; readToEnd stops it after each slice.
    if (!m_done && m_attached) m_reader.start(0);
}

void ReportPreview::readToEnd() {
    if (m_done) return;
    Screen::SetMousePointer(Screen::vbHourglass);
    // m_attached ends the loop if the window is detached during a slice.
    while (!m_done && m_attached) {
        readOn();
        m_reader.stop();
    }
    Screen::SetMousePointer(Screen::vbDefault);
}

void ReportPreview::render() {
    const ReportPage::Page* page = CurrentModel();
    if (!page) return;
    // Screen dots per millimetre; page sizes are multiplied by dpm to get pixels. At 96 dpi this
    // is about 3.78, so 150% gives about 5.67.
    const double screenDpm = logicalDpiX() / 25.4;
    // Keeps a small margin so a fitted page does not bring scroll bars by itself.
    QSize view = scroll->viewport()->size() - QSize(4, 4);
    // A page as wide as the view is taller than it: leave room for the scroll bar it will bring, so
    // that the page keeps its size when the bar comes.
    if (cmbZoom->currentIndex() == 0 && !scroll->verticalScrollBar()->isVisible())
        view.rwidth() -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll->verticalScrollBar());
    double dpm;
    switch (cmbZoom->currentIndex()) {
        case 0: dpm = view.width() / page->size.width(); break;
        case 1: dpm = std::min(view.width() / page->size.width(), view.height() / page->size.height()); break;
        // "150%" becomes 150, giving 1.5 times the screen scale.
        default: dpm = screenDpm * cmbZoom->currentText().chopped(1).toDouble() / 100.0; break;
    }
    // Bounds the image size: at 40 a 210 wide page would be 8400 pixels.
    dpm = std::clamp(dpm, 0.5, 40.0);
    const QSize size(qRound(page->size.width() * dpm), qRound(page->size.height() * dpm));
    QImage image = takeImage();
    // The old image is reused only when it matches exactly and shares its data with nothing, so
    // painting into it does not copy it.
    if (image.size() != size || image.format() != QImage::Format_RGB32 || !image.isDetached())
        image = QImage(size, QImage::Format_RGB32);
    // dpm is per millimetre, the image wants dots per metre.
    image.setDotsPerMeterX(qRound(dpm * 1000));
    image.setDotsPerMeterY(qRound(dpm * 1000));
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    ReportPage::Paint(p, *page, dpm);
    p.end();
    lblPage->resize(size);
    // The pixmap shares the image rather than copying it; the next render takes it back.
    lblPage->setPixmap(QPixmap::fromImage(std::move(image)));
}

QImage ReportPreview::takeImage() {
    QImage image;
    // Clearing the label drops its hold on the data, so the image can be painted in place next
    // time.
    if (!lblPage->pixmap().isNull()) {
        image = lblPage->pixmap().toImage();
        lblPage->setPixmap(QPixmap());
    } else {
        // The first render of a window takes the image an earlier window left; the spare is left
        // empty.
        image.swap(spareImage());
    }
    return image;
}

void ReportPreview::updateState() {
    const int last = std::max(m_known, m_current);
    spnPage->blockSignals(true);
    // While reading goes on the range reaches one page past the last known one, which fetch then
    // reads on demand. E.g. 7 known: range 1 to 8, label "από 7+".
    spnPage->setRange(1, std::max(1, m_done ? m_known : last + 1));
    spnPage->setValue(std::max(1, m_current));
    spnPage->blockSignals(false);
    lblPages->setText(m_done ? QStringLiteral("από %1").arg(m_known) : QStringLiteral("από %1+").arg(last));
    cmdFirst->setEnabled(m_current > 1);
    cmdPrev->setEnabled(m_current > 1);
    // More pages may exist until reading is done.
    cmdNext->setEnabled(!m_done || m_current < m_known);
    cmdLast->setEnabled(!m_done || m_current < m_known);
    lblProgress->setText(m_done ? QStringLiteral("Σελίδες: %1").arg(m_known)
                                : QStringLiteral("Ανάγνωση της εκτύπωσης... %1 σελίδες ως τώρα").arg(m_known));
    barProgress->setVisible(!m_done);
}

void ReportPreview::closeEvent(QCloseEvent* event) {
    // Stops reading before telling the engine, so no slice runs on a finished run.
    m_reader.stop();
    if (m_attached) {
        m_attached = false;
        if (const auto e = m_engine.lock()) e->previewClosed();
        m_engine.reset();
    }
    event->accept();
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the two fit modes depend on the window's size.
    if (cmbZoom->currentIndex() <= 1) render();
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // PageUp on page 1 asks for page 0, which fetch refuses.
        case Qt::Key_PageDown: ShowPage(m_current + 1); break;
        case Qt::Key_PageUp: ShowPage(m_current - 1); break;
        case Qt::Key_Home:
            // Home without Ctrl is swallowed here, not passed to QWidget.
            if (event->modifiers() & Qt::ControlModifier) ShowPage(1);
            break;
        case Qt::Key_End:
            if (event->modifiers() & Qt::ControlModifier) {
                readToEnd();
                ShowPage(m_known);
            }
            break;
        case Qt::Key_Escape: close(); break;
        default: QWidget::keyPressEvent(event);
    }
}
