/*
 * Offers an element's keep-value options as check items and stores the choice as a bit mask under
 * the element's class name. Each menu request loads the mask anew, and each click changes one bit
 * and writes the whole mask back.
 */
#include "framework/opclass/HoldMenuOP.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "core/Option.h"
#include "framework/opclass/ListSupport.h"

namespace {
// The mask has one bit per option: options beyond the 32nd are shown but
// never checked nor stored.
constexpr int kMaskBits = 32;
}  // namespace

THoldMenuOP::THoldMenuOP(IInterface* controller) : Implements(controller)
{
    if (!Supports<IHoldMenuAble>(controller))
        throw EAssertionFailed(Format(QStringLiteral("%s不支持IHoldMenuAble"), {ClassNameOf(controller)}) +
                               QStringLiteral(" (HoldMenuOP.cpp)"));
}

void THoldMenuOP::loadMask(IHoldMenuAble* element)
{
    m_mask = 0;
    int stored = 0;
    // A stored mask replaces the defaults entirely, so a stored 0 means nothing is checked.
    // Without one, defaults on options 0 and 2 give 1 + 4 = 5.
    if (TOption* option = Option(); option && option->ReadHoldParam(element->GetClassName(), stored)) {
        m_mask = quint32(stored);
        return;
    }
    const int count = element->GetHoldCount();
    for (int i = 0; i < count && i < kMaskBits; ++i)
        if (element->GetHoldDefault(i)) m_mask |= 1u << i;
}

int THoldMenuOP::GetMenuItems(TMenuItemDynArray& items, const TGUID&, const TNotifyEvent&)
{
    ComPtr<IHoldMenuAble> element = query<IHoldMenuAble>(Controller());
    if (!element) return 0;
    loadMask(element.get());
    // Each item keeps the element (and with it this operation) alive.
    ComPtr<IContextMenuAble> keep(this);
    const int count = element->GetHoldCount();
    for (int i = 0; i < count; ++i) {
        TMenuItem item;
        item.Caption = element->GetHoldCaption(i);
        item.AutoCheck = true;
        // The range test must come first: shifting a 32-bit value by 32 or more is undefined.
        item.Checked = i < kMaskBits && (m_mask & (1u << i));
        item.Tag = i;
        item.OnClick = [this, keep](TMenuItem& sender) { itemClicked(sender); };
        items << item;
    }
    return 0;
}

void THoldMenuOP::itemClicked(const TMenuItem& item)
{
    // The item has already toggled its own check mark.
    const int tag = item.Tag;
    // Unchecking option 2 turns mask 5 into 1. Tags outside 0 to 31 leave the mask alone, though
    // it is still written below.
    if (tag >= 0 && tag < kMaskBits) {
        if (item.Checked)
            m_mask |= 1u << tag;
        else
            m_mask &= ~(1u << tag);
    }
    ComPtr<IHoldMenuAble> element = query<IHoldMenuAble>(Controller());
    if (TOption* option = Option(); option && element) option->WriteHoldParam(element->GetClassName(), int(m_mask));
}
