#pragma once

// The operation objects of a basic-data folder (a TDBPathFolder answering
// ISqlPathFolder): loading the folder's own row, rename, the delete of the
// folder with everything in it, its two child lists and its columns
// (TSQLPathFolderOP); its name and path from the root (TPathFolderOp).
//
// Every folder command asks the user's right on the tree first when the
// folder is guarded (IAuthorityAble): rename with operation code 2, delete
// with 9, a new sub-folder or document with 1. A delete of a folder with
// contents is checked completely before anything is deleted (every
// document and sub-folder, their rights included) and then runs as one
// transaction, so it never stops half-way; a record another user filed in
// one of the folders meanwhile makes the transaction fail, so no record is
// left without its folder.

#include <functional>
#include <memory>

#include <QString>

#include "core/UniqueElement.h"
#include "interfaces/FolderInterfaces.h"
#include "data/opclass/RightsGate.h"
#include "interfaces/ListInterfaces.h"

class TSqlPathFolderChildFolderOP;
class TSqlPathFolderChildDocumentOP;

// Operation codes of the folder commands (IAuthorityAble::GetRightIndex).
inline constexpr uint8_t kFolderNewCode = 1;
inline constexpr uint8_t kFolderRenameCode = 2;
inline constexpr uint8_t kFolderDeleteCode = 9;
// The code a basic-data record's delete command is guarded with: its
// delete right (删除), as the record's own delete asks.
inline constexpr uint8_t kDocumentDeleteCode = 9;

// The folder-name input box ("文件夹名称", "请输入新的文件夹名称"); value
// comes prefilled and takes the text entered. False when cancelled. Tests
// put a scripted prompt in place of the dialog.
using TFolderNamePrompt = std::function<bool(const QString& caption, const QString& prompt, QString& value)>;
TFolderNamePrompt SetFolderNamePrompt(TFolderNamePrompt prompt);
bool AskFolderName(QString& name);

// Takes element out of every container that lists it (IInnerELement), from
// the last to the first: folders and child lists drop it from their lists,
// cellsets drop its row and the cell views bound to them follow.
void DropFromContainers(IInterface* element);

// IDelAble and IFolder each have a Delete(Silent) with another meaning (the
// folder with its contents, the folder's own row); these give each its own
// name in the class.
struct TFolderDelAbleAnswer : IDelAble {
    int Delete(bool silent) final { return DeleteWithContents(silent); }
    virtual int DeleteWithContents(bool silent) = 0;
};
struct TFolderAnswer : IFolder {
    int Delete(bool silent) final { return DeleteFolderRow(silent); }
    virtual int DeleteFolderRow(bool silent) = 0;
};

// Aggregated by a folder, which must answer ISqlPathFolder
// (EAssertionFailed "不支持ISQLPathFolder").
class TSQLPathFolderOP
    : public Implements<TAggregatedUniqueElement, ISynchronizationAble, TFolderDelAbleAnswer, TFolderAnswer> {
public:
    explicit TSQLPathFolderOP(IInterface* controller);
    ~TSQLPathFolderOP() override;
    ZELVO_CLASS(TSQLPathFolderOP)

    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }

    // ISynchronizationAble: direction 0 reads the folder's row (0 read, 1
    // no row, E_FAIL failed; 0 without an account book); the loaded flag.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loaded; }
    void SetSynchronized(int value) override { m_loaded = value; }
    bool NeedsRefresh() override { return false; }

    // IDelAble. CanDelete reads the child lists when needed and asks every
    // document and sub-folder, recursively; a refusal reads as a path
    // ("Top->Sub->reason"). Delete: the check, one confirmation, then the
    // folder, its sub-folders and their documents in one transaction.
    bool CanDelete(QString& reason) override;
    int DeleteWithContents(bool silent) override;

    // IFolder
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override;
    ComPtr<IFolder> GetParentFolder() override;
    ComPtr<ISynchronizationAble> GetSynchronization() override { return ComPtr<ISynchronizationAble>(this); }
    // The rename statement; the folder takes the new name when it ran.
    int Rename(const QString& newName) override;
    int RenameWithPrompt() override;
    // The folder's own row, only when both child lists are empty.
    int DeleteFolderRow(bool silent) override;
    ComPtr<IFolderChildCollection> GetSubFolders() override;
    ComPtr<IFolderChildCollection> GetDocuments() override;
    int GetColumnCount() override { return 5; }
    QString GetColumnCaption(int col) override;
    Variant GetColumnValue(int col) override;
    int GetColumnImageIndex(int col) override { return col >= 0 && col <= 3 ? 0 : -1; }

    // 0 when the user may run the command of operationCode on this folder;
    // otherwise 1, after the no-right message (with operationWord) unless
    // silent.
    int CheckRight(uint8_t operationCode, const QString& operationWord, bool silent);

    TSqlPathFolderChildFolderOP* SubFolderList();
    TSqlPathFolderChildDocumentOP* DocumentList();

private:
    ComPtr<ISqlPathFolder> folder();
    // Loads both child lists when needed; 0 when both are loaded.
    int loadChildren();
    // The statements that delete this folder's tree, the deepest first, and
    // the elements they delete (documents, then folders); false with a
    // reason when a document gives no statement.
    bool collectTree(QStringList& statements, QList<ComPtr<IInterface>>& documents,
                     QList<ComPtr<IInterface>>& folders, QString& reason);
    // Statements that make the delete batch fail when a folder still holds
    // a record after it (filed by another user since the folder was read),
    // and the test whether one does.
    QStringList EmptyGuards(const QList<ComPtr<IInterface>>& folders);
    bool RecordsLeft(const QList<ComPtr<IInterface>>& folders);

    std::unique_ptr<TSqlPathFolderChildFolderOP> m_subFolders;
    std::unique_ptr<TSqlPathFolderChildDocumentOP> m_documents;
    int m_loaded = 0;
};

// Aggregated by a folder answering IPathFolder.
class TPathFolderOp : public Implements<TAggregatedUniqueElement, IInFolderElement> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TPathFolderOp)

    // The folder's caption.
    QString GetName() override;
    // The captions from the root down to the folder, joined by "\"; empty
    // for a controller without IPathFolder.
    QString GetPath() override;
};
