#pragma once

// The length units of page layouts and printing.
enum TUnits {
    mmPixel,      // a device pixel, at a given pixels per inch
    mmLoMetric,   // 0.1 mm
    mmHiMetric,   // 0.01 mm
    mmLoEnglish,  // 0.01 inch
    mmHiEnglish,  // 0.001 inch
    mmTWIPS,      // 1/1440 inch
    mmPoints,     // 1/72 inch
};

// a × b / c rounded to the nearest integer, halves away from zero, with a
// 64-bit intermediate; -1 when c is 0 or the result leaves 32 bits (the
// system's multiply-divide).
int MulDiv(int a, int b, int c);

// How many of the unit make an inch; pixels are at pixelsPerInch.
int UnitsPerInch(TUnits units, int pixelsPerInch);

// Converts a length between units; pixels are at pixelsPerInch. Pixels to
// pixels rescales from pixelsPerInch to the screen's pixels per inch.
int ConvertUnits(int value, int pixelsPerInch, TUnits from, TUnits to);
// The screen's logical pixels per inch (96 without a screen).
int ScreenPixelsPerInch();
