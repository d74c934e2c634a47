#include "core/Currency.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/Errors.h"
#include "core/Format.h"

namespace {

using i128 = __int128;

constexpr i128 kRawMax = std::numeric_limits<qint64>::max();
constexpr i128 kRawMin = std::numeric_limits<qint64>::min();

[[noreturn]] void overflow()
{
    throw EConvertError(AmountBeyondText(QStringLiteral("金额")));
}

qint64 checked(i128 v)
{
    if (v > kRawMax || v < kRawMin) overflow();
    return qint64(v);
}

// value = (neg ? -1 : 1) × 0.digits × 10^exponent, rounded half away from
// zero at the 4th decimal. Nothing when out of range.
std::optional<qint64> rawFromDecimal(bool neg, std::string_view digits, int exponent)
{
    while (!digits.empty() && digits.front() == '0') {
        digits.remove_prefix(1);
        --exponent;
    }
    if (digits.empty()) return 0;
    // Digits before position `keep` make up the raw count of ten-thousandths.
    const long long keep = (long long)exponent + 4;
    if (keep < 0) return 0;
    if (keep > 19) return std::nullopt;
    i128 raw = 0;
    for (long long i = 0; i < keep; ++i)
        raw = raw * 10 + (i < (long long)digits.size() ? digits[size_t(i)] - '0' : 0);
    if (keep < (long long)digits.size() && digits[size_t(keep)] >= '5') ++raw;
    if (neg) raw = -raw;
    if (raw > kRawMax || raw < kRawMin) return std::nullopt;
    return qint64(raw);
}

i128 roundedQuotient(i128 n, i128 d)
{
    i128 q = n / d;
    i128 r = n % d;
    if (r < 0) r = -r;
    const i128 ad = d < 0 ? -d : d;
    if (2 * r >= ad) q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

}  // namespace

Currency Currency::fromDouble(double v)
{
    if (!std::isfinite(v)) throw EConvertError(QStringLiteral("Invalid floating point operation"));
    // The common case: the double nearest a number of ten-thousandths below
    // 10^11 (a stored amount). Its 15 digits are that number's own, so the
    // decimal rounding below gives it too; the multiplication is cheaper.
    if (std::fabs(v) < 1e11) {
        // Below 10^15 the cast is exact for a whole number: it tells one
        // without a call into the maths library (a list reads two a row).
        const double scaled = v * double(kScale);
        const qint64 units = qint64(scaled);
        if (double(units) == scaled && double(units) / double(kScale) == v) return fromRaw(units);
    }
    // 15 significant digits remove binary artefacts (1.00005 is stored as
    // 1.0000499999...).
    if (std::fabs(v) < 1e11) {
        const TFloatRec rec = FloatToDecimal(v, 15, 4);
        const auto raw = rawFromDecimal(rec.Negative, rec.Digits, rec.Exponent);
        if (!raw) overflow();
        return fromRaw(*raw);
    }
    // Above 10^11 they no longer reach the 4th decimal: there the double's
    // own value is rounded once, at the 4th decimal. (Its 17 digits would
    // round it at the 3rd decimal first from 10^13 on: 98765432109876.546875
    // would read as .547, not .5469.)
    int exp2 = 0;
    const double fraction = std::frexp(std::fabs(v), &exp2);  // |v| = fraction × 2^exp2, fraction in [0.5, 1)
    // From 2^52 on a double is beyond the range anyway.
    if (exp2 > 52) overflow();
    const i128 mantissa = i128(std::ldexp(fraction, 53));  // exact: 53 bits
    const int shift = 53 - exp2;                              // |v| = mantissa / 2^shift
    const i128 scaled = mantissa * kScale;
    i128 raw = scaled >> shift;
    if (2 * (scaled - (raw << shift)) >= (i128(1) << shift)) ++raw;  // halves away from zero
    return fromRaw(checked(v < 0 ? -raw : raw));
}

Currency Currency::fromInt(qint64 units)
{
    return fromRaw(checked(i128(units) * kScale));
}

Currency Currency::operator+(Currency o) const
{
    qint64 r;
    if (__builtin_add_overflow(m_raw, o.m_raw, &r)) overflow();
    return fromRaw(r);
}

Currency Currency::operator-(Currency o) const
{
    qint64 r;
    if (__builtin_sub_overflow(m_raw, o.m_raw, &r)) overflow();
    return fromRaw(r);
}

Currency Currency::operator-() const
{
    return fromRaw(checked(-i128(m_raw)));
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(checked(roundedQuotient(i128(m_raw) * o.m_raw, kScale)));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0) throw EConvertError(QStringLiteral("Floating point division by zero"));
    return fromRaw(checked(roundedQuotient(i128(m_raw) * kScale, o.m_raw)));
}

QString Currency::toString() const
{
    const bool neg = m_raw < 0;
    // Through unsigned so that the most negative amount has a magnitude.
    const unsigned long long mag = neg ? 0ULL - (unsigned long long)m_raw : (unsigned long long)m_raw;
    std::string whole = std::to_string(mag / kScale);
    std::string frac = std::to_string(mag % kScale);
    frac.insert(0, 4 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    std::string s = neg ? "-" + whole : whole;
    if (!frac.empty()) s += "." + frac;
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

std::optional<Currency> Currency::fromString(const QString& text)
{
    return parse(text, false);
}

std::optional<Currency> Currency::fromExactString(const QString& text)
{
    return parse(text, true);
}

std::optional<Currency> Currency::parse(const QString& text, bool exact)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= ' ') ++b;
    while (e > b && text[e - 1].unicode() <= ' ') --e;
    if (b == e) return std::nullopt;
    bool neg = false;
    if (text[b] == u'+' || text[b] == u'-') {
        neg = text[b] == u'-';
        ++b;
    }
    std::string digits;
    long long exponent = 0;  // position of the decimal point within digits
    bool anyDigit = false, point = false;
    for (; b < e; ++b) {
        const char16_t c = text[b].unicode();
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            if (digits.empty() && c == u'0') {
                if (point) --exponent;  // leading zeros after the point shift the scale
                continue;
            }
            digits.push_back(char(c));
            if (!point) ++exponent;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (b < e && (text[b] == u'e' || text[b] == u'E')) {
        ++b;
        bool eneg = false;
        if (b < e && (text[b] == u'+' || text[b] == u'-')) {
            eneg = text[b] == u'-';
            ++b;
        }
        if (b == e) return std::nullopt;
        long long ev = 0;
        for (; b < e && text[b] >= u'0' && text[b] <= u'9'; ++b)
            ev = std::min(ev * 10 + (text[b].unicode() - u'0'), 100000LL);
        exponent += eneg ? -ev : ev;
    }
    if (b != e) return std::nullopt;
    if (digits.empty()) return Currency();
    if (exponent > 100000 || exponent < -100000) {
        if (exponent > 0 || exact) return std::nullopt;
        return Currency();
    }
    // Digits from the fifth decimal on that are not zeros would be rounded.
    if (exact && std::any_of(digits.begin() + std::clamp<long long>(exponent + 4, 0, (long long)digits.size()),
                             digits.end(), [](char d) { return d != '0'; }))
        return std::nullopt;
    const auto raw = rawFromDecimal(neg, digits, int(exponent));
    if (!raw) return std::nullopt;
    return fromRaw(*raw);
}

QString AmountBeyondText(const QString& what, const QString& value)
{
    return value.isEmpty() ? what + QStringLiteral(" 超出金额范围") : what + QStringLiteral(" 超出金额范围: ") + value;
}
