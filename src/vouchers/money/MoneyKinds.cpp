#include "vouchers/money/MoneyKinds.h"

#include "product/ZelvoLookups.h"
#include "vouchers/money/Receipt.h"
#include "vouchers/money/issued/OutInVoice.h"
#include "vouchers/money/received/InInVoice.h"

namespace {
// The kind's navigator node and its voucher class, by their class names.
template <class Manager, class Element>
void registerKind(const char* manager, const char* element)
{
    RegisterZelvoElementClass(QLatin1String(manager), [](const TGUID&) {
        ComPtr<Manager> m(new Manager);
        return ComPtr<IInterface>(m->Identity());
    });
    RegisterZelvoElementClass(QLatin1String(element), [](const TGUID& id) {
        ComPtr<Element> r(new Element);
        if (!id.isNull()) r->SetID(id);
        return ComPtr<IInterface>(r->Identity());
    });
}
}  // namespace

void RegisterMoneyVoucherKinds()
{
    // Registered at once: the closing stamps every registered kind's table.
    ReceiptKind();
    OutInVoiceKind();
    InInVoiceKind();
    registerKind<TWareReceiveMoneyManager, TAdvWareReceiveMoneyElement>("TWareReceiveMoneyManager",
                                                                        "TAdvWareReceiveMoneyElement");
    registerKind<TOutInVoiceManager, TAdvOutInVoiceElement>("TOutInVoiceManager", "TAdvOutInVoiceElement");
    registerKind<TInInVoiceManager, TAdvInInVoiceElement>("TInInVoiceManager", "TAdvInInVoiceElement");
}
