#pragma once

// Column filters: the small syntax of comparison words a user types under a
// column ("between 10 and 20", "in (a,b)", ">=5", "10..20"), read into one
// TCellsetFilterData that the cellset's filter applies to every row.

#include <QString>
#include <QStringList>

#include "core/CellsetFilter.h"

// Fills Kind, ByText and the operands from a typed text; the caller has set
// Column and CellFlags. The first comparison word the lower-cased text
// begins with wins, so "intel" reads as "in" with the item "tel".
void ParseFilterCondition(const QString& text, quint32 cellFlags, TCellsetFilterData& filter);
// The text cut at the delimiter (at line breaks for "\r\n"); pieces empty
// after trimming are dropped, the others kept untrimmed, in order.
QStringList SplitLines(const QString& text, const QString& delimiter);
// The trimmed text begins with "(" and ends with ")".
bool IsBracketed(const QString& text);
// The trimmed text without its brackets, when it has both.
QString StripBrackets(const QString& text);
