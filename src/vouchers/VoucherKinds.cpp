#include "vouchers/VoucherKinds.h"

#include "product/ZelvoLookups.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/order/Order.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/goods/quotation/Quotation.h"
#include "vouchers/goods/transfer/MoveWare.h"
#include "vouchers/service/settlement/SRVAgreement.h"

namespace {
// The manager of the kind and its element class V, by their class names.
template <class V>
void registerGoodsKind(const char* manager, const char* element, const TGoodsVoucherKind* kind)
{
    RegisterZelvoElementClass(QLatin1String(manager), [kind](const TGUID&) {
        return ComPtr<IInterface>(static_cast<IVoucherManager*>(new TGoodsVoucherManager(kind)));
    });
    RegisterZelvoElementClass(QLatin1String(element), [](const TGUID& id) {
        ComPtr<V> v(new V);
        if (!id.isNull()) v->SetID(id);
        return ComPtr<IInterface>(static_cast<IVoucherElement*>(v.get()));
    });
}
}  // namespace

void RegisterVoucherKinds()
{
    // The kinds' descriptions are registered before anything asks for them
    // (the closing stamps every registered kind's table).
    InStoreRoomKind();
    OutStoreRoomKind();
    MoveWareKind();
    QuotationKind();
    OrderKind();
    SRVAgreementKind();
    RegisterZelvoElementClass(QStringLiteral("TInStoreRoomManager"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<IVoucherManager*>(new TGoodsVoucherManager(InStoreRoomKind())));
    });
    RegisterZelvoElementClass(QStringLiteral("TInStoreRoomElement"), [](const TGUID& id) {
        ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
        if (!id.isNull()) v->SetID(id);
        return ComPtr<IInterface>(static_cast<IVoucherElement*>(v.get()));
    });
    // A provider's inbound vouchers, made by the book for the provider's page.
    RegisterZelvoListClass(QStringLiteral("TProviderInStoreRoom"), [](const TZelvoListArgs& args) {
        ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::Provider));
        list->SetOrgan(query<IOrganElement>(args.Organ));
        return ComPtr<IInterface>(static_cast<ISrchSqlCollection*>(list.get()));
    });
    RegisterZelvoElementClass(QStringLiteral("TOutStoreRoomManager"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<IVoucherManager*>(new TGoodsVoucherManager(OutStoreRoomKind())));
    });
    // A customer's outbound vouchers and sales, as the customer's views open them.
    for (const auto& [name, folder] : {std::pair{"TCustOutStoreRoom", TGoodsFolder::Provider},
                                       std::pair{"TCustSaleOutStoreRoom", TGoodsFolder::OrganSales}})
        RegisterZelvoListClass(QLatin1String(name), [folder](const TZelvoListArgs& args) {
            ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(OutStoreRoomKind(), folder));
            list->SetOrgan(query<IOrganElement>(args.Organ));
            return ComPtr<IInterface>(static_cast<ISqlCollection*>(static_cast<TDBVoucherCollection*>(list.get())));
        });
    RegisterZelvoElementClass(QStringLiteral("TOutStoreRoomElement"), [](const TGUID& id) {
        ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
        if (!id.isNull()) v->SetID(id);
        return ComPtr<IInterface>(static_cast<IVoucherElement*>(v.get()));
    });
    // Transfers, quotations and purchase orders: a manager and an element each.
    registerGoodsKind<TMoveWareElement>("TMoveWareManager", "TMoveWareElement", MoveWareKind());
    registerGoodsKind<TQuotationElement>("TQuotationManager", "TQuotationElement", QuotationKind());
    registerGoodsKind<TOrderElement>("TOrderManager", "TOrderElement", OrderKind());
    RegisterZelvoElementClass(QStringLiteral("TSRVAgreementManager"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<IVoucherManager*>(new TSRVAgreementManager));
    });
    RegisterZelvoElementClass(QStringLiteral("TSRVAgreementElement"), [](const TGUID& id) {
        ComPtr<TSRVAgreementElement> v(new TSRVAgreementElement);
        if (!id.isNull()) v->SetID(id);
        return ComPtr<IInterface>(static_cast<IVoucherElement*>(v.get()));
    });
    // A settlement's parts leave the store through an outbound draft.
    RegisterSettlementOutbound([] { return ComPtr<TGoodsVoucher>(new TOutStoreRoomElement); });
    // A dispatch's "生成维修结算单" opens a prefilled draft settlement.
    RegisterSettlementGenerator(
        [](ISqlAccountBookElement* book, const TSettlementSeed& seed) { return GenerateSettlementFromSeed(book, seed); });
}
