#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

// SQLite's index for the register's searches in its text columns: an FTS5 table of trigrams over
// the folded texts (case, accents and final sigma folded as the register's LIKE folds them), kept
// in step by triggers. It only narrows a LIKE down to the entries that hold its literal pieces; the
// LIKE itself still decides, so the rows are those of a scan.
namespace SqliteTextIndex {
// The FTS5 table; its rowid is PROTOCOL.ID and its columns are PgFoldedColumns().
inline constexpr const char* kTable = "PROTOCOL_FOLDS";
// Appended to every fold the table holds: a piece of one or two characters, even at a text's
// end, then begins some trigram, and the terms that begin with it find it.
inline constexpr const char* kEndMark = "char(1, 1)";
// The per-connection list of the table's terms with their entries per column (fts5vocab, in temp).
inline constexpr const char* kTerms = "PROTOCOL_FOLDS_TERMS";

// greek_fold(text), which the triggers call: every connection that writes the register needs it.
int registerFunctions(sqlite3* db);

// The table, its triggers and (fill) the folds of the entries already there.
QStringList CreateSql(bool fill);
// The table and its triggers dropped, then made again and filled.
QStringList RemakeSql();
// A statement whose one value is the register's form of the table: 0 none, 1 made without the
// end marks (short pieces cannot use it), 2 as CreateSql makes it.
QString FormSql();

// Terms that one short piece may expand to; beyond them it is left to the LIKE (a piece in that
// many trigrams is in many entries, and listing them would cost more than the scan's screen).
inline constexpr int kMostTerms = 200;
// Makes kTerms on the connection when it is not there yet.
QString TermsTableSql();
// A statement whose one value is the FTS5 alternatives ("t1" OR "t2" ...) of the terms in `column`
// that begin with `piece` (folded, one or two characters), read through kTerms in order: a
// phrase of the piece itself (which matches no row) when there is none; empty when they hold
// kMostMatches entries or more (a scan finds a screen at once), when there are more than
// kMostTerms, or when the table has no end marks.
QString TermsSql(const QString& column, const QString& piece);

// The FTS5 query that every text matching `patternLiteral` (a LIKE pattern as an SQL literal,
// escaped with `escape`) in `column` also matches: each literal piece of three or more characters
// as a phrase of that column, and each shorter one as the alternatives that `shortPiece` answers
// for it (none when it answers empty). Empty when the column is not indexed, the pattern is not a
// plain literal or no piece can be served.
using ShortPieceTerms = std::function<QString(const QString& column, const QString& piece)>;
QString MatchQuery(const QString& column, const QString& patternLiteral, QChar escape,
                   const ShortPieceTerms& shortPiece = {});

// Entries beyond which the index is not used: a LIKE that lets this many through finds a screen's
// worth soon enough in the list's order, and looking each match up would cost more.
inline constexpr int kMostMatches = 10000;

// The statement that counts the matches of a query, up to kMostMatches.
QString CountSql(const QString& matchQuery);
// "<key> IN (the matching rowids)".
QString KeyCondition(const QString& key, const QString& matchQuery);
}  // namespace SqliteTextIndex
