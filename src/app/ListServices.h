#pragma once

// The list library (framework/opclass) builds on the application core, so
// the core cannot name the list classes and list operations it hands out
// itself: selected ranges, filter collections, the cellset operations an
// authority set aggregates. The list library installs their makers here at
// start-up (InstallListServices, framework/opclass/ListServiceMakers.h);
// a maker that is not installed makes nothing.

#include <memory>

#include <QString>

#include "core/Interfaces.h"

struct IColumnsAble;

struct TListServices {
    // A selected range over the items: with a column set its records and
    // sort are copied, without one the range loads its own columns.
    ComPtr<IInterface> (*NewSelectedRange)(IInterfaceList* items, IColumnsAble* columns) = nullptr;
    // A filter collection (a grid-view one when gridView) with its caption,
    // columns as for NewSelectedRange.
    ComPtr<IInterface> (*NewFilterCollection)(const QString& caption, IInterfaceList* items, IColumnsAble* columns,
                                              bool gridView) = nullptr;
    // Loads a list that is not loaded yet, or loaded and changed at its
    // source; 1 without a loader.
    int (*RefreshIfNeeded)(ISynchronizationAble* loader, IProgressTaskCallback* progress) = nullptr;
    // Operation objects an element of the core aggregates or contains; the
    // controller is the element, which owns what it is given.
    // The list operation (the controller answers ICellSet).
    std::unique_ptr<TObjectRoot> (*NewCellsetOP)(IInterface* controller) = nullptr;
    // The cellset model with its column set loaded (IDesignAbleCellset).
    std::unique_ptr<TObjectRoot> (*NewDesignAbleCellsetOP)(IInterface* controller) = nullptr;
    // The row set as an ordinary list (IRowSet).
    std::unique_ptr<TObjectRoot> (*NewRowsetOP)(IInterface* controller) = nullptr;
    // The grid model and cell painter of a row owner (IRowCollection).
    std::unique_ptr<TObjectRoot> (*NewRowCollectionOP)(IInterface* controller) = nullptr;
};

const TListServices& ListServices();
void SetListServices(const TListServices& services);
