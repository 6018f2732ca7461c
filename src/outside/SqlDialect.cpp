#include "SqlDialect.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "Connection.h"
#include "GreekFold.h"
#include "SqliteSupport.h"
#include "SqliteTextIndex.h"

const QStringList& PgFoldedColumns() {
    static const QStringList columns{QStringLiteral("APO"),           QStringLiteral("PROT_EIS"),
                                     QStringLiteral("SYSXETIZOMENA"), QStringLiteral("ARMODIOS_A"),
                                     QStringLiteral("ARMODIOS"),      QStringLiteral("PROS"),
                                     QStringLiteral("KOINOP"),        QStringLiteral("PARATHR"),
                                     QStringLiteral("THEMA"),         QStringLiteral("THEMA_EX")};
    return columns;
}

QString PgFoldedColumn(const QString& column) {
    for (const QString& c : PgFoldedColumns())
        if (c.compare(column, Qt::CaseInsensitive) == 0) return c + QStringLiteral("_FOLD");
    return {};
}

QStringList PgFoldedColumnsSql(const QStringList& columns) {
    if (columns.isEmpty()) return {};
    QStringList add, out;
    for (const QString& c : columns)
        add << QStringLiteral(
                   "ADD COLUMN %1 text GENERATED ALWAYS AS (public.greek_fold(%2 COLLATE \"default\"))"
                   " STORED")
                   .arg(PgFoldedColumn(c), c);
    out << QStringLiteral("ALTER TABLE PROTOCOL ") + add.join(QStringLiteral(", "));
    for (const QString& c : columns) {
        const QString folded = PgFoldedColumn(c);
        out << QStringLiteral("DROP INDEX IF EXISTS IX_PROTOCOL_%1").arg(folded)
            << QStringLiteral("CREATE INDEX IX_PROTOCOL_%1 ON PROTOCOL USING gin (%1 public.gin_trgm_ops)")
                   .arg(folded);
    }
    out << QStringLiteral("CREATE INDEX IF NOT EXISTS IX_PROTOCOL_PROT_AA ON PROTOCOL (PROT_AA)");
    return out;
}

QString PgGramsIndex(const QString& column) {
    return QStringLiteral("IX_PROTOCOL_%1_GRAMS").arg(column);
}

// The characters and the pairs of neighbours, repeats kept (the index keeps each once): a third of
// the time of the distinct substrings by generate_series, for the rows a walk in the list's order
// tests against it.
QString PgGramsFunctionSql() {
    return QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.greek_grams(text) RETURNS text[]"
        " LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$"
        " SELECT c || ARRAY(SELECT a || b FROM unnest(c[1:cardinality(c) - 1], c[2:]) t(a, b))"
        " FROM string_to_array($1, NULL) c $$");
}

QStringList PgGramsIndexesSql(const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns)
        out << QStringLiteral("CREATE INDEX %1 ON PROTOCOL USING gin (public.greek_grams(%2))")
                   .arg(PgGramsIndex(c), PgFoldedColumn(c));
    return out;
}

bool LiteralText(const QString& literal, QString* text) {
    if (literal.size() < 2 || !literal.startsWith(u'\'') || !literal.endsWith(u'\'')) return false;
    const QString inner = literal.mid(1, literal.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) != u'\'') continue;
        if (i + 1 >= inner.size() || inner.at(i + 1) != u'\'') return false;
        ++i;
    }
    *text = QString(inner).replace(QStringLiteral("''"), QStringLiteral("'"));
    return true;
}

const QStringList& PickerTables() {
    static const QStringList tables{QStringLiteral("L_APO"), QStringLiteral("L_PROS"),
                                    QStringLiteral("L_TOPOS"), QStringLiteral("L_ARMODIOS"),
                                    QStringLiteral("L_PHRASES")};
    return tables;
}

QStringList PgPickerIndexesSql(const QString& table) {
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_DESCR_FOLD ON %1"
                       " (public.greek_fold(DESCR COLLATE \"default\") text_pattern_ops) INCLUDE (DESCR, ID)")
            .arg(table),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_DESCR ON %1 (DESCR) INCLUDE (ID)").arg(table)};
}

namespace {

SqlDialect::ColumnProbe g_foldsProbe;
SqlDialect::ValueProbe g_valueProbe;
std::optional<QStringList> g_foldsColumns;
std::optional<QStringList> g_gramsIndexes;

// The stored fold of `column` when the connected register has it; without a connection to ask
// (statements only written, not run) every fold counts as there.
QString storedFold(const QString& column) {
    const QString folded = PgFoldedColumn(column);
    if (folded.isEmpty() || !g_foldsProbe) return folded;
    if (!g_foldsColumns) g_foldsColumns = g_foldsProbe();
    if (!g_foldsColumns) return {};
    return g_foldsColumns->contains(folded, Qt::CaseInsensitive) ? folded : QString();
}

const QString kEscapeClause = QStringLiteral(" ESCAPE '!'");

// True when the connected register has the grams index of `column` (asked once a connection).
bool hasGramsIndex(const QString& column) {
    if (!g_gramsIndexes) {
        const std::optional<QVariant> names = g_valueProbe(QStringLiteral(
            "SELECT coalesce(string_agg(upper(c.relname), ' '), '') FROM pg_index i"
            " JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = to_regclass('protocol') AND i.indisvalid"));
        // None at all: the register is not made yet; ask again later.
        if (!names || names->toString().isEmpty()) return false;
        g_gramsIndexes = names->toString().split(u' ', Qt::SkipEmptyParts);
    }
    return g_gramsIndexes->contains(PgGramsIndex(column).toUpper());
}

// A gram in this share of the entries or more is left to the LIKE: a walk in the list's order finds
// a screen of it at once, and testing each row it passes against the grams costs more than the LIKE
// (a whole list of "ση", in 52 % of 1,000,000 subjects: 0.45 s against 0.1 s).
constexpr double kCommonGram = 0.01;

// True when the table's figures (ANALYZE) count the folded piece among the common grams of the
// column; a register without figures has none.
bool commonGram(const QString& column, const QString& foldedPiece) {
    const std::optional<QVariant> share = g_valueProbe(
        QStringLiteral("SELECT coalesce(max(t.f), 0) FROM pg_stats s, unnest(s.most_common_elems::text::text[],"
                       " s.most_common_elem_freqs) t(e, f) WHERE s.schemaname = current_schema()"
                       " AND s.tablename = lower('%1') AND t.e = %2")
            .arg(PgGramsIndex(column), foldedPiece));
    return share && share->toDouble() >= kCommonGram;
}

// A piece that the server folds into nothing the LIKE reads as a wildcard or its escape: ASCII,
// which the fold leaves alone, and letters, digits, marks and spaces ("¡" folds into "!").
bool foldsPlainly(const QString& piece) {
    for (const QChar c : piece)
        if (c.unicode() >= 0x80 && !c.isLetterOrNumber() && !c.isMark() && !c.isSpace()) return false;
    return true;
}

// The text index's terms for a short piece; the connection's list of them is made at first use
// (again after a rolled back transaction took it away).
QString shortPieceTerms(const QString& column, const QString& piece) {
    const QString sql = SqliteTextIndex::TermsSql(column, piece);
    std::optional<QVariant> terms = g_valueProbe(sql);
    if (!terms) {
        g_valueProbe(SqliteTextIndex::TermsTableSql());
        terms = g_valueProbe(sql);
    }
    return terms ? terms->toString() : QString();
}

class SqliteDialect final : public SqlDialect {
public:
    Backend backend() const override { return Backend::SQLite; }
    QString name() const override { return QStringLiteral("SQLite"); }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    // LIKE itself is replaced on every connection by the Greek-insensitive one.
    QString like(const QString& column, const QString& patternLiteral) const override {
        return column + QStringLiteral(" LIKE ") + patternLiteral + kEscapeClause;
    }
    // Narrowed down by the text index only when it hands over few entries: for a word in many, the
    // list's own order finds a screen's worth at once, and looking up every match would not.
    QString searchLike(const QString& column, const QString& patternLiteral) const override {
        const QString plain = like(column, patternLiteral);
        const qsizetype dot = column.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0 || !g_valueProbe) return plain;
        const QString match =
            SqliteTextIndex::MatchQuery(column.mid(dot + 1).trimmed(), patternLiteral, u'!', shortPieceTerms);
        if (match.isEmpty()) return plain;
        const std::optional<QVariant> found = g_valueProbe(SqliteTextIndex::CountSql(match));
        if (!found || found->toLongLong() >= SqliteTextIndex::kMostMatches) return plain;
        return QLatin1Char('(') + plain + QStringLiteral(" AND ") +
               SqliteTextIndex::KeyCondition(column.left(dot + 1) + QStringLiteral("ID"), match) +
               QLatin1Char(')');
    }
    QString serverNowSql() const override { return QStringLiteral("SELECT getdate()"); }

    bool prepare(QSqlDatabase& db, QString* error) const override {
        const QVariant handle = db.driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
            *error = QStringLiteral("The SQLite driver gave no database handle.");
            return false;
        }
        sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
        if (!raw) {
            *error = QStringLiteral("The SQLite database is not open.");
            return false;
        }
        if (SqliteSupport::registerFunctions(raw) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(raw));
            return false;
        }
        QSqlQuery q(db);
        // Reading the schema also proves that the file is a database at all.
        if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")) ||
            !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            *error = Connection::DescribeError(q.lastError());
            return false;
        }
        if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next() && q.value(0).toInt() == 0)
            sqlite3_busy_timeout(raw, 30000);
        return true;
    }
};

class PostgresDialect final : public SqlDialect {
public:
    Backend backend() const override { return Backend::PostgreSQL; }
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QString driverName() const override { return QStringLiteral("QPSQL"); }

    // A column with a nondeterministic collation cannot take LIKE: fold under the default collation,
    // or take the register's stored fold of it.
    QString like(const QString& column, const QString& patternLiteral) const override {
        const QString fold = QString::fromLatin1(kPgFoldFunction);
        const QString pattern = fold + QLatin1Char('(') + patternLiteral + QLatin1Char(')') + kEscapeClause;
        const qsizetype dot = column.lastIndexOf(QLatin1Char('.'));
        const QString stored = storedFold(column.mid(dot + 1).trimmed());
        if (!stored.isEmpty()) return column.left(dot + 1) + stored + QStringLiteral(" LIKE ") + pattern;
        return fold + QLatin1Char('(') + column + QStringLiteral(" COLLATE \"default\") LIKE ") + pattern;
    }
    // The trigram indexes cannot serve a piece of one or two characters: the grams index narrows
    // such a search down to the entries holding each short piece (folded by the server, as the
    // stored fold is), and the LIKE still decides.
    QString searchLike(const QString& column, const QString& patternLiteral) const override {
        const QString plain = like(column, patternLiteral);
        const qsizetype dot = column.lastIndexOf(QLatin1Char('.'));
        QString pattern;
        if (dot <= 0 || !g_valueProbe || !LiteralText(patternLiteral, &pattern)) return plain;
        const QString name = column.mid(dot + 1).trimmed();
        const QString stored = storedFold(name);
        if (stored.isEmpty() || !hasGramsIndex(name)) return plain;
        QStringList grams;
        for (const QString& piece : GreekFold::likePieces(pattern, u'!')) {
            const qsizetype length = GreekFold::characters(GreekFold::fold(piece));
            if (length == 0 || length > 2 || !foldsPlainly(piece)) continue;
            const QString folded = QStringLiteral("public.greek_fold(") + textLiteral(piece) + QLatin1Char(')');
            if (commonGram(name, folded)) continue;
            // The piece itself is the key; the rare fold longer than two characters ("æ": "ae") asks for
            // all its grams, and one folded away for none.
            grams << QStringLiteral("CASE WHEN length(%1) IN (1, 2) THEN ARRAY[%1] ELSE public.greek_grams(%1) END")
                         .arg(folded);
        }
        grams.removeDuplicates();
        if (grams.isEmpty()) return plain;
        return QLatin1Char('(') + plain + QStringLiteral(" AND public.greek_grams(") + column.left(dot + 1) + stored +
               QStringLiteral(") @> (") + grams.join(QStringLiteral(" || ")) + QStringLiteral("))");
    }
    QString serverNowSql() const override { return QStringLiteral("SELECT LOCALTIMESTAMP(0)"); }
    QString nullsFirst() const override { return QStringLiteral(" NULLS FIRST"); }
    // One key of the advisory locks' one-number space (the register's numbering uses the two-number one).
    QString writerLockSql(const QString& name) const override {
        return QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(") + textLiteral(name) +
               QStringLiteral("))");
    }

    QStringList supportObjectsSql() const override {
        // unaccent() is only STABLE; the two-argument form with a fixed dictionary inside an
        // IMMUTABLE function is what lets the fold be indexed. The Greek capitals are lowered by
        // translate() so that the fold does not depend on the database's ctype.
        return {
            QStringLiteral("CREATE EXTENSION IF NOT EXISTS unaccent SCHEMA public"),
            QStringLiteral("CREATE OR REPLACE FUNCTION public.greek_fold(text) RETURNS text"
                           " LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$"
                           " SELECT translate(lower(public.unaccent('public.unaccent'::regdictionary, $1)),"
                           " 'ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩς', 'αβγδεζηθικλμνξοπρστυφχψωσ') $$"),
            PgGramsFunctionSql(),
            QStringLiteral("CREATE OR REPLACE FUNCTION public.getdate() RETURNS timestamp"
                           " LANGUAGE sql STABLE AS $$ SELECT LOCALTIMESTAMP(0) $$"),
        };
    }

    QString parallelReadsSql(bool allow) const override {
        return allow ? QStringLiteral("SET max_parallel_workers_per_gather TO DEFAULT")
                     : QStringLiteral("SET max_parallel_workers_per_gather = 0");
    }

    bool prepare(QSqlDatabase& db, QString* error) const override {
        // A backslash in a literal must stay a plain character, whatever the server's default.
        // The statements a user waits for (the lists' keys, the pickers' keystrokes) read a small
        // part of a table: parallel workers cost more to start than they save (the picker's "α"
        // over 50,000 phrases: 112-123 ms in parallel, 22-25 ms serial).
        QSqlQuery q(db);
        for (const QString& sql :
             {QStringLiteral("SET standard_conforming_strings = on"), parallelReadsSql(false)}) {
            if (!q.exec(sql)) {
                *error = Connection::DescribeError(q.lastError());
                return false;
            }
        }
        return true;
    }
};

class SqlServerDialect final : public SqlDialect {
public:
    Backend backend() const override { return Backend::SqlServer; }
    QString name() const override { return QStringLiteral("SQL Server"); }
    QString driverName() const override { return QStringLiteral("QODBC"); }

    QString textLiteral(const QString& text) const override {
        return QLatin1Char('N') + SqlDialect::textLiteral(text);
    }
    // yyyymmdd and the T form are read the same under every DATEFORMAT and language.
    QString dateLiteral(const QDate& date) const override {
        if (!date.isValid()) return QStringLiteral("Null");
        return QLatin1Char('\'') + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
    }
    QString dateTimeLiteral(const QDateTime& dateTime) const override {
        if (!dateTime.isValid()) return QStringLiteral("Null");
        const QDateTime local = dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toLocalTime();
        return QLatin1Char('\'') + local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('\'');
    }
    // The database's collation is already case- and accent-insensitive.
    QString like(const QString& column, const QString& patternLiteral) const override {
        return column + QStringLiteral(" LIKE ") + patternLiteral + kEscapeClause;
    }
    QString serverNowSql() const override { return QStringLiteral("SELECT getdate()"); }
    QString writerLockSql(const QString& name) const override {
        return QStringLiteral("EXEC sp_getapplock @Resource = ") + textLiteral(name) +
               QStringLiteral(", @LockMode = 'Exclusive', @LockOwner = 'Transaction'");
    }
    QString adapt(const QString& sql) const override { return sql; }
    bool prepare(QSqlDatabase&, QString*) const override { return true; }
};

Backend g_active = Backend::SQLite;

}  // namespace

QString SqlDialect::textLiteral(const QString& text) const {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        if (c.unicode() == 0) continue;
        if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString SqlDialect::dateLiteral(const QDate& date) const {
    if (!date.isValid()) return QStringLiteral("Null");
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString SqlDialect::dateTimeLiteral(const QDateTime& dateTime) const {
    if (!dateTime.isValid()) return QStringLiteral("Null");
    // Stored times are the server's wall clock; a time given in another zone is brought to it.
    const QDateTime local = dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toLocalTime();
    return QLatin1Char('\'') + local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
}

QString SqlDialect::adapt(const QString& sql) const {
    // "select [distinct] top n ..." → "select [distinct] ... LIMIT n"; only at the statement's head.
    static const QRegularExpression top(
        QStringLiteral("^(\\s*select\\s+(?:distinct\\s+)?)top\\s*(?:\\(\\s*(\\d+)\\s*\\)|(\\d+))\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = top.match(sql);
    if (!m.hasMatch()) return sql;
    const QString count = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    QString body = m.captured(1) + sql.mid(m.capturedEnd());
    qsizetype end = body.size();
    while (end > 0 && (body.at(end - 1).isSpace() || body.at(end - 1) == QLatin1Char(';'))) --end;
    body.truncate(end);
    return body + QStringLiteral(" LIMIT ") + count;
}

const SqlDialect& SqlDialect::forBackend(Backend backend) {
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    static const SqlServerDialect sqlServer;
    switch (backend) {
        case Backend::PostgreSQL:
            return postgres;
        case Backend::SqlServer:
            return sqlServer;
        case Backend::SQLite:
            break;
    }
    return sqlite;
}

const SqlDialect& SqlDialect::active() {
    return forBackend(g_active);
}

void SqlDialect::setActive(Backend backend) {
    g_active = backend;
}

void SqlDialect::setStoredFoldsProbe(ColumnProbe probe) {
    g_foldsProbe = std::move(probe);
    g_foldsColumns.reset();
    g_gramsIndexes.reset();
}

void SqlDialect::forgetStoredFolds() {
    g_foldsColumns.reset();
    g_gramsIndexes.reset();
}

void SqlDialect::setValueProbe(ValueProbe probe) {
    g_valueProbe = std::move(probe);
    g_gramsIndexes.reset();
}
