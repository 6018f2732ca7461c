#include "SqliteTextIndex.h"

#include <sqlite3.h>

#include <optional>

#include "GreekFold.h"
#include "SqlDialect.h"

namespace {

void greekFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;  // NULL result
    const void* data = sqlite3_value_text16(argv[0]);
    const int bytes = sqlite3_value_bytes16(argv[0]);
    QString text(bytes / 2, Qt::Uninitialized);
    if (data && bytes > 1) memcpy(text.data(), data, size_t(bytes / 2) * 2);
    const QString folded = GreekFold::fold(text);
    sqlite3_result_text16(ctx, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

QString table() {
    return QString::fromLatin1(SqliteTextIndex::kTable);
}

QString joined(const QString& format) {
    QStringList parts;
    for (const QString& c : PgFoldedColumns()) parts << QString(format).replace(QLatin1String("%c"), c);
    return parts.join(QStringLiteral(", "));
}

// The folded literal pieces of a LIKE pattern, read as the register's LIKE reads it.
QStringList pieces(const QString& pattern, QChar escape) {
    QStringList out;
    for (const QString& piece : GreekFold::likePieces(pattern, escape)) {
        QString folded;
        for (const QChar c : piece)
            if (const char16_t f = GreekFold::foldChar(c.unicode())) folded += QChar(f);
        out << folded;
    }
    return out;
}

QString phrase(const QString& text) {
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The least text above every text that begins with `prefix`, in the index's (code point) order;
// none when no text is above them all.
std::optional<QString> successor(const QString& prefix) {
    QList<uint> code = prefix.toUcs4();
    while (!code.isEmpty()) {
        uint next = code.takeLast() + 1;
        if (next == 0xD800) next = 0xE000;  // surrogates are no characters
        if (next <= 0x10FFFF) {
            code << next;
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(code.constData()), code.size());
        }
    }
    return std::nullopt;
}

// True when the triggers write the end marks (and so the table was filled with them).
QString markedSql() {
    return QStringLiteral(
               "(SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN ('%1_INS', '%1_UPD')"
               " AND instr(sql, '|| %2') > 0) = 2")
        .arg(table(), QLatin1String(SqliteTextIndex::kEndMark));
}

}  // namespace

namespace SqliteTextIndex {

int registerFunctions(sqlite3* db) {
    return sqlite3_create_function(db, "greek_fold", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, greekFold, nullptr, nullptr);
}

QStringList CreateSql(bool fill) {
    const QString t = table();
    const QString columns = joined(QStringLiteral("%c"));
    const QString marked = QStringLiteral("greek_fold(%1%c) || ") + QLatin1String(kEndMark);
    const QString insertNew = QStringLiteral("    INSERT INTO %1 (rowid, %2) VALUES (NEW.ID, %3);\n")
                                  .arg(t, columns, joined(marked.arg(QStringLiteral("NEW."))));
    const QString deleteOld = QStringLiteral("    DELETE FROM %1 WHERE rowid = OLD.ID;\n").arg(t);
    // The folds are what is matched, so the tokenizer keeps them as they are.
    QStringList out{
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize = 'trigram case_sensitive 1')")
            .arg(t, columns)};
    if (fill)
        out << QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT ID, %3 FROM PROTOCOL")
                   .arg(t, columns, joined(marked.arg(QString())));
    out << QStringLiteral("CREATE TRIGGER %1_INS AFTER INSERT ON PROTOCOL FOR EACH ROW\nBEGIN\n%2END")
               .arg(t, insertNew)
        << QStringLiteral("CREATE TRIGGER %1_UPD AFTER UPDATE OF ID, %2 ON PROTOCOL FOR EACH ROW\nBEGIN\n%3%4END")
               .arg(t, columns, deleteOld, insertNew)
        << QStringLiteral("CREATE TRIGGER %1_DEL AFTER DELETE ON PROTOCOL FOR EACH ROW\nBEGIN\n%2END")
               .arg(t, deleteOld);
    return out;
}

QStringList RemakeSql() {
    const QString t = table();
    QStringList out{QStringLiteral("DROP TABLE IF EXISTS %1").arg(t)};
    for (const char* trigger : {"INS", "UPD", "DEL"})
        out << QStringLiteral("DROP TRIGGER IF EXISTS %1_%2").arg(t, QLatin1String(trigger));
    return out + CreateSql(true);
}

QString FormSql() {
    return QStringLiteral(
               "SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM sqlite_master WHERE name = '%1') THEN 0"
               " WHEN %2 THEN 2 ELSE 1 END")
        .arg(table(), markedSql());
}

QString TermsTableSql() {
    return QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.%1 USING fts5vocab(main, %2, 'col')")
        .arg(QLatin1String(kTerms), table());
}

QString TermsSql(const QString& column, const QString& piece) {
    const SqlDialect& sql = SqlDialect::forBackend(Backend::SQLite);
    const std::optional<QString> after = successor(piece);
    const QString below = after ? QStringLiteral(" AND v.term < ") + sql.textLiteral(*after) : QString();
    // Walks the column's terms one seek at a time ("hit": the term's entries, then the term), adding
    // up their entries, so that a common piece stops after its first terms; terms of other columns
    // only are passed over. Terms are trigrams: the next after t is the first at or after
    // t || char(1). When the walk was cut short, every step found a term.
    const QString next = QStringLiteral(
        "(SELECT substr('000000000' || v.doc, -10) || v.term FROM temp.%1 v WHERE v.term >= %2%3 AND v.col = "
        "%4 LIMIT 1)");
    const QString inColumn = sql.textLiteral(column);
    return QStringLiteral(
               "SELECT CASE WHEN %1 THEN (SELECT CASE WHEN count(hit) = count(*) THEN '' ELSE"
               " ifnull(group_concat('\"' || replace(term, '\"', '\"\"') || '\"', ' OR '), %2) END FROM"
               " (WITH RECURSIVE t(n, total, term, hit) AS (SELECT 1, 0, NULL, %3"
               " UNION ALL SELECT t.n + 1, t.total + CAST(substr(t.hit, 1, 10) AS INTEGER), substr(t.hit, "
               "11), %4"
               " FROM t WHERE t.hit IS NOT NULL AND t.n <= %5 AND t.total < %6) SELECT term, hit FROM t))"
               " ELSE '' END")
        .arg(markedSql(), sql.textLiteral(phrase(piece)),
             next.arg(QLatin1String(kTerms), sql.textLiteral(piece), below, inColumn),
             next.arg(QLatin1String(kTerms), QStringLiteral("substr(t.hit, 11) || char(1)"), below, inColumn),
             QString::number(kMostTerms), QString::number(kMostMatches));
}

QString MatchQuery(const QString& column, const QString& patternLiteral, QChar escape,
                   const ShortPieceTerms& shortPiece) {
    const QString indexed = PgFoldedColumn(column);
    QString pattern;
    if (indexed.isEmpty() || !LiteralText(patternLiteral, &pattern)) return {};
    const QString name = indexed.chopped(5);  // without "_FOLD"
    QStringList phrases, seen;
    for (const QString& piece : pieces(pattern, escape)) {
        if (piece.isEmpty() || seen.contains(piece)) continue;
        seen << piece;
        if (GreekFold::characters(piece) >= 3) {
            phrases << name + QStringLiteral(" : ") + phrase(piece);
        } else if (shortPiece) {
            const QString terms = shortPiece(name, piece);
            if (!terms.isEmpty()) phrases << name + QStringLiteral(" : (") + terms + u')';
        }
    }
    return phrases.join(QStringLiteral(" AND "));
}

QString CountSql(const QString& matchQuery) {
    return QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH %2 LIMIT %3)")
        .arg(table(), SqlDialect::forBackend(Backend::SQLite).textLiteral(matchQuery),
             QString::number(kMostMatches));
}

QString KeyCondition(const QString& key, const QString& matchQuery) {
    return QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH %3)")
        .arg(key, table(), SqlDialect::forBackend(Backend::SQLite).textLiteral(matchQuery));
}

}  // namespace SqliteTextIndex
