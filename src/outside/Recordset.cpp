/*
 * Runs a statement and keeps its rows in one flat ValueArray, then walks them with a current-row
 * index. RowStream executes the statement on the connection's QSqlQuery and hands rows out through
 * DriverRows. It lets the query go at the end or after a failed read, and records that failure.
 * Recordset::load drains a stream with Append, counting rows. m_pos runs from -1 (before the first
 * row) to m_count (past the last), and Eof, Bof and Find all read it.
 */
#include "Recordset.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <algorithm>

#include "DriverRows.h"
#include "Err.h"
#include "GreekFold.h"
#include "SqliteSupport.h"

namespace {

// One side of a Find criterion, read as the criterion's literal was written.
QVariant criterionValue(const QString& text) {
    // Quoted text has its doubled quotes undone ("'O''Neil'" gives O'Neil). A #…# literal that
    // neither date form parses becomes a null QVariant, which Find then never matches.
    const QString v = text.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
        return v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (v.size() >= 2 && v.startsWith(QLatin1Char('#')) && v.endsWith(QLatin1Char('#'))) {
        const QString d = v.mid(1, v.size() - 2);
        QDateTime t = SqliteSupport::parseDateTime(d);
        if (!t.isValid()) t = QDateTime::fromString(d, QStringLiteral("dd/MM/yyyy"));
        return t.isValid() ? QVariant(t) : QVariant();
    }
    // "12" becomes the double 12; "12a" fails and stays text.
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (ok) return n;
    return v;
}

// The wanted value's type picks the comparison. With a number, a field that isn't numeric converts
// to 0.
int compareValues(const QVariant& field, const QVariant& wanted) {
    switch (wanted.metaType().id()) {
        case QMetaType::Double: {
            const double f = field.toDouble(), w = wanted.toDouble();
            return f < w ? -1 : (f > w ? 1 : 0);
        }
        case QMetaType::QDateTime: {
            // A date-only field is taken at midnight so it can compare with a date-time.
            const QDateTime f = field.metaType().id() == QMetaType::QDate
                                    ? QDateTime(field.toDate(), QTime(0, 0))
                                    : field.toDateTime();
            const QDateTime w = wanted.toDateTime();
            return f < w ? -1 : (f > w ? 1 : 0);
        }
        default:
            // Folded comparison, so case and Greek accents are ignored.
            return GreekFold::compare(field.toString(), wanted.toString());
    }
}

}  // namespace

bool Recordset::Open(const QString& sql, const ConnectionPtr& conn) {
    // Close does not clear m_conn or m_sql, so they are set even when the connection is missing.
    Close();
    m_conn = conn;
    m_sql = sql;
    if (!conn) {
        Err().Raise(ErrNo::ObjectNotSet, QStringLiteral("Recordset"),
                    QStringLiteral("The connection is not set."));
        return false;
    }
    return load();
}

bool Recordset::Requery() {
    if (!m_conn) {
        Err().Raise(ErrNo::ObjectNotSet, QStringLiteral("Recordset"),
                    QStringLiteral("The connection is not set."));
        return false;
    }
    // Because Close keeps m_conn and m_sql, load reruns the same statement.
    Close();
    return load();
}

RowStream::RowStream() = default;
RowStream::~RowStream() = default;

bool RowStream::Open(const QString& sql, const ConnectionPtr& conn) {
    Close();
    m_conn = conn;
    if (!conn) {
        Err().Raise(ErrNo::ObjectNotSet, QStringLiteral("Recordset"),
                    QStringLiteral("The connection is not set."));
        // Comma expression: it marks the stream failed and returns false.
        return m_failed = true, false;
    }
    if (!conn->IsOpen()) {
        conn->fail(ErrNo::DbNotOpen, QStringLiteral("Operation is not allowed when the object is closed."));
        return m_failed = true, false;
    }
    const bool sqlite = conn->backend() == Backend::SQLite;
    m_query = std::make_unique<QSqlQuery>(conn->database());
    // The PostgreSQL driver streams forward-only results and drops them when the connection
    // runs another statement: inside a transaction the savepoint statements around this one
    // would, so there the result is buffered. Outside, nothing runs before it is read whole,
    // and streaming spares the driver its own copy of every value (a fifth of a list's time).
    m_query->setForwardOnly(sqlite || !conn->InTransaction());
    // The dialect rewrites a leading "select top n" into a LIMIT for the backends that need it.
    if (!conn->exec(*m_query, conn->dialect().adapt(sql))) {
        conn->fail(ErrNo::DbCommandFailed, Connection::DescribeError(m_query->lastError()));
        m_query.reset();
        return m_failed = true, false;
    }
    // The field record is taken before any row is read.
    m_fields = m_query->record();
    m_rows = std::make_unique<DriverRows>(*m_query);
    return true;
}

bool RowStream::Next(QVector<QVariant>& row) {
    if (!advance()) return false;
    m_rows->read(row);
    return true;
}

bool RowStream::Append(ValueArray& values) {
    if (!advance()) return false;
    m_rows->append(values);
    return true;
}

bool RowStream::Skip() {
    return advance();
}

// The end of the rows and a failed read both show as next() false; only a valid error sets
// m_failed, which is how Failed tells them apart. With the query released, later calls return
// false at once.
bool RowStream::advance() {
    if (!m_query) return false;
    if (m_rows->next()) return true;
    if (m_rows->error().isValid()) {
        m_conn->fail(ErrNo::DbCommandFailed, Connection::DescribeError(m_rows->error()));
        m_failed = true;
    }
    m_rows.reset();
    m_query.reset();
    return false;
}

void RowStream::Close() {
    m_rows.reset();
    m_query.reset();
    m_fields.clear();
    m_failed = false;
}

bool Recordset::load() {
    {
        // The stream is scoped so its query is released before the set counts as open.
        RowStream stream;
        if (!stream.Open(m_sql, m_conn)) return false;
        m_fields = stream.Fields();
        m_width = m_fields.count();
        while (stream.Append(m_values)) ++m_count;
        // A read that fails partway drops the rows already gathered.
        if (stream.Failed()) {
            Close();
            return false;
        }
    }
    m_pos = 0;
    m_open = true;
    return true;
}

void Recordset::SetRows(const QSqlRecord& fields, ValueArray values) {
    Close();
    m_fields = fields;
    m_width = fields.count();
    m_values = std::move(values);
    // For example, 10 values at width 5 give 2 rows; a leftover partial row is ignored, and a
    // width of 0 gives no rows.
    m_count = m_width > 0 ? m_values.size() / m_width : 0;
    m_open = true;
}

void Recordset::Close() {
    m_open = false;
    m_values.clear();
    m_count = 0;
    m_width = 0;
    m_fields.clear();
    m_pos = 0;
}

void Recordset::MoveFirst() {
    m_pos = 0;
}

void Recordset::MoveLast() {
    // On an empty set m_pos is 0, which equals m_count, so both Eof and Bof hold.
    m_pos = m_count == 0 ? 0 : m_count - 1;
}

void Recordset::MoveNext() {
    // MoveNext stops at m_count (Eof) and MovePrevious stops at -1 (Bof).
    if (m_pos < m_count) ++m_pos;
}

void Recordset::MovePrevious() {
    if (m_pos >= 0) --m_pos;
}

void Recordset::Move(int rows) {
    // For example, position 3 moved by -10 clamps to -1 (Bof).
    m_pos = std::clamp<qsizetype>(m_pos + rows, -1, m_count);
}

int Recordset::AbsolutePosition() const {
    return m_open && m_pos >= 0 && m_pos < m_count ? int(m_pos) + 1 : 0;
}

void Recordset::SetAbsolutePosition(int position) {
    // A position out of range leaves the current row where it is.
    if (position >= 1 && position <= m_count) m_pos = position - 1;
}

QString Recordset::FieldName(int index) const {
    return m_fields.fieldName(index);
}

int Recordset::FieldIndex(const QString& name) const {
    return m_fields.indexOf(name);
}

QVariant Recordset::Value(int index) const {
    // A null QVariant is returned off the rows, and for an unknown name, since FieldIndex gives
    // -1.
    if (!m_open || m_pos < 0 || m_pos >= m_count || index < 0 || index >= m_width) return {};
    return at(m_pos, index);
}

QVariant Recordset::Value(const QString& name) const {
    return Value(FieldIndex(name));
}

QVariant Recordset::ValueAt(int row, int column) const {
    if (row < 0 || row >= m_count || column < 0 || column >= m_width) return {};
    return at(row, column);
}

bool Recordset::Find(const QString& criteria, int skip, bool forward) {
    // The pattern is an optional-bracketed name of word characters and dots, then an operator,
    // with the rest taken as the value.
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\[?([\\w.]+)\\]?\\s*(<=|>=|<>|=|<|>|like\\b)\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(criteria);
    const int column = m.hasMatch() ? FieldIndex(m.captured(1)) : -1;
    if (!m_open || column < 0) {
        Err().Raise(ErrNo::InvalidUse, QStringLiteral("Recordset"),
                    QStringLiteral("Invalid criterion for Find: %1").arg(criteria));
        return false;
    }
    const QString op = m.captured(2).toLower();
    const QVariant wanted = criterionValue(m.captured(3));
    QString pattern;
    // A "*" wildcard is turned into "%". pattern stays null for every other operator.
    if (op == QLatin1String("like")) pattern = wanted.toString().replace(QLatin1Char('*'), QLatin1Char('%'));

    const auto matches = [&](const QVariant& field) {
        // A null on either side never matches.
        if (field.isNull() || wanted.isNull()) return false;
        if (!pattern.isNull()) return GreekFold::likeMatch(pattern, field.toString());
        const int c = compareValues(field, wanted);
        if (op == QLatin1String("=")) return c == 0;
        if (op == QLatin1String("<>")) return c != 0;
        if (op == QLatin1String("<")) return c < 0;
        if (op == QLatin1String(">")) return c > 0;
        if (op == QLatin1String("<=")) return c <= 0;
        return c >= 0;
    };
    const qsizetype step = forward ? 1 : -1;
    // Scanning starts skip steps away. With skip 0 the current row is tested first; from row 2
    // with skip 1 going forward, it starts at row 3.
    for (qsizetype i = m_pos + step * skip; i >= 0 && i < m_count; i += step) {
        if (matches(at(i, column))) {
            m_pos = i;
            return true;
        }
    }
    // With no match the position is left at Eof going forward, or at Bof going backward.
    m_pos = forward ? m_count : -1;
    return false;
}
