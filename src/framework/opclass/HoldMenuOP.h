#pragma once

// The keep-value options of an entry form ("自动编号", "保持收款时间" and the
// like): which fields keep their values when the user saves and goes on
// entering. The element lists the options; the hold-menu operation shows
// them as a check menu and keeps the user's choice per element class in the
// option store ("\HoldParam"), where the entry forms read it.

#include "core/Interfaces.h"

// What the element tells about its options.
struct IHoldMenuAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{B7D2E6A0-3C51-4F89-9E14-A6C0F3852D7B}");
    // The key of the stored choice: the element's class name.
    virtual QString GetClassName() = 0;
    virtual QString GetHoldCaption(int index) = 0;
    // Checked when nothing is stored yet.
    virtual bool GetHoldDefault(int index) = 0;
    virtual int GetHoldCount() = 0;
};

// Contained by its element (counted through it, answering its own table).
// The controller must answer IHoldMenuAble.
class THoldMenuOP : public Implements<TContainedObject, IContextMenuAble> {
public:
    explicit THoldMenuOP(IInterface* controller);
    ZELVO_CLASS(THoldMenuOP)

    // One check item per option, checked by the stored mask (by the
    // defaults while none is stored); a click stores the whole mask. The
    // kind and the callback are not used. Always 0.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // The mask as the last menu request loaded it: bit i for option i.
    quint32 Mask() const { return m_mask; }

private:
    // Reloaded on every menu request, so that the open forms of one class
    // share the stored choice.
    void loadMask(IHoldMenuAble* element);
    void itemClicked(const TMenuItem& item);

    quint32 m_mask = 0;
};
