/*
 * Turns the text typed into a search field into an SQL condition on one column. FieldCond splits
 * the text at commas and hands each trimmed piece to alternative. That function reads an optional
 * bracketed marker or a leading comparison operator, then writes an equality, a comparison or a
 * LIKE condition. The pieces that yield a condition are joined with OR inside parentheses. LIKE
 * patterns escape the typed text with '!' and are written through the active SqlDialect.
 */
#include "FieldCondBuilder.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "GreekFold.h"
#include "SqlDialect.h"
#include "StrHelper.h"

namespace {

// Longest first, so that ">=" is not read as ">".
const char* const kOperators[] = {">=", "<=", "<>", "=", ">", "<"};

// The typed text as a LIKE pattern piece that matches itself only ('[' for SQL Server's sets).
QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // Each of these gets a '!' in front, so "5%_x" becomes "5!%!_x" and a typed "!" becomes
        // "!!".
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            out += QLatin1Char('!');
        out += c;
    }
    return out;
}

// A negated match stays plain: NOT of the narrowed form would also let through the entries
// whose text is Null.
QString likeCond(const QString& column, const QString& pattern, bool negated = false) {
    const SqlDialect& d = SqlDialect::active();
    const QString literal = StrHelper::SqlValue(pattern);
    // The pattern is quoted by StrHelper::SqlValue before the dialect wraps it; only the
    // non-negated case uses searchLike.
    return negated ? d.like(column, literal) : d.searchLike(column, literal);
}

// Digits have no case or accents, and a number compared with "=" also suits numeric columns.
bool isNumber(const QString& text) {
    // Matches "12", "-3.5" and "+7"; "1.", ".5" and "1e3" do not match and go through LIKE
    // instead.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+([.][0-9]+)?$"));
    return re.match(text).hasMatch();
}

QString equalCond(const QString& column, const QString& value, bool negate) {
    // "42" gives column = or <> the quoted value; "abc" gives a wildcard-free LIKE, prefixed with
    // "NOT " when negated.
    if (isNumber(value))
        return column + (negate ? QStringLiteral(" <> ") : QStringLiteral(" = ")) +
               StrHelper::SqlValue(value);
    const QString like = likeCond(column, escapeLike(value), negate);
    return negate ? QStringLiteral("NOT ") + like : like;
}

// One alternative: an optional "[marker]" or operator, then the value.
QString alternative(const QString& column, QString text, int mode) {
    QString op;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // A '[' with no ']' after it, as in "[abc", gives an empty marker, which matches no case,
        // so the piece stays as typed. The marker is folded, so its case and accents do not
        // matter.
        const QString marker = close > 0 ? GreekFold::fold(text.mid(1, close - 1).trimmed()) : QString();
        bool known = true;
        if (marker == QStringLiteral("αρχ"))
            mode = FieldCondBuilder::BeginsWith;
        else if (marker == QStringLiteral("περ"))
            mode = FieldCondBuilder::Contains;
        else if (std::find(std::begin(kOperators), std::end(kOperators), marker) != std::end(kOperators))
            op = marker;
        else
            known = false;
        // Only a recognised marker is cut off; "[xy]5" is searched whole, its '[' escaped.
        if (known) text = text.mid(close + 1).trimmed();
    }
    if (op.isEmpty()) {
        // Operators are tried in kOperators order, so ">=5" yields ">=" and "5", not ">" and "=5".
        // This happens only when the brackets gave no operator.
        for (const char* o : kOperators) {
            if (text.startsWith(QLatin1String(o))) {
                op = QLatin1String(o);
                text = text.mid(op.size()).trimmed();
                break;
            }
        }
    }
    // An operator or marker with nothing after it, such as ">" alone, yields no condition, and
    // FieldCond drops it.
    if (text.isEmpty()) return {};
    if (op.isEmpty() && mode == FieldCondBuilder::Equal) op = QStringLiteral("=");
    if (op == QLatin1String("=")) return equalCond(column, text, false);
    if (op == QLatin1String("<>")) return equalCond(column, text, true);
    // ">=", "<=", ">" and "<" compare the quoted text as it is, with no escaping or folding.
    if (!op.isEmpty()) return column + QLatin1Char(' ') + op + QLatin1Char(' ') + StrHelper::SqlValue(text);
    if (mode == FieldCondBuilder::BeginsWith) return likeCond(column, escapeLike(text) + QLatin1Char('%'));
    // "ab" becomes "ab%" in BeginsWith mode; in Contains or any other mode it becomes "%ab%".
    return likeCond(column, QLatin1Char('%') + escapeLike(text) + QLatin1Char('%'));
}

}  // namespace

void FieldCondBuilder::FieldCond(const QString& column, const QString& typed, int mode, int, int, QObject*,
                                 const QString&, QString& out) {
    out.clear();
    QStringList conds;
    // "a, >5,, " gives the pieces "a" and ">5"; the empty ones are skipped.
    const QStringList alternatives = typed.split(QLatin1Char(','));
    for (const QString& a : alternatives) {
        const QString text = a.trimmed();
        if (text.isEmpty()) continue;
        const QString c = alternative(column, text, mode);
        if (!c.isEmpty()) conds << c;
    }
    // Two conditions A and B give "(A OR B)"; when no piece yields a condition, out stays empty,
    // since it was cleared first.
    if (!conds.isEmpty()) out = QLatin1Char('(') + conds.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}
