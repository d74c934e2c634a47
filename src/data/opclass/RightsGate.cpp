/*
 * Turns the guard's group and right number into a yes or no for the book's current user, and that
 * verdict picks which of the caller's two answer functions supplies the interface.
 */
#include "data/opclass/RightsGate.h"

#include "data/opclass/SqlOp.h"
#include "interfaces/UserRights.h"

bool HoldsRight(IInterface* element, ISqlAccountBookElement* book, uint8_t operationCode, bool newRightSuffices)
{
    ComPtr<IAuthorityAble> guard = query<IAuthorityAble>(element);
    // Tested before the user, so an unguarded element passes even with a null book.
    if (!guard) return true;
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    if (!user) return false;
    const TGUID group = guard->GetAuthorityIID();
    const int right = guard->GetRightIndex(operationCode);
    if (UserMay(user, group, right)) return true;
    // The account's own answer for its group's right 1 (新建).
    return newRightSuffices && user->HasNewRight(group);
}

bool HoldsRight(IInterface* element, uint8_t operationCode)
{
    // The temporary pointer holds the book until the call returns.
    return HoldsRight(element, sqlop::AccountBookOf(element).get(), operationCode);
}

const TCapability* FindCapability(TCapabilityTable table, const TGUID& iid)
{
    // The first match wins, and the result points into the caller's table.
    for (const TCapability& row : table)
        if (row.IID == iid) return &row;
    return nullptr;
}

HRESULT QueryCapability(const TCapability& row, const TCapabilityRequest& request, void** out, int operationCode)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (row.MaskBit && !(request.Mask & row.MaskBit)) return E_NOINTERFACE;
    if (request.NeedsBook && !request.Book) return E_NOINTERFACE;
    // Zero is a real override; only a negative code keeps the row's.
    const uint8_t code = operationCode >= 0 ? uint8_t(operationCode) : row.OperationCode;
    const TCapabilityAnswer& answer =
        HoldsRight(request.Element, request.Book, code, row.NewRightSuffices) ? request.Working : request.NoRight;
    // Calling an empty std::function would throw.
    return answer ? answer(row.IID, out) : E_NOINTERFACE;
}
