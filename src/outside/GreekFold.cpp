/*
 * Compares and matches text while ignoring case and accents. A table of every UTF-16 code unit
 * gives its folded form: the base letter without mark-only decompositions, case-folded and
 * lowercased, with final sigma as sigma. Units that fold to 0 (NUL and non-spacing marks) are
 * skipped everywhere. Readers yield code units one at a time from UTF-16 or from UTF-8, so
 * compare, LIKE matching and their UTF-8 variants work without building folded copies. LikePattern
 * parses a pattern once into folded tokens and then matches texts through a folding reader.
 */
#include "GreekFold.h"

#include <QVarLengthArray>
#include <array>
#include <memory>

namespace {

bool isMark(char32_t c) {
    return QChar::category(c) == QChar::Mark_NonSpacing;
}

// Follows canonical decompositions that only add marks (é → e, ΐ → ϊ → ι); Hangul syllables and
// the like, which decompose into several letters, stay whole.
char32_t baseLetter(char32_t c) {
    // At most four steps. Stops at a decomposition that starts outside the BMP (a surrogate),
    // because only one code unit is kept.
    for (int depth = 0; depth < 4; ++depth) {
        if (QChar::decompositionTag(c) != QChar::Canonical) break;
        const QString parts = QChar::decomposition(c);
        if (parts.isEmpty() || parts.at(0).isSurrogate()) break;
        bool onlyMarks = true;
        for (qsizetype i = 1; i < parts.size(); ++i) onlyMarks = onlyMarks && isMark(parts.at(i).unicode());
        // A decomposition that adds a second letter, not only marks, keeps the character as it is.
        if (!onlyMarks) break;
        c = parts.at(0).unicode();
    }
    return c;
}

char16_t buildFold(char16_t c) {
    if (c == 0) return 0;
    // Surrogate halves stay unfolded, so characters outside the BMP compare by their raw units.
    if (QChar::isSurrogate(c)) return c;
    char32_t u = baseLetter(c);
    // A combining mark folds to 0 and is dropped, so e followed by U+0301 compares equal to a
    // precomposed é.
    if (isMark(u)) return 0;
    u = QChar::toLower(QChar::toCaseFolded(u));
    if (u == 0x03C2) u = 0x03C3;  // final sigma
    // A fold that lands outside the BMP cannot fit one unit, so the character is kept unchanged.
    return u > 0xFFFF ? c : char16_t(u);
}

const std::array<char16_t, 65536>& table() {
    static const std::unique_ptr<std::array<char16_t, 65536>> t = [] {
        auto a = std::make_unique<std::array<char16_t, 65536>>();
        // Each of the 65536 units is computed once, on the first call.
        for (int c = 0; c < 65536; ++c) (*a)[c] = buildFold(char16_t(c));
        return a;
    }();
    return *t;
}

using Folded = QVarLengthArray<char16_t, 256>;

void foldInto(QStringView text, Folded& out) {
    const auto& t = table();
    out.reserve(text.size());
    // Units that fold to 0 are left out, so the result can be shorter than the input.
    for (const QChar c : text)
        if (const char16_t f = t[c.unicode()]) out.append(f);
}

// The UTF-16 code units of a text, one at a time.
class Utf16Units {
public:
    explicit Utf16Units(QStringView s) : m_p(s.utf16()), m_end(s.utf16() + s.size()) {}
    bool next(char16_t& u) {
        if (m_p == m_end) return false;
        u = *m_p++;
        return true;
    }

private:
    const char16_t* m_p;
    const char16_t* m_end;
};

// The UTF-16 code units of a UTF-8 text, decoded as SQLite itself turns its UTF-8 into UTF-16
// (a malformed sequence becomes U+FFFD the same way), so both entry points compare alike.
class Utf8Units {
public:
    Utf8Units(const char* s, qsizetype bytes)
        : m_p(reinterpret_cast<const unsigned char*>(s)), m_end(m_p + (s ? bytes : 0)) {}
    bool next(char16_t& u) {
        // After a four-byte sequence, the low surrogate is returned on the following call.
        if (m_low) {
            u = m_low;
            m_low = 0;
            return true;
        }
        if (m_p == m_end) return false;
        char32_t c = *m_p++;
        if (c < 0x80) {
            u = char16_t(c);
            return true;
        }
        // A stray continuation byte (0x80 to 0xBF) falls through and becomes the unit of the same
        // value.
        if (c >= 0xC0) {
            static const unsigned char lead[64] = {
                0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c,
                0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
                0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x00, 0x01, 0x02, 0x03,
                0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
            };
            c = lead[c - 0xC0];
            while (m_p < m_end && (*m_p & 0xC0) == 0x80) c = (c << 6) + (0x3F & *m_p++);
            // Overlong forms that give a value below 0x80, surrogate values and U+FFFE or U+FFFF
            // all become U+FFFD.
            if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
        }
        if (c <= 0xFFFF) {
            u = char16_t(c);
            return true;
        }
        // For U+1F600: 0xF600 gives the high unit 0xD800 + 0x3D = 0xD83D and the low unit 0xDC00 +
        // 0x200 = 0xDE00.
        c -= 0x10000;
        u = char16_t(0xD800 + ((c >> 10) & 0x3FF));
        m_low = char16_t(0xDC00 + (c & 0x3FF));
        return true;
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
    char16_t m_low = 0;  // the second half of a surrogate pair
};

template <typename Units>
int compareUnits(Units a, Units b) {
    const auto& t = table();
    for (;;) {
        char16_t fa = 0, fb = 0, u = 0;
        bool inA, inB;
        while ((inA = a.next(u)) && !(fa = t[u])) {
        }
        while ((inB = b.next(u)) && !(fb = t[u])) {
        }
        // Both texts at their end give 0; the one that ends first sorts first, so "ab" before
        // "abc" gives -1.
        if (!inA || !inB) return int(inA) - int(inB);
        // Order follows the folded unit values, not any locale.
        if (fa != fb) return fa < fb ? -1 : 1;
    }
}

// The folded characters of a text, skipping those that fold away.
template <typename Units>
class FoldedUnits {
public:
    explicit FoldedUnits(Units units) : m_units(units) {}
    bool next(char16_t& f) {
        const auto& t = table();
        for (char16_t u = 0; m_units.next(u);)
            if ((f = t[u])) return true;
        return false;
    }

private:
    Units m_units;
};

}  // namespace

namespace GreekFold {

char16_t foldChar(char16_t c) {
    return table()[c];
}

QString fold(QStringView text) {
    Folded f;
    foldInto(text, f);
    return QString(reinterpret_cast<const QChar*>(f.constData()), f.size());
}

// Splits at unescaped % and _ into literal, unfolded runs. With '!' as escape, "a!%b%c" gives
// "a%b" and "c"; a leading % gives an empty first piece.
QStringList likePieces(QStringView pattern, QChar escape) {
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
        run += c;
    }
    out << run;
    return out;
}

// A surrogate pair counts once, because only its high half is counted.
qsizetype characters(QStringView text) {
    qsizetype n = 0;
    for (const QChar c : text)
        if (!c.isLowSurrogate()) ++n;
    return n;
}

int compare(QStringView a, QStringView b) {
    return compareUnits(Utf16Units(a), Utf16Units(b));
}

int compareUtf8(const char* a, qsizetype bytesA, const char* b, qsizetype bytesB) {
    return compareUnits(Utf8Units(a, bytesA), Utf8Units(b, bytesB));
}

bool likeMatch(QStringView pattern, QStringView text, QChar escape) {
    return LikePattern(pattern, escape).matches(text);
}

bool likeMatchUtf8(const char* pattern, qsizetype patternBytes, const char* text, qsizetype textBytes,
                   char16_t escape, bool hasEscape) {
    return LikePattern(pattern, patternBytes, escape, hasEscape).matchesUtf8(text, textBytes);
}

LikePattern::LikePattern(QStringView pattern, QChar escape)
    : m_escape(escape.unicode()), m_hasEscape(!escape.isNull()) {
    parse(Utf16Units(pattern));
}

LikePattern::LikePattern(const char* pattern, qsizetype bytes, char16_t escape, bool hasEscape)
    : m_escape(escape), m_hasEscape(hasEscape) {
    parse(Utf8Units(pattern, bytes));
}

template <typename Units>
void LikePattern::parse(Units pattern) {
    const auto& t = table();
    for (char16_t c = 0; pattern.next(c);) {
        char16_t after = 0;
        // An escape as the pattern's last character has nothing after it, so it falls through and
        // is kept as a literal.
        if (m_hasEscape && c == m_escape && pattern.next(after)) {
            c = after;
        } else if (c == u'%') {
            // Consecutive % collapse into one AnyRun, so "%%a" parses as AnyRun followed by a.
            if (m_tokens.empty() || m_tokens.back().kind != Token::AnyRun)
                m_tokens.push_back({Token::AnyRun, 0});
            continue;
        } else if (c == u'_') {
            m_tokens.push_back({Token::AnyOne, 0});
            continue;
        }
        // Literals are stored folded; a pattern character that folds to 0 vanishes, just as it
        // does in the text.
        if (const char16_t f = t[c]) m_tokens.push_back({Token::Literal, f});
    }
}

// Greedy match that backtracks only to the last %, which is enough for % and _. The text is read
// (and folded) one character at a time; a backtrack resumes from a copy of the reader.
template <typename Units>
bool LikePattern::match(Units units) const {
    FoldedUnits<Units> text(units);
    const Token* tokens = m_tokens.data();
    const qsizetype m = qsizetype(m_tokens.size());
    qsizetype p = 0, starP = -1;
    char16_t c = 0;
    bool have = text.next(c);
    FoldedUnits<Units> star = text;  // the reader just after the character the last % stopped at
    // For "%b_" on "abc": the % saves its place after 'a'. 'b' fails against 'a', so the match
    // backtracks, the % takes 'a', and 'b' then '_' consume "bc", which succeeds.
    while (have) {
        if (p < m &&
            (tokens[p].kind == Token::AnyOne || (tokens[p].kind == Token::Literal && tokens[p].ch == c))) {
            ++p;
            have = text.next(c);
        } else if (p < m && tokens[p].kind == Token::AnyRun) {
            if (p == m - 1) return true;  // a final % takes the rest, whatever it is
            starP = p++;
            // On a backtrack, the % absorbs the character c that failed, and matching resumes at
            // the next one.
            star = text;
        } else if (starP >= 0) {
            p = starP + 1;
            text = star;
            have = text.next(c);
            star = text;
        } else {
            return false;
        }
    }
    while (p < m && tokens[p].kind == Token::AnyRun) ++p;
    return p == m;
}

bool LikePattern::matches(QStringView text) const {
    return match(Utf16Units(text));
}

bool LikePattern::matchesUtf8(const char* text, qsizetype bytes) const {
    return match(Utf8Units(text, bytes));
}

QString fromSqliteUtf8(const char* text, qsizetype bytes) {
    // The buffer is sized to the byte count and cut back at the end to the units actually written.
    QString out(bytes, Qt::Uninitialized);
    auto* begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* at = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + bytes;
    // The common case by hand: ASCII and two-byte letters (Greek), as the decoder reads them.
    while (p < end) {
        if (*p < 0x80) {
            *at++ = *p++;
        } else if ((*p & 0xE0) == 0xC0 && *p >= 0xC2 && p + 1 < end && (p[1] & 0xC0) == 0x80 &&
                   (p + 2 == end || (p[2] & 0xC0) != 0x80)) {
            *at++ = char16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            // From the first sequence outside the fast path, the whole rest of the text is decoded
            // by Utf8Units.
            Utf8Units units(reinterpret_cast<const char*>(p), end - p);
            for (char16_t u; units.next(u);) *at++ = u;
            break;
        }
    }
    out.truncate(at - begin);
    return out;
}

// Returns the number of UTF-16 units. The first unit goes into *first when first is non-null and
// the text is not empty; an empty text leaves *first untouched and returns 0.
qsizetype utf16Length(const char* text, qsizetype bytes, char16_t* first) {
    Utf8Units units(text, bytes);
    qsizetype n = 0;
    for (char16_t u; units.next(u); ++n)
        if (n == 0 && first) *first = u;
    return n;
}

}  // namespace GreekFold
