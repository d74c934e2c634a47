#include "db/SqlLexer.h"

namespace plat::db {

namespace {
bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#');
}
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$');
}
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}
// Index after a quoted run that starts at `i` with `open` and ends with
// `close`, where a doubled `close` stands for one inside.
int skipQuoted(QStringView s, int i, QChar close)
{
    const int n = int(s.size());
    ++i;
    while (i < n) {
        if (s[i] == close) {
            if (i + 1 < n && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}
// The length of the opening "$tag$" at `i`, or 0 when there is none there.
int dollarTag(QStringView s, int i)
{
    const int n = int(s.size());
    int j = i + 1;
    if (j < n && (s[j].isLetter() || s[j] == QLatin1Char('_'))) {
        while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_'))) ++j;
    }
    return j < n && s[j] == QLatin1Char('$') ? j + 1 - i : 0;
}
}  // namespace

QList<Token> tokenizeSql(QStringView s, bool postgres)
{
    QList<Token> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const int start = i;
        const QChar c = s[i];
        TokenType type;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace()) ++i;
            type = TokenType::Space;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n') && !(postgres && s[i] == QLatin1Char('\r'))) ++i;
            type = TokenType::Comment;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            i += 2;
            while (i < n && !(s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/'))) ++i;
            i = qMin(n, i + 2);
            type = TokenType::Comment;
        } else if (c == QLatin1Char('\'')) {
            i = skipQuoted(s, i, QLatin1Char('\''));
            type = TokenType::String;
        } else if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
            i = skipQuoted(s, i + 1, QLatin1Char('\''));
            type = TokenType::NString;
        } else if (c == QLatin1Char('"')) {
            i = skipQuoted(s, i, QLatin1Char('"'));
            type = TokenType::QuotedName;
        } else if (c == QLatin1Char('[')) {
            i = skipQuoted(s, i, QLatin1Char(']'));
            type = TokenType::QuotedName;
        } else if (c == QLatin1Char('`')) {
            i = skipQuoted(s, i, QLatin1Char('`'));
            type = TokenType::QuotedName;
        } else if (postgres && c == QLatin1Char('$') && dollarTag(s, i) > 0) {
            const int tagLength = dollarTag(s, i);
            const QStringView tag = s.mid(i, tagLength);
            const int close = int(s.indexOf(tag, i + tagLength));
            i = close < 0 ? n : close + tagLength;
            type = TokenType::DollarString;
        } else if (c == QLatin1Char('0') && i + 1 < n && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
            i += 2;
            while (i < n && isHexDigit(s[i])) ++i;
            type = TokenType::HexNumber;
        } else if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isDigit(s[i + 1]))) {
            while (i < n && isDigit(s[i])) ++i;
            if (i < n && s[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && isDigit(s[i])) ++i;
            }
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
                if (j < n && isDigit(s[j])) {
                    i = j;
                    while (i < n && isDigit(s[i])) ++i;
                }
            }
            type = TokenType::Number;
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i])) ++i;
            type = TokenType::Word;
        } else {
            ++i;
            type = TokenType::Symbol;
        }
        out.append(Token{type, start, i - start});
    }
    return out;
}

}  // namespace plat::db
