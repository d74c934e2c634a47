#pragma once

// The yardstick of the list sorts: the two sort columns' values, read
// beforehand, made one key per row (the collator's sort key of the text and
// the money value, the row index keeping ties in order) and sorted with
// std::sort. Seconds for making the keys and sorting, and for the sort alone.

#include <algorithm>
#include <chrono>
#include <vector>

#include <QCollatorSortKey>

#include "core/CellValues.h"
#include "core/Variant.h"

struct TRawSortTimes {
    double total = 0;
    double sortOnly = 0;
};

inline TRawSortTimes RawTwoColumnSort(const std::vector<Variant>& texts, const std::vector<Variant>& amounts)
{
    struct RawKey {
        QCollatorSortKey text;
        qint64 money;
        int row;
    };
    using Clock = std::chrono::steady_clock;
    const auto t1 = Clock::now();
    std::vector<RawKey> raw;
    raw.reserve(texts.size());
    const QCollator& collator = CellTextCollator();
    for (size_t i = 0; i < texts.size(); ++i)
        raw.push_back({collator.sortKey(texts[i].toString()), amounts[i].toCurrency().raw(), int(i)});
    const auto t2 = Clock::now();
    std::sort(raw.begin(), raw.end(), [](const RawKey& a, const RawKey& b) {
        if (const int c = a.text.compare(b.text)) return c < 0;
        if (a.money != b.money) return a.money < b.money;
        return a.row < b.row;
    });
    const auto t3 = Clock::now();
    return {std::chrono::duration<double>(t3 - t1).count(), std::chrono::duration<double>(t3 - t2).count()};
}
