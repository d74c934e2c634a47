#include "basic/BasicKinds.h"

#include "basic/capital/CapitalAccount.h"
#include "basic/company/MyCompany.h"
#include "basic/cust/CustFolder.h"
#include "basic/host/HostElement.h"
#include "basic/host/HostModel.h"
#include "basic/production/ProductionManager.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareFolder.h"
#include "product/ZelvoLookups.h"

namespace {

template <class T>
ComPtr<IInterface> make(const TGUID& id)
{
    ComPtr<T> element(new T);
    if (!id.isNull()) element->SetID(id);
    return ComPtr<IInterface>(element->Identity());
}

}  // namespace

void RegisterBasicKinds()
{
    RegisterZelvoElementClass(QStringLiteral("TCustElement"), make<TCustElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvCustElement"), make<TAdvCustElement>);
    RegisterZelvoElementClass(QStringLiteral("TCustFolder"), make<TCustFolder>);
    RegisterZelvoElementClass(QStringLiteral("TCustManager"), [](const TGUID&) { return make<TCustManager>(TGUID()); });
    RegisterZelvoElementClass(QStringLiteral("TMyCompanyElement"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<IHrefElement*>(new TMyCompanyElement));
    });
    RegisterZelvoElementClass(QStringLiteral("TWareElement"), make<TWareElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvWareElement"), make<TAdvWareElement>);
    RegisterZelvoElementClass(QStringLiteral("TWareFolder"), make<TWareFolder>);
    RegisterZelvoElementClass(QStringLiteral("TWareManager"), [](const TGUID&) { return make<TWareManager>(TGUID()); });
    RegisterZelvoElementClass(QStringLiteral("TProviderElement"), make<TProviderElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvProviderElement"), make<TAdvProviderElement>);
    RegisterZelvoElementClass(QStringLiteral("TProviderFolder"), make<TProviderFolder>);
    RegisterZelvoElementClass(QStringLiteral("TProviderManager"),
                              [](const TGUID&) { return make<TProviderManager>(TGUID()); });
    RegisterZelvoElementClass(QStringLiteral("TStoreRoomElement"), make<TStoreRoomElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvStoreRoomElement"), make<TAdvStoreRoomElement>);
    RegisterZelvoElementClass(QStringLiteral("TAllStoreRoom"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<ISqlCollection*>(new TAllStoreRoom));
    });
    RegisterZelvoElementClass(QStringLiteral("TCapitalAccountElement"), make<TCapitalAccountElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvCapitalAccountElement"), make<TAdvCapitalAccountElement>);
    RegisterZelvoElementClass(QStringLiteral("TAllCapitalAccount"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<ISqlCollection*>(new TAllCapitalAccount));
    });
    RegisterZelvoElementClass(QStringLiteral("THostElement"), make<THostElement>);
    RegisterZelvoElementClass(QStringLiteral("TModelElement"), make<TModelElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvModelElement"), make<TAdvModelElement>);
    RegisterZelvoElementClass(QStringLiteral("TModelFolder"), make<TModelFolder>);
    RegisterZelvoElementClass(QStringLiteral("TModelManager"), [](const TGUID&) { return make<TModelManager>(TGUID()); });
    RegisterZelvoElementClass(QStringLiteral("TProductionManager"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<ISimpleFolder*>(new TProductionManager));
    });
}
