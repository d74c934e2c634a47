/*
 * Implements one editable goods line whose behaviour comes from a table entry: the kind's layout
 * picks the cells and XML attributes, its other fields steer price reading, drop-downs and list
 * columns. Typed text enters by cell number and is parsed into fixed-point values; a figure that
 * does not read is kept as text and shown again. The line stores the ware's ID and fetches the
 * ware through the account book when asked, so the book has to be set before codes can be
 * resolved. Amounts are multiplied in 128 bits; cells stay empty where calculations throw.
 */
#include "product/ZelvoInterfaces.h"
#include "product/WareRow.h"

#include <cmath>
#include <limits>

#include <QInputDialog>

#include "core/CellValues.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/JCalc.h"
#include "db/Literals.h"
#include "interfaces/FolderInterfaces.h"
#include "interfaces/UserRights.h"

// ---------------------------------------------------------------------------
// Typed expressions: the calculator's value as text, nothing when the text
// is no formula.

namespace {
std::optional<QString> calcText(const QString& text)
{
    QString r;
    if (!CalcExpression(text, r)) return std::nullopt;
    return r;
}
std::optional<QString> evaluateText(const QString& text)
{
    QString r;
    if (!EvaluateExpression(text, r)) return std::nullopt;
    return r;
}
}  // namespace

// ---------------------------------------------------------------------------
// Kinds.

namespace {
using V = TWareListValue;
constexpr quint32 kWareText = 0x10000000, kWareNumber = 0x40000000, kWareMoney = 0x20000000;

// The first nine columns every voucher list shows.
#define WARE_FACTS                                                                                            \
    {"配件编号", V::SerialCode, true, 0x18000000, -1}, {"工厂编码", V::FactorySN, false, kWareText, -1},        \
        {"名称", V::WareName, true, kWareText, -1}, {"规格型号", V::OtherDeploy, false, kWareText, -1},              \
        {"产地", V::Manufacturer, false, kWareText, -1}
// The line's model and the ware's models, bar code and folder.
#define LINE_FACTS                                                                                            \
    {"车型", V::LineModel, true, kWareText, -1}, {"适用车型", V::ApplyFor, false, kWareText, -1},                     \
        {"商品条码", V::BarCode, false, kWareText, -1}, {"配件路径", V::Path, false, kWareText, -1}

// Each entry gives caption, value, whether the column is shown, its flags and the right needed to
// read it. The right is the number mayRead checks, -1 meaning no right is needed: here price and
// total need right 0, while the cost price is open. An entry's place in the array is the column
// number callers use, so moving one renumbers those after it.
const TWareListColumn kInboundColumns[] = {
    WARE_FACTS,
    LINE_FACTS,
    {"库存数", V::Stock, false, kWareNumber, -1},
    {"成本价", V::CostPrice, false, kWareMoney, -1},
    {"单位", V::Unit, true, kWareText, -1},
    {"数量", V::Quantity, true, 0x44000000, -1},
    {"单价", V::Price, true, kWareMoney, 0},
    {"合计", V::Amount, true, 0x24001000, 0},
    {"备注", V::Remarks, false, kWareText, -1},
};
// Selling prices are open here, but the four columns that reveal the cost (cost price, cost total,
// margin and margin rate) need right 2.
const TWareListColumn kOutboundColumns[] = {
    WARE_FACTS,
    LINE_FACTS,
    {"单位", V::Unit, true, kWareText, -1},
    {"库存数", V::Stock, false, kWareNumber, -1},
    {"数量", V::Quantity, true, 0x44000000, -1},
    {"单价", V::Price, true, kWareMoney, -1},
    {"合计", V::Amount, true, 0x24001000, -1},
    {"成本价", V::PeriodCostPrice, false, kWareMoney, 2},
    {"成本合计", V::CostTotal, false, 0x24000000, 2},
    {"毛利", V::Margin, false, 0x24000000, 2},
    {"毛利率", V::MarginRate, false, 0x40000004, 2},
    {"参考单价", V::RetailPrice, false, kWareMoney, -1},
    {"销售折扣", V::Discount, false, 0x40000004, -1},
    {"备注", V::Remarks, false, kWareText, -1},
};
// The two starred columns have the value Empty: they give a caption and a blank cell whatever the
// line holds.
const TWareListColumn kQuotationColumns[] = {
    WARE_FACTS,
    LINE_FACTS,
    {"库存数", V::Stock, false, kWareNumber, -1},
    {"成本价", V::PeriodCostPrice, false, kWareMoney, 2},
    {"单位", V::Unit, true, kWareText, -1},
    {"数量", V::Quantity, true, 0x44000000, -1},
    {"单价", V::Price, true, kWareMoney, -1},
    {"合计", V::Amount, true, 0x24001000, -1},
    {"单价*", V::Empty, false, kWareMoney, -1},
    {"合计*", V::Empty, false, kWareMoney, -1},
    {"备注", V::Remarks, false, kWareText, -1},
};
// Price, total, cost price and cost total need right 0 here, so a user without it sees quantities
// and no money.
const TWareListColumn kTransferColumns[] = {
    WARE_FACTS,
    // The transfer line has no model of its own.
    {"车型", V::ApplyFor, false, kWareText, -1},
    {"商品条码", V::BarCode, false, kWareText, -1},
    {"配件路径", V::Path, false, kWareText, -1},
    {"单位", V::Unit, true, kWareText, -1},
    {"数量", V::Quantity, true, 0x44000000, -1},
    {"库存数", V::Stock, false, kWareNumber, -1},
    {"单价", V::Price, true, kWareMoney, 0},
    {"合计", V::Amount, true, 0x24000000, 0},
    {"成本价", V::PeriodCostPrice, false, kWareMoney, 0},
    {"成本合计", V::CostTotal, false, 0x24000000, 0},
    {"备注", V::Remarks, false, kWareText, -1},
};
// Price and total go blank while the price is zero, so an order without prices does not list
// zeros.
const TWareListColumn kOrderColumns[] = {
    WARE_FACTS,
    LINE_FACTS,
    {"库存数", V::Stock, false, kWareNumber, -1},
    {"单位", V::Unit, true, kWareText, -1},
    {"数量", V::Quantity, true, 0x44000000, -1},
    {"单价", V::PriceUnlessZero, true, kWareMoney, -1},
    {"合计", V::AmountUnlessZero, true, 0x24001000, -1},
    {"单价*", V::Empty, false, kWareMoney, -1},
    {"合计*", V::Empty, false, kWareMoney, -1},
    {"备注", V::Remarks, true, kWareText, -1},
};
#undef WARE_FACTS
#undef LINE_FACTS

// Taking the array by reference keeps its length in the type; a plain pointer, whose length is
// lost, does not compile here.
template <size_t N>
constexpr int count(const TWareListColumn (&)[N])
{
    return int(N);
}

using L = TWareLayout;
using D = TWareDropDown;
using P = TWarePriceInput;
using C = TWareChecks;
// The first entry has to stay first, because AdvCommWareRowKind returns it by index. A kind with
// no columns has a null pointer and a count of 0, which makes QueryInterface refuse the list
// interfaces. The last value decides whether a column's title is its caption (true) or the cell's
// value.
const TWareLineKind kKinds[] = {
    {{"TAdvCommWareRow", nullptr}, L::Plain, D::None, P::Evaluate, C::Plain, nullptr, 0, false},
    {{"TMoveAdvWareRow", nullptr}, L::Plain, D::None, P::Evaluate, C::Transfer, kTransferColumns,
     count(kTransferColumns), false},
    {{"TAdvCarWareRow", nullptr}, L::Model, D::Captions, P::Calc, C::Plain, nullptr, 0, false},
    {{"TInAdvWareRow", nullptr}, L::Model, D::Captions, P::Calc, C::Inbound, kInboundColumns,
     count(kInboundColumns), false},
    {{"TOutAdvWareRow", nullptr}, L::Model, D::Outbound, P::Calc, C::Outbound, kOutboundColumns,
     count(kOutboundColumns), false},
    {{"TOutDefaultPriceAdvWareRow", nullptr}, L::Model, D::Outbound, P::Fixed, C::Outbound, kOutboundColumns,
     count(kOutboundColumns), false},
    {{"TQuotationAdvWareRow", nullptr}, L::Model, D::Captions, P::Calc, C::Quotation, kQuotationColumns,
     count(kQuotationColumns), true},
    {{"TOrderAdvWareRow", nullptr}, L::Order, D::Order, P::Calc, C::Order, kOrderColumns, count(kOrderColumns),
     true},
};

using W = TWareCell;

// The XML attributes, in the order a line writes them.
enum class A { IID, WareIID, WareName, SerialCode, Number, PerPrice, UnitName, ApplyCar, Comments };
// A line writes and numbers its attributes in this order, so an index passed to GetAttrName or
// SetAttrValue means different things per layout: index 2 is Number on plain and model lines, but
// WareName on order lines.
const QList<A>& attrsOf(TWareLayout layout)
{
    static const QList<A> plain{A::IID, A::WareIID, A::Number, A::PerPrice, A::UnitName, A::Comments};
    static const QList<A> model{A::IID, A::WareIID, A::Number, A::PerPrice, A::UnitName, A::ApplyCar, A::Comments};
    static const QList<A> order{A::IID,      A::WareIID,  A::WareName, A::SerialCode, A::Number,
                                A::PerPrice, A::UnitName, A::ApplyCar, A::Comments};
    return layout == L::Plain ? plain : layout == L::Model ? model : order;
}
const QString& attrName(A a)
{
    // Indexed by the enum's value, so the names have to keep the order of A; a new attribute needs
    // its name at the same place.
    static const QString names[] = {QStringLiteral("IID"),      QStringLiteral("WareIID"),  QStringLiteral("WareName"),
                                    QStringLiteral("SerialCode"), QStringLiteral("Number"), QStringLiteral("PerPrice"),
                                    QStringLiteral("UnitName"), QStringLiteral("ApplyCar"), QStringLiteral("Comments")};
    return names[int(a)];
}
std::optional<A> attrOf(QStringView name)
{
    // The loop ends at Comments, which therefore has to stay the last enumerator, or attributes
    // after it would not be recognised when XML is read.
    for (int i = 0; i <= int(A::Comments); ++i)
        if (name == attrName(A(i))) return A(i);
    return std::nullopt;
}

TWareRow::TPrompt& prompt()
{
    // The default asks through a Qt input dialog. The text goes in as the first value and is
    // changed only on OK, so a cancelled dialog leaves the caller's string as it was.
    static TWareRow::TPrompt p = [](const QString& caption, const QString& label, QString& text) {
        bool ok = false;
        const QString answer = QInputDialog::getText(nullptr, caption, label, QLineEdit::Normal, text, &ok);
        if (ok) text = answer;
        return ok;
    };
    return p;
}

// A quantity reads only as a plain decimal number (an optional sign, digits,
// one '.', up to four decimals, an exponent) that the book keeps exactly:
// no separators, no hexadecimal, no words, no decimals the book would round
// away, nothing beyond the range the money maker stores unchanged. The
// result of a sum typed into the cell is the program's own figure: it is
// rounded to the four decimals kept.
std::optional<Currency> readQuantity(const QString& text, bool computed = false)
{
    const std::optional<Currency> v = computed ? Currency::fromString(text) : Currency::fromExactString(text);
    // The range test covers both ways of reading, so a formula's result can be refused too when
    // the book cannot hold it.
    if (!v || !plat::db::SqlLiterals::holdsExactly(*v))
        return std::nullopt;
    return v;
}

// A price typed after a currency sign or word and a blank ("¥ 12.50",
// "￥12", "RMB:12.5"): the figure after at most four such characters.
// Dropping the first two or four characters whatever they were read "¥12"
// as 2, "1 2" as 2, "1/0" as 0 and "１，２３４" as 234. Nothing for a text
// with no such mark.
QString afterCurrencyMark(const QString& text)
{
    // The loop may count up to five marks, one more than allowed, so that too long a prefix can be
    // told from one of exactly four. "RMB:12.5" stops at i = 4 and gives "12.5"; five letters
    // before the figure reach i = 5 and give nothing.
    qsizetype i = 0;
    while (i < text.size() && i <= 4) {
        const QChar c = text[i];
        if (!c.isLetter() && !c.isSpace() && c.category() != QChar::Symbol_Currency && c != u':' && c != u'：')
            break;
        ++i;
    }
    return i == 0 || i > 4 ? QString() : text.mid(i);
}

// The plain decimal form first (what the lines write), then every form the
// money reading takes. A figure typed is read as typed or not at all; a
// formula's result is rounded to the four decimals kept.
bool readMoney(const QString& text, Currency& value, bool typed)
{
    if (std::optional<Currency> v = typed ? Currency::fromExactString(text) : Currency::fromString(text)) {
        value = *v;
        return true;
    }
    return TryStrToMoney(text, value);
}
}  // namespace

const TWareLineKind& AdvCommWareRowKind() { return kKinds[0]; }

// The match is exact, case included; an unknown name gives null, which the caller has to test.
const TWareLineKind* FindWareLineKind(const QString& className)
{
    for (const TWareLineKind& k : kKinds)
        if (className == QLatin1String(k.Class.Name)) return &k;
    return nullptr;
}

const std::vector<const TWareLineKind*>& WareLineKinds()
{
    // The pointers lead into the static table, so they stay valid for the whole run and nobody has
    // to free them.
    static const std::vector<const TWareLineKind*> all = [] {
        std::vector<const TWareLineKind*> v;
        for (const TWareLineKind& k : kKinds) v.push_back(&k);
        return v;
    }();
    return all;
}

// The position in the list is the cell number used by the cell methods. The last cell differs:
// plain and model lines end with the total, order lines with the remarks, so an order line has no
// total cell.
const QList<TWareCell>& WareCells(TWareLayout layout)
{
    static const QList<W> plain{W::Code, W::Name, W::Unit, W::Quantity, W::Price, W::Total};
    static const QList<W> model{W::Code, W::Name, W::Model, W::Unit, W::Quantity, W::Price, W::Total};
    static const QList<W> order{W::Code, W::Name, W::Model, W::Unit, W::Quantity, W::Price, W::Remarks};
    return layout == L::Plain ? plain : layout == L::Model ? model : order;
}

QString WareCellCaption(TWareCell cell)
{
    switch (cell) {
    case W::Code: return QStringLiteral("配件编号");
    case W::Name: return QStringLiteral("名称");
    case W::Model: return QStringLiteral("车型");
    case W::Unit: return QStringLiteral("单位");
    case W::Quantity: return QStringLiteral("数量");
    case W::Price: return QStringLiteral("单价");
    case W::Total: return QStringLiteral("合计");
    case W::Remarks: return QStringLiteral("备注");
    }
    return QString();
}

std::optional<Currency> CountedProduct(Currency a, Currency b)
{
    // The raw product carries the scale twice, and two 64-bit factors can need more than 64 bits;
    // in 128 bits it cannot overflow before the division.
    const __int128 p = __int128(a.raw()) * b.raw();
    __int128 q = p / Currency::kScale;
    const __int128 r = p % Currency::kScale;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // The step's direction comes from p, not q, because q has lost the sign when it is 0: p =
    // -6000 gives q = 0 and r = -6000, which has to round to -1.
    if (twice > Currency::kScale || (twice == Currency::kScale && (q & 1) != 0)) q += p < 0 ? -1 : 1;
    // Tested while still 128 bits wide; after the cast an overflow would look like an ordinary
    // figure.
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min()) return std::nullopt;
    return Currency::fromRaw(qint64(q));
}

// For callers that need a figure and cannot go on without one: an overflow throws here. The cells
// use CountedProduct instead, so that one huge line does not stop a list from being shown.
Currency MulRoundEven(Currency a, Currency b)
{
    if (std::optional<Currency> p = CountedProduct(a, b)) return *p;
    throw EConvertError(QStringLiteral("Floating point overflow"));
}

// ---------------------------------------------------------------------------
// The line.

TWareRow::TWareRow(const TWareLineKind& kind, bool freshID) : m_kind(&kind)
{
    // Without freshID the line keeps the ID its base class starts with until ReadXmlAttributes,
    // SetAttrValue or CopyStateFrom gives it another.
    if (freshID) SetID(TGUID::create());
}

TWareRow::~TWareRow() = default;

// What the line offers depends on its kind, so a caller has to query for an interface and accept a
// refusal; a static cast to the same interface would bypass these tests.
HRESULT TWareRow::QueryInterface(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IXmlNodeAble::IID || iid == IXmlAble::IID) {
        // The XML helper is made at the first request and kept, so later requests reach the same
        // one; it works on this row and is owned by it.
        if (!m_xml) m_xml = std::make_unique<TAttrXmlOp>(static_cast<IRow*>(this));
        return m_xml->LocalQuery(iid, out);
    }
    const bool model = m_kind->Layout == L::Model;
    // Order lines are refused as well, although they have a model cell. A copy from one therefore
    // finds no ICarWareRow: AssignRow falls back to the ware's models and TakeClone leaves the
    // model alone.
    if ((iid == ICarWareRow::IID || iid == IContextMenuAble::IID) && !model) return E_NOINTERFACE;
    if ((iid == IPriorityListItem::IID || iid == IRichListItem::IID) && m_kind->ColumnCount == 0)
        return E_NOINTERFACE;
    return LocalQuery(iid, out);
}

void TWareRow::SetAccountBook(ISqlAccountBookElement* book)
{
    m_book = book;
    // The book is held by m_book; the interface pointer lives as long.
    m_zelvoBook = nullptr;
    if (book) {
        // A book that does not offer this interface leaves m_zelvoBook null; wares can then not be
        // looked up, and a typed code clears the line's ware.
        ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(book);
        m_zelvoBook = z.get();
    }
}

ComPtr<IWareElement> TWareRow::GetWare()
{
    if (m_wareIID.isNull()) return nullptr;
    // The cached ware counts only while its ID matches, so code that changes m_wareIID alone, as
    // the XML reading does, needs no reset here. A look-up that found nothing is tried again at
    // the next call.
    if (!m_ware || m_ware->GetID() != m_wareIID) m_ware = m_zelvoBook ? m_zelvoBook->GetWare(m_wareIID) : nullptr;
    return m_ware;
}

void TWareRow::SetWare(IWareElement* ware)
{
    // Setting the ware the line already has only fills the cache: the unit, price and model the
    // user may have changed are kept.
    if (ware && ware->GetID() == m_wareIID) {
        if (!m_ware) m_ware = ware;
        return;
    }
    if (ware) {
        m_wareIID = ware->GetID();
        m_ware = ware;
        wareChanged(ware);
        return;
    }
    // Losing the ware resets the price with it, while quantity, unit and model stay for the next
    // code typed. The cached object may remain, since GetWare returns null for a null ID before
    // looking at it.
    m_wareIID = TGUID();
    m_price = Currency();
    m_unreadPrice.clear();
}

// Takes over the new ware's defaults, replacing the unit and model typed before. The price changes
// only through the callback; without one the line keeps the price it had.
void TWareRow::wareChanged(IWareElement* ware)
{
    m_unreadPrice.clear();
    m_unit = ware->GetUnitName();
    // A zero quantity would make IsValidAt refuse the line, so a newly picked ware starts with 1;
    // a quantity already entered stays. m_unread is not touched, so a quantity that did not read
    // still blocks the line.
    if (m_quantity.isZero()) m_quantity = Currency::fromInt(1);
    m_model = ware->GetApplyFor();
    if (m_priceCallback) m_priceCallback(ware, m_price);
    dropFigures();
    if (m_kind->Layout == L::Order) {
        // Order lines write the name and number into their XML, so both are copied now instead of
        // being looked up when written.
        m_wareName = ware->GetWareName();
        m_wareNumber = ware->GetSerialCode();
    }
}

// Has to follow a change of ware, or GetStockAmount and GetCostPrice would go on giving the former
// ware's figures.
void TWareRow::dropFigures()
{
    m_stock.reset();
    m_costPrice.reset();
}

Currency TWareRow::GetAmount() { return MulRoundEven(m_quantity, m_price); }

std::optional<Currency> TWareRow::CountedAmount() { return CountedProduct(m_quantity, m_price); }

namespace {
// A figure shown in a cell: empty where the program cannot count it (a
// line typed or stored with figures whose product is past 64 bits).
Variant shown(std::optional<Currency> v) { return v ? Variant(*v) : Variant(QString()); }
}  // namespace

Currency TWareRow::GetCost()
{
    ComPtr<IWareElement> ware = GetWare();
    if (!ware) return Currency();
    // Without a ware the cost is zero; with one it is the cost of the period in m_periodIID times
    // the quantity, and a product past 64 bits throws.
    return MulRoundEven(ware->GetPeriodCostPrice(m_periodIID), m_quantity);
}

Currency TWareRow::GetStockAmount()
{
    // Read once and then kept until dropFigures, so repeated calls give one steady figure; the
    // list column asks the ware anew.
    if (!m_stock) {
        ComPtr<IWareElement> ware = GetWare();
        m_stock = ware ? ware->GetStockAmount() : Currency();
    }
    return *m_stock;
}

Currency TWareRow::GetCostPrice()
{
    if (!m_costPrice) {
        ComPtr<IWareElement> ware = GetWare();
        m_costPrice = ware ? ware->GetCostPrice() : Currency();
    }
    return *m_costPrice;
}

// Copies ware, quantity, unit, price and model, but neither the line's ID nor its remarks. A
// source without a ware leaves this line's ware in place while the other values are still taken
// over.
void TWareRow::AssignRow(IWareRow* source)
{
    if (!source) return;
    const TGUID before = m_wareIID;
    ComPtr<IWareElement> ware = source->GetWare();
    if (ware) {
        m_wareIID = ware->GetID();
        m_typedCode = ware->GetSerialCode();
        m_ware = ware;
    }
    SetQuantity(source->GetQuantity());
    m_unit = source->GetUnit();
    m_price = source->GetPrice();
    m_unreadPrice.clear();
    // A source with a model of its own wins; otherwise the ware's models stand in, and without a
    // ware the line keeps its model.
    if (ComPtr<ICarWareRow> car = query<ICarWareRow>(source))
        m_model = car->GetCarModel();
    else if (ware)
        m_model = ware->GetApplyFor();
    if (m_wareIID != before) {
        dropFigures();
        // An order line keeps the name and number of its ware in its XML:
        // they follow the copied ware, or the stored text would name the old one.
        if (ware && m_kind->Layout == L::Order) {
            m_wareName = ware->GetWareName();
            m_wareNumber = ware->GetSerialCode();
        }
    }
}

// Empties the contents but keeps the line itself: its ID, kind, book and period stay, so it can be
// filled again in place.
void TWareRow::Clear()
{
    m_wareIID = TGUID();
    SetQuantity(Currency());
    m_price = Currency();
    m_unreadPrice.clear();
    m_typedCode.clear();
    m_unit.clear();
    m_model.clear();
    m_remarks.clear();
    m_wareName.clear();
    m_wareNumber.clear();
    m_ware = nullptr;
    dropFigures();
}

QString TWareRow::GetCaption()
{
    ComPtr<IWareElement> ware = GetWare();
    return ware ? ware->GetCaption() : QString();
}

// ---------------------------------------------------------------------------
// Cells.

TWareCell TWareRow::cellAt(int column, bool& exists) const
{
    const QList<TWareCell>& cells = WareCells(m_kind->Layout);
    exists = column >= 0 && column < cells.size();
    // Code is a mere filler when the column does not exist; callers have to look at exists before
    // using the result.
    return exists ? cells[column] : W::Code;
}

// Gives -1 for a cell the layout lacks. Quantity is in the three layouts: column 3 on plain lines
// and 4 on the other two.
int TWareRow::columnOf(TWareCell cell) const { return int(WareCells(m_kind->Layout).indexOf(cell)); }

int TWareRow::GetCellCount() { return int(WareCells(m_kind->Layout).size()); }

QString TWareRow::GetCellCaption(int cell)
{
    bool exists;
    const TWareCell c = cellAt(cell, exists);
    return exists ? WareCellCaption(c) : QString();
}

Variant TWareRow::GetCellValue(int cell)
{
    bool exists;
    const TWareCell c = cellAt(cell, exists);
    if (!exists) return Variant(QString());
    ComPtr<IWareElement> ware;
    switch (c) {
    // The typed code shows only while no ware is found, so a mistyped code stays visible for
    // correction; after a bar code was typed the cell shows the ware's own code.
    case W::Code: return (ware = GetWare()) ? Variant(ware->GetSerialCode()) : Variant(m_typedCode);
    case W::Name: return (ware = GetWare()) ? Variant(ware->GetWareName()) : Variant(QString());
    case W::Model: return Variant(m_model);
    case W::Unit: return Variant(m_unit);
    case W::Quantity: return m_unreadQuantity.isEmpty() ? Variant(m_quantity) : Variant(m_unreadQuantity);
    case W::Price: return m_unreadPrice.isEmpty() ? Variant(m_price) : Variant(m_unreadPrice);
    case W::Total: return shown(CountedAmount());
    case W::Remarks: return Variant(m_remarks);
    }
    return Variant(QString());
}

Variant TWareRow::GetCellHtml(int cell)
{
    bool exists;
    const TWareCell c = cellAt(cell, exists);
    if (!exists) return Variant(QString());
    const QString caption = WareCellCaption(c);
    switch (m_kind->DropDown) {
    case D::None: return Variant(QString());
    case D::Captions: return Variant(caption);
    case D::Outbound:
    case D::Order: {
        if (c == W::Quantity) {
            ComPtr<IWareElement> ware = GetWare();
            return ware && m_zelvoBook ? Variant(m_zelvoBook->GetWareDistribution(ware.get())) : Variant();
        }
        // Order lines share the stock distribution of the quantity cell, but not the price guide:
        // their price cell falls through to the plain caption.
        if (c == W::Price && m_kind->DropDown == D::Outbound) {
            ComPtr<IWareElement> ware = GetWare();
            return ware && m_zelvoBook ? Variant(m_zelvoBook->GetPriceGuide(ware.get(), nullptr, kOutStoreRoomRowKind))
                                       : Variant();
        }
        return Variant(caption);
    }
    }
    return Variant(QString());
}

void TWareRow::SetCellValue(int cell, const Variant& value)
{
    bool exists;
    const TWareCell c = cellAt(cell, exists);
    if (!exists) return;
    // A ware picked for the line (the look-up of its cell) is taken as it is.
    if (value.type() == VarType::Unknown) {
        if (ComPtr<IWareElement> ware = query<IWareElement>(value.toInterface()); ware && c == W::Code) {
            SetWare(ware.get());
            m_typedCode = ware->GetSerialCode();
        }
        return;
    }
    const QString text = VarToStr(value);
    switch (c) {
    case W::Code: setTypedCode(text); break;
    case W::Model: m_model = text; break;
    case W::Unit: m_unit = text; break;
    case W::Quantity: setTypedQuantity(text); break;
    case W::Price: setTypedPrice(text); break;
    case W::Remarks: m_remarks = text; break;
    // Name and total follow from the ware and the figures, so text typed there is dropped.
    case W::Name:
    case W::Total: break;
    }
}

void TWareRow::setTypedCode(const QString& text)
{
    m_typedCode = text;
    if (!m_zelvoBook) {
        SetWare(nullptr);
        return;
    }
    // A text of 13 characters is tried as a bar code first; when no ware has it, it goes on as an
    // ordinary code.
    if (text.size() == 13)
        if (ComPtr<IWareElement> ware = m_zelvoBook->FindWareByBarCode(text)) {
            SetWare(ware.get());
            return;
        }
    // Retyping the code of the present ware needs no search and leaves the price and unit as they
    // are.
    if (ComPtr<IWareElement> ware = GetWare(); ware && ware->GetSerialCode() == text) return;
    ComPtr<IWareElement> found = m_zelvoBook->FindWareBySerialCode(text);
    // When nothing was found this passes null, which clears the ware and price; the text stays in
    // m_typedCode and the cell still shows it.
    SetWare(found.get());
}

// Tries the text as a plain figure, then, except on plain lines, as a formula. "2*3" on a model
// line is no plain figure and is calculated to 6. "1.23456" is one, but has too many decimals, so
// it skips the formula and ends as unread, with quantity 1 and the typed text in the cell.
void TWareRow::setTypedQuantity(const QString& text)
{
    // Cleared before reading, so a good figure typed after a bad one lets the line be stored
    // again.
    m_unread = false;
    m_unreadQuantity.clear();
    // Full-width digits, as an input method gives them, read as the digits
    // they are.
    const QString plain = NormalizeFullWidth(text);
    if (std::optional<Currency> q = readQuantity(plain)) {
        m_quantity = *q;
        return;
    }
    // A plain figure with decimals the book does not keep is refused as
    // typed, not rounded as a sum's result.
    if (m_kind->Layout != L::Plain && !Currency::fromString(plain))
        if (std::optional<QString> r = calcText(text))
            if (std::optional<Currency> q = readQuantity(*r, true)) {
                m_quantity = *q;
                return;
            }
    // A quantity that does not read takes the line kind's stand-in (0 on
    // plain lines, 1 on the others) and keeps the line from being stored:
    // it is never posted as a figure nobody typed. The cell shows what was
    // typed, to be refused as typed, not the stand-in.
    m_quantity = m_kind->Layout == L::Plain ? Currency() : Currency::fromInt(1);
    m_unread = true;
    m_unreadQuantity = text;
}

void TWareRow::setTypedPrice(const QString& text)
{
    m_unreadPrice.clear();
    // Lines with a fixed price ignore what is typed; their price comes from elsewhere, such as the
    // price callback.
    if (m_kind->PriceInput == P::Fixed) return;
    // A price with decimals the book does not keep (0.00001) is kept to be
    // refused, not rounded (to 0) without a word.
    const QString plain = NormalizeFullWidth(text);
    // Has to come before readMoney, whose second, looser reading could otherwise still accept the
    // figure.
    if (Currency::fromString(plain) && !Currency::fromExactString(plain)) {
        m_unreadPrice = text;
        return;
    }
    Currency p;
    if (readMoney(plain, p, true)) {
        m_price = p;
        return;
    }
    const std::optional<QString> r =
        m_kind->PriceInput == P::Evaluate ? evaluateText(text) : calcText(text);
    // The formula's result is the program's own figure and may be rounded (typed is false); the
    // figure behind a mark was typed and is first read exactly.
    if ((r && readMoney(*r, p, false)) || readMoney(afterCurrencyMark(plain), p, true)) {
        m_price = p;
        return;
    }
    // An emptied cell is a price of 0; any other text that does not read
    // is kept to be refused, not passed over for the price the line had.
    if (text.isEmpty()) m_price = Currency();
    else m_unreadPrice = text;
}

bool TWareRow::IsValid()
{
    int column;
    return IsValidAt(column);
}

// The line needs a ware, a quantity other than zero and a quantity that was read. failColumn is
// written only on failure, and is the quantity column for each of the three causes; a negative
// quantity passes.
bool TWareRow::IsValidAt(int& failColumn)
{
    if (!m_wareIID.isNull() && !m_quantity.isZero() && !m_unread) return true;
    failColumn = columnOf(W::Quantity);
    return false;
}

// ---------------------------------------------------------------------------
// XML attributes.

int TWareRow::GetAttrCount() { return int(attrsOf(m_kind->Layout).size()); }

QString TWareRow::GetAttrName(int index)
{
    const QList<A>& attrs = attrsOf(m_kind->Layout);
    return index >= 0 && index < attrs.size() ? attrName(attrs[index]) : QString();
}

Variant TWareRow::GetAttrValue(int index)
{
    const QList<A>& attrs = attrsOf(m_kind->Layout);
    if (index < 0 || index >= attrs.size()) return Variant();
    switch (attrs[index]) {
    case A::IID: return Variant(GetID().toString());
    case A::WareIID: return Variant(m_wareIID.toString());
    case A::WareName: return Variant(m_wareName);
    case A::SerialCode: return Variant(m_wareNumber);
    case A::Number: return Variant(m_quantity);
    case A::PerPrice: return Variant(m_price);
    case A::UnitName: return Variant(m_unit);
    case A::ApplyCar: return Variant(m_model);
    case A::Comments: return Variant(m_remarks);
    }
    return Variant();
}

namespace {
// One attribute's text into the line; false for an identity that does not
// read (the line keeps the one it has).
bool setAttr(A a, const QString& text, TGUID& id, TGUID& wareIID, QString& wareName, QString& wareNumber,
             Currency& quantity, Currency& price, QString& unit, QString& model, QString& remarks)
{
    switch (a) {
    case A::IID:
    case A::WareIID: {
        const std::optional<TGUID> g = TGUID::fromString(text);
        // An ID that does not read returns before the assignment below, so the line keeps the one
        // it had.
        if (!g) return false;
        (a == A::IID ? id : wareIID) = *g;
        return true;
    }
    case A::Number: {
        // Stored figures are read exactly, without the rounding a formula gets: "1.23456" is
        // refused and the old quantity stays. The price below follows the same rule.
        const std::optional<Currency> v = readQuantity(text);
        if (v) quantity = *v;
        return v.has_value();
    }
    case A::PerPrice: {
        const std::optional<Currency> v = readQuantity(text);
        if (v) price = *v;
        return v.has_value();
    }
    case A::WareName: wareName = text; return true;
    case A::SerialCode: wareNumber = text; return true;
    case A::UnitName: unit = text; return true;
    case A::ApplyCar: model = text; return true;
    case A::Comments: remarks = text; return true;
    }
    return true;
}
}  // namespace

void TWareRow::SetAttrValue(int index, const Variant& value)
{
    const QList<A>& attrs = attrsOf(m_kind->Layout);
    // Null and empty values are passed over, so an attribute cannot be emptied this way; a text
    // field keeps its old content.
    if (value.isNull() || value.isEmpty() || index < 0 || index >= attrs.size()) return;
    // The ID belongs to the base class and is changed through SetID, so setAttr works on a copy
    // that is written back only if it differs.
    TGUID id = GetID();
    setAttr(attrs[index], VarToStr(value), id, m_wareIID, m_wareName, m_wareNumber, m_quantity, m_price, m_unit,
            m_model, m_remarks);
    if (id != GetID()) SetID(id);
}

void TWareRow::WriteXmlAttributes(QXmlStreamWriter& writer)
{
    for (A a : attrsOf(m_kind->Layout)) {
        switch (a) {
        case A::IID: writer.writeAttribute(attrName(a), GetID().toString()); break;
        case A::WareIID: writer.writeAttribute(attrName(a), m_wareIID.toString()); break;
        case A::WareName: writer.writeAttribute(attrName(a), m_wareName); break;
        case A::SerialCode: writer.writeAttribute(attrName(a), m_wareNumber); break;
        // The point as decimal separator whatever the locale.
        case A::Number: writer.writeAttribute(attrName(a), m_quantity.toString()); break;
        case A::PerPrice: writer.writeAttribute(attrName(a), m_price.toString()); break;
        case A::UnitName: writer.writeAttribute(attrName(a), m_unit); break;
        case A::ApplyCar: writer.writeAttribute(attrName(a), m_model); break;
        case A::Comments: writer.writeAttribute(attrName(a), m_remarks); break;
        }
    }
}

// Attributes are matched by name, so their order in the XML does not matter; names the layout does
// not have are skipped. An attribute that is missing leaves its field as it was, so the method
// suits a fresh line. The ware is not looked up here: GetWare does that when it is first needed.
void TWareRow::ReadXmlAttributes(const QXmlStreamAttributes& attributes)
{
    const QList<A>& known = attrsOf(m_kind->Layout);
    TGUID id;
    bool hasID = false;
    m_unread = false;
    for (const QXmlStreamAttribute& attr : attributes) {
        const std::optional<A> a = attrOf(attr.name());
        if (!a || !known.contains(*a)) continue;
        const bool ok = setAttr(*a, attr.value().toString(), id, m_wareIID, m_wareName, m_wareNumber, m_quantity,
                                m_price, m_unit, m_model, m_remarks);
        if (*a == A::IID) hasID = ok;
        // A line's own IID that does not read is made anew; any other value
        // that does not read leaves the line not read whole.
        else if (!ok) m_unread = true;
    }
    // A missing IID is treated like one that does not read: hasID stays false and the line gets a
    // new ID, so it does not end up with a null one.
    SetID(hasID ? id : TGUID::create());
}

// Unlike AssignRow, this takes the remarks along, drops the kept figures even when the ware is the
// same, and leaves the model alone when the source offers no ICarWareRow. The line's own ID stays.
void TWareRow::TakeClone(IWareRow* source)
{
    if (!source) return;
    if (ComPtr<IWareElement> ware = source->GetWare()) {
        m_wareIID = ware->GetID();
        m_typedCode = ware->GetSerialCode();
        m_ware = ware;
        if (m_kind->Layout == L::Order) {
            m_wareName = ware->GetWareName();
            m_wareNumber = ware->GetSerialCode();
        }
    }
    SetQuantity(source->GetQuantity());
    m_unit = source->GetUnit();
    m_price = source->GetPrice();
    m_unreadPrice.clear();
    m_remarks = source->GetRemarks();
    if (ComPtr<ICarWareRow> car = query<ICarWareRow>(source)) m_model = car->GetCarModel();
    dropFigures();
}

// Makes this line an exact double, the ID and the unread texts included, so a refused entry stays
// refused in the copy. Kind, book and price callback are not copied and have to be set on this
// line itself. The const_cast is there because GetID is not a const method.
void TWareRow::CopyStateFrom(const TWareRow& o)
{
    SetID(const_cast<TWareRow&>(o).GetID());
    m_wareIID = o.m_wareIID;
    m_typedCode = o.m_typedCode;
    m_quantity = o.m_quantity;
    m_unread = o.m_unread;
    m_unit = o.m_unit;
    m_model = o.m_model;
    m_price = o.m_price;
    m_unreadPrice = o.m_unreadPrice;
    m_unreadQuantity = o.m_unreadQuantity;
    m_remarks = o.m_remarks;
    m_periodIID = o.m_periodIID;
    m_wareName = o.m_wareName;
    m_wareNumber = o.m_wareNumber;
    m_ware = o.m_ware;
    m_stock = o.m_stock;
    m_costPrice = o.m_costPrice;
}

// ---------------------------------------------------------------------------
// List columns.

bool TWareRow::mayRead(int right)
{
    // A negative number marks a column without restriction, so no user is asked for.
    if (right < 0) return true;
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    return UserMay(user, kInPriceRightsIID, right);
}

QString TWareRow::GetColumnCaption(int column)
{
    if (column < 0 || column >= m_kind->ColumnCount) return QString();
    return QString::fromUtf8(m_kind->Columns[column].Caption);
}

int TWareRow::GetColumnOption(int column)
{
    if (column < 0 || column >= m_kind->ColumnCount) return -1;
    // Callers get 0 for a column shown and -1 for one that is hidden or does not exist.
    return m_kind->Columns[column].Shown ? 0 : -1;
}

quint32 TWareRow::GetColumnFlags(int column)
{
    if (column < 0 || column >= m_kind->ColumnCount) return 0;
    const TWareListColumn& c = m_kind->Columns[column];
    // Caption and column number stay for a user without the right, and only the flags change, so
    // the columns after it do not move.
    return mayRead(c.Right) ? c.Flags : CellFlags::Concealed;
}

Variant TWareRow::GetColumnValue(int column)
{
    if (column < 0 || column >= m_kind->ColumnCount) return Variant(QString());
    const TWareListColumn& c = m_kind->Columns[column];
    // The same right is tested again for the value, so a concealed column gives no figure even to
    // a caller that ignores the flags.
    if (!mayRead(c.Right)) return Variant(QString());
    return listValue(c.Value);
}

Variant TWareRow::GetColumnTitle(int column)
{
    // The first column's title is the link to the ware in every kind, before TitleIsCaption is
    // looked at; without a ware it is empty.
    if (column == 0) {
        ComPtr<IWareElement> ware = GetWare();
        return Variant(ware ? ware->GetLinkHtml() : QString());
    }
    if (m_kind->TitleIsCaption) return Variant(GetColumnCaption(column));
    return GetColumnValue(column);
}

// Works in two steps: values the line holds are returned first, so they show even when the ware is
// missing, and only the rest need the ware. A new line value belongs in the first switch, or it
// would be blank without a ware.
Variant TWareRow::listValue(TWareListValue value)
{
    // Values of the line itself.
    switch (value) {
    case V::LineModel: return Variant(m_model);
    case V::Unit: return Variant(m_unit);
    case V::Quantity: return Variant(m_quantity);
    case V::Price: return Variant(m_price);
    case V::Amount: return shown(CountedAmount());
    case V::Remarks: return Variant(m_remarks);
    case V::Empty: return Variant(QString());
    case V::PriceUnlessZero: return m_price.isZero() ? Variant(QString()) : Variant(m_price);
    // The test is on the price, so this cell goes blank together with the price cell.
    case V::AmountUnlessZero: return m_price.isZero() ? Variant(QString()) : shown(CountedAmount());
    default: break;
    }
    // Values of the ware: empty without one.
    ComPtr<IWareElement> ware = GetWare();
    if (!ware) return Variant(QString());
    switch (value) {
    case V::SerialCode: return Variant(ware->GetSerialCode());
    case V::FactorySN: return Variant(ware->GetFactorySN());
    case V::WareName: return Variant(ware->GetWareName());
    case V::OtherDeploy: return Variant(ware->GetOtherDeploy());
    case V::Manufacturer: return Variant(ware->GetManufacturerName());
    case V::ApplyFor: return Variant(ware->GetApplyFor());
    case V::BarCode: return Variant(ware->GetBarCode());
    case V::Path: {
        ComPtr<IInFolderElement> inFolder = query<IInFolderElement>(ware);
        return Variant(inFolder ? inFolder->GetPath() : QString());
    }
    case V::Stock: return Variant(ware->GetStockAmount());
    case V::CostPrice: return Variant(ware->GetCostPrice());
    case V::PeriodCostPrice: return Variant(ware->GetPeriodCostPrice(m_periodIID));
    // CountedProduct leaves the cell empty on overflow, where GetCost would throw for the same
    // line.
    case V::CostTotal: return shown(CountedProduct(m_quantity, ware->GetPeriodCostPrice(m_periodIID)));
    // Quantity times the gain on one piece: 3 pieces at 12 with a cost of 10 give 3 × (12 − 10) =
    // 6.
    case V::Margin: return shown(CountedProduct(m_quantity, m_price - ware->GetPeriodCostPrice(m_periodIID)));
    case V::MarginRate: {
        const Currency c = ware->GetCostPrice();
        // A price of 12 over a cost of 10 gives 12 / 10 − 1 = 0.2. A zero cost gives the text
        // "DIV0", so this column can hold text as well as a number.
        return c.isZero() ? Variant(QStringLiteral("DIV0")) : Variant(m_price.toDouble() / c.toDouble() - 1);
    }
    case V::RetailPrice: return Variant(ware->GetOutPrice());
    case V::Discount: {
        const Currency p = ware->GetOutPrice();
        // The share of the list price that is asked: 9 against 10 gives 0.9, not 0.1.
        return p.isZero() ? Variant(QStringLiteral("DIV0")) : Variant(m_price.toDouble() / p.toDouble());
    }
    default: return Variant(QString());
    }
}

// ---------------------------------------------------------------------------
// Remarks.

int TWareRow::GetMenuItems(TMenuItemDynArray& items, const TGUID&, const TNotifyEvent&)
{
    TMenuItem item;
    item.Caption = QStringLiteral("设置行备注");
    // The menu item can outlive the caller's reference to the row, and its handler uses this; the
    // counted pointer in the capture keeps the row alive until the handler is gone.
    ComPtr<IRow> keep(static_cast<IRow*>(this));
    item.OnClick = [this, keep](TMenuItem&) { EditRemarks(); };
    items.append(item);
    return 0;
}

// Replaces the prompt for all lines of the program, not for one. An empty function would make
// EditRemarks throw when it calls it.
void TWareRow::SetPrompt(TPrompt p) { prompt() = std::move(p); }

void TWareRow::EditRemarks()
{
    ComPtr<IWareElement> ware = GetWare();
    const QString caption =
        ware ? ware->GetSerialCode() + QStringLiteral("  ") + ware->GetWareName() : QStringLiteral("设置备注");
    QString text = m_remarks;
    // The prompt starts from a copy of the present remarks, so cancelling changes nothing;
    // confirming an empty text clears them.
    if (prompt()(caption, QStringLiteral("请输入备注信息"), text)) m_remarks = text;
}
