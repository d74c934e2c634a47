#include "core/WholeNumber.h"

#include <cmath>
#include <limits>

#include "core/Format.h"
#include "core/JCalc.h"

std::optional<int> ReadWholeNumber(const QString& text)
{
    const QString plain = NormalizeFullWidth(text);
    int whole;
    if (TryStrToInt(plain, whole)) return whole;
    double v;
    // Rounded as the program rounds: a half goes to the even neighbour.
    if (TryStrToFloat(plain, v) && std::isfinite(v)) {
        const double r = std::nearbyint(v);
        if (r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()) return int(r);
    }
    return std::nullopt;
}

namespace {
// A decimal text with a fraction (12.5), which the reading rounds.
bool hasFraction(const QString& text)
{
    const QString plain = NormalizeFullWidth(text);
    int whole;
    double v;
    return !TryStrToInt(plain, whole) && TryStrToFloat(plain, v) && std::isfinite(v) && v != std::nearbyint(v);
}
}  // namespace

bool WholeNumberWithin(const QString& text, int low, int high)
{
    const std::optional<int> value = ReadWholeNumber(text);
    // A fraction is refused, not rounded away: 85.5 would be stored as 86.
    return value && *value >= low && *value <= high && !hasFraction(text);
}

QString WholeNumberRefusalTitle(const QString& caption)
{
    return Format(QStringLiteral("%0:s 不是合法的数值。"), {caption});
}

QString WholeNumberRefusalHint(const QString& caption, int low, int high)
{
    return Format(QStringLiteral("\r\n\r\n提示:在本系统中,%0:s 需为 %1:d 至 %2:d 之间的整数"), {caption, low, high});
}
