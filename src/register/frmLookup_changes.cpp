// The lookup editor's changes: add, correct and delete, each in a transaction of its own, and
// what the user is told when a commit's answer was lost.
#include "DBHelper.h"
#include "DbMessages.h"
#include "Err.h"
#include "LookupStore.h"
#include "MsgBox.h"
#include "RowVersion.h"
#include "Screen.h"
#include "StrHelper.h"
#include "clsDBForm.h"
#include "frmLookup.h"
#include "modDeclare.h"

using namespace modDeclare;

namespace {
const QString kAddFailed = QStringLiteral("Η προσθήκη δεν έγινε.");
const QString kUpdateFailed = QStringLiteral("Η διόρθωση δεν έγινε.");
const QString kDeleteFailed = QStringLiteral("Η διαγραφή δεν έγινε.");

// The text with the administrator's line and the driver's part of the last failure.
QString withDriver(const QString& sentence, const QString& driver) {
    return sentence + QStringLiteral("\r\n") + DbMessages::AdministratorLine() + driver;
}
}  // namespace

QString frmLookup::keyCondition(bool deleting) const {
    if (m_hasKey)
        return m_idField + (deleting ? QStringLiteral(" = ") : QStringLiteral("=")) + QString::number(m_key);
    return m_codeField + QLatin1Char('=') + StrHelper::SqlValue(deleting ? m_code : m_code.trimmed());
}

void frmLookup::AddRecord() {
    bool ok = false;
    ValuesOK(1, ok);
    if (!ok) return;
    // An addition not judged yet is judged first; other values typed over it are not added with
    // the same press, nor lost.
    if (!m_pendingToken.isEmpty() && (txt[0]->text() != m_pendingCode || txt[1]->text() != m_pendingDescr))
        return settleEarlierAdd();
    const QString criteria = FindCriteria();
    QVariant key;
    switch (LookupStore::Add(gConn, m_table, m_hasCode ? m_codeField : QString(), txt[0]->text(),
                             m_descrField, txt[1]->text(), gUser ? gUser->UserId : 0, &m_pendingToken,
                             &key)) {
        case LookupStore::AddResult::Added:
            requery(criteria);
            return;
        case LookupStore::AddResult::Recovered:
            // The log keeps what happened; the user sees the entry that was added.
            if (gErr) gErr->DBErrorMsg(QStringLiteral("Προσθήκη"), false, this);
            requery(m_hasKey && !key.isNull() ? QStringLiteral("Id=") + key.toString() : criteria, false);
            MsgBox(LookupStore::RecoveredMessage(), vb::vbInformation, windowTitle());
            return;
        case LookupStore::AddResult::CodeTaken:
            MsgBox(QStringLiteral("Πρέπει να δώσετε άλλο κωδικό γιατί αυτός είναι ήδη καταχωρημένος!"),
                   vb::vbExclamation, windowTitle());
            txt[0]->setFocus();
            return;
        case LookupStore::AddResult::Failed:
            EndChange(false, kAddFailed, criteria);
            return;
        case LookupStore::AddResult::Unknown:
            // The list cannot be read now: everything stays as typed for the next try.
            m_pendingCode = txt[0]->text();
            m_pendingDescr = txt[1]->text();
            if (gErr) gErr->DBErrorMsg(QStringLiteral("Η προσθήκη δεν επιβεβαιώθηκε."), true, this);
            Screen::SetMousePointer(Screen::vbDefault);
            return;
    }
}

void frmLookup::settleEarlierAdd() {
    const QString code = txt[0]->text(), descr = txt[1]->text();
    const QString entry = m_hasCode ? m_pendingCode + QStringLiteral(" - ") + m_pendingDescr : m_pendingDescr;
    Err().Clear();
    QVariant key;
    const LookupStore::Stored stored = gConn->IsOpen()
                                           ? LookupStore::Find(gConn, m_table, m_pendingToken, &key)
                                           : LookupStore::Stored::Unknown;
    if (stored == LookupStore::Stored::Unknown) {
        DBHelper::SetLastError(withDriver(LookupStore::EarlierAddUnknownMessage(entry),
                                          DbMessages::DriverPart(gConn->LastErrorText())));
        if (gErr) gErr->DBErrorMsg(QStringLiteral("Η προσθήκη δεν επιβεβαιώθηκε."), true, this);
        Screen::SetMousePointer(Screen::vbDefault);
        return;
    }
    m_pendingToken.clear();
    const bool added = stored == LookupStore::Stored::Yes;
    // The list stands on the earlier entry when it was added; the boxes keep what was typed since.
    if (added) requery(m_hasKey && !key.isNull() ? QStringLiteral("Id=") + key.toString() : QString(), false);
    txt[0]->setText(code);
    txt[1]->setText(descr);
    MsgBox(LookupStore::EarlierAddMessage(added, entry), added ? vb::vbInformation : vb::vbExclamation,
           windowTitle());
}

void frmLookup::UpdateRecord() {
    bool ok = false;
    ValuesOK(0, ok);
    if (!ok) return;
    const QString criteria = FindCriteria();
    if (!settlePending(Change::Update, kUpdateFailed, criteria)) return;
    if (!BeginChange(kUpdateFailed)) return;
    QString assignments;
    if (m_hasCode)
        assignments +=
            m_codeField + QLatin1Char('=') + StrHelper::SqlValue(txt[0]->text()) + QLatin1Char(',');
    assignments += m_descrField + QLatin1Char('=') + StrHelper::SqlValue(txt[1]->text()) +
                   QStringLiteral(",MODUSER = ") + QString::number(gUser ? gUser->UserId : 0);
    const QString cond = keyCondition(false);
    qint64 affected = 0;
    const bool updated = DBHelper::UpdateRec(gConn, m_table, cond + RowVersion::Condition(m_version),
                                             assignments, {}, &affected);
    if (!updated || affected > 0)
        return EndChange(updated, kUpdateFailed, criteria,
                         {Change::Update, cond, m_version, txt[0]->text(), txt[1]->text()});

    // No row took it. No keeps the typed values, still against the version they were typed on,
    // so that a second try is refused as well.
    StaleChange(cond, kUpdateFailed, criteria, clsDBForm::ConflictQuestion());
}

void frmLookup::DeleteRecord() {
    // A deletion whose answer was lost is judged first: one found done is not asked again.
    if (!settlePending(Change::Delete, kDeleteFailed, QString())) return;
    if (MsgBox(QStringLiteral("Σίγουρα να γίνει η διαγραφή;"),
               vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, windowTitle()) != vb::vbYes)
        return;
    if (!BeginChange(kDeleteFailed)) return;
    const QString cond = keyCondition(true);
    // Only the entry as it was listed is deleted, never one another user corrected meanwhile.
    qint64 affected = 0;
    const bool deleted =
        DBHelper::DeleteRecs(gConn, m_table, cond + RowVersion::Condition(m_version), &affected);
    if (!deleted || affected > 0 || m_version.isNull())
        return EndChange(deleted, kDeleteFailed, QString(),
                         {Change::Delete, cond, m_version, m_code, m_descr});

    // No leaves the window as it was, the entry undeleted.
    StaleChange(cond, kDeleteFailed, QString(), clsDBForm::DeleteConflictQuestion());
}

void frmLookup::StaleChange(const QString& cond, const QString& failure, const QString& criteria,
                            const QString& question) {
    if (gConn->InTransaction()) gConn->RollbackTrans();
    const RowVersion::State state = RowVersion::Judge(gConn, m_table, cond, m_version);
    if (state == RowVersion::State::Gone || state == RowVersion::State::Unread) {
        // Deleted by another user: the list is read again without it.
        DBHelper::SetLastError(state == RowVersion::State::Gone ? clsDBForm::DeletedMessage()
                                                                : gConn->LastErrorText());
        return EndChange(false, failure, criteria);
    }
    // Changed since it was listed: Yes lists the entry as it is now.
    if (MsgBox(question, vb::vbYesNo | vb::vbExclamation, windowTitle()) == vb::vbYes)
        requery(QStringLiteral("Id=") + QString::number(m_key));
}

bool frmLookup::BeginChange(const QString& failure) {
    if (gConn->BeginTrans()) return true;
    if (gErr) gErr->ErrorMsg(failure, true, this);
    return false;
}

void frmLookup::EndChange(bool ok, const QString& failure, const QString& criteria, const Change& change) {
    if (ok) {
        if (gConn->CommitTrans()) {
            requery(criteria);
            return;
        }
        if (change.kind != Change::None && !gConn->InTransaction() && gConn->CommitUncertain())
            return lostCommit(change, failure, criteria);
        // A failed commit has rolled back already; its error is the one to report.
        DBHelper::SetLastError(gConn->LastErrorText());
    }
    reportFailure(failure);
}

void frmLookup::reportFailure(const QString& failure) {
    if (gConn->InTransaction()) gConn->RollbackTrans();
    if (gErr) gErr->DBErrorMsg(failure, true, this);
    // The typed values stay for another try, on the entry they were typed on and against the
    // version they were typed on; when that entry is gone, the boxes show the list's first row
    // instead of values no row stands behind. A list that cannot be read now is not told again.
    const QString code = txt[0]->text(), descr = txt[1]->text();
    const QVariant version = m_version;
    if (requery(m_hasKey && m_key ? QStringLiteral("Id=") + QString::number(m_key) : QString(), false)) {
        txt[0]->setText(code);
        txt[1]->setText(descr);
        m_version = version;
    }
    Screen::SetMousePointer(Screen::vbDefault);
}

frmLookup::Fate frmLookup::judge(const Change& change) {
    Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE ") + change.cond, gConn))
        return Fate::Unknown;
    if (rs.Eof()) return change.kind == Change::Delete ? Fate::Done : Fate::Gone;
    if (change.kind == Change::Delete) return Fate::NotDone;
    const int version = rs.FieldIndex(QLatin1String(RowVersion::Column));
    if (version >= 0 && !change.version.isNull() &&
        rs.Value(version).toLongLong() == change.version.toLongLong())
        return Fate::NotDone;
    // Changed since: by this correction when the entry holds what it wrote.
    const bool written = (!m_hasCode || rs.Value(m_codeField).toString() == change.code) &&
                         rs.Value(m_descrField).toString() == change.descr &&
                         rs.Value(QStringLiteral("MODUSER")).toLongLong() == (gUser ? gUser->UserId : 0);
    if (written) return Fate::Done;
    return change.version.isNull() ? Fate::NotDone : Fate::Changed;
}

void frmLookup::lostCommit(const Change& change, const QString& failure, const QString& criteria) {
    const QString driver = DbMessages::DriverPart(gConn->LastErrorText());
    const bool deletion = change.kind == Change::Delete;
    Err().Clear();
    switch (judge(change)) {
        case Fate::Done:
            m_pending = {};
            DBHelper::SetLastError(withDriver(LookupStore::ChangeRecoveredMessage(deletion), driver));
            // The log keeps what happened.
            if (gErr)
                gErr->DBErrorMsg(deletion ? QStringLiteral("Διαγραφή") : QStringLiteral("Διόρθωση"), false,
                                 this);
            return changeDone(change, criteria);
        case Fate::NotDone:
            m_pending = {};
            DBHelper::SetLastError(withDriver(LookupStore::ChangeLostMessage(deletion), driver));
            return reportFailure(failure);
        case Fate::Changed:
        case Fate::Gone:
            // Not this change: another user's, told as a stale change is.
            m_pending = {};
            return StaleChange(
                change.cond, failure, criteria,
                deletion ? clsDBForm::DeleteConflictQuestion() : clsDBForm::ConflictQuestion());
        case Fate::Unknown:
            // The window stays as it was, on the entry the next press asks about.
            m_pending = change;
            DBHelper::SetLastError(withDriver(LookupStore::ChangeUnknownMessage(deletion),
                                              DbMessages::DriverPart(gConn->LastErrorText())));
            if (gErr) gErr->DBErrorMsg(failure, true, this);
            Screen::SetMousePointer(Screen::vbDefault);
            return;
    }
}

bool frmLookup::settlePending(Change::Kind kind, const QString& failure, const QString& criteria) {
    if (m_pending.kind != kind || m_pending.cond != keyCondition(kind == Change::Delete)) return true;
    const Change change = m_pending;
    Err().Clear();
    switch (gConn->IsOpen() ? judge(change) : Fate::Unknown) {
        case Fate::Unknown:
            DBHelper::SetLastError(withDriver(LookupStore::ChangeUnknownMessage(kind == Change::Delete),
                                              DbMessages::DriverPart(gConn->LastErrorText())));
            if (gErr) gErr->DBErrorMsg(failure, true, this);
            Screen::SetMousePointer(Screen::vbDefault);
            return false;
        case Fate::Done:
            m_pending = {};
            changeDone(change, criteria);
            return false;
        default:
            // Not done: this press does it (and a change of another user's is refused as such).
            m_pending = {};
            return true;
    }
}

void frmLookup::changeDone(const Change& change, const QString& criteria) {
    const QString code = txt[0]->text(), descr = txt[1]->text();
    if (change.kind == Change::Delete) {
        requery(QString(), false);
    } else if (requery(m_hasKey && m_key ? QStringLiteral("Id=") + QString::number(m_key) : criteria,
                       false) &&
               (code != change.code || descr != change.descr)) {
        // Typed since the correction: kept for another, against the entry as it is now.
        txt[0]->setText(code);
        txt[1]->setText(descr);
    }
    MsgBox(LookupStore::ChangeRecoveredMessage(change.kind == Change::Delete), vb::vbInformation,
           windowTitle());
}
