#include "vouchers/VoucherKinds.h"

#include "product/ZelvoLookups.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"

void RegisterVoucherKinds()
{
    // The kinds' descriptions are registered before anything asks for them
    // (the closing stamps every registered kind's table).
    InStoreRoomKind();
    OutStoreRoomKind();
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
    RegisterZelvoElementClass(QStringLiteral("TOutStoreRoomElement"), [](const TGUID& id) {
        ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
        if (!id.isNull()) v->SetID(id);
        return ComPtr<IInterface>(static_cast<IVoucherElement*>(v.get()));
    });
}
