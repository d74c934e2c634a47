#pragma once

#include "core/ComObject.h"
#include "interfaces/ListInterfaces.h"

// A cell view bound to a list: counts the times it was told to follow the
// row count (a read step's news of rows added at the end counts as one).
class RecordingCellView : public Implements<TInterfacedObject, ICellView, ICellsetAdviseSink> {
public:
    ZELVO_CLASS(RecordingCellView)
    ComPtr<IInterfaceList> GetSelectedElements() override { return nullptr; }
    ComPtr<ICellSet> GetCellSet() override { return nullptr; }
    void SyncItemCount() override { ++synced; }
    void RebuildColumns() override {}
    void RowsChanged() override {}
    void ColumnsChanged() override {}
    int synced = 0;
};
