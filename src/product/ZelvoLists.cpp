// What the account book makes for vouchers, pages and reports: goods-line
// sets from a voucher's stored text, and the lists of wares, store rooms,
// periods and organisations, each under the current user's rights.

#include <QSet>

#include "interfaces/Program.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "framework/opclass/LIstItemCollection.h"
#include "product/WareRow.h"
#include "product/WareSet.h"
#include "product/ZelvoAccountBook.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/UserRights.h"

namespace {
// The right groups of the lists.
constexpr TGUID kStockRights = KindID(TKind::Stock);
constexpr TGUID kOutStoreRoomRights = KindID(TKind::Outbound);
constexpr TGUID kInStoreRoomRights = KindID(TKind::Inbound);
constexpr TGUID kReceiptRights = KindID(TKind::Receipts);
constexpr TGUID kPaymentRights = KindID(TKind::Payments);
constexpr TGUID kLinkManManagerID = KindID(TKind::LinkMen);

// The line kinds by voucher kind, in the order they are compared: the row
// set (entry form) and the cell set (lists, printing, cost).
struct RowKind {
    TGUID Kind;
    const char* RowsetLine;
    const char* CellsetLine;
};
const RowKind kRowKinds[] = {
    {kSRVAgreementRowKind, "TOutAdvWareRow", "TOrderAdvWareRow"},
    {kAssignmentRowKind, "TInAdvWareRow", "TInAdvWareRow"},
    {kOrderRowKind, "TOrderAdvWareRow", "TOrderAdvWareRow"},
    {kInStoreRoomRowKind, "TInAdvWareRow", "TInAdvWareRow"},
    {kOutStoreRoomRowKind, "TOutAdvWareRow", "TOutAdvWareRow"},
    {kOutDefaultPriceRowKind, "TOutDefaultPriceAdvWareRow", "TAdvCommWareRow"},
    {kMoveWareRowKind, "TMoveAdvWareRow", "TMoveAdvWareRow"},
    {kQuotationRowKind, "TQuotationAdvWareRow", "TQuotationAdvWareRow"},
};
const TWareLineKind& lineKind(const TGUID& rowKind, bool cellset)
{
    for (const RowKind& k : kRowKinds)
        if (k.Kind == rowKind) return *FindWareLineKind(QLatin1String(cellset ? k.CellsetLine : k.RowsetLine));
    return AdvCommWareRowKind();
}

TGUID idOf(IInterface* obj)
{
    ComPtr<IUniqueObject> u = query<IUniqueObject>(obj);
    return u ? u->GetID() : TGUID();
}
}  // namespace

// ---------------------------------------------------------------------------
// Goods-line sets.

namespace {
template <class Set>
ComPtr<Set> readSet(ComPtr<Set> set, ISqlAccountBookElement* book, const QString& xml)
{
    set->SetAccountBook(book);
    // A text that does not read gives an empty set.
    if (!xml.isEmpty()) set->ReadXmlText(xml);
    return set;
}
}  // namespace

ComPtr<IWareSet> TZelvoAccountBookElement::CreateWareRowset(const QString& xml, const TGUID& rowKind)
{
    ComPtr<TWareRowset> set = readSet(ComPtr<TWareRowset>(new TWareRowset(lineKind(rowKind, false))),
                                      static_cast<ISqlAccountBookElement*>(this), xml);
    return ComPtr<IWareSet>(static_cast<IWareSet*>(set.get()));
}

ComPtr<IInterfaceList> TZelvoAccountBookElement::CreateWareSet(const QString& xml)
{
    ComPtr<TCommWareset> set =
        readSet(ComPtr<TCommWareset>(new TCommWareset), static_cast<ISqlAccountBookElement*>(this), xml);
    return set->GetItems();
}

ComPtr<IWareSet> TZelvoAccountBookElement::CreateWareCellset(const QString& xml, const TGUID& rowKind,
                                                             const TGUID& period)
{
    ComPtr<TWareCellset> set(new TWareCellset(lineKind(rowKind, true)));
    set->SetSourceXml(xml);
    set->SetPeriodIID(period);
    readSet(set, static_cast<ISqlAccountBookElement*>(this), xml);
    return ComPtr<IWareSet>(static_cast<IWareSet*>(set.get()));
}

Currency TZelvoAccountBookElement::GetWareSetXmlCost(const QString& xml, const TGUID& period, TWarePrices* prices,
                                                     const QList<TGUID>* ahead)
{
    ComPtr<IWareSet> set = CreateWareCellset(xml, TGUID(), period);
    Currency cost;
    if (!set) return cost;
    ComPtr<IInterfaceList> lines = set->GetItems();
    for (int i = 0; i < lines->Count(); ++i) {
        ComPtr<IWareRow> line = query<IWareRow>(lines->Get(i));
        if (!line) continue;
        if (!prices) {
            cost += line->GetCost();
            continue;
        }
        // A ware the book no longer has costs nothing, as its line does.
        const std::pair<TGUID, TGUID> key{line->GetWareIID(), period};
        auto kept = prices->constFind(key);
        if (kept == prices->constEnd() && !key.first.isNull()) {
            // The rows read with this one name their wares too: all of
            // them not kept yet, with this one's, in one go.
            QList<TGUID> wares = WaresOfLines(xml);
            if (ahead) wares += *ahead;
            QList<TGUID> asked;
            QSet<TGUID> seen;
            for (const TGUID& w : std::as_const(wares))
                if (!w.isNull() && !prices->contains({w, period}) && !seen.contains(w)) {
                    seen.insert(w);
                    asked << w;
                }
            ReadWarePrices(asked, period, *prices);
            kept = prices->constFind(key);
        }
        if (kept == prices->constEnd()) {
            // Not read (the book failed): the ware asks on its own, and
            // says so if it fails too.
            ComPtr<IWareElement> ware = line->GetWare();
            kept = prices->insert(key, ware ? ware->GetPeriodCostPrice(period) : Currency());
        }
        cost += MulRoundEven(*kept, line->GetQuantity());
    }
    return cost;
}

bool TZelvoAccountBookElement::ReadWarePrices(const QList<TGUID>& wares, const TGUID& period, TWarePrices& prices)
{
    if (wares.isEmpty()) return true;
    ComPtr<ISqlAdoConn> conn = query<ISqlAdoConn>(GetDataConn());
    if (!conn) return false;
    QStringList literals;
    literals.reserve(wares.size());
    for (const TGUID& w : wares) literals << conn->GuidToSQL(w);
    const QString in = literals.join(QLatin1Char(','));
    // Per ware its reference price and the closed month's price; the moving
    // averages apart, off their own view by the same wares, so that its
    // sums are taken for these wares only.
    struct TWarePriceRow {
        Currency InPrice;
        Variant PeriodPrice;
        Variant MoveAvgPrice;
    };
    QHash<TGUID, TWarePriceRow> found;
    try {
        const QString own =
            period.isNull()
                ? Format(QStringLiteral("select IID,InPrice From EWare where IID in (%s);"), {in})
                : Format(QStringLiteral("select W.IID,W.InPrice,P.PeriodPrice From EWare W left join P_WarePrice P "
                                        "on P.WareIID=W.IID and P.PeriodIID=%s where W.IID in (%s);"),
                         {conn->GuidToSQL(period), in});
        for (auto rows = conn->OpenRecordset(own); !rows->eof(); rows->moveNext()) {
            const TFields& f = rows->fields();
            found.insert(f.guid(0), {f.value(1).toCurrency(), period.isNull() ? Variant() : f.value(2), Variant()});
        }
        if (!found.isEmpty()) {
            for (auto rows = conn->OpenRecordset(Format(
                     QStringLiteral("select WareIID,MoveAvgPrice From R_WareMoveAvgPrice where WareIID in (%s);"), {in}));
                 !rows->eof(); rows->moveNext()) {
                auto row = found.find(rows->fields().guid(0));
                if (row != found.end()) row->MoveAvgPrice = rows->fields().value(1);
            }
        }
    } catch (const std::exception&) {
        // Each ware then asks on its own, and tells a failure as a ware's
        // figure does.
        return false;
    }
    for (const TGUID& w : wares) {
        const auto row = found.constFind(w);
        Currency price;
        if (row == found.constEnd()) price = Currency();  // no longer in the book
        else if (!row->PeriodPrice.isNull() && row->PeriodPrice.isNumeric()) price = row->PeriodPrice.toCurrency();
        // Never bought and never closed: the reference price stands.
        else if (!row->MoveAvgPrice.isNull() && row->MoveAvgPrice.isNumeric()) price = RoundMoney(2, row->MoveAvgPrice.toCurrency());
        else price = row->InPrice;
        prices.insert({w, period}, price);
    }
    return true;
}

QList<TGUID> TZelvoAccountBookElement::WaresOfLines(const QString& xml)
{
    QList<TGUID> wares;
    if (xml.isEmpty()) return wares;
    ComPtr<IInterfaceList> lines = CreateWareSet(xml);
    QSet<TGUID> seen;
    for (int i = 0; lines && i < lines->Count(); ++i) {
        ComPtr<IWareRow> line = query<IWareRow>(lines->Get(i));
        const TGUID w = line ? line->GetWareIID() : TGUID();
        if (w.isNull() || seen.contains(w)) continue;
        seen.insert(w);
        wares << w;
    }
    return wares;
}

// ---------------------------------------------------------------------------
// Lists.

ComPtr<IInterface> TZelvoAccountBookElement::makeList(const char* className, const TZelvoListArgs& args, bool load)
{
    ComPtr<IInterface> list = MakeZelvoList(QLatin1String(className), args);
    if (!list) return nullptr;
    if (ComPtr<IAccountBookSyntax> bind = query<IAccountBookSyntax>(list))
        bind->SetAccountBook(static_cast<ISqlAccountBookElement*>(this));
    if (!load) return list;
    try {
        ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(list);
        return sync && sync->Synchronize(0, nullptr) == 0 ? list : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool TZelvoAccountBookElement::mayReadStock(IInterface* storeRoom)
{
    ComPtr<IAccountElement> user = GetCurrentUser();
    if (!UserMay(user, kStockRights, 0)) return false;
    if (!storeRoom) return true;
    // A user without a store-room range (not an account of this product)
    // may use every store room.
    ComPtr<IZelvoAccountElement> account = query<IZelvoAccountElement>(user);
    return !account || account->IsStoreRoomAllowed(idOf(storeRoom));
}

TZelvoListArgs TZelvoAccountBookElement::stockArgs()
{
    TZelvoListArgs args;
    // Lists over every store room show only the rooms the user may use;
    // every room for a user without a store-room range.
    if (ComPtr<IZelvoAccountElement> account = query<IZelvoAccountElement>(GetCurrentUser()))
        args.StoreRoomFilter = account->GetStoreRoomFilter({QStringLiteral("StoreRoomIID")});
    else
        args.StoreRoomFilter = QStringLiteral("(1=1)");
    return args;
}

ComPtr<IInterface> TZelvoAccountBookElement::GetPriceGuide(IWareElement* ware, IInterface* organ,
                                                           const TGUID& voucherKind)
{
    TZelvoListArgs args;
    args.Ware = ware;
    args.Organ = organ;
    args.VoucherKind = voucherKind;
    return makeList("TPriceguideCollection", args, true);
}

ComPtr<IInterface> TZelvoAccountBookElement::GetWareDistribution(IWareElement* ware)
{
    TZelvoListArgs args;
    args.Ware = ware;
    return makeList("TWareDistributionCollection", args, true);
}

// The full ledger asks no right (the ware's own link asks the voucher
// rights) and lists the rooms the user may use. One store room's ledger
// shows that room's stock as the stock lists do: the stock right and the
// room in the user's range.
ComPtr<IInterface> TZelvoAccountBookElement::GetWareLedgerByStoreRoom(IWareElement* ware, IInterface* storeRoom)
{
    if (!storeRoom || !GetCurrentUser() || !mayReadStock(storeRoom)) return nullptr;
    TZelvoListArgs args;
    args.Ware = ware;
    args.StoreRoom = storeRoom;
    return makeList("TC_AWare_ByStoreRoomCollection", args, false);
}

ComPtr<IInterface> TZelvoAccountBookElement::GetWareLedger(IWareElement* ware)
{
    if (!GetCurrentUser()) return nullptr;
    TZelvoListArgs args = stockArgs();
    args.Ware = ware;
    return makeList("TC_AWareCollection", args, false);
}

ComPtr<IInterface> TZelvoAccountBookElement::GetStoreRoomStock(IInterface* storeRoom)
{
    if (!storeRoom || !mayReadStock(storeRoom)) return nullptr;
    TZelvoListArgs args;
    args.StoreRoom = storeRoom;
    return makeList("TStoreRoomStoreWare", args, false);
}

ComPtr<IInterface> TZelvoAccountBookElement::GetPeriodStock(IInterface* period)
{
    if (!mayReadStock(nullptr)) return nullptr;
    TZelvoListArgs args = stockArgs();
    args.Period = period;
    return makeList("TAllPeriodStoreWare", args, false);
}

ComPtr<IInterface> TZelvoAccountBookElement::GetStoreRoomPeriodStock(IInterface* period, IInterface* storeRoom)
{
    if (!storeRoom || !mayReadStock(storeRoom)) return nullptr;
    TZelvoListArgs args;
    args.Period = period;
    args.StoreRoom = storeRoom;
    return makeList("TStoreRoomPeriodStoreWare", args, false);
}

ComPtr<IInterface> TZelvoAccountBookElement::GetAddressBookDetail(IOrganElement* organ)
{
    ComPtr<TFilterCollection> list(new TFilterCollection);
    ComPtr<IFilterAble> manager = query<IFilterAble>(ResolvePath(kLinkManManagerID.toString()));
    if (organ && manager) {
        IProgram* program = Program();
        ComPtr<IProgressTaskCallback> progress = program ? program->CreateProgressCallback() : nullptr;
        const QString caption = QStringLiteral("通讯录");
        if (progress) progress->BeginTask(caption);
        ComPtr<IInterface> hits;
        manager->FilterByState(organ->GetID(), hits, progress.get());
        if (progress) progress->EndTask();
        if (ComPtr<IInterfaceList> items = query<IInterfaceList>(hits))
            list->AddItems(items.get());
        else if (ComPtr<ICollection> c = query<ICollection>(hits))
            list->AddItems(c->GetItems().get());
        list->SetCaptionText(Format(QStringLiteral("%s %s明细"), {organ->GetOrganName(), caption}));
    }
    return ComPtr<IInterface>(static_cast<ICollection*>(list.get()));
}

namespace {
// Customer or provider: the list made for it, when the user has any right
// of its group.
enum class OrganSide { None, Customer, Provider };
OrganSide sideOf(IOrganElement* organ)
{
    if (!organ) return OrganSide::None;
    if (organ->GetOrganType() == 0 && Supports<ICustElement>(organ)) return OrganSide::Customer;
    if (organ->GetOrganType() == 2 && Supports<IProviderElement>(organ)) return OrganSide::Provider;
    return OrganSide::None;
}
}  // namespace

ComPtr<IInterface> TZelvoAccountBookElement::organList(IOrganElement* organ, const char* customerList,
                                                       const char* providerList)
{
    ComPtr<IAccountElement> user = GetCurrentUser();
    TZelvoListArgs args;
    args.Organ = organ;
    switch (sideOf(organ)) {
    case OrganSide::Customer:
        return UserMayAny(user, kOutStoreRoomRights) ? makeList(customerList, args, false) : nullptr;
    case OrganSide::Provider:
        return UserMayAny(user, kInStoreRoomRights) ? makeList(providerList, args, false) : nullptr;
    case OrganSide::None: return nullptr;
    }
    return nullptr;
}

ComPtr<IInterface> TZelvoAccountBookElement::GetOrganStoreRoomVouchers(IOrganElement* organ)
{
    return organList(organ, "TCustOutStoreRoom", "TProviderInStoreRoom");
}

ComPtr<IInterface> TZelvoAccountBookElement::GetOrganWareLines(IOrganElement* organ)
{
    return organList(organ, "TCustOutWare", "TProviderInWare");
}

// A customer's receipts and sales, as the receivables' figures open them:
// each with some right of the vouchers it lists, whoever may read the
// figures.
ComPtr<IInterface> TZelvoAccountBookElement::GetCustReceipts(ICustElement* cust)
{
    if (!cust || !UserMayAny(GetCurrentUser(), kReceiptRights)) return nullptr;
    TZelvoListArgs args;
    args.Organ = cust;
    return makeList("TCustWareReceiveMoney", args, false);
}

ComPtr<IInterface> TZelvoAccountBookElement::GetCustSaleOutVouchers(ICustElement* cust)
{
    if (!cust || !UserMayAny(GetCurrentUser(), kOutStoreRoomRights)) return nullptr;
    TZelvoListArgs args;
    args.Organ = cust;
    return makeList("TCustSaleOutStoreRoom", args, false);
}

ComPtr<IInterface> TZelvoAccountBookElement::GetCustCurrentAccount(ICustElement* cust)
{
    ComPtr<IAccountElement> user = GetCurrentUser();
    // The statement lists the customer's sales beside the receipts: some
    // right of both kinds.
    if (!cust || !UserMayAny(user, kReceiptRights) || !UserMayAny(user, kOutStoreRoomRights)) return nullptr;
    TZelvoListArgs args;
    args.Organ = cust;
    return makeList("TCustCACollection", args, false);
}

ComPtr<IInterface> TZelvoAccountBookElement::GetProviderCurrentAccount(IProviderElement* provider)
{
    ComPtr<IAccountElement> user = GetCurrentUser();
    // Purchases beside the payments: some right of both kinds.
    if (!provider || !UserMayAny(user, kPaymentRights) || !UserMayAny(user, kInStoreRoomRights)) return nullptr;
    TZelvoListArgs args;
    args.Organ = provider;
    return makeList("TProviderCACollection", args, false);
}
