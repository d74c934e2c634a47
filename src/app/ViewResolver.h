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
