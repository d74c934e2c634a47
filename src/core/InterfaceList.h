#pragma once

#include <QList>
#include <QRecursiveMutex>

#include "core/Interfaces.h"

// The platform's interface list. A counted list holds a reference to every
// item; an uncounted one only remembers them (used for back links, where a
// counted reference would make a cycle that nothing breaks).
class TInterfaceList : public Implements<TInterfacedObject, IInterfaceList> {
public:
    explicit TInterfaceList(bool counted = true) : m_counted(counted) {}
    ~TInterfaceList() override;
    ZELVO_CLASS(TInterfaceList)

    ComPtr<IInterface> Get(int index) override;
    void Put(int index, IInterface* item) override;
    int Count() override { return int(m_items.size()); }
    int Capacity() override { return int(m_items.capacity()); }
    void SetCapacity(int capacity) override { m_items.reserve(capacity); }
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    ComPtr<IInterface> First() override { return m_items.isEmpty() ? nullptr : ComPtr<IInterface>(m_items.first()); }
    int IndexOf(IInterface* item) override;
    int Add(IInterface* item) override;
    // Adds an item whose reference the caller hands over (a row just made
    // by a long list's read): no count taken and given back a row.
    int AddHeld(ComPtr<IInterface>&& item);
    // Appends the items of `source` from `from` on, each held once more: a
    // folder's contents take the rows its records' list has read since the
    // last step, a hundred thousand for a long list, without a counted
    // reference made and let go for each as Get and Add would.
    void AppendFrom(const TInterfaceList& source, int from);
    void Insert(int index, IInterface* item) override;
    ComPtr<IInterface> Last() override { return m_items.isEmpty() ? nullptr : ComPtr<IInterface>(m_items.last()); }
    int Remove(IInterface* item) override;
    void Lock() override { m_lock.lock(); }
    void Unlock() override { m_lock.unlock(); }
    quint64 Revision() override { return m_revision; }

private:
    void checkIndex(int index) const;
    // A counted list keeps every item by its identity interface, so one
    // object reached through two of its interfaces is one item. An uncounted
    // list keeps the pointer as given: it holds back links to containers,
    // which remove themselves while being destroyed, when their identity may
    // no longer be the one they were added under.
    IInterface* norm(IInterface* item) const;
    void hold(IInterface* item) { if (m_counted && item) item->AddRef(); }
    void drop(IInterface* item) { if (m_counted && item) item->Release(); }

    QList<IInterface*> m_items;
    quint64 m_revision = 0;
    bool m_counted;
    QRecursiveMutex m_lock;
};

// A new counted interface list.
ComPtr<IInterfaceList> NewInterfaceList();

// Lists are searched by element identity everywhere (paths, folders, pools),
// so the search lives here once.
// The same reference, or two unique objects with one ID.
bool SameIdentity(IInterface* a, IInterface* b);
// The first item answering IUniqueObject with the ID; -1 for none or a null list.
int IndexOfID(const TGUID& id, IInterfaceList* list);
void FindByID(const TGUID& id, IInterfaceList* list, ComPtr<IUniqueObject>& item);
