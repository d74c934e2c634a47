#pragma once

// A tree of folders: each node carries an element; a simple folder grows
// children (listed after it was synchronised), anything else is a leaf. A
// folder that carries the expand marker opens as soon as it is listed.
// Selecting a node by code (following the window) does not raise
// NodeOpened; a user's selection does.

#include <QTreeWidget>

#include "interfaces/AppInterfaces.h"

class TFolderView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TFolderView(QWidget* parent = nullptr);
    ~TFolderView() override;

    // Null empties the tree. The root shows as the one top node, opened.
    void SetRootFolder(ISimpleFolder* root, IProgressTaskCallback* progress = nullptr);
    ComPtr<ISimpleFolder> RootFolder() const { return m_root; }

    static ComPtr<IInterface> ElementOf(QTreeWidgetItem* item);
    // The first node in display order (collapsed ones too) whose element is
    // the same element; null for none.
    QTreeWidgetItem* FindNode(IInterface* element);
    // Selects the node of the element without raising NodeOpened; false
    // when no node shows it (the selection stays).
    bool SelectElement(IInterface* element);
    // Lists the node's children when it is a folder not listed yet.
    void FillNode(QTreeWidgetItem* item);

signals:
    // The user chose the node (click, keys).
    void NodeOpened(QTreeWidgetItem* item);

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, IInterface* element);
    void fillAll(QTreeWidgetItem* item);

    ComPtr<ISimpleFolder> m_root;
    ComPtr<IProgressTaskCallback> m_progress;
    bool m_quiet = false;
};
