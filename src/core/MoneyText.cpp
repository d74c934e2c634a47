#include "core/MoneyText.h"

#include <array>
#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/Format.h"

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kPositionUnits = QStringLiteral("仟佰拾");  // after thousands, hundreds, tens

struct GroupText {
    QString text;
    bool startsWithZero = false;
};

// One group of four digits (0 to 9999), thousands digit first. A zero after
// a written digit leaves a pending 零 that the next non-zero digit writes.
GroupText spellGroup(int group)
{
    GroupText g;
    const int digits[4] = {group / 1000, group / 100 % 10, group / 10 % 10, group % 10};
    g.startsWithZero = digits[0] == 0;
    bool written = false;
    bool pendingZero = false;
    for (int i = 0; i < 4; ++i) {
        if (digits[i] == 0) {
            if (written) pendingZero = true;
            continue;
        }
        if (pendingZero) g.text += kDigits[0];
        pendingZero = false;
        g.text += kDigits[digits[i]];
        if (i < 3) g.text += kPositionUnits[i];
        written = true;
    }
    return g;
}

// |amount| in whole fen, halves up; the full Currency range fits, the
// minimum included.
quint64 absoluteFen(Currency amount)
{
    const qint64 raw = amount.raw();
    const quint64 abs = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    return (abs + 50) / 100;
}

}  // namespace

QString MoneyToChineseUpperAbs(Currency amount)
{
    const quint64 fen = absoluteFen(amount);
    const quint64 yuan = fen / 100;
    const int jiao = int(fen / 10 % 10);
    const int fenDigit = int(fen % 10);
    if (fen == 0) return QStringLiteral("零元整");

    // Groups of four digits from the top: 万(亿), 亿, 万, 元. The Currency
    // range ends below 10^15 yuan, so the top group never passes 9999.
    const std::array<int, 4> groups{int(yuan / 1000000000000ull % 10000), int(yuan / 100000000 % 10000),
                                    int(yuan / 10000 % 10000), int(yuan % 10000)};
    const QString words[4] = {QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万"), QStringLiteral("元")};
    QString result;
    bool written = false;
    for (int i = 0; i < 4; ++i) {
        if (groups[i] != 0) {
            const GroupText g = spellGroup(groups[i]);
            if (written && g.startsWithZero) result += kDigits[0];
            result += g.text + words[i];
            written = true;
        } else if (written && (i == 1 || i == 3)) {
            result += words[i];  // 亿 and 元 stand even over an empty group
        }
    }

    if (jiao == 0 && fenDigit == 0) return result + QStringLiteral("整");
    if (jiao > 0) result += kDigits[jiao] + QStringLiteral("角");
    if (fenDigit > 0) {
        if (jiao == 0 && written) result += kDigits[0];
        result += kDigits[fenDigit] + QStringLiteral("分");
    }
    return result;
}

QString MoneyToChineseUpper(Currency amount)
{
    // An amount that rounds to zero fen has no sign to show ("负零元整"
    // would be a nonsense figure on a receipt).
    if (amount.raw() < 0 && absoluteFen(amount) != 0) return QStringLiteral("负") + MoneyToChineseUpperAbs(amount);
    return MoneyToChineseUpperAbs(amount);
}

QString FormatMoneyTenThousands(Currency amount)
{
    const qint64 raw = amount.raw();
    const bool whole = raw % Currency::kScale == 0;
    if (whole && (raw >= 10000 * Currency::kScale || raw <= -10000 * Currency::kScale)) {
        // A whole amount over 10,000 has at most four decimals in 万.
        return FormatCurr(QStringLiteral(",0.######"), Currency::fromRaw(raw / 10000)) + QStringLiteral("万");
    }
    return FormatCurr(QStringLiteral(",0.##"), amount);
}

QString FormatMoney(Currency amount) { return FormatCurr(QStringLiteral(",0.00"), amount); }

Currency RoundMoney(int decimals, Currency amount)
{
    if (decimals >= 4) return amount;
    qint64 step = 1;
    for (int i = std::max(decimals, 0); i < 4; ++i) step *= 10;
    const qint64 raw = amount.raw();
    const qint64 rest = raw % step;  // same sign as raw
    qint64 down = raw - rest;
    if (2 * (rest < 0 ? -rest : rest) >= step) {
        // Away from zero, as Currency arithmetic raises beyond its range.
        if (__builtin_add_overflow(down, raw < 0 ? -step : step, &down))
            throw EConvertError(QStringLiteral("Currency value out of range"));
    }
    return Currency::fromRaw(down);
}

QString FormatPercent(double fraction)
{
    // Ties to even under the default floating-point rounding mode.
    const double tenths = std::nearbyint(fraction * 1000);
    return Format(QStringLiteral("%f%%"), {tenths / 10});
}

QString FormatZeroPadded(int value, int width)
{
    return Format(QStringLiteral("%.*d"), {width, value});
}
