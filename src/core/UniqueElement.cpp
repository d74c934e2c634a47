/*
 * Gives elements their identity, load state and parent links. Changing an ID drops the loaded
 * state where there is one and then runs the IDChanged hook, while copying an identity bypasses
 * both. Operation objects keep no ID and ask their controller on each call. The controller-bound
 * list wraps a plain interface list and keeps the items' parent lists in step with its own
 * contents.
 */
#include "core/UniqueElement.h"

#include "core/Errors.h"

// --- TUniqueElement ---------------------------------------------------------

void TUniqueElement::SetID(const TGUID& id)
{
    // Setting the same ID again keeps the loaded state and does not run the hook.
    if (id == m_id) return;
    m_id = id;
    m_loaded = false;
    IDChanged();
}

void TUniqueElement::CopyIdentityTo(TUniqueElement* target) const
{
    if (!target || target == this) return;
    // Written straight to the fields, so the target's IDChanged does not run. The flag travels
    // without the data, which the caller has to copy itself.
    target->m_id = m_id;
    target->m_loaded = m_loaded;
}

int TUniqueElement::Reload()
{
    // Without an ID there is nothing to load; 0 is returned but the loaded flag stays as it was.
    if (IsNullID()) return 0;
    BeforeLoad();
    const int r = LoadData();
    // After-load runs whether or not the data came: it releases what
    // before-load took.
    AfterLoad();
    m_loaded = (r == 0);
    return r;
}

int TUniqueElement::Load()
{
    if (IsNullID() || m_loaded) return 0;
    const int r = Reload();
    // Reload is virtual, so the flag is set here too in case an override leaves it alone.
    m_loaded = (r == 0);
    return r;
}

TSmartBuff* TUniqueElement::SmartBuff()
{
    if (!m_cache) m_cache = std::make_unique<TSmartBuff>();
    return m_cache.get();
}

// --- TCommCollection --------------------------------------------------------

TCommCollection::TCommCollection() : m_items(NewInterfaceList())
{
    // Through SetID so that the identity hook runs once at birth (the base's
    // hook: a subclass is not constructed yet, so it does its own birth work
    // in its constructor).
    SetID(NewID());
}

void TCommCollection::Clear()
{
    // The base call resets the loaded flag; the items are this class's own part.
    TUniqueElement::Clear();
    m_items->Clear();
}

// --- TAggregateParentUniqueElement -----------------------------------------

void TAggregateParentUniqueElement::SetID(const TGUID& id)
{
    if (id == m_id) return;
    m_id = id;
    IDChanged();
}

void TAggregateParentUniqueElement::CopyIDTo(TAggregateParentUniqueElement* target) const
{
    if (!target || target == this) return;
    target->m_id = m_id;
}

TSmartBuff* TAggregateParentUniqueElement::SmartBuff()
{
    if (!m_cache) m_cache = std::make_unique<TSmartBuff>();
    return m_cache.get();
}

void TAggregateParentUniqueElement::RegisterLife(ILifeManager* manager)
{
    if (manager) manager->Register(AsInterface());
}

TSmartBuff* TInterfacedElement::SmartBuff()
{
    if (!m_cache) m_cache = std::make_unique<TSmartBuff>();
    return m_cache.get();
}

// --- operation bases --------------------------------------------------------

namespace {
TGUID controllerID(IInterface* controller)
{
    // The controller is queried each time, so a later change of its ID shows at once.
    if (auto u = query<IUniqueObject>(controller)) return u->GetID();
    return TGUID();
}
}  // namespace

TGUID TAggregatedUniqueElement::GetID() { return controllerID(Controller()); }
TGUID TContainedUniqueElement::GetID() { return controllerID(Controller()); }

// --- TContainedinterfacedList ----------------------------------------------

TContainedinterfacedList::TContainedinterfacedList(IInterface* controller)
    : Implements(controller), m_list(new TInterfaceList)
{
}

TContainedinterfacedList::~TContainedinterfacedList()
{
    // Every item loses its link to the dying controller.
    Clear();
}

void TContainedinterfacedList::link(IInterface* item)
{
    if (auto inner = query<IInnerELement>(item)) inner->GetParents()->Add(Controller());
}

void TContainedinterfacedList::unlink(IInterface* item)
{
    if (auto inner = query<IInnerELement>(item)) inner->GetParents()->Remove(Controller());
}

int TContainedinterfacedList::Add(IInterface* item)
{
    // The parent is recorded before the item goes in; Insert keeps the same order.
    link(item);
    return m_list->Add(item);
}

int TContainedinterfacedList::AddLightRow(ComPtr<IInterface>&& item)
{
#ifndef NDEBUG
    // A row that is an inner element would miss its link to this list.
    if (query<IInnerELement>(item))
        throw Exception(QStringLiteral("A list row added as a light row is an inner element"));
#endif
    return m_list->AddHeld(std::move(item));
}

void TContainedinterfacedList::Insert(int index, IInterface* item)
{
    link(item);
    m_list->Insert(index, item);
}

int TContainedinterfacedList::Remove(IInterface* item)
{
    unlink(item);
    return m_list->Remove(item);
}

void TContainedinterfacedList::Delete(int index)
{
    // Unlinked while the list still holds the item, since the deletion may drop the last reference
    // to it.
    unlink(m_list->Get(index).get());
    m_list->Delete(index);
}

void TContainedinterfacedList::Clear()
{
    // The links go first, because after the list is emptied the items can no longer be reached
    // from here.
    for (int i = m_list->Count() - 1; i >= 0; --i) unlink(m_list->Get(i).get());
    m_list->Clear();
}

// --- TInnerElementOp --------------------------------------------------------

TInnerElementOp::TInnerElementOp(IInterface* controller)
    : Implements(controller), m_parents(new TInterfaceList(/*counted=*/false))
{
}

TGUID TInnerElementOp::GetID()
{
    // Stricter than controllerID: a controller without IUniqueObject raises an error instead of
    // yielding the null GUID.
    auto u = query<IUniqueObject>(Controller());
    if (!u) throw EAssertionFailed(QStringLiteral("%1不支持IUniqueObject").arg(QStringLiteral("TInnerElementOp")));
    return u->GetID();
}
