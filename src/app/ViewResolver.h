#pragma once

// The one place where an object path or a link becomes an element to show:
// the open book resolves it, and the element is handed out only when the
// logged-in user holds some right of the group that guards its kind. A
// kind the navigator would hide from the user cannot be reached by typing
// or following its path either.

#include "interfaces/AppInterfaces.h"

// Whether the book's current user may see the element: an element without
// a right group is open to every logged-in user.
bool MayView(ISqlAccountBookElement* book, IInterface* element);

// The element of path in book, or null when it does not resolve or the user
// may not see it.
ComPtr<IInterface> ResolveViewPath(ISqlAccountBookElement* book, const QString& path);

// A page link ("zizorur:<path>"); null for other schemes.
ComPtr<IInterface> ResolveViewLink(ISqlAccountBookElement* book, const QString& link);

// A link's target shown in the window (added to its main history), or the
// user told why not, the link named by its label: a target that resolved to
// nothing (deleted since the page or notice was drawn, or kept from the
// user by the book) and one the user may not see. A link never does nothing.
void OpenLinkTarget(IViewWindow* window, ISqlAccountBookElement* book, IInterface* target, const QString& label);
// Tells that the link of that label opens nothing the user may see.
void TellNotToBeSeen(const QString& label);
// Tells that the record the link of that label names was deleted.
void TellGone(const QString& label);

// An element of a shared-server book whose source changed since it was read
// (and whose book's connection is not lost).
bool ElementNeedsRefresh(IInterface* element);
// Whether the record, read before, was deleted since: its source changed
// and a read finds no row of it (the record keeps what it last read). A
// list, or a record not read yet, is not.
bool GoneSinceRead(IInterface* element, IProgressTaskCallback* progress);
