#pragma once

#include <compare>
#include <limits>
#include <optional>

#include <QString>
#include <QtGlobal>

// Money and quantities: a signed 64-bit count of ten-thousandths, so that
// 1.0000 is stored as 10000 and sums never pick up binary fractions.
// Arithmetic that leaves the 64-bit range raises EConvertError instead of
// wrapping: a wrapped amount would be a silently wrong booking.
class Currency {
public:
    static constexpr qint64 kScale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(qint64 raw) { Currency c; c.m_raw = raw; return c; }
    constexpr qint64 raw() const { return m_raw; }

    // The double's decimal value (15 significant digits, see FloatToDecimal;
    // from 10^11 on, where those no longer reach the 4th decimal, the
    // double's exact value) rounded half away from zero at the 4th decimal.
    // NaN, infinities and values beyond the range raise EConvertError.
    static Currency fromDouble(double v);
    // Whole units; out of range raises EConvertError.
    static Currency fromInt(qint64 units);
    double toDouble() const { return double(m_raw) / double(kScale); }

    static constexpr Currency max() { return fromRaw(std::numeric_limits<qint64>::max()); }
    static constexpr Currency min() { return fromRaw(std::numeric_limits<qint64>::min()); }

    constexpr bool isZero() const { return m_raw == 0; }

    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency operator-() const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // round(a × b / 10000), halves away from zero, computed exactly.
    Currency operator*(Currency o) const;
    // round(a × 10000 / b), halves away from zero; division by zero raises
    // EConvertError.
    Currency operator/(Currency o) const;

    friend constexpr auto operator<=>(Currency a, Currency b) = default;
    friend constexpr bool operator==(Currency a, Currency b) = default;

    // Delphi's CurrToStr: '.' as decimal point, no thousands separators, no
    // trailing zeros ("-1.5", "0", "1234.0001").
    QString toString() const;
    // A plain decimal number: blanks around it, an optional sign, digits with
    // an optional '.', an optional exponent ("1.5E3"). More than four
    // decimals are rounded half away from zero on the text itself. Anything
    // else, thousands separators included, or a value out of range gives
    // nothing.
    static std::optional<Currency> fromString(const QString& text);
    // The same, but a figure with more decimals than the four kept (other
    // than zeros) gives nothing instead of being rounded: a figure typed is
    // taken as typed or refused.
    static std::optional<Currency> fromExactString(const QString& text);

private:
    static std::optional<Currency> parse(const QString& text, bool exact);
    qint64 m_raw = 0;
};

// The words for an amount beyond what the program counts in or a book
// stores, as a clerk reads them wherever such an amount is refused or cannot
// be read: "<what> 超出金额范围: <value>" (without ": <value>" when the value
// is not known).
QString AmountBeyondText(const QString& what, const QString& value = {});
