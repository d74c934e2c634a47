/*
 * Presents the controller's rows in two ways. TRowCollectionOP serves a grid: it takes columns
 * from a prototype row, cells from the rows in the owner's item list, and passes edits and new
 * rows on to them. TRowsetOP shows the controller's IRowSet as a plain list by forwarding its
 * calls. Neither keeps a copy of the rows, so both follow the owner's list as it changes. TFmtHtml
 * is separate from them and joins a style and a body into a page.
 */
#include "framework/opclass/RowsetOP.h"

#include "interfaces/Program.h"
#include "core/CellValues.h"
#include "core/Errors.h"
#include "core/HtmlHelpers.h"

// --- TRowCollectionOP -----------------------------------------------------------------------

TRowCollectionOP::TRowCollectionOP(IInterface* controller) : Implements(controller) {}

TRowCollectionOP::~TRowCollectionOP() = default;

// Asked for anew on each call and null when the controller does not answer the interface, which is
// why the callers test it.
ComPtr<IRowCollection> TRowCollectionOP::owner() { return query<IRowCollection>(Controller()); }

ComPtr<IRow> TRowCollectionOP::prototype()
{
    if (!m_prototype) {
        // This row only describes the columns; it is not put into the item list here, so it does
        // not show up as a row of the grid.
        if (ComPtr<IRowCollection> o = owner()) m_prototype = o->NewRow();
    }
    return m_prototype;
}

QString TRowCollectionOP::GetCaption()
{
    ComPtr<IRowCollection> o = owner();
    return o ? o->GetCaption() : QString();
}

QString TRowCollectionOP::GetDescription()
{
    ComPtr<IRowCollection> o = owner();
    return o ? o->GetDescription() : QString();
}

ComPtr<IInterfaceList> TRowCollectionOP::GetItems()
{
    ComPtr<IRowCollection> o = owner();
    ComPtr<IInterfaceList> items = o ? o->GetItems() : nullptr;
    // Never null, so the loops and index checks in this class need no test. The substitute list is
    // not stored: a row added to it does not reach the owner.
    return items ? items : NewInterfaceList();
}

ComPtr<IInterfaceList> TRowCollectionOP::SelectElements(IInterface* source, const QString& text)
{
    IProgram* program = Program();
    return program ? program->SelectElements(source, text) : nullptr;
}

ComPtr<IProgressTaskCallback> TRowCollectionOP::CreateProgressCallback()
{
    IProgram* program = Program();
    return program ? program->CreateProgressCallback() : nullptr;
}

int TRowCollectionOP::GetColumnCount()
{
    ComPtr<IRow> p = prototype();
    return p ? p->GetCellCount() : 0;
}

QString TRowCollectionOP::GetColumnCaption(int col)
{
    ComPtr<IRow> p = prototype();
    return p ? p->GetCellCaption(col) : QString();
}

quint32 TRowCollectionOP::GetColumnFlags(int col)
{
    ComPtr<IRow> p = prototype();
    // The same fallback as GetCellFlags uses for a row that does not exist.
    return p ? p->GetCellFlags(col) : CellFlags::MultiLine;
}

// Cells holding 2, the text "x" and 3 give 5 when all are flagged as summed; cells holding 2 and
// -2 give 0, which is turned into the empty text at the end.
void TRowCollectionOP::SumColumn(int col, Variant& sum)
{
    sum = Variant(0);
    ComPtr<IInterfaceList> items = GetItems();
    for (int i = 0; i < items->Count(); ++i) {
        auto row = query<IRow>(items->Get(i));
        // The list may hold items that are not rows; they are passed over.
        if (!row) continue;
        const Variant value = row->GetCellValue(col);
        // The flag is read from each row and not from the prototype, so a single row can keep its
        // cell out of the total.
        if (!(row->GetCellFlags(col) & CellFlags::Summed) || !value.isNumeric() || !sum.isNumeric()) continue;
        try {
            // When the addition throws, the assignment does not happen and the sum keeps the value
            // reached so far.
            sum = sum + value;
        } catch (const Exception&) {
            // A value beyond every range adds nothing.
        }
    }
    if (sum == Variant(0)) sum = Variant(QString());
}

ComPtr<IRow> TRowCollectionOP::GetRow(int index)
{
    ComPtr<IInterfaceList> items = GetItems();
    // The other cell methods rely on this check: an index outside the rows gives null, and each of
    // them then falls back to its own default.
    if (index < 0 || index >= items->Count()) return nullptr;
    return query<IRow>(items->Get(index));
}

void TRowCollectionOP::GetCellValue(int col, int row, Variant& value)
{
    ComPtr<IRow> r = GetRow(row);
    value = r ? r->GetCellValue(col) : Variant::Null();
}

void TRowCollectionOP::GetCellHtml(int col, int row, Variant& html)
{
    ComPtr<IRow> r = GetRow(row);
    html = r ? r->GetCellHtml(col) : Variant::Null();
}

void TRowCollectionOP::SetCellValue(int col, int row, const Variant& value)
{
    // A write to a row that does not exist is dropped without a report.
    if (ComPtr<IRow> r = GetRow(row)) r->SetCellValue(col, value);
}

quint32 TRowCollectionOP::GetCellFlags(int col, int row)
{
    ComPtr<IRow> r = GetRow(row);
    return r ? r->GetCellFlags(col) : CellFlags::MultiLine;
}

QString TRowCollectionOP::GetRowErrorText(int col, int row)
{
    // Hints are optional for a row; one that does not answer IHintRow has no error text.
    auto hint = query<IHintRow>(GetRow(row));
    return hint ? hint->GetCellHint(col) : QString();
}

// The index -1 fails the range check in InsertNewRow, so the row goes to the end.
ComPtr<IRow> TRowCollectionOP::AddNewRow() { return InsertNewRow(-1); }

ComPtr<IRow> TRowCollectionOP::InsertNewRow(int index)
{
    ComPtr<IRowCollection> o = owner();
    ComPtr<IRow> row = o ? o->NewRow() : nullptr;
    if (!row) return nullptr;
    ComPtr<IInterfaceList> items = GetItems();
    // With 3 rows, 0 to 2 insert before the row at that index, while 3 and -1 append.
    if (index >= 0 && index < items->Count())
        items->Insert(index, row.get());
    else
        items->Add(row.get());
    return row;
}

int TRowCollectionOP::InsertRows(int index, IInterfaceList* rows)
{
    ComPtr<IRowCollection> o = owner();
    // Here the owner places the rows itself; the index is passed on unchecked, unlike in
    // InsertNewRow.
    return o ? o->InsertRows(index, rows) : E_FAIL;
}

int TRowCollectionOP::DrawCell(QPainter& canvas, int col, const QRect& rect, int row)
{
    // Made once and kept, so settings changed through CellOptions apply to later painting.
    if (!m_cellOptions) m_cellOptions = std::make_unique<TCurrencyViewOption>();
    Variant value;
    GetCellValue(col, row, value);
    ComPtr<IRow> r = GetRow(row);
    const quint32 flags = GetCellFlags(col, row);
    // The caption is fetched only for cells whose flags ask for it; the others are painted with an
    // empty one.
    const QString caption = r && (flags & GridCellFlags::CheckCaption) ? r->GetCellCaption(col) : QString();
    DrawRowsetCell(canvas, rect, value, flags, caption, *m_cellOptions);
    return 0;
}

// --- TRowsetOP ---------------------------------------------------------------------------------

ComPtr<IRowSet> TRowsetOP::rowSet() { return query<IRowSet>(Controller()); }

QString TRowsetOP::GetCaption()
{
    ComPtr<IRowSet> s = rowSet();
    return s ? s->GetCaption() : QString();
}

int TRowsetOP::GetColumnCount()
{
    ComPtr<IRowSet> s = rowSet();
    return s ? s->GetColumnCount() : 0;
}

QString TRowsetOP::GetColumnCaption(int col)
{
    ComPtr<IRowSet> s = rowSet();
    return s ? s->GetColumnCaption(col) : QString();
}

ComPtr<IInterfaceList> TRowsetOP::GetItems()
{
    ComPtr<IRowSet> s = rowSet();
    ComPtr<IInterfaceList> items = s ? s->GetItems() : nullptr;
    // As in TRowCollectionOP, callers get an empty list in place of null.
    return items ? items : NewInterfaceList();
}

void TRowsetOP::GetRichCellValue(int col, int row, Variant& value)
{
    // Without a row set the caller's value stays as it was; TRowCollectionOP, in contrast, writes
    // Null for a missing row. GetCellValue below behaves the same way.
    if (ComPtr<IRowSet> s = rowSet()) s->GetCellHtml(col, row, value);
}

void TRowsetOP::GetCellValue(int col, int row, Variant& value)
{
    if (ComPtr<IRowSet> s = rowSet()) s->GetCellValue(col, row, value);
}

quint32 TRowsetOP::GetCellFlags(int col, int row)
{
    ComPtr<IRowSet> s = rowSet();
    return s ? s->GetCellFlags(col, row) : CellFlags::MultiLine;
}

// Reading is the controller's own business; null tells the caller that it cannot be synchronized.
ComPtr<ISynchronizationAble> TRowsetOP::GetSynchronization() { return query<ISynchronizationAble>(Controller()); }

// --- TFmtHtml -------------------------------------------------------------------------------------

namespace {
// Inserted as an argument, never used as a format: it holds "100%".
const QString kRowsetStyle = QStringLiteral(
    "<!--\r\n"
    "h2           {font-size:x-small; text-align: center;}\r\n"
    "a            { text-decoration: none; }\r\n"
    "table        {font-size:x-small; padding: 4; border-collapse: collapse; }\r\n"
    "pre          {word-wrap: break-word}\r\n"
    ".oo          {font-size:x-small; text-align: right;  line-height: 100%; margin-top: -3; margin-bottom: 0 }\r\n"
    ".tf          {font-size:x-small; text-align: center;  }\r\n"
    ".th          {font-size:x-small; text-align: center; background-color:whitesmoke; font-weight:bold; }\r\n"
    ".reverse     {font-size:x-small; background-color:snow;text-decoration: line-through;}\r\n"
    ".title       { font-size:small;background-color:whitesmoke;  text-align: center; font-weight:bold; }\r\n"
    ".btn         {border: thin outset; background-color: #F0F0F0; padding-left: 5px; padding-right: 5px; "
    "margin-left: 10px; margin-right: 10px; }\r\n"
    "-->");
}  // namespace

void TFmtHtml::RowsetHtmlStyle(QString& style) { style = kRowsetStyle; }

void TFmtHtml::FormatRowsetHtmlPage(const QString& style, const QString& body, QString& html)
{
    html = FormatHtmlPage(style, body);
}

void TFmtHtml::MakeRowsetHtmlPage(const QString& body, QString& html)
{
    // The style must be filled before the page is put together, as it is passed on by value of its
    // text at that moment.
    QString style;
    RowsetHtmlStyle(style);
    FormatRowsetHtmlPage(style, body, html);
}
