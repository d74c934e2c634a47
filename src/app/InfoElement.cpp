#include "app/InfoElement.h"

namespace {
// Hands a fresh ID to an element without running its ID hook: the element is
// new and has nothing to forget, and a kind's hook would take the first
// saving for a change of identity.
class TIDCarrier : public TUniqueElement {
public:
    TIDCarrier(const TGUID& id, bool loaded)
    {
        SetID(id);
        SetLoaded(loaded);
    }
    ZELVO_CLASS(TIDCarrier)
    int LoadData() override { return 0; }
};
}  // namespace

bool TInfoElement::takeFrom(IEditUI* form)
{
    // A form that could not write its fields leaves nothing worth storing.
    if (Failed(form->SaveToElement(AsInterface()))) return false;
    if (IsNullID()) {
        TIDCarrier carrier(NewID(), Loaded());
        carrier.CopyIdentityTo(this);
    }
    return true;
}

int TInfoElement::Edit()
{
    if (IsNullID()) return E_FAIL;
    ComPtr<IEditUI> form = CreateEditForm();
    if (!form) return E_FAIL;
    if (form->SetEditElement(AsInterface()) != 0) return E_FAIL;
    const int r = form->EditModal();
    if (!(r & kEditUISaved) || !takeFrom(form.get())) return E_FAIL;
    return Save();
}

int TInfoElement::EditWith(IEditUI* form, bool& goOn)
{
    goOn = false;
    if (!form || form->SetEditElement(AsInterface()) != 0) return E_FAIL;
    const int r = IsNullID() ? form->NewModal() : form->EditModal();
    if (!(r & kEditUISaved) || !takeFrom(form)) return E_FAIL;
    const int result = Save();
    goOn = (r & kEditUIGoOn) != 0;
    return result;
}
