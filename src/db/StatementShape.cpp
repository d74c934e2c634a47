#include "db/StatementShape.h"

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

// The kind a bare number keeps when bound; none when the number has a form
// that only its text keeps.
std::optional<ShapedValue::Kind> numberKind(QStringView n, SqlTarget target)
{
    if (n.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return std::nullopt;
    if (n.contains(QLatin1Char('.'))) return ShapedValue::Decimal;
    bool ok = false;
    const qint64 v = n.toLongLong(&ok);
    // SQLite reads an integer past 64 bits as a floating number.
    if (!ok) return target == SqlTarget::Postgres ? std::optional(ShapedValue::Decimal) : std::nullopt;
    return v <= std::numeric_limits<int>::max() ? ShapedValue::Integer : ShapedValue::BigInteger;
}

// Only spaces and comments from token i on.
bool restIsBlank(const QList<Token>& tokens, qsizetype i)
{
    for (; i < tokens.size(); ++i)
        if (tokens[i].type != TokenType::Space && tokens[i].type != TokenType::Comment) return false;
    return true;
}

}  // namespace

std::optional<StatementShape> shapeStatement(const QByteArray& sql, SqlTarget target)
{
    const bool sqlite = target == SqlTarget::Sqlite;
    const QString text = QString::fromUtf8(sql);
    const QList<Token> tokens = tokenizeSql(text, !sqlite);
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
    QString shape;
    shape.reserve(text.size());
    const QLatin1Char marker(sqlite ? '?' : '$');
    // The text goes into the shape as it is, span by span, up to each
    // literal that becomes a value.
    qsizetype copied = 0;
    auto bind = [&](const Token& from, const Token& literal, ShapedValue::Kind kind, QByteArray value) {
        shape += QStringView(text).mid(copied, from.pos - copied);
        out.values.append({kind, std::move(value)});
        shape += marker + QString::number(out.values.size());
        copied = literal.pos + literal.len;
    };
    int depth = 0;
    int keptFrom = -1;  // the depth of an ORDER BY, GROUP BY or LIMIT met
    const Token* previous = nullptr;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const QStringView word = QStringView(text).mid(t.pos, t.len);
        switch (t.type) {
        case TokenType::DollarString: return std::nullopt;
        case TokenType::Symbol:
            if (word == u"$") return std::nullopt;
            if (word == u";" && !(sqlite && restIsBlank(tokens, i + 1))) return std::nullopt;
            // SQLite's own parameters.
            if (sqlite && (word == u"?" || word == u":")) return std::nullopt;
            if (word == u"(") ++depth;
            if (word == u")" && --depth < keptFrom) keptFrom = -1;
            break;
        case TokenType::Word:
            if (wordIs(text, t, "returning")) return std::nullopt;
            if (sqlite && word.startsWith(QLatin1Char('@'))) return std::nullopt;
            if (keptFrom < 0 && (wordIs(text, t, "order") || wordIs(text, t, "group") || wordIs(text, t, "limit")))
                keptFrom = depth;
            break;
        case TokenType::String:
            if (t.len < 2 || word.back() != QLatin1Char('\'')) return std::nullopt;
            break;
        default: break;
        }
        if (t.type != TokenType::Space && t.type != TokenType::Comment) {
            const Token* before = previous;
            previous = &t;
            if (!before || before->type != TokenType::Symbol || keptFrom >= 0) continue;
            const char16_t c = text[before->pos].unicode();
            if (!(c == u'(' || c == u',' || c == u'=' || c == u'<' || c == u'>')) continue;
        } else {
            continue;
        }
        // An operand.
        if (t.type == TokenType::Number) {
            if (const auto kind = numberKind(word, target)) bind(t, t, *kind, word.toUtf8());
        } else if (t.type == TokenType::String) {
            const QStringView inner = word.mid(1, word.size() - 2);
            bind(t, t, ShapedValue::Text,
                 inner.contains(QLatin1Char('\''))
                     ? inner.toString().replace(QLatin1String("''"), QLatin1String("'")).toUtf8()
                     : inner.toUtf8());
        } else if (sqlite && wordIs(text, t, "null")) {
            bind(t, t, ShapedValue::Null, {});
        } else if (sqlite && (wordIs(text, t, "x")) && i + 1 < tokens.size() && tokens[i + 1].type == TokenType::String &&
                   tokens[i + 1].pos == t.pos + 1) {
            // X'0A1B': the bytes, when the literal is one SQLite reads.
            const Token& literal = tokens[i + 1];
            const QStringView quoted = QStringView(text).mid(literal.pos, literal.len);
            if (quoted.size() < 2 || quoted.back() != QLatin1Char('\'')) return std::nullopt;
            const QStringView hex = quoted.mid(1, quoted.size() - 2);
            previous = &literal;
            i = i + 1;
            if (hex.size() % 2 != 0 || !isHexDigits(hex)) continue;
            bind(t, literal, ShapedValue::Blob, QByteArray::fromHex(hex.toLatin1()));
        } else if (!sqlite && wordIs(text, t, "timestamp")) {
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
            bind(t, literal, ShapedValue::Timestamp, quoted.mid(1, quoted.size() - 2).toUtf8());
            previous = &literal;
            i = next;
        }
    }
    shape += QStringView(text).mid(copied);
    // PostgreSQL takes at most 65535 values, SQLite 32766; a statement of
    // so many is no shape that comes again.
    if (out.values.size() > 1000) return std::nullopt;
    out.text = shape.toUtf8();
    return out;
}

}  // namespace plat::db
