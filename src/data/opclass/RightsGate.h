#pragma once

// The one rights gate: whether the logged-in user holds the right of an
// operation on an element guarded by a right group, and the one routine that
// answers an element's capability with the working operation object, the
// no-right one, or nothing. Every base (vouchers, basic-data records, lists,
// voucher managers, folder trees, user accounts) asks here; each keeps only
// its table of capabilities, so the rule cannot drift apart between them.

#include <functional>
#include <span>

#include "interfaces/ElementInterfaces.h"

// Whether the current user of book may run the operation of operationCode on
// element. An element that answers no IAuthorityAble is open to everybody.
// For a guarded one: without a book or a logged-in user nobody holds a
// right; the one rights question (UserMay) decides the right number, a
// negative one held by nobody. With newRightSuffices
// the user's "new" right of the group also lets through.
bool HoldsRight(IInterface* element, ISqlAccountBookElement* book, uint8_t operationCode,
                bool newRightSuffices = false);
// The same, with the element's own account book (its ISqlElement).
bool HoldsRight(IInterface* element, uint8_t operationCode);

// One row of a base's capability table.
struct TCapability {
    TGUID IID;
    // The bit of the element's operation mask the capability needs; 0: the
    // element's state does not decide.
    uint8_t MaskBit = 0;
    // The operation whose right the user must hold.
    uint8_t OperationCode = 0;
    // The group's "new" right is enough (creating vouchers).
    bool NewRightSuffices = false;
};
using TCapabilityTable = std::span<const TCapability>;

// The row of iid; null when the table has none.
const TCapability* FindCapability(TCapabilityTable table, const TGUID& iid);

// Hands out an operation object's interface: S_OK with *out set, else an error.
using TCapabilityAnswer = std::function<HRESULT(const TGUID& iid, void** out)>;

// What the query routine needs to know of the element asked.
struct TCapabilityRequest {
    // The element whose IAuthorityAble guards the operations.
    IInterface* Element = nullptr;
    ISqlAccountBookElement* Book = nullptr;
    uint8_t Mask = 0;
    // Records and vouchers offer nothing while unbound (which user asks is
    // the book's to say); lists and managers then offer the refusal.
    bool NeedsBook = true;
    TCapabilityAnswer Working;
    TCapabilityAnswer NoRight;
};

// The one query routine: null (E_NOINTERFACE) when the mask lacks the row's
// bit or the element needs a book it does not have; the no-right object's
// interface when the user lacks the right; else the working object's.
// operationCode, when not negative, stands for the row's own (an operation
// whose right depends on who asks).
HRESULT QueryCapability(const TCapability& row, const TCapabilityRequest& request, void** out,
                        int operationCode = -1);

// The capability I by the table, or null.
template <class I>
ComPtr<I> CapabilityOf(TCapabilityTable table, const TCapabilityRequest& request, int operationCode = -1)
{
    const TCapability* row = FindCapability(table, I::IID);
    void* out = nullptr;
    if (!row || QueryCapability(*row, request, &out, operationCode) != S_OK || !out) return nullptr;
    return ComPtr<I>::attach(static_cast<I*>(out));
}
