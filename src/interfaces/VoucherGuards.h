#pragma once

// What a voucher's save asks besides its statements.

#include <QString>

#include "core/Interfaces.h"

// The ISQLVoucherElement::CanDo kind of a save: may the voucher as it
// stands be stored (its contents read back whole)?
inline constexpr uint8_t kVoucherCanSave = 7;

// A voucher whose month a closing may have settled. Its saving and status
// batches carry this guard, so that a month closed by another user a moment
// before is seen inside the batch's own transaction and not only by the
// form's business-date check before it.

struct IClosedMonthGuard : IInterface {
    ZELVO_INTERFACE(IInterface, "{BA104D9D-F425-4C7D-A046-4EC760C49D33}");
    // Statements that make the batch fail (on the guard table's ClosedMonth
    // column) while the voucher's month, or the month its stored row was
    // settled in, is closed; empty when the voucher has no month to guard.
    virtual QString GetClosedMonthGuardSQL() = 0;
};

// The refusal of a batch the guard stopped.
inline const QString kClosedMonthText = QStringLiteral("该月度 已经结帐。");

// A voucher kept in store rooms. Whoever resolves an object path to it asks
// whether the logged-in user's store-room range takes it in, as its lists
// do, so that a link to it (from a voucher of another room, a statement of
// every room, a drill-down) opens nothing outside the range.
struct IStoreRoomRangeGuard : IInterface {
    ZELVO_INTERFACE(IInterface, "{D0E99F17-2190-48AF-8FB5-1AF0F1953259}");
    // True where the user has no range or the range holds the voucher's
    // room (either room of a voucher of two).
    virtual bool InUserStoreRoomRange() = 0;
};
