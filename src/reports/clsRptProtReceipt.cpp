/*
 * Prints one registration receipt per PROTOCOL row through the shared report run. Main stores the
 * choice and the conditions that OpenData builds the query from. LoadLookups fills the department
 * table that PrintReceipt names the addressee from, and CacheRecord prints each row. PrintReceipt
 * sends labelled lines, the attachment list and a signature block to the engine as SQL literals,
 * and opens a unit with an empty Cmd before each block. AfterRestart empties the per-row stores
 * between passes.
 */
#include "clsRptProtReceipt.h"

#include "CondBuilder.h"
#include "DBHelper.h"
#include "Err.h"
#include "StrHelper.h"
#include "modDeclare.h"
#include "modResIDs.h"

using namespace modDeclare;

void clsRptProtReceipt::Main(long eRpt_Selection, QString& sWhereCond, QString& sExtraCond,
                             QStringList& arFields) {
    m_choice = eRpt_Selection;
    m_whereCond = sWhereCond;
    m_extraCond = sExtraCond;
    RunSpec spec;
    spec.title = QStringLiteral("Βεβαίωση καταχώρισης αιτήματος");
    spec.layoutId = modResIDs::resProtReceiptRpt;
    spec.layoutName = QStringLiteral("ProtReceipt.rpt");
    spec.section = modResIDs::resProtReceiptRpt;
    // A selection is offered only for a list run that already has a where condition.
    spec.hasSelection = !sWhereCond.isEmpty() && m_choice == rptList;
    spec.options = &arFields;
    spec.scopeChoice = m_choice == rptList;
    StartRun(spec);
}

bool clsRptProtReceipt::OpenData() {
    QString sql;
    // A condition starting with "%%", or any choice but rptCurrent, goes through Statement with
    // both conditions; the current entry alone takes the plain where clause below.
    if (m_whereCond.startsWith(QLatin1String("%%")) || m_choice != rptCurrent) {
        sql = Statement(QStringLiteral("SELECT * FROM ") + QStringLiteral("PROTOCOL "), m_whereCond,
                        m_extraCond);
    } else {
        // The current entry alone: neither the scope nor the order apply.
        m_order.clear();
        QString where;
        CondBuilder::BuildWhere(m_whereCond, QString(), where);
        sql = QStringLiteral("SELECT * FROM ") + QStringLiteral("PROTOCOL ") + where;
    }
    return OpenRows(sql);
}

void clsRptProtReceipt::AfterRestart() {
    m_responsible.Clear();
    m_files.Clear();
}

void clsRptProtReceipt::LoadLookups() {
    m_departments = RptProtShared::LoadCodeTable(QStringLiteral("L_TMHMATA"), ClassName());
}

bool clsRptProtReceipt::CacheRecord() {
    // PrintReceipt has already ended its page, so this EndPage finds no lines on it and only
    // clears the record state.
    PrintReceipt();
    m_engine->EndPage();
    return true;
}

void clsRptProtReceipt::PrintReceipt() {
    const RptRows& rs = m_rows;
    ReportEngine& e = *m_engine;
    // d1 quotes the label as t1 beside an already formed literal as m1: d1("Θέμα", "'X'") sends
    // the value list 'Θέμα','X'.
    const auto d1 = [&e](const char* label, const QString& literal) {
        e.AddLine(QStringLiteral("D1"), QStringLiteral("t1,m1"),
                  u'\'' + QString::fromUtf8(label) + QStringLiteral("',") + literal, {});
    };
    const auto line = [&e](const char* key, const QString& fields = {}, const QString& values = {}) {
        e.AddLine(QLatin1String(key), fields, values, {});
    };
    const auto v = [&rs](const char* column) { return StrHelper::SqlValue(rs.Value(QLatin1String(column))); };
    const qlonglong id = rs.Value(QStringLiteral("ID")).toLongLong();

    // An empty command opens a record and a unit: if the body then overflows the page but fits on
    // one, it moves whole to the next page.
    e.Cmd(QString());
    // A page the receipt runs onto names the entry.
    const QString entry = QStringLiteral("Αρ.Πρωτοκ. ") + rs.Value(QStringLiteral("PROT_AA")).toString() +
                          QStringLiteral(" / ") + rs.Value(QStringLiteral("ETOS")).toString();
    // It is set after Cmd, so the heading shows only on pages that this receipt's own lines run
    // onto.
    e.SetContinuation(QStringLiteral("H2"), QStringLiteral("t1"), StrHelper::SqlValue(entry));
    line("H1");
    d1("Θέμα", v("THEMA"));
    // The names go out as one literal, joined by line breaks.
    d1("Όργανο προς το οποίο απευθύνεται",
       StrHelper::SqlValue(RptProtShared::DepartmentNames(m_responsible, id, rs, m_departments,
                                                          QStringLiteral("Open: "), ClassName())
                               .join(QStringLiteral("\r\n"))));
    d1("Υπηρεσία Υποβολής", StrHelper::SqlValue(gLogo1));
    d1("Αρ.Πρωτοκ.", v("PROT_AA"));
    d1("Ημ/νία καταχώρησης", v("HMEROM"));
    d1("Αρμόδιος Υπάλληλος", v("ARMODIOS_A"));
    d1("Αιτών", v("APO"));
    attachments(id);
    line("D5");
    // The signature block is kept on one page: moved whole to the next when it does not fit.
    e.Cmd(QString());
    line("D3b", QStringLiteral("t1"), QStringLiteral("'Ο Υπάλληλος'"));
    // A missing MODUSER asks for user 0, which no one is: the line stays empty.
    const QString employee = DBHelper::LookupValue(
        gConn, QStringLiteral("USERS"),
        QStringLiteral("USER_ID=") + QString::number(rs.Value(QStringLiteral("MODUSER")).toLongLong()),
        QStringLiteral("U_LNAME,U_FNAME"), 0, QStringLiteral(" "));
    // Any error left by the lookup is cleared so it does not carry past this receipt.
    Err().Clear();
    line("D3b", QStringLiteral("t1"), StrHelper::SqlValue(employee));
    line("D5");
    line("D5");
    line("D3", QStringLiteral("t1"), QStringLiteral("'(υπογραφή)'"));
    line("D3", QStringLiteral("t1"), StrHelper::SqlValue(DBHelper::ServerDate(gConn)));
    Err().Clear();
    e.EndPage();
}

// The items that accompany the document: its attachments, numbered in file-name order.
void clsRptProtReceipt::attachments(qlonglong id) {
    ReportEngine& e = *m_engine;
    bool failed = false;
    // If the file list cannot be read nothing prints, not even the heading.
    const QVariantList files = m_files.Values(id, m_rows, QStringLiteral("Open: "), ClassName(), &failed);
    if (failed) return;
    e.AddLine(QStringLiteral("D5"), {}, {}, {});
    e.AddLine(QStringLiteral("D5"), {}, {}, {});
    e.AddLine(QStringLiteral("D2"), QStringLiteral("m1"),
              QStringLiteral("'Στοιχεία που συνοδεύουν το έγγραφο:'"), {});
    if (files.isEmpty()) {
        e.AddLine(QStringLiteral("D5"), {}, {}, {});
        e.AddLine(QStringLiteral("D2"), QStringLiteral("m1"), QStringLiteral("'ΟΥΔΕΝ'"), {});
        return;
    }
    // Two files a.pdf and b.doc give the value lists '1.','a.pdf' and '2.','b.doc'.
    int n = 1;
    for (const QVariant& file : files) {
        e.AddLine(QStringLiteral("D5"), {}, {}, {});
        e.AddLine(
            QStringLiteral("D2"), QStringLiteral("t1,m1"),
            StrHelper::SqlValue(QString(QString::number(n++) + u'.')) + u',' + StrHelper::SqlValue(file), {});
    }
}
