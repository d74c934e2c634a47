#include "vouchers/money/MoneyKinds.h"

#include "product/ZelvoLookups.h"
#include "vouchers/money/Receipt.h"

void RegisterMoneyVoucherKinds()
{
    // Registered at once: the closing stamps every registered kind's table.
    ReceiptKind();
    RegisterZelvoElementClass(QStringLiteral("TWareReceiveMoneyManager"), [](const TGUID&) {
        ComPtr<TWareReceiveMoneyManager> m(new TWareReceiveMoneyManager);
        return ComPtr<IInterface>(m->Identity());
    });
    RegisterZelvoElementClass(QStringLiteral("TAdvWareReceiveMoneyElement"), [](const TGUID& id) {
        ComPtr<TAdvWareReceiveMoneyElement> r(new TAdvWareReceiveMoneyElement);
        if (!id.isNull()) r->SetID(id);
        return ComPtr<IInterface>(r->Identity());
    });
}
