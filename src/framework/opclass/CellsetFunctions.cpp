#include "framework/opclass/CellsetFunctions.h"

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

// Sorts a permutation of the rows by keys read and classified once (see
// TCellSortKey), with the comparison and
// the partition scheme of the list sort: the pivot is followed by index, so
// exchanges keep comparing against the same row. Rows equal in every sort
// column keep their order (the row index breaks the tie), so sorting again
// never shuffles them and the earlier sort columns stay visible in ties.
class TRowSorter {
public:
    TRowSorter(int rows, int keysPerRow, bool descending, IProgressTaskCallback* progress, const TSortStyle& style)
        : m_keys(size_t(rows) * size_t(keysPerRow)), m_width(keysPerRow), m_descending(descending),
          m_progress(progress), m_style(style), m_last(GetTickCount())
    {
        m_order.resize(size_t(rows));
        for (int i = 0; i < rows; ++i) m_order[size_t(i)] = i;
    }

    TCellSortKey& key(int row, int k) { return m_keys[size_t(row) * size_t(m_width) + size_t(k)]; }
    const std::vector<int>& order() const { return m_order; }
    bool stopped() const { return m_stopped; }

    void sort()
    {
        if (!m_order.empty()) quickSort(0, int(m_order.size()) - 1);
    }

private:
    int compareKeys(int a, int b)
    {
        for (int k = 0; k < m_width; ++k) {
            const TCellSortKey& x = key(a, k);
            const TCellSortKey& y = key(b, k);
            switch (CompareCellSortKeys(x, y)) {
            case kCompareLess: return -1;
            case kCompareGreater: return 1;
            case kCompareEqual: continue;
            default: {
                QString text;
                try {
                    text = VarToStr(x.Value());
                } catch (const Exception&) {
                }
                return text.isEmpty() ? -1 : 1;
            }
            }
        }
        return 0;
    }

    // Negative when row a sorts before row b.
    int compare(int a, int b)
    {
        if (a == b) return 0;
        int c = compareKeys(a, b);
        if (m_descending) c = -c;
        if (c == 0) c = a < b ? -1 : 1;
        return c;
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
                while (compare(m_order[size_t(i)], m_order[size_t(p)]) < 0) {
                    ++i;
                    if (!keepGoing(i)) return;
                }
                while (compare(m_order[size_t(j)], m_order[size_t(p)]) > 0) {
                    --j;
                    if (!keepGoing(j)) return;
                }
                if (i <= j) {
                    std::swap(m_order[size_t(i)], m_order[size_t(j)]);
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
    std::vector<int> m_order;
    int m_width;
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
    std::vector<ComPtr<IInterface>> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) rows[size_t(i)] = items->Get(i);
    const std::vector<int>& order = sorter.order();
    for (int i = 0; i < count; ++i)
        if (order[size_t(i)] != i) items->Put(i, rows[size_t(order[size_t(i)])].get());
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
