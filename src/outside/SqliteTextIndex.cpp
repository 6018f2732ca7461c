#include "SqliteTextIndex.h"

#include <sqlite3.h>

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

// The text of an SQL string literal; false when it is not one.
bool unquote(const QString& literal, QString* text) {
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

// Characters, not code units: a trigram is three characters.
qsizetype characters(const QString& s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!s.at(i).isLowSurrogate()) ++n;
    return n;
}

// The folded literal pieces of a LIKE pattern, read as the register's LIKE reads it.
QStringList pieces(const QString& pattern, QChar escape) {
    QStringList out;
    QString run;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern.at(i);
        if (!escape.isNull() && c == escape && i + 1 < pattern.size()) {
            c = pattern.at(++i);
        } else if (c == u'%' || c == u'_') {
            out << run;
            run.clear();
            continue;
        }
        if (const char16_t f = GreekFold::foldChar(c.unicode())) run += QChar(f);
    }
    out << run;
    return out;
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
    const QString insertNew = QStringLiteral("    INSERT INTO %1 (rowid, %2) VALUES (NEW.ID, %3);\n")
                                  .arg(t, columns, joined(QStringLiteral("greek_fold(NEW.%c)")));
    const QString deleteOld = QStringLiteral("    DELETE FROM %1 WHERE rowid = OLD.ID;\n").arg(t);
    // The folds are what is matched, so the tokenizer keeps them as they are.
    QStringList out{
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize = 'trigram case_sensitive 1')")
            .arg(t, columns)};
    if (fill)
        out << QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT ID, %3 FROM PROTOCOL")
                   .arg(t, columns, joined(QStringLiteral("greek_fold(%c)")));
    out << QStringLiteral("CREATE TRIGGER %1_INS AFTER INSERT ON PROTOCOL FOR EACH ROW\nBEGIN\n%2END")
               .arg(t, insertNew)
        << QStringLiteral("CREATE TRIGGER %1_UPD AFTER UPDATE OF ID, %2 ON PROTOCOL FOR EACH ROW\nBEGIN\n%3%4END")
               .arg(t, columns, deleteOld, insertNew)
        << QStringLiteral("CREATE TRIGGER %1_DEL AFTER DELETE ON PROTOCOL FOR EACH ROW\nBEGIN\n%2END")
               .arg(t, deleteOld);
    return out;
}

QString MatchQuery(const QString& column, const QString& patternLiteral, QChar escape) {
    const QString indexed = PgFoldedColumn(column);
    QString pattern;
    if (indexed.isEmpty() || !unquote(patternLiteral, &pattern)) return {};
    const QString name = indexed.chopped(5);  // without "_FOLD"
    QStringList phrases;
    for (const QString& piece : pieces(pattern, escape))
        if (characters(piece) >= 3)
            phrases << name + QStringLiteral(" : \"") + QString(piece).replace(u'"', QStringLiteral("\"\"")) +
                           u'"';
    return phrases.join(QStringLiteral(" AND "));
}

QString CountSql(const QString& matchQuery) {
    return QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH %2 LIMIT %3)")
        .arg(table(), SqlDialect::forBackend(Backend::SQLite).textLiteral(matchQuery))
        .arg(kMostMatches);
}

QString KeyCondition(const QString& key, const QString& matchQuery) {
    return QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH %3)")
        .arg(key, table(), SqlDialect::forBackend(Backend::SQLite).textLiteral(matchQuery));
}

}  // namespace SqliteTextIndex
