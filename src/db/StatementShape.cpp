#include "db/StatementShape.h"

#include <charconv>
#include <limits>

#include <QString>

#include "db/SqlLexer.h"

namespace plat::db {

namespace {

bool isHexDigits(QStringView s)
{
    for (const QChar c : s)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

std::optional<ShapedValue::Kind> numberKind(const char* begin, const char* end, SqlTarget target)
{
    for (const char* p = begin; p != end; ++p) {
        if (*p == 'e' || *p == 'E') return std::nullopt;
        if (*p == '.') return ShapedValue::Decimal;
    }
    qint64 v = 0;
    const auto [at, ec] = std::from_chars(begin, end, v);
    // SQLite reads an integer past 64 bits as a floating number.
    if (ec != std::errc() || at != end)
        return target == SqlTarget::Postgres ? std::optional(ShapedValue::Decimal) : std::nullopt;
    return v <= std::numeric_limits<int>::max() ? ShapedValue::Integer : ShapedValue::BigInteger;
}

// Only spaces and comments from token i on.
bool restIsBlank(const QList<Token>& tokens, qsizetype i)
{
    for (; i < tokens.size(); ++i)
        if (tokens[i].type != TokenType::Space && tokens[i].type != TokenType::Comment) return false;
    return true;
}

// Byte offsets in the UTF-8 text of positions in its UTF-16 form, asked
// for mostly in ascending order. A text of ASCII maps each to itself.
class Utf8Offsets {
public:
    Utf8Offsets(QStringView text, qsizetype bytes) : m_text(text), m_ascii(text.size() == bytes) {}
    qsizetype at(qsizetype pos)
    {
        if (m_ascii) return pos;
        for (; m_pos < pos; ++m_pos) m_byte += bytes(m_text[m_pos].unicode());
        while (m_pos > pos) m_byte -= bytes(m_text[--m_pos].unicode());
        return m_byte;
    }

private:
    // A pair of surrogates counts in its first.
    static int bytes(char16_t c)
    {
        return c < 0x80 ? 1 : c < 0x800 ? 2 : QChar::isHighSurrogate(c) ? 4 : QChar::isLowSurrogate(c) ? 0 : 3;
    }
    QStringView m_text;
    bool m_ascii;
    qsizetype m_pos = 0;
    qsizetype m_byte = 0;
};

}  // namespace

std::optional<ShapedValue::Kind> shapedNumberKind(QByteArrayView number, SqlTarget target)
{
    return numberKind(number.data(), number.data() + number.size(), target);
}

std::optional<StatementShape> shapeStatement(const QByteArray& sql, SqlTarget target, QList<int>* literalTokens)
{
    const bool sqlite = target == SqlTarget::Sqlite;
    const QString text = QString::fromUtf8(sql);
    const QList<Token> tokens = tokenizeSql(text, !sqlite);
    if (literalTokens) literalTokens->clear();
    const Token* first = nullptr;
    for (const Token& t : tokens)
        if (t.type != TokenType::Space && t.type != TokenType::Comment) {
            first = &t;
            break;
        }
    if (!first) return std::nullopt;
    // A select of a write's batch (the row read back after it) is shaped
    // alike.
    const bool reads = wordIs(text, *first, "select");
    if (!reads && !(wordIs(text, *first, "insert") || wordIs(text, *first, "update") || wordIs(text, *first, "delete")))
        return std::nullopt;
    StatementShape out;
    out.reads = reads;
    QByteArray& shape = out.text;
    shape.reserve(sql.size() + 16);
    const char marker = sqlite ? '?' : '$';
    Utf8Offsets offsets(text, sql.size());
    // The text goes into the shape as it is, span by span, up to each
    // literal that becomes a value.
    qsizetype copied = 0;  // bytes
    auto bind = [&](const Token& from, const Token& literal, ShapedValue::Kind kind, QByteArray value) {
        const qsizetype start = offsets.at(from.pos);
        shape.append(sql.constData() + copied, start - copied);
        out.values.append({kind, std::move(value)});
        if (literalTokens) literalTokens->append(int(&literal - tokens.constData()));
        char number[16];
        number[0] = marker;
        const auto written = std::to_chars(number + 1, number + sizeof number, out.values.size());
        shape.append(number, written.ptr - number);
        copied = offsets.at(literal.pos + literal.len);
    };
    // The literal's own bytes (inside its quotes when `inner`).
    auto bytesOf = [&](const Token& literal, bool inner) {
        const qsizetype from = offsets.at(literal.pos + (inner ? 1 : 0));
        const qsizetype to = offsets.at(literal.pos + literal.len - (inner ? 1 : 0));
        return QByteArray::fromRawData(sql.constData() + from, to - from);
    };
    int depth = 0;
    int keptFrom = -1;  // the depth of an ORDER BY, GROUP BY or LIMIT met
    const Token* previous = nullptr;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (t.type) {
        case TokenType::Space:
        case TokenType::Comment: continue;
        case TokenType::DollarString: return std::nullopt;
        case TokenType::Symbol:
            switch (text[t.pos].unicode()) {
            case u'$': return std::nullopt;
            case u';':
                if (!(sqlite && restIsBlank(tokens, i + 1))) return std::nullopt;
                break;
            // SQLite's own parameters.
            case u'?':
            case u':':
                if (sqlite) return std::nullopt;
                break;
            case u'(': ++depth; break;
            case u')':
                if (--depth < keptFrom) keptFrom = -1;
                break;
            default: break;
            }
            break;
        case TokenType::Word:
            if (sqlite && text[t.pos] == QLatin1Char('@')) return std::nullopt;
            if (t.len == 9 && wordIs(text, t, "returning")) return std::nullopt;
            if (t.len == 5 && keptFrom < 0 && (wordIs(text, t, "order") || wordIs(text, t, "group") || wordIs(text, t, "limit")))
                keptFrom = depth;
            break;
        case TokenType::String:
            if (t.len < 2 || text[t.pos + t.len - 1] != QLatin1Char('\'')) return std::nullopt;
            break;
        default: break;
        }
        const Token* before = previous;
        previous = &t;
        if (!before || before->type != TokenType::Symbol || keptFrom >= 0) continue;
        const char16_t c = text[before->pos].unicode();
        if (!(c == u'(' || c == u',' || c == u'=' || c == u'<' || c == u'>')) continue;
        // An operand.
        if (t.type == TokenType::Number) {
            const QByteArray number = bytesOf(t, false);
            if (const auto kind = numberKind(number.constData(), number.constData() + number.size(), target))
                bind(t, t, *kind, number);
        } else if (t.type == TokenType::String) {
            QByteArray inner = bytesOf(t, true);
            if (inner.contains('\'')) inner = QByteArray(inner).replace("''", "'");
            bind(t, t, ShapedValue::Text, std::move(inner));
        } else if (t.type != TokenType::Word) {
        } else if (sqlite && t.len == 4 && wordIs(text, t, "null")) {
            bind(t, t, ShapedValue::Null, {});
        } else if (sqlite && t.len == 1 && wordIs(text, t, "x") && i + 1 < tokens.size() &&
                   tokens[i + 1].type == TokenType::String && tokens[i + 1].pos == t.pos + 1) {
            // X'0A1B': the bytes, when the literal is one SQLite reads.
            const Token& literal = tokens[i + 1];
            const QStringView quoted = QStringView(text).mid(literal.pos, literal.len);
            if (quoted.size() < 2 || quoted.back() != QLatin1Char('\'')) return std::nullopt;
            const QStringView hex = quoted.mid(1, quoted.size() - 2);
            previous = &literal;
            i = i + 1;
            if (hex.size() % 2 != 0 || !isHexDigits(hex)) continue;
            bind(t, literal, ShapedValue::Blob, QByteArray::fromHex(hex.toLatin1()));
        } else if (!sqlite && t.len == 9 && wordIs(text, t, "timestamp")) {
            // A statement that differs only in a time stamp (the
            // unchanged-row guard, a voucher's date) keeps one shape: the
            // plain quoted text after the word is a value of its type.
            qsizetype next = i + 1;
            while (next < tokens.size() && tokens[next].type == TokenType::Space) ++next;
            if (next == tokens.size() || tokens[next].type != TokenType::String) continue;
            const Token& literal = tokens[next];
            const QStringView quoted = QStringView(text).mid(literal.pos, literal.len);
            if (quoted.size() < 2 || quoted.back() != QLatin1Char('\'') || quoted.mid(1, quoted.size() - 2).contains(QLatin1Char('\'')))
                continue;
            bind(t, literal, ShapedValue::Timestamp, bytesOf(literal, true));
            previous = &literal;
            i = next;
        }
    }
    // Text that is no UTF-8 came back altered from its UTF-16 form: its
    // offsets are not the statement's.
    if (offsets.at(text.size()) != sql.size()) return std::nullopt;
    shape.append(sql.constData() + copied, sql.size() - copied);
    // PostgreSQL takes at most 65535 values, SQLite 32766; a statement of
    // so many is no shape that comes again.
    if (out.values.size() > 1000) return std::nullopt;
    return out;
}

}  // namespace plat::db
