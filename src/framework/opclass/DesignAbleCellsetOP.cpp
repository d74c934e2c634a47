/*
 * Presents the owner's rows and source columns as a cellset in display columns. Calls that take a
 * display column map it through the column set and then read from the owner, with concealed values
 * masked on the way out. Widths, column sums, sorting and filtering are left to shared list
 * functions, which see the rows through one of two small readers: one takes source columns, the
 * other display columns. The owner's interface, its row reader and the column set are looked up or
 * created on first use and kept.
 */
#include "framework/opclass/DesignAbleCellsetOP.h"

#include <algorithm>

#include <QPoint>
#include <QRect>
#include <QVarLengthArray>

#include "core/CellValues.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "framework/opclass/CellsetFunctions.h"
#include "framework/opclass/CollectoinOp.h"
#include "framework/opclass/LIstItemCollection.h"
#include "framework/opclass/ListSupport.h"

namespace {

// Source columns of the owner, read directly.
class TSourceReader : public TCellReader {
public:
    // m_rowKinds is computed from m_items, so m_items has to stay declared before it.
    explicit TSourceReader(IDesignAbleCellset* source)
        : m_source(source), m_items(dynamic_cast<TLIstItemCollectionOP*>(source)),
          // The lists whose cells' flags are their rows' own.
          m_rowKinds(m_items || dynamic_cast<TLIstItemCollection*>(source))
    {
    }
    ComPtr<IInterfaceList> Items() override { return m_source->GetItems(); }
    // The value is masked before it leaves the reader, so widths, sums, sorting and filtering work
    // on what a user may see.
    void Read(int col, int row, Variant& value, quint32& flags) override
    {
        m_source->GetCellValue(col, row, value);
        flags = m_source->GetCellFlags(col, row);
        MaskConcealed(value, flags);
    }
    void ReadRow(int row, const QList<int>& cols, Variant* values) override
    {
        // A source with its own row reading fills all the values in one call; other sources go
        // through the base class.
        if (m_items) return m_items->ReadRowValues(row, std::span<const int>(cols.constData(), size_t(cols.size())), values);
        TCellReader::ReadRow(row, cols, values);
    }
    // A list of list rows: the kind its rows declare for the column.
    quint32 ColumnKind(int col) override { return m_rowKinds ? ListRowsColumnKind(m_source->GetItems().get(), col) : 0; }

private:
    IDesignAbleCellset* m_source;
    TLIstItemCollectionOP* m_items;  // the source's row reading, when it has one
    bool m_rowKinds;
};

// Display columns of the column set, read from their source columns.
class TMappedReader : public TCellReader {
public:
    // Takes display columns and maps them on each call. ReadRow is not passed on to the inner
    // reader, whose ReadRow expects source columns.
    TMappedReader(IDesignAbleCellset* source, TColumnsAbleOp* columns) : m_inner(source), m_columns(columns) {}
    ComPtr<IInterfaceList> Items() override { return m_inner.Items(); }
    void Read(int col, int row, Variant& value, quint32& flags) override
    {
        m_inner.Read(m_columns->GetSourceColumn(col), row, value, flags);
    }
    quint32 ColumnKind(int col) override { return m_inner.ColumnKind(m_columns->GetSourceColumn(col)); }

private:
    TSourceReader m_inner;
    TColumnsAbleOp* m_columns;
};

}  // namespace

TDesignAbleCellsetOP::TDesignAbleCellsetOP(IInterface* controller) : Implements(controller) {}

TDesignAbleCellsetOP::~TDesignAbleCellsetOP() = default;

IDesignAbleCellset* TDesignAbleCellsetOP::source()
{
    if (!m_source) {
        auto s = query<IDesignAbleCellset>(Controller());
        // Without this interface there is nothing to read from, so the first access throws and
        // names the owner's class.
        if (!s)
            throw EAssertionFailed(Format(QStringLiteral("%s类不支持IDesignAbleCellset接口"), {ClassNameOf(Controller())}));
        // The reference taken by the query is given back at the end of the block; only the plain
        // pointer stays, which adds nothing to the owner's count.
        m_source = s.get();
    }
    return m_source;
}

TDesignAbleCellsetColumnsAbleOp* TDesignAbleCellsetOP::ColumnsOp()
{
    if (!m_columns) m_columns = std::make_unique<TDesignAbleCellsetColumnsAbleOp>(Controller());
    return m_columns.get();
}

ComPtr<IColumnsAble> TDesignAbleCellsetOP::GetColumnsAble() { return ComPtr<IColumnsAble>(ColumnsOp()); }

QString TDesignAbleCellsetOP::GetCaption() { return source()->GetCaption(); }

ComPtr<IInterfaceList> TDesignAbleCellsetOP::GetItems() { return source()->GetItems(); }

ComPtr<ISynchronizationAble> TDesignAbleCellsetOP::GetSynchronization() { return source()->GetSynchronization(); }

void TDesignAbleCellsetOP::GetCellValue(int displayCol, int row, Variant& value)
{
    const int col = ColumnsOp()->GetSourceColumn(displayCol);
    // The read works on a copy that starts with the caller's value: a source that stores nothing
    // leaves that value standing, and an exception half-way leaves the caller's variable
    // unchanged.
    Variant v = value;
    source()->GetCellValue(col, row, v);
    MaskConcealed(v, source()->GetCellFlags(col, row));
    value = v;
}

void TDesignAbleCellsetOP::GetRichCellValue(int displayCol, int row, Variant& value)
{
    const int col = ColumnsOp()->GetSourceColumn(displayCol);
    Variant v = value;
    source()->GetRichCellValue(col, row, v);
    // The rich value is masked by the same cell flags as the plain one, so a concealed cell does
    // not show through its rich form.
    MaskConcealed(v, source()->GetCellFlags(col, row));
    value = v;
}

quint32 TDesignAbleCellsetOP::DisplayColumnKind(int displayCol)
{
    TMappedReader reader(source(), ColumnsOp());
    return reader.ColumnKind(displayCol);
}

TLIstItemCollectionOP* TDesignAbleCellsetOP::rowReader()
{
    // A sort and a screen's paint read rows this way: the source's class is
    // looked up once.
    if (!m_itemsLooked) {
        // Null is a valid result, which is why m_itemsLooked exists: testing m_items alone would
        // repeat the cast on each call for other sources.
        m_items = dynamic_cast<TLIstItemCollectionOP*>(source());
        m_itemsLooked = true;
    }
    return m_items;
}

void TDesignAbleCellsetOP::ReadRowValues(int row, const QList<int>& displayCols, Variant* values)
{
    // The columns mapped without allocating.
    if (TLIstItemCollectionOP* items = rowReader()) {
        // Up to 8 columns fit on the stack. The caller's values array needs room for one entry per
        // display column, in the same order.
        QVarLengthArray<int, 8> cols;
        for (int c : displayCols) cols.append(ColumnsOp()->GetSourceColumn(c));
        return items->ReadRowValues(row, std::span<const int>(cols.constData(), size_t(cols.size())), values);
    }
    for (qsizetype k = 0; k < displayCols.size(); ++k) {
        // GetCellValue starts from the value it is given, so the entry is emptied first; otherwise
        // a value from an earlier row could remain.
        values[k] = Variant();
        GetCellValue(displayCols[k], row, values[k]);
    }
}

void TDesignAbleCellsetOP::GetRowCells(int row, int count, quint32* flags, Variant* values)
{
    TLIstItemCollectionOP* items = rowReader();
    if (!items) return ICellSet::GetRowCells(row, count, flags, values);
    // Out of the list, the values stay as they were, as GetCellValue leaves them.
    if (row < 0 || row >= items->GetItems()->Count()) {
        // The flags are cleared even so, because the caller would otherwise act on those of
        // another row.
        std::fill(flags, flags + count, 0u);
        return;
    }
    QVarLengthArray<int, 16> cols;
    for (int c = 0; c < count; ++c) cols.append(ColumnsOp()->GetSourceColumn(c));
    items->ReadRowValues(row, std::span<const int>(cols.constData(), size_t(cols.size())), values, flags);
}

quint32 TDesignAbleCellsetOP::GetCellFlags(int displayCol, int row)
{
    return source()->GetCellFlags(ColumnsOp()->GetSourceColumn(displayCol), row);
}

// The sum is made in one of two ways. With sum column -1 each row is asked for its own amount
// through ISumAble, and rows without it add nothing; otherwise the amounts are read from that
// source column.
void TDesignAbleCellsetOP::sumOf(int first, int last, Currency& amount, QString& label)
{
    amount = Currency();
    ComPtr<IInterfaceList> items = GetItems();
    const int count = items ? items->Count() : 0;
    const int s = ColumnsOp()->GetSumColumn();
    first = qMax(first, 0);
    // Limits the range to existing rows. With an empty or null list last becomes -1, neither loop
    // runs and the amount stays 0.
    last = qMin(last, count - 1);
    // Amounts that cannot be read or added count 0: a sum line never fails.
    auto add = [&amount](Currency c) {
        try {
            amount += c;
        } catch (const Exception&) {
        }
    };
    if (s == -1) {
        label = QStringLiteral("合计");
        for (int row = first; row <= last; ++row)
            if (auto sum = query<ISumAble>(items->Get(row))) add(sum->GetSum());
        return;
    }
    label = ColumnsOp()->GetSumCaption();
    for (int row = first; row <= last; ++row) {
        Variant value;
        source()->GetCellValue(s, row, value);
        // The value was read straight from the source without masking, so a concealed amount has
        // to be left out here or the total would give it away.
        if (source()->GetCellFlags(s, row) & CellFlags::Concealed) continue;
        Currency c;
        try {
            // Going through text lets a cell that holds its amount as a string count as well; a
            // text that is no amount is skipped.
            if (TryStrToMoney(VarToStr(value).trimmed(), c)) add(c);
        } catch (const Exception&) {
        }
    }
}

QString TDesignAbleCellsetOP::GetRangeSumText(int first, int last)
{
    Currency amount;
    QString label;
    sumOf(first, last, amount, label);
    // Rows count from 0 inside and from 1 in the text: rows 0 to 4 are shown as 1-5. The label is
    // placed twice by its index.
    return Format(QStringLiteral("%0:d-%1:d项 %2:s(金额大写):%3:s  %2:s(金额小写):%4:s元  "),
                  {first + 1, last + 1, label, MoneyToChineseUpper(amount), FormatMoneyTenThousands(amount)});
}

QString TDesignAbleCellsetOP::GetTotalSumText()
{
    Currency amount;
    QString label;
    ComPtr<IInterfaceList> items = GetItems();
    sumOf(0, items ? items->Count() - 1 : -1, amount, label);
    return Format(QStringLiteral("%0:s(金额大写):%1:s  合计(金额小写):%2:s元  "),
                  {label, MoneyToChineseUpper(amount), FormatMoneyTenThousands(amount)});
}

bool TDesignAbleCellsetOP::CanSum()
{
    ComPtr<IInterfaceList> items = GetItems();
    // The first row speaks for the whole list; sumOf still asks each row on its own.
    return items && items->Count() > 0 && Supports<ISumAble>(items->Get(0));
}

// --- list functions ----------------------------------------------------------------

int TDesignAbleCellsetOP::CalcColumnWidth(const QFont& font, int col)
{
    // The reader and the caption both work in source columns, so the display column is mapped once
    // at the start.
    const int src = ColumnsOp()->GetSourceColumn(col);
    TSourceReader reader(source());
    return CalcCellsetColumnWidth(reader, src, source()->GetColumnCaption(src), font, TWidthStyle{});
}

int TDesignAbleCellsetOP::CalcColumnWidthMultiLine(const QFont& font, int col)
{
    const int src = ColumnsOp()->GetSourceColumn(col);
    TSourceReader reader(source());
    return CalcCellsetColumnWidth(reader, src, source()->GetColumnCaption(src), font,
                                  TWidthStyle{true, QStringLiteral("AAAAAAAA")});
}

bool TDesignAbleCellsetOP::SumColumn(int, int col, Variant& sum, IProgressTaskCallback* progress)
{
    // The mapped reader translates the column itself; mapping col here too would translate it
    // twice.
    TMappedReader reader(source(), ColumnsOp());
    return SumCellsetColumn(reader, col, sum, progress,
                            TSumStyle{QStringLiteral("开始读取数据"), QStringLiteral("读取数据中"), false});
}

bool TDesignAbleCellsetOP::SumCurrentColumn(int unused, IProgressTaskCallback* progress, Variant& sum)
{
    // The current column is the one the column set names as its sort column, given as a display
    // index.
    return SumColumn(unused, ColumnsOp()->GetSortDisplayIndex(), sum, progress);
}

void TDesignAbleCellsetOP::SumSelection(const QRect& range, Variant& sum)
{
    TMappedReader reader(source(), ColumnsOp());
    // One column is summed, the left one of the range, from its top row to its bottom row
    // inclusive.
    SumCellsetSelection(reader, range.left(), range.top(), range.bottom(), sum);
}

quint32 TDesignAbleCellsetOP::GetCellInteger(const QPoint& cell) { return GetCellFlags(cell.x(), cell.y()); }

int TDesignAbleCellsetOP::SortByColumns(const QList<int>& columns, bool descending, IProgressTaskCallback* progress)
{
    // The columns are already source indices, hence the reader that does not map.
    TSourceReader reader(source());
    return SortCellsetRows(reader, columns, descending, progress, TSortStyle{false, 100, true});
}

int TDesignAbleCellsetOP::Resort(IProgressTaskCallback* progress)
{
    TDesignAbleCellsetColumnsAbleOp* columns = ColumnsOp();
    // Direction 2 means descending; any other value sorts ascending.
    return SortByColumns(columns->GetSortColumns(), columns->GetSortDirection() == 2, progress);
}

int TDesignAbleCellsetOP::Filter(const TCellsetFilterData& filter, IProgressTaskCallback* progress,
                                 ComPtr<IInterface>& rows)
{
    // The filter names a display column, so the columns must be set up before it is mapped.
    ColumnsOp()->EnsureColumns();
    TSourceReader reader(source());
    ComPtr<IInterfaceList> found =
        FilterCellsetRows(reader, ColumnsOp()->GetSourceColumn(filter.Column), filter, progress);
    rows = CreateFilterResult(Controller(), found.get(), ColumnsOp());
    return 0;
}

int TDesignAbleCellsetOP::AddAdviseSink(ICellsetAdviseSink* sink)
{
    // The list holds a counted reference until the sink is removed. Adding a sink twice makes two
    // entries, and one removal empties both.
    m_sinks.append(ComPtr<ICellsetAdviseSink>(sink));
    return 0;
}

void TDesignAbleCellsetOP::RemoveAdviseSink(ICellsetAdviseSink* sink)
{
    // Emptying an entry instead of taking it out keeps the positions of the others; code walking
    // AdviseSinks() has to skip null entries.
    for (ComPtr<ICellsetAdviseSink>& s : m_sinks)
        if (s.get() == sink) s = nullptr;
}
