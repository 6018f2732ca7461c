/*
 * Builds a register's schema and first rows inside one transaction on an open SQLite or PostgreSQL
 * connection. Writer wraps the connection: it runs statements, reads single values and keeps the
 * error text of the last failure together with the head of its statement. Create checks the
 * connection, opens the transaction, then runs the dialect's support objects, the schema objects
 * and seed in that order. It rolls everything back at the first failure and commits only when all
 * of them succeed. UseWal is called separately and switches an SQLite database to write-ahead
 * logging.
 */
#include "RegisterSchema.h"

#include "DBHelper.h"
#include "PswFormat.h"
#include "Recordset.h"
#include "RegisterSchemaSql.h"
#include "Rights.h"

namespace {

// Accepts a null error pointer and always returns false, so callers can return its result
// directly.
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// The first line of a statement, to say which one failed.
QString head(const QString& sql) {
    // Only the first line is kept. A first line of 120 characters becomes its first 90 characters
    // followed by " ...".
    const QString line = sql.section(QLatin1Char('\n'), 0, 0);
    return line.size() > 90 ? line.left(90) + QStringLiteral(" ...") : line;
}

// m_error is set only on failure, so after any false or null result, error() gives the text of
// that failure.
class Writer {
public:
    explicit Writer(const ConnectionPtr& conn) : m_conn(conn) {}

    bool run(const QString& sql) {
        if (m_conn->Execute(sql)) return true;
        m_error = m_conn->LastErrorText() + QStringLiteral("\nStatement: ") + head(sql);
        return false;
    }
    bool runAll(const QStringList& statements) {
        for (const QString& sql : statements)
            if (!run(sql)) return false;
        return true;
    }
    QVariant value(const QString& sql) {
        Recordset rs;
        // A null QVariant comes back both when the query fails and when it returns no row; callers
        // treat null as failure.
        if (rs.Open(sql, m_conn) && !rs.Eof()) return rs.Value(0);
        m_error = m_conn->LastErrorText() + QStringLiteral("\nStatement: ") + head(sql);
        return {};
    }
    // Quoting is left to the connection's dialect, so the same code writes valid literals for both
    // backends.
    QString lit(const QString& text) const { return m_conn->dialect().textLiteral(text); }
    QString error() const { return m_error; }
    QVariant serverDate() {
        const QVariant day = DBHelper::ServerDate(m_conn);
        if (day.isNull()) m_error = m_conn->LastErrorText() + QStringLiteral("\nReading the server's date");
        return day;
    }

private:
    ConnectionPtr m_conn;
    QString m_error;
};

bool seed(Writer& w, const RegisterSchema::Options& options) {
    // The two groups get the fixed ids 1 and 2; the supervisor is later put in group 1.
    if (!w.run(QStringLiteral("INSERT INTO L_USER_GROUPS (USER_GROUP_ID, USER_GROUP_DESCR, USER_GROUP_FLAG)"
                              " VALUES (1, %1, 0)")
                   .arg(w.lit(QStringLiteral("Διαχειριστές")))) ||
        !w.run(QStringLiteral("INSERT INTO L_USER_GROUPS (USER_GROUP_ID, USER_GROUP_DESCR, USER_GROUP_FLAG)"
                              " VALUES (2, %1, 0)")
                   .arg(w.lit(QStringLiteral("Χρήστες")))))
        return false;

    // Stays 0 when no supervisor is named, so the sample rows and the PARAM rows then carry
    // MODUSER 0.
    qint64 supervisorId = 0;
    if (!options.supervisorName.isEmpty()) {
        // Passwords are compared upper-cased; the password dialog stores them so too.
        const QString stored =
            PswFormat::Store(options.supervisorPassword.toUpper(), PswFormat::NewKeyCode());
        // Joined, not chained through arg(): a "%3" in the name must stay as typed.
        const QString lastName =
            options.supervisorLastName.isEmpty() ? QStringLiteral("NULL") : w.lit(options.supervisorLastName);
        // The users window requires an expiry date: the one it gives a new user, the server's
        // date plus 30 days. Its life of 0 days keeps the log-in from ever asking for a change.
        const QVariant today = w.serverDate();
        // A failed date read leaves its message in the writer, so the return here still reports
        // why.
        if (today.isNull()) return false;
        if (!w.run(QStringLiteral(
                       "INSERT INTO USERS (U_NAME, U_PSW, U_AUTH, USER_GROUP_ID, U_EXP_DATE, U_EXP_DAYS, "
                       "MODUSER, U_LNAME) VALUES (") +
                   w.lit(options.supervisorName) + QStringLiteral(", ") + w.lit(stored) +
                   QStringLiteral(", ") + QString::number(RegisterSchema::SupervisorRights()) +
                   QStringLiteral(", 1, ") + DBHelper::DateToSQL(today.toDate().addDays(30)) +
                   QStringLiteral(", 0, 0, ") + lastName + u')'))
            return false;
        // The new user's id is read back as the largest USER_ID in the table.
        const QVariant id = w.value(QStringLiteral("SELECT max(USER_ID) FROM USERS"));
        if (id.isNull()) return false;
        supervisorId = id.toLongLong();
        // MODUSER was inserted as 0 because the id was not yet known; "%1" appears twice and arg()
        // fills both places with the same id.
        if (!w.run(QStringLiteral("UPDATE USERS SET MODUSER = %1 WHERE USER_ID = %1").arg(supervisorId)))
            return false;
    }

    // A demonstration register can take a first entry at once; a real one starts empty.
    if (options.demoSamples) {
        const QList<std::tuple<const char*, const char*, const char*>> samples{
            {"L_TMHMATA", "ΓΡΑΜ", "Γραμματεία"}, {"L_TMHMATA", "ΛΟΓ", "Λογιστήριο"},
            {"L_TMHMATA", "ΠΡΟΜ", "Προμήθειες"}, {"L_TMHMATA", "ΤΕΧΝ", "Τεχνική Υπηρεσία"},
            {"L_TYPOI", "ΕΓΓ", "Έγγραφο"},       {"L_TYPOI", "ΑΙΤ", "Αίτηση"},
            {"L_TYPOI", "ΔΙΑΒ", "Διαβιβαστικό"}, {"L_TYPOI", "EMAIL", "Ηλεκτρονικό μήνυμα"},
        };
        // Table names come from this fixed list, so they are put in unquoted; codes and
        // descriptions are decoded from UTF-8 and passed through lit().
        for (const auto& [table, code, descr] : samples)
            if (!w.run(QStringLiteral("INSERT INTO %1 (CODE, DESCR, MODUSER) VALUES (%2, %3, %4)")
                           .arg(QLatin1String(table), w.lit(QString::fromUtf8(code)),
                                w.lit(QString::fromUtf8(descr)))
                           .arg(supervisorId)))
                return false;
    }

    // The statement is joined rather than built with arg(), so a "%" in a value such as the
    // documents folder stays as it was typed.
    const auto param = [&](const QString& code, const QString& value) {
        return w.run(QStringLiteral("INSERT INTO PARAM (PCODE, PVAL, MODUSER) VALUES (") + w.lit(code) +
                     QStringLiteral(", ") + w.lit(value) + QStringLiteral(", ") + QString::number(supervisorId) +
                     u')');
    };
    // PCHK is always written; PFOLD is written only when a documents folder is given.
    if (!param(QStringLiteral("PCHK"), QString::number(options.passwordWarningDays))) return false;
    if (!options.docsFolder.isEmpty() && !param(QStringLiteral("PFOLD"), options.docsFolder)) return false;
    return true;
}

}  // namespace

namespace RegisterSchema {

// Refuses a connection already inside a transaction, so that the rollback on failure covers only
// the statements run here.
bool Create(const ConnectionPtr& conn, const Options& options, QString* error) {
    if (!conn || !conn->IsOpen()) return fail(error, QStringLiteral("The database connection is not open."));
    if (conn->backend() == Backend::SqlServer)
        return fail(error, QStringLiteral("The register schema is made for SQLite and PostgreSQL only."));
    if (conn->InTransaction())
        return fail(error, QStringLiteral("The connection is already inside a transaction."));
    if (!conn->BeginTrans()) return fail(error, conn->LastErrorText());

    // Both backends roll DDL back with the transaction, so a failure leaves the database as it was.
    Writer w(conn);
    // The support objects may exist already; their "already exists" notices are no news here.
    const bool quiet = conn->backend() != Backend::PostgreSQL ||
                       w.run(QStringLiteral("SET LOCAL client_min_messages = warning"));
    // Short-circuits in order: if the support objects fail, neither the schema objects nor seed
    // are run.
    const bool made = quiet && w.runAll(conn->dialect().supportObjectsSql()) &&
                      w.runAll(RegisterSchemaSql::Objects(conn->backend(), options.preUpgrade)) &&
                      seed(w, options);
    if (!made) {
        // The rollback comes first, and the message is then taken from the writer, which holds the
        // failing statement.
        conn->RollbackTrans();
        return fail(error, w.error());
    }
    if (!conn->CommitTrans()) return fail(error, conn->LastErrorText());
    return true;
}

bool UseWal(const ConnectionPtr& conn, QString* error) {
    if (!conn || !conn->IsOpen()) return fail(error, QStringLiteral("The database connection is not open."));
    // Every backend other than SQLite succeeds here without running anything.
    if (conn->backend() != Backend::SQLite) return true;
    Recordset rs;
    if (!rs.Open(QStringLiteral("PRAGMA journal_mode = WAL"), conn))
        return fail(error, conn->LastErrorText());
    const QString mode = rs.Eof() ? QString() : rs.Value(0).toString();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return fail(error, QStringLiteral("SQLite kept the journal mode \"%1\".").arg(mode));
    return true;
}

// The supervisor's rights are the OR of these Rights flags, and the result is stored as the number
// in U_AUTH.
long SupervisorRights() {
    using namespace Rights;
    return Supervisor | ProtocolRead | ProtocolEdit | ProtocolEditIncoming | ProtocolDelete | Departments |
           DocTypes | Senders | Recipients | Places | Persons | Phrases | ExportReports;
}

}  // namespace RegisterSchema
