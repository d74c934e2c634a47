#pragma once

// The folder class over one kind's folder table (EWareFolder,
// ECustFolder...): the folder's own statements, its parent, the right
// numbers of its commands and the items and folders parts of object paths.
// What depends on the element kind (which records a folder lists, how rows
// become records and sub-folders, how a folder is found) belongs to each
// kind's subclass.

#include "data/DBPathFolder.h"
#include "interfaces/FolderInterfaces.h"

class TSpecificDBPathFolder : public Implements<TDBPathFolder, IPathFolder, ISqlPathFolder, IAuthorityAble> {
public:
    // table: the kind's folder table, a constant of the kind's code (it is
    // written into the statements as it stands).
    explicit TSpecificDBPathFolder(const QString& table);

    // IAuthorityAble only for a folder whose kind names a right group.
    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    TGUID GetID() override { return TDBPathFolder::GetID(); }
    QString GetCaption() override { return TDBPathFolder::GetCaption(); }
    QString GetDescription() override { return TDBPathFolder::GetDescription(); }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }

    QString GetTable() const { return m_table; }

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

    // The kind's part.
    QString GetElementCountSQL() override { return {}; }
    QString GetElementsSQL() override = 0;
    ComPtr<IInterface> LoadElement(const TGUID& id) override = 0;
    ComPtr<IInterface> ElementFromRow(const QList<Variant>& row) override = 0;
    // A new record filed in this folder; null here.
    ComPtr<IInterface> NewElement() override { return nullptr; }
    QString GetElementKindCaption() override = 0;
    QString GetSubFoldersSQL() override = 0;
    ComPtr<IInterface> FindFolder(const TGUID& id) override = 0;
    ComPtr<IInterface> SubFolderFromRow(const QList<Variant>& row) override = 0;
    QString GetFolderKindCaption() override { return QStringLiteral("文件夹"); }

    // IAuthorityAble: operation code 1 -> right 0, 2 -> 1, 9 -> 2, 15 -> 3,
    // any other -1 (never held). The right group is the kind's; null here
    // (the folder is then not guarded).
    int GetRightIndex(uint8_t operationCode) override;
    TGUID GetAuthorityIID() override { return {}; }

    // Path resolution of the kinds' managers (ISyntax): "items[{GUID}]"
    // loads a record, "folders[{GUID}]" finds a folder, without regard to
    // case; anything else gives null. Stamps the last-use tick.
    ComPtr<IInterface> LoadFromText(const QString& part);
    uint32_t GetLastUseTick() const { return m_lastUseTick; }

protected:
    // GUIDs and texts as literals of the book's connection (Exception when
    // the folder is not bound to a book).
    QString GuidSQL(const TGUID& id);
    QString StrSQL(const QString& text);

private:
    QString m_table;
    ComPtr<IPathFolder> m_parent;
    uint32_t m_lastUseTick = 0;
};
