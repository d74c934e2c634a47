/*
 * Registers the money vouchers' kinds, then a factory by class name for the manager and the
 * element of each. The string is the key a class is asked for by, so it must keep its exact
 * spelling and capitals.
 */
#include "vouchers/money/MoneyKinds.h"

#include "product/ZelvoLookups.h"
#include "vouchers/money/Receipt.h"
#include "vouchers/money/general/CommJournalAccount.h"
#include "vouchers/money/payment/Payment.h"

namespace {
// The class's manager (no ID) or element (the ID given).
template <class Manager>
void registerManager(const char* name)
{
    RegisterZelvoElementClass(QString::fromLatin1(name), [](const TGUID&) {
        // The local pointer lets go on return; the returned one, made from Identity, keeps the
        // object alive.
        ComPtr<Manager> m(new Manager);
        return ComPtr<IInterface>(m->Identity());
    });
}
template <class Element>
void registerElement(const char* name)
{
    RegisterZelvoElementClass(QString::fromLatin1(name), [](const TGUID& id) {
        ComPtr<Element> r(new Element);
        // A null ID leaves the new element without a call to SetID; otherwise the element only
        // carries the ID, and nothing is loaded here.
        if (!id.isNull()) r->SetID(id);
        return ComPtr<IInterface>(r->Identity());
    });
}
}  // namespace

void RegisterMoneyVoucherKinds()
{
    // Registered at once: the closing stamps every registered kind's table.
    ReceiptKind();
    PaymentKind();
    CommJournalAccountKind();
    registerManager<TWareReceiveMoneyManager>("TWareReceiveMoneyManager");
    registerElement<TAdvWareReceiveMoneyElement>("TAdvWareReceiveMoneyElement");
    registerManager<TWarePayMoneyManager>("TWarePayMoneyManager");
    registerElement<TAdVWarePayMoneyElement>("TAdVWarePayMoneyElement");
    registerManager<TCommJournalAccountManager>("TCommJournalAccountManager");
    registerElement<TAdVCommJournalAccountElement>("TAdVCommJournalAccountElement");
}
