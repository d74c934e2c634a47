#pragma once

// The interfaces of the basic-data folder trees: a folder as a node of its
// tree (IPathFolder), the element filed in a folder (IInFolderElement), the
// contract every kind's folder class fills for its own folder table
// (ISqlPathFolder) and the marker of a tree's root folder. The folder classes
// of src/data implement them, the folder operations of data/opclass drive
// them.

#include <QList>
#include <QString>

#include "core/Interfaces.h"
#include "core/Variant.h"
#include "interfaces/ElementInterfaces.h"

// A folder of a tree, with its parent.
struct IPathFolder : IElement {
    ZELVO_INTERFACE(IElement, "{3E0994A3-1BDB-4ED5-8D9B-46E03A633096}");
    // Null at the root.
    virtual ComPtr<IPathFolder> GetParentFolder() = 0;
    // True when the folder has no parent folder (PathIID is the null GUID).
    virtual bool IsRoot() = 0;
};

// An element filed in a folder: its name and its folder path from the root
// ("配件\A\B").
struct IInFolderElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{7513CF13-D848-4307-8855-01B6B86A896C}");
    virtual QString GetName() = 0;
    virtual QString GetPath() = 0;
};

// Carried by a folder that may never be deleted, whatever it holds. No folder
// class of the database layer carries it; a kind marks its root with it.
struct IRootPathFolder : IInterface {
    ZELVO_INTERFACE(IInterface, "{56E8B2BB-2E84-4E46-80FB-EEE98EA2536A}");
};

// The contract of a basic-data folder over its folder table (IID, PathIID,
// FolderName, Comments, EstablishTime). The statements take every value as a
// literal of the book's connection; the table name is the kind's constant.
// The element and sub-folder makers belong to each kind.
struct ISqlPathFolder : ISqlElement {
    ZELVO_INTERFACE(ISqlElement, "{B8702660-D900-4BB2-A651-4195268E9352}");
    virtual QString GetInsertSQL() = 0;
    virtual QString GetSelectSQL() = 0;
    virtual QString GetDeleteSQL() = 0;
    virtual QString GetRenameSQL(const QString& newName) = 0;
    virtual QString GetNewSubFolderSQL(const TGUID& newID, const QString& newName) = 0;
    // A row of the folder select, column i at position i; 0.
    virtual int SetFieldValues(const QList<Variant>& row) = 0;
    virtual QString GetFolderName() = 0;
    virtual void SetFolderName(const QString& name) = 0;
    // The folder's documents: one list element per result row, one element
    // read by its IID (null when there is none), a new element filed in this
    // folder (null when the kind makes none), the list and count statements
    // (a count shorter than 16 characters counts as none) and the kind's name.
    virtual ComPtr<IInterface> ElementFromRow(const QList<Variant>& row) = 0;
    virtual ComPtr<IInterface> LoadElement(const TGUID& id) = 0;
    virtual ComPtr<IInterface> NewElement() = 0;
    virtual QString GetElementCountSQL() = 0;
    virtual QString GetElementsSQL() = 0;
    virtual QString GetElementKindCaption() = 0;
    // The folder's sub-folders: one folder per result row, a folder of the
    // kind found by its IID (null when there is none), the list statement.
    virtual ComPtr<IInterface> SubFolderFromRow(const QList<Variant>& row) = 0;
    virtual ComPtr<IInterface> FindFolder(const TGUID& id) = 0;
    virtual QString GetSubFoldersSQL() = 0;
    virtual QString GetFolderKindCaption() = 0;
};
