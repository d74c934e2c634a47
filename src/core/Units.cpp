/*
 * Converts lengths between units by way of how many of each make an inch. ConvertUnits takes short
 * integer paths for simple ratios and leaves the rest to MulDiv, which rounds.
 */
#include "core/Units.h"

#include <cmath>
#include <limits>

#include <QGuiApplication>
#include <QScreen>

int UnitsPerInch(TUnits u, int pixelsPerInch)
{
    switch (u) {
    case mmPixel: return pixelsPerInch;
    // An inch is 25.4 mm, hence 254 tenths and 2540 hundredths.
    case mmLoMetric: return 254;
    case mmHiMetric: return 2540;
    case mmLoEnglish: return 100;
    case mmHiEnglish: return 1000;
    case mmTWIPS: return 1440;
    case mmPoints: return 72;
    }
    return 1;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const qint64 n = qint64(a) * qint64(b);
    // Division truncates toward zero and the remainder takes the sign of n: -7 / 2 gives -3 and
    // -1, which the next step rounds to -4.
    qint64 q = n / c;
    const qint64 r = n % c;
    // Halves away from zero: compare twice the remainder with the divisor.
    if (2 * std::llabs(r) >= std::llabs(qint64(c))) q += ((n < 0) != (c < 0)) ? -1 : 1;
    if (q < std::numeric_limits<int>::min() || q > std::numeric_limits<int>::max()) return -1;
    return int(q);
}

int ScreenPixelsPerInch()
{
    // The instance may be absent or a plain core application, and neither has a screen to ask.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return int(std::lround(screen->logicalDotsPerInchY()));
    return 96;
}

int ConvertUnits(int value, int pixelsPerInch, TUnits from, TUnits to)
{
    if (from == mmPixel && to == mmPixel) return MulDiv(value, pixelsPerInch, ScreenPixelsPerInch());
    if (from == to) return value;
    // Pairs that differ by a whole factor are exact integer steps; the
    // divisions truncate.
    if ((from == mmLoMetric && to == mmHiMetric) || (from == mmLoEnglish && to == mmHiEnglish)) return value * 10;
    if ((from == mmHiMetric && to == mmLoMetric) || (from == mmHiEnglish && to == mmLoEnglish)) return value / 10;
    // 19 twips give 0 points here, where MulDiv would round to 1.
    if (from == mmTWIPS && to == mmPoints) return value / 20;
    if (from == mmPoints && to == mmTWIPS) return value * 20;
    return MulDiv(value, UnitsPerInch(to, pixelsPerInch), UnitsPerInch(from, pixelsPerInch));
}
