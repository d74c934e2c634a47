#include "db/SqlLexer.h"

#include <array>
#include <cstdint>

namespace plat::db {

namespace {

// Every character of a batch passes through these tests, and nearly all of
// them are ASCII: a table answers for those, built by the compiler from the
// same QChar tests the other characters take, so both give one answer.
enum CharClass : uint8_t { kSpace = 1, kWordStart = 2, kWordChar = 4, kDigit = 8, kHexDigit = 16 };

constexpr bool isWordStartSlow(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#');
}
constexpr bool isWordCharSlow(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$');
}

constexpr std::array<uint8_t, 128> kAscii = [] {
    std::array<uint8_t, 128> t{};
    for (char16_t c = 0; c < 128; ++c) {
        const QChar q(c);
        if (q.isSpace()) t[c] |= kSpace;
        if (isWordStartSlow(q)) t[c] |= kWordStart;
        if (isWordCharSlow(q)) t[c] |= kWordChar;
        if (c >= u'0' && c <= u'9') t[c] |= kDigit | kHexDigit;
        if ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')) t[c] |= kHexDigit;
    }
    return t;
}();

bool isSpace(char16_t c) { return c < 128 ? (kAscii[c] & kSpace) : QChar(c).isSpace(); }
bool isWordStart(char16_t c) { return c < 128 ? (kAscii[c] & kWordStart) : isWordStartSlow(QChar(c)); }
bool isWordChar(char16_t c) { return c < 128 ? (kAscii[c] & kWordChar) : isWordCharSlow(QChar(c)); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(char16_t c) { return c < 128 && (kAscii[c] & kHexDigit); }
bool isLetter(char16_t c) { return QChar(c).isLetter(); }
bool isLetterOrNumber(char16_t c) { return QChar(c).isLetterOrNumber(); }

// Index after a quoted run that starts at `i` with its opening quote and
// ends with `close`, where a doubled `close` stands for one inside. The
// search for the quote is QStringView's vectorised one: GUIDs, dates and
// texts make up most of a batch's characters.
int skipQuoted(QStringView s, int i, char16_t close)
{
    const int n = int(s.size());
    ++i;
    for (;;) {
        const int at = int(s.indexOf(QChar(close), i));
        if (at < 0) return n;
        if (at + 1 < n && s[at + 1] == QChar(close)) {
            i = at + 2;
            continue;
        }
        return at + 1;
    }
}
// The length of the opening "$tag$" at `i`, or 0 when there is none there.
int dollarTag(const char16_t* s, int n, int i)
{
    int j = i + 1;
    if (j < n && (isLetter(s[j]) || s[j] == u'_')) {
        while (j < n && (isLetterOrNumber(s[j]) || s[j] == u'_')) ++j;
    }
    return j < n && s[j] == u'$' ? j + 1 - i : 0;
}
}  // namespace

QList<Token> tokenizeSql(QStringView text, bool postgres)
{
    const char16_t* s = text.utf16();
    const int n = int(text.size());
    QList<Token> out;
    // A statement batch averages a token in four to six characters (names,
    // commas, GUID literals): one allocation instead of a dozen regrowths.
    out.reserve(n / 4 + 8);
    int i = 0;
    while (i < n) {
        const int start = i;
        const char16_t c = s[i];
        const char16_t next = i + 1 < n ? s[i + 1] : u'\0';
        // The first character decides the token, but for a few pairs.
        TokenType type = TokenType::Symbol;
        switch (c) {
        case u'-':
            if (next == u'-') {
                while (i < n && s[i] != u'\n' && !(postgres && s[i] == u'\r')) ++i;
                type = TokenType::Comment;
            }
            break;
        case u'/':
            if (next == u'*') {
                i += 2;
                while (i < n && !(s[i] == u'*' && i + 1 < n && s[i + 1] == u'/')) ++i;
                i = qMin(n, i + 2);
                type = TokenType::Comment;
            }
            break;
        case u'\'':
            i = skipQuoted(text, i, u'\'');
            type = TokenType::String;
            break;
        case u'N':
        case u'n':
            if (next == u'\'') {
                i = skipQuoted(text, i + 1, u'\'');
                type = TokenType::NString;
            } else {
                type = TokenType::Word;
            }
            break;
        case u'"':
            i = skipQuoted(text, i, u'"');
            type = TokenType::QuotedName;
            break;
        case u'[':
            i = skipQuoted(text, i, u']');
            type = TokenType::QuotedName;
            break;
        case u'`':
            i = skipQuoted(text, i, u'`');
            type = TokenType::QuotedName;
            break;
        case u'$':
            if (postgres) {
                if (const int tagLength = dollarTag(s, n, i); tagLength > 0) {
                    const QStringView tag = text.mid(i, tagLength);
                    const int close = int(text.indexOf(tag, i + tagLength));
                    i = close < 0 ? n : close + tagLength;
                    type = TokenType::DollarString;
                }
            }
            break;
        case u'0':
            type = next == u'x' || next == u'X' ? TokenType::HexNumber : TokenType::Number;
            break;
        case u'1': case u'2': case u'3': case u'4': case u'5': case u'6': case u'7': case u'8': case u'9':
            type = TokenType::Number;
            break;
        case u'.':
            if (isDigit(next)) type = TokenType::Number;
            break;
        default:
            if (isSpace(c)) type = TokenType::Space;
            else if (isWordStart(c)) type = TokenType::Word;
            break;
        }
        switch (type) {
        case TokenType::Space:
            ++i;
            while (i < n && isSpace(s[i])) ++i;
            break;
        case TokenType::Word:
            ++i;
            while (i < n && isWordChar(s[i])) ++i;
            break;
        case TokenType::HexNumber:
            i += 2;
            while (i < n && isHexDigit(s[i])) ++i;
            break;
        case TokenType::Number:
            while (i < n && isDigit(s[i])) ++i;
            if (i < n && s[i] == u'.') {
                ++i;
                while (i < n && isDigit(s[i])) ++i;
            }
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                int j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
                if (j < n && isDigit(s[j])) {
                    i = j;
                    while (i < n && isDigit(s[i])) ++i;
                }
            }
            break;
        case TokenType::Symbol:
            ++i;
            break;
        default:  // read to its end above
            break;
        }
        out.append(Token{type, start, i - start});
    }
    return out;
}

bool wordIs(QStringView text, const Token& t, const char* word)
{
    const QLatin1String w(word);
    return t.type == TokenType::Word && t.len == w.size() && text.mid(t.pos, t.len).compare(w, Qt::CaseInsensitive) == 0;
}

}  // namespace plat::db
