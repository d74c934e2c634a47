/*
 * Keeps the rights of an account book as rows, one per group, each right being a bit of the
 * group's 32-bit mask, and shows them as a grid of check boxes. SetAccountBook fills the rows from
 * the book, and GetXml and SetXml carry the masks as text keyed by group ID, so the book has to be
 * set before the text is read. QueryInterface hands grid interfaces to helper operations that are
 * made on demand and kept by the set. The functions at the end test rights directly on a list of
 * groups.
 */
#include "app/AuthoritySet.h"

#include "core/ExportText.h"
#include "core/CellValues.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/InterfaceList.h"
#include "core/TagText.h"
#include "core/TextUtils.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/CurrencyViewOption.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/LIstItemCollection.h"
#include "framework/opclass/RowsetOP.h"

namespace {

// The cell flags of a right group's cells: check boxes with a caption whose
// HTML is shown as it is.
constexpr quint32 kGroupCellFlags = CellFlags::RichHtml | CellFlags::Boolean | GridCellFlags::CheckCaption;

// A value whose conversion throws counts as no boolean, so SetCellValue ignores it and the mask
// stays as it was.
bool booleanOf(const Variant& value, bool& b)
{
    try {
        return TryStrToBool(VarToStr(value), b);
    } catch (const Exception&) {
        return false;
    }
}

// The first group of the kind wins. Null means that the list is null or has no such group, which
// the two rights tests at the end answer differently.
ComPtr<IAuthorityELement> groupOf(IInterfaceList* groups, const TGUID& kind)
{
    for (int i = 0; groups && i < groups->Count(); ++i) {
        auto group = query<IAuthorityELement>(groups->Get(i));
        if (group && group->GetID() == kind) return group;
    }
    return nullptr;
}

}  // namespace

// --- TAuthorityElement --------------------------------------------------------------------

TAuthorityElement::TAuthorityElement() : m_name(ClassName()) {}

TAuthorityElement::TAuthorityElement(const TGUID& kind, const QString& name, const QString& groupName,
                                     const QStringList& rightNames)
    : m_rightNames(rightNames), m_groupName(groupName), m_name(name)
{
    // The kind serves as the element's ID, by which groupOf finds the group and the set's text
    // names it.
    SetID(kind);
}

// One bit per named right: 3 names give (1 << 3) - 1 = 7. From 32 names on the result is -1, all
// bits set, because shifting a 32-bit value by 32 is undefined.
int TAuthorityElement::FullMask() const
{
    const qsizetype k = m_rightNames.size();
    if (k <= 0) return 0;
    if (k >= 32) return -1;
    return int((uint32_t(1) << k) - 1);
}

bool TAuthorityElement::HasAnyRight() { return m_mask != 0 && !GetID().isNull(); }

QString TAuthorityElement::GetCellCaption(int cell)
{
    // Cell 0 is the group itself and cell n is right n - 1; the other cell methods use the same
    // shift.
    if (cell == 0) return m_name;
    if (cell >= 1 && cell <= m_rightNames.size()) return m_rightNames[cell - 1];
    return QString();
}

quint32 TAuthorityElement::GetCellFlags(int cell)
{
    // The upper bound is inclusive because cell 0 comes before the rights. Cells past the last
    // right get no check box, so a group with few rights leaves the rest of its row plain.
    return cell >= 0 && cell <= m_rightNames.size() ? kGroupCellFlags : CellFlags::MultiLine;
}

Variant TAuthorityElement::GetCellHtml(int cell)
{
    if (cell == 0) return Variant(Format(QStringLiteral("<strong>%s</strong>"), {HtmlEscape(m_name)}));
    if (cell >= 1 && cell <= m_rightNames.size()) {
        // The cell flags have the HTML shown as it is, so the name must be escaped here.
        const QString name = HtmlEscape(m_rightNames[cell - 1]);
        // The limit is tested before the shift, which is undefined from 32 on. With mask 5, cells
        // 1 and 3 show plainly and cell 2 is grey.
        const bool granted = cell <= 32 && ((uint32_t(m_mask) >> (cell - 1)) & 1u);
        if (granted) return Variant(name);
        return Variant(Format(QStringLiteral("<div style=\"color: #C0C0C0\">%s</div>"), {name}));
    }
    return Variant(QString());
}

Variant TAuthorityElement::GetCellValue(int cell)
{
    if (cell == 0) {
        // Zero is tested before the full mask, so a group without named rights, whose full mask is
        // also 0, reads as unchecked. With 3 rights, 0 gives false, 7 gives true and 5 gives the
        // text for a partly granted group.
        if (m_mask == 0) return Variant(false);
        if (m_mask == FullMask()) return Variant(true);
        return Variant(QStringLiteral("Graped"));
    }
    if (cell >= 1 && cell <= m_rightNames.size()) {
        // Rights past the 32nd have no bit in the mask and read as not granted; SetCellValue
        // leaves them alone too.
        if (cell > 32) return Variant(false);
        return Variant(bool((uint32_t(m_mask) >> (cell - 1)) & 1u));
    }
    return Variant(QString());
}

void TAuthorityElement::SetCellValue(int cell, const Variant& value)
{
    bool b = false;
    if (!booleanOf(value, b)) return;
    if (cell == 0) {
        // The group's own box grants or withdraws all its rights at once: with 3 names the mask
        // becomes 7 or 0.
        m_mask = b ? FullMask() : 0;
    } else if (cell >= 1 && cell <= m_rightNames.size() && cell <= 32) {
        const uint32_t bit = uint32_t(1) << (cell - 1);
        // Worked out unsigned so that bit 31 needs no signed shift. For cell 2 the bit is 2:
        // setting it turns mask 5 into 7, clearing it turns 7 back into 5.
        m_mask = int(b ? uint32_t(m_mask) | bit : uint32_t(m_mask) & ~bit);
    }
}

// --- TAuthoritySet --------------------------------------------------------------------------

TAuthoritySet::TAuthoritySet() : m_binding(std::make_unique<TAccountBookSyntax>(static_cast<IRowSet*>(this))) {}

TAuthoritySet::~TAuthoritySet()
{
    // Each operation reaches the ones made before it through the set.
    m_cellsetOp.reset();
    m_designOp.reset();
    m_rowsetOp.reset();
    m_rowCollectionOp.reset();
    m_binding.reset();
}

TObjectRoot* TAuthoritySet::rowCollectionOp()
{
    // Made at the first request and then kept, so later queries reach the same operation and
    // whatever state it holds.
    if (!m_rowCollectionOp) m_rowCollectionOp = std::make_unique<TRowCollectionOP>(self());
    return m_rowCollectionOp.get();
}

TObjectRoot* TAuthoritySet::rowsetOp()
{
    if (!m_rowsetOp) m_rowsetOp = std::make_unique<TRowsetOP>(self());
    return m_rowsetOp.get();
}

TObjectRoot* TAuthoritySet::designOp()
{
    // The model loads its columns at once, from the row-set operation.
    if (!m_designOp && rowsetOp()) {
        // Stored in the member only once its columns are loaded. Until then the member is null, so
        // asking the set for ICellSet during the loading would start this creation again.
        auto op = std::make_unique<TDesignAbleCellsetOP>(self());
        op->ColumnsOp()->EnsureColumns();
        m_designOp = std::move(op);
    }
    return m_designOp.get();
}

TObjectRoot* TAuthoritySet::cellsetOp()
{
    // Asking for the design operation first also creates the row-set operation, so both exist
    // before the cell-set operation; the destructor takes them down in the opposite order.
    if (!m_cellsetOp && designOp()) m_cellsetOp = std::make_unique<TCellsetOP>(self());
    return m_cellsetOp.get();
}

ComPtr<IRowSet> TAuthoritySet::rowsOp()
{
    TObjectRoot* op = rowCollectionOp();
    if (!op) return nullptr;
    void* out = nullptr;
    if (op->LocalQuery(IRowSet::IID, &out) != S_OK) return nullptr;
    // LocalQuery has already counted the reference it hands out; attach takes it over without
    // counting again.
    return ComPtr<IRowSet>::attach(static_cast<IRowSet*>(out));
}

HRESULT TAuthoritySet::QueryInterface(const TGUID& iid, void** out)
{
    // The routing does not follow the helpers' names: IDesignAbleCellset comes from the row-set
    // operation, ICellSet from the design operation and IHtmlAble from the cell-set operation.
    // Interfaces not listed are answered by the set itself.
    if (!out) return E_POINTER;
    *out = nullptr;
    auto from = [&](TObjectRoot* op) { return op ? op->LocalQuery(iid, out) : E_NOINTERFACE; };
    if (iid == IGridDrawAble::IID) return from(rowCollectionOp());
    if (iid == IDesignAbleCellset::IID) return from(rowsetOp());
    if (iid == ICellSet::IID) return from(designOp());
    if (iid == IHtmlAble::IID) return from(cellsetOp());
    if (iid == IColumnsAble::IID) {
        TObjectRoot* op = designOp();
        void* cellset = nullptr;
        if (!op || op->LocalQuery(ICellSet::IID, &cellset) != S_OK) return E_NOINTERFACE;
        // The columns are reached in two steps, through the design operation's cell set; owned
        // releases that cell set on every way out.
        ComPtr<ICellSet> owned = ComPtr<ICellSet>::attach(static_cast<ICellSet*>(cellset));
        ComPtr<IColumnsAble> columns = owned->GetColumnsAble();
        return columns ? columns->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    return LocalQuery(iid, out);
}

ComPtr<IInterfaceList> TAuthoritySet::GetItems()
{
    // Callers get the live list, not a copy, and the methods here use it without a null test
    // because it is created on first use.
    if (!m_rows) m_rows = NewInterfaceList();
    return m_rows;
}

QString TAuthoritySet::GetDescription()
{
    ComPtr<IInterfaceList> rows = GetItems();
    const int count = rows->Count();
    QStringList names;
    for (int i = 0; i < qMin(count, 4); ++i) {
        auto row = query<IRow>(rows->Get(i));
        // The first row is named whatever it holds, the next three only if they have content. Five
        // rows with content in the third alone give the first and third captions, followed by
        // dots.
        if (!row || (i > 0 && !row->HasContent())) continue;
        names << row->GetCaption();
    }
    QString text = names.join(QLatin1Char(','));
    if (count > 3) text += QStringLiteral("...");
    return text;
}

QString TAuthoritySet::GetColumnCaption(int col)
{
    static const QStringList captions{QStringLiteral("项"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                      QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    // An index outside the seven captions gives an empty string.
    return captions.value(col);
}

quint32 TAuthoritySet::GetColumnFlags(int) { return CellFlags::Boolean; }

void TAuthoritySet::GetCellValue(int col, int row, Variant& value)
{
    ComPtr<IRow> r = GetRow(row);
    // The grid column is passed on unchanged as the row's cell number; a row out of range gives a
    // null value.
    value = r ? r->GetCellValue(col) : Variant::Null();
}

void TAuthoritySet::GetCellHtml(int col, int row, Variant& html)
{
    ComPtr<IRow> r = GetRow(row);
    html = r ? r->GetCellHtml(col) : Variant::Null();
}

void TAuthoritySet::SetCellValue(int col, int row, const Variant& value)
{
    if (ComPtr<IRow> r = GetRow(row)) r->SetCellValue(col, value);
}

quint32 TAuthoritySet::GetCellFlags(int col, int row)
{
    ComPtr<IRow> r = GetRow(row);
    return r ? r->GetCellFlags(col) : CellFlags::MultiLine;
}

QString TAuthoritySet::GetRowErrorText(int col, int row)
{
    auto hint = query<IHintRow>(GetRow(row));
    return hint ? hint->GetCellHint(col) : QString();
}

ComPtr<IRow> TAuthoritySet::GetRow(int index)
{
    ComPtr<IInterfaceList> rows = GetItems();
    // This range check is what lets the cell methods take any row number: they test for null
    // instead of checking the range themselves.
    if (index < 0 || index >= rows->Count()) return nullptr;
    return query<IRow>(rows->Get(index));
}

Currency TAuthoritySet::GetSum()
{
    Currency sum;
    ComPtr<IInterfaceList> rows = GetItems();
    for (int i = 0; i < rows->Count(); ++i)
        if (auto s = query<ISumAble>(rows->Get(i))) sum += s->GetSum();
    return sum;
}

QString TAuthoritySet::GetXml()
{
    QString entries;
    ComPtr<IInterfaceList> rows = GetItems();
    for (int i = 0; i < rows->Count(); ++i) {
        auto group = query<IAuthorityELement>(rows->Get(i));
        if (!group) continue;
        // Argument 0 is used twice, for the opening and closing tag. The mask is written as a
        // signed decimal, so a group with all 32 bits set reads -1.
        entries += Format(QStringLiteral("<%0:s>%1:d</%0:s>"), {group->GetID().toString(), group->GetMask()});
    }
    return Format(QStringLiteral("<__AuthorityElements>%s</__AuthorityElements>"), {entries});
}

void TAuthoritySet::SetXml(const QString& text)
{
    // The tag names begin with a brace, which no XML parser accepts: the
    // text is searched, never parsed.
    ComPtr<IInterfaceList> rows = GetItems();
    for (int i = 0; i < rows->Count(); ++i) {
        auto group = query<IAuthorityELement>(rows->Get(i));
        if (!group) continue;
        int mask = 0;
        // A group for which the text yields no integer keeps its present mask; it is not reset to
        // 0. Entries for groups that are not among the rows are ignored.
        if (TryStrToInt(ExtractTagText(group->GetID().toString(), text), mask)) group->SetMask(mask);
    }
}

ComPtr<ISqlAccountBookElement> TAuthoritySet::GetAccountBook() { return m_binding->GetAccountBook(); }

void TAuthoritySet::SetAccountBook(ISqlAccountBookElement* book)
{
    // Setting the same book again must not rebuild the rows, since that would discard the masks
    // read or edited so far.
    if (SameObject(book, m_binding->GetAccountBook().get())) return;
    // Holds the set until the method ends, so that a reference dropped during the rebinding cannot
    // destroy it halfway.
    ComPtr<IInterface> keep(self());
    m_binding->SetAccountBook(book);
    // Taking the book away leaves the existing rows and their masks in place.
    if (!book) return;
    ComPtr<IInterfaceList> rows = GetItems();
    // The old groups go with their masks, so text read by SetXml has to be applied again after a
    // change of book.
    rows->Clear();
    TAuthorityElements groups;
    book->CreateAuthorityElements(groups);
    for (const ComPtr<IAuthorityELement>& group : groups)
        if (group) rows->Add(group.get());
}

int TAuthoritySet::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    // Stored before the kind is tested, so a call that adds no items still replaces the handler.
    m_refresh = onChange;
    if (kind != IHtmlAble::IID && kind != IRowSet::IID) return 0;
    const ComPtr<IInterface> set(self());
    TMenuItem copy;
    copy.Caption = QStringLiteral("复制(&C)");
    // This test creates the cell-set operation and those it needs as soon as the menu is built,
    // not at the click.
    copy.Enabled = cellsetOp() != nullptr;
    // The captured reference keeps the set alive for as long as the item exists, which the bare
    // this pointer would not.
    copy.OnClick = [this, set](TMenuItem&) {
        // The grid as a table, through the list operation.
        TObjectRoot* op = cellsetOp();
        void* out = nullptr;
        if (!op || op->LocalQuery(ICopyToClipboardAAble::IID, &out) != S_OK) return;
        ComPtr<ICopyToClipboardAAble>::attach(static_cast<ICopyToClipboardAAble*>(out))->CopyToClipboard();
    };
    // Spreadsheet and word-processor hand-over are not offered for rights:
    // the items show, disabled.
    TMenuItem excel;
    excel.Caption = kAnalyseInSpreadsheetCaption;
    excel.Enabled = false;
    TMenuItem word;
    word.Caption = QStringLiteral("用Microsoft Word 发布(&P)");
    word.Enabled = false;
    // Assigned, not appended: entries the caller already had in the array are replaced.
    items = TMenuItemDynArray{copy, TMenuItem::separator(), excel, word};
    return 0;
}

// --- creation and the rights test ------------------------------------------------------------

ComPtr<IInterface> NewAuthoritySet(ISqlAccountBookElement* book, const QString& xml)
{
    ComPtr<TAuthoritySet> set(new TAuthoritySet);
    // The book comes first because it creates the groups, and SetXml can only fill masks of groups
    // that exist.
    set->SetAccountBook(book);
    // The hash is that of the text as received, not of what GetXml would write afterwards.
    set->SetHash(HashText(xml));
    set->SetXml(xml);
    return ComPtr<IInterface>(static_cast<IRowSet*>(set.get()));
}

// Here right counts from 0, one less than its cell number. A missing group or a right beyond the
// named ones is granted, while a named right above 31 is refused for want of a bit. With 3 names
// and mask 5, rights 0 and 2 are granted, 1 is refused and 3 is granted as unnamed.
bool AuthorityGroupHasRight(IAuthorityELement* group, int right)
{
    if (right < 0) return false;
    if (!group) return true;
    if (right > group->GetRightNames().size() - 1) return true;
    if (right > 31) return false;
    return (uint32_t(group->GetMask()) >> right) & 1u;
}

// Bit 31 makes a mask negative, so "some right" is any set bit, not a
// positive mask.
bool AuthorityGroupHasAnyRight(IAuthorityELement* group) { return group && group->GetMask() != 0; }

bool AuthorityHasRight(IInterfaceList* groups, const TGUID& kind, int right)
{
    // The temporary pointer from groupOf lives until the whole expression is done, so the raw
    // pointer stays valid during the test. A kind not in the list counts as granted.
    return AuthorityGroupHasRight(groupOf(groups, kind).get(), right);
}

bool AuthorityHasAnyRight(IInterfaceList* groups, const TGUID& kind)
{
    // Unlike AuthorityHasRight, a kind not in the list gives false here.
    return AuthorityGroupHasAnyRight(groupOf(groups, kind).get());
}
