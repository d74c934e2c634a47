#pragma once

// The folder class of every basic-data folder tree (EWareFolder,
// ECustFolder...): the folder's own statements over the kind's folder table,
// its parent, the right numbers of its commands, the items and folders parts
// of object paths, and what depends on the element kind (which records a
// folder lists, how rows become records and sub-folders, how a folder is
// found) read from the kind's description. A kind needs no folder class of
// its own; one whose folders do more derives from this one.

#include "data/BaseElementKind.h"
#include "data/DBPathFolder.h"
#include "interfaces/FolderInterfaces.h"

class TSpecificDBPathFolder : public Implements<TDBPathFolder, IPathFolder, ISqlPathFolder, IAuthorityAble> {
public:
    // kind: the records filed in the folders and their folder table; it
    // must outlive the folder.
    explicit TSpecificDBPathFolder(const TBaseElementKind* kind);
    ZELVO_CLASS(TSpecificDBPathFolder)

    // IAuthorityAble only for a folder whose kind names a right group.
    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    TGUID GetID() override { return TDBPathFolder::GetID(); }
    QString GetCaption() override { return TDBPathFolder::GetCaption(); }
    QString GetDescription() override { return TDBPathFolder::GetDescription(); }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }

    const TBaseElementKind* Kind() const { return m_kind; }
    QString GetTable() const { return m_kind->FolderTable; }

    // IPathFolder. The parent is kept while its ID is PathIID, else found
    // again (FindFolder); a root asks FindFolder of the null GUID.
    ComPtr<IPathFolder> GetParentFolder() override;
    bool IsRoot() override { return GetPathIID().isNull(); }

    // Unbinding also lets the cached parent go.
    void SetAccountBook(ISqlAccountBookElement* book) override;

    // ISqlElement
    void SetID(const TGUID& id) override { TDBPathFolder::SetID(id); }
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override { return TDBPathFolder::GetAccountBookSyntax(); }

    // ISqlPathFolder: the folder's statements over the table.
    QString GetInsertSQL() override;
    QString GetSelectSQL() override;
    QString GetDeleteSQL() override;
    QString GetRenameSQL(const QString& newName) override;
    QString GetNewSubFolderSQL(const TGUID& newID, const QString& newName) override;
    int SetFieldValues(const QList<Variant>& row) override { return TDBPathFolder::SetFieldValues(row); }
    QString GetFolderName() override { return TDBPathFolder::GetFolderName(); }
    void SetFolderName(const QString& name) override { TDBPathFolder::SetFolderName(name); }

    // The kind's part, from its description: the records filed in this
    // folder (the kind's columns, in the kind's order), one record by ID,
    // a record from a row (marked loaded), a new record filed here.
    QString GetElementCountSQL() override;
    QString GetElementsSQL() override;
    ComPtr<IInterface> LoadElement(const TGUID& id) override;
    ComPtr<IInterface> ElementFromRow(const QList<Variant>& row) override;
    ComPtr<IInterface> NewElement() override;
    QString GetElementKindCaption() override { return m_kind->TypeCaption; }
    // The sub-folders by name; a folder of the kind by ID (null for the
    // null GUID or a missing row); a sub-folder from a row (marked loaded).
    QString GetSubFoldersSQL() override;
    ComPtr<IInterface> FindFolder(const TGUID& id) override;
    ComPtr<IInterface> SubFolderFromRow(const QList<Variant>& row) override;
    QString GetFolderKindCaption() override { return QStringLiteral("文件夹"); }

    // IAuthorityAble: operation code 1 -> right 0, 2 -> 1, 9 -> 2, 15 -> 3,
    // any other -1 (never held); the kind's right group.
    int GetRightIndex(uint8_t operationCode) override;
    TGUID GetAuthorityIID() override { return m_kind->AuthorityIID; }

    // Path resolution of the kinds' managers (ISyntax): "items[{GUID}]"
    // loads a record, "folders[{GUID}]" finds a folder, without regard to
    // case; anything else gives null. Stamps the last-use tick.
    ComPtr<IInterface> LoadFromText(const QString& part);
    uint32_t GetLastUseTick() const { return m_lastUseTick; }

protected:
    // A folder object of the same kind and class, not bound (FindFolder and
    // SubFolderFromRow bind and fill it).
    virtual ComPtr<TSpecificDBPathFolder> NewFolder();
    // GUIDs and texts as literals of the book's connection (Exception when
    // the folder is not bound to a book).
    QString GuidSQL(const TGUID& id);
    QString StrSQL(const QString& text);

private:
    // A record of the kind bound to the folder's book.
    ComPtr<TDBBaseElement> boundElement();

    const TBaseElementKind* m_kind;
    ComPtr<IPathFolder> m_parent;
    uint32_t m_lastUseTick = 0;
};
