#pragma once

// The base classes of every element and every operation object: GUID
// identity, the load cycle, item lists with parent links, memo caches.

#include <memory>

#include "core/InterfaceList.h"
#include "core/Interfaces.h"
#include "core/SmartBuff.h"

// A loadable element: identity plus a Loaded flag and the load cycle.
class TUniqueElement : public Implements<TInterfacedObject, IUniqueObject> {
public:
    TUniqueElement() = default;

    // The load cycle. LoadData answers 0 on success, anything else is an
    // error code that Load and Reload pass back unchanged.
    virtual int BeforeLoad() { return 0; }
    virtual int AfterLoad() { return 0; }
    virtual int LoadData() = 0;
    virtual void Clear() { m_loaded = false; }
    virtual void IDChanged() {}
    virtual TGUID GetTypeID() { return TGUID(); }
    virtual int Load();    // load if needed
    virtual int Reload();  // load now

    TGUID GetID() override { return m_id; }
    void SetID(const TGUID& id);
    bool IsNullID() const { return m_id.isNull(); }
    TGUID NewID() const { return TGUID::create(); }
    void CopyIdentityTo(TUniqueElement* target) const;
    void Reset() { Clear(); }
    bool Loaded() const { return m_loaded; }
    TSmartBuff* SmartBuff();

protected:
    void SetLoaded(bool loaded) { m_loaded = loaded; }

private:
    std::unique_ptr<TSmartBuff> m_cache;
    bool m_loaded = false;
    TGUID m_id;
};

// A loadable element holding a list of items, with a fresh GUID from birth.
class TCommCollection : public TUniqueElement {
public:
    TCommCollection();
    ZELVO_CLASS(TCommCollection)

    int LoadData() override { return 0; }
    void Clear() override;
    virtual TGUID GetTypeIID() { return TGUID(); }
    // The item list itself, not a copy.
    ComPtr<IInterfaceList> GetItems() { return m_items; }
    TElementClass GetElementClass() const { return ElementClass(); }

private:
    ComPtr<IInterfaceList> m_items;
};

// The root of almost every element class: identity, class, kind GUID and a
// lazily created memo cache. No load cycle of its own.
class TAggregateParentUniqueElement : public Implements<TInterfacedObject, IParentUniqueElement> {
public:
    TAggregateParentUniqueElement() = default;

    virtual void IDChanged() {}
    virtual TGUID GetTypeID() { return TGUID(); }

    TGUID GetID() override { return m_id; }
    void SetID(const TGUID& id);
    bool IsNullID() const { return m_id.isNull(); }
    TGUID NewID() const { return TGUID::create(); }
    void CopyIDTo(TAggregateParentUniqueElement* target) const;
    QString GetClassName() const { return ClassName(); }
    TElementClass GetElementClass() override { return ElementClass(); }
    TSmartBuff* SmartBuff();
    void RegisterLife(ILifeManager* manager);

private:
    std::unique_ptr<TSmartBuff> m_cache;
    TGUID m_id;
};

// The base of the program object: a counted object with a memo cache.
class TInterfacedElement : public TInterfacedObject {
public:
    TSmartBuff* SmartBuff();

private:
    std::unique_ptr<TSmartBuff> m_cache;
};

// The base of operation objects: counted and queried through the element
// that created them, whose identity they answer.
class TAggregatedUniqueElement : public Implements<TAggregatedObject, IUniqueObject> {
public:
    explicit TAggregatedUniqueElement(IInterface* controller) : Implements(controller) {}
    virtual void Initialize() {}
    // The controller's ID when it answers IUniqueObject, else the null GUID.
    TGUID GetID() override;
};

// Counted through its controller but answering queries from its own table.
class TContainedUniqueElement : public Implements<TContainedObject, IParentUniqueElement> {
public:
    explicit TContainedUniqueElement(IInterface* controller) : Implements(controller) {}
    TGUID GetID() override;
    TElementClass GetElementClass() override { return ElementClass(); }
};

// An interface list bound to a controller: putting an item in records the
// controller among the item's parents (IInnerELement), taking it out removes
// it, so an element knows which lists show it.
class TContainedinterfacedList : public Implements<TContainedObject, IInterfaceList> {
public:
    explicit TContainedinterfacedList(IInterface* controller);
    ~TContainedinterfacedList() override;
    ZELVO_CLASS(TContainedinterfacedList)

    ComPtr<IInterface> Get(int index) override { return m_list->Get(index); }
    // Does not touch parent links.
    void Put(int index, IInterface* item) override { m_list->Put(index, item); }
    int Count() override { return m_list->Count(); }
    int Capacity() override { return m_list->Capacity(); }
    void SetCapacity(int capacity) override { m_list->SetCapacity(capacity); }
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override { m_list->Exchange(index1, index2); }
    ComPtr<IInterface> First() override { return m_list->First(); }
    int IndexOf(IInterface* item) override { return m_list->IndexOf(item); }
    int Add(IInterface* item) override;
    // Adds a light row of a long list, which is no inner element: no parent
    // link to make, so none is asked for (the question searched the row's
    // whole interface table for every row read).
    // The row's reference is handed over (the read lets go of it at once).
    int AddLightRow(ComPtr<IInterface>&& item);
    // The items from `from` on appended to `target`, each held once more.
    void AppendTo(TInterfaceList& target, int from) const { target.AppendFrom(*m_list, from); }
    void Insert(int index, IInterface* item) override;
    ComPtr<IInterface> Last() override { return m_list->Last(); }
    int Remove(IInterface* item) override;
    void Lock() override { m_list->Lock(); }
    void Unlock() override { m_list->Unlock(); }
    quint64 Revision() override { return m_list->Revision(); }

private:
    void link(IInterface* item);
    void unlink(IInterface* item);
    ComPtr<TInterfaceList> m_list;
};

// Hands out IInnerELement for an element that wants to know its containers.
// The parent list does not count its entries: a container holds its items
// counted, and counting back would keep both alive for good. Containers take
// themselves out of their items' parent lists when they clear or die.
class TInnerElementOp : public Implements<TAggregatedObject, IInnerELement> {
public:
    explicit TInnerElementOp(IInterface* controller);
    ZELVO_CLASS(TInnerElementOp)
    TGUID GetID() override;
    ComPtr<IInterfaceList> GetParents() override { return m_parents; }

private:
    ComPtr<IInterfaceList> m_parents;
};
