#pragma once

// The search by voucher number over the whole book.

#include <QString>

#include "core/Interfaces.h"

struct IInterfaceList;
struct IProgressTaskCallback;

// Every top object that answers IVSearchAble is searched in turn and what it
// finds is collected, in order. A stop at a progress report ends the search
// with the hits found so far. A list whose read failed ends the search too:
// unread is then that list (it tells why through IReadFailure), so that the
// hits found before it are never shown as if they were all the book holds;
// otherwise unread is null. Never null.
ComPtr<IInterfaceList> SearchBookVouchers(IInterfaceList* topObjects, const QString& text,
                                          IProgressTaskCallback* progress, ComPtr<IInterface>& unread);
