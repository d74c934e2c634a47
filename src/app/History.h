#pragma once

// The back-and-forward history of the elements a window has shown. The main
// window keeps two (its history and the history of focused elements), shows
// what is added, moves on its toolbar buttons and fills their drop-down menus
// from the history.

#include <functional>

#include "core/InterfaceList.h"
#include "core/Interfaces.h"
#include "core/Menu.h"

struct IRoute;
// OnChanging runs before a change of position or contents, OnChange after.
using TRouteEvent = std::function<void(IRoute* sender)>;

struct IRoute : IInterface {
    ZELVO_INTERFACE(IInterface, "{93FF43EB-DC3A-451D-B143-55D2BD21E013}");
    virtual bool IsAtStart() = 0;
    virtual bool IsAtEnd() = 0;
    // The first occurrence goes; the position stays, without notification.
    virtual void Remove(IInterface* element) = 0;
    virtual void Clear() = 0;
    // The entry steps back (forward), or null when there is none; with move
    // the position goes there.
    virtual ComPtr<IInterface> GoBack(int steps, bool move) = 0;
    virtual ComPtr<IInterface> GoForward(int steps, bool move) = 0;
    virtual ComPtr<IInterface> GoLast() = 0;
    virtual ComPtr<IInterface> GetCurrent() = 0;
    // Inserted right after the current entry; the later entries stay.
    virtual void Add(IInterface* element) = 0;
    virtual void DisActivateAll() = 0;
    virtual void DisActivateByHref(const QString& href) = 0;
    virtual void DisActivateByKind(const TGUID& id) = 0;
    virtual void SetOnChange(const TRouteEvent& event) = 0;
    virtual void SetOnChanging(const TRouteEvent& event) = 0;
    // Up to ten items, nearest first; true (and no items) when there is
    // nothing that way. The caller owns the items.
    virtual bool GetBackMenuItems(TMenuItemDynArray& items) = 0;
    virtual bool GetForwardMenuItems(TMenuItemDynArray& items) = 0;
};

class THistory : public Implements<TInterfacedObject, IRoute> {
public:
    THistory();
    ~THistory() override;
    ZELVO_CLASS(THistory)

    bool IsAtStart() override { return m_position <= 0; }
    bool IsAtEnd() override { return m_position >= m_entries->Count() - 1; }
    void Remove(IInterface* element) override { m_entries->Remove(element); }
    void Clear() override;
    ComPtr<IInterface> GoBack(int steps, bool move) override;
    ComPtr<IInterface> GoForward(int steps, bool move) override;
    ComPtr<IInterface> GoLast() override;
    ComPtr<IInterface> GetCurrent() override { return entryAt(m_position); }
    void Add(IInterface* element) override;
    void DisActivateAll() override;
    void DisActivateByHref(const QString& href) override;
    void DisActivateByKind(const TGUID& id) override;
    void SetOnChange(const TRouteEvent& event) override { m_onChange = event; }
    void SetOnChanging(const TRouteEvent& event) override { m_onChanging = event; }
    bool GetBackMenuItems(TMenuItemDynArray& items) override;
    bool GetForwardMenuItems(TMenuItemDynArray& items) override;

    int Position() const { return m_position; }
    ComPtr<IInterfaceList> GetEntries() { return m_entries; }

private:
    ComPtr<IInterface> entryAt(int index);
    // Moves to index between the two notifications.
    void moveTo(int index);
    void changing();
    void changed();
    TMenuItem menuItem(int index, int tag, bool back);
    void disActivate(const std::function<bool(IInterface*)>& match);

    ComPtr<IInterfaceList> m_entries;
    int m_position = 0;
    TRouteEvent m_onChanging;
    TRouteEvent m_onChange;
};
