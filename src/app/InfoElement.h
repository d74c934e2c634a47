#pragma once

// The base of single information elements that are edited in a form of their
// own (the own company): the form comes from the kind, saving is the kind's.

#include "interfaces/AppInterfaces.h"
#include "core/UniqueElement.h"

class TInfoElement : public TUniqueElement {
public:
    // The kind's edit form; none here.
    virtual ComPtr<IEditUI> CreateEditForm() { return nullptr; }
    // Stores the element; 0 when saved.
    virtual int Save() = 0;

    // Edits the element in its own form and saves it. E_FAIL, with the
    // element unchanged, for an element without ID, without form, when the
    // form refuses the element or the user cancels; else Save's result.
    int Edit();
    // The same in the given form; a new element (no ID) is entered with the
    // form's new action and receives a fresh ID. goOn: the user asked to add
    // another one.
    int EditWith(IEditUI* form, bool& goOn);

private:
    // The form's fields into the element, which gets an ID when it has none.
    bool takeFrom(IEditUI* form);
};
