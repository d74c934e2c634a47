#pragma once

// The drop target of a folder tree: forwards drops to the element under the
// pointer through IDropTargetContainer, expands a node the pointer stays on
// for 800 ms and scrolls the tree near its edges. The dragged data is a
// QMimeData carrying the program's formats ("interfaceList Format" among
// them).

#include <functional>
#include <memory>

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

#include "core/Interfaces.h"
#include "interfaces/ListInterfaces.h"  // the drop effects

class QMimeData;
class QTreeView;

// Drop effects (DROPEFFECT_NONE, _COPY, _MOVE): the list machinery's.

// An element that takes dropped data (folders of basic data, the goods lines
// of a voucher).
struct IDropTargetContainer : IInterface {
    ZELVO_INTERFACE(IInterface, "{AA400E3D-8D2E-415B-9FC0-672ECAE5A09A}");
    // The effect the element offers for the data; DROPEFFECT_NONE refuses.
    virtual int GetDropEffect(const QMimeData* data) = 0;
    virtual HRESULT Drop(const QMimeData* data, int effect) = 0;
};

// A drop target as the window system drives it. Points are in the
// coordinates of the tree's viewport.
struct IDropTarget : IInterface {
    ZELVO_INTERFACE(IInterface, "{CAD2613A-6DBF-4090-B7C3-AD55CEEA6A3B}");
    virtual HRESULT DragEnter(const QMimeData* data, const QPoint& point, int& effect) = 0;
    virtual HRESULT DragOver(const QPoint& point, int& effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(const QMimeData* data, const QPoint& point, int& effect) = 0;
};

class TTreeDropEventFilter;

class TTreeViewControlDropTarget : public Implements<TInterfacedObject, IDropTarget> {
public:
    // The element a node stands for (what the folder view stores in it).
    using TNodeElement = std::function<ComPtr<IInterface>(const QModelIndex& node)>;

    // Registers itself on the tree: the tree then feeds it its drag events,
    // and the registration holds a reference until Revoke or until the tree
    // goes.
    TTreeViewControlDropTarget(QTreeView* tree, TNodeElement nodeElement);
    ~TTreeViewControlDropTarget() override;
    ZELVO_CLASS(TTreeViewControlDropTarget)

    void Revoke();

    HRESULT DragEnter(const QMimeData* data, const QPoint& point, int& effect) override;
    HRESULT DragOver(const QPoint& point, int& effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(const QMimeData* data, const QPoint& point, int& effect) override;

    // The node the pointer is over during a drag; invalid when none.
    QModelIndex DropTargetNode() const { return m_dropTarget; }

private:
    friend class TTreeDropEventFilter;
    // The tree's filter is going with the tree: the registration ends.
    void registrationEnded();
    ComPtr<IDropTargetContainer> containerAt(const QModelIndex& node);
    void autoScroll(const QPoint& point, uint32_t now);

    QPointer<QTreeView> m_tree;
    TNodeElement m_nodeElement;
    TTreeDropEventFilter* m_filter = nullptr;
    const QMimeData* m_data = nullptr;
    QPersistentModelIndex m_dropTarget;
    uint32_t m_hoverTime = 0;
    uint32_t m_scrollTime = 0;
};
