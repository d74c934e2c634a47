/*
 * Turns numbers into text and text into numbers, and fills Delphi-style format strings. A value to
 * be formatted by digits first becomes a TFloatRec: significant decimal digits without trailing
 * zeros, and an Exponent that places the point so that the value is 0.Digits times ten to the
 * Exponent. Rounding and rendering then work on that digit text, for doubles and Currency alike,
 * with Number choosing the source for FormatFloat, FormatCurr and Format. The parsers share one
 * reader per kind of number, and the Try, Def and raising forms differ only in how they report a
 * failure.
 */
#include "core/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Errors.h"

// ---------------------------------------------------------------------------
// Decimal digits

namespace {

// NaN and infinity are marked in Exponent with Digits left empty. Both marks lie far outside the
// exponents a finite double can produce, so they cannot be mistaken for a number.
constexpr int kNanExponent = -0x8000;
constexpr int kInfExponent = 0x7FFF;
// Significant digits a double carries reliably: the text Delphi works on.
constexpr int kDoubleDigits = 15;

// Also brings zero to one form: no digits, Exponent 0 and no sign. Callers rely on this when they
// test Digits.empty() for zero.
void trimTrailingZeros(TFloatRec& r)
{
    while (!r.Digits.empty() && r.Digits.back() == '0') r.Digits.pop_back();
    if (r.Digits.empty()) {
        r.Exponent = 0;
        r.Negative = false;
    }
}

// Keeps at most `decimals` digits after the decimal point, rounding half
// away from zero on the digit text.
void roundToDecimals(TFloatRec& r, int decimals)
{
    if (r.Digits.empty()) return;
    // The count of digits that survive: those before the point plus the decimals. 12.345 has
    // Digits "12345" and Exponent 2, so two decimals keep 4 digits, and the fifth, a 5, rounds the
    // result up to 12.35.
    const long long keep = (long long)r.Exponent + decimals;
    if (keep >= (long long)r.Digits.size()) return;
    // The first digit lies beyond the rounding position, so the result is zero whatever that digit
    // is: 0.004 to one decimal has keep = -1. With keep = 0 the first digit still decides, and
    // 0.05 becomes 0.1.
    if (keep < 0) {
        r.Digits.clear();
        trimTrailingZeros(r);
        return;
    }
    const bool up = r.Digits[size_t(keep)] >= '5';
    r.Digits.resize(size_t(keep));
    if (up) {
        long long i = keep - 1;
        while (i >= 0 && r.Digits[size_t(i)] == '9') r.Digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++r.Digits[size_t(i)];
        } else {
            // All nines (or nothing kept): the value becomes the next power of ten.
            r.Digits.insert(r.Digits.begin(), '1');
            // 9.99 to one decimal keeps "99", which turns into "00" and then "100"; raising
            // Exponent from 1 to 2 makes that 10.
            ++r.Exponent;
        }
    }
    // A carry or the cut can leave zeros at the end, or nothing at all, so the form without
    // trailing zeros has to be restored.
    trimTrailingZeros(r);
}

bool isSpecial(const TFloatRec& r)
{
    return r.Exponent == kNanExponent || r.Exponent == kInfExponent;
}

QString specialText(const TFloatRec& r)
{
    if (r.Exponent == kNanExponent) return QStringLiteral("NAN");
    return r.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString latin(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Digits of the integer part (may be empty for values below 1).
std::string integerDigits(const TFloatRec& r)
{
    // A value below 1 gives an empty text, not "0"; the callers decide whether a zero is written.
    if (r.Exponent <= 0) return {};
    std::string s = r.Digits.substr(0, size_t(r.Exponent));
    // Trimmed zeros before the point come back here: 1200 is held as "12" with Exponent 4.
    s.append(size_t(r.Exponent) - s.size(), '0');
    return s;
}

// Digits after the point, without trailing zeros.
std::string fractionDigits(const TFloatRec& r)
{
    if (r.Exponent >= (int)r.Digits.size()) return {};
    if (r.Exponent >= 0) return r.Digits.substr(size_t(r.Exponent));
    // A negative Exponent counts the zeros between the point and the first digit: 0.0012 is "12"
    // with Exponent -2 and gives "0012".
    return std::string(size_t(-r.Exponent), '0') + r.Digits;
}

std::string groupThousands(const std::string& digits)
{
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in front of a digit when the digits from it to the end are a multiple of
        // three, so "1234567" becomes "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Fixed notation with exactly `decimals` digits after the point; no sign.
std::string fixedText(const TFloatRec& r, int decimals, bool thousands)
{
    std::string whole = integerDigits(r);
    if (whole.empty()) whole = "0";
    if (thousands) whole = groupThousands(whole);
    if (decimals <= 0) return whole;
    std::string frac = fractionDigits(r);
    // Only pads with zeros, because the caller has already rounded r to the same number of
    // decimals.
    frac.resize(size_t(decimals), '0');
    return whole + "." + frac;
}

std::string exponentText(int exp, bool alwaysSign, int minDigits)
{
    // Widened before the sign is dropped, so that negating cannot overflow an int.
    std::string s = std::to_string(exp < 0 ? -(long long)exp : (long long)exp);
    if ((int)s.size() < minDigits) s.insert(0, size_t(minDigits - (int)s.size()), '0');
    if (exp < 0) return "-" + s;
    return alwaysSign ? "+" + s : s;
}

// Delphi's general format: fixed for decimal exponents -3..precision,
// scientific ("1.5E-7", "1E20") otherwise; no trailing zeros.
std::string generalText(const TFloatRec& r, int precision)
{
    std::string sign = r.Negative ? "-" : "";
    if (r.Digits.empty()) return "0";
    // Exponent is one more than the power of ten in scientific notation. With precision 15, 0.0001
    // (Exponent -3) stays fixed and 0.00001 becomes "1E-5"; 1E14 is written out and 1E15 is not.
    if (r.Exponent > precision || r.Exponent < -3) {
        std::string s = sign + r.Digits.substr(0, 1);
        if (r.Digits.size() > 1) s += "." + r.Digits.substr(1);
        return s + "E" + exponentText(r.Exponent - 1, false, 1);
    }
    std::string whole = integerDigits(r);
    if (whole.empty()) whole = "0";
    const std::string frac = fractionDigits(r);
    return sign + whole + (frac.empty() ? "" : "." + frac);
}

// "-d.ddddE+ddd": `precision` digits in all, exponent with a sign and at
// least `expDigits` digits.
std::string exponentFormText(const TFloatRec& r, int precision, int expDigits)
{
    std::string digits = r.Digits;
    // Trimmed zeros are put back to reach the asked precision: 1.5 with precision 4 and three
    // exponent digits gives "1.500E+000".
    digits.resize(size_t(std::max(precision, 1)), '0');
    std::string s = r.Negative ? "-" : "";
    s += digits.substr(0, 1);
    if (digits.size() > 1) s += "." + digits.substr(1);
    // Zero has Exponent 0, which would otherwise come out as a power of -1.
    return s + "E" + exponentText(r.Digits.empty() ? 0 : r.Exponent - 1, true, expDigits);
}

// A value to format: a double (15-digit decimal value) or an exact Currency.
struct Number {
    // Selects which of d and c holds the value; the other keeps its default and is not read.
    bool isCurrency = false;
    double d = 0;
    Currency c;

    TFloatRec decimal(int precision, int decimals) const
    {
        // Currency goes to digits directly, without passing through a double. Subtracting Exponent
        // turns a count of significant digits into a count of decimals: 123.4567 with precision 5
        // is rounded to 2 decimals, giving 123.46.
        if (isCurrency) {
            TFloatRec r = CurrToDecimal(c, 4);
            // Currency texts have up to 19 significant digits; a precision
            // below that (scientific formats) rounds them like a double's.
            if (precision < (int)r.Digits.size()) roundToDecimals(r, precision - r.Exponent);
            roundToDecimals(r, decimals);
            return r;
        }
        return FloatToDecimal(d, precision, decimals);
    }
    // The raw 64-bit integer behind a Currency has at most 19 digits, so this precision cuts
    // nothing from it.
    int maxPrecision() const { return isCurrency ? 19 : kDoubleDigits; }
};

}  // namespace

// Rounds twice: first to `precision` significant digits, then to `decimals` on that digit text.
// The second step therefore sees the decimal value a reader expects: 1.005, stored slightly below
// that, has the digits "1005" at precision 15 and rounds to 1.01.
TFloatRec FloatToDecimal(double v, int precision, int decimals)
{
    TFloatRec r;
    r.Negative = std::signbit(v);
    if (std::isnan(v)) {
        r.Exponent = kNanExponent;
        r.Negative = false;
        return r;
    }
    if (std::isinf(v)) {
        r.Exponent = kInfExponent;
        return r;
    }
    // signbit is also set for -0.0, so the sign is cleared to keep zero unsigned.
    if (v == 0) {
        r.Negative = false;
        return r;
    }
    // At least 1, since precision - 1 is passed on as the digits after the point. At most 17,
    // which is enough to tell any two doubles apart.
    precision = std::clamp(precision, 1, 17);
    // Correctly rounded scientific text, independent of the C locale.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, precision - 1);
    const std::string_view text(buf, size_t(res.ptr - buf));
    const size_t e = text.find('e');
    for (char ch : text.substr(0, e))
        if (ch != '.') r.Digits.push_back(ch);
    int exp10 = 0;
    // from_chars does not accept a leading plus, so it is stepped over; a minus stays in and is
    // read with the digits.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exp10);
    // Scientific text has one digit before the point while TFloatRec has none, hence the extra
    // one: 1.5 is "15" with Exponent 1.
    r.Exponent = exp10 + 1;
    trimTrailingZeros(r);
    if (!r.Digits.empty()) r.Negative = v < 0;
    // When this leaves no digits the sign goes too, so -0.001 to two decimals is plain zero.
    roundToDecimals(r, decimals);
    return r;
}

TFloatRec CurrToDecimal(Currency v, int decimals)
{
    TFloatRec r;
    const qint64 raw = v.raw();
    if (raw == 0) return r;
    r.Negative = raw < 0;
    // Negated as unsigned, because the most negative raw value has no positive counterpart in a
    // signed 64-bit integer.
    const unsigned long long mag = raw < 0 ? 0ULL - (unsigned long long)raw : (unsigned long long)raw;
    r.Digits = std::to_string(mag);
    // The raw integer counts ten-thousandths, so the point stands four digits from its end. 12.5
    // is raw 125000, six digits, and gets Exponent 2; raw 5 gets -3, which is 0.0005. It must be
    // taken before the trailing zeros are trimmed.
    r.Exponent = int(r.Digits.size()) - 4;
    trimTrailingZeros(r);
    roundToDecimals(r, decimals);
    return r;
}

QString FloatToStr(double v)
{
    // Fifteen digits hide binary noise, so 0.1 + 0.2 reads "0.3". In return, doubles that differ
    // only beyond that share a text, and reading it back need not give the same double.
    const TFloatRec r = FloatToDecimal(v, kDoubleDigits);
    if (isSpecial(r)) return specialText(r);
    return latin(generalText(r, kDoubleDigits));
}

QString CurrToStr(Currency v)
{
    return v.toString();
}

QString IntToStr(qint64 v)
{
    return QString::number(v);
}

// ---------------------------------------------------------------------------
// Parsers

namespace {

// Cuts control characters as well as blanks, but no Unicode spaces above U+0020; a no-break space
// stays and makes the number invalid.
QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && s.front().unicode() <= ' ') s = s.mid(1);
    while (!s.isEmpty() && s.back().unicode() <= ' ') s.chop(1);
    return s;
}

// Takes an optional sign and decimal digits, nothing else. out is written only on success.
bool parseInt64(const QString& text, qint64& out)
{
    const QStringView s = trimBlanks(text);
    qsizetype i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
    // Empty text, blanks alone and a lone sign are not numbers.
    if (i == s.size()) return false;
    // Accumulated negatively so that the most negative value fits.
    qint64 acc = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return false;
        if (__builtin_mul_overflow(acc, 10, &acc) || __builtin_sub_overflow(acc, qint64(c - u'0'), &acc))
            return false;
    }
    if (!neg) {
        // 9223372036854775808 without a minus reaches this value, and it cannot be negated.
        if (acc == std::numeric_limits<qint64>::min()) return false;
        acc = -acc;
    }
    out = acc;
    return true;
}

// Checks the form by hand and copies it to plain ASCII for from_chars. This lets a leading plus
// through, which from_chars would refuse, and keeps out words it would accept, such as "inf" and
// "nan". The point is the only decimal separator, whatever the locale.
bool parseFloat(const QString& text, double& out)
{
    const QStringView s = trimBlanks(text);
    std::string ascii;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-') ascii.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false, negExp = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++mantissaDigits;
            ascii.push_back(char(c));
        } else if (c == u'.' && !point) {
            point = true;
            ascii.push_back('.');
        } else {
            break;
        }
    }
    // Digits may stand on either side of the point, so ".5" and "5." pass while "." does not.
    if (mantissaDigits == 0) return false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            negExp = s[i] == u'-';
            if (negExp) ascii.push_back('-');
            ++i;
        }
        int expDigits = 0;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++expDigits) ascii.push_back(char(s[i].unicode()));
        // An "e" needs at least one digit after it: "1e" and "1e+" are refused.
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;
    double v = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small to represent reads as zero; too large is not a number.
        if (!negExp) return false;
        v = 0;
    } else if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) {
        return false;
    }
    out = v;
    return true;
}

// Being noreturn, this lets callers return a value that is set only when parsing succeeded.
[[noreturn]] void notInteger(const QString& s)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

[[noreturn]] void notFloat(const QString& s)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
}

}  // namespace

bool TryStrToInt64(const QString& s, qint64& out) { return parseInt64(s, out); }

bool TryStrToInt(const QString& s, int& out)
{
    qint64 v;
    // The range is checked in 64 bits, so a value too wide for int fails instead of being cut
    // down.
    if (!parseInt64(s, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = int(v);
    return true;
}

int StrToInt(const QString& s)
{
    int v;
    if (!TryStrToInt(s, v)) notInteger(s);
    return v;
}

int StrToIntDef(const QString& s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

qint64 StrToInt64(const QString& s)
{
    qint64 v;
    if (!parseInt64(s, v)) notInteger(s);
    return v;
}

qint64 StrToInt64Def(const QString& s, qint64 def)
{
    qint64 v;
    return parseInt64(s, v) ? v : def;
}

bool TryStrToFloat(const QString& s, double& out) { return parseFloat(s, out); }

double StrToFloat(const QString& s)
{
    double v;
    if (!parseFloat(s, v)) notFloat(s);
    return v;
}

double StrToFloatDef(const QString& s, double def)
{
    double v;
    return parseFloat(s, v) ? v : def;
}

// Which texts count is decided by Currency::fromString, not by parseFloat.
bool TryStrToCurr(const QString& s, Currency& out)
{
    const auto c = Currency::fromString(s);
    if (!c) return false;
    out = *c;
    return true;
}

// Accepts the two words in any case, then any number, where nonzero means true: "-1" is true,
// "0.0" is false and "yes" fails.
bool TryStrToBool(const QString& s, bool& out)
{
    const QString t = s.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (t.compare(u"False", Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    double d;
    if (!TryStrToFloat(s, d)) return false;
    out = d != 0;
    return true;
}

Currency StrToCurr(const QString& s)
{
    Currency v;
    if (!TryStrToCurr(s, v)) notFloat(s);
    return v;
}

Currency StrToCurrDef(const QString& s, Currency def)
{
    Currency v;
    return TryStrToCurr(s, v) ? v : def;
}

// ---------------------------------------------------------------------------
// FormatFloat / FormatCurr

namespace {

// What one ";"-section of a number format asks for.
struct SectionInfo {
    // A view into the caller's format string, which must outlive this object.
    QStringView text;
    int intPlaces = 0;      // "0"/"#" before the point
    int minIntDigits = 0;   // places from the first "0" before the point on
    int decPlaces = 0;      // "0"/"#" after the point
    int minDecimals = 0;    // up to the last "0" after the point
    bool thousands = false;
    bool scientific = false;
};

// Counts places without a value. renderSection walks the same text again and has to treat quotes,
// points and exponents the same way, or its digits would no longer match the counts. "#,##0.00"
// gives intPlaces 4, minIntDigits 1, decPlaces 2, minDecimals 2 and thousands.
SectionInfo analyse(QStringView text)
{
    SectionInfo s;
    s.text = text;
    bool point = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'"' || c == u'\'') {
            const qsizetype close = text.indexOf(text[i], i + 1);
            // An unclosed quote makes the rest of the section literal.
            i = close < 0 ? text.size() : close;
        } else if (c == u'0' || c == u'#') {
            if (point) {
                ++s.decPlaces;
                if (c == u'0') s.minDecimals = s.decPlaces;
            } else {
                if (c == u'0' && firstZero < 0) firstZero = s.intPlaces;
                ++s.intPlaces;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            // One comma anywhere outside quotes turns grouping on for the whole number; the comma
            // itself is not a position.
            s.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
            if (!s.scientific) {
                s.scientific = true;
                // The "0"s after the exponent sign are exponent digits.
                i += 1;
                while (i + 1 < text.size() && text[i + 1] == u'0') ++i;
            }
        }
    }
    s.minIntDigits = firstZero < 0 ? 0 : s.intPlaces - firstZero;
    return s;
}

// Writes one section for |value| given its rounded decimal digits.
QString renderSection(const SectionInfo& sec, const TFloatRec& r, bool minus)
{
    std::string whole, frac;
    int exponent = 0;
    // The digits are split by the count of integer places instead of by the real point, and the
    // exponent makes up the difference. 1234.5 in "0.00E+00" arrives as "123" with Exponent 4, so
    // whole is "1", frac is "23" and exponent is 3: "1.23E+03".
    if (sec.scientific) {
        const int lead = sec.intPlaces;
        if (!r.Digits.empty()) {
            exponent = r.Exponent - lead;
            whole = r.Digits.substr(0, size_t(std::min<int>(lead, (int)r.Digits.size())));
            whole.append(size_t(lead) - whole.size(), '0');
            if ((int)r.Digits.size() > lead) frac = r.Digits.substr(size_t(lead));
        }
        if (whole.find_first_not_of('0') == std::string::npos) whole.clear();
    } else {
        whole = integerDigits(r);
        frac = fractionDigits(r);
    }
    if ((int)whole.size() < sec.minIntDigits) whole.insert(0, size_t(sec.minIntDigits - (int)whole.size()), '0');
    if ((int)frac.size() > sec.decPlaces) frac.resize(size_t(sec.decPlaces));
    // Trailing zeros were trimmed from the digits, so the places marked "0" are filled again: 1.5
    // in "0.00" needs "50".
    if ((int)frac.size() < sec.minDecimals) frac.append(size_t(sec.minDecimals - (int)frac.size()), '0');

    QString out;
    if (minus) out += u'-';
    const QStringView t = sec.text;
    const int len = int(whole.size());
    int intPlace = 0, decPlace = 0;
    bool point = false, wholeDone = false, expDone = false;
    auto putWholeDigit = [&](int j) {
        out += QLatin1Char(whole[size_t(j)]);
        const int rest = len - 1 - j;
        if (sec.thousands && rest > 0 && rest % 3 == 0) out += u',';
    };
    // For a section without integer places the digits still have to appear: 12.5 in ".00" gives
    // "12.50".
    auto putAllWhole = [&]() {
        if (wholeDone) return;
        for (int j = 0; j < len; ++j) putWholeDigit(j);
        wholeDone = true;
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c == u'"' || c == u'\'') {
            qsizetype close = t.indexOf(t[i], i + 1);
            if (close < 0) close = t.size();
            out += t.mid(i + 1, close - i - 1);
            i = close;
        } else if ((c == u'0' || c == u'#') && !point) {
            // The first place takes every digit the places cannot hold.
            const int j = len - sec.intPlaces + intPlace;
            // Places are matched to digits from the right, and j is negative while there are more
            // places than digits. 1234 in "0-00" has four digits for three places, so the first
            // place writes "12" and the result is "12-34".
            if (intPlace == 0) {
                for (int k = 0; k <= j; ++k) putWholeDigit(k);
            } else if (j >= 0) {
                putWholeDigit(j);
            }
            ++intPlace;
            if (intPlace == sec.intPlaces) wholeDone = true;
        } else if ((c == u'0' || c == u'#') && point) {
            // A "#" past the last digit writes nothing, so 1.5 in "0.0#" stays "1.5".
            if (decPlace < (int)frac.size()) out += QLatin1Char(frac[size_t(decPlace)]);
            ++decPlace;
        } else if (c == u'.') {
            if (point) continue;
            if (sec.intPlaces == 0) putAllWhole();
            point = true;
            // The point depends on there being decimals to show: 3 in "0.##" is "3", with no point
            // left hanging.
            if (!frac.empty()) out += u'.';
        } else if (c == u',') {
            // grouping flag only
        } else if ((c == u'E' || c == u'e') && !expDone && sec.scientific && i + 1 < t.size() &&
                   (t[i + 1] == u'+' || t[i + 1] == u'-')) {
            if (sec.intPlaces == 0 && !point) putAllWhole();
            // "E+" writes a sign for every exponent, "E-" only a minus: exponent 3 gives "+03" for
            // "E+00" and "3" for "E-0".
            const bool alwaysSign = t[i + 1] == u'+';
            i += 1;
            int digits = 0;
            while (i + 1 < t.size() && t[i + 1] == u'0') {
                ++i;
                ++digits;
            }
            out += QChar(c);
            out += latin(exponentText(exponent, alwaysSign, std::max(digits, 1)));
            expDone = true;
        } else {
            out += QChar(c);
        }
    }
    return out;
}

// Picks the section by sign, rounds the value for that section and hands both to renderSection.
// Rounding comes before the final choice, because a value that rounds to zero belongs to the zero
// section.
QString formatNumber(const QString& fmt, const Number& num)
{
    const double approx = num.isCurrency ? num.c.toDouble() : num.d;
    // Infinity and NaN have no digits to place, so the format is ignored.
    if (!num.isCurrency && !std::isfinite(num.d)) return FloatToStr(num.d);
    if (fmt.isEmpty()) return num.isCurrency ? num.c.toString() : FloatToStr(num.d);

    // Up to three sections, split at ";" outside quotes.
    QList<QStringView> sections;
    {
        const QStringView f(fmt);
        qsizetype start = 0;
        for (qsizetype i = 0; i < f.size(); ++i) {
            if (f[i] == u'"' || f[i] == u'\'') {
                const qsizetype close = f.indexOf(f[i], i + 1);
                i = close < 0 ? f.size() - 1 : close;
            } else if (f[i] == u';' && sections.size() < 2) {
                // Splitting stops after two cuts, so a further ";" belongs to the third section
                // and is copied as text.
                sections.append(f.mid(start, i - start));
                start = i + 1;
            }
        }
        sections.append(f.mid(start));
    }
    // A missing or empty section falls back to the first, so "0.00;;none" shows negatives by the
    // first section with a minus.
    auto sectionAt = [&](int k) -> QStringView {
        return k < sections.size() && !sections[k].isEmpty() ? sections[k] : sections[0];
    };
    // A scientific section rounds to as many significant digits as it has places, a fixed one to
    // its decimals. The 9999 switches the second rounding off, since it keeps more digits than
    // exist even for the smallest double.
    auto rounded = [&](const SectionInfo& s) {
        if (s.scientific)
            return num.decimal(std::min(std::max(s.intPlaces, 1) + s.decPlaces, num.maxPrecision()), 9999);
        return num.decimal(num.maxPrecision(), s.decPlaces);
    };

    const bool negative = approx < 0 || (num.isCurrency && num.c.raw() < 0);
    SectionInfo sec = analyse(negative ? sectionAt(1) : sectionAt(0));
    // A negative section of its own supplies its own marking: -3 in "0.00;(0.00)" is "(3.00)",
    // while "0.00" alone gives "-3.00".
    bool ownNegativeSection = negative && sections.size() > 1 && !sections[1].isEmpty();
    TFloatRec r = rounded(sec);
    // Above 15 integer digits a double would need made-up digits, so it is written in general
    // form: 1E15 gives "1E15" in any fixed format. Currency is exact and keeps its format.
    if (!sec.scientific && !num.isCurrency && r.Exponent > kDoubleDigits) return FloatToStr(num.d);
    if (r.Digits.empty()) {
        // Rounds to zero: the zero section, else the positive one, unsigned.
        sec = analyse(sectionAt(2));
        ownNegativeSection = false;
        // The zero section may have more decimals and bring digits back: -0.001 in "0.0;;0.000" is
        // zero at first, then "-0.001". That is why the minus is decided afterwards from the new
        // digits.
        r = rounded(sec);
    }
    const bool minus = negative && !ownNegativeSection && !r.Digits.empty();
    return renderSection(sec, r, minus);
}

}  // namespace

QString FormatFloat(const QString& fmt, double v)
{
    Number n;
    n.d = v;
    return formatNumber(fmt, n);
}

QString FormatCurr(const QString& fmt, Currency v)
{
    Number n;
    n.isCurrency = true;
    n.c = v;
    return formatNumber(fmt, n);
}

// ---------------------------------------------------------------------------
// Format

namespace {

[[noreturn]] void invalidFormat(const QString& fmt)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

[[noreturn]] void missingArgument(const QString& fmt)
{
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(fmt));
}

// An argument as an integer for d/u/x and "*": fractions are cut toward zero.
bool integerArg(const Variant& v, qint64& out)
{
    switch (v.type()) {
    case VarType::Empty:
        out = 0;
        return true;
    case VarType::Integer:
    case VarType::Int64:
        out = v.toInt64();
        return true;
    case VarType::Currency:
        // Integer division cuts toward zero, like trunc below.
        out = v.toCurrency().raw() / Currency::kScale;
        return true;
    case VarType::Double:
    case VarType::Date: {
        const double d = std::trunc(v.toDouble());
        // The upper bound is exclusive, since the largest qint64 has no exact double and would
        // round up to 2^63. Written as a negated range so that NaN fails as well.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
        out = qint64(d);
        return true;
    }
    case VarType::String: {
        const QString s = v.toString();
        // Tried as an integer first, because a double would lose the last digits of large values;
        // "3.9" then takes the second way and gives 3.
        if (TryStrToInt64(s, out)) return true;
        double d;
        if (!TryStrToFloat(s, d)) return false;
        d = std::trunc(d);
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
        out = qint64(d);
        return true;
    }
    default:
        return false;
    }
}

// Currency keeps its exact value here, while integers, dates and text become a double and so show
// at most 15 significant digits.
bool numberArg(const Variant& v, Number& out)
{
    switch (v.type()) {
    case VarType::Empty:
        out.d = 0;
        return true;
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Date:
        out.d = v.toDouble();
        return true;
    case VarType::Currency:
        out.isCurrency = true;
        out.c = v.toCurrency();
        return true;
    case VarType::String:
        return TryStrToFloat(v.toString(), out.d);
    default:
        return false;
    }
}

QString hexText(quint64 v)
{
    return QString::number(v, 16).toUpper();
}

}  // namespace

QString Format(const QString& fmt, std::initializer_list<Variant> args)
{
    return Format(fmt, QList<Variant>(args));
}

// Reads each specifier as %[index:][-][width][.precision]type, builds the text for its type and
// pads it to the width. Arguments left over are ignored; a missing one raises EConvertError.
QString Format(const QString& fmt, const QList<Variant>& args)
{
    QString out;
    out.reserve(fmt.size() + 16 * args.size());
    qsizetype argIndex = 0;
    const qsizetype len = fmt.size();
    auto nextArg = [&]() -> const Variant& {
        // Also catches an explicit index beyond the list, since that only sets argIndex.
        if (argIndex >= args.size()) missingArgument(fmt);
        return args[argIndex++];
    };
    // Digits, or "*" taking the next argument; nothing when neither is there.
    auto readNumber = [&](qsizetype& i) -> std::optional<qint64> {
        if (i < len && fmt[i] == u'*') {
            ++i;
            qint64 v;
            if (!integerArg(nextArg(), v)) invalidFormat(fmt);
            return v;
        }
        if (i >= len || fmt[i] < u'0' || fmt[i] > u'9') return std::nullopt;
        qint64 v = 0;
        while (i < len && fmt[i] >= u'0' && fmt[i] <= u'9') {
            // Capped so that a long run of digits cannot overflow.
            v = std::min<qint64>(v * 10 + (fmt[i].unicode() - u'0'), 1 << 20);
            ++i;
        }
        return v;
    };

    for (qsizetype i = 0; i < len; ++i) {
        if (fmt[i] != u'%') {
            // The text up to the next specifier in one piece.
            qsizetype end = fmt.indexOf(u'%', i);
            if (end < 0) end = len;
            out += QStringView(fmt).mid(i, end - i);
            // The loop's own increment then lands on the "%".
            i = end - 1;
            continue;
        }
        ++i;
        if (i >= len) invalidFormat(fmt);
        if (fmt[i] == u'%') {
            out += u'%';
            continue;
        }
        // [index ":"]: digits followed by a colon; otherwise they are the width.
        {
            // Looks ahead with j and moves i only when a colon follows, so the 5 in "%5d" is still
            // there to be read as the width.
            qsizetype j = i;
            qint64 index = 0;
            bool digits = false;
            while (j < len && fmt[j] >= u'0' && fmt[j] <= u'9') {
                index = std::min<qint64>(index * 10 + (fmt[j].unicode() - u'0'), 1 << 20);
                digits = true;
                ++j;
            }
            if (digits && j < len && fmt[j] == u':') {
                // Later specifiers go on from here: "%1:s %s" with a, b, c gives "b c", and "%0:s"
                // can repeat an argument.
                argIndex = qsizetype(index);
                i = j + 1;
            }
        }
        bool left = false;
        if (i < len && fmt[i] == u'-') {
            left = true;
            ++i;
        }
        qint64 width = readNumber(i).value_or(0);
        if (width < 0) {
            // A negative width from "*" justifies to the left.
            left = true;
            width = -width;
        }
        qint64 prec = -1;
        if (i < len && fmt[i] == u'.') {
            ++i;
            // "%.d": no digits read as zero, as Delphi does; a negative "*"
            // precision counts as none.
            prec = readNumber(i).value_or(0);
            if (prec < 0) prec = -1;
        }
        if (i >= len) invalidFormat(fmt);
        // The type letter may be in either case; "%x" and "%X" both give upper-case hex.
        const char16_t type = fmt[i].toLower().unicode();
        // Taken after width and precision, because each "*" uses up an argument before the value:
        // "%*d" with 5 and 42 gives 42 padded to five characters.
        const Variant& arg = nextArg();
        QString text;
        switch (type) {
        case u'd': {
            qint64 v;
            if (!integerArg(arg, v)) invalidFormat(fmt);
            const unsigned long long mag = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
            text = QString::number(mag);
            // Precision is the least number of digits, and the sign is added afterwards: -5 in
            // "%.3d" is "-005".
            if (prec > text.size()) text = text.rightJustified(qsizetype(prec), u'0');
            if (v < 0) text.prepend(u'-');
            break;
        }
        case u'u':
        case u'x': {
            qint64 v;
            if (!integerArg(arg, v)) invalidFormat(fmt);
            // A negative 32-bit value shows as its 32-bit pattern, as Delphi's
            // Integer arguments do; wider values as 64 bits.
            quint64 bits = quint64(v);
            // So -1 in "%x" is "FFFFFFFF", while -2147483649 is "FFFFFFFF7FFFFFFF".
            if (v < 0 && v >= std::numeric_limits<qint32>::min()) bits = quint64(quint32(qint32(v)));
            text = type == u'u' ? QString::number(bits) : hexText(bits);
            if (prec > text.size()) text = text.rightJustified(qsizetype(prec), u'0');
            break;
        }
        case u'p': {
            quint64 bits = 0;
            if (arg.type() == VarType::Unknown) {
                bits = quint64(reinterpret_cast<quintptr>(arg.toInterface().get()));
            } else {
                qint64 v;
                if (!integerArg(arg, v)) invalidFormat(fmt);
                bits = quint64(v);
            }
            // Two hex digits for each byte of a pointer, so the length does not depend on the
            // value.
            text = hexText(bits).rightJustified(int(sizeof(void*) * 2), u'0');
            break;
        }
        case u's': {
            // A value without a text of its own raises the same format error as a wrong argument
            // for the other types.
            try {
                text = VarToStr(arg);
            } catch (const Exception&) {
                invalidFormat(fmt);
            }
            // For text the precision is a maximum length: "abcdef" in "%.3s" is "abc".
            if (prec >= 0 && prec < text.size()) text.truncate(qsizetype(prec));
            break;
        }
        case u'f':
        case u'n':
        case u'm':
        case u'e':
        case u'g': {
            Number num;
            if (!numberArg(arg, num)) invalidFormat(fmt);
            if (!num.isCurrency && !std::isfinite(num.d)) {
                text = FloatToStr(num.d);
                break;
            }
            if (type == u'e' || type == u'g') {
                // p is both the digits asked for and, for "g", the limit of fixed notation: 12345
                // in "%.3g" is "1.23E4". A double still supplies at most 15 digits, and "e" fills
                // the rest with zeros.
                const int p = prec < 0 ? kDoubleDigits : int(std::clamp<qint64>(prec, 1, 18));
                const TFloatRec r = num.decimal(std::min(p, num.maxPrecision()), 9999);
                text = latin(type == u'e' ? exponentFormText(r, p, 3) : generalText(r, p));
                break;
            }
            const int decimals = prec < 0 ? 2 : int(std::min<qint64>(prec, 18));
            const TFloatRec r = num.decimal(num.maxPrecision(), decimals);
            if (!num.isCurrency && r.Exponent > kDoubleDigits) {
                text = FloatToStr(num.d);
                break;
            }
            // Fixed and number formats; money is the number format behind
            // the currency sign, a minus in front of both ("-¥3.00").
            text = latin(fixedText(r, decimals, type != u'f'));
            if (type == u'm') text.prepend(kCurrencySign);
            // The sign comes from the rounded digits, so -0.04 in "%.1f" is "0.0" without a minus.
            if (r.Negative) text.prepend(u'-');
            break;
        }
        default:
            invalidFormat(fmt);
        }
        // Width only pads and does not cut: 3.14159 in "%5.1f" gets two blanks in front of "3.1".
        if (width > text.size()) text = left ? text.leftJustified(qsizetype(width)) : text.rightJustified(qsizetype(width));
        out += text;
    }
    return out;
}
