#pragma once

// The stock estimates of a ware, apart from where their figures come from:
// the best stock to hold in a store room and the rating of the stock held.

#include <QString>

#include "core/Currency.h"
#include "core/DateTime.h"

// The statement of a ware's stock: what came into the store room (storeRoom
// a GUID literal) or into every one (empty) less what went out, read from
// the stock view the stock reports list (R_WareStorageByStoreRoom, over the
// journal). The one place a ware's own stock is read.
QString WareStockSQL(const QString& ware, const QString& storeRoom = QString());

// The months a ware's sales are looked back over.
inline constexpr int kWareStockCycle = 4;

// Whole months between two moments: the distance in milliseconds over
// 30.4375 days, truncated.
qint64 WholeMonthsBetween(TDateTime a, TDateTime b);
// The moment months calendar months later (earlier when negative), the day
// clamped to the month's last day, the time of day kept.
TDateTime IncMonthKeepTime(TDateTime dt, int months);

// The best stock in whole units: firstOut the first outbound here (0: never
// sold here, best stock 0), start..end the last cycle (end the business
// date), sold the outbound quantity here in it. A ware sold here for less
// than a cycle has its sales scaled up to a whole cycle.
Currency BestStockOf(TDateTime firstOut, TDateTime start, TDateTime end, Currency sold);

// The rating code 0..8 of stock held against best stock; without a best
// stock, by how long ago the ware last came in (lastIn, over all store
// rooms) and first came in here (firstInHere); a missing date (0) counts as
// very long ago.
int StockStateOf(Currency best, Currency stock, TDateTime lastIn, TDateTime firstInHere, TDateTime now);
// The rating's text; "未知" for any other code.
QString StockStateText(int code);
