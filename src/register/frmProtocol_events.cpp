// The register window's answers to the framework's events, and the search page's pickers.
#include <QDate>

#include "BoundControl.h"
#include "CondBuilder.h"
#include "DBHelper.h"
#include "DateBox.h"
#include "FieldCondBuilder.h"
#include "MsgBox.h"
#include "NewEntryDate.h"
#include "Recordset.h"
#include "Rights.h"
#include "RowVersion.h"
#include "SqlDialect.h"
#include "StrHelper.h"
#include "clsDBForm.h"
#include "clsRptProtDet.h"
#include "clsRptProtGroup.h"
#include "clsRptProtReceipt.h"
#include "frmPhrases.h"
#include "frmProtocol.h"
#include "frmRptProtocol.h"
#include "modDeclare.h"

using namespace modDeclare;

namespace {

long userId() {
    return gUser ? gUser->UserId : 0;
}

long auth() {
    return gUser ? gUser->Auth : 0;
}

// The number a label's caption holds, as decimal text ("0" when none).
QString numberOf(const QLabel* label) {
    return QString::number(label ? label->text().trimmed().toLongLong() : 0);
}

// The number a text begins with, as a year box is read: blanks skipped, 0 when it has no digits.
QString leadingNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && end < 18 && t.at(end).isDigit() && t.at(end).unicode() < 128) ++end;
    return QString::number(end == 0 ? 0 : t.left(end).toLongLong());
}

// Whether the links of a link table that meet `cond` reach frmProtocol::ManyDepartmentLinks; false
// when they cannot be counted (the condition is then written for few).
bool manyLinks(const QString& table, const QString& cond) {
    const int many = frmProtocol::ManyDepartmentLinks;
    Recordset rs;
    const QString some = gConn->dialect().adapt(QStringLiteral("SELECT TOP %1 PR_ID FROM ").arg(many) + table +
                                                QStringLiteral(" WHERE ") + cond);
    const bool reached = rs.Open(QStringLiteral("SELECT count(*) FROM (") + some + QStringLiteral(") q"), gConn) &&
                         !rs.Eof() && rs.Value(0).toLongLong() >= many;
    Err().Clear();
    return reached;
}

// Whether a date range lies within one year and starts after its first day. The list's order,
// PROT_AA, starts again every year: read in that order, such a range's first entries come only
// after every year's earlier ones (a December: nine tenths of the register), so the list is then
// ordered in a way no index gives and the server reads the range itself. `year` is the year box's
// number ("" when empty); a range without an end is taken to end with the register's last year,
// read once a search (`registerEnd` keeps it).
bool startsLate(const DateBox* from, const DateBox* to, const QString& year, QDate& registerEnd) {
    if (!from || !from->HasDate()) return false;
    const QDate first = from->Value().toDate();
    QDate last;
    if (to && to->HasDate()) {
        last = to->Value().toDate();
    } else {
        if (!registerEnd.isValid()) {
            Recordset rs;
            const bool read = rs.Open(QStringLiteral("SELECT max(ETOS) FROM PROTOCOL"), gConn) && !rs.Eof() &&
                              !rs.Value(0).isNull();
            registerEnd = read ? QDate(rs.Value(0).toInt(), 12, 31) : QDate::currentDate();
            Err().Clear();
        }
        last = registerEnd;
    }
    if (!year.isEmpty()) last = std::min(last, QDate(year.toInt(), 12, 31));
    return !(first.month() == 1 && first.day() == 1) && first.year() >= last.year();
}

// An entry-date range over more than a year that holds a 1 January: the numbers' index, walked
// in the list's order, finds a screen's worth at once, where SQLite (which keeps no figures of
// how many entries a range holds) would read the whole range through the date's index and sort
// it. Only the entry's own date, which every entry has: an incoming or answer date may be on few
// entries, and the walk would then pass over the whole register.
bool spansYears(const DateBox* from, const DateBox* to) {
    return from && from->HasDate() && to && to->HasDate() &&
           from->Value().toDate().daysTo(to->Value().toDate()) > 366;
}

QString fieldCond(const QString& column, const QString& typed, int mode) {
    QString out;
    FieldCondBuilder::FieldCond(column, typed, mode, 0, 0, nullptr, QString(), out);
    return out;
}

}  // namespace

void frmProtocol::mclsDBForm_PostInitRec(long Action) {
    // Before anything is typed again, the clerk learns the number of the entry already stored.
    if (Action == clsDBForm::actNew || Action == clsDBForm::actCopy || Action == clsDBForm::actUpdate)
        GiveOwedNumber(QVariant());
    switch (Action) {
        case clsDBForm::actNew: {
            EnableIncoming(true);
            cmbEdit[0]->setCurrentIndex(-1);
            cmbEdit[1]->setCurrentIndex(-1);
            cmbEdit[3]->clear();
            ShowFilesCount(3);
            cmbEdit[2]->clear();
            ShowFilesCount(2);
            {
                const QVariant today = NewEntryDate(this, mclsDBForm.get());
                if (today.isNull()) return;
                dtEdit[0]->SetValue(today);
            }
            const QVariant day = dtEdit[0]->Value();
            const QString year = day.isNull() ? QString() : day.toDate().toString(QStringLiteral("yyyy"));
            lblEdit[2]->setText(year);
            lblAA->setText(QStringLiteral("# / ") + year);
            for (int l = 0; l < 2; ++l) {
                for (int i = 0; i < lstEdit[l]->count(); ++i) {
                    QListWidgetItem* item = lstEdit[l]->item(i);
                    item->setSelected(false);
                    item->setData(Qt::UserRole, qAbs(item->data(Qt::UserRole).toLongLong()));
                }
            }
            dtEdit[0]->setFocus();
            break;
        }
        case clsDBForm::actUpdate:
            if (auth() & Rights::ProtocolEditIncoming) {
                dtEdit[0]->setFocus();
                EnableIncoming(true);
            } else {
                EnableIncoming(false);
                dtEdit[0]->setReadOnly(true);
                dtEdit[1]->setReadOnly(true);
                for (QWidget* w : {tbEdit[0], tbEdit[1], tbEdit[2], static_cast<QWidget*>(cmbEdit[0])})
                    BoundControl::SetLocked(w, true);
                // Changes to the departments would not be stored without the right: do not offer them.
                BoundControl::SetLocked(lstEdit[0], true);
                BoundControl::SetLocked(lstEdit[1], true);
                tbEdit[3]->setFocus();
            }
            break;
        case clsDBForm::actView:
            EnableIncoming(false);
            break;
        case clsDBForm::actSearchReset:
            txtSearch[1]->setText(QDate::currentDate().toString(QStringLiteral("yyyy")));
            break;
        default:
            break;
    }
    if (Action == clsDBForm::actCopy) {
        // A copy keeps what it shows: its files, attachments and departments become its own new
        // rows (the source's stay with the source).
        for (int c = 2; c <= 3; ++c)
            for (int i = 0; i < cmbEdit[c]->count(); ++i) cmbEdit[c]->setItemData(i, 0);
        for (int l = 0; l < 2; ++l)
            for (int i = 0; i < lstEdit[l]->count(); ++i) {
                QListWidgetItem* item = lstEdit[l]->item(i);
                item->setData(Qt::UserRole, qAbs(item->data(Qt::UserRole).toLongLong()));
            }
    }
    if (Action == clsDBForm::actNew || Action == clsDBForm::actUpdate)
        cmdEdit[11]->setEnabled(auth() & Rights::ProtocolDelete);
    if (Action != clsDBForm::actSearchReset) UpdateOpenButton();
}

void frmProtocol::UpdateOpenButton() {
    // Only while there is a document file to open: attachments are texts, not files.
    cmdEdit[1]->setEnabled(cmbEdit[2]->count() > 0);
}

void frmProtocol::mclsDBForm_PostShowRec(const QVariant& recID, bool& OK) {
    // The entry is one unit: the first read that fails ends the show, with its error pending.
    OK = false;
    const QString id = recID.toString();
    lblAA->setText(lblEdit[1]->text() + QStringLiteral(" / ") + lblEdit[2]->text());
    Err().Clear();
    if (!MarkDepartments(0, recID.toLongLong()) || !MarkDepartments(1, recID.toLongLong())) return;

    ComboFiller& filler = *m_filler;
    if (!filler.FillList(gConn, QStringLiteral("PROT_FILES"),
                         QStringLiteral("PR_ID=") + id + QStringLiteral(" AND FILETYPE IS NULL"),
                         QStringLiteral("F_ID"), QStringLiteral("FILENAME"), cmbEdit[2], m_fileIds,
                         QStringLiteral(","), 0, QStringLiteral("F_ID"), QStringLiteral("FILENAME")))
        return;
    ShowFilesCount(2);
    if (cmbEdit[2]->count() > 0) {
        BoundControl::SetLocked(cmbEdit[2], false);
        cmbEdit[2]->setCurrentIndex(0);
    }
    UpdateOpenButton();
    if (!filler.FillList(
            gConn, QStringLiteral("PROT_FILES"),
            QStringLiteral("PR_ID=") + id + QStringLiteral(" AND FILETYPE=") + QStringLiteral("'SYN'"),
            QStringLiteral("F_ID"), QStringLiteral("FILENAME"), cmbEdit[3], m_attachIds, QStringLiteral(","),
            0, QStringLiteral("F_ID"), QStringLiteral("FILENAME")))
        return;
    ShowFilesCount(3);
    if (cmbEdit[3]->count() > 0) cmbEdit[3]->setCurrentIndex(0);
    const QString name = DBHelper::LookupValue(gConn, QStringLiteral("USERS"),
                                               QStringLiteral("USER_ID=") + numberOf(lblEdit[4]),
                                               QStringLiteral("U_FNAME,U_LNAME"), 0, QStringLiteral(" "));
    if (Err().Pending()) return;
    lblModif->setText(u'[' + ModFlagText(lblEdit[3]->text()) + QStringLiteral("] [Χρήστης: ") + name + u']');
    OK = true;
    GiveOwedNumber(recID);
}

void frmProtocol::mclsDBForm_ClearRec() {
    lblAA->clear();
    lblModif->clear();
    UnmarkDepartments(0);
    UnmarkDepartments(1);
    // No stored file or attachment is left that a save could take for the shown entry's.
    for (int c = 2; c <= 3; ++c) {
        cmbEdit[c]->clear();
        ShowFilesCount(c);
    }
    m_fileIds.clear();
    m_attachIds.clear();
    UpdateOpenButton();
}

void frmProtocol::mclsDBForm_ValuesOK(bool& OK) {
    const QString incoming = StrHelper::SqlValue(tbText(1));
    const QString sender = StrHelper::SqlValue(tbText(0));
    const QString subject = StrHelper::SqlValue(tbText(9));
    const QString year = StrHelper::SqlValue(lblEdit[2]->text());
    const QVariant day = dtEdit[0]->Value();
    OK = true;
    const long action = mclsDBForm ? mclsDBForm->CurAction() : 0;
    const bool isNew = action == clsDBForm::actNew || action == clsDBForm::actCopy;
    const QString crlf = QStringLiteral("\r\n");

    QString head, cond;
    if (incoming != QLatin1String("''")) {
        head = QStringLiteral("Εισερχ. Πρωτόκολλο: ") + incoming + QStringLiteral("/Από: ") + sender + crlf +
               crlf + QStringLiteral("Είναι ήδη καταχωρημένο");
        cond = QStringLiteral("PROT_EIS=") + incoming + QStringLiteral(" AND APO=") + sender +
               QStringLiteral(" AND ETOS=") + year;
        if (!isNew) cond += QStringLiteral(" AND ID<>") + numberOf(lblEdit[0]);
    } else if (isNew) {
        head = QStringLiteral("Εισερχ. Πρωτόκολλο: Θέμα: ") + subject + QStringLiteral(" /Από: ") + sender +
               crlf + crlf + QStringLiteral("Είναι ήδη καταχωρημένο");
        cond = QStringLiteral("THEMA=") + subject + QStringLiteral(" AND APO=") + sender +
               QStringLiteral(" AND HMEROM=") + DBHelper::DateToSQL(day, QStringLiteral("dd/mm/yyyy"), true);
    } else {
        return;
    }
    const QString found = DBHelper::LookupValue(gConn, QStringLiteral("PROTOCOL"), cond,
                                                QStringLiteral("PROT_AA,HMEROM,THEMA"), 0, crlf);
    Err().Clear();
    if (found.isEmpty()) return;
    const int answer =
        MsgBox(head + QStringLiteral(" σε άλλη εγγραφή με AA Πρωτοκόλλου / Ημερομηνία / Θέμα:") + crlf +
                   found + crlf + crlf + QStringLiteral("Να γίνει αποδεκτό;"),
               vb::vbYesNoCancel | vb::vbExclamation | vb::vbDefaultButton2);
    OK = answer == vb::vbYes;
}

void frmProtocol::mclsDBForm_PreSaveRec(long Action, QString& sFields, QString& sValues) {
    if (Action == clsDBForm::actNew || Action == clsDBForm::actCopy) {
        sFields += QStringLiteral("MODUSER");
        sValues += QString::number(userId());
    } else if (Action == clsDBForm::actUpdate) {
        sFields += QStringLiteral("MODUSER=") + QString::number(userId()) + QStringLiteral(",MODFLAG='M'");
    }
}

void frmProtocol::mclsDBForm_PostAction(const QVariant& key, long Action, bool success) {
    if (!success || Action == clsDBForm::actOther) return;
    const QString k = key.toString();
    const bool begun = gConn->BeginTrans();
    bool ok = true;
    const QString P = u'\'' + k + QStringLiteral("',");
    const QString user = QString::number(userId());

    const auto fail = [this] {
        // Rolled back before the box is shown: no lock is held while the user reads it.
        if (gConn->InTransaction()) gConn->RollbackTrans();
        if (gErr) gErr->DBErrorMsg(QStringLiteral("PostAction"), true, this);
    };
    const auto removeLink = [&](const QString& table, qlonglong id) {
        return DBHelper::DeleteRecs(
            gConn, table,
            QStringLiteral("PR_ID='") + k + QStringLiteral("' AND TM_ID=") + QString::number(id));
    };
    // Its level counts even when it failed (the save's transaction is gone): ending it ends all.
    if (!begun) {
        DBHelper::SetLastError(gConn->LastErrorText());
        return fail();
    }
    const auto addLink = [&](const QString& table, qlonglong id) {
        return !DBHelper::InsertRec(gConn, table, 0, QString(), QStringLiteral("PR_ID,TM_ID"),
                                    P + QString::number(id), {})
                    .isNull();
    };

    for (int l = 0; l < 2; ++l) {
        const QString table = l == 0 ? QStringLiteral("R_YPEYTH") : QStringLiteral("R_ANTIGRAFA");
        QListWidget* list = lstEdit[l];
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            const qlonglong data = item->data(Qt::UserRole).toLongLong();
            const qlonglong id = qAbs(data);
            if (Action == clsDBForm::actNew) {
                if (item->isSelected()) ok = addLink(table, id);
            } else if (Action == clsDBForm::actUpdate) {
                if (!(auth() & Rights::ProtocolEditIncoming)) break;
                if (data < 0 && !item->isSelected())
                    ok = removeLink(table, id);
                else if (data >= 0 && item->isSelected())
                    ok = addLink(table, id);
            } else if (Action == clsDBForm::actDelete) {
                if (data < 0) ok = removeLink(table, id);
            }
            if (!ok) return fail();
        }
    }

    const auto addItems = [&](QComboBox* combo, bool attachment) {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i).toLongLong() != 0) continue;
            QStringList items{
                QStringLiteral("PR_ID=") + k,
                QStringLiteral("FILENAME=") + StrHelper::SqlValue(combo->itemText(i).left(250))};
            if (attachment) items << QStringLiteral("FILETYPE=") + QStringLiteral("'SYN'");
            items << QStringLiteral("MODUSER=") + user;
            if (DBHelper::InsertRec(gConn, QStringLiteral("PROT_FILES"), 0, QString(), QString(), QString(),
                                    items)
                    .isNull())
                return false;
        }
        return true;
    };
    const auto removeItems = [&](const QStringList& ids) {
        for (const QString& text : ids) {
            const qlonglong v = text.toLongLong();
            if (v < 0 || Action == clsDBForm::actDelete) {
                if (!DBHelper::DeleteRecs(gConn, QStringLiteral("PROT_FILES"),
                                          QStringLiteral("F_ID=") + QString::number(qAbs(v))))
                    return false;
            }
        }
        return true;
    };
    const bool adds = Action == clsDBForm::actNew || Action == clsDBForm::actUpdate;
    const bool removes = Action == clsDBForm::actUpdate || Action == clsDBForm::actDelete;
    if (adds && !addItems(cmbEdit[2], false)) return fail();
    if (removes && !removeItems(m_fileIds)) return fail();
    if (adds && !addItems(cmbEdit[3], true)) return fail();
    if (removes && !removeItems(m_attachIds)) return fail();

    if (!gConn->CommitTrans()) {
        DBHelper::SetLastError(gConn->LastErrorText());  // the commit's own reason, not a stale one
        return fail();
    }
}

void frmProtocol::mclsDBForm_PostCommit(const QVariant& key, long Action) {
    if (Action != clsDBForm::actNew) return;
    // Stored whatever this read does: an unread number is owed, never shown as none, and given as
    // soon as the entry can be read (the framework meanwhile says the entry was stored).
    m_numberOwed = key;
    GiveOwedNumber(QVariant());
}

void frmProtocol::GiveOwedNumber(const QVariant& shownKey) {
    if (m_numberOwed.isNull() || gConn->InTransaction()) return;
    const ErrObject pending = Err();
    Err().Clear();
    const QString number = shownKey == m_numberOwed
                               ? lblEdit[1]->text().trimmed()
                               : DBHelper::LookupValue(gConn, QStringLiteral("PROTOCOL"),
                                                       QStringLiteral("ID=") + m_numberOwed.toString(),
                                                       QStringLiteral("PROT_AA"), 0, QStringLiteral(","));
    if (number.isEmpty()) {
        if (gErr && Err().Pending()) gErr->DBErrorMsg(QStringLiteral("PostCommit"), false, this);
        Err() = pending;
        return;
    }
    Err() = pending;
    m_numberOwed = QVariant();
    MsgBox(QStringLiteral("Η εγγραφή αποθηκεύτηκε με Α/Α Πρωτόκολλου: ") + number, vb::vbInformation,
           QStringLiteral("Πρωτόκολλο"));
}

void frmProtocol::mclsDBForm_DelRec(const QVariant& recID, bool& OK, bool&) {
    // Only the entry as it was shown is deleted: one another user changed or deleted meanwhile
    // is left alone, and the framework tells the user.
    qint64 affected = 0;
    OK = DBHelper::UpdateRec(
             gConn, QStringLiteral("PROTOCOL"),
             QStringLiteral("ID='") + recID.toString() + u'\'' +
                 RowVersion::Condition(mclsDBForm ? mclsDBForm->ShownVersion() : QVariant()),
             QStringLiteral("MODDATE=getdate(),MODFLAG='D',MODUSER=") + QString::number(userId()), {},
             &affected) &&
         affected > 0;
    if (OK) {
        // The links and files the delete removes are the ones read here: an entry not read whole
        // is not deleted (its error stays pending for the framework's report).
        mclsDBForm_PostShowRec(recID, OK);
    }
}

void frmProtocol::mclsDBForm_PrintReport(QString& sWhereCond, QString& mExtraCond, QStringList& arFields) {
    if (!m_firstList.isEmpty() && sWhereCond == m_firstList) sWhereCond = m_firstCond;
    long selection = 0;
    {
        frmRptProtocol dlg(this);
        dlg.exec();
        selection = dlg.Rpt_Selection();
    }
    switch (selection) {
        case 1:
            clsRptProtDet::New()->Main(sWhereCond, mExtraCond, arFields);
            break;
        case 2:
            clsRptProtGroup::New()->Main(sWhereCond);
            break;
        case 3: {
            // The entry on the record page, else the first selected row of the list.
            qlonglong id = 0;
            if (tabA->currentIndex() == clsDBForm::RecordPage) {
                id = lblEdit[0]->text().trimmed().toLongLong();
            } else {
                const QVariantList rows = SelectedRecs(QStringLiteral("ID")).toList();
                if (!rows.isEmpty()) id = rows.first().toLongLong();
            }
            QString cond = QStringLiteral("ID=") + QString::number(id);
            clsRptProtReceipt::New()->Main(clsRptProtReceipt::rptCurrent, cond, mExtraCond, arFields);
            break;
        }
        case 4:
            clsRptProtReceipt::New()->Main(clsRptProtReceipt::rptList, sWhereCond, mExtraCond, arFields);
            break;
        default:
            break;
    }
}

void frmProtocol::mclsDBForm_SearchCond(QString& sCond) {
    for (int i = 0; i <= 5; ++i)
        if (dtSearch[i]->HasDate()) dtSearch[i]->SetValue(DBHelper::NormDate(dtSearch[i]->Value()));

    QString C;
    const auto add = [&C](const QString& cond) {
        if (!cond.isEmpty()) C += cond + QStringLiteral(" AND ");
    };
    const auto text = [this](int i) { return txtSearch[i]->text(); };
    // Qualified, so that a text search can name the entry's key beside the joined types.
    const auto field = [this](int i) -> QString { return QStringLiteral("P.") + clsDBForm::FieldOf(txtSearch[i]); };
    // Which index serves a date range is told to SQLite by a unary plus on the column it must
    // not use: the same rows, read the fast way. PostgreSQL chooses well from its own figures.
    const bool sqlite = SqlDialect::active().backend() == Backend::SQLite;
    const QString year = text(1).trimmed().isEmpty() ? QString() : leadingNumber(text(1));
    bool late = false;
    QDate registerEnd;
    for (int from : {0, 2, 4})
        late = late || startsLate(dtSearch[from], dtSearch[from + 1], year, registerEnd);
    const auto range = [&](int from) {
        const QString column = clsDBForm::FieldOf(dtSearch[from]);
        const bool walk = sqlite && !late && from == 0 && spansYears(dtSearch[from], dtSearch[from + 1]);
        QString out;
        CondBuilder::DateRange(walk ? u'+' + column : column, dtSearch[from], dtSearch[from + 1], 0, out);
        return out;
    };
    const auto types = [&](int i, const char* column) -> QString {
        const QString c = fieldCond(QStringLiteral("CODE"), text(i), FieldCondBuilder::Equal);
        return c.isEmpty()
                   ? QString()
                   : QLatin1String(column) + QStringLiteral(" in (select ID FROM L_TYPOI WHERE ") + c + u')';
    };
    const auto departments = [&](int i, const QString& table) -> QString {
        const QString c = fieldCond(QStringLiteral("CODE"), text(i), FieldCondBuilder::Equal);
        if (c.isEmpty()) return QString();
        if (!m_searchFiller) m_searchFiller = std::make_unique<ComboFiller>();
        QStringList ids, unused;
        const bool read =
            m_searchFiller->ReadColumns(gConn, QStringLiteral("L_TMHMATA"), c, QStringLiteral("ID"),
                                        QStringLiteral("ID"), ids, unused, QStringLiteral(" - "), QString());
        Err().Clear();
        ids.removeAll(QString());
        // A failed read must not widen the search: the server then picks the departments itself.
        const QString joined = read ? ids.join(u',') : QStringLiteral("select ID FROM L_TMHMATA WHERE ") + c;
        if (joined.isEmpty()) return QString();
        const QString chosen = QStringLiteral("TM_ID IN (") + joined + u')';
        // For departments with many entries the same rows are asked entry by entry: the list's
        // order then finds a screen's worth at once, where the ids of every link would be
        // gathered and sorted first.
        if (manyLinks(table, chosen))
            return QStringLiteral("EXISTS (select 1 FROM ") + table +
                   QStringLiteral(" R WHERE R.PR_ID=P.ID AND R.") + chosen + u')';
        return QStringLiteral("P.ID in (select PR_ID FROM ") + table + QStringLiteral(" WHERE ") + chosen + u')';
    };

    add(fieldCond(field(0), text(0), FieldCondBuilder::Equal));
    // A range late in a year is read through its date's index, not through the whole year's.
    if (!year.isEmpty()) add(QLatin1String(sqlite && late ? "+ETOS=" : "ETOS=") + year);
    add(range(0));
    add(fieldCond(field(2), text(2), FieldCondBuilder::Contains));
    add(types(3, "EIS_TYPOS_ID"));
    add(fieldCond(field(4), text(4), FieldCondBuilder::Contains));
    add(fieldCond(field(14), text(14), FieldCondBuilder::Contains));
    add(range(2));
    add(fieldCond(field(13), text(13), FieldCondBuilder::Contains));
    add(fieldCond(field(5), text(5), FieldCondBuilder::Contains));
    add(range(4));
    add(fieldCond(field(6), text(6), FieldCondBuilder::Contains));
    add(types(7, "EX_TYPOS_ID"));
    add(fieldCond(field(8), text(8), FieldCondBuilder::Contains));
    add(fieldCond(field(9), text(9), FieldCondBuilder::Contains));
    add(departments(10, QStringLiteral("R_YPEYTH")));
    add(departments(11, QStringLiteral("R_ANTIGRAFA")));
    add(fieldCond(field(12), text(12), FieldCondBuilder::Contains));
    add(fieldCond(field(15), text(15), FieldCondBuilder::Contains));
    if (C.endsWith(QLatin1String(" AND "))) C = StrHelper::CutRight(C, 5);
    gSearchWhere = C;
    if (mclsDBForm) mclsDBForm->SearchOrder(late ? QStringLiteral("PROT_AA+0") : QString());

    sCond = JoinedList(C);
}

QString frmProtocol::JoinedList(const QString& where) {
    QString s = QStringLiteral("%%SELECT P.*, EIS.CODE as EIS_TYPOS_CODE, EX.CODE as EX_TYPOS_CODE ") +
                QStringLiteral(" FROM PROTOCOL P") +
                QStringLiteral(" LEFT JOIN L_TYPOI EIS ON EIS.ID = P.EIS_TYPOS_ID") +
                QStringLiteral(" LEFT JOIN L_TYPOI EX ON EX.ID = P.EX_TYPOS_ID");
    if (!where.isEmpty()) s += QStringLiteral(" WHERE ") + where;
    return s;
}

void frmProtocol::cmdSearch_Click(int Index) {
    static const struct {
        const char* table;
        const char16_t* caption;
        int box;
    } pickers[] = {{"L_APO", u"Επιλογή 'Από'", 2},
                   {"L_PROS", u"Επιλογή 'Προς'", 6},
                   {"L_ARMODIOS", u"Επιλογή Αρμοδίου", 13}};
    auto picker = std::make_unique<frmPhrases>(this);
    if (Index < 0 || Index > 2) return;
    const auto& p = pickers[Index];
    if (picker->Init(QLatin1String(p.table), QString::fromUtf16(p.caption))) {
        picker->exec();
        if (!picker->Phrase().isEmpty() && !picker->Canceled()) {
            QLineEdit* box = txtSearch[p.box];
            box->setText(StrHelper::MergeList(box->text(), picker->Phrase(), QStringLiteral(",")));
        }
    }
}
