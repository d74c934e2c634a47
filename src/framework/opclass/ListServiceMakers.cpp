/*
 * Fills a table of maker functions for the list classes and hands it to the core through
 * SetListServices, so callers can make these objects knowing only TObjectRoot.
 */
#include "framework/opclass/ListServiceMakers.h"

#include "app/ListServices.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/CollectionRoutines.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/LIstItemCollection.h"
#include "framework/opclass/RowsetOP.h"
#include "framework/opclass/SelectedRange.h"

void InstallListServices()
{
    TListServices s;
    s.NewSelectedRange = &NewSelectedRange;
    s.NewFilterCollection = &NewFilterCollection;
    s.RefreshIfNeeded = &RefreshIfNeeded;
    // The return type is spelled out because the lambda would otherwise return a pointer to the
    // concrete class, not to TObjectRoot.
    s.NewCellsetOP = [](IInterface* controller) -> std::unique_ptr<TObjectRoot> {
        return std::make_unique<TCellsetOP>(controller);
    };
    s.NewDesignAbleCellsetOP = [](IInterface* controller) -> std::unique_ptr<TObjectRoot> {
        auto op = std::make_unique<TDesignAbleCellsetOP>(controller);
        // Done here as in TLIstItemCollection::CellsetOp(), while the concrete type is still
        // known; the caller receives only a TObjectRoot.
        op->ColumnsOp()->EnsureColumns();
        return op;
    };
    s.NewRowsetOP = [](IInterface* controller) -> std::unique_ptr<TObjectRoot> {
        return std::make_unique<TRowsetOP>(controller);
    };
    s.NewRowCollectionOP = [](IInterface* controller) -> std::unique_ptr<TObjectRoot> {
        return std::make_unique<TRowCollectionOP>(controller);
    };
    SetListServices(s);
}
