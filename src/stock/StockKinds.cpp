/*
 * Ties class names to factories that build the stock objects on request. A list factory takes the
 * ware, store room or period it needs from the shared argument struct, constructs the list and
 * hands it over as its identity interface. Other groups of kinds have their own registering
 * functions, which are called from here, and the ware's two stock dialogs are passed on as
 * callbacks.
 */
#include "stock/StockKinds.h"

#include "product/ZelvoLookups.h"
#include "stock/GoodsLines.h"
#include "stock/PeriodReports.h"
#include "stock/PriceGuide.h"
#include "stock/Receivables.h"
#include "stock/Statements.h"
#include "stock/StockCount.h"
#include "stock/StockReport.h"
#include "stock/WareDistribution.h"
#include "stock/WareImport.h"

namespace {
template <class T>
ComPtr<IInterface> identity(T* object)
{
    // The new object gets an owner before Identity() is called, and the returned pointer takes its
    // own reference before keep lets go.
    ComPtr<T> keep(object);
    return ComPtr<IInterface>(keep->Identity());
}
IWareElement* wareOf(const TZelvoListArgs& a) { return query<IWareElement>(a.Ware).get(); }
IStoreRoomElement* roomOf(const TZelvoListArgs& a) { return query<IStoreRoomElement>(a.StoreRoom).get(); }
IPeriodElement* periodOf(const TZelvoListArgs& a) { return query<IPeriodElement>(a.Period).get(); }
}  // namespace

void RegisterStockKinds()
{
    RegisterGoodsLineKinds();
    RegisterReceivableKinds();
    RegisterStatementKinds();
    RegisterPriceGuideKinds();
    // Both commands run against the account book of the ware they are given, and pass the dialog's
    // result code back unchanged.
    RegisterWareStockCommands(
        {[](TWareElement* w) { return ExecSetStockPositions(w, w->GetAccountBook().get()); },
         [](TWareElement* w) { return ExecAdjustStock(w, w->GetAccountBook().get()); }});
    RegisterWareImport();
    // The GUID argument is ignored: the report node is built without a key.
    RegisterZelvoElementClass(QStringLiteral("TWareStoreManager"),
                              [](const TGUID&) { return identity(new TWareStoreManager); });
    RegisterZelvoListClass(QStringLiteral("TWareDistributionCollection"), [](const TZelvoListArgs& a) {
        return identity(new TWareDistributionCollection(wareOf(a)));
    });
    // This list takes the store room filter as it stands, while the next one resolves a store room
    // element.
    RegisterZelvoListClass(QStringLiteral("TC_AWareCollection"), [](const TZelvoListArgs& a) {
        return identity(new TC_AWareCollection(wareOf(a), a.StoreRoomFilter));
    });
    RegisterZelvoListClass(QStringLiteral("TC_AWare_ByStoreRoomCollection"), [](const TZelvoListArgs& a) {
        return identity(new TC_AWare_ByStoreRoomCollection(wareOf(a), roomOf(a)));
    });
    RegisterZelvoListClass(QStringLiteral("TC_AOutWareCollection"), [](const TZelvoListArgs& a) {
        return identity(new TC_AOutWareCollection(wareOf(a)));
    });
    RegisterZelvoListClass(QStringLiteral("TStoreRoomStoreWare"), [](const TZelvoListArgs& a) {
        return identity(new TStoreRoomStoreWare(roomOf(a)));
    });
    // The reports of a closed month.
    RegisterZelvoListClass(QStringLiteral("TAllPeriodStoreWare"),
                           [](const TZelvoListArgs& a) { return identity(new TAllPeriodStoreWare(periodOf(a))); });
    RegisterZelvoListClass(QStringLiteral("TStoreRoomPeriodStoreWare"), [](const TZelvoListArgs& a) {
        return identity(new TStoreRoomPeriodStoreWare(periodOf(a), roomOf(a)));
    });
    RegisterZelvoListClass(QStringLiteral("TPeriodRpt"),
                           [](const TZelvoListArgs& a) { return identity(new TPeriodRpt(periodOf(a))); });
}
