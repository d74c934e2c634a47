#pragma once

#include <QString>

#include "core/Currency.h"

// Money in Chinese capital numerals, as written on receipts and invoices:
// 12.34 -> 壹拾贰元叁角肆分, a negative amount prefixed with 负, zero 零元整.
QString MoneyToChineseUpper(Currency amount);
// The same for the absolute value, without a sign.
QString MoneyToChineseUpperAbs(Currency amount);
// Whole amounts from ten thousand on in units of 万 ("5万", "1.2345万"),
// anything else as ",0.##".
QString FormatMoneyTenThousands(Currency amount);
// An amount as the clerk reads it on pages, hints, the status bar and in
// forms: grouped thousands and two decimals ("1,170.00", "-305.20").
QString FormatMoney(Currency amount);
// Rounded to `decimals` places, halves away from zero.
Currency RoundMoney(int decimals, Currency amount);
// The fraction as a percentage rounded to one decimal (ties to the even
// neighbour) and shown with two: 0.1234 -> "12.30%".
QString FormatPercent(double fraction);
// The value with leading zeros to `width` digits ("%.*d").
QString FormatZeroPadded(int value, int width);
