/*
 * Turns the condition a user types under a column into a comparison kind and its operands. The
 * text is tried first against a table of leading comparison words, then as a range written with
 * "..", and last as plain text, whose kind depends on whether the column is numeric. List operands
 * lose their outer brackets and are then cut at commas, while plain text is cut at spaces. Only
 * the operands of the chosen kind are written, so the other fields keep what the caller passed in.
 */
#include "controls/CellView/ColumnFilters.h"

#include <QRegularExpression>

#include "core/CellValues.h"

namespace {
// Words must be in lower case, since they are compared with the lower-cased text.
struct TWord {
    const char* word;
    TCellsetFilterKind kind;
};
// The order matters: "=>" before "=", "inlike" before "in", "in" before
// "not in" is harmless because "not in" does not begin with "in".
const TWord kWords[] = {
    {"=>", fkGreaterEqual}, {">=", fkGreaterEqual}, {"<=", fkLessEqual}, {"=<", fkLessEqual},
    {"=", fkEqual},         {"<>", fkNotEqual},     {">", fkGreater},    {"<", fkLess},
    {"inlike", fkInLike},   {"in", fkIn},           {"not in", fkNotIn}, {"notin", fkNotIn},
    {"like", fkLike},       {"unlike", fkNotLike},  {"between", fkBetween},
};
}  // namespace

QStringList SplitLines(const QString& text, const QString& delimiter)
{
    QString t = text;
    // Other delimiters become line breaks first, so real line breaks in the text also separate
    // pieces: "a,b" gives "a" and "b".
    if (delimiter != QLatin1String("\r\n")) t.replace(delimiter, QStringLiteral("\n"));
    QStringList pieces;
    for (const QString& piece : t.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!piece.trimmed().isEmpty()) pieces << piece;
    return pieces;
}

bool IsBracketed(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'));
}

QString StripBrackets(const QString& text)
{
    const QString t = text.trimmed();
    // Only the outer pair goes: "((a))" becomes "(a)".
    if (t.size() >= 2 && IsBracketed(t)) return t.mid(1, t.size() - 2);
    return t;
}

void ParseFilterCondition(const QString& text, quint32 cellFlags, TCellsetFilterData& filter)
{
    filter.ByText = true;
    const QString lower = text.toLower();
    for (const TWord& w : kWords) {
        const QString word = QString::fromLatin1(w.word);
        if (!lower.startsWith(word)) continue;
        // Cut from the original text, so the operand keeps its case.
        const QString operand = text.mid(word.size()).trimmed();
        filter.Kind = w.kind;
        switch (w.kind) {
        case fkBetween: {
            // The bounds: from the ninth character up to " and ", and after it.
            const int and_ = lower.indexOf(QLatin1String(" and "));
            if (and_ < 0) {
                // Without " and " there are no proper bounds; the low bound
                // takes the whole operand and the high one stays empty.
                filter.LowText = text.mid(8).trimmed();
                filter.HighText.clear();
            } else {
                // In "between 10 and 20" the " and " is at 10, so the low bound is the two
                // characters from 8, "10", and the high one starts at 15, "20".
                filter.LowText = text.mid(8, and_ - 8).trimmed();
                filter.HighText = text.mid(and_ + 5).trimmed();
            }
            return;
        }
        case fkInLike:
        case fkIn:
        case fkNotIn:
            filter.Text = operand;
            filter.Items = SplitLines(StripBrackets(operand), QStringLiteral(","));
            return;
        case fkLike:
        case fkNotLike:
            filter.Text = operand;
            // A bracketed list turns the pattern into several: "like (a,b)" becomes fkInLike with
            // the items "a" and "b", while Text keeps the brackets.
            if (IsBracketed(operand)) {
                filter.Items = SplitLines(StripBrackets(operand), QStringLiteral(","));
                filter.Kind = w.kind == fkLike ? fkInLike : fkNotInLike;
            }
            return;
        default:
            filter.Text = operand;
            return;
        }
    }
    const int range = text.indexOf(QLatin1String(".."));
    if (range >= 0) {
        // "10..20" has its dots at 2, giving "10" and "20"; an open side, as in "10..", leaves
        // that bound empty.
        filter.Kind = fkBetween;
        filter.LowText = text.left(range).trimmed();
        filter.HighText = text.mid(range + 2).trimmed();
        return;
    }
    filter.Text = text.trimmed();
    const bool numeric = cellFlags & (CellFlags::Number | CellFlags::Money);
    // "5 7" in a numeric column becomes fkIn with two items; "red blue" elsewhere becomes
    // fkInLike.
    if (filter.Text.contains(QLatin1Char(' '))) {
        filter.Kind = numeric ? fkIn : fkInLike;
        filter.Items = SplitLines(filter.Text, QStringLiteral(" "));
    } else {
        filter.Kind = numeric ? fkEqual : fkLike;
    }
}
