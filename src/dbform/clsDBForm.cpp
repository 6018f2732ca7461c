/*
 * Runs a three-page data-entry window (record, search, list) from a parsed form script. Init binds
 * the script's controls to the window's widgets, builds the permission-filtered toolbar and
 * installs a grid model. openList then turns a condition into a statement, opens a ListRecordset
 * and hands the same list to the grid model and to the adodc, whose position is 1-based. Grid
 * selection moves the adodc, and adodc moves reach DataMoveComplete, which selects the grid row
 * and calls showRecord to read the entry by key. m_busy stops these two paths from feeding each
 * other while the code moves them itself, and every entry point returns early unless Init
 * succeeded and Terminate has not run.
 */
#include "clsDBForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include "Adodc.h"
#include "BoundControl.h"
#include "CondBuilder.h"
#include "DBFormWindow.h"
#include "DBHelper.h"
#include "GridModel.h"
#include "ImageList.h"
#include "ListRecordset.h"
#include "MsgBox.h"
#include "Recordset.h"
#include "Screen.h"
#include "SettingsStore.h"
#include "modDeclare.h"

namespace {

// The action a toolbar key needs in the permission mask; 0 for the keys every form has.
long actionOfKey(const QString& key) {
    if (key == QLatin1String("add")) return clsDBForm::actNew;
    if (key == QLatin1String("copy")) return clsDBForm::actCopy;
    if (key == QLatin1String("edit")) return clsDBForm::actUpdate;
    if (key == QLatin1String("del")) return clsDBForm::actDelete;
    if (key == QLatin1String("clear")) return clsDBForm::actSearchReset;
    // Save and cancel belong to any edit, so one of the three edit rights is enough: a mask
    // holding only actNew still shows them. Keys not listed here return 0 and are always offered.
    if (key == QLatin1String("save") || key == QLatin1String("cancel"))
        return clsDBForm::actUpdate | clsDBForm::actNew | clsDBForm::actCopy;
    return 0;
}

}  // namespace

clsDBForm::clsDBForm(QObject* parent) : QObject(parent) {}

// Terminate returns at once when it already ran, so destroying a form that was terminated earlier
// does nothing more.
clsDBForm::~clsDBForm() {
    Terminate();
}

// buildToolbar adds the buttons in this order. Each key is stored as its action's data, and
// ToolbarButton and ToolbarAction match against that.
const QList<QPair<QString, QString>>& clsDBForm::ToolbarKeys() {
    static const QList<QPair<QString, QString>> keys{
        {QStringLiteral("print"), QStringLiteral("Εκτύπωση")},
        {QStringLiteral("prev"), QStringLiteral("Προηγ.")},
        {QStringLiteral("next"), QStringLiteral("Επόμ.")},
        {QStringLiteral("refresh"), QStringLiteral("Αναν.")},
        {QStringLiteral("sAsc"), QStringLiteral("Αυξ.")},
        {QStringLiteral("sDesc"), QStringLiteral("Φθιν.")},
        {QStringLiteral("add"), QStringLiteral("Προσθ.")},
        {QStringLiteral("copy"), QStringLiteral("Αντίγρ.")},
        {QStringLiteral("edit"), QStringLiteral("Διόρθ.")},
        {QStringLiteral("del"), QStringLiteral("Διαγρ.")},
        {QStringLiteral("search"), QStringLiteral("Αναζήτ.")},
        {QStringLiteral("list"), QStringLiteral("Κατάλ.")},
        {QStringLiteral("clear"), QStringLiteral("Μηδεν.")},
        {QStringLiteral("save"), QStringLiteral("Αποθήκ.")},
        {QStringLiteral("cancel"), QStringLiteral("Ακύρ.")},
    };
    return keys;
}

QKeySequence clsDBForm::ToolbarShortcut(const QString& key) {
    // None of them is a key the forms or the main window handle themselves: F2, F7 to F9,
    // Ctrl+F7, Ctrl+X, Ctrl+A, Ctrl+Alt+A, Alt+1 to Alt+3, Enter.
    static const QHash<QString, QKeySequence> keys{
        {QStringLiteral("print"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {QStringLiteral("prev"), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {QStringLiteral("next"), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {QStringLiteral("refresh"), QKeySequence(Qt::Key_F5)},
        {QStringLiteral("sAsc"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
        {QStringLiteral("sDesc"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        {QStringLiteral("add"), QKeySequence(Qt::CTRL | Qt::Key_N)},
        {QStringLiteral("copy"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {QStringLiteral("edit"), QKeySequence(Qt::CTRL | Qt::Key_E)},
        {QStringLiteral("del"), QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {QStringLiteral("search"), QKeySequence(Qt::CTRL | Qt::Key_F)},
        {QStringLiteral("list"), QKeySequence(Qt::CTRL | Qt::Key_L)},
        {QStringLiteral("clear"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {QStringLiteral("save"), QKeySequence(Qt::CTRL | Qt::Key_S)},
        {QStringLiteral("cancel"), QKeySequence(Qt::Key_Escape)},
    };
    // An unknown key gets an empty sequence: its button has no shortcut and a tooltip ending in "
    // ()".
    return keys.value(key);
}

// Given in page order; Init sets only as many captions as the tab widget has pages.
QStringList clsDBForm::TabCaptions() {
    return {QStringLiteral("Εγγραφή (Alt+1)"), QStringLiteral("Αναζήτηση (Alt+2)"),
            QStringLiteral("Κατάλογος (Alt+3)")};
}

QString clsDBForm::RequiredMessage(const QString& caption) {
    return QStringLiteral("Η εγγραφή δεν μπορεί να αποθηκευτεί: το πεδίο «%1» πρέπει να συμπληρωθεί.")
        .arg(caption);
}

QString clsDBForm::BadDateMessage(const QString& caption) {
    return QStringLiteral("Η ημερομηνία στο πεδίο «%1» δεν είναι σωστή. Πληκτρολογήστε την ως ηη/μμ/εεεε.")
        .arg(caption);
}

QString clsDBForm::DeleteQuestion() {
    return QStringLiteral("Σίγουρα να γίνει η διαγραφή;");
}

QString clsDBForm::DeletedMessage() {
    return QStringLiteral("Η εγγραφή δεν βρέθηκε: ίσως τη διέγραψε άλλος χρήστης.");
}

QString clsDBForm::ConflictQuestion() {
    return QStringLiteral(
        "Άλλος χρήστης άλλαξε την εγγραφή αφού εμφανίστηκε εδώ· οι αλλαγές σας δεν αποθηκεύτηκαν.\r\n"
        "Να εμφανιστεί η εγγραφή όπως είναι τώρα; (Όσα πληκτρολογήσατε θα χαθούν.)");
}

QString clsDBForm::DeleteConflictQuestion() {
    return QStringLiteral(
        "Άλλος χρήστης άλλαξε την εγγραφή αφού εμφανίστηκε εδώ· η διαγραφή δεν έγινε.\r\n"
        "Να εμφανιστεί η εγγραφή όπως είναι τώρα;");
}

QString clsDBForm::UnsavedQuestion() {
    return QStringLiteral("Οι αλλαγές της εγγραφής δεν έχουν αποθηκευτεί. Να χαθούν;");
}

// The property is set only by bindControls and only on bound controls, so other controls and a
// null control give an empty text.
QString clsDBForm::FieldOf(const QWidget* control) {
    return control ? control->property(FieldProperty).toString() : QString();
}

// A linear search by the key in each action's data; null before Init sets m_form and after
// Terminate.
QAction* clsDBForm::ToolbarButton(const QString& key) const {
    if (!m_form) return nullptr;
    for (QAction* a : m_form->tlb1->actions())
        if (a->data().toString() == key) return a;
    return nullptr;
}

// A toolbar sort wins, then the search page's order, then the order given to Init. Example: with
// no sort, search order "name" and Init order "id", the list is ordered by "name".
QString clsDBForm::ListOrder() const {
    if (!m_sortOrder.isEmpty()) return m_sortOrder;
    return m_searchOrder.isEmpty() ? m_order : m_searchOrder;
}

// The unnamed parameters are ignored. On failure m_started stays false, so every event handler and
// Refresh do nothing.
bool clsDBForm::Init(const QString& formScript, DBFormWindow* form, ConnectionPtr& conn, const QString&,
                     const QString&, const QString& section, const ImageList* images, long permissions, long,
                     long, const QVariant&, const QString& firstCond, const QString& order, const QString&,
                     long imageSize, const QString& baseCond, QObject*, short, long) {
    m_started = false;
    if (!form || !conn || !conn->IsOpen()) {
        // A non-null form means the connection was the missing or closed part.
        Err().Raise(
            ErrNo::ObjectNotSet, QStringLiteral("clsDBForm"),
            form ? QStringLiteral("The connection is not open.") : QStringLiteral("The form is not set."));
        reportError(QStringLiteral("Init"), false);
        return false;
    }
    m_form = form;
    m_conn = conn;
    m_section = section;
    m_permissions = permissions;
    m_firstCond = firstCond;
    m_order = order;
    m_baseCond = baseCond;

    QString error;
    // A failed parse fills error itself. A parsed script still fails without a table and key,
    // because every statement and record read needs both.
    if (FormScript::Parse(formScript, m_script, &error)) {
        if (m_script.form().table.isEmpty() || m_script.form().key.isEmpty())
            error = QStringLiteral("The form script names no table or key.");
        else
            bindControls(&error);
    }
    if (!error.isEmpty()) {
        Err().Raise(ErrNo::InvalidUse, QStringLiteral("clsDBForm"), error);
        reportError(QStringLiteral("Init"), false);
        // Nothing stays half bound, and with m_form null, ToolbarButton and the handlers find no
        // form.
        m_bound.clear();
        m_form = nullptr;
        return false;
    }

    bool ok = false;
    // Example: a stored "abc" fails toInt and "0" is not positive; both give 50 rows.
    m_maxRecs =
        SettingsStore::GetValue(section, QStringLiteral("grdMaxRecs"), QStringLiteral("50"), true).toInt(&ok);
    if (!ok || m_maxRecs <= 0) m_maxRecs = 50;

    if (!m_script.form().caption.isEmpty()) form->setWindowTitle(m_script.form().caption);
    const QStringList tabs = TabCaptions();
    for (int i = 0; i < tabs.size() && i < form->tabA->count(); ++i) form->tabA->setTabText(i, tabs.at(i));
    if (form->cmdAction[0]) form->cmdAction[0]->setText(QStringLiteral("Προβολή"));
    if (form->cmdAction[1]) form->cmdAction[1]->setText(QStringLiteral("Κλείσιμο"));

    // The grid gets an empty list first, so it has a source before the first openList.
    m_model = new GridModel(form->tdbg);
    m_model->setScript(m_script);
    m_model->setFont(form->tdbg->font());
    m_model->setSource(std::make_shared<ListRecordset>());
    form->tdbg->setModel(m_model);
    // Grid rows are 0-based and adodc positions 1-based. Changes made while m_busy (by syncGrid or
    // openList) or during an edit are ignored.
    connect(form->tdbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_busy || !m_form || Editing() || !current.isValid()) return;
                m_form->adodc->SetAbsolutePosition(current.row() + 1);
            });
    // The record page follows the new list: the shown entry where it now stands, else the row at
    // the same place.
    connect(m_model, &GridModel::listReplaced, this, [this] {
        if (m_busy || !m_form || Editing() || !m_list) return;
        // -1 means the shown entry is gone from the new list, so the adodc keeps its position
        // number.
        const int row = m_list->rowOfKey(m_currentKey);
        m_form->adodc->SetAbsolutePosition(row >= 0 ? row + 1 : m_form->adodc->AbsolutePosition());
    });
    applyGridColumns();
    buildToolbar(images, imageSize);

    m_started = true;
    m_terminated = false;
    prepareRecordPage(actView);
    updateToolbar();
    clearSearch();
    setTab(ListPage);
    return true;
}

// The first script control the window lacks aborts the binding, with its script line in the error.
// Init then clears what was bound.
bool clsDBForm::bindControls(QString* error) {
    m_bound.clear();
    const QList<QLabel*> labels = m_form->findChildren<QLabel*>();
    for (const FormScript::Control& c : m_script.controls()) {
        QWidget* w = m_form->Control(c.arrayName, c.index);
        if (!w) {
            *error = QStringLiteral("line %1: the form has no control %2")
                         .arg(c.line)
                         .arg(ControlArrayBase::memberName(c.arrayName, c.index));
            return false;
        }
        Bound b;
        b.control = &c;
        b.widget = w;
        // When several labels name the widget as buddy, the last one found is used.
        for (QLabel* l : labels)
            if (l->buddy() == w) b.label = l;
        if (c.bound()) w->setProperty(FieldProperty, c.field);
        if (!c.caption.isEmpty()) {
            if (b.label) b.label->setText(c.caption);
            w->setAccessibleName(c.caption);
        }
        if (c.len > 0) BoundControl::SetMaxLength(w, c.len);
        if (c.digitsOnly()) BoundControl::SetDigitsOnly(w);
        if (c.hidden()) w->hide();
        m_bound << b;
    }
    return true;
}

// Clearing first means a repeated Init does not add the buttons twice.
void clsDBForm::buildToolbar(const ImageList* images, long imageSize) {
    QToolBar* bar = m_form->tlb1;
    bar->clear();
    // A size of 0 or less keeps the style's icon size.
    if (imageSize > 0) bar->setIconSize(QSize(int(imageSize), int(imageSize)));
    for (const auto& [key, caption] : ToolbarKeys()) {
        QAction* a = bar->addAction(images ? images->Icon(key) : QIcon(), caption);
        a->setData(key);
        a->setObjectName(key);
        const QKeySequence shortcut = ToolbarShortcut(key);
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(caption + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) +
                      QLatin1Char(')'));
        const long need = actionOfKey(key);
        // A missing permission hides the button. ToolbarAction checks the mask again on its own,
        // so a call by key cannot get round it.
        a->setVisible(need == 0 || (m_permissions & need));
        // The toolbar's buttons take no focus by default. Made after the form's controls, they
        // come last in the Tab order, and so right before the page tabs, where Tab goes round.
        if (QWidget* b = bar->widgetForAction(a)) b->setFocusPolicy(Qt::TabFocus);
    }
    // Every offered key stays in sight: the window is not made narrower than its toolbar.
    bar->setMinimumWidth(bar->sizeHint().width());
}

// The enabled states come from three things: whether an edit is open, whether an entry is current,
// and the adodc position (0 when there is none).
void clsDBForm::updateToolbar() {
    if (!m_form) return;
    const bool edit = Editing();
    const bool record = !m_currentKey.isNull();
    // Asked without reading the rest of a list that is still coming in.
    const bool rows = m_form->adodc->HasRecords();
    const int pos = m_form->adodc->AbsolutePosition();
    const auto set = [this](const char* key, bool enabled) {
        if (QAction* a = ToolbarButton(QLatin1String(key))) a->setEnabled(enabled);
    };
    set("print", !edit);
    set("prev", !edit && pos > 1);
    set("next", !edit && pos > 0 && !m_form->adodc->Eof());
    set("refresh", !edit);
    set("sAsc", !edit && rows);
    set("sDesc", !edit && rows);
    set("add", !edit);
    set("copy", !edit && record);
    set("edit", !edit && record);
    set("del", !edit && record);
    set("search", !edit);
    set("list", !edit);
    set("clear", !edit);
    set("save", edit);
    set("cancel", edit);
    // The record page stays reachable, because an edit lives there.
    m_form->tabA->setTabEnabled(SearchPage, !edit);
    m_form->tabA->setTabEnabled(ListPage, !edit);
    if (m_form->cmdAction[0]) m_form->cmdAction[0]->setEnabled(!edit && record);
}

// The caption is looked up in order: the script's caption, then the buddy label's text, then the
// accessible name, then the field or control name. Example: the label "&Name:" gives "Name".
QString clsDBForm::captionOf(const Bound& b) const {
    if (!b.control->caption.isEmpty()) return b.control->caption;
    if (b.label) {
        QString text = b.label->text().remove(QLatin1Char('&')).trimmed();
        if (text.endsWith(QLatin1Char(':'))) text.chop(1);
        if (!text.isEmpty()) return text;
    }
    if (b.widget && !b.widget->accessibleName().isEmpty()) return b.widget->accessibleName();
    return b.control->bound() ? b.control->field
                              : ControlArrayBase::memberName(b.control->arrayName, b.control->index);
}

// ---- the list ----

bool clsDBForm::Refresh(const QString& cond) {
    // An empty cond falls back to the first condition from Init. The search order is dropped, so
    // the list uses the toolbar sort or the Init order. The record is shown even when the list
    // failed to open.
    if (!m_started || m_terminated) return false;
    if (Editing()) return false;
    m_searchOrder.clear();
    const bool ok = openList(cond.isEmpty() ? m_firstCond : cond, QVariant());
    enterView();
    showRecord(m_form->adodc->CurrentKey());
    return ok;
}

bool clsDBForm::openList(const QString& cond, const QVariant& keepKey) {
    QString statement;
    if (cond.startsWith(QLatin1String("%%"))) {
        // A whole statement is the form's: the base condition is not added to it.
        statement = cond.mid(2);
    } else {
        // The base condition from Init is combined with cond by CondBuilder.
        QString where;
        CondBuilder::BuildWhere(cond, m_baseCond, where);
        statement = QStringLiteral("SELECT * FROM ") + m_script.form().table + where;
    }
    // The pointer in place before is put back after the list opens.
    const int pointer = Screen::MousePointer();
    Screen::SetMousePointer(Screen::vbHourglass);
    auto list = std::make_shared<ListRecordset>();
    const bool ok = list->Open(m_conn, statement, m_script.form().key, ListOrder(), m_maxRecs);
    Screen::SetMousePointer(pointer);
    // A failed open still installs the closed list, so the grid and adodc are emptied rather than
    // left on the old rows.
    if (!ok) reportError(QStringLiteral("Refresh"), false);
    m_listCond = cond;
    m_listStatement = statement;
    m_list = list;

    // When keepKey is null or is no longer in the list, the adodc starts at row 1.
    const int row = keepKey.isNull() ? -1 : list->rowOfKey(keepKey);
    // While the model resets, the selection and listReplaced handlers must not move the adodc or
    // show a record.
    m_busy = true;
    m_model->setSource(list);
    applyGridColumns();
    m_form->adodc->setRecordset(list, row >= 0 ? row + 1 : 1);
    syncGrid();
    m_busy = false;
    updateToolbar();
    return ok;
}

void clsDBForm::applyGridColumns() {
    if (!m_form || !m_model) return;
    QTableView* grid = m_form->tdbg;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        grid->setColumnHidden(c, m_model->isColumnHidden(c));
        const int w = m_model->columnWidth(c);
        // A width of 0 or less leaves the grid's own width.
        if (w > 0) grid->setColumnWidth(c, w);
    }
}

void clsDBForm::syncGrid() {
    if (!m_form || !m_model) return;
    QTableView* grid = m_form->tdbg;
    const int row = m_form->adodc->AbsolutePosition() - 1;
    // The caller's m_busy is restored rather than cleared, because openList calls this with it
    // already set.
    const bool was = m_busy;
    m_busy = true;
    if (row < 0) {
        grid->selectionModel()->clear();
    } else {
        int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
        while (column < m_model->columnCount() - 1 && grid->isColumnHidden(column)) ++column;
        const QModelIndex index = m_model->index(row, column);
        grid->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->scrollTo(index);
    }
    m_busy = was;
}

// The adodc moved. Moves this class makes itself (m_busy) and moves during an edit are ignored.
void clsDBForm::DataMoveComplete(long, ErrObject*, long&, ListRecordset*) {
    if (!m_started || m_terminated || m_busy || Editing()) return;
    syncGrid();
    showRecord(m_form->adodc->CurrentKey());
}

void clsDBForm::showRecord(QVariant key) {
    if (!m_form) return;
    // The state is reset first, so if the read fails or finds nothing, no stale entry stays
    // current or counts as shown.
    m_currentKey = QVariant();
    m_shownVersion = QVariant();
    m_shownWhole = false;
    clearRecordPage();
    bool read = false, failed = false;
    if (!key.isNull()) {
        Recordset rs;
        const QString sql = QStringLiteral("SELECT * FROM ") + m_script.form().table +
                            QStringLiteral(" WHERE ") + m_script.form().key + QLatin1Char('=') +
                            BoundControl::SqlLiteral(key);
        if (!rs.Open(sql, m_conn)) {
            // The entry stays the current one, not shown: an edit, copy or delete reads it again.
            m_currentKey = key;
            failed = true;
        } else if (!rs.Eof()) {  // a row another user removed meanwhile shows nothing
            for (const Bound& b : m_bound) {
                if (b.control->page != FormScript::Page::Record || !b.control->bound() || !b.widget) continue;
                const int field = rs.FieldIndex(b.control->field);
                if (field < 0) continue;
                QString format = b.control->format;
                // Date formats are written with mm for the month, as the scripts have them.
                if (!format.contains(QLatin1String("MM")) &&
                    !format.contains(QLatin1Char('h'), Qt::CaseInsensitive))
                    format.replace(QLatin1String("mm"), QLatin1String("MM"));
                BoundControl::SetValue(b.widget, rs.Value(field),
                                       b.control->digitsOnly() ? QString() : format);
            }
            const QVariant stored = rs.Value(m_script.form().key);
            // The stored key is preferred, so m_currentKey has the database's value and type
            // rather than the caller's.
            m_currentKey = stored.isNull() ? key : stored;
            // When the table has no version column, m_shownVersion stays null.
            if (rs.FieldIndex(QLatin1String(VersionColumn)) >= 0)
                m_shownVersion = rs.Value(QLatin1String(VersionColumn));
            read = true;
        }
    }
    // This covers a null key, a failed query and a row that is gone. Only the failed query is
    // reported as an error.
    if (!read && !m_terminated) {
        m_form->mclsDBForm_ClearRec();  // leaves the pending error alone
        if (failed) reportError(QStringLiteral("ShowRec"), false);
    }
    // The form's callbacks can end the form, so m_form and m_terminated are checked again after
    // each one.
    if (m_terminated || !m_form) return;
    updateToolbar();
    if (!read || m_terminated || !m_form) return;
    bool whole = true;
    // The callback may set whole to false, meaning the page could not be completed.
    m_form->mclsDBForm_PostShowRec(m_currentKey, whole);
    if (m_terminated || !m_form) return;
    if (whole) {
        m_shownWhole = true;
        return;
    }
    // Half a page is not shown: what was read goes too, and the user hears why.
    clearRecordPage();
    m_shownVersion = QVariant();
    m_form->mclsDBForm_ClearRec();
    // When the callback raised no error of its own, the connection's last error text is raised.
    if (!Err().Pending())
        Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("clsDBForm"), m_conn->LastErrorText());
    reportError(QStringLiteral("ShowRec"), false);
}

// Returns true when the current entry is wholly shown, reading it again when only its key is
// known. Returns false when there is no current entry or the new read did not show a whole page.
bool clsDBForm::readAgainIfNotShown() {
    if (m_currentKey.isNull()) return false;
    if (m_shownWhole) return true;
    showRecord(m_currentKey);
    return m_shownWhole && !m_terminated && m_form;
}

void clsDBForm::clearRecordPage() {
    for (const Bound& b : m_bound)
        if (b.control->page == FormScript::Page::Record && b.control->bound() && b.widget)
            BoundControl::Clear(b.widget);
}

// actView locks the record page. Buttons of the cmdEdit array are enabled or disabled instead of
// locked.
void clsDBForm::prepareRecordPage(long action) {
    const bool locked = action == actView;
    for (const Bound& b : m_bound) {
        if (b.control->page != FormScript::Page::Record || !b.widget) continue;
        if (b.control->arrayName.compare(QLatin1String("cmdEdit"), Qt::CaseInsensitive) == 0)
            b.widget->setEnabled(!locked);
        else
            BoundControl::SetLocked(b.widget, locked);
    }
}

void clsDBForm::enterView() {
    m_action = 0;
    prepareRecordPage(actView);
    updateToolbar();
    if (m_form && !m_terminated) m_form->mclsDBForm_PostInitRec(actView);
}

// Setting only on change avoids emitting the tab widget's change signal for nothing.
void clsDBForm::setTab(int page) {
    if (m_form && m_form->tabA->currentIndex() != page) m_form->tabA->setCurrentIndex(page);
}

// ---- forwarded events ----

void clsDBForm::FormResize() {
    // The pages are laid out by the window; nothing of the framework depends on the size.
}

void clsDBForm::FormKeyDown(int& KeyCode, int& Shift) {
    if (!m_started || m_terminated || !m_form) return;
    // 4 is the Alt flag, so Alt+1 to Alt+3 pick page 0 to 2. During an edit only the record page
    // can be picked. KeyCode 0 marks the key as handled.
    if (Shift == 4 && KeyCode >= '1' && KeyCode <= '3') {
        const int page = KeyCode - '1';
        if (!Editing() || page == RecordPage) setTab(page);
        KeyCode = 0;
        return;
    }
    // KeyCode 13 is Enter: on the search page it runs the search.
    if (KeyCode == 13 && Shift == 0 && !Editing() && m_form->tabA->currentIndex() == SearchPage) {
        KeyCode = 0;
        search();
        return;
    }
    // Enter on a list row shows it on the record page, as a double click does.
    if (KeyCode == 13 && Shift == 0 && !Editing() && m_form->tabA->currentIndex() == ListPage &&
        m_form->tdbg->hasFocus() && !m_currentKey.isNull()) {
        KeyCode = 0;
        setTab(RecordPage);
    }
}

void clsDBForm::ToolbarAction(const QString& key) {
    // Buttons that lack permission or that updateToolbar disabled are refused, so shortcuts cannot
    // act where the toolbar would not.
    if (!m_started || m_terminated || !m_form) return;
    const long need = actionOfKey(key);
    if (need && !(m_permissions & need)) return;
    if (QAction* a = ToolbarButton(key); a && !a->isEnabled()) return;
    if (key == QLatin1String("print")) {
        printReport();
    } else if (key == QLatin1String("prev")) {
        m_form->adodc->MovePrevious();
    } else if (key == QLatin1String("next")) {
        m_form->adodc->MoveNext();
    } else if (key == QLatin1String("refresh")) {
        // The current entry is kept across the reload: it is shown again if it is still in the
        // list, otherwise the entry at the adodc's new position is shown.
        const QVariant key = m_currentKey;
        openList(m_listCond, key);
        showRecord(m_list->rowOfKey(key) >= 0 ? key : m_form->adodc->CurrentKey());
    } else if (key == QLatin1String("sAsc") || key == QLatin1String("sDesc")) {
        sortList(key == QLatin1String("sDesc"));
    } else if (key == QLatin1String("add")) {
        beginEdit(actNew);
    } else if (key == QLatin1String("copy")) {
        beginEdit(actCopy);
    } else if (key == QLatin1String("edit")) {
        beginEdit(actUpdate);
    } else if (key == QLatin1String("del")) {
        deleteRecord();
    } else if (key == QLatin1String("search")) {
        setTab(SearchPage);
    } else if (key == QLatin1String("list")) {
        search();
    } else if (key == QLatin1String("clear")) {
        clearSearch();
        setTab(SearchPage);
    } else if (key == QLatin1String("save")) {
        saveRecord();
    } else if (key == QLatin1String("cancel")) {
        cancelEdit();
    }
}

void clsDBForm::TabClick(int) {
    if (!m_started || m_terminated || !m_form) return;
    QTabWidget* tabs = m_form->tabA;
    // Signals are blocked so that switching back to the record page does not call this handler
    // again.
    if (Editing() && tabs->currentIndex() != RecordPage) {
        // An edit stays on its page until it is saved or abandoned.
        const bool blocked = tabs->blockSignals(true);
        tabs->setCurrentIndex(RecordPage);
        tabs->blockSignals(blocked);
        return;
    }
    if (tabs->currentIndex() == ListPage) m_form->tdbg->setFocus();
}

void clsDBForm::GridDblClick() {
    if (!m_started || m_terminated || Editing()) return;
    setTab(RecordPage);
}

// Button 0 shows the current entry, and button 1 closes the window.
void clsDBForm::ActionClick(int index) {
    if (!m_started || m_terminated || !m_form) return;
    if (index == 0 && !Editing() && !m_currentKey.isNull()) setTab(RecordPage);
    if (index == 1) m_form->close();
}

// Returns a list of the column's values for the selected rows, in list order rather than selection
// order. It is empty when the column is neither the key nor a field, or when nothing is selected.
// The key is read through key(), so it works even without a matching field.
QVariant clsDBForm::SelectedRecs(const QString& column) const {
    if (!m_form || !m_list || !m_list->IsOpen()) return {};
    const bool isKey = column.compare(m_list->KeyField(), Qt::CaseInsensitive) == 0;
    const int field = m_list->fieldIndex(column);
    if (!isKey && field < 0) return {};
    QList<int> rows;
    for (const QModelIndex& i : m_form->tdbg->selectionModel()->selectedRows()) rows << i.row();
    if (rows.isEmpty()) return {};
    std::sort(rows.begin(), rows.end());
    QVariantList values;
    for (int row : rows) values << (isKey ? m_list->key(row) : m_list->value(row, field));
    return values;
}

// Returning false keeps the window open. The default button is No, so only an explicit Yes drops
// an unsaved edit.
bool clsDBForm::QueryUnload() {
    if (!Editing() || m_terminated) return true;
    if (MsgBox(UnsavedQuestion(), vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2) != vb::vbYes)
        return false;
    cancelEdit();
    return true;
}

// Only the grid's selection signals are disconnected. The model's listReplaced handler stays
// connected but returns early because m_form is null.
void clsDBForm::Terminate() {
    if (m_terminated) return;
    m_terminated = true;
    m_started = false;
    if (m_form && m_form->tdbg->selectionModel()) m_form->tdbg->selectionModel()->disconnect(this);
    m_form = nullptr;
    m_bound.clear();
}

// While m_showingSaved is set, only the first failure's text is kept for the save to report. Each
// failure is still logged with false in place of true, and the error is cleared.
void clsDBForm::reportError(const QString& source, bool database) {
    auto& gErr = modDeclare::gErr;
    if (m_showingSaved) {
        // The save's own end says it, with the first failure's reason; the log keeps each.
        if (m_savedShowError.isEmpty())
            m_savedShowError = database ? DBHelper::LastError() : Err().Description;
        if (gErr) database ? gErr->DBErrorMsg(source, false, this) : gErr->ErrorMsg(source, false, this);
        Err().Clear();
        return;
    }
    // With no global error object, the error is cleared silently, so it cannot stay pending.
    if (!gErr) {
        Err().Clear();
        return;
    }
    if (database)
        gErr->DBErrorMsg(source, true, this);
    else
        gErr->ErrorMsg(source, true, this);
}
