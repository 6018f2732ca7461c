#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

// SQLite's index for the register's searches in its text columns: an FTS5 table of trigrams over
// the folded texts (case, accents and final sigma folded as the register's LIKE folds them), kept
// in step by triggers. It only narrows a LIKE down to the entries that hold its literal pieces; the
// LIKE itself still decides, so the rows are those of a scan.
namespace SqliteTextIndex {
// The FTS5 table; its rowid is PROTOCOL.ID and its columns are PgFoldedColumns().
inline constexpr const char* kTable = "PROTOCOL_FOLDS";

// greek_fold(text), which the triggers call: every connection that writes the register needs it.
int registerFunctions(sqlite3* db);

// The table, its triggers and (fill) the folds of the entries already there.
QStringList CreateSql(bool fill);

// The FTS5 query that every text matching `patternLiteral` (a LIKE pattern as an SQL literal,
// escaped with `escape`) in `column` also matches: each literal piece of three or more characters
// as a phrase of that column. Empty when the column is not indexed, the pattern is not a plain
// literal or none of its pieces is long enough (trigrams cannot serve it).
QString MatchQuery(const QString& column, const QString& patternLiteral, QChar escape);

// Entries beyond which the index is not used: a LIKE that lets this many through finds a screen's
// worth soon enough in the list's order, and looking each match up would cost more.
inline constexpr int kMostMatches = 10000;

// The statement that counts the matches of a query, up to kMostMatches.
QString CountSql(const QString& matchQuery);
// "<key> IN (the matching rowids)".
QString KeyCondition(const QString& key, const QString& matchQuery);
}  // namespace SqliteTextIndex
