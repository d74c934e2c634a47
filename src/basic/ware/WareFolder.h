#pragma once

// The ware folders (EWareFolder) and their root, the ware manager
// "配件目录", with the wares' own commands: the user's order and moving
// wares between folders.

#include "basic/BasicFolder.h"
#include "basic/ware/WareElement.h"

class TWareFolder : public TBasicFolder<TWareFolder, IWareFolder> {
public:
    explicit TWareFolder(const TBaseElementKind* kind = WareKind()) : TBasicFolder(kind) {}
    ZELVO_CLASS(TWareFolder)

    // Moves the wares into this folder with one statement (the edit right of
    // the wares); 0 moved, 1 refused or nothing to move, else the
    // connection's failure. Records that are no wares are left where they are.
    int MoveHere(const QList<ComPtr<IInterface>>& records);
    // The order shown: the first row gets Frequency 0, the next 1, ...; rows
    // that are no wares keep their place in the count. Needs right 1 of the
    // wares.
    int SaveOrder(const QList<ComPtr<IInterface>>& rowsInOrder);
};

class TWareManager : public TBasicManager<TWareFolder> {
public:
    TWareManager() : TBasicManager(QStringLiteral("配件目录")) {}
    ZELVO_CLASS(TWareManager)
};
