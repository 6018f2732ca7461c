#pragma once

#include <QMetaType>
#include <QSqlError>
#include <QVariant>
#include <QVector>

class QSqlQuery;
class ValueArray;
struct sqlite3_stmt;
struct pg_result;

// The rows of an executed query, read forward, the values as Recordset gives them (NULL as a null
// QVariant, SQLite's date columns as QDate/QDateTime). On SQLite the values come straight from the
// driver's statement: the driver would turn every text into UTF-16 in SQLite's memory and then
// copy it into a QString, and hand every row over as a list of QVariants; here each value is made
// once, in place. On PostgreSQL texts and whole numbers come straight from the driver's result,
// made as the driver makes them; other types, and other drivers, are read through the query.
class DriverRows {
public:
    // The query must be executed and not yet moved; it must outlive the reader.
    explicit DriverRows(QSqlQuery& query);
    // Moves to the next row; false at the end or when the read failed (error() then tells).
    bool next();
    // The current row's values; `row` is resized to the columns.
    void read(QVector<QVariant>& row);
    // The current row's values added after those in `values`, each made in its place.
    void append(ValueArray& values);
    int columns() const { return m_columns; }
    const QSqlError& error() const { return m_error; }

private:
    enum class DateKind : char { None, Date, DateTime };
    QVariant sqliteValue(int column) const;
    QVariant pgValue(const pg_result* result, int row, int column) const;
    // The driver's handle of its statement or result, when of the type recognised at the start.
    const void* handle() const;
    // Makes the current row's values in out[0] .. out[columns() - 1], which hold nothing yet.
    void make(QVariant* out);

    QSqlQuery& m_query;
    QMetaType m_handleType;  // of the driver's handle; checked by name once
    sqlite3_stmt* m_stmt = nullptr;
    bool m_pg = false;            // the PostgreSQL driver: its result's values are read directly
    QVector<unsigned> m_pgTypes;  // per column, the type's oid
    bool m_onFirstRow = false;    // the driver already stepped to it
    bool m_done = false;
    int m_columns = 0;
    QVector<DateKind> m_dateKinds;
    QSqlError m_error;
};
