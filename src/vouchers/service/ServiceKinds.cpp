/*
 * Ties class names to the factories of the intake cards and repair dispatches, once both kinds'
 * descriptions exist. The row factory gives the new object the requested ID; the manager factory
 * ignores it.
 */
#include "vouchers/service/ServiceKinds.h"

#include "product/ZelvoLookups.h"
#include "vouchers/service/dispatch/Assignment.h"
#include "vouchers/service/incard/HostInCard.h"

namespace {
template <class T>
ComPtr<IInterface> make(const TGUID& id)
{
    ComPtr<T> v(new T);
    // With a null id the object keeps the ID it was constructed with.
    if (!id.isNull()) v->SetID(id);
    return ComPtr<IInterface>(v->Identity());
}
template <class T>
ComPtr<IInterface> manager(const TGUID&)
{
    ComPtr<T> m(new T);
    return ComPtr<IInterface>(m->Identity());
}
}  // namespace

void RegisterServiceVoucherKinds()
{
    // The kinds' descriptions first: the closing stamps every registered kind.
    HostInCardKind();
    // Called for the registration it does on first use; the pointer it returns is not needed here.
    AssignmentKind();
    RegisterZelvoElementClass(QStringLiteral("THostInCardManager"), manager<THostInCardManager>);
    RegisterZelvoElementClass(QStringLiteral("THostInCardElement"), make<THostInCardElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvHostInCardElement"), make<TAdvHostInCardElement>);
    RegisterZelvoElementClass(QStringLiteral("TAssignmentManager"), manager<TAssignmentManager>);
    RegisterZelvoElementClass(QStringLiteral("TAssignmentElement"), make<TAssignmentElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdVAssignmentElement"), make<TAdVAssignmentElement>);
}
