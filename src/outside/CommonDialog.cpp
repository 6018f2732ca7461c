/*
 * Provides a VB-style file dialog built on Qt's QFileDialog. runDialog either answers from a queue
 * when the hook is installed, logging every request, or opens a real dialog. A real dialog uses
 * the filter converted by QtFilter, the 1-based FilterIndex, the start path from StartPath, and on
 * save an extension taken from DefaultExt. NewQtDialog fits each dialog with a FileDates proxy,
 * which writes dates and sizes in regional and Greek form, and a ReadableColumns filter, which
 * widens the columns on the first show. ShowOpen and ShowSave store the result in FileName, set
 * Canceled when it is empty, and raise CancelErrorNumber when CancelError is set.
 */
#include "CommonDialog.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScrollBar>
#include <QTreeView>
#include <memory>

#include "Err.h"
#include "FormLayout.h"
#include "RegionalSettings.h"

namespace {
struct HookState {
    bool installed = false;
    QQueue<QString> answers;
    QList<CommonDialogHook::Shown> log;
};
HookState& hook() {
    // A function-local static: one state for the whole program, created on first use.
    static HookState s;
    return s;
}

// Qt's own file dialog writes the modification dates and the sizes through the system locale,
// whatever the program's default ("10 Dec 2026", "17.03 KiB" under C): the dates are written in
// the user's regional patterns, the sizes in the Greek way ("17,03 KiB").
class FileDates final : public QIdentityProxyModel {
public:
    // The patterns are read once: every painted cell would otherwise read the settings file.
    explicit FileDates(QObject* parent) : QIdentityProxyModel(parent), m_pattern(Pattern()) {}
    static QString Pattern() {
        // ReadableColumns measures with this same pattern, so the date column's width matches the
        // dates shown.
        return RegionalSettings::ShortDateFormat() + u' ' + RegionalSettings::TimeFormat();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only display text in the size and date columns is changed, and only over a
        // QFileSystemModel.
        if (role == Qt::DisplayRole && (index.column() == DateColumn || index.column() == SizeColumn))
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (index.column() == SizeColumn) {
                    // Folders keep Qt's own size text.
                    if (!files->isDir(source)) return m_greek.formattedDataSize(files->size(source));
                } else {
                    const QDateTime time = files->lastModified(source);
                    // An invalid time falls through to Qt's own text.
                    if (time.isValid()) return QLocale().toString(time, m_pattern);
                }
            }
        return QIdentityProxyModel::data(index, role);
    }
    static constexpr int SizeColumn = 1;  // QFileSystemModel's "Size"
    static constexpr int DateColumn = 3;  // QFileSystemModel's "Date Modified"

private:
    const QString m_pattern;
    const QLocale m_greek{QLocale::Greek, QLocale::Greece};
};

// Qt's dialog opens too narrow for its details: sizes and dates were cut ("17,…KiB"). When it
// has its widgets, the size, type and date columns take their texts' widths, the name what is
// left, and the dialog opens wide enough for a name of some length beside them.
class ReadableColumns final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        // Acts only on a Show event of a QFileDialog; the filter always returns false, so the show
        // goes ahead.
        if (event->type() != QEvent::Show || !dialog) return false;
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        // A dialog without this tree, or with fewer than four columns, is left as it is and keeps
        // the filter.
        if (!tree || tree->model()->columnCount(tree->rootIndex()) < 4) return false;
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = FileDates::SizeColumn; c <= FileDates::DateColumn; ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);

        const QFontMetrics fm(tree->font());
        const QLocale greek(QLocale::Greek, QLocale::Greece);
        const auto width = [&](const QString& text) {
            return fm.horizontalAdvance(text) + 4 * fm.averageCharWidth();
        };
        // Each width adds four average characters of padding. The widths are: a 45-character name,
        // the widest size below 1000 MiB (999,99 MiB), a long type name, and a time with two-digit
        // day, month and hour fields, plus the scroll bar.
        const int columns = width(QString(45, u'n')) +
                            width(greek.formattedDataSize(qint64(999.99 * 1024 * 1024))) +
                            width(QStringLiteral("Έγγραφο του Microsoft Word")) +
                            width(QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)),
                                                     FileDates::Pattern())) +
                            tree->verticalScrollBar()->sizeHint().width();
        const int more = columns - tree->viewport()->width();
        // The dialog is only ever widened, and stays centred on where it was.
        if (more > 0) {
            QRect wanted = dialog->geometry();
            wanted.setWidth(dialog->width() + more);
            wanted.moveCenter(dialog->geometry().center());
            FormLayout::Shared().Place(dialog, wanted);
        }
        // Removed after the first real show, so later shows keep any widths the user set.
        dialog->removeEventFilter(this);
        return false;
    }
};

QString runDialog(CommonDialog& d, bool save, QWidget* parent) {
    HookState& h = hook();
    const QString start = d.StartPath();
    if (h.installed) {
        h.log.append({save, d.DialogTitle, d.Filter, d.InitDir, d.FileName, start, d.FilterIndex,
                      d.DefaultExt, d.Flags, d.CancelError});
        // An empty queue gives an empty answer, which ShowOpen and ShowSave treat as Cancel;
        // AcceptProposed returns the proposed FileName.
        const QString answer = h.answers.isEmpty() ? QString() : h.answers.dequeue();
        return answer == CommonDialogHook::AcceptProposed ? d.FileName : answer;
    }
    const QString filter = CommonDialog::QtFilter(d.Filter);
    const QStringList filters = filter.split(QStringLiteral(";;"));
    // FilterIndex counts from 1; zero or an index past the end gives an empty string, and no
    // filter is preselected.
    QString selected = filters.value(d.FilterIndex - 1);
    const std::unique_ptr<QFileDialog> dialog(
        CommonDialog::NewQtDialog(parent, d.DialogTitle, start, filter, save));
    if (!selected.isEmpty()) dialog->selectNameFilter(selected);
    QString name = dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    // On save, "report" with DefaultExt ".csv" or "csv" becomes "report.csv". "report.old" is kept
    // as it is, and an extension containing '*' is never appended.
    if (save && !name.isEmpty() && QFileInfo(name).suffix().isEmpty()) {
        const QString ext = d.DefaultExt.startsWith(QLatin1Char('.')) ? d.DefaultExt.mid(1) : d.DefaultExt;
        if (!ext.isEmpty() && !ext.contains(QLatin1Char('*'))) name += QLatin1Char('.') + ext;
    }
    return name;
}

bool hasWildcard(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}
}  // namespace

// "Text (*.txt)|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*.*)". A trailing name
// without patterns is dropped by the loop bound.
QString CommonDialog::QtFilter(const QString& vbFilter) {
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            // "*.*.bak" becomes "*.bak"; the bare "*.*." is 4 characters long, so it is kept as it
            // is.
            if (p.startsWith(QLatin1String("*.*.")) && p.size() > 4) p.remove(0, 2);
            if (!p.isEmpty()) patterns << p;
        }
        // Qt reads the patterns from the last parentheses: keep one pair, ours.
        QString name = parts.at(i).trimmed();
        if (name.endsWith(QLatin1Char(')')) && name.contains(QLatin1Char('(')))
            name = name.left(name.lastIndexOf(QLatin1Char('('))).trimmed();
        out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString CommonDialog::StartPath() const {
    const QFileInfo proposed(FileName);
    // A name with a wildcard, such as "*.txt", is never proposed as a file name.
    const QString name =
        FileName.isEmpty() || hasWildcard(proposed.fileName()) ? QString() : proposed.fileName();
    // InitDir "d" with FileName "a.txt" gives "d/a.txt"; with "*.txt" it gives just "d".
    if (!InitDir.isEmpty()) return name.isEmpty() ? InitDir : QDir(InitDir).filePath(name);
    if (FileName.isEmpty()) return QString();
    // A name without a folder opens in the current folder, as Qt's dialog would.
    if (!FileName.contains(QLatin1Char('/'))) return name;
    return name.isEmpty() ? proposed.path() : FileName;
}

QFileDialog* CommonDialog::NewQtDialog(QWidget* parent, const QString& title, const QString& start,
                                       const QString& filter, bool save) {
    // As QFileDialog::getOpenFileName and getSaveFileName set their dialogs up.
    auto* dialog = new QFileDialog(parent, title, start, filter);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setProxyModel(new FileDates(dialog));
    dialog->installEventFilter(new ReadableColumns(dialog));
    return dialog;
}

void CommonDialog::ShowOpen(QWidget* parent) {
    FileName = runDialog(*this, false, parent);
    // An empty result, from Cancel or from an empty hook answer, counts as canceled.
    Canceled = FileName.isEmpty();
    if (Canceled && CancelError)
        Err().Raise(CancelErrorNumber, QStringLiteral("CommonDialog"),
                    QStringLiteral("Cancel was selected."));
}

void CommonDialog::ShowSave(QWidget* parent) {
    FileName = runDialog(*this, true, parent);
    // Same rule as ShowOpen: an empty result is canceled, and CancelError turns that into a raised
    // error.
    Canceled = FileName.isEmpty();
    if (Canceled && CancelError)
        Err().Raise(CancelErrorNumber, QStringLiteral("CommonDialog"),
                    QStringLiteral("Cancel was selected."));
}

namespace CommonDialogHook {
void Install() {
    hook().installed = true;
}
void Uninstall() {
    // Uninstalling also empties the queue and the log, so the next Install starts clean.
    hook().installed = false;
    hook().answers.clear();
    hook().log.clear();
}
bool Installed() {
    return hook().installed;
}
void QueueAnswer(const QString& fileName) {
    hook().answers.enqueue(fileName);
}
QList<Shown>& Log() {
    // Returned by reference, so callers can read the logged requests or clear them.
    return hook().log;
}
}  // namespace CommonDialogHook
