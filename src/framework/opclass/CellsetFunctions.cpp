#include "framework/opclass/CellsetFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QFontMetrics>
#include <QRegularExpression>

#include "core/ProgressTaskScope.h"
#include "core/CellValues.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/InterfaceList.h"
#include "framework/opclass/ListSupport.h"

int TCellReader::RowCount()
{
    auto items = Items();
    return items ? items->Count() : 0;
}

// --- column width ------------------------------------------------------------------

namespace {

// The text a cell is measured by.
QString measuredText(quint32 flags, const Variant& value, bool multiLine)
{
    try {
        if ((flags & CellFlags::ProgramFormat) && value.isNumeric()) {
            // A number column is never measured narrower than seven digits.
            return ProgramFormatValue(flags, Variant(qMax<qint64>(value.toInt64(), 1000000)));
        }
        if (multiLine && (flags & CellFlags::MultiLine) && value.type() == VarType::String) {
            static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
            const QStringList lines = value.toString().split(breaks);
            QString longest;
            for (const QString& l : lines)
                if (l.size() > longest.size()) longest = l;
            if (lines.size() > 3) return longest + QStringLiteral("AAAA");
            if (lines.size() >= 2) return longest + QStringLiteral("AAA");
            return longest;
        }
    } catch (const Exception&) {
        // A value that does not convert is measured by its plain text below.
    }
    return FormatCellValue(flags, value);
}

}  // namespace

int CalcCellsetColumnWidth(TCellReader& reader, int col, const QString& caption, const QFontMetrics& canvas,
                           const TWidthStyle& style)
{
    QString head = caption;
    const int sampled = qMin(reader.RowCount(), 31);
    bool narrow = false;
    QList<int> lengths;
    QString longest;
    for (int row = 0; row < sampled; ++row) {
        Variant value;
        quint32 flags = 0;
        reader.Read(col, row, value, flags);
        if ((flags & CellFlags::Narrow) && style.narrowColumns) narrow = true;
        const QString text = measuredText(flags, value, style.multiLine);
        lengths << int(text.size());
        if (text.size() > longest.size()) longest = text;
    }
    if (longest.size() > 3 && (style.multiLine || !narrow)) {
        if (sampled < 2) {
            longest += QStringLiteral("AA");
        } else {
            double mean = 0;
            for (int l : lengths) mean += l;
            mean /= lengths.size();
            if (longest.size() < 2 * mean) {
                double squares = 0;
                for (int l : lengths) squares += (l - mean) * (l - mean);
                const double s = std::sqrt(squares / (lengths.size() - 1));
                // Texts of much the same length get more room: a longer one
                // is likely further down the list.
                if (s < 0.8)
                    longest += QStringLiteral("AAA");
                else if (s < 1.5)
                    longest += QStringLiteral("AA");
                else if (s < 3)
                    longest += QStringLiteral("A");
            }
        }
    }
    if (longest.size() >= 3 && longest.size() <= head.size() + 4) head += QStringLiteral("AAA");
    QString text = head.size() > longest.size() ? head : longest;
    if (text.size() < 8) text = style.minimum;
    return canvas.horizontalAdvance(text);
}

// --- sums ------------------------------------------------------------------------------

bool SumCellsetColumn(TCellReader& reader, int col, Variant& sum, IProgressTaskCallback* progress,
                      const TSumStyle& style)
{
    sum = Variant(0);
    TProgressTaskScope task(progress, style.task);
    TReportPacer pacer(100, true);
    const int count = reader.RowCount();
    for (int row = 0; row < count; ++row) {
        Variant value;
        quint32 flags = 0;
        reader.Read(col, row, value, flags);
        if (value.isNumeric()) {
            try {
                sum = sum + value;
            } catch (const Exception&) {
                // A value that does not add (beyond every range) counts nothing.
            }
        }
        if (progress && (style.everyRow || pacer.due())) {
            progress->SetProgress(row, count, style.progressText);
            if (progress->IsStopped()) return true;
        }
    }
    return false;
}

void SumCellsetSelection(TCellReader& reader, int col, int top, int bottom, Variant& sum)
{
    Currency total;
    bool any = false;
    const int count = reader.RowCount();
    for (int row = qMax(top, 0); row <= bottom && row < count; ++row) {
        Variant value;
        quint32 flags = 0;
        reader.Read(col, row, value, flags);
        if (!value.isNumeric()) continue;
        try {
            total += value.toCurrency();
            any = true;
        } catch (const Exception&) {
        }
    }
    sum = any ? Variant(total) : Variant(QString());
}

// --- sorting ------------------------------------------------------------------------------

namespace {

// Sorts the rows by keys read and classified once (see TCellSortKey), with
// the comparison and the partition scheme of the list sort: the pivot is
// followed by position, so exchanges keep comparing against the same row.
// Rows equal in every sort column keep their order (the row index breaks the
// tie), so sorting again never shuffles them and the earlier sort columns
// stay visible in ties.
// What is sorted is an array of entries, each the row's number followed by
// the small slots of its keys: the partition walks it in order, so the
// comparisons read memory one after the other instead of one row's keys here
// and the next one's far away. The full keys answer only what the slots
// cannot (mixed kinds in one column).
class TRowSorter {
public:
    TRowSorter(int rows, int keysPerRow, bool descending, IProgressTaskCallback* progress, const TSortStyle& style)
        : m_keys(size_t(rows) * size_t(keysPerRow)), m_rows(rows), m_width(keysPerRow), m_stride(size_t(keysPerRow) + 1),
          m_descending(descending), m_progress(progress), m_style(style), m_last(GetTickCount())
    {
    }

    TCellSortKey& key(int row, int k) { return m_keys[size_t(row) * size_t(m_width) + size_t(k)]; }
    bool stopped() const { return m_stopped; }

    void sort()
    {
        m_entries.resize(size_t(m_rows) * m_stride);
        for (int row = 0; row < m_rows; ++row) {
            TCellSortSlot* e = entry(row);
            e[0].num.i = row;
            for (int k = 0; k < m_width; ++k) e[k + 1] = key(row, k).Slot();
        }
        if (m_rows > 0) quickSort(0, m_rows - 1);
    }

    std::vector<int> order() const
    {
        std::vector<int> rows(static_cast<size_t>(m_rows));
        for (int i = 0; i < m_rows; ++i) rows[size_t(i)] = int(m_entries[size_t(i) * m_stride].num.i);
        return rows;
    }

private:
    TCellSortSlot* entry(int position) { return m_entries.data() + size_t(position) * m_stride; }

    int compareKeys(const TCellSortSlot* a, const TCellSortSlot* b)
    {
        for (int k = 0; k < m_width; ++k) {
            int r = CompareCellSortSlots(a[k + 1], b[k + 1]);
            if (r == kCompareAskKeys) r = CompareCellSortKeys(key(int(a[0].num.i), k), key(int(b[0].num.i), k));
            switch (r) {
            case kCompareLess: return -1;
            case kCompareGreater: return 1;
            case kCompareEqual: continue;
            default: {
                QString text;
                try {
                    text = VarToStr(key(int(a[0].num.i), k).Value());
                } catch (const Exception&) {
                }
                return text.isEmpty() ? -1 : 1;
            }
            }
        }
        return 0;
    }

    // Negative when the entry at position a sorts before the one at b.
    int compare(int a, int b)
    {
        const TCellSortSlot* x = entry(a);
        const TCellSortSlot* y = entry(b);
        const qint64 rowA = x[0].num.i, rowB = y[0].num.i;
        if (rowA == rowB) return 0;
        int c = compareKeys(x, y);
        if (m_descending) c = -c;
        if (c == 0) c = rowA < rowB ? -1 : 1;
        return c;
    }

    void exchange(int a, int b)
    {
        TCellSortSlot* x = entry(a);
        std::swap_ranges(x, x + m_stride, entry(b));
    }

    // Reads the clock every so often only: the comparison is the hot path.
    bool keepGoing(int position)
    {
        if (m_stopped) return false;
        if (!m_progress || (++m_ticks & 0xFF) != 0) return true;
        const uint32_t now = GetTickCount();
        if (now - m_last <= m_style.intervalMs) return true;
        m_last = now;
        if (m_style.stepText)
            m_progress->StepText(position, QStringLiteral("排序中"));
        else
            m_progress->Step(QStringLiteral("排序中..."));
        if (m_progress->IsStopped()) m_stopped = true;
        return !m_stopped;
    }

    void quickSort(int left, int right)
    {
        while (left < right) {
            int i = left, j = right;
            int p = (left + right) >> 1;
            do {
                while (compare(i, p) < 0) {
                    ++i;
                    if (!keepGoing(i)) return;
                }
                while (compare(j, p) > 0) {
                    --j;
                    if (!keepGoing(j)) return;
                }
                if (i <= j) {
                    exchange(i, j);
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            // The smaller side first, the larger one in this loop: the depth
            // stays logarithmic whatever the data.
            if (j - left < right - i) {
                if (left < j) quickSort(left, j);
                if (m_stopped) return;
                left = i;
            } else {
                if (i < right) quickSort(i, right);
                if (m_stopped) return;
                right = j;
            }
        }
    }

    std::vector<TCellSortKey> m_keys;
    std::vector<TCellSortSlot> m_entries;
    int m_rows;
    int m_width;
    size_t m_stride;
    bool m_descending;
    IProgressTaskCallback* m_progress;
    TSortStyle m_style;
    uint32_t m_last;
    uint32_t m_ticks = 0;
    bool m_stopped = false;
};

}  // namespace

int SortCellsetRows(TCellReader& reader, const QList<int>& columns, bool descending, IProgressTaskCallback* progress,
                    const TSortStyle& style)
{
    TProgressTaskScope task(style.beginTask ? progress : nullptr, QStringLiteral("数据排序"));
    ComPtr<IInterfaceList> items = reader.Items();
    const int count = items ? items->Count() : 0;
    if (count < 2 || columns.isEmpty()) return 0;
    TRowSorter sorter(count, int(columns.size()), descending, progress, style);
    for (int row = 0; row < count; ++row)
        for (int k = 0; k < columns.size(); ++k) {
            quint32 flags = 0;
            Variant value;
            reader.Read(columns[k], row, value, flags);
            sorter.key(row, k) = TCellSortKey(std::move(value));
        }
    sorter.sort();
    // The progress window lets events through: when the list changed under
    // the sort, the keys read no longer describe it and nothing is moved.
    if (items->Count() != count) return 1;
    // Position i takes the row that was at order[i]: each cycle of the
    // permutation is walked with exchanges, which move the rows without
    // touching them (no reference counting, no lookups).
    std::vector<int> order = sorter.order();
    for (int start = 0; start < count; ++start) {
        int j = start;
        while (order[size_t(j)] >= 0) {
            const int from = order[size_t(j)];
            order[size_t(j)] = -1;
            if (from == start) break;
            items->Exchange(j, from);
            j = from;
        }
    }
    return sorter.stopped() ? 1 : 0;
}

// --- filtering ------------------------------------------------------------------------------

ComPtr<IInterfaceList> FilterCellsetRows(TCellReader& reader, int col, const TCellsetFilterData& filter,
                                         IProgressTaskCallback* progress)
{
    ComPtr<IInterfaceList> result = NewInterfaceList();
    TProgressTaskScope task(progress, QString());
    TReportPacer pacer(100, true);
    ComPtr<IInterfaceList> items = reader.Items();
    const int count = items ? items->Count() : 0;
    for (int row = 0; row < count && row < items->Count(); ++row) {
        if (progress && pacer.due()) {
            progress->SetProgress(row, count - 1, QString());
            if (progress->IsStopped()) break;
        }
        Variant value;
        quint32 flags = 0;
        reader.Read(col, row, value, flags);
        if (MatchCellFilter(value, flags, filter)) result->Add(items->Get(row).get());
    }
    return result;
}

void SyncCellViews(IInterface* controller)
{
    auto point = query<IUIConnectionPoint>(controller);
    if (!point || !point->SupportsSink(ICellView::IID)) return;
    ComPtr<IInterfaceList> sinks = point->GetSinks();
    if (!sinks) return;
    for (int i = 0; i < sinks->Count(); ++i)
        if (auto view = query<ICellView>(sinks->Get(i))) view->SyncItemCount();
}
