/*
 * Builds a ware's list of reference prices and works out the text and figure of each row.
 * LoadItems() chooses the kinds of price from the counterpart, the voucher kind and the user's
 * right, and makes one row object per kind, or one per closed month for the period cost. A row
 * takes its wording, its right and whether its price is kept from the table behind priceKindRow(),
 * and asks the ware for the figure when the money cell is read. Synchronize(0) fills the list and
 * marks it loaded; the list's text joins the texts of its rows.
 */
#include "stock/PriceGuide.h"

#include "core/CellValues.h"
#include "core/Format.h"
#include "product/ZelvoLookups.h"

using namespace stock;

namespace {

// The description, the right (sale group: the sale-price rights; else the
// purchase-price rights), whether the price is asked once and kept, and
// whether it can be adjusted.
struct TPriceKindRow {
    // UTF-8 text, or a Format pattern for the two kinds that name a counterpart or a month;
    // description() fills those in.
    const char* Description;
    bool SaleRight;
    // The number counts within the group SaleRight picks: 批发价 needs number 2 of the sale rights,
    // 库存成本 number 3 of the purchase rights.
    int Right;
    bool Kept;
    bool Adjustable;
};

// Indexed by the enum's value, so the rows must keep the order of TPriceKind: InStand is 7 and
// reads the eighth row, 参考进价. A kind inserted in the enum without a row at the same place shifts
// the later ones and lets the last read past the end.
const TPriceKindRow& priceKindRow(TPriceKind kind)
{
    static const TPriceKindRow rows[] = {
        {"零售价", true, 1, false, true},   {"批发价", true, 2, false, true},  {"最近销价", true, 0, true, false},
        {"销售均价", true, 0, true, false}, {"最高销价", true, 0, true, false}, {"最低销价", true, 0, true, false},
        {"%s最近销价", true, 0, true, false}, {"参考进价", false, 1, false, true}, {"最近进价", false, 0, true, false},
        {"库存成本", false, 3, true, false}, {"%s %s", false, 3, true, true},    {"最高进价", false, 0, true, false},
        {"最低进价", false, 0, true, false},
    };
    return rows[int(kind)];
}

using PK = TPriceKind;

}  // namespace

// One argument serves both special kinds: it is queried for both interfaces, so a period fills
// m_period and a counterpart fills m_organ.
TPriceGuideElement::TPriceGuideElement(TPriceKind kind, IWareElement* ware, IInterface* other)
    : m_kind(kind), m_ware(ware), m_period(query<IPeriodElement>(other)), m_organ(query<IOrganElement>(other))
{
}

// Null when there is no ware or the ware is no database record; the row then has neither a price
// nor a right to check.
ISqlAccountBookElement* TPriceGuideElement::book()
{
    auto* record = dynamic_cast<TDBBaseElement*>(m_ware.get());
    return record ? record->GetAccountBook().get() : nullptr;
}

TColumnRight TPriceGuideElement::priceRight()
{
    if (!book()) return {};
    const TPriceKindRow& r = priceKindRow(m_kind);
    return {r.SaleRight ? kOutPriceRightsIID : kInPriceRightsIID, r.Right};
}

Currency TPriceGuideElement::price()
{
    TWareElement* w = Figures(m_ware.get());
    if (!w) return Currency();
    auto ask = [&]() -> Currency {
        switch (m_kind) {
        case PK::OutStand: return w->GetOutPrice();
        case PK::Agent: return w->Field(QStringLiteral("AgentPrice")).toCurrency();
        case PK::RecentOut: return w->GetLastOutPrice();
        case PK::OutPer: return w->GetAvgOutPrice();
        case PK::MaxOut: return w->GetMaxOutPrice();
        case PK::MinOut: return w->GetMinOutPrice();
        // A row without a counterpart falls back to the last sale price to anyone.
        case PK::OrganRecentOut: return m_organ ? w->GetLastOutPriceToOrgan(m_organ->GetID()) : w->GetLastOutPrice();
        case PK::InStand: return w->GetInPrice();
        case PK::RecentIn: return w->GetLastInPrice();
        case PK::MoveInPer: return w->GetCostPrice();
        case PK::Period: return w->GetPeriodCostPrice(m_period ? m_period->GetID() : TGUID());
        case PK::MaxIn: return w->GetMaxInPrice();
        case PK::MinIn: return w->GetMinInPrice();
        }
        return Currency();
    };
    // The ware record's own prices are read each time; the others once.
    if (!priceKindRow(m_kind).Kept) return ask();
    // The empty optional, not a zero, marks a price not yet asked, so a price of 0 is kept as
    // well. It lasts as long as the row; LoadItems() makes new rows and so asks again.
    if (!m_price) m_price = ask();
    return *m_price;
}

QString TPriceGuideElement::description()
{
    const TPriceKindRow& r = priceKindRow(m_kind);
    if (m_kind == PK::OrganRecentOut)
        return Format(QString::fromUtf8(r.Description), {m_organ ? m_organ->GetCaption() : QString()});
    if (m_kind == PK::Period)
        return Format(QString::fromUtf8(r.Description),
                      {m_period ? m_period->GetMonthCaption() : QString(), QStringLiteral("当期成本")});
    return QString::fromUtf8(r.Description);
}

const TListColumnTable<TPriceGuideElement>& TPriceGuideElement::ListColumns()
{
    using G = TPriceGuideElement;
    using namespace ListCell;
    constexpr int kHidden = ListColumnHidden;
    // Built once, at the first call, and shared by all rows; the column functions therefore get
    // their row as an argument and must not capture one.
    static const TListColumnTable<G> table = [] {
        // The list gives one option per ware text column, in order: the first and third are shown,
        // the others hidden.
        QList<TListColumn<G>> c = WareTextColumns<G>([](G& g) { return g.m_ware; },
                                                     {0, kHidden, 0, kHidden, kHidden, kHidden, kHidden});
        c << TListColumn<G>{QStringLiteral("单位"), Text, kHidden,
                            [](G& g) { return Variant(g.m_ware ? g.m_ware->GetUnitName() : QString()); }}
          << TListColumn<G>{QStringLiteral("价格描述"), Text | Right, 0, [](G& g) { return Variant(g.description()); }}
          << TListColumn<G>{QStringLiteral("金额"), Money, 0,
                            [](G& g) { return g.book() ? Variant(g.price()) : Variant(); }, {},
                            [](G& g) { return g.book() ? Money : 0u; }, {}, [](G& g) { return g.priceRight(); }}
          << TListColumn<G>{QStringLiteral("动作"), Text, kHidden,
                            [](G& g) {
                                return Variant(priceKindRow(g.m_kind).Adjustable ? QStringLiteral("调整") : QString());
                            }};
        return TListColumnTable<G>(c);
    }();
    return table;
}

// Finds the two cells by caption, so columns may move freely, but a caption changed in
// ListColumns() must be changed here too.
int TPriceGuideElement::GetText(IProgressTaskCallback*, QString& text)
{
    const int description = ListColumns().IndexOf(QStringLiteral("价格描述"));
    const int amount = ListColumns().IndexOf(QStringLiteral("金额"));
    text = Format(QStringLiteral("%s=%s"), {FormatCellValue(GetColumnFlags(description), GetColumnValue(description)),
                                            FormatCellValue(GetColumnFlags(amount), GetColumnValue(amount))});
    return S_OK;
}

// ---------------------------------------------------------------------------

TPriceguideCollection::TPriceguideCollection(IWareElement* ware, IOrganElement* organ, const TGUID& voucherKind)
    : m_ware(ware), m_organ(organ), m_voucherKind(voucherKind)
{
}

QString TPriceguideCollection::GetCaption()
{
    return m_ware ? Format(QStringLiteral("%s价格参考"), {m_ware->GetCaption()}) : QStringLiteral("价格参考");
}

// Empties the list first, so loading again replaces the rows instead of doubling them. The order
// of the add() calls is the order of the rows.
int TPriceguideCollection::LoadItems()
{
    ComPtr<IInterfaceList> items = GetItems();
    items->Clear();
    auto* record = dynamic_cast<TDBBaseElement*>(m_ware.get());
    ComPtr<ISqlAccountBookElement> book = record ? record->GetAccountBook() : nullptr;
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    auto add = [&](TPriceKind kind, IInterface* other = nullptr) {
        ComPtr<TPriceGuideElement> row(new TPriceGuideElement(kind, m_ware.get(), other));
        items->Add(static_cast<IPriorityListItem*>(row.get()));
    };
    // One row per closed month, the newest first.
    auto periods = [&] {
        // Follows the chain of prior periods until it ends; without a Zelvo book it adds no row.
        for (ComPtr<IPeriodElement> p = zelvo ? zelvo->GetLastPeriod() : nullptr; p; p = p->GetPriorPeriod())
            add(PK::Period, p.get());
    };
    const bool purchaseRight2 = UserHolds(book.get(), kInPriceRightsIID, 2);
    enum class Set { Full, Customer, Purchase } set = Set::Full;
    // A counterpart decides alone and the voucher kind is then not looked at: type 0 gets the
    // customer set, another type the full one. Only without a counterpart do the voucher kinds
    // count, and an unlisted kind keeps the full set.
    if (m_organ) set = m_organ->GetOrganType() == 0 ? Set::Customer : Set::Full;
    else if (m_voucherKind == kInStoreRoomRowKind || m_voucherKind == kMoveWareRowKind) set = Set::Purchase;
    else if (m_voucherKind == kOutStoreRoomRowKind || m_voucherKind == kQuotationRowKind) set = Set::Customer;
    switch (set) {
    case Set::Full:
        for (PK k : {PK::OutStand, PK::Agent, PK::RecentOut, PK::OutPer, PK::MaxOut, PK::MinOut, PK::InStand}) add(k);
        if (book) periods();
        for (PK k : {PK::RecentIn, PK::MoveInPer, PK::MaxIn, PK::MinIn}) add(k);
        break;
    case Set::Customer:
        if (m_organ) add(PK::OrganRecentOut, m_organ.get());
        for (PK k : {PK::OutStand, PK::Agent, PK::RecentOut, PK::OutPer, PK::MaxOut, PK::MinOut}) add(k);
        // The customer set gains purchase prices only for a holder of purchase right 2; otherwise
        // these rows are absent, not just masked.
        if (book && purchaseRight2)
            for (PK k : {PK::InStand, PK::RecentIn, PK::MoveInPer}) add(k);
        break;
    case Set::Purchase:
        for (PK k : {PK::InStand, PK::RecentIn, PK::MoveInPer}) add(k);
        // The months stand between the current cost and the highest and lowest purchase price, as
        // in the full set.
        if (book && purchaseRight2) periods();
        for (PK k : {PK::MaxIn, PK::MinIn}) add(k);
        break;
    }
    return 0;
}

int TPriceguideCollection::Synchronize(int direction, IProgressTaskCallback*)
{
    // Only direction 0 loads; for another one the rows and the loaded mark stay as they were.
    if (direction != 0) return 1;
    const int result = LoadItems();
    m_loaded = true;
    return result;
}

int TPriceguideCollection::GetText(IProgressTaskCallback* progress, QString& text)
{
    QStringList lines;
    ComPtr<IInterfaceList> items = GetItems();
    for (int i = 0; items && i < items->Count(); ++i) {
        QString line;
        // An item without a text still adds an empty line, so line and row numbers agree.
        if (ComPtr<ITextAble> t = query<ITextAble>(items->Get(i))) t->GetText(progress, line);
        lines << line;
    }
    text = lines.join(QStringLiteral("\r\n"));
    return S_OK;
}

void RegisterPriceGuideKinds()
{
    // The new list is handed out empty; its rows come with the first load.
    RegisterZelvoListClass(QStringLiteral("TPriceguideCollection"), [](const TZelvoListArgs& a) {
        ComPtr<TPriceguideCollection> list(
            new TPriceguideCollection(query<IWareElement>(a.Ware).get(), query<IOrganElement>(a.Organ).get(), a.VoucherKind));
        return ComPtr<IInterface>(static_cast<ICollection*>(list.get()));
    });
}
