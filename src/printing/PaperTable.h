#pragma once

// The papers the preview knows, with their printer paper codes and sizes,
// and the preview's own unit conversion.

#include <QSize>

#include "interfaces/AppInterfaces.h"
#include "core/Units.h"

struct TPaperInfo {
    int Code;         // the printer's paper number
    int Width;        // portrait, in Units
    int Height;
    TUnits Units;
};

// One entry per paper type, pCustom (code 256, no size) last.
const TPaperInfo& PaperInfo(TPaperType type);

// value × to-units-per-inch / from-units-per-inch with halves going to the
// even neighbour; exact integer steps between the metric, the English and
// the twip/point pairs; pixels at dpi. Not the shared conversion of the
// core (that one rounds halves away from zero): page layouts depend on this
// rounding, e.g. 15 and 25 tenths of a millimetre both give 2 mm.
int PreviewConvertUnits(int value, TUnits from, TUnits to, int dpi);

// The paper's portrait size in the given unit, at the screen's resolution.
QSize PaperSizeIn(TPaperType type, TUnits units);
// The first table paper whose size, in whole millimetres, is widthxheight
// (portrait order) given in units; pCustom when none.
TPaperType PaperTypeOfSize(int width, int height, TUnits units);
// The first table paper with the printer paper code; pCustom when none.
TPaperType PaperTypeOfCode(int code);

// Rounding to the nearest integer with halves to the even neighbour.
int RoundHalfEven(double value);
