#include "framework/opclass/CellsetFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include <QFont>
#include <QHash>
#include <QRegularExpression>
#include <QThreadPool>

#include "core/ProgressTaskScope.h"
#include "core/CellValues.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/InterfaceList.h"
#include "framework/opclass/ListSupport.h"
#include "platform/TextShapes.h"

int TCellReader::RowCount()
{
    auto items = Items();
    return items ? items->Count() : 0;
}

void TCellReader::ReadRow(int row, const QList<int>& cols, Variant* values)
{
    for (qsizetype k = 0; k < cols.size(); ++k) {
        quint32 flags = 0;
        values[k] = Variant();
        Read(cols[k], row, values[k], flags);
    }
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

int CalcCellsetColumnWidth(TCellReader& reader, int col, const QString& caption, const QFont& font,
                           const TWidthStyle& style)
{
    // The texts' shapes are kept for their drawing: the first rows measured
    // here are the first screen's, which then paints them without shaping
    // them again. A text measured once in a column (a date, a store, a
    // small number down the rows) is not shaped again either.
    auto widthOf = [&](const QString& text) { return plat::TextWidth(font, text); };
    QString head = caption;
    const int sampled = qMin(reader.RowCount(), 31);
    bool narrow = false;
    QList<int> lengths;
    // The widest text, not the one of most letters: a name in Chinese
    // characters of fewer letters is wider than a code of more.
    QString longest;
    int longestWidth = -1;
    for (int row = 0; row < sampled; ++row) {
        Variant value;
        quint32 flags = 0;
        reader.Read(col, row, value, flags);
        if ((flags & CellFlags::Narrow) && style.narrowColumns) narrow = true;
        const QString text = measuredText(flags, value, style.multiLine);
        lengths << int(text.size());
        if (const int width = widthOf(text); width > longestWidth) {
            longest = text;
            longestWidth = width;
        }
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
    QString text = widthOf(head) > widthOf(longest) ? head : longest;
    if (text.size() < 8 && widthOf(text) < widthOf(style.minimum)) text = style.minimum;
    return widthOf(text);
}

// --- sums ------------------------------------------------------------------------------

quint32 ListRowsColumnKind(IInterfaceList* rows, int col)
{
    const int count = rows ? qMin(rows->Count(), 8) : 0;
    for (int row = 0; row < count; ++row)
        if (auto item = query<IPriorityListItem>(rows->Get(row))) return item->GetColumnFlags(col);
    return 0;
}

bool CellKindHasNothingToAdd(quint32 kind)
{
    return (kind & CellFlags::MultiLine) && !(kind & (CellFlags::Money | CellFlags::Number));
}

bool SumCellsetColumn(TCellReader& reader, int col, Variant& sum, IProgressTaskCallback* progress,
                      const TSumStyle& style)
{
    sum = Variant(0);
    // A column of texts has nothing to add: its sum is the 0 it starts
    // from. Its rows are not read for it when its kind tells, for each text
    // may be looked up (a ware's model text on each of a million lines).
    if (CellKindHasNothingToAdd(reader.ColumnKind(col))) return false;
    const int count = reader.RowCount();
    TProgressTaskScope task(progress, style.task);
    // Without a kind the first cell that is neither empty nor a number, in
    // a column not marked as amounts or numbers, tells it; till then, and
    // while adding, the window takes its events, however many empty cells
    // come first.
    TReportPacer pacer(100, true, true);
    bool adds = false;
    for (int row = 0; row < count; ++row) {
        Variant value;
        quint32 flags = 0;
        reader.Read(col, row, value, flags);
        if (!adds) {
            adds = (flags & (CellFlags::Money | CellFlags::Number)) || value.isNumeric();
            if (!adds && value.type() == VarType::String && !value.toString().isEmpty()) return false;
        }
        if (value.isNumeric()) {
            try {
                sum = sum + value;
            } catch (const Exception&) {
                // A value that does not add (beyond every range) counts nothing.
            }
        }
        if (!progress) continue;
        // The pacer answers the window even when every row reports.
        const bool due = pacer.due();
        if (style.everyRow || due) {
            progress->SetProgress(row, count, style.progressText);
            if (progress->IsStopped()) return true;
        } else if (pacer.answered() && progress->IsStopped()) {
            return true;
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

// The distinct texts of a sort column, each by the index of its key among
// the column's keys: an open table whose buckets hold an index plus one (0
// for a free bucket). Its room, as many buckets as twice the rows, is taken
// zeroed from the system and handed over a page at a time as the texts
// fill it: a table of a million texts made ready at once held the window
// while the system handed over its pages.
class TSortTextTable {
public:
    void Reserve(size_t texts)
    {
        size_t buckets = 16;
        while (buckets < 2 * texts) buckets <<= 1;
        m_buckets.reset(static_cast<quint32*>(std::calloc(buckets, sizeof(quint32))));
        if (!m_buckets) throw std::bad_alloc();
        m_mask = buckets - 1;
    }
    // The index of the text's key, or `next` once it is noted as the
    // text of the key about to be made at that index.
    int FindOrAdd(const QString& text, int next, const std::deque<TCellSortKey>& keys)
    {
        for (size_t at = qHash(text) & m_mask;; at = (at + 1) & m_mask) {
            const quint32 bucket = m_buckets[at];
            if (bucket == 0) {
                m_buckets[at] = quint32(next) + 1;
                return next;
            }
            const Variant& met = keys[bucket - 1].Value();
            if (met.type() == VarType::String && met.toString() == text) return int(bucket - 1);
        }
    }
    bool Reserved() const { return m_buckets != nullptr; }
    void Release() { m_buckets.reset(); }

private:
    struct TFree {
        void operator()(quint32* p) const { std::free(p); }
    };
    std::unique_ptr<quint32[], TFree> m_buckets;
    size_t m_mask = 0;
};

// Sorts the rows by keys read and classified once (see TCellSortKey), with
// the comparison and the partition scheme of the list sort: the pivot is
// followed by position, so exchanges keep comparing against the same row.
// Rows equal in every sort column keep their order (the row index breaks the
// tie), so sorting again never shuffles them and the earlier sort columns
// stay visible in ties.
// What is sorted is an array of entries, each the row's number followed by
// the small slots of its keys: the partition walks it in order, so the
// comparisons read memory one after the other instead of one row's keys here
// and the next one's far away. The cells' values answer only what the slots
// cannot (mixed kinds in one column), as CompareCellSortKeys would.
class TRowSorter {
public:
    TRowSorter(int rows, int keysPerRow, bool descending, IProgressTaskCallback* progress, const TSortStyle& style)
        : m_texts(size_t(keysPerRow)), m_textKeys(size_t(keysPerRow)), m_columnKind(size_t(keysPerRow), kNoKind),
          m_rows(rows), m_width(keysPerRow), m_stride(size_t(keysPerRow) + 1), m_descending(descending),
          m_progress(progress), m_style(style),
          // The first check reports: the total before the sort may have
          // reported last up to an interval ago, and reading the keys of a
          // long list takes most of another one.
          m_pacer(style.intervalMs, false, true, true)
    {
        // The cells' room is taken at once but filled as the rows are read:
        // a million fresh values written in one go would hold the window
        // while the system hands over their pages.
        const size_t cells = size_t(rows) * size_t(keysPerRow);
        m_values.reserve(cells);
        m_textKey.reserve(cells);
        m_num.reserve(cells);
    }

    bool stopped() const { return m_stopped; }
    // A row's keys may take long to read (a look-up): the clock is read
    // after each row.
    bool readOn(int row) { return keepGoing(row, true); }

    // The value of a row's cell, the rows in order and each row's columns in
    // order. A text is keyed once per column: the
    // columns a list is sorted by repeat their texts (clerks, store rooms,
    // customers), and a text met before shares the key made for it then.
    void setValue(int row, int k, Variant value)
    {
        const size_t at = cell(row, k);
        if (at != m_values.size()) throw EAssertionFailed(QStringLiteral("排序的键未按行读取"));
        m_values.emplace_back();
        m_textKey.push_back(-1);
        m_num.push_back(0);
        quint8 kind = TCellSortSlot::kText;
        if (value.type() == VarType::String) {
            std::deque<TCellSortKey>& keys = m_textKeys[size_t(k)];
            TSortTextTable& seen = m_texts[size_t(k)];
            // Room for as many texts as rows, once the column shows it
            // holds texts: a table of texts that grows rehashes all it
            // holds in one piece.
            if (!seen.Reserved()) seen.Reserve(size_t(m_rows));
            const int next = int(keys.size());
            const int key = seen.FindOrAdd(value.toString(), next, keys);
            if (key == next) keys.emplace_back(value);
            m_textKey[at] = key;
        } else {
            const TCellSortSlot slot = TCellSortKey(value).Slot();
            kind = slot.kind;
            m_num[at] = slot.num.i;
        }
        quint8& columnKind = m_columnKind[size_t(k)];
        if (columnKind == kNoKind) columnKind = kind;
        else if (columnKind != kind) columnKind = kMixedKinds;
        m_values[at] = std::move(value);
    }

    void sort()
    {
        // Columns of whole numbers or amounts only, and columns of texts
        // that rank, compare as whole numbers: then the entries are those
        // numbers alone, the same order in less time and memory.
        bool whole = true;
        for (int k = 0; k < m_width; ++k) {
            const quint8 kind = m_columnKind[size_t(k)];
            if (kind == TCellSortSlot::kText) m_ranked.push_back(rankTexts(k));
            else m_ranked.push_back(false);
            whole = whole && (m_ranked.back() || kind == TCellSortSlot::kInteger || kind == TCellSortSlot::kMoney);
        }
        // Each array filled as it grows into its room (see the constructor).
        m_order.reserve(size_t(m_rows));
        if (whole) {
            m_whole = true;
            m_wholeEntries.reserve(size_t(m_rows) * m_stride);
            for (int row = 0; row < m_rows; ++row) {
                keepGoing(row);
                m_wholeEntries.push_back(row);
                for (int k = 0; k < m_width; ++k) m_wholeEntries.push_back(m_num[cell(row, k)]);
            }
            if (m_rows > 0) quickSort(0, m_rows - 1);
            for (int i = 0; i < m_rows; ++i) {
                keepGoing(i, false, false);
                m_order.push_back(int(m_wholeEntries[size_t(i) * m_stride]));
            }
            return;
        }
        m_entries.reserve(size_t(m_rows) * m_stride);
        for (int row = 0; row < m_rows; ++row) {
            keepGoing(row);
            m_entries.resize(m_entries.size() + m_stride);
            TCellSortSlot* e = entry(row);
            e[0].num.i = row;
            for (int k = 0; k < m_width; ++k) {
                const size_t at = cell(row, k);
                // Only a text's slot points into its key; the others carry
                // all they need.
                if (m_ranked[size_t(k)]) {
                    e[k + 1].kind = TCellSortSlot::kInteger;
                    e[k + 1].num.i = m_num[at];
                } else {
                    e[k + 1] = m_textKey[at] >= 0 ? m_textKeys[size_t(k)][size_t(m_textKey[at])].Slot()
                                                  : TCellSortKey(m_values[at]).Slot();
                }
            }
        }
        if (m_rows > 0) quickSort(0, m_rows - 1);
        for (int i = 0; i < m_rows; ++i) {
            keepGoing(i, false, false);
            m_order.push_back(int(m_entries[size_t(i) * m_stride].num.i));
        }
    }

    // Frees the keys, a row every so often with the window answered: a
    // million values and texts take a while to free. The order stays.
    // The large arrays themselves go back to the system off the window's
    // thread: handing back tens of megabytes of pages takes tens of
    // milliseconds in one piece, which the window would wait for.
    void releaseKeys()
    {
        for (size_t i = 0; i < m_values.size(); ++i) {
            m_values[i] = Variant();
            keepGoing(int(i), false, false);
        }
        for (size_t k = 0; k < m_textKeys.size(); ++k) {
            // From the front: each block of keys is freed as it empties,
            // not all of them in one piece at the end.
            std::deque<TCellSortKey>& keys = m_textKeys[k];
            for (int i = 0; !keys.empty(); ++i) {
                keys.pop_front();
                keepGoing(i, false, false);
            }
            std::deque<TCellSortKey>().swap(keys);
        }
        struct TArrays {
            std::vector<Variant> values;  // all empty by now
            std::vector<TSortTextTable> texts;
            std::vector<int> textKey;
            std::vector<qint64> num, wholeEntries;
            std::vector<TCellSortSlot> entries;
        };
        auto arrays = std::make_shared<TArrays>(TArrays{std::move(m_values), std::move(m_texts), std::move(m_textKey),
                                                        std::move(m_num), std::move(m_wholeEntries),
                                                        std::move(m_entries)});
        // The pool is waited for as the application goes.
        QThreadPool::globalInstance()->start([arrays] { *arrays = TArrays(); });
        keepGoing(0, true, false);
    }

    std::vector<int>& order() { return m_order; }

    // Looks at the clock, lets the window take its events and reports at the
    // pace of the sort, whatever the user did with Stop: moving the rows
    // once sorted is not stopped.
    void answer(int position) { keepGoing(position, true, false); }

private:
    // A column's kinds before its first cell and once they differ.
    static constexpr quint8 kNoKind = 0xFF, kMixedKinds = 0xFE;

    size_t cell(int row, int k) const { return size_t(row) * size_t(m_width) + size_t(k); }
    TCellSortSlot* entry(int position) { return m_entries.data() + size_t(position) * m_stride; }

    // A column of texts, none of them a number, is sorted by each text's
    // rank among the column's distinct texts (in the cells' whole numbers):
    // those are compared with each other once, and the rows compare whole
    // numbers in the same order (texts that compare equal share a rank).
    // False for a column that does not rank.
    bool rankTexts(int k)
    {
        const std::deque<TCellSortKey>& keys = m_textKeys[size_t(k)];
        for (const TCellSortKey& key : keys) {
            keepGoing(0);
            if (key.Slot().numericText) return false;
        }
        std::vector<int> byOrder;
        byOrder.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            keepGoing(int(i));
            byOrder.push_back(int(i));
        }
        // A column of a million different texts takes a while to rank: the
        // window is answered meanwhile (a stop is heeded once they rank).
        std::sort(byOrder.begin(), byOrder.end(), [this, &keys](int a, int b) {
            keepGoing(a);
            return CompareCellSortKeys(keys[size_t(a)], keys[size_t(b)]) == kCompareLess;
        });
        std::vector<qint64> rankOf;
        rankOf.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            keepGoing(int(i));
            rankOf.push_back(0);
        }
        qint64 rank = 0;
        for (size_t i = 0; i < byOrder.size(); ++i) {
            keepGoing(int(i));
            const TCellSortKey& before = keys[size_t(byOrder[i > 0 ? i - 1 : 0])];
            if (i > 0 && CompareCellSortKeys(before, keys[size_t(byOrder[i])]) != kCompareEqual) ++rank;
            rankOf[size_t(byOrder[i])] = rank;
        }
        for (int row = 0; row < m_rows; ++row) {
            keepGoing(row);
            m_num[cell(row, k)] = rankOf[size_t(m_textKey[cell(row, k)])];
        }
        return true;
    }

    const Variant& value(const TCellSortSlot* e, int k) const { return m_values[cell(int(e[0].num.i), k)]; }

    int compareKeys(const TCellSortSlot* a, const TCellSortSlot* b)
    {
        for (int k = 0; k < m_width; ++k) {
            int r = CompareCellSortSlots(a[k + 1], b[k + 1]);
            // What the slots cannot tell, the values do (as the keys would).
            if (r == kCompareAskKeys) r = CompareCellValues(value(a, k), value(b, k));
            switch (r) {
            case kCompareLess: return -1;
            case kCompareGreater: return 1;
            case kCompareEqual: continue;
            default: {
                QString text;
                try {
                    text = VarToStr(value(a, k));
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
        if (m_whole) return compareWhole(a, b);
        const TCellSortSlot* x = entry(a);
        const TCellSortSlot* y = entry(b);
        const qint64 rowA = x[0].num.i, rowB = y[0].num.i;
        if (rowA == rowB) return 0;
        int c = compareKeys(x, y);
        if (m_descending) c = -c;
        if (c == 0) c = rowA < rowB ? -1 : 1;
        return c;
    }

    // The same on entries of whole numbers: the row's number, then its
    // cells' numbers.
    int compareWhole(int a, int b) const
    {
        const qint64* x = m_wholeEntries.data() + size_t(a) * m_stride;
        const qint64* y = m_wholeEntries.data() + size_t(b) * m_stride;
        if (x[0] == y[0]) return 0;
        for (size_t k = 1; k < m_stride; ++k)
            if (x[k] != y[k]) return (x[k] < y[k]) != m_descending ? -1 : 1;
        return x[0] < y[0] ? -1 : 1;
    }

    void exchange(int a, int b)
    {
        if (m_whole) {
            qint64* x = m_wholeEntries.data() + size_t(a) * m_stride;
            std::swap_ranges(x, x + m_stride, m_wholeEntries.data() + size_t(b) * m_stride);
            return;
        }
        TCellSortSlot* x = entry(a);
        std::swap_ranges(x, x + m_stride, entry(b));
    }

    // Reports the progress at the style's interval in every phase (reading
    // the keys, ranking the texts, sorting) and lets the window take its
    // events more often than that (the pacer's answers): false once the user
    // stopped. Reads the clock every so often only (`everyCall`: each time),
    // for the comparison is the hot path.
    bool keepGoing(int position, bool everyCall = false, bool heedStop = true)
    {
        if (m_stopped && heedStop) return false;
        if (!m_progress || (!everyCall && (++m_ticks & 0xFF) != 0)) return true;
        if (m_pacer.due()) {
            if (m_style.stepText)
                m_progress->StepText(position, QStringLiteral("排序中"));
            else
                m_progress->Step(QStringLiteral("排序中..."));
        } else if (!m_pacer.answered()) {
            return true;
        }
        if (heedStop && m_progress->IsStopped()) m_stopped = true;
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
                    // The many small partitions at the end move their
                    // bounds mostly here: the window is answered from here
                    // too.
                    if (!keepGoing(i)) return;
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

    // Per cell its value, for a text its key's index in the column's keys
    // (-1: not a text), and the whole number it sorts by where it has one
    // (an integer, an amount, a ranked text's rank); per column the texts
    // met and their keys, the kind of its cells and whether it ranked.
    std::vector<Variant> m_values;
    std::vector<int> m_textKey;
    std::vector<qint64> m_num;
    std::vector<TSortTextTable> m_texts;
    // A deque: a growing array would move every key made so far in one
    // piece, each time it outgrew its room.
    std::vector<std::deque<TCellSortKey>> m_textKeys;
    std::vector<quint8> m_columnKind;
    std::vector<bool> m_ranked;
    std::vector<int> m_order;
    bool m_whole = false;
    std::vector<qint64> m_wholeEntries;
    std::vector<TCellSortSlot> m_entries;
    int m_rows;
    int m_width;
    size_t m_stride;
    bool m_descending;
    IProgressTaskCallback* m_progress;
    TSortStyle m_style;
    TReportPacer m_pacer;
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
    std::vector<Variant> values(size_t(columns.size()));
    for (int row = 0; row < count; ++row) {
        // Each row's keys are read once; a key that is looked up (a ware's
        // text) takes the longest, so the window is answered meanwhile.
        if (!sorter.readOn(row)) {
            sorter.releaseKeys();
            return 1;
        }
        reader.ReadRow(row, columns, values.data());
        for (int k = 0; k < columns.size(); ++k) sorter.setValue(row, k, std::move(values[size_t(k)]));
    }
    sorter.sort();
    sorter.releaseKeys();
    // The progress window lets events through: when the list changed under
    // the sort, the keys read no longer describe it and nothing is moved.
    if (items->Count() != count) return 1;
    std::vector<int>& order = sorter.order();
    // Position i takes the row that was at order[i]: each cycle of the
    // permutation is walked with exchanges, which move the rows without
    // touching them (no reference counting, no lookups). A million of them
    // take a while: the window is answered meanwhile, and should the list
    // change under them (it would have to be read anew to change), the
    // rows are left as far as they came, every row still in the list.
    int moved = 0;
    for (int start = 0; start < count; ++start) {
        int j = start;
        while (order[size_t(j)] >= 0) {
            const int from = order[size_t(j)];
            order[size_t(j)] = -1;
            if (from == start) break;
            if ((++moved & 0xFF) == 0) {
                sorter.answer(j);
                if (items->Count() != count) return 1;
            }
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

void SyncCellViews(IInterface* controller, bool appended)
{
    auto point = query<IUIConnectionPoint>(controller);
    if (!point || !point->SupportsSink(ICellView::IID)) return;
    ComPtr<IInterfaceList> sinks = point->GetSinks();
    if (!sinks) return;
    for (int i = 0; i < sinks->Count(); ++i)
        if (auto view = query<ICellView>(sinks->Get(i))) {
            if (appended) view->SyncAppendedRows();
            else view->SyncItemCount();
        }
}
