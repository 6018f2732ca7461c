/*
 * Shows a lookup table's codes and descriptions in a grid, with the current row in text boxes.
 * Init sets the table and fields and calls OpenRecordset, which probes once for a key and a
 * version column, builds the SELECT in the chosen order, binds the rows to the grid model and
 * reads the column sizes that limit the boxes. Moving in the grid copies the row into the boxes,
 * and a header click re-sorts by reopening. The layout is restored on load, saved once on unload
 * and refitted on resize.
 */
#include "frmLookup.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>

#include "DBHelper.h"
#include "Err.h"
#include "FormLayout.h"
#include "GridModel.h"
#include "LookupSizes.h"
#include "MsgBox.h"
#include "ReportHooks.h"
#include "RowVersion.h"
#include "Screen.h"
#include "StrHelper.h"
#include "clsDBForm.h"
#include "frmMDI.h"
#include "modDeclare.h"
#include "mod_Grid.h"

using namespace modDeclare;

namespace {
const QString kSection = QStringLiteral("\\Protocol");
}  // namespace

frmLookup::frmLookup(QWidget* parent) : QDialog(parent) {
    buildControls();
    m_rows = new GridModel(this);
    // Both columns are set even for a list without codes; Init then hides column 0, so the
    // description always sits at column 1.
    FormScript::GridColumn code, descr;
    code.field = QStringLiteral("Code");
    code.caption = QStringLiteral("Κωδικός");
    descr.field = QStringLiteral("Descr");
    descr.caption = QStringLiteral("Περιγραφή");
    m_rows->setColumns({code, descr});
    tdbg->setModel(m_rows);

    connect(tdbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { adodc_MoveComplete(); });
    connect(tdbg->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { tdbg_HeadClick(column); });
    for (int i = 0; i < 3; ++i) connect(cmd[i], &QPushButton::clicked, this, [this, i] { cmd_Click(i); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    Form_Load();
}

frmLookup::~frmLookup() {
    Form_Unload();
}

bool frmLookup::Init(const QString& Caption, const QString& TableName, const QString& CodeField,
                     const QString& DescrField, long ReportNo, const QString& IdField, bool ShowSelect) {
    setWindowTitle(Caption);
    m_reportNo = ReportNo;
    // The table name is upper-cased, and the probe, the SELECT and the size look-ups all use that
    // form.
    m_table = TableName.toUpper();
    cmdSelect->setVisible(ShowSelect);
    m_codeField = CodeField.trimmed();
    m_hasCode = !m_codeField.isEmpty();
    if (!m_hasCode) {
        txt[0]->hide();
        lbl[0]->hide();
        tdbg->setColumnHidden(0, true);
        // The description takes the code's place in the frame.
        lbl[1]->move(lbl[0]->pos());
        txt[1]->move(lbl[1]->x() + lbl[1]->width() + Twips::toPixels(90), txt[1]->y());
        Form_Resize();
    }
    m_descrField = DescrField.trimmed();
    m_idField = IdField.trimmed();
    m_hasKey = !m_idField.isEmpty();
    // Probe results and sizes from an earlier table no longer apply, so they are reset;
    // OpenRecordset then probes again and readSizes reads again.
    m_columnsKnown = false;
    m_codeSize = m_descrSize = 0;
    applySizes();
    m_sortField = DescrField;
    m_ascending = true;
    OpenRecordset();
    return true;
}

bool frmLookup::OpenRecordset(bool report) {
    // A list read without its versions would let a correction overwrite unseen what another user
    // changed: what the rows carry is known before they are read.
    if (!m_columnsKnown && !probeColumns()) return failOpen(report);
    // The columns get the fixed aliases Code, Descr and Id, which the grid columns and
    // adodc_MoveComplete look up by name.
    QString sql = QStringLiteral(" SELECT ");
    if (m_hasCode) sql += m_codeField + QStringLiteral(" AS Code, ");
    sql += m_descrField + QStringLiteral(" as Descr ");
    if (m_hasKey) sql += QLatin1Char(',') + m_idField + QStringLiteral(" AS Id");
    if (m_hasVersion) sql += QStringLiteral(", ") + QLatin1String(RowVersion::Column);
    sql += QStringLiteral(" FROM ") + m_table;
    if (!m_sortField.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + m_sortField;
        if (!m_ascending) sql += QStringLiteral(" DESC");
    }
    m_statement = sql;

    Recordset rs;
    if (!rs.Open(sql, gConn)) return failOpen(report);
    m_rs = rs;
    m_rows->setRecordset(m_rs);
    const bool sized = readSizes();
    // The sort field maps to a header section: Code to 0, Descr or the description field to 1, and
    // anything else to -1, which shows no indicator.
    const int sortColumn = m_sortField.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0 ? 0
                           : m_sortField.compare(QLatin1String("Descr"), Qt::CaseInsensitive) == 0 ||
                                   m_sortField.compare(m_descrField, Qt::CaseInsensitive) == 0
                               ? 1
                               : -1;
    tdbg->horizontalHeader()->setSortIndicator(sortColumn,
                                               m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // Bound afresh, the grid stands on the first row.
    if (m_rs.RecordCount() > 0) tdbg->setCurrentIndex(m_rows->index(0, m_hasCode ? 0 : 1));
    // A failed size read is reported but does not fail the open: the rows are shown, the boxes
    // keep their fallback limits, and the next open reads the sizes again.
    if (!sized) failOpen(report);
    return true;
}

bool frmLookup::probeColumns() {
    Recordset probe;
    if (!probe.Open(QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE 1=0"), gConn))
        return false;
    // A version column counts only when the list also has a key field.
    m_hasVersion = m_hasKey && probe.FieldIndex(QLatin1String(RowVersion::Column)) >= 0;
    m_columnsKnown = true;
    return true;
}

bool frmLookup::readSizes() {
    // The sizes do not change while the window is open: read once, and again only after a failure.
    const auto read = [this](const QString& field, int& size) {
        if (size != 0) return true;
        bool ok = false;
        const int s = DBHelper::ColumnSize(gConn, m_table, field, &ok);
        // A size of 0 or less is stored as -1, meaning read but unknown, so applySizes falls back
        // to 32767 rather than to the installation's sizes; 0 stays free to mean not read yet.
        if (ok) size = s > 0 ? s : -1;
        return ok;
    };
    const bool ok = (!m_hasCode || read(m_codeField, m_codeSize)) && read(m_descrField, m_descrSize);
    applySizes();
    return ok;
}

void frmLookup::applySizes() {
    // The boxes take no more than the columns hold; before the catalogue could be read, what the
    // installation gives them. Never a limit the read did not give: the box would cut its text.
    const auto limit = [this](int read, const QString& field) {
        // For example, 40 gives 40; 0 (not read) gives LookupSizes' value for the field, or 32767
        // when it has none; -1 gives 32767.
        if (read > 0) return read;
        const int known = read == 0 ? LookupSizes::Of(m_table, field) : 0;
        return known > 0 ? known : 32767;
    };
    const auto apply = [](QLineEdit* box, int length) {
        // A limit below the box's current text is raised to the text's length, because a shorter
        // maximum would truncate what the box shows.
        box->setMaxLength(qMax(length, int(box->text().size())));
    };
    if (m_hasCode) apply(txt[0], limit(m_codeSize, m_codeField));
    apply(txt[1], limit(m_descrSize, m_descrField));
}

bool frmLookup::failOpen(bool report) {
    Screen::SetMousePointer(Screen::vbDefault);
    if (gErr) gErr->ErrorMsg(QStringLiteral("frmLookUp-2"), report, this);
    Err().Clear();
    return false;
}

void frmLookup::adodc_MoveComplete() {
    const QModelIndex current = tdbg->currentIndex();
    // An invalid index, or a row at or past the recordset's count, leaves the boxes as they are.
    if (!current.isValid() || current.row() >= m_rs.RecordCount()) return;
    const int row = current.row();
    // Fields are found by alias; an absent field reads as a null QVariant, which becomes 0 or an
    // empty string below.
    const auto value = [this, row](const char* name) {
        const int field = m_rs.FieldIndex(QLatin1String(name));
        return field < 0 ? QVariant() : m_rs.ValueAt(row, field);
    };
    m_key = m_hasKey ? long(value("Id").toLongLong()) : 0;
    m_code = m_hasCode ? value("Code").toString() : QString();
    m_descr = value("Descr").toString();
    m_version = m_hasVersion ? value(RowVersion::Column) : QVariant();
    // A box never cuts what is stored (a limit taken before the catalogue could be read may be
    // shorter than the column).
    for (const auto& [box, text] : {std::pair{txt[0], m_code}, std::pair{txt[1], m_descr}}) {
        if (box->maxLength() < text.size()) box->setMaxLength(int(text.size()));
        box->setText(text);
    }
    txt[2]->setText(QString::number(m_key));
}

void frmLookup::tdbg_HeadClick(int ColIndex) {
    m_sortField = m_rows->fieldName(ColIndex);
    // Clicking the same header again flips the order, and a new header starts ascending.
    m_ascending = ColIndex == m_lastHeader ? !m_ascending : true;
    m_lastHeader = ColIndex;
    OpenRecordset();
}

void frmLookup::cmd_Click(int Index) {
    switch (Index) {
        case 0:
            return AddRecord();
        case 1:
            return UpdateRecord();
        case 2:
            return DeleteRecord();
        default:
            return;
    }
}

// Only a missing code is refused here, with the focus sent back to its box; a list without codes
// always passes.
void frmLookup::ValuesOK(int, bool& OK) {
    // An addition's look-up for the same code runs inside its transaction (LookupStore::Add).
    OK = true;
    if (!m_hasCode) return;
    if (txt[0]->text().isEmpty()) {
        MsgBox(QStringLiteral("Υποχρεωτική καταχώρηση κωδικού!"), vb::vbExclamation, windowTitle());
        txt[0]->setFocus();
        OK = false;
    }
}

QString frmLookup::FindCriteria() const {
    // The criteria use the aliases CODE and DESCR from the SELECT, with the typed text trimmed and
    // quoted by SqlValue.
    if (m_hasCode) return QStringLiteral("CODE=") + StrHelper::SqlValue(txt[0]->text().trimmed());
    return QStringLiteral("DESCR=") + StrHelper::SqlValue(txt[1]->text().trimmed());
}

bool frmLookup::requery(const QString& criteria, bool report) {
    // The current column is kept so that the found row is selected in the same column, and at
    // least in column 1 on a list without codes.
    const int sortColumn = tdbg->currentIndex().column();
    if (!OpenRecordset(report) || criteria.isEmpty()) return false;
    m_rs.MoveFirst();
    const bool found = m_rs.Find(criteria, 0, true);
    if (found)
        tdbg->setCurrentIndex(
            m_rows->index(m_rs.AbsolutePosition() - 1, qMax(sortColumn, m_hasCode ? 0 : 1)));
    Err().Clear();
    return found;
}

void frmLookup::cmdPrint_Click() {
    if (ReportHooks::LookupList)
        ReportHooks::LookupList(m_table, windowTitle(), m_codeField, m_descrField, m_reportNo);
}

void frmLookup::cmdSelect_Click() {
    accept();
}

void frmLookup::cmdExit_Click() {
    // The flag is set before rejecting, so Escape (through reject) and the exit button end the
    // same way.
    m_canceled = true;
    QDialog::reject();
}

void frmLookup::reject() {
    cmdExit_Click();
}

void frmLookup::closeEvent(QCloseEvent* event) {
    // A close while the dialog is visible counts as a cancel; accept has already hidden the
    // dialog, so a close after it does not.
    if (isVisible()) m_canceled = true;
    QDialog::closeEvent(event);
}

void frmLookup::Form_Load() {
    setWindowIcon(frmMDI::AppIcon());
    bool flag1 = false, flag2 = true;
    FormLayout::Shared().Restore(this, 0, 0, 8220, 5565, kSection, flag1, flag2);
    mod_Grid::SetGridHighlight(tdbg);
}

void frmLookup::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    bool flag = false;
    FormLayout::Shared().Save(this, kSection, flag);
}

void frmLookup::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmLookup::Form_Resize() {
    if (isMinimized()) return;
    const int innerWidth = Twips::fromPixels(width()), innerHeight = Twips::fromPixels(height());
    // Below 4000 by 3000 twips the layout is left as it is, which keeps the grid's height of H -
    // 1700 positive.
    if (innerWidth < 4000 || innerHeight < 3000) return;
    const int W = innerWidth - 100, H = innerHeight;
    const auto tw = [](int px) { return Twips::fromPixels(px); };
    const auto px = [](int twips) { return Twips::toPixels(twips); };

    // The grid leaves 1700 twips below it for the frame and the buttons; for example, a window
    // 6000 twips high gives a grid 4300 twips high.
    tdbg->resize(px(W), px(H - 1700));
    fra->setGeometry(fra->x(), tdbg->y() + tdbg->height() + px(80), px(W), fra->height());
    txt[1]->resize(px(tw(fra->width()) - tw(txt[1]->x()) - 90), txt[1]->height());
    // The buttons sit 80 twips above the bottom; exit is aligned to the right edge with a 40-twip
    // overhang, and select ends 40 twips before exit begins.
    const int top = H - tw(cmdPrint->height()) - 80;
    for (QPushButton* b : {cmdPrint, cmdExit, cmdSelect}) b->move(b->x(), px(top));
    cmdExit->move(px(W - tw(cmdExit->width()) + 40), cmdExit->y());
    cmdSelect->move(px(W - tw(cmdExit->width()) - tw(cmdSelect->width())), cmdSelect->y());
}
