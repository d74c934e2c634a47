/*
 * Holds the paper sizes and the rounding and unit conversion that everything here goes through.
 * Sizes are stored in the unit each paper is defined in and converted on request, so metric and
 * inch papers both keep exact figures. Lookups by size convert the wanted size and each table row
 * to whole millimetres by the same route and take the first match. pCustom is the answer when
 * nothing matches, and its row sits last so that the searches can stop before it.
 */
#include "printing/PaperTable.h"

#include <cmath>
#include <limits>

namespace {

constexpr TUnits HiE = mmHiEnglish;
constexpr TUnits LoM = mmLoMetric;

// In the order of TPaperType.
const TPaperInfo kPapers[] = {
    {1, 8500, 11000, HiE},   {2, 8500, 11000, HiE},   {3, 11000, 17000, HiE},  {4, 17000, 11000, HiE},
    {5, 8500, 14000, HiE},   {6, 5500, 8500, HiE},    {7, 7250, 10500, HiE},   {8, 2970, 4200, LoM},
    {9, 2100, 2970, LoM},    {10, 2100, 2970, LoM},   {11, 1480, 2100, LoM},   {12, 2500, 3540, LoM},
    {13, 1820, 2570, LoM},   {14, 8500, 13000, HiE},  {15, 2150, 2750, LoM},   {16, 10000, 14000, HiE},
    {17, 11000, 17000, HiE}, {18, 8500, 11000, HiE},  {19, 3875, 8875, HiE},   {20, 4125, 9500, HiE},
    {21, 4500, 10375, HiE},  {22, 4750, 11000, HiE},  {23, 5000, 11500, HiE},  {24, 17000, 22000, HiE},
    {25, 22000, 34000, HiE}, {26, 34000, 44000, HiE}, {27, 1100, 2200, LoM},   {28, 1620, 2290, LoM},
    {29, 3240, 4580, LoM},   {30, 2290, 3240, LoM},   {31, 1140, 1620, LoM},   {32, 1140, 2290, LoM},
    {33, 2500, 3530, LoM},   {34, 1760, 2500, LoM},   {35, 1760, 1250, LoM},   {36, 1100, 2300, LoM},
    {37, 3875, 7500, HiE},   {38, 3625, 6500, HiE},   {39, 14875, 11000, HiE}, {40, 8500, 12000, HiE},
    {41, 8500, 13000, HiE},  {42, 2500, 3530, LoM},   {43, 1000, 1480, LoM},   {44, 9000, 11000, HiE},
    {45, 10000, 11000, HiE}, {46, 15000, 11000, HiE}, {47, 2200, 2200, LoM},   {50, 9500, 12000, HiE},
    {51, 9500, 15000, HiE},  {52, 11690, 18000, HiE}, {53, 9270, 12690, HiE},  {54, 8500, 11000, HiE},
    {55, 2100, 2970, LoM},   {56, 9500, 12000, HiE},  {57, 2270, 3560, LoM},   {58, 3050, 4870, LoM},
    {59, 8500, 12690, HiE},  {60, 2100, 3300, LoM},   {61, 1480, 2100, LoM},   {62, 1820, 2570, LoM},
    {63, 3220, 4450, LoM},   {64, 1740, 2350, LoM},   {65, 2010, 2760, LoM},   {66, 4200, 5940, LoM},
    {67, 2970, 4200, LoM},   {68, 3220, 4450, LoM},   {256, 0, 0, LoM},
};
// Rows are found by enumerator value, so a new paper type needs its row at the same position; a
// differing count stops the build, a wrong order does not.
static_assert(std::size(kPapers) == size_t(pCustom) + 1);

int clampToInt(double v)
{
    // The bounds come before the cast because converting a double outside the range of int is
    // undefined in C++.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(v);
}

// Whole millimetres of a length, through hundredths as the paper lookup
// compares them.
int wholeMM(int value, TUnits units)
{
    // An 8500 wide HiE paper becomes 21590 hundredths, then 215.9, then 216 mm.
    return RoundHalfEven(PreviewConvertUnits(value, units, mmHiMetric, ScreenPixelsPerInch()) / 100.0);
}

}  // namespace

// nearbyint follows the current floating-point rounding mode, whose default sends halves to even:
// 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) { return clampToInt(std::nearbyint(value)); }

const TPaperInfo& PaperInfo(TPaperType type)
{
    // A value outside the enumeration gets the pCustom row, whose size is 0 by 0, instead of
    // reading past the table.
    const int i = int(type);
    return kPapers[i >= 0 && i <= int(pCustom) ? i : int(pCustom)];
}

int PreviewConvertUnits(int value, TUnits from, TUnits to, int dpi)
{
    // Pixels are left out here because dpi may differ from the screen's, which is handled below.
    if (from == to && from != mmPixel) return value;
    if (from == mmLoMetric && to == mmHiMetric) return value * 10;
    // Integer division drops the remainder: 2159 hundredths give 215 tenths, not 216.
    if (from == mmHiMetric && to == mmLoMetric) return value / 10;
    if (from == mmLoEnglish && to == mmHiEnglish) return value * 10;
    if (from == mmHiEnglish && to == mmLoEnglish) return value / 10;
    if (from == mmTWIPS && to == mmPoints) return value / 20;
    if (from == mmPoints && to == mmTWIPS) return value * 20;
    if (from == mmPixel && to == mmPixel) {
        const int screen = ScreenPixelsPerInch();
        return dpi == screen ? value : RoundHalfEven(double(value) * dpi / screen);
    }
    // A 64-bit product: a paper in hundredths of a millimetre times a
    // printer's 2540 units per inch would leave 32 bits.
    const qint64 product = qint64(value) * UnitsPerInch(to, dpi);
    // For example 2970 tenths of a millimetre to mmHiEnglish is 2970 × 1000 / 254 = 11692.9, so
    // 11693.
    return RoundHalfEven(double(product) / UnitsPerInch(from, dpi));
}

QSize PaperSizeIn(TPaperType type, TUnits units)
{
    const TPaperInfo& p = PaperInfo(type);
    const int dpi = ScreenPixelsPerInch();
    return QSize(PreviewConvertUnits(p.Width, p.Units, units, dpi), PreviewConvertUnits(p.Height, p.Units, units, dpi));
}

TPaperType PaperTypeOfSize(int width, int height, TUnits units)
{
    // Several rows share a size, and table order decides: 210 by 297 mm gives the row with code 9,
    // not 10 or 55.
    const int w = wholeMM(width, units);
    const int h = wholeMM(height, units);
    for (int i = 0; i < int(pCustom); ++i) {
        const TPaperInfo& p = kPapers[i];
        if (wholeMM(p.Width, p.Units) == w && wholeMM(p.Height, p.Units) == h) return TPaperType(i);
    }
    return pCustom;
}

TPaperType PaperTypeOfCode(int code)
{
    // The codes have gaps (48 and 49 are absent), so the row cannot be computed from the code.
    // Code 256 is not searched for but still ends at pCustom.
    for (int i = 0; i < int(pCustom); ++i)
        if (kPapers[i].Code == code) return TPaperType(i);
    return pCustom;
}
