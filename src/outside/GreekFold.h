#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// Case- and accent-insensitive folding of Greek and Latin text, through a table built once:
// decompose, drop combining marks, fold case, final sigma as sigma.
namespace GreekFold {
// The folded character; 0 for one that folds away (a combining mark, NUL).
char16_t foldChar(char16_t c);
QString fold(QStringView text);
// Three-way comparison of the folded texts (<0, 0, >0).
int compare(QStringView a, QStringView b);
// The literal pieces of a LIKE pattern between its wildcards, as written, with the escape taken
// away (the escape makes the next character literal); empty pieces included.
QStringList likePieces(QStringView pattern, QChar escape);
// Characters, not UTF-16 code units.
qsizetype characters(QStringView text);
// SQL LIKE on folded texts: % any run, _ one character, escape (when not null) makes the next literal.
bool likeMatch(QStringView pattern, QStringView text, QChar escape = QChar());
// The same on UTF-8 texts (SQLite's own encoding), without turning them into UTF-16 first.
int compareUtf8(const char* a, qsizetype bytesA, const char* b, qsizetype bytesB);
bool likeMatchUtf8(const char* pattern, qsizetype patternBytes, const char* text, qsizetype textBytes,
                   char16_t escape, bool hasEscape);

// A LIKE pattern parsed and folded once, for matching many texts (a scan calls LIKE for every row):
// each text is folded as far as the match reads it.
class LikePattern {
public:
    LikePattern(QStringView pattern, QChar escape = QChar());
    LikePattern(const char* pattern, qsizetype bytes, char16_t escape, bool hasEscape);
    bool matches(QStringView text) const;
    bool matchesUtf8(const char* text, qsizetype bytes) const;
    // The escape it was parsed with (hasEscape false: none).
    bool sameEscape(char16_t escape, bool hasEscape) const {
        return hasEscape == m_hasEscape && (!hasEscape || escape == m_escape);
    }

    struct Token {
        enum Kind : char16_t { Literal, AnyRun, AnyOne } kind;
        char16_t ch;  // a literal's folded character
    };

private:
    template <typename Units>
    void parse(Units pattern);
    template <typename Units>
    bool match(Units text) const;

    std::vector<Token> m_tokens;
    char16_t m_escape = 0;
    bool m_hasEscape = false;
};

// A UTF-8 text as SQLite itself turns it into UTF-16 (a malformed sequence the same way).
QString fromSqliteUtf8(const char* text, qsizetype bytes);
// The UTF-16 length of a UTF-8 text, and its first code unit.
qsizetype utf16Length(const char* text, qsizetype bytes, char16_t* first);
}  // namespace GreekFold
