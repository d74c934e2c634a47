#pragma once

#include "interfaces/AppInterfaces.h"

// The one rights question: may this user do right number `right` of the
// group that guards `group`? Nobody logged in may do nothing, and a
// negative number is a right nobody holds; the rest is the account's
// answer, whose groups are the kind catalogue's (a kind of no group is not
// restricted; beyond a group's right names everything is allowed).
inline bool UserMay(IAccountElement* user, const TGUID& group, int right)
{
    return user && right >= 0 && user->HasRight(group, right);
}
// Whether the user holds some right of the group (shows its node at all).
inline bool UserMayAny(IAccountElement* user, const TGUID& group) { return user && user->HasAnyRight(group); }
inline bool UserMay(const ComPtr<IAccountElement>& user, const TGUID& group, int right)
{
    return UserMay(user.get(), group, right);
}
inline bool UserMayAny(const ComPtr<IAccountElement>& user, const TGUID& group) { return UserMayAny(user.get(), group); }
