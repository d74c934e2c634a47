#include "vouchers/money/MoneyKinds.h"

#include "product/ZelvoLookups.h"
#include "vouchers/money/Receipt.h"
#include "vouchers/money/issued/OutInVoice.h"
#include "vouchers/money/received/InInVoice.h"
#include "vouchers/money/srvreceive/SrvReceiveMoney.h"

namespace {

// A kind's navigator node and its list row by their class names.
template <class Manager, class Row>
void registerClasses(const QString& manager, const QString& row)
{
    RegisterZelvoElementClass(manager, [](const TGUID&) {
        ComPtr<Manager> m(new Manager);
        return ComPtr<IInterface>(m->Identity());
    });
    RegisterZelvoElementClass(row, [](const TGUID& id) {
        ComPtr<Row> r(new Row);
        if (!id.isNull()) r->SetID(id);
        return ComPtr<IInterface>(r->Identity());
    });
}

}  // namespace

void RegisterMoneyVoucherKinds()
{
    // Registered at once: the closing stamps every registered kind's table.
    ReceiptKind();
    SrvReceiveMoneyKind();
    OutInVoiceKind();
    InInVoiceKind();
    registerClasses<TWareReceiveMoneyManager, TAdvWareReceiveMoneyElement>(
        QStringLiteral("TWareReceiveMoneyManager"), QStringLiteral("TAdvWareReceiveMoneyElement"));
    registerClasses<TSrvReceiveMoneyManager, TAdVSrvReceiveMoneyElement>(
        QStringLiteral("TSrvReceiveMoneyManager"), QStringLiteral("TAdVSrvReceiveMoneyElement"));
    registerClasses<TOutInVoiceManager, TAdvOutInVoiceElement>(QStringLiteral("TOutInVoiceManager"),
                                                              QStringLiteral("TAdvOutInVoiceElement"));
    registerClasses<TInInVoiceManager, TAdvInInVoiceElement>(QStringLiteral("TInInVoiceManager"),
                                                            QStringLiteral("TAdvInInVoiceElement"));
}
