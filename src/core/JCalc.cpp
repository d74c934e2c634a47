#include "core/JCalc.h"

#include <decimal/decimal>

#include <cmath>

#include "core/Format.h"

using std::decimal::decimal128;

namespace {

// Operator tokens by their index; anything else is an operand.
enum Op { kNone = 0, kAdd, kSub, kMul, kDiv, kOpen, kClose, kEnd, kGt, kLt, kGe, kLe, kEq, kNe, kAnd, kIf, kComma, kMax };

Op opOf(const QString& t)
{
    static const char* const names[] = {"+", "-", "*", "/", "(", ")", "#", ">", "<", ">=", "<=", "=", "<>",
                                        "&", ":", ",", "max("};
    for (int i = 0; i < int(std::size(names)); ++i)
        if (t == QLatin1String(names[i])) return Op(i + 1);
    return kNone;
}

bool isBinary(Op op) { return op == kAdd || op == kSub || op == kMul || op == kDiv || (op >= kGt && op <= kIf); }

// Binding strength, strongest highest.
int strength(Op op)
{
    switch (op) {
    case kMul: case kDiv: return 5;
    case kAdd: case kSub: return 4;
    case kGt: case kLt: case kGe: case kLe: case kEq: case kNe: return 3;
    case kAnd: return 2;
    case kIf: return 1;
    default: return 0;
    }
}

enum Step { kShift, kMatch, kReduce };

Step decide(Op top, Op in)
{
    if (isBinary(top)) {
        if (isBinary(in)) return strength(top) >= strength(in) ? kReduce : kShift;
        if (in == kOpen || in == kMax) return kShift;
        return kReduce;  // ")", "#", ","
    }
    switch (top) {
    case kEnd: return kShift;
    case kOpen: case kComma: case kMax:
        if (in == kClose) return kMatch;
        return in == kEnd ? kReduce : kShift;
    case kClose: return in == kOpen || in == kMax ? kMatch : kReduce;
    default: return kReduce;
    }
}

// Beyond what a floating-point number holds the formula has no value.
const decimal128 kLimit = decimal128(17976931348623157LL) * [] {
    decimal128 p(1);
    for (int i = 0; i < 292; ++i) p *= decimal128(10);
    return p;
}();

bool inRange(decimal128 v) { return v == v && v <= kLimit && v >= -kLimit; }

decimal128 pow10(int n)
{
    decimal128 p(1);
    const decimal128 step = n < 0 ? decimal128(1) / decimal128(10) : decimal128(10);
    for (int i = 0; i < std::abs(n); ++i) p *= step;
    return p;
}

// A plain number: blanks around it, an optional sign, digits with an
// optional point, an optional exponent; read exactly.
std::optional<decimal128> parseNumber(const QString& text)
{
    double check;
    if (!TryStrToFloat(text, check) || !std::isfinite(check)) return std::nullopt;
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    decimal128 v(0);
    int scale = 0, digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'.') {
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            // Digits past the 34 a decimal holds only move the exponent.
            if (digits < 34) {
                v = v * decimal128(10) + decimal128(c.unicode() - u'0');
                if (v != decimal128(0)) ++digits;
                if (point) --scale;
            } else if (!point) {
                ++scale;
            }
        } else {
            break;
        }
    }
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        // An exponent past what an int holds is beyond every bound below,
        // not an exponent of 0: "1e-99999999999+1" read as 1 + 1.
        bool read = false;
        const int exponent = s.mid(i + 1).trimmed().toInt(&read);
        if (!read) return std::nullopt;
        scale += exponent;
    }
    if (scale < -400 || scale > 400) return std::nullopt;
    v *= pow10(scale);
    if (!inRange(v)) return std::nullopt;
    return negative ? -v : v;
}

// General format with up to 15 significant digits: the value rounded to 15
// digits in decimal, then written by the floating-point formatter (a
// 15-digit decimal survives the trip through a double unchanged).
QString formatNumber(decimal128 v)
{
    if (v == decimal128(0)) return QStringLiteral("0");
    const bool negative = v < decimal128(0);
    decimal128 a = negative ? -v : v;
    int exponent = 0;
    while (a >= decimal128(10)) { a /= decimal128(10); ++exponent; }
    while (a < decimal128(1)) { a *= decimal128(10); --exponent; }
    decimal128 scaled = a * pow10(14);
    long long n = std::decimal::decimal_to_long_long(scaled);
    if (scaled - decimal128(n) >= decimal128(5) / decimal128(10)) ++n;
    if (n >= 1000000000000000LL) { n /= 10; ++exponent; }
    const QString text = QStringLiteral("%1%2e%3").arg(negative ? "-" : "").arg(n).arg(exponent - 14);
    return FloatToStr(text.toDouble());
}

std::optional<decimal128> apply(Op op, const QString& leftText, const QString& rightText)
{
    const std::optional<decimal128> right = parseNumber(rightText);
    if (leftText.isEmpty() && op == kSub && right) return -*right;
    const std::optional<decimal128> left = parseNumber(leftText);
    if (!left || !right) return std::nullopt;
    const decimal128 l = *left, r = *right, one(1), zero(0);
    decimal128 v;
    switch (op) {
    case kAdd: v = l + r; break;
    case kSub: v = l - r; break;
    case kMul: v = l * r; break;
    case kDiv:
        if (r == zero) return std::nullopt;
        v = l / r;
        break;
    case kGt: v = l > r ? one : zero; break;
    case kLt: v = l < r ? one : zero; break;
    case kGe: v = l >= r ? one : zero; break;
    case kLe: v = l <= r ? one : zero; break;
    case kEq: v = l == r ? one : zero; break;
    case kNe: v = l != r ? one : zero; break;
    case kAnd: v = l != zero && r != zero ? one : zero; break;
    case kIf: v = l != zero ? r : zero; break;
    default: return std::nullopt;
    }
    if (!inRange(v)) return std::nullopt;
    return v;
}

}  // namespace

TJExpr::TJExpr(const QString& text) : m_text(text.toLower() + QLatin1Char('#')) {}

QString TJExpr::NextToken()
{
    if (m_pos >= m_text.size()) {
        m_end = true;
        return {};
    }
    auto charAt = [this](qsizetype i) { return m_text[i].isSpace() ? QString() : QString(m_text[i]); };
    auto numeric = [](QChar c) { return c.isDigit() || c == u'.'; };
    static const QString kMaxToken = QStringLiteral("max(");
    QString token = charAt(m_pos++);
    while (m_pos < m_text.size()) {
        const QString next = charAt(m_pos);
        bool grows;
        if (token.isEmpty()) grows = true;  // blanks before a token
        else if (next.isEmpty()) grows = false;  // a blank after one ends it
        else {
            const QString joined = token + next;
            grows = (numeric(token.back()) && numeric(next[0])) || joined == u">=" || joined == u"<=" ||
                    joined == u"<>" || kMaxToken.contains(joined);
            grows = grows && joined.indexOf(u'-', 1) < 0;
        }
        if (!grows) break;
        token += next;
        ++m_pos;
    }
    return token;
}

QString NormalizeFullWidth(const QString& text)
{
    QString s = text;
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u == 0x3000) c = u' ';
        else if (u == 0x3002 || u == 0xFF0E) c = u'.';
        else if (u == 0xFF0A) c = u'*';
        else if (u == 0xFF0B) c = u'+';
        else if (u == 0xFF0D) c = u'-';
        else if (u == 0xFF0F) c = u'/';
        else if (u == 0xFF0C) c = u',';
        else if (u >= 0xFF10 && u <= 0xFF19) c = QChar(char16_t(u'0' + (u - 0xFF10)));
    }
    return s;
}

bool EvaluateExpression(const QString& text, QString& result)
{
    TJStack operators, operands;
    TJExpr expr(text);
    operators.Push(QStringLiteral("#"));
    bool evaluated = false;
    // Each token is checked against the one before it: an operator with
    // nothing on one side ("12-", "2+)", "5--3") or two figures side by
    // side ("1 2+3") is no formula. The stacks alone would take "12-" for
    // -12, the missing operand being an empty text as a leading minus's is.
    bool afterValue = false, opening = true;  // opening: at the start or after "("
    bool wellPlaced = true;
    const auto next = [&] {
        const QString t = expr.NextToken();
        const Op op = opOf(t);
        if (op == kNone || op == kOpen || op == kMax) {
            wellPlaced = wellPlaced && !afterValue;
            afterValue = op == kNone;
        } else if (op == kClose || op == kEnd || op == kComma) {
            wellPlaced = wellPlaced && afterValue;
            afterValue = op == kClose;
        } else {
            // A minus at the formula's start, or a bracket's before its
            // first figure, is that figure's sign.
            wellPlaced = wellPlaced && (afterValue || (op == kSub && opening && operands.IsEmpty()));
            afterValue = false;
        }
        opening = op == kOpen;
        return t;
    };
    QString token = next();
    while (!(token == u"#" && operators.Top() == u"#") && !expr.AtEnd()) {
        if (!wellPlaced) return false;
        const Op in = opOf(token);
        if (in == kNone) {
            operands.Push(token);
            token = next();
            continue;
        }
        switch (decide(opOf(operators.Top()), in)) {
        case kShift:
            operators.Push(token);
            token = next();
            break;
        case kMatch: {
            QString opened = operators.Pop();
            int commas = 0;
            while (opened == u",") {
                ++commas;
                opened = operators.Pop();
            }
            if (opened == u"max(") {
                std::optional<decimal128> largest;
                for (int i = 0; i <= commas; ++i) {
                    // Not a number inside max( is no value, not an error to raise.
                    const std::optional<decimal128> v = parseNumber(operands.Pop());
                    if (!v) return false;
                    if (!largest || *v > *largest) largest = v;
                }
                operands.Push(formatNumber(*largest));
            } else if (commas > 0) {
                return false;  // a list in plain brackets has no value
            }
            token = next();
            break;
        }
        case kReduce: {
            const Op op = opOf(operators.Pop());
            const QString right = operands.Pop();
            const QString left = operands.Pop();
            const std::optional<decimal128> v = apply(op, left, right);
            if (!v) return false;
            evaluated = true;
            operands.Push(formatNumber(*v));
            break;
        }
        }
    }
    result = operands.Top();
    return evaluated && wellPlaced;
}

bool CalcExpression(const QString& text, QString& result)
{
    const QString normal = NormalizeFullWidth(text);
    double plain;
    if (TryStrToFloat(normal, plain)) {
        result = normal;
        return true;
    }
    return EvaluateExpression(normal, result);
}

std::optional<Currency> ReadAmountText(const QString& text, int power)
{
    QString number;
    if (!CalcExpression(text, number)) return std::nullopt;
    const std::optional<decimal128> v = parseNumber(number);
    if (!v) return std::nullopt;
    const decimal128 raw = *v * pow10(power + 4);
    if (raw >= decimal128(9223372036854775807LL) || raw <= decimal128(-9223372036854775807LL)) return std::nullopt;
    long long n = std::decimal::decimal_to_long_long(raw);
    const decimal128 rest = raw - decimal128(n), half = decimal128(5) / decimal128(10);
    // A figure typed as it is, finer than the ten-thousandth kept, is not
    // rounded to one nobody typed (12.34567 to 12.3457, 0.00001 to 0); a
    // formula's result is the program's own figure, rounded.
    if (rest != decimal128(0) && number == NormalizeFullWidth(text)) return std::nullopt;
    if (rest >= half) ++n;
    else if (rest <= -half) --n;
    return Currency::fromRaw(n);
}
