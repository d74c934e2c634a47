#pragma once

// What the record tests of several kinds do alike: drag rows as a list
// hands them out, and search a folder tree by text.

#include <memory>

#include <QMimeData>

#include "core/InterfaceList.h"
#include "framework/opclass/SelectedRange.h"
#include "interfaces/DataInterfaces.h"

// The drag data of the rows, as a list of this program makes it.
inline std::unique_ptr<QMimeData> DraggedRows(const QList<IInterface*>& rows)
{
    ComPtr<IInterfaceList> items = NewInterfaceList();
    for (IInterface* r : rows) items->Add(r);
    ComPtr<IDataObject> object = query<IDataObject>(NewSelectedRange(items.get(), nullptr));
    return std::unique_ptr<QMimeData>(object ? object->CreateMimeData() : nullptr);
}

// The records the folder's search finds for text; -1 when it gives no list.
inline int FoundCount(IInterface* folder, const QString& text)
{
    ComPtr<IFilterAble> filter = query<IFilterAble>(folder);
    ComPtr<IInterface> found;
    if (!filter || filter->FilterByText(text, found, nullptr) != 0) return -1;
    if (ComPtr<IInterfaceList> hits = query<IInterfaceList>(found)) return hits->Count();
    if (ComPtr<ICollection> hits = query<ICollection>(found)) return hits->GetItems()->Count();
    return -1;
}
