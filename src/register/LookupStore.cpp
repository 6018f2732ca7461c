/*
 * Adds one entry to a lookup list in a transaction and, where the list has the token column, tags
 * the entry with a fresh UUID so that a commit whose reply was lost can be settled later by Find.
 * Add first settles any token left in *pending, then locks, checks the code, inserts and commits.
 * failed rolls back while keeping the error, and resolve turns a lost commit into Recovered,
 * Failed or Unknown. The message functions build the texts reported for these outcomes.
 */
#include "LookupStore.h"

#include <QUuid>

#include "DBHelper.h"
#include "DbMessages.h"
#include "Err.h"
#include "Recordset.h"
#include "StrHelper.h"

namespace LookupStore {

namespace {

constexpr const char* kToken = "SAVETOKEN";

// Ends the transaction, keeping the failure's text for the report.
AddResult failed(const ConnectionPtr& conn) {
    // A message set earlier by a DBHelper call is kept; only when none is set does the
    // connection's own error text fill it.
    if (DBHelper::LastError().isEmpty()) DBHelper::SetLastError(conn->LastErrorText());
    // The pending error is captured before the rollback and raised again after it, so the caller
    // sees the failure that ended the transaction, whatever the rollback leaves behind.
    const ErrObject pending = Err();
    if (conn->InTransaction()) conn->RollbackTrans();
    if (pending.Number != 0) Err().Raise(pending.Number, pending.Source, pending.Description);
    return AddResult::Failed;
}

// The commit's answer was lost: judged by the token once the connection is back.
AddResult resolve(const ConnectionPtr& conn, const QString& table, const QString& token, QString* pending,
                  QVariant* key) {
    // The driver's part of the commit's error is taken now, before Find's query can replace the
    // connection's last error text.
    const QString driver = DbMessages::DriverPart(conn->LastErrorText());
    const auto withDriver = [&driver](const QString& sentence) -> QString {
        return sentence + QStringLiteral("\r\n") + DbMessages::AdministratorLine() + driver;
    };
    // The commit's error is cleared, so what resolve raises depends on Find's outcome alone.
    Err().Clear();
    switch (Find(conn, table, token, key)) {
        case Stored::Yes:
            if (pending) pending->clear();
            Err().Clear();
            DBHelper::SetLastError(withDriver(RecoveredMessage()));
            return AddResult::Recovered;
        // Not stored: the entry can be added again with a new token, so nothing stays pending.
        case Stored::No:
            if (pending) pending->clear();
            DBHelper::SetLastError(withDriver(CommitLostMessage()));
            Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("LookupStore"), DBHelper::LastError());
            return AddResult::Failed;
        case Stored::Unknown:
            break;
    }
    // Neither answer could be read, so the token is kept; the next Add settles it before writing
    // anything, which keeps the same entry from being stored twice.
    if (pending) *pending = token;
    DBHelper::SetLastError(withDriver(CommitUnknownMessage()));
    Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("LookupStore"), DBHelper::LastError());
    return AddResult::Unknown;
}

}  // namespace

// One SELECT on the token column gives the answer: a failed open is Unknown, no row is No, and a
// row is Yes with its first column given as the key.
Stored Find(const ConnectionPtr& conn, const QString& table, const QString& token, QVariant* key) {
    Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
                     QLatin1String(kToken) + QLatin1Char('=') + StrHelper::SqlValue(token),
                 conn))
        return Stored::Unknown;
    if (rs.Eof()) return Stored::No;
    if (key) *key = rs.Value(0);  // the key comes first in every table
    return Stored::Yes;
}

AddResult Add(const ConnectionPtr& conn, const QString& table, const QString& codeField, const QString& code,
              const QString& descrField, const QString& descr, long userId, QString* pending, QVariant* key) {
    Err().Clear();
    DBHelper::SetLastError(QString());
    // An earlier addition whose answer was lost is judged before anything is written again.
    if (pending && !pending->isEmpty()) {
        QVariant found;
        switch (conn->IsOpen() ? Find(conn, table, *pending, &found) : Stored::Unknown) {
            case Stored::Yes:
                pending->clear();
                if (key) *key = found;
                DBHelper::SetLastError(RecoveredMessage());
                return AddResult::Recovered;
            case Stored::Unknown:
                DBHelper::SetLastError(CommitUnknownMessage() + QStringLiteral("\r\n") +
                                       DbMessages::AdministratorLine() +
                                       DbMessages::DriverPart(conn->LastErrorText()));
                Err().Raise(ErrNo::DbCommandFailed, QStringLiteral("LookupStore"), DBHelper::LastError());
                return AddResult::Unknown;
            case Stored::No:
                pending->clear();  // this addition is the one that counts
                break;
        }
    }
    if (!conn->BeginTrans()) return failed(conn);
    // Without knowing whether the list takes a token, a lost answer could not be judged: nothing
    // is written then.
    bool read = false;
    // A size above zero means the table has the token column; `read` reports whether the catalogue
    // could be read at all.
    const bool hasToken = DBHelper::ColumnSize(conn, table, QLatin1String(kToken), &read) > 0;
    if (!read) return failed(conn);
    const bool hasCode = !codeField.isEmpty();
    if (hasCode) {
        // SQLite's transaction holds the one write lock already; elsewhere the list's own lock.
        const QString lock = conn->dialect().writerLockSql(table);
        if (!lock.isEmpty() && !conn->Execute(lock)) return failed(conn);
        const bool exists =
            DBHelper::RecExists(conn, table, codeField + QLatin1Char('=') + StrHelper::SqlValue(code));
        // RecExists returns false both when the code is absent and when the look-up fails; a last
        // error that is set tells the two apart.
        if (!exists && !DBHelper::LastError().isEmpty()) return failed(conn);
        if (exists) {
            // A taken code ends the transaction with a rollback; if that rollback fails, the
            // result is Failed instead of CodeTaken.
            if (!conn->RollbackTrans()) return failed(conn);
            return AddResult::CodeTaken;
        }
    }
    // Fields and values are built side by side: codeField CODE, code A1, descrField DESCR,
    // description X and user 7 give "CODE,DESCR,MODUSER,SAVETOKEN" and "'A1','X',7,'<uuid>'".
    QString fields, values;
    if (hasCode) {
        fields += codeField + QLatin1Char(',');
        values += StrHelper::SqlValue(code) + QLatin1Char(',');
    }
    fields += descrField + QStringLiteral(",MODUSER");
    values += StrHelper::SqlValue(descr) + QLatin1Char(',') + QString::number(userId);
    // A token is made only where the column exists; without one, a lost commit cannot be settled
    // and ends as Failed.
    const QString token = hasToken ? QUuid::createUuid().toString(QUuid::WithoutBraces) : QString();
    if (hasToken) {
        fields += QLatin1Char(',') + QLatin1String(kToken);
        values += QLatin1Char(',') + StrHelper::SqlValue(token);
    }
    // A null result is taken as failure; otherwise it is the new entry's key, which is handed out
    // only after the commit succeeds.
    const QVariant added = DBHelper::InsertRec(conn, table, 0, QString(), fields, values, {});
    if (added.isNull()) return failed(conn);
    if (!conn->CommitTrans()) {
        // A failed commit has rolled back already; one whose answer was lost may have been written.
        if (!conn->InTransaction() && conn->CommitUncertain() && hasToken)
            return resolve(conn, table, token, pending, key);
        return failed(conn);
    }
    if (key) *key = added;
    return AddResult::Added;
}

// The recovered text stands on its own, while the lost and unknown texts follow
// Connection::LostText(); the unknown text asks the user to add again once the connection is back,
// and that run settles the token first.
QString RecoveredMessage() {
    return QStringLiteral(
        "Η σύνδεση με τη βάση δεδομένων χάθηκε πριν φτάσει η απάντηση της βάσης· η καταχώρηση "
        "βρέθηκε αποθηκευμένη: προστέθηκε.");
}

QString CommitLostMessage() {
    return Connection::LostText() +
           QStringLiteral(
               " Η καταχώρηση δεν προστέθηκε. Ό,τι πληκτρολογήσατε είναι ακόμη στα πεδία: πατήστε "
               "«Προσθήκη» για να την προσθέσετε.");
}

QString CommitUnknownMessage() {
    return Connection::LostText() +
           QStringLiteral(
               " Δεν είναι ακόμη γνωστό αν η καταχώρηση προστέθηκε. Ό,τι πληκτρολογήσατε είναι ακόμη "
               "στα πεδία: όταν η σύνδεση αποκατασταθεί, πατήστε «Προσθήκη»· θα ελεγχθεί πρώτα αν η "
               "καταχώρηση προστέθηκε, ώστε να μη γραφτεί δύο φορές.");
}

QString ChangeRecoveredMessage(bool deletion) {
    return QStringLiteral("Η σύνδεση με τη βάση δεδομένων χάθηκε πριν φτάσει η απάντηση της βάσης· ") +
           (deletion ? QStringLiteral("η καταχώρηση βρέθηκε διαγραμμένη: η διαγραφή έγινε.")
                     : QStringLiteral("η καταχώρηση βρέθηκε διορθωμένη: η διόρθωση έγινε."));
}

QString ChangeLostMessage(bool deletion) {
    return Connection::LostText() +
           (deletion ? QStringLiteral(" Η διαγραφή δεν έγινε· η καταχώρηση είναι ακόμη αποθηκευμένη: πατήστε "
                                      "«Διαγραφή» για να τη διαγράψετε.")
                     : QStringLiteral(" Η διόρθωση δεν έγινε. Ό,τι πληκτρολογήσατε είναι ακόμη στα πεδία: "
                                      "πατήστε «Διόρθωση» για να γίνει."));
}

QString ChangeUnknownMessage(bool deletion) {
    return Connection::LostText() +
           (deletion ? QStringLiteral(" Δεν είναι ακόμη γνωστό αν η διαγραφή έγινε. Όταν η σύνδεση "
                                      "αποκατασταθεί, πατήστε «Διαγραφή»· θα ελεγχθεί πρώτα αν η καταχώρηση "
                                      "διαγράφηκε.")
                     : QStringLiteral(" Δεν είναι ακόμη γνωστό αν η διόρθωση έγινε. Ό,τι πληκτρολογήσατε "
                                      "είναι ακόμη στα πεδία: όταν η σύνδεση αποκατασταθεί, πατήστε "
                                      "«Διόρθωση»· θα ελεγχθεί πρώτα αν η διόρθωση έγινε."));
}

// `entry` is quoted inside guillemets, and `stored` picks between the stored and the not-added
// wording.
QString EarlierAddMessage(bool stored, const QString& entry) {
    return QStringLiteral("Η προηγούμενη καταχώρηση «") + entry +
           (stored ? QStringLiteral("» βρέθηκε αποθηκευμένη: προστέθηκε.")
                   : QStringLiteral("» δεν είχε προστεθεί.")) +
           QStringLiteral(
               " Ό,τι πληκτρολογήσατε μετά είναι ακόμη στα πεδία: πατήστε «Προσθήκη» για να το "
               "προσθέσετε.");
}

QString EarlierAddUnknownMessage(const QString& entry) {
    return Connection::LostText() + QStringLiteral(" Δεν είναι ακόμη γνωστό αν η προηγούμενη καταχώρηση «") +
           entry +
           QStringLiteral(
               "» προστέθηκε. Ό,τι πληκτρολογήσατε μετά είναι ακόμη στα πεδία: όταν η σύνδεση "
               "αποκατασταθεί, πατήστε «Προσθήκη»· θα ελεγχθεί πρώτα τι έγινε με την "
               "προηγούμενη.");
}

}  // namespace LookupStore
