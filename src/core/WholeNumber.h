#pragma once

// A whole number typed into a box with bounds (days, percentages, page and
// row numbers, running hours): one reading and one refusal's words for
// every such box, whichever kind of edit holds it.

#include <optional>

#include <QString>

// A whole number as a clerk types it: digits with an optional sign (full
// width too), or a decimal number rounded to the nearest whole one, half to
// the even neighbour. Nothing for any other text, the empty one included,
// and for a number beyond what an int holds.
std::optional<int> ReadWholeNumber(const QString& text);

// True when the text reads as a whole number from low to high, without a
// fraction (12.0 and 1e3 are whole, 12.5 is not).
bool WholeNumberWithin(const QString& text, int low, int high);

// The refusal of a box's text that is not: its title "%0:s 不是合法的数值。"
// of the caption, and its hint naming the bounds.
QString WholeNumberRefusalTitle(const QString& caption);
QString WholeNumberRefusalHint(const QString& caption, int low, int high);
