#pragma once

// The customer folders (ECustFolder) and their root, the customer manager:
// the engine's folder over the customer kind, with the customer's commands
// on top - the user's order; moving customers by drag and drop is every
// kind's (basic/BasicFolder.h).

#include "basic/BasicFolder.h"
#include "basic/cust/CustElement.h"

class TCustFolder : public TBasicFolder<TCustFolder, ICustFolder> {
public:
    explicit TCustFolder(const TBaseElementKind* kind = CustKind()) : TBasicFolder(kind) {}
    ZELVO_CLASS(TCustFolder)

    // Moves the customers into this folder with one statement; the folders
    // that listed them let them go and this one takes them. Needs the
    // customers' edit right. 0 moved, 1 refused or nothing to move, else the
    // connection's failure.
    int MoveHere(const QList<ComPtr<ICustElement>>& customers);
    // The user's order: the first of the given rows gets the highest
    // Frequency, the last 1. Needs the customers' edit right.
    int SaveOrder(const QList<ComPtr<ICustElement>>& rowsInOrder);
};

// The root of the customer folders and the navigator's "客户" node.
class TCustManager : public TBasicManager<TCustFolder> {
public:
    TCustManager() : TBasicManager(QStringLiteral("客户")) {}
    ZELVO_CLASS(TCustManager)
};
