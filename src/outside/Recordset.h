#pragma once

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

#include "Connection.h"
#include "ValueArray.h"

class DriverRows;
class QSqlQuery;

// One statement read forward a row at a time, the values as Recordset gives them; nothing is
// kept. On PostgreSQL inside a transaction the driver buffers the result (the savepoint
// statements around it would drop a streamed one).
class RowStream {
public:
    RowStream();
    ~RowStream();
    // Runs the statement. On failure the error is pending and false is returned.
    bool Open(const QString& sql, const ConnectionPtr& conn);
    const QSqlRecord& Fields() const { return m_fields; }
    // The next row's values; false at the end, or when the read failed (the error is then pending).
    bool Next(QVector<QVariant>& row);
    // The same, the row's values added after those in `values`.
    bool Append(ValueArray& values);
    // Moves past the next row without reading its values; false as Next.
    bool Skip();
    bool IsOpen() const { return m_query != nullptr; }
    bool Failed() const { return m_failed; }
    void Close();

private:
    // To the next row; at the end (or a failure, reported) the query is let go.
    bool advance();

    ConnectionPtr m_conn;
    std::unique_ptr<QSqlQuery> m_query;
    std::unique_ptr<DriverRows> m_rows;  // reads m_query
    QSqlRecord m_fields;
    bool m_failed = false;
};

// A static, read-only record set: the rows of one statement, walked with a current row.
// NULL values come back as a null QVariant; date columns as QDate/QDateTime on every backend.
class Recordset {
public:
    // Runs the statement on the connection. On failure the set stays closed and the error is pending.
    bool Open(const QString& sql, const ConnectionPtr& conn);
    // Runs the same statement again; the current row moves to the first.
    bool Requery();
    void Close();
    // Opens the set over rows read elsewhere (a stream's), with the stream's fields: `values` holds
    // them one after the other, a value for each field.
    void SetRows(const QSqlRecord& fields, ValueArray values);
    bool IsOpen() const { return m_open; }
    QString Source() const { return m_sql; }
    ConnectionPtr ActiveConnection() const { return m_conn; }

    int RecordCount() const { return m_open ? int(m_count) : -1; }
    bool Eof() const { return !m_open || m_pos >= m_count; }
    bool Bof() const { return !m_open || m_pos < 0 || m_count == 0; }
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int rows);
    // 1-based position of the current row; 0 when there is none.
    int AbsolutePosition() const;
    void SetAbsolutePosition(int position);

    int FieldCount() const { return m_fields.count(); }
    QString FieldName(int index) const;
    int FieldIndex(const QString& name) const;  // case-insensitive; -1 when absent
    QVariant Value(int index) const;
    QVariant Value(const QString& name) const;
    QVariant ValueAt(int row, int column) const;  // 0-based, for grid models
    const QSqlRecord& Fields() const { return m_fields; }

    // Moves to the next row (from the current one, after skipping `skip` rows) meeting a criterion
    // "FIELD = value", "FIELD > value" ... (value a number or a quoted text); Eof/Bof when none.
    bool Find(const QString& criteria, int skip = 0, bool forward = true);

private:
    bool load();

    ConnectionPtr m_conn;
    QString m_sql;
    QSqlRecord m_fields;
    // The rows one after the other, m_width values each: one allocation for them all rather than
    // one for every row.
    ValueArray m_values;
    qsizetype m_count = 0;
    int m_width = 0;
    const QVariant& at(qsizetype row, int column) const { return m_values.at(row * m_width + column); }
    qsizetype m_pos = 0;
    bool m_open = false;
};
