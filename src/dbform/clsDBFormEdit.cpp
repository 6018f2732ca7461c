// The framework's actions: editing, saving, deleting, searching, sorting and printing.
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QUuid>

#include "Adodc.h"
#include "BoundControl.h"
#include "DBFormWindow.h"
#include "DBHelper.h"
#include "DbMessages.h"
#include "FieldCondBuilder.h"
#include "GridModel.h"
#include "ListRecordset.h"
#include "MsgBox.h"
#include "Recordset.h"
#include "RowVersion.h"
#include "clsDBForm.h"
#include "modDeclare.h"

namespace {

// Drops the comma that ends a list handed over for appending when nothing was appended.
QString withoutTrailingComma(QString list) {
    while (!list.isEmpty() && list.back().isSpace()) list.chop(1);
    // Trailing whitespace is stripped before the check, so a list the form left as "A=1, " still
    // loses its comma; only one comma goes, so "A,B,," becomes "A,B,".
    if (list.endsWith(QLatin1Char(','))) list.chop(1);
    return list;
}

// How a search box tagged S matches, from the bracket its caption ends with.
int searchMode(const QString& caption) {
    // The checks run in this order, so a caption holding both brackets matches as Contains; a
    // caption with neither falls through to BeginsWith.
    if (caption.contains(QStringLiteral("[περ"))) return FieldCondBuilder::Contains;
    if (caption.contains(QStringLiteral("[="))) return FieldCondBuilder::Equal;
    return FieldCondBuilder::BeginsWith;
}

}  // namespace

void clsDBForm::beginEdit(long action) {
    // Ignored unless the framework has started, has not been terminated, still has its window and
    // has no edit open, and unless the permission mask holds the action's bit (for example 16 for
    // an update).
    if (!m_started || m_terminated || !m_form || Editing() || !(m_permissions & action)) return;
    // An update or copy needs a current record; only a new entry may start from an empty page.
    if (action != actNew && m_currentKey.isNull()) return;
    // Only a record shown whole is edited or copied: a half-read page would save as half.
    if (action != actNew && !readAgainIfNotShown()) return;
    // A new entry takes its defaults from the server: without the server, say so and open none.
    if (action == actNew && !m_conn->IsOpen()) {
        // The failure is recorded on the connection and reported under the PostInitRec source;
        // m_action stays 0, so the form stays in view.
        m_conn->fail(ErrNo::DbNotOpen, QStringLiteral("Operation is not allowed when the object is closed."));
        reportError(QStringLiteral("PostInitRec"), false);
        return;
    }
    setTab(RecordPage);
    // Setting m_action makes Editing() true; from here on CurAction() returns this action and no
    // other edit can begin.
    m_action = action;
    m_pendingToken.clear();
    // m_editKey lets cancelEdit return to the starting row. m_editVersion is kept only for an
    // update, whose UPDATE adds RowVersion::Condition on it.
    m_editKey = m_currentKey;
    m_editVersion = action == actUpdate ? m_shownVersion : QVariant();
    // A new entry starts from an empty record page; an update or copy keeps the values already
    // shown.
    if (action == actNew) clearRecordPage();
    if (action == actCopy) {
        // The copy becomes a new row: it must not carry the copied row's key.
        for (const Bound& b : m_bound)
            if (b.widget && b.control->page == FormScript::Page::Record &&
                b.control->field.compare(m_script.form().key, Qt::CaseInsensitive) == 0)
                BoundControl::Clear(b.widget);
    }
    // The page is set up for the action, the toolbar switches to its editing state, and only then
    // does the form's PostInitRec hear which action began.
    prepareRecordPage(action);
    updateToolbar();
    m_form->mclsDBForm_PostInitRec(action);
}

bool clsDBForm::saveRecord() {
    // Returns true only after a commit, or after resolveLostCommit found an earlier lost commit
    // stored; every other path returns false.
    if (!m_started || m_terminated || !m_form || !Editing()) return false;
    // A lost connection is made again here, or named, before any field is judged.
    if (!m_conn->IsOpen()) {
        m_conn->fail(ErrNo::DbNotOpen, QStringLiteral("Operation is not allowed when the object is closed."));
        reportError(QStringLiteral("SaveRec"), false);
        return false;
    }
    // The last save's commit died with the connection: stored or not, it is not written twice.
    if (!m_pendingToken.isEmpty()) {
        QVariant stored;
        // findSaved looks for a row carrying the earlier token. Yes means that commit landed, so
        // it is finished rather than written again. Unknown reports the pending error and keeps
        // the token. No falls through to a fresh save.
        switch (findSaved(m_pendingToken, &stored)) {
            case Stored::Yes:
                return resolveLostCommit(m_pendingToken, m_pendingReported);
            case Stored::Unknown:
                reportError(QStringLiteral("SaveRec"), false);
                return false;
            case Stored::No:
                m_pendingToken.clear();  // this save is the one that counts
                break;
        }
    }
    // Controls are checked in m_bound order; the first bad date or empty required field stops the
    // save with a message and focus on it, before the form's own ValuesOK check runs.
    for (const Bound& b : m_bound) {
        if (b.control->page != FormScript::Page::Record || !b.widget) continue;
        if (BoundControl::HasBadDate(b.widget)) {
            MsgBox(BadDateMessage(captionOf(b)), vb::vbExclamation);
            b.widget->setFocus();
            return false;
        }
        if (b.control->required() && BoundControl::IsEmpty(b.widget)) {
            MsgBox(RequiredMessage(captionOf(b)), vb::vbExclamation);
            b.widget->setFocus();
            return false;
        }
    }

    bool ok = true;
    // The form vetoes by clearing ok. It may also drop the framework during the call, which is why
    // the terminated and window checks follow every form event.
    m_form->mclsDBForm_ValuesOK(ok);
    if (!ok || m_terminated || !m_form) return false;

    // Both actNew and actCopy insert; only actUpdate builds a SET list.
    const bool insert = m_action != actUpdate;
    QString fields, values;
    for (const Bound& b : m_bound) {
        if (b.control->page != FormScript::Page::Record || !b.control->written() || !b.widget) continue;
        QVariant value = BoundControl::Value(b.widget);
        // Strings are cut to the control's len before quoting, e.g. len 5 turns "Athens" into
        // "Athen"; non-string values, and controls with len 0, keep their value.
        if (b.control->len > 0 && value.typeId() == QMetaType::QString)
            value = value.toString().left(b.control->len);
        const QString literal = BoundControl::SqlLiteral(value);
        // An insert builds two parallel lists, names and literals; an update builds one list of
        // field=literal pairs. Each entry ends in a comma, so PreSaveRec can append its own before
        // the last comma is dropped.
        if (insert) {
            fields += b.control->field + QLatin1Char(',');
            values += literal + QLatin1Char(',');
        } else {
            fields += b.control->field + QLatin1Char('=') + literal + QLatin1Char(',');
        }
    }
    // values stays empty for an update; whatever the form leaves in fields and values is written.
    m_form->mclsDBForm_PreSaveRec(m_action, fields, values);
    if (m_terminated || !m_form) return false;
    fields = withoutTrailingComma(fields);
    values = withoutTrailingComma(values);
    const QString& table = m_script.form().table;
    const QString& keyField = m_script.form().key;
    // A copy is written as a new row: the form hears of it as an insert.
    const long reported = m_action == actCopy ? long(actNew) : m_action;
    // An insert learns its key only from InsertRec; an update writes to the current record's key.
    QVariant key = insert ? QVariant() : m_currentKey;
    // The main row and the rows the form writes in PostAction are one transaction: a failure
    // anywhere leaves nothing of the save, gives a new row's number back and keeps the edit.
    if (!m_conn->BeginTrans()) {
        reportError(QStringLiteral("SaveRec"), false);
        return false;
    }
    // Without knowing whether the table takes a token, a lost answer could not be judged: nothing
    // is written then.
    bool tokens = false;
    // The look-up is skipped for an update with nothing to set, since no statement runs then.
    // hasTokenColumn caches its answer after the first successful read.
    if ((insert || !fields.isEmpty()) && !hasTokenColumn(&tokens)) {
        rollBack();
        reportError(QStringLiteral("SaveRec"), false);
        return false;
    }
    QString token;
    // A fresh UUID is written into TokenColumn by the same statement, so findSaved can later tell
    // whether this exact save reached the table. The comma is added only when other fields precede
    // it.
    if (tokens) {
        token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString comma = fields.isEmpty() ? QString() : QStringLiteral(",");
        if (insert) {
            fields += comma + QLatin1String(TokenColumn);
            values += comma + BoundControl::SqlLiteral(token);
        } else {
            fields += comma + QLatin1String(TokenColumn) + QLatin1Char('=') + BoundControl::SqlLiteral(token);
        }
    }
    bool success = true;
    if (insert) {
        // InsertRec's result is null on failure and a Bool when the table has no single key
        // column; the Bool still counts as success, but no key is passed on.
        key = DBHelper::InsertRec(m_conn, table, 0, QString(), fields, values, {});
        success = !key.isNull();
        if (key.typeId() == QMetaType::Bool) key = QVariant();  // the table has no single key column
        if (!success) {
            rollBack();
            reportError(QStringLiteral("SaveRec"), true);
        }
    } else if (!fields.isEmpty()) {
        // The WHERE matches the key and, through RowVersion::Condition, the version read when the
        // edit began. A row another user changed then matches nothing, and affected stays 0.
        const QString where = keyField + QLatin1Char('=') + BoundControl::SqlLiteral(key) +
                              RowVersion::Condition(m_editVersion);
        qint64 affected = 0;
        success = m_conn->Execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + fields +
                                      QStringLiteral(" WHERE ") + where,
                                  &affected);
        if (!success) {
            rollBack();
            reportError(QStringLiteral("SaveRec"), false);
        } else if (affected == 0) {
            success = false;
            rollBack();
            reportLostUpdate(key);
            if (m_terminated || !m_form || !Editing()) return false;
        }
    }

    // PostAction runs inside the open transaction and hears the outcome either way; on failure the
    // transaction has already been rolled back above.
    m_form->mclsDBForm_PostAction(key, reported, success);
    if (!success) return false;
    if (m_terminated || !m_form) {
        rollBack();
        return false;
    }
    // The form rolled its rows back (and said why): the whole save is undone.
    if (!m_conn->InTransaction()) return false;
    // Only the outermost level is committed here; a deeper level means PostAction left its own
    // BeginTrans open. A commit that failed with the transaction gone and an uncertain outcome is
    // judged by its token, if this save wrote one.
    if (m_conn->TransactionDepth() > 1 || !m_conn->CommitTrans()) {
        if (!m_conn->InTransaction() && m_conn->CommitUncertain() && !token.isEmpty())
            return resolveLostCommit(token, reported);
        if (m_conn->InTransaction()) {
            Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("clsDBForm"),
                        DbMessages::Explained(QStringLiteral("PostAction left its transaction open.")));
            rollBack();
        }
        reportError(QStringLiteral("SaveRec"), false);
        return false;
    }
    finishSave(key, reported);
    return true;
}

void clsDBForm::finishSave(const QVariant& key, long reported) {
    // The save is settled, so no token stays pending. The edit ends only after PostCommit, and
    // only if the form kept the framework.
    m_pendingToken.clear();
    m_form->mclsDBForm_PostCommit(key, reported);
    if (m_terminated || !m_form) return;
    m_action = 0;
    // Stored: a read that fails from here on is told as such, once, never as an undone save.
    m_showingSaved = true;
    m_savedShowError.clear();
    // The list reopens on its current condition at the saved key. When the table has no single key
    // column the key is null, and the page shows the row the data control is on.
    openList(m_listCond, key);
    enterView();
    showRecord(key.isNull() ? m_form->adodc->CurrentKey() : key);
    m_showingSaved = false;
    if (m_savedShowError.isEmpty() || m_terminated || !m_form) return;
    // Only the first failure of those reads is kept. Whether the connection was lost is judged by
    // the prefix of its text.
    const QString& why = m_savedShowError;
    const bool lost = why.startsWith(Connection::LostText()) || why.startsWith(Connection::NotRestoredText());
    // The driver's own text, when there is any, follows the administrator line on a new line.
    const QString driver = DbMessages::DriverPart(why).trimmed();
    Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("clsDBForm"),
                SavedNotShownMessage(m_shownWhole, lost) +
                    (driver.isEmpty() ? QString()
                                      : QStringLiteral("\r\n") + DbMessages::AdministratorLine() + driver));
    reportError(QStringLiteral("SaveRec"), false);
}

QString clsDBForm::SavedNotShownMessage(bool shownWhole, bool lost) {
    // shownWhole chooses which of the two was not read again. When the connection was not lost,
    // that word opens the sentence, so its first letter is capitalised.
    const QString what = shownWhole ? QStringLiteral("ο κατάλογος") : QStringLiteral("η εγγραφή");
    QString text = QStringLiteral("Η εγγραφή αποθηκεύτηκε. ");
    if (lost)
        text += QStringLiteral("Η σύνδεση με τη βάση δεδομένων χάθηκε όμως και ") + what;
    else
        text += what.at(0).toUpper() + what.mid(1) + QStringLiteral(" όμως");
    text += QStringLiteral(" δεν διαβάστηκε ξανά");
    // The ending for an unread record adds a warning against entering it again, because the page
    // cannot show that it was stored.
    return text + (shownWhole
                       ? QStringLiteral(": πατήστε «Αναν.» σε λίγο.")
                       : QStringLiteral(" για να εμφανιστεί: μην την καταχωρίσετε ξανά· πατήστε «Αναν.» "
                                        "σε λίγο για να εμφανιστεί."));
}

bool clsDBForm::hasTokenColumn(bool* has) {
    // -1 means not known yet, and a column size above 0 counts as present. A successful answer is
    // cached; a failed read leaves -1 and the pending error for the caller.
    if (m_tokenColumn < 0) {
        bool read = false;
        const int size =
            DBHelper::ColumnSize(m_conn, m_script.form().table, QLatin1String(TokenColumn), &read);
        // A failed look-up is asked again at the next save.
        if (!read) return false;
        m_tokenColumn = size > 0 ? 1 : 0;
        // Err is cleared after a successful look-up, so nothing from it is reported later.
        Err().Clear();
    }
    *has = m_tokenColumn > 0;
    return true;
}

clsDBForm::Stored clsDBForm::findSaved(const QString& token, QVariant* key) {
    // A failed query gives Unknown, since the connection may still be down. No row gives No, and
    // Yes hands back the first row's key.
    Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT ") + m_script.form().key + QStringLiteral(" FROM ") +
                     m_script.form().table + QStringLiteral(" WHERE ") + QLatin1String(TokenColumn) +
                     QLatin1Char('=') + BoundControl::SqlLiteral(token),
                 m_conn))
        return Stored::Unknown;
    if (rs.Eof()) return Stored::No;
    *key = rs.Value(0);
    return Stored::Yes;
}

bool clsDBForm::resolveLostCommit(const QString& token, long reported) {
    // The driver's text is captured first, before findSaved runs its own query on the connection.
    const QString driver = DbMessages::DriverPart(m_conn->LastErrorText());
    QVariant key;
    switch (findSaved(token, &key)) {
        case Stored::Yes:
            // Told as any save is; the log keeps what happened.
            Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("clsDBForm"),
                        QStringLiteral("Η σύνδεση χάθηκε πριν φτάσει η απάντηση της βάσης στην αποθήκευση· "
                                       "η εγγραφή βρέθηκε αποθηκευμένη.\r\n") +
                            DbMessages::AdministratorLine() + driver);
            // The recovery is logged through gErr like an error, then cleared so the save finishes
            // as a normal one. m_saveRecovered is true only while finishSave runs, so PostCommit
            // can tell the two cases apart.
            if (modDeclare::gErr) modDeclare::gErr->ErrorMsg(QStringLiteral("SaveRec"), false, this);
            Err().Clear();
            m_saveRecovered = true;
            finishSave(key, reported);
            m_saveRecovered = false;
            return true;
        // Not stored: the typed values are still on the form, so the token is dropped and the next
        // press writes a new row.
        case Stored::No:
            m_pendingToken.clear();
            Err().Raise(
                ErrNo::DbCommandFailed, QStringLiteral("clsDBForm"),
                CommitLostMessage() + QStringLiteral("\r\n") + DbMessages::AdministratorLine() + driver);
            break;
        case Stored::Unknown:
            // Still unknown: the token and the reported action are kept, so the next save or
            // cancel checks again before writing anything.
            m_pendingToken = token;
            m_pendingReported = reported;
            Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("clsDBForm"),
                        CommitUnknownMessage() + QStringLiteral("\r\n") + DbMessages::AdministratorLine() +
                            DbMessages::DriverPart(m_conn->LastErrorText()));
            break;
    }
    reportError(QStringLiteral("SaveRec"), false);
    return false;
}

QString clsDBForm::CommitLostMessage() {
    return Connection::LostText() + QStringLiteral(
                                        " Η εγγραφή δεν αποθηκεύτηκε. Ό,τι πληκτρολογήσατε είναι ακόμη στη "
                                        "φόρμα: πατήστε «Αποθήκ.» για να την αποθηκεύσετε.");
}

QString clsDBForm::CommitUnknownMessage() {
    return Connection::LostText() +
           QStringLiteral(
               " Δεν είναι ακόμη γνωστό αν η εγγραφή αποθηκεύτηκε. Ό,τι πληκτρολογήσατε είναι ακόμη στη "
               "φόρμα: όταν η σύνδεση αποκατασταθεί, πατήστε «Αποθήκ.»· θα ελεγχθεί πρώτα αν η εγγραφή "
               "αποθηκεύτηκε, ώστε να μη γραφτεί δύο φορές.");
}

void clsDBForm::rollBack() {
    // Does nothing outside a transaction. The pending error is saved before RollbackTrans and
    // raised again after it, so the report that follows shows the save's failure.
    if (!m_conn->InTransaction()) return;
    const long number = Err().Number;
    const QString source = Err().Source, description = Err().Description;
    m_conn->RollbackTrans();
    if (number != 0) Err().Raise(number, source, description);
}

void clsDBForm::reportLostUpdate(const QVariant& key) {
    // Judge reads the row by key against the version the edit began with. Unread is reported as
    // that read's error and Gone as deleted; otherwise the user may cancel the edit to see the row
    // as it is now.
    const RowVersion::State state = RowVersion::Judge(
        m_conn, m_script.form().table, m_script.form().key + QLatin1Char('=') + BoundControl::SqlLiteral(key),
        m_editVersion);
    if (state == RowVersion::State::Unread) {
        reportError(QStringLiteral("SaveRec"), false);
    } else if (state == RowVersion::State::Gone) {
        Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("clsDBForm"), DeletedMessage());
        reportError(QStringLiteral("SaveRec"), false);
    } else if (MsgBox(ConflictQuestion(), vb::vbYesNo | vb::vbExclamation) == vb::vbYes) {
        cancelEdit();
    }
}

bool clsDBForm::reportLostDelete(const QVariant& key) {
    // With no shown version there is nothing to compare, so the row counts as unchanged.
    if (m_shownVersion.isNull()) return false;
    const RowVersion::State state = RowVersion::Judge(
        m_conn, m_script.form().table, m_script.form().key + QLatin1Char('=') + BoundControl::SqlLiteral(key),
        m_shownVersion);
    // Returns true whenever the user was told something. For Gone, and for Changed when the user
    // answers yes, the row is read again so the page shows what is stored now.
    switch (state) {
        case RowVersion::State::Unchanged:
            return false;
        case RowVersion::State::Unread:
            reportError(QStringLiteral("DelRec"), false);
            return true;
        case RowVersion::State::Gone:
            Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("clsDBForm"), DeletedMessage());
            reportError(QStringLiteral("DelRec"), false);
            break;
        case RowVersion::State::Changed:
            if (MsgBox(DeleteConflictQuestion(), vb::vbYesNo | vb::vbExclamation) != vb::vbYes) return true;
            break;
    }
    if (!m_terminated && m_form) showRecord(key);
    return true;
}

void clsDBForm::cancelEdit() {
    if (!Editing() || !m_form) return;
    // A save whose commit's fate was not known is not dropped unseen: found stored, it is
    // finished and told as saved (the clerk would otherwise type it again).
    if (!m_pendingToken.isEmpty()) {
        QVariant stored;
        const Stored fate = findSaved(m_pendingToken, &stored);
        if (fate == Stored::Yes) {
            resolveLostCommit(m_pendingToken, m_pendingReported);
            return;
        }
        // Whatever the look-up left in Err is cleared; with No, the cancel goes ahead as usual.
        Err().Clear();
        // Still not known: cancelling now would drop values that may be stored or may be lost.
        if (fate == Stored::Unknown) {
            MsgBox(CommitUnknownMessage(), vb::vbExclamation);
            return;
        }
    }
    // A cancelled new entry has no row of its own, so the page returns to the data control's row;
    // an update or copy returns to the row it started from.
    const QVariant key = m_action == actNew ? m_form->adodc->CurrentKey() : m_editKey;
    // The edit ends before the form's events run, so they see CurAction() as 1. Both hooks get
    // actOther (512), marking an abandoned edit.
    m_action = 0;
    m_pendingToken.clear();
    prepareRecordPage(actView);
    m_form->mclsDBForm_PostInitRec(actOther);
    if (m_terminated || !m_form) return;
    m_form->mclsDBForm_PostAction(key, actOther, true);
    if (m_terminated || !m_form) return;
    enterView();
    showRecord(key);
}

void clsDBForm::deleteRecord() {
    // Refused while editing, without a current record, or without bit 64 in the permission mask.
    if (!m_started || m_terminated || !m_form || Editing() || m_currentKey.isNull() ||
        !(m_permissions & actDelete))
        return;
    // What is deleted is what the user sees: a record not shown whole is read again first.
    if (!readAgainIfNotShown()) return;
    const QVariant key = m_currentKey;
    // The position is kept so that, once the deleted row leaves the list, the same place shows the
    // next row.
    const int row = m_form->adodc->AbsolutePosition();
    // A delete whose commit's answer was lost is judged before anything is asked or written.
    if (!m_pendingDelete.isNull() && m_pendingDelete == key && !resolveLostDelete(key, row, true)) return;
    // The second button, No, is the default, so pressing Enter does not delete.
    if (MsgBox(DeleteQuestion(), vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2) != vb::vbYes) return;
    // The delete and the form's removal of the row's own rows are one transaction.
    if (!m_conn->BeginTrans()) {
        reportError(QStringLiteral("DelRec"), false);
        return;
    }
    bool ok = false, abort = false;
    // The form carries out the delete inside the transaction. ok reports success, and abort stops
    // with no message; any refusal rolls back everything.
    m_form->mclsDBForm_DelRec(key, ok, abort);
    if (abort || m_terminated || !m_form) {
        rollBack();
        return;
    }
    // A refusal with an error pending is reported as that error. One without an error may be a
    // version mismatch, which reportLostDelete checks.
    if (!ok) {
        rollBack();
        if (Err().Pending()) reportError(QStringLiteral("DelRec"), false);
        // A row another user changed or deleted since it was shown is not deleted unseen.
        else if (reportLostDelete(key) && (m_terminated || !m_form))
            return;
    }
    // PostAction hears the outcome even after a refusal, by which time the transaction has been
    // rolled back.
    m_form->mclsDBForm_PostAction(key, actDelete, ok);
    if (m_terminated || !m_form) {
        rollBack();
        return;
    }
    if (!ok) return;
    // The commit happens only when exactly one level is open. A commit that failed with the
    // transaction gone and an uncertain outcome is judged by whether the row still exists.
    const bool outermost = m_conn->InTransaction() && m_conn->TransactionDepth() == 1;
    if (!outermost || !m_conn->CommitTrans()) {
        if (outermost && !m_conn->InTransaction() && m_conn->CommitUncertain()) {
            resolveLostDelete(key, row, false);
            return;
        }
        if (m_conn->InTransaction()) rollBack();
        if (Err().Pending()) reportError(QStringLiteral("DelRec"), false);
        showRecord(key);  // the page shows the row as it is stored, not as the undone delete left it
        return;
    }
    finishDelete(key, row);
}

void clsDBForm::finishDelete(const QVariant& key, int row) {
    // The delete is settled, so no key stays pending.
    m_pendingDelete = QVariant();
    // A soft-deleted row may stay listed; a removed one leaves its place to the next row.
    openList(m_listCond, key);
    // A negative rowOfKey means the row left the list. Then the old position is set again, e.g.
    // deleting row 3 of 10 shows the row that moved into place 3. m_busy marks this as the
    // framework's own move.
    if (m_list->rowOfKey(key) < 0 && row > 0) {
        m_busy = true;
        m_form->adodc->SetAbsolutePosition(row);
        syncGrid();
        m_busy = false;
    }
    enterView();
    showRecord(m_form->adodc->CurrentKey());
}

bool clsDBForm::resolveLostDelete(const QVariant& key, int row, bool pressedAgain) {
    // The driver's text is captured before Err is cleared and Judge runs its own read.
    const QString driver = DbMessages::DriverPart(m_conn->LastErrorText());
    Err().Clear();
    const auto raise = [this](const QString& sentence, const QString& driverText) {
        Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("clsDBForm"),
                    sentence + QStringLiteral("\r\n") + DbMessages::AdministratorLine() + driverText);
    };
    // With the connection closed no read is tried, and the state counts as Unread. No version is
    // passed, and Unchanged and Changed are handled alike, so only whether the row is still there
    // decides.
    const RowVersion::State state =
        m_conn->IsOpen()
            ? RowVersion::Judge(m_conn, m_script.form().table,
                                m_script.form().key + QLatin1Char('=') + BoundControl::SqlLiteral(key),
                                QVariant())
            : RowVersion::State::Unread;
    switch (state) {
        // Gone: logged through gErr, then shown as information, and the list is reopened without
        // the row. Returns false because the press has nothing left to do.
        case RowVersion::State::Gone:
            // Removed, or marked deleted: done. The log keeps what happened.
            raise(DeleteRecoveredMessage(), driver);
            if (modDeclare::gErr) modDeclare::gErr->ErrorMsg(QStringLiteral("DelRec"), false, this);
            Err().Clear();
            MsgBox(DeleteRecoveredMessage(), vb::vbInformation);
            if (!m_terminated && m_form) finishDelete(key, row);
            return false;
        case RowVersion::State::Unread:
            // The page stays as it was: the next press asks again.
            m_pendingDelete = key;
            raise(DeleteUnknownMessage(), DbMessages::DriverPart(m_conn->LastErrorText()));
            reportError(QStringLiteral("DelRec"), false);
            return false;
        // The row is still there, so the delete did not happen. On a fresh press the caller goes
        // on to delete; otherwise the user is told and the row is shown again.
        case RowVersion::State::Unchanged:
        case RowVersion::State::Changed:
            m_pendingDelete = QVariant();
            if (pressedAgain) return true;  // not done: this press does it
            raise(DeleteLostMessage(), driver);
            reportError(QStringLiteral("DelRec"), false);
            if (!m_terminated && m_form) showRecord(key);
            return false;
    }
    return false;
}

QString clsDBForm::DeleteRecoveredMessage() {
    return QStringLiteral(
        "Η σύνδεση με τη βάση δεδομένων χάθηκε πριν φτάσει η απάντηση της βάσης· η εγγραφή βρέθηκε "
        "διαγραμμένη: η διαγραφή έγινε.");
}

QString clsDBForm::DeleteLostMessage() {
    return Connection::LostText() + QStringLiteral(
                                        " Η διαγραφή δεν έγινε· η εγγραφή είναι ακόμη αποθηκευμένη: πατήστε "
                                        "«Διαγρ.» για να τη διαγράψετε.");
}

QString clsDBForm::DeleteUnknownMessage() {
    return Connection::LostText() +
           QStringLiteral(
               " Δεν είναι ακόμη γνωστό αν η διαγραφή έγινε. Όταν η σύνδεση αποκατασταθεί, πατήστε "
               "«Διαγρ.»· θα ελεγχθεί πρώτα αν η εγγραφή διαγράφηκε.");
}

QString clsDBForm::searchConditions() const {
    // Only bound, framework-searched line edits on the search page take part. Empty conditions are
    // skipped and the rest are joined with AND, so with no box filled the result is empty.
    QStringList parts;
    for (const Bound& b : m_bound) {
        if (b.control->page != FormScript::Page::Search || !b.control->frameworkSearch() ||
            !b.control->bound())
            continue;
        auto* box = qobject_cast<QLineEdit*>(b.widget.data());
        if (!box) continue;
        QString cond;
        // The match mode comes from the caption's bracket: Contains, Equal, or BeginsWith by
        // default.
        FieldCondBuilder::FieldCond(b.control->field, box->text(), searchMode(b.control->caption), 0, 0,
                                    nullptr, QString(), cond);
        if (!cond.isEmpty()) parts << cond;
    }
    return parts.join(QStringLiteral(" AND "));
}

void clsDBForm::search() {
    if (!m_started || m_terminated || !m_form || Editing()) return;
    // The framework's own conditions are built before SearchCond runs. The requested order is
    // cleared first, so an order set for an earlier search does not carry over.
    const QString own = searchConditions();
    QString cond;
    m_requestedOrder.clear();
    m_form->mclsDBForm_SearchCond(cond);
    if (m_terminated || !m_form) return;
    // m_searchOrder keeps the order this search's list is opened with.
    m_searchOrder = m_requestedOrder;
    QString listCond;
    // A condition starting with %% is a whole statement and replaces the framework's own
    // conditions. Otherwise the two are joined, e.g. own C1 and form C2 give "C1 AND C2"; with
    // both empty the list gets no condition.
    if (cond.startsWith(QLatin1String("%%"))) {
        listCond = cond;
    } else {
        QStringList parts;
        if (!own.isEmpty()) parts << own;
        if (!cond.trimmed().isEmpty()) parts << cond;
        listCond = parts.join(QStringLiteral(" AND "));
    }
    // The list opens at its first row; that row is shown and the list page is brought forward.
    openList(listCond, QVariant());
    enterView();
    showRecord(m_form->adodc->CurrentKey());
    setTab(ListPage);
}

void clsDBForm::clearSearch() {
    if (!m_form) return;
    // Clears every search-page control, then PostInitRec hears actSearchReset (4) so the form can
    // clear its own.
    for (const Bound& b : m_bound)
        if (b.control->page == FormScript::Page::Search && b.widget) BoundControl::Clear(b.widget);
    if (!m_terminated) m_form->mclsDBForm_PostInitRec(actSearchReset);
}

void clsDBForm::sortList(bool descending) {
    if (!m_form || !m_model || m_model->columnCount() == 0) return;
    QTableView* grid = m_form->tdbg;
    // The sort column is the grid's current column. When there is none, or it is hidden, the first
    // visible column is used, or the last column if every column is hidden.
    int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1;
    if (column < 0 || grid->isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() - 1 && grid->isColumnHidden(column)) ++column;
    }
    const QString field = m_model->fieldName(column);
    if (field.isEmpty()) return;
    // The order is the column name, with DESC added when descending. The list reopens on the same
    // condition and is asked to keep the current key.
    m_sortOrder = descending ? field + QStringLiteral(" DESC") : field;
    const QVariant key = m_currentKey;
    openList(m_listCond, key);
    // The record page is read again only when the reopened list landed on another row.
    if (m_form->adodc->CurrentKey() != key) showRecord(m_form->adodc->CurrentKey());
}

void clsDBForm::printReport() {
    if (!m_form) return;
    // The list's condition and the base condition go to PrintReport separately, with each visible
    // grid column given as field~caption.
    QString where = m_listCond;
    QString extra = m_baseCond;
    QStringList fields;
    for (const FormScript::GridColumn& c : m_script.gridColumns())
        if (c.visible()) fields << c.field + QLatin1Char('~') + c.caption;
    m_form->mclsDBForm_PrintReport(where, extra, fields);
}
