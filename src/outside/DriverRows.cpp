#include "DriverRows.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include "GreekFold.h"
#include "SqliteSupport.h"
#include "ValueArray.h"

namespace {

sqlite3_stmt* sqliteStatement(const QSqlQuery& q) {
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// A stored date's text without a heap copy when it is short ASCII, as dates are.
template <typename Parse>
auto parseStored(const unsigned char* text, int bytes, Parse parse) {
    char16_t buffer[64];
    bool ascii = bytes < 64;
    for (int i = 0; ascii && i < bytes; ++i) {
        ascii = text[i] < 0x80;
        buffer[i] = text[i];
    }
    if (!ascii) return parse(GreekFold::fromSqliteUtf8(reinterpret_cast<const char*>(text), bytes));
    return parse(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), bytes));
}

PGresult* pgResult(const QSqlQuery& q) {
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    // The driver names the type by the struct behind libpq's typedef.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_result*") != 0 && qstrcmp(handle.typeName(), "PGresult*") != 0))
        return nullptr;
    return *static_cast<PGresult* const*>(handle.constData());
}

// The types read here as the driver reads them (texts, ints, dates and times).
enum : unsigned {
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114
};

}  // namespace

DriverRows::DriverRows(QSqlQuery& query) : m_query(query) {
    m_columns = query.record().count();
    if (query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
        if (const PGresult* r = pgResult(query)) {
            m_pg = true;
            m_pgTypes.resize(m_columns);
            for (int i = 0; i < m_columns && i < PQnfields(r); ++i) m_pgTypes[i] = PQftype(r, i);
        }
    }
    m_stmt = sqliteStatement(query);
    if (m_pg || m_stmt) m_handleType = query.result()->handle().metaType();
    if (!m_stmt) return;
    // The driver stepped to the first row on exec (and reset the statement when there was none).
    m_onFirstRow = sqlite3_data_count(m_stmt) > 0;
    m_done = !m_onFirstRow;
    // The SQLite driver hands dates over as the stored text; the declared type says what was meant.
    m_dateKinds.fill(DateKind::None, m_columns);
    for (int i = 0; i < m_columns && i < sqlite3_column_count(m_stmt); ++i) {
        const QByteArray type = QByteArray(sqlite3_column_decltype(m_stmt, i)).toUpper();
        if (type.contains("TIME"))
            m_dateKinds[i] = DateKind::DateTime;
        else if (type.contains("DATE"))
            m_dateKinds[i] = DateKind::Date;
    }
}

const void* DriverRows::handle() const {
    // Asked for every row: comparing the type's name each time cost 3 % of a list's read.
    const QVariant h = m_query.result() ? m_query.result()->handle() : QVariant();
    return h.metaType() == m_handleType ? *static_cast<void* const*>(h.constData()) : nullptr;
}

bool DriverRows::next() {
    if (!m_stmt) {
        if (m_query.next()) return true;
        m_error = m_query.lastError();
        return false;
    }
    if (m_onFirstRow) {
        m_onFirstRow = false;
        return true;
    }
    if (m_done) return false;
    // A driver that closed its database (a reconnection) has finalized the statement.
    if (handle() != m_stmt) {
        m_done = true;
        m_error = QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                            QStringLiteral("the statement was closed"), QSqlError::ConnectionError);
        return false;
    }
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    m_done = true;
    if (rc != SQLITE_DONE) {
        // As the driver reports it: the specific reason comes with the reset.
        rc = sqlite3_reset(m_stmt);
        sqlite3* db = sqlite3_db_handle(m_stmt);
        m_error =
            QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                      QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::ConnectionError, QString::number(rc));
    }
    return false;
}

QVariant DriverRows::sqliteValue(int column) const {
    // The column's value once, then read through it: each sqlite3_column_* call looks the column
    // up again under the connection's mutex (a twentieth of a list's read). The statement is this
    // thread's, as Qt's connections are.
    sqlite3_value* v = sqlite3_column_value(m_stmt, column);
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_NULL:
            return {};
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        default:
            break;
    }
    // The text before its length: SQLite measures the value as text.
    const unsigned char* text = sqlite3_value_text(v);
    const int bytes = sqlite3_value_bytes(v);
    switch (m_dateKinds.at(column)) {
        case DateKind::Date: {
            const QDate d = parseStored(text, bytes, SqliteSupport::parseDate);
            if (d.isValid()) return d;
            break;
        }
        case DateKind::DateTime: {
            const QDateTime t = parseStored(text, bytes, SqliteSupport::parseDateTime);
            if (t.isValid()) return t;
            break;
        }
        case DateKind::None:
            break;
    }
    return GreekFold::fromSqliteUtf8(reinterpret_cast<const char*>(text), bytes);
}

QVariant DriverRows::pgValue(const pg_result* r, int at, int column) const {
    if (!r || column >= PQnfields(r) || at < 0 || at >= PQntuples(r))
        return m_query.isNull(column) ? QVariant() : m_query.value(column);
    if (PQgetisnull(r, at, column)) return {};
    const char* value = PQgetvalue(r, at, column);
    const int bytes = PQgetlength(r, at, column);
    switch (m_pgTypes.at(column)) {
        case kText:
        case kBpchar:
        case kVarchar:
            return QString::fromUtf8(value, bytes);
        case kInt2:
        case kInt4:
            return QVariant(atoi(value));
        case kDate: {
            // The server's ISO form, "yyyy-MM-dd" (other lengths: BC or a year past 9999), read by hand;
            // Qt's parser cost a twentieth of a list's read.
            const auto* text = reinterpret_cast<const unsigned char*>(value);
            if (bytes == 10)
                if (const QDate d = parseStored(text, bytes, SqliteSupport::parseDate); d.isValid()) return d;
            return parseStored(text, bytes,
                               [](const QString& t) { return QDate::fromString(t, Qt::ISODate); });
        }
        case kTimestamp: {
            // "yyyy-MM-dd HH:mm:ss" as the driver reads it, a local time; fractions and the rest
            // through the driver.
            if (bytes == 19)
                if (const QDateTime t = parseStored(reinterpret_cast<const unsigned char*>(value), bytes,
                                                    SqliteSupport::parseDateTime);
                    t.isValid())
                    return t;
            return m_query.value(column);
        }
        default:
            return m_query.value(column);
    }
}

void DriverRows::read(QVector<QVariant>& row) {
    // The row's previous values go; a slot holding nothing needs no destructor before it is made.
    row.resize(m_columns);
    QVariant* out = row.data();
    for (int i = 0; i < m_columns; ++i)
        if (out[i].isValid()) out[i] = QVariant();
    make(out);
}

void DriverRows::append(ValueArray& values) {
    make(values.room(m_columns));
    values.grown(m_columns);
}

void DriverRows::make(QVariant* out) {
    // Each value is made in its place: moving a temporary in cost a twelfth of a list's read.
    if (m_stmt) {
        for (int i = 0; i < m_columns; ++i) new (out + i) QVariant(sqliteValue(i));
        return;
    }
    if (m_pg) {
        // The driver streams a result of its own for every row: the current one is asked for.
        const auto* r = static_cast<const PGresult*>(handle());
        const int at = m_query.isForwardOnly() ? 0 : m_query.at();
        for (int i = 0; i < m_columns; ++i) new (out + i) QVariant(pgValue(r, at, i));
        return;
    }
    for (int i = 0; i < m_columns; ++i)
        new (out + i) QVariant(m_query.isNull(i) ? QVariant() : m_query.value(i));
}
