#include "ZelvoKinds.h"

#include <algorithm>
#include <iterator>

#include "basic/BasicKinds.h"
#include "interfaces/KindCatalogue.h"
#include "periods/PeriodKinds.h"
#include "product/ZelvoLookups.h"
#include "stock/StockKinds.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/money/MoneyKinds.h"
#include "vouchers/service/ServiceKinds.h"

QStringList MissingZelvoClasses()
{
    QStringList missing;
    auto need = [&missing](const char* name, bool list) {
        if (!name) return;
        const QString className = QLatin1String(name);
        if (!(list ? IsZelvoListClass(className) : IsZelvoElementClass(className))) missing << className;
    };
    // The book makes its own top objects (the navigator, the accounts, the
    // log-in history, the drafts); every other built kind's classes are
    // registered here.
    static constexpr TKind kOwn[] = {TKind::NavigatorRoot, TKind::UserAccounts, TKind::LoginLog, TKind::Drafts};
    for (const TKindRow& row : KindRows()) {
        if (!row.Built) continue;
        if (std::find(std::begin(kOwn), std::end(kOwn), row.Key) == std::end(kOwn)) need(row.ManagerClass, false);
        need(row.ElementClass, false);
    }
    for (const TKindClass& other : KindClasses())
        if (other.Built) need(other.ClassName, other.Role == TClassRole::List);
    return missing;
}

bool RegisterZelvoKinds()
{
    // Each call registers again: what a test put in its place goes back.
    RegisterBasicKinds();
    RegisterVoucherKinds();
    RegisterMoneyVoucherKinds();
    RegisterServiceVoucherKinds();
    RegisterPeriodKinds();
    RegisterStockKinds();
    MarkZelvoKindsRegistered();
    const QStringList missing = MissingZelvoClasses();
    for (const QString& name : missing)
        qCCritical(ZelvoKindsLog).noquote() << QStringLiteral("the built kind's class %1 is not registered").arg(name);
    return missing.isEmpty();
}
