#pragma once

// The back-and-forward history of the elements a window has shown. The main
// window keeps two (its history and the history of focused elements), shows
// what is added, moves on its toolbar buttons and fills their drop-down menus
// from the history.

#include <functional>

#include "interfaces/AppInterfaces.h"
#include "core/InterfaceList.h"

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
