/*
 * Builds the query for a ware's stock and does the arithmetic that rates it; nothing here runs a
 * query itself. BestStockOf turns the quantity sold into a target, and StockStateOf compares the
 * held stock with that target, or goes by age in months when the target is zero. The resulting
 * code indexes the captions in StockStateText.
 */
#include "basic/ware/WareFigures.h"

#include <cmath>

#include <QDateTime>

#include "core/Format.h"

namespace {
Currency tenths(int n) { return Currency::fromRaw(qint64(n) * Currency::kScale / 10); }
}  // namespace

QString WareStockSQL(const QString& ware, const QString& storeRoom)
{
    // The stock the reports list (what came in less what went out, per
    // store room), read for this ware alone so that a figure and a report
    // never disagree.
    const QString where = storeRoom.isEmpty() ? Format(QStringLiteral("WareIID=%s"), {ware})
                                              : Format(QStringLiteral("WareIID=%s and StoreRoomIID=%s"), {ware, storeRoom});
    // Sum over no rows is NULL, so coalesce makes it 0.
    return Format(QStringLiteral("select coalesce(Sum(Amount),0) From R_WareStorageByStoreRoom where %0:s;"), {where});
}

qint64 WholeMonthsBetween(TDateTime a, TDateTime b)
{
    const double ms = std::fabs(a.timeline() - b.timeline()) * kMSecsPerDay;
    // The divisor is 30.4375 days in milliseconds, and the cast drops the fraction: 45 days count
    // as 1 month, in either argument order.
    return qint64(ms / 2629800000.0);
}

TDateTime IncMonthKeepTime(TDateTime dt, int months)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // QDate clamps the day to the target month's last day.
    const QDate moved = QDate(y, m, d).addMonths(months);
    return TDateTime(EncodeDate(moved.year(), moved.month(), moved.day()).value + TimeOf(dt).value);
}

Currency BestStockOf(TDateTime firstOut, TDateTime start, TDateTime end, Currency sold)
{
    if (firstOut.value == 0) return Currency();
    Currency best = sold;
    if (!(firstOut < start)) {
        const qint64 months = std::max<qint64>(1, WholeMonthsBetween(end, firstOut));
        // A first sale inside the window scales the quantity to a full cycle: 12 sold over 4
        // months gives 3 times kWareStockCycle.
        best = sold * Currency::fromInt(kWareStockCycle) / Currency::fromInt(months);
    }
    // Whole units, rounded down.
    const qint64 raw = best.raw();
    // Integer division truncates toward zero, so negatives are handled apart: -1.5 becomes -2.
    const qint64 units = raw >= 0 ? raw / Currency::kScale : -((-raw + Currency::kScale - 1) / Currency::kScale);
    return Currency::fromInt(units);
}

int StockStateOf(Currency best, Currency stock, TDateTime lastIn, TDateTime firstInHere, TDateTime now)
{
    if (best != Currency()) {
        // With best 10, stock 2 gives 5, 7 gives 4, 12 gives 1, 20 gives 2 and 30 gives 3.
        if (stock < tenths(3) * best) return 5;
        if (stock < tenths(8) * best) return 4;
        if (tenths(16) * best <= stock && stock <= tenths(26) * best) return 2;
        if (stock > tenths(25) * best) return 3;
        return 1;
    }
    const qint64 c = kWareStockCycle;
    const qint64 sinceLastIn = WholeMonthsBetween(now, lastIn);
    const qint64 sinceFirstIn = WholeMonthsBetween(now, firstInHere);
    const Currency one = Currency::fromInt(1);
    if (stock > one) {
        if (sinceLastIn >= 4 * c) return 8;
        if (sinceLastIn >= 2 * c || sinceFirstIn >= c) return 7;
        return 6;
    }
    if (stock == one) {
        if (sinceLastIn >= 8 * c) return 8;
        if (sinceLastIn >= 4 * c || sinceFirstIn >= 2 * c) return 7;
        return 6;
    }
    // Fractions below one unit also end here and give 0.
    return stock < Currency() ? 4 : 0;
}

QString StockStateText(int code)
{
    // The order must match the codes StockStateOf returns.
    static const char* const texts[] = {"库存正常", "库存良好", "库存偏高", "库存极高", "库存偏低",
                                        "库存极低", "新品",     "滞销",     "呆货"};
    return code >= 0 && code <= 8 ? QString::fromUtf8(texts[code]) : QStringLiteral("未知");
}
