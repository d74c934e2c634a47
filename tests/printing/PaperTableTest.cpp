/*
 * Checks the paper table and the unit conversions it is read through. Papers are looked up by
 * type, by numeric code and by size, and the lookups must agree with each other. The cases also
 * pin the fallback: a code or size that matches nothing gives pCustom rather than an error.
 */
#include <gtest/gtest.h>

#include "printing/PaperTable.h"

namespace PaperTableTestFile {

TEST(PaperTable, ConversionsRoundHalvesToEven)
{
    struct Case {
        int value;
        TUnits from, to;
        int expected;
    };
    // Scaling within one system drops the remainder: 39 twips are 1.95 points and give 1. Crossing
    // between metric and English rounds instead, so 5 hundredths of an inch, 12.7 tenths of a
    // millimetre, give 13. The resolution argument matters only where pixels take part.
    const Case cases[] = {
        {15, mmLoMetric, mmLoMetric, 15},
        {123, mmLoMetric, mmHiMetric, 1230},
        {-129, mmHiMetric, mmLoMetric, -12},   // truncated toward zero
        {19, mmHiEnglish, mmLoEnglish, 1},
        {39, mmTWIPS, mmPoints, 1},
        {3, mmPoints, mmTWIPS, 60},
        {1000, mmHiEnglish, mmLoMetric, 254},
        {127, mmLoMetric, mmLoEnglish, 50},    // 50.0 exactly
        {381, mmLoMetric, mmPoints, 108},
        {5, mmLoEnglish, mmLoMetric, 13},      // 12.7
        {1, mmLoMetric, mmLoEnglish, 0},       // 0.39
        {635, mmHiMetric, mmLoEnglish, 25},    // 25.0
        {3175, mmHiMetric, mmHiEnglish, 1250}, // 1250.0
        {25, mmLoMetric, mmPoints, 7},         // 7.0866
        {8500, mmHiEnglish, mmLoMetric, 2159},
        {11000, mmHiEnglish, mmLoMetric, 2794},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewConvertUnits(c.value, c.from, c.to, 96), c.expected) << c.value << " " << c.from << "->" << c.to;
    // Halves: 2.5 and 3.5 pixels of 0.01 inch at 100 dpi... via exact halves.
    EXPECT_EQ(PreviewConvertUnits(1, mmPoints, mmPixel, 36), 0);   // 0.5 -> 0
    EXPECT_EQ(PreviewConvertUnits(3, mmPoints, mmPixel, 36), 2);   // 1.5 -> 2
    // At 36 dpi a point is half a pixel. Rounding halves up would give 3 here, and truncation
    // would give 1 for the 1.5 above; only rounding to even satisfies both.
    EXPECT_EQ(PreviewConvertUnits(5, mmPoints, mmPixel, 36), 2);   // 2.5 -> 2
    EXPECT_EQ(PreviewConvertUnits(96, mmPixel, mmPixel, 96), 96);
}

TEST(PaperTable, PapersCodesAndSizes)
{
    struct Case {
        TPaperType type;
        int code;
        int widthLoM, heightLoM;
    };
    const Case cases[] = {
        {pLetter, 1, 2159, 2794},  {pLedger, 4, 4318, 2794}, {pA3, 8, 2970, 4200},   {pA4, 9, 2100, 2970},
        {pA4Small, 10, 2100, 2970}, {pB5, 13, 1820, 2570},   {pEnvB6, 35, 1760, 1250}, {pEnvInvite, 47, 2200, 2200},
        {pLetterExtra, 50, 2413, 3048}, {pA2, 66, 4200, 5940}, {pA3ExtraTransverse, 68, 3220, 4450},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaperInfo(c.type).Code, c.code) << c.type;
        EXPECT_EQ(PaperSizeIn(c.type, mmLoMetric), QSize(c.widthLoM, c.heightLoM)) << c.type;
        // The way back from the code must be exact even where sizes coincide: pA4 and pA4Small are
        // both 2100 by 2970 and differ only by code.
        EXPECT_EQ(PaperTypeOfCode(c.code), c.type);
    }
    EXPECT_EQ(PaperInfo(pCustom).Code, 256);
    EXPECT_EQ(PaperTypeOfCode(256), pCustom);
    EXPECT_EQ(PaperTypeOfCode(48), pCustom);  // no paper has it
    // Wider than high, as their papers are.
    for (TPaperType t : {pLedger, pFanfoldUSStd, p15x11, pEnvB6})
        EXPECT_GT(PaperSizeIn(t, mmLoMetric).width(), PaperSizeIn(t, mmLoMetric).height()) << t;
}

TEST(PaperTable, PaperOfASizeIsTheFirstMatch)
{
    struct Case {
        int w, h;
        TUnits units;
        TPaperType expected;
    };
    // Both sides are rounded to whole millimetres, not cut: 210.4 becomes 210 and 296.6 becomes
    // 297, which is A4. A caller holding a landscape size has to swap it first, or it gets
    // pCustom.
    const Case cases[] = {
        {2100, 2970, mmLoMetric, pA4},        // never pA4Small or pA4Transverse
        {21000, 29700, mmHiMetric, pA4},
        {2104, 2966, mmLoMetric, pA4},        // whole millimetres compare
        {8500, 11000, mmHiEnglish, pLetter},
        {2970, 4200, mmLoMetric, pA3},
        {1000, 1500, mmLoMetric, pCustom},
        {2970, 2100, mmLoMetric, pCustom},    // sizes are in portrait order
    };
    for (const Case& c : cases) EXPECT_EQ(PaperTypeOfSize(c.w, c.h, c.units), c.expected) << c.w << "x" << c.h;
}

}  // namespace PaperTableTestFile
