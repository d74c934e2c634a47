/*
 * Holds the goods lines of a set in one interface list and builds totals, checks, XML, paste with
 * undo and the list and grid views on top of it. Most loops go through lines(), which caches typed
 * pointers and rebuilds them when the list's version number has moved. New lines come from
 * NewLine, which hands on the set's account book and price callback. TWareCellset and TWareRowset
 * answer QueryInterface by passing some interfaces to operation objects, created on first demand
 * and kept by the set. Those objects also run the clipboard and office commands of the context
 * menu.
 */
#include "product/WareSet.h"

#include <QDomDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "core/Currency.h"
#include "core/Errors.h"
#include "core/ExportText.h"
#include "core/TextUtils.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/RowsetOP.h"

TWareSet::TWareSet(const TWareLineKind& kind) : m_lines(new TWareLineList), m_kind(&kind) {}

TWareSet::~TWareSet() = default;

// Hands out the live list, not a copy. A caller that adds or deletes through it still goes through
// the counting overrides of TWareLineList, so lines() notices the change.
ComPtr<IInterfaceList> TWareSet::GetItems() { return ComPtr<IInterfaceList>(m_lines.get()); }

// The pointers are borrowed: the list holds the references. Don't keep the returned vector across
// a change to the list, because the next call after it refills the same vector.
const std::vector<TWareRow*>& TWareSet::lines()
{
    // The cached version starts at the largest quint64 while the list starts at 0, so the first
    // call builds the cache.
    if (m_rawVersion != m_lines->Version()) {
        m_raw.clear();
        const int n = m_lines->Count();
        m_raw.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            ComPtr<IInterface> item = m_lines->Get(i);
            // An item that is no TWareRow goes in as null instead of being left out, so an index
            // here is also the index in m_lines. Validate and GetXmlText rely on that to fetch the
            // other row, and loops over the lines must test for null.
            m_raw.push_back(dynamic_cast<TWareRow*>(item.get()));
        }
        m_rawVersion = m_lines->Version();
    }
    return m_raw;
}

void TWareSet::SetAccountBook(ISqlAccountBookElement* book)
{
    // The book is stored for lines made later and passed on to those already held, so both end up
    // bound to the same one.
    m_book = book;
    for (TWareRow* line : lines())
        if (line) line->SetAccountBook(book);
}

void TWareSet::SetSourceXml(const QString& text)
{
    // Stores the text and its hash together so that GetHash matches GetSourceXml. It doesn't parse
    // anything; ReadXmlText does that.
    m_sourceXml = text;
    m_hash = HashText(text);
}

// ---------------------------------------------------------------------------
// Lines.

ComPtr<TWareRow> TWareSet::NewLine()
{
    ComPtr<TWareRow> line(new TWareRow(*m_kind));
    line->SetAccountBook(m_book.get());
    // The line gets the callback the set has at this moment. SetPriceCallback on the set just
    // stores the new one, so lines made earlier are not told.
    line->SetPriceCallback(m_priceCallback);
    return line;
}

ComPtr<TWareRow> TWareSet::NewLineForWare(IWareElement* ware)
{
    ComPtr<TWareRow> line = NewLine();
    line->SetWare(ware);
    return line;
}

ComPtr<IRow> TWareSet::GetRow(int index)
{
    // An index outside the list gives null, and so does an item that does not offer IRow.
    if (index < 0 || index >= m_lines->Count()) return nullptr;
    return query<IRow>(m_lines->Get(index));
}

ComPtr<IWareRow> TWareSet::CloneRow(IWareRow* source)
{
    ComPtr<TWareRow> line = NewLine();
    line->TakeClone(source);
    return ComPtr<IWareRow>(static_cast<IWareRow*>(line.get()));
}

ComPtr<IWareSet> TWareSet::NewSet()
{
    // makeEmpty is virtual, so a derived set yields its own class with the same line kind. Book
    // and callback are carried over; lines, undo steps, source text and period are not.
    ComPtr<TWareSet> set = makeEmpty();
    set->SetAccountBook(m_book.get());
    set->SetPriceCallback(m_priceCallback);
    return ComPtr<IWareSet>(static_cast<IWareSet*>(set.get()));
}

void TWareSet::NegateQuantities()
{
    for (TWareRow* line : lines())
        if (line) line->NegateQuantity();
}

// ---------------------------------------------------------------------------
// Totals and checks.

Currency TWareSet::GetTotal()
{
    // CountedTotal reports failure by an empty result; here the same failure becomes an exception,
    // for callers that need a plain amount.
    if (std::optional<Currency> total = CountedTotal()) return *total;
    throw EConvertError(AmountBeyondText(QStringLiteral("合计")));
}

std::optional<Currency> TWareSet::CountedTotal()
{
    // Adds the raw integers so that overflow can be detected. With raw amounts 9223372036854775807
    // and 1 the sum leaves the qint64 range and the result is empty, as it is when one line in use
    // has no countable amount. A set without used lines totals zero.
    qint64 total = 0;
    for (TWareRow* line : lines()) {
        if (!line || !line->HasContent()) continue;
        const std::optional<Currency> amount = line->CountedAmount();
        if (!amount || __builtin_add_overflow(total, amount->raw(), &total)) return std::nullopt;
    }
    return Currency::fromRaw(total);
}

Currency TWareSet::GetTotalQuantity()
{
    // Exact: a single-precision sum is already wrong in the units digit
    // beyond a few thousand units.
    Currency total;
    for (TWareRow* line : lines())
        if (line && line->HasContent()) total += line->GetQuantity();
    return total;
}

int TWareSet::GetUsedRowCount()
{
    int used = 0;
    for (TWareRow* line : lines())
        if (line && line->HasContent()) ++used;
    return used;
}

// Stops at the first used row that fails and reports its list index. Rows without content are
// skipped, but at least one row must pass: an empty set, or one of blank rows, returns false with
// column and row both 0.
bool TWareSet::Validate(int& failColumn, int& failRow, QString&)
{
    failColumn = 0;
    failRow = 0;
    bool result = false;
    int passed = 0;
    const std::vector<TWareRow*>& all = lines();
    for (size_t j = 0; j < all.size(); ++j) {
        TWareRow* line = all[j];
        if (!line) {
            // Another kind of row decides for itself; an item that is no row
            // does not count.
            ComPtr<IRow> row = query<IRow>(m_lines->Get(int(j)));
            if (!row) {
                result = true;
                continue;
            }
            if (!row->HasContent()) continue;
            if (!row->IsValid()) {
                // IRow's check names no column, so failColumn stays as it was, whereas IsValidAt
                // below is given failColumn to fill in.
                failRow = int(j);
                return false;
            }
            ++passed;
            result = true;
            continue;
        }
        if (!line->HasContent()) continue;
        if (!line->IsValidAt(failColumn)) {
            failRow = int(j);
            return false;
        }
        ++passed;
        result = true;
    }
    // An item that is no row sets result but not passed, so a list of nothing but such items still
    // fails.
    return passed > 0 && result;
}

QString TWareSet::GetDescription()
{
    const int n = m_lines->Count();
    QStringList captions;
    // Five lines captioned A to E give "A,B,C,D...", and three give "A,B,C". An item that is no
    // row adds an empty caption, so its place stays visible as in "A,,C".
    for (int i = 0; i < std::min(n, 4); ++i) {
        ComPtr<IRow> row = query<IRow>(m_lines->Get(i));
        captions << (row ? row->GetCaption() : QString());
    }
    QString text = captions.join(QLatin1Char(','));
    if (n > 4) text += QStringLiteral("...");
    return text;
}

// ---------------------------------------------------------------------------
// XML.

QString TWareSet::GetXmlText()
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Wareset"));
    const std::vector<TWareRow*>& all = lines();
    for (size_t i = 0; i < all.size(); ++i) {
        TWareRow* line = all[i];
        if (line) {
            // Blank lines are left out, so line positions can shift when the text is read back.
            // The Wareset element is written even when no line is in use.
            if (!line->HasContent()) continue;
            writer.writeStartElement(QStringLiteral("WareRow"));
            line->WriteXmlAttributes(writer);
            writer.writeEndElement();
            continue;
        }
        // A row of another class writes its own element.
        ComPtr<IRow> row = query<IRow>(m_lines->Get(int(i)));
        ComPtr<IXmlAttrObject> attrs = query<IXmlAttrObject>(row);
        // The row must be in use and able to list its attributes, otherwise it is skipped.
        // ReadXmlText makes lines from WareRow elements, so a row written under another node name
        // doesn't come back.
        if (!row || !row->HasContent() || !attrs) continue;
        writer.writeStartElement(attrs->GetNodeName());
        for (int a = 0; a < attrs->GetAttrCount(); ++a)
            writer.writeAttribute(attrs->GetAttrName(a), VarToStr(attrs->GetAttrValue(a)));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return text;
}

bool TWareSet::ReadXmlText(const QString& text)
{
    // Cleared before parsing so that each early return leaves ReadWhole reporting false. It is set
    // again only after the lines have been added.
    m_readWhole = false;
    QXmlStreamReader reader(text);
    // Entities are never expanded: a text that declares any is refused.
    reader.setEntityResolver(nullptr);
    // The lines are appended only once the whole text has read: one
    // document element holding line elements without children, nothing
    // but blanks and comments around them, no document type, nothing after
    // the document element. Anything else is not a goods-line text this
    // program wrote, and a line read from part of it would be a line
    // nobody entered.
    QList<ComPtr<TWareRow>> read;
    // Counts open elements. For a Wareset holding one WareRow it runs 1, 2, 1, 0, and a child
    // inside the WareRow would make it 3 and refuse the text.
    int depth = 0;
    bool root = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::EndDocument: break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace()) return false;
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                if (root) return false;
                root = true;
            } else if (depth > 2) {
                return false;
            }
            // Refuses control characters in attribute values apart from tab, line feed and
            // carriage return. It runs for both levels and for any element name, before a line is
            // made from the attributes.
            for (const QXmlStreamAttribute& a : reader.attributes())
                for (QChar ch : a.value())
                    if (ch.unicode() < 0x20 && ch != QLatin1Char('\t') && ch != QLatin1Char('\n') && ch != QLatin1Char('\r'))
                        return false;
            // An element of another name at this level is passed over without a line and without
            // failing the read. The document element's own name is not compared either.
            if (depth == 2 && reader.name() == QLatin1String("WareRow")) {
                ComPtr<TWareRow> line(new TWareRow(*m_kind, false));
                line->ReadXmlAttributes(reader.attributes());
                line->SetAccountBook(m_book.get());
                line->SetPriceCallback(m_priceCallback);
                line->SetPeriodIID(m_periodIID);
                read.append(line);
            }
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Invalid: return false;
        default: return false;  // document types, entity references, instructions
        }
    }
    // Empty or truncated text ends here or at the Invalid token, with the list still untouched.
    if (reader.hasError() || !root) return false;
    m_lines->SetCapacity(m_lines->Count() + int(read.size()));
    for (const ComPtr<TWareRow>& line : read) m_lines->Add(static_cast<IRow*>(line.get()));
    m_readWhole = true;
    return true;
}

bool TWareSet::ReadWhole()
{
    // The flag starts true, so a set that never read a text depends on its lines alone. One line
    // that did not read whole is enough for false.
    if (!m_readWhole) return false;
    for (TWareRow* line : lines())
        if (line && !line->ReadWhole()) return false;
    return true;
}

// Appends straight to the list while walking the node, without the structure checks of ReadXmlText
// and without touching m_readWhole. A null node adds nothing.
int TWareSet::ReadFromNode(const QDomNode& node)
{
    if (node.isNull()) return 0;
    for (QDomElement e = node.firstChildElement(QStringLiteral("WareRow")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("WareRow"))) {
        ComPtr<TWareRow> line = NewLine();
        const QDomNamedNodeMap map = e.attributes();
        // The line reads its attributes from the stream reader's type, so the DOM attributes are
        // copied into that form and both sources share one reading routine.
        QXmlStreamAttributes attrs;
        for (int i = 0; i < map.count(); ++i) {
            const QDomAttr a = map.item(i).toAttr();
            attrs.append(a.name(), a.value());
        }
        line->ReadXmlAttributes(attrs);
        line->SetPeriodIID(m_periodIID);
        m_lines->Add(static_cast<IRow*>(line.get()));
    }
    return 0;
}

QDomElement TWareSet::CreateNode()
{
    // Goes through GetXmlText so that node and text hold the same lines and attributes.
    QDomDocument doc;
    doc.setContent(GetXmlText());
    return doc.documentElement();
}

// ---------------------------------------------------------------------------
// Paste and drop.

int TWareSet::PasteRows(int index, IInterfaceList* items)
{
    if (!items) return 0;
    Undo undo;
    undo.countBefore = m_lines->Count();
    // The start is held to the last line. With 3 lines and index 5 it becomes 2, so the first item
    // overwrites the last line and later ones are appended. An empty set gives -1, and the targets
    // then count from 0.
    const int start = std::min(index, undo.countBefore - 1);
    // Must run before a line is written over, since it copies the contents the line has at that
    // moment. The copy is a separate row of the same kind and never enters the list.
    auto keep = [&](int target) {
        for (const auto& [at, copy] : undo.overwritten)
            if (at == target) return;
        if (TWareRow* line = dynamic_cast<TWareRow*>(m_lines->Get(target).get())) {
            ComPtr<TWareRow> copy(new TWareRow(line->Kind(), false));
            copy->CopyStateFrom(*line);
            undo.overwritten.append({target, copy});
        }
    };
    bool changed = false;
    const int n = items->Count();
    for (int i = 0; i < n; ++i) {
        ComPtr<IInterface> item = items->Get(i);
        const int target = start < 0 ? i : start + i;
        // Count is read again for each item because appending changes it. With 3 lines, start 1
        // and 4 usable items, targets 1 and 2 are overwritten and 3 and 4 are appended.
        const bool over = target >= 0 && target < m_lines->Count();
        // A goods line is tried before a ware, so an item offering both interfaces is taken as a
        // line. An item offering neither still uses up its target position.
        if (ComPtr<IWareRow> source = query<IWareRow>(item)) {
            if (over) {
                keep(target);
                if (ComPtr<IWareRow> line = query<IWareRow>(m_lines->Get(target))) line->AssignRow(source.get());
            } else {
                m_lines->Add(CloneRow(source.get()).get());
            }
            changed = true;
        } else if (ComPtr<IWareElement> ware = query<IWareElement>(item)) {
            if (over) {
                keep(target);
                if (ComPtr<IWareRow> line = query<IWareRow>(m_lines->Get(target))) line->AssignWare(ware.get());
            } else {
                m_lines->Add(static_cast<IRow*>(NewLineForWare(ware.get()).get()));
            }
            changed = true;
        }
    }
    // A paste in which no item was usable leaves no undo step, so UndoPaste never spends a call on
    // one that did nothing.
    if (changed) m_undo.push_back(std::move(undo));
    return 0;
}

bool TWareSet::UndoPaste()
{
    if (m_undo.empty()) return false;
    // Steps come off in reverse order of pasting. The list is first cut back to its earlier length
    // from the end, then the saved contents are copied into the existing row objects, so pointers
    // to those rows stay good.
    Undo undo = std::move(m_undo.back());
    m_undo.pop_back();
    while (m_lines->Count() > undo.countBefore) m_lines->Delete(m_lines->Count() - 1);
    for (const auto& [at, copy] : undo.overwritten)
        if (at < m_lines->Count())
            if (TWareRow* line = dynamic_cast<TWareRow*>(m_lines->Get(at).get())) line->CopyStateFrom(*copy);
    return true;
}

int TWareSet::GetDropEffect(const QMimeData* data)
{
    // Only element lists this process made: never pointers read from bytes.
    ComPtr<IInterfaceList> list = InterfaceListFromMimeData(data);
    // Decided by the first item alone, which must offer IWareRow; an empty or absent list gives no
    // drop.
    return list && list->Count() > 0 && Supports<IWareRow>(list->Get(0)) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

HRESULT TWareSet::Drop(const QMimeData* data, int)
{
    // Index 0 means the drop position is not used: the items overwrite from the first line, as one
    // undo step.
    if (ComPtr<IInterfaceList> list = InterfaceListFromMimeData(data)) PasteRows(0, list.get());
    return 0;
}

int TWareSet::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent&)
{
    if (kind != IRowSet::IID && kind != IHtmlAble::IID) return 0;
    // The click handlers capture this reference along with the raw pointer, so the set lives as
    // long as a menu item that may still call it.
    ComPtr<IInterface> keep(static_cast<IWareSet*>(this));
    auto command = [this, keep](const QString& caption, HRESULT (TCellsetOP::*run)()) {
        TMenuItem item;
        item.Caption = caption;
        item.OnClick = [this, keep, run](TMenuItem&) {
            // The operation is looked up at the click, not when the menu is built. The base set's
            // listOp returns null, and the command then does nothing.
            if (TCellsetOP* op = listOp()) (op->*run)();
        };
        return item;
    };
    items.append(command(QStringLiteral("复制(&C)"), &TCellsetOP::CopyToClipboard));
    items.append(TMenuItem::separator());
    items.append(command(kAnalyseInSpreadsheetCaption, &TCellsetOP::AnalyseInExcel));
    items.append(command(QStringLiteral("用Microsoft Word 发布(&P)"), &TCellsetOP::CopyToWord));
    return 0;
}

// ---------------------------------------------------------------------------
// The list of lines.

TWareCellset::~TWareCellset() = default;

HRESULT TWareCellset::QueryInterface(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // These interfaces are answered by the operation objects, so asking for one creates its object
    // if needed. Whatever is not listed falls through to the set's own interfaces.
    if (iid == ICellSet::IID || iid == ICellsetFunc::IID) return CellsetOp()->LocalQuery(iid, out);
    if (iid == IColumnsAble::IID) return CellsetOp()->GetColumnsAble()->QueryInterface(iid, out);
    if (iid == IHtmlAble::IID || iid == ICopyToClipboardAAble::IID || iid == IDataObject::IID)
        return listOp()->LocalQuery(iid, out);
    return LocalQuery(iid, out);
}

TDesignAbleCellsetOP* TWareCellset::CellsetOp()
{
    if (!m_cellset) {
        m_cellset = std::make_unique<TDesignAbleCellsetOP>(static_cast<IDesignAbleCellset*>(this));
        m_cellset->ColumnsOp()->EnsureColumns();
    }
    return m_cellset.get();
}

TCellsetOP* TWareCellset::listOp()
{
    // Called for its effect: the columns are ensured before the list operation is first made.
    CellsetOp();
    if (!m_listOp) m_listOp = std::make_unique<TCellsetOP>(static_cast<IDesignAbleCellset*>(this));
    return m_listOp.get();
}

TWareRow* TWareCellset::row(int index)
{
    const std::vector<TWareRow*>& all = lines();
    return index >= 0 && size_t(index) < all.size() ? all[size_t(index)] : nullptr;
}

QString TWareCellset::GetColumnCaption(int col)
{
    if (col < 0 || col >= LineKind().ColumnCount) return QString();
    return QString::fromUtf8(LineKind().Columns[col].Caption);
}

int TWareCellset::GetColumnOption(int col)
{
    // -1 stands for a column that is hidden or out of range, 0 for a shown one.
    if (col < 0 || col >= LineKind().ColumnCount) return -1;
    return LineKind().Columns[col].Shown ? 0 : -1;
}

void TWareCellset::GetRichCellValue(int col, int row, Variant& value)
{
    // Without a goods line at that index, value is left as the caller passed it.
    if (TWareRow* line = this->row(row)) value = line->GetColumnTitle(col);
}

void TWareCellset::GetCellValue(int col, int row, Variant& value)
{
    if (TWareRow* line = this->row(row)) value = line->GetColumnValue(col);
}

quint32 TWareCellset::GetCellFlags(int col, int row)
{
    if (TWareRow* line = this->row(row)) return line->GetColumnFlags(col);
    // A position without a goods line falls back to the flags of the column, and a column out of
    // range gives 0.
    return col >= 0 && col < LineKind().ColumnCount ? LineKind().Columns[col].Flags : 0;
}

// ---------------------------------------------------------------------------
// The grid's set.

TWareRowset::~TWareRowset() = default;

HRESULT TWareRowset::QueryInterface(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IRowSet::IID || iid == IGridDrawAble::IID) return rowCollectionOp()->LocalQuery(iid, out);
    if (iid == IDesignAbleCellset::IID) return rowsetOp()->LocalQuery(iid, out);
    if (iid == ICellSet::IID || iid == ICellsetFunc::IID) {
        // Called to make sure m_cellset exists, since listOp is where it is created; its return
        // value is not needed here.
        listOp();
        return m_cellset->LocalQuery(iid, out);
    }
    if (iid == IColumnsAble::IID) {
        listOp();
        return m_cellset->GetColumnsAble()->QueryInterface(iid, out);
    }
    if (iid == IHtmlAble::IID || iid == ICopyToClipboardAAble::IID || iid == IDataObject::IID)
        return listOp()->LocalQuery(iid, out);
    return LocalQuery(iid, out);
}

// The new row is bound to the set's book and callback but not added to the list; adding it is up
// to the caller.
ComPtr<IRow> TWareRowset::NewRow() { return ComPtr<IRow>(static_cast<IRow*>(NewLine().get())); }

TRowCollectionOP* TWareRowset::rowCollectionOp()
{
    if (!m_rowCollection) m_rowCollection = std::make_unique<TRowCollectionOP>(static_cast<IRowCollection*>(this));
    return m_rowCollection.get();
}

TRowsetOP* TWareRowset::rowsetOp()
{
    if (!m_rowset) m_rowset = std::make_unique<TRowsetOP>(static_cast<IRowCollection*>(this));
    return m_rowset.get();
}

TCellsetOP* TWareRowset::listOp()
{
    // Row set operation first, then the cellset with its columns, then the list operation. Each is
    // made once, so repeated calls return the same object.
    rowsetOp();
    if (!m_cellset) {
        m_cellset = std::make_unique<TDesignAbleCellsetOP>(static_cast<IRowCollection*>(this));
        m_cellset->ColumnsOp()->EnsureColumns();
    }
    if (!m_listOp) m_listOp = std::make_unique<TCellsetOP>(static_cast<IRowCollection*>(this));
    return m_listOp.get();
}
