/*
 * Carries out what a database folder can do: read its own row, rename itself, delete itself alone
 * or with everything below it, and give its column values and its path. TSQLPathFolderOP works on
 * its controller through ISqlPathFolder, which supplies the SQL, and owns two child lists made on
 * first use. Both deletes read those lists first, run the SQL as one batch with guards behind it,
 * and take objects out of lists and views only once the batch has returned S_OK. TPathFolderOp
 * reads no rows itself: it builds the path text by following parent folders.
 */
#include "data/opclass/PathFolderOP.h"

#include <QApplication>
#include <QInputDialog>
#include <QSet>

#include "framework/opclass/NoRightOp.h"
#include "data/opclass/RightsGate.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "data/DBPathFolder.h"
#include "data/opclass/FolderChildCollections.h"
#include "data/opclass/SqlOp.h"
#include "framework/opclass/CollectionRoutines.h"
#include "platform/MsgBox.h"

namespace {

const QString kNameCaption = QStringLiteral("文件夹名称");
const QString kNamePrompt = QStringLiteral("请输入新的文件夹名称");
const QString kRootText = QStringLiteral("根目录不能删除");
const QString kNotEmptyText = QStringLiteral("%s%s不为空");
const QString kDeleteHintCaption = QStringLiteral("删除%s提示");
const QString kConfirmCaption = QStringLiteral("确认%s删除");
const QString kConfirmRowText = QStringLiteral("确认删除%s%s\r\n警告:该删除操作将不可恢复!");
const QString kConfirmTreeText = QStringLiteral("确认删除%s");
const QString kCannotDeleteText = QStringLiteral("无法删除 %s :%s\r\n\r\n%s");
const QString kCheckContentsHint = QStringLiteral("请检查文件夹中内容是否可删除");
// Nests once per level: a refusal R inside folder B inside folder A reads "A->B->R".
const QString kPathReason = QStringLiteral("%s->%s");
// Refusals of the complete check beyond the items' own reasons.
const QString kNoDeleteRightReason = QStringLiteral("没有权限进行删除操作");
const QString kItemNotDeletable = QStringLiteral("%s%s不能删除");
const QString kUnreadReason = QStringLiteral("无法读取%s%s的内容");

// While this is set, AskFolderName calls it and opens no dialog.
TFolderNamePrompt g_namePrompt;

// An element that does not answer IElement gives an empty text, so message building needs no check
// of its own.
QString captionOf(IInterface* element)
{
    ComPtr<IElement> e = query<IElement>(element);
    return e ? e->GetCaption() : QString();
}
QString typeCaptionOf(IInterface* element)
{
    ComPtr<IElement> e = query<IElement>(element);
    return e ? e->GetTypeCaption() : QString();
}

// A copy of a list's items, so that deleting or dropping items on the way
// does not disturb the walk.
QList<ComPtr<IInterface>> snapshot(IInterfaceList* list)
{
    QList<ComPtr<IInterface>> items;
    // The list is tested on each pass before Count, so a null list gives an empty copy.
    for (int i = 0; list && i < list->Count(); ++i) items << list->Get(i);
    return items;
}
// Gives the items the list holds at this moment and starts no read; a caller that needs the real
// contents runs loadChildren beforehand.
QList<ComPtr<IInterface>> childrenOf(IFolderChildCollection* list)
{
    return list ? snapshot(list->GetItems().get()) : QList<ComPtr<IInterface>>{};
}

// Takes out at most one entry, the last that is the same object as the element. A null list is
// left alone because the index then starts at -1.
void removeFromList(IInterfaceList* list, IInterface* element)
{
    for (int i = list ? list->Count() - 1 : -1; i >= 0; --i) {
        if (SameIdentity(list->Get(i).get(), element)) {
            list->Delete(i);
            return;
        }
    }
}

// Why one child stops the delete of its folder; empty when it may go.
QString childRefusal(IInterface* child, bool isFolder)
{
    // A child that offers no delete operation blocks the whole delete, since its row could not be
    // removed along with the folder.
    ComPtr<IDelAble> del = query<IDelAble>(child);
    if (!del) return Format(kItemNotDeletable, {typeCaptionOf(child), captionOf(child)});
    QString reason;
    // Where the child is a folder served by TSQLPathFolderOP, this call runs that folder's own
    // CanDelete, which reads and checks the level below. A refusal without a reason gets the
    // general text, because the caller takes an empty result as consent.
    if (!del->CanDelete(reason)) return reason.isEmpty() ? Format(kItemNotDeletable, {typeCaptionOf(child), captionOf(child)}) : reason;
    // A record's own delete test knows nothing of rights: its delete
    // command asks them, and the tree is deleted without that command.
    if (!isFolder && !HoldsRight(child, kDocumentDeleteCode)) return kNoDeleteRightReason;
    return {};
}

}  // namespace

// Returns the prompt that was in force, so that the caller can put it back afterwards.
TFolderNamePrompt SetFolderNamePrompt(TFolderNamePrompt prompt) { return std::exchange(g_namePrompt, std::move(prompt)); }

// On entry the name is the proposal shown to the user. With the dialog it is overwritten only when
// the user confirms; after a cancel it still holds the proposal.
bool AskFolderName(QString& name)
{
    if (g_namePrompt) return g_namePrompt(kNameCaption, kNamePrompt, name);
    bool ok = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), kNameCaption, kNamePrompt, QLineEdit::Normal, name, &ok);
    if (ok) name = answer;
    return ok;
}

void DropFromContainers(IInterface* element)
{
    // The containers may hold the last references to the element; this one keeps it alive until
    // the walk is over.
    ComPtr<IInterface> keep(element);
    ComPtr<IInnerELement> inner = query<IInnerELement>(element);
    if (!inner) return;
    // Walked as a copy, because leaving a container can change the element's own list of parents.
    const QList<ComPtr<IInterface>> containers = snapshot(inner->GetParents().get());
    // RemoveItems takes a list, so the element is wrapped in a list of one that serves every
    // container.
    ComPtr<IInterfaceList> one = NewInterfaceList();
    one->Add(element);
    for (int i = int(containers.size()) - 1; i >= 0; --i) {
        IInterface* container = containers[i].get();
        // A container may be several of these at once; each part does its share.
        if (ComPtr<IFolder> folder = query<IFolder>(container)) {
            if (ComPtr<IFolderChildCollection> list = folder->GetSubFolders()) list->RemoveItems(one.get());
            if (ComPtr<IFolderChildCollection> list = folder->GetDocuments()) list->RemoveItems(one.get());
        }
        if (ComPtr<IFolderChildCollection> list = query<IFolderChildCollection>(container)) list->RemoveItems(one.get());
        if (ComPtr<ICellSet> cellset = query<ICellSet>(container)) removeFromList(cellset->GetItems().get(), element);
        // Comes after the removals above, so that the views count the items without the element.
        if (ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(container)) {
            const QList<ComPtr<IInterface>> sinks = snapshot(point->GetSinks().get());
            for (const ComPtr<IInterface>& sink : sinks)
                if (ComPtr<ICellView> view = query<ICellView>(sink)) view->SyncItemCount();
        }
    }
}

// --- TSQLPathFolderOP ---------------------------------------------------------------

TSQLPathFolderOP::TSQLPathFolderOP(IInterface* controller) : Implements(controller)
{
    // Later code calls through folder() without a null test and relies on this check.
    if (!Supports<ISqlPathFolder>(controller))
        throw EAssertionFailed(QStringLiteral("不支持ISQLPathFolder (Ado.PathFolderOP)"));
}

// Defined here, where FolderChildCollections.h is included, because destroying the owned child
// lists needs their complete types.
TSQLPathFolderOP::~TSQLPathFolderOP() = default;

ComPtr<ISqlPathFolder> TSQLPathFolderOP::folder() { return query<ISqlPathFolder>(Controller()); }

QString TSQLPathFolderOP::GetCaption() { return captionOf(Controller()); }
QString TSQLPathFolderOP::GetDescription()
{
    ComPtr<IElement> e = query<IElement>(Controller());
    return e ? e->GetDescription() : QString();
}
QString TSQLPathFolderOP::GetTypeCaption() { return typeCaptionOf(Controller()); }

// Null when the controller is no IPathFolder.
ComPtr<IFolder> TSQLPathFolderOP::GetParentFolder()
{
    ComPtr<IPathFolder> path = query<IPathFolder>(Controller());
    return path ? query<IFolder>(path->GetParentFolder()) : nullptr;
}

// Made on first use and given this object as its owner. Until then m_subFolders is null, which
// GetColumnValue takes as a count of 0.
TSqlPathFolderChildFolderOP* TSQLPathFolderOP::SubFolderList()
{
    if (!m_subFolders) m_subFolders = std::make_unique<TSqlPathFolderChildFolderOP>(Controller(), this);
    return m_subFolders.get();
}

TSqlPathFolderChildDocumentOP* TSQLPathFolderOP::DocumentList()
{
    if (!m_documents) m_documents = std::make_unique<TSqlPathFolderChildDocumentOP>(Controller(), this);
    return m_documents.get();
}

ComPtr<IFolderChildCollection> TSQLPathFolderOP::GetSubFolders()
{
    return ComPtr<IFolderChildCollection>(static_cast<IFolderChildCollection*>(SubFolderList()));
}

ComPtr<IFolderChildCollection> TSQLPathFolderOP::GetDocuments()
{
    return ComPtr<IFolderChildCollection>(static_cast<IFolderChildCollection*>(DocumentList()));
}

// Returns 0 when the right is held and 1 when it is not, the reverse of a bool. The operation word
// only goes into the message, which a silent call leaves out.
int TSQLPathFolderOP::CheckRight(uint8_t operationCode, const QString& operationWord, bool silent)
{
    if (HoldsRight(Controller(), operationCode)) return 0;
    if (!silent) ShowNoRight(this, operationWord);
    return 1;
}

// --- loading ----------------------------------------------------------------------

int TSQLPathFolderOP::Synchronize(int direction, IProgressTaskCallback*)
{
    // Only direction 0 is handled; for any other the folder is left untouched and 1 is returned.
    if (direction != 0) return 1;
    try {
        // Without an account book syntax nothing is read and the call still reports 0, but
        // m_loaded keeps its value.
        if (!Supports<IAccountBookSyntax>(Controller())) return 0;
        ComPtr<ISqlPathFolder> f = folder();
        // A kind's manager is no row of the folder table: there is nothing of
        // its own to read, and its lists still show.
        if (auto* root = dynamic_cast<TDBPathFolder*>(f.get()); root && !root->HasOwnRow()) {
            m_loaded = 1;
            return 0;
        }
        ComPtr<ISqlAdoConn> conn = query<ISqlAdoConn>(sqlop::DataConnOf(Controller()));
        if (!conn) return E_FAIL;
        // The row's values go straight into the folder. A result other than 0 is handed to the
        // caller and leaves m_loaded as it was.
        const HRESULT r = conn->ReadFirstRowResult(f->GetSelectSQL(), [&](const TFields& fields) {
            f->SetFieldValues(fields.values());
            return true;
        });
        if (r == 0) m_loaded = 1;
        return r;
    } catch (const Exception&) {
        return E_FAIL;
    }
}

// Both lists are tried even if the first fails, and the first failure is reported: 0 and E_FAIL
// give E_FAIL. Only 0 means that an empty list really stands for an empty folder, which both
// deletes depend on.
int TSQLPathFolderOP::loadChildren()
{
    const int r1 = SynchronizeIfNeeded(static_cast<ICollection*>(SubFolderList()), nullptr);
    const int r2 = SynchronizeIfNeeded(static_cast<ICollection*>(DocumentList()), nullptr);
    return r1 != 0 ? r1 : r2;
}

// --- rename -----------------------------------------------------------------------

int TSQLPathFolderOP::Rename(const QString& newName)
{
    try {
        // Asked here as well as in RenameWithPrompt, because Rename can be called directly with a
        // name.
        if (CheckRight(kFolderRenameCode, QStringLiteral("重命名文件夹"), false) != 0) return 1;
        ComPtr<ISqlPathFolder> f = folder();
        ComPtr<ISqlDataConn> conn = sqlop::DataConnOf(Controller());
        if (!conn) return E_FAIL;
        const HRESULT r = conn->ExecuteTrans(f->GetRenameSQL(newName));
        // A name the table did not take is not shown: the views would show
        // a folder that does not exist under that name.
        if (r == S_OK) f->SetFolderName(newName);
        return r;
    } catch (const Exception&) {
        return E_FAIL;
    }
}

int TSQLPathFolderOP::RenameWithPrompt()
{
    // Checked before the prompt, so that a user without the right is not asked for a name that
    // would then be refused.
    if (CheckRight(kFolderRenameCode, QStringLiteral("重命名文件夹"), false) != 0) return 1;
    QString name = folder()->GetFolderName();
    if (!AskFolderName(name)) return 1;
    return Rename(name);
}

// --- delete -----------------------------------------------------------------------

bool TSQLPathFolderOP::CanDelete(QString& reason)
{
    // The root and rights tests come before loadChildren because they can refuse without reading
    // the contents from the database.
    reason.clear();
    IInterface* self = Controller();
    ComPtr<IPathFolder> path = query<IPathFolder>(self);
    // The root stands for the whole tree (a kind's manager): deleting it
    // would delete every folder and record of the kind.
    if (Supports<IRootPathFolder>(self) || (path && path->IsRoot())) {
        reason = kRootText;
        return false;
    }
    if (!HoldsRight(self, kFolderDeleteCode)) {
        reason = kNoDeleteRightReason;
        return false;
    }
    // An unread list would look empty and let the folder pass, so a failed read counts as a
    // refusal.
    if (loadChildren() != 0) {
        reason = Format(kUnreadReason, {GetTypeCaption(), GetCaption()});
        return false;
    }
    // Stops at the first refusal and puts this folder's caption in front of it, so the reason
    // grows into a path as it passes up through the parents.
    auto check = [&](const QList<ComPtr<IInterface>>& items, bool folders) {
        for (const ComPtr<IInterface>& item : items) {
            const QString refusal = childRefusal(item.get(), folders);
            if (!refusal.isEmpty()) {
                reason = Format(kPathReason, {GetCaption(), refusal});
                return false;
            }
        }
        return true;
    };
    // Documents are checked first; if one refuses, the sub-folders are not looked at.
    return check(childrenOf(DocumentList()), false) && check(childrenOf(SubFolderList()), true);
}

// Gathers the delete statements of the tree without running them, contents before their folder.
// For folder A with record d1 and sub-folder B holding d2, the statements are those of d1, d2, B,
// A, and folders becomes B, A. It reads nothing itself, so CanDelete must have loaded the lists
// before. On false the three lists may be partly filled and must be dropped.
bool TSQLPathFolderOP::collectTree(QStringList& statements, QList<ComPtr<IInterface>>& documents,
                                   QList<ComPtr<IInterface>>& folders, QString& reason)
{
    for (const ComPtr<IInterface>& doc : childrenOf(DocumentList())) {
        ComPtr<ISqlBaseElement> record = query<ISqlBaseElement>(doc);
        const QString sql = record ? record->GetDeleteSQL() : QString();
        // Skipping a record without a delete statement would leave its row behind while the
        // folder's row goes, so the whole delete is refused.
        if (sql.trimmed().isEmpty()) {
            reason = Format(kPathReason, {GetCaption(), Format(kItemNotDeletable, {typeCaptionOf(doc.get()), captionOf(doc.get())})});
            return false;
        }
        statements << sql;
        documents << doc;
    }
    for (const ComPtr<IInterface>& sub : childrenOf(SubFolderList())) {
        ComPtr<IFolder> subFolder = query<IFolder>(sub);
        // Every sub-folder of this tree is a folder of this kind, served by
        // this same operation.
        auto* op = dynamic_cast<TSQLPathFolderOP*>(subFolder.get());
        QString subReason;
        // The null test must come first: op is null for a sub-folder of another class, and the
        // line below then chooses the general text over subReason.
        if (!op || !op->collectTree(statements, documents, folders, subReason)) {
            reason = Format(kPathReason, {GetCaption(), op ? subReason : Format(kItemNotDeletable, {typeCaptionOf(sub.get()), captionOf(sub.get())})});
            return false;
        }
    }
    // The folder's own row goes last, after everything filed in it.
    statements << folder()->GetDeleteSQL();
    folders << ComPtr<IInterface>(Controller());
    return true;
}

// Builds one guard per folder, to be placed behind the delete statements so that it counts what
// they left. With no records left the probe gives 1-0 = 1 and passes; with two left it gives 1-2 =
// -1 and the batch fails.
QStringList TSQLPathFolderOP::EmptyGuards(const QList<ComPtr<IInterface>>& folders)
{
    QStringList guards;
    for (const ComPtr<IInterface>& f : folders) {
        ComPtr<ISqlPathFolder> sqlFolder = query<ISqlPathFolder>(f);
        // Trimmed and stripped of closing semicolons because the statement is put in brackets
        // inside another select.
        QString count = sqlFolder ? sqlFolder->GetElementCountSQL().trimmed() : QString();
        while (count.endsWith(QLatin1Char(';'))) count.chop(1);
        // The guard passes when its probe counts 1: here when no record is
        // left in the folder once the batch deleted the ones read.
        if (count.size() >= 16) guards << sqlop::UnchangedGuardSQL(Format(QStringLiteral("select 1-(%s)"), {count}));
    }
    return guards;
}

// Called after a failed batch to find out whether newly filed records were the cause. As the
// failed batch left the rows in place, the records read earlier are still counted: 3 read and 4
// counted means one has been added, while 3 and 3 points to another cause and gives false.
bool TSQLPathFolderOP::RecordsLeft(const QList<ComPtr<IInterface>>& folders)
{
    ComPtr<ISqlDataConn> conn = sqlop::DataConnOf(Controller());
    for (const ComPtr<IInterface>& f : folders) {
        ComPtr<ISqlPathFolder> sqlFolder = query<ISqlPathFolder>(f);
        const QString count = sqlFolder ? sqlFolder->GetElementCountSQL() : QString();
        if (!conn || count.size() < 16) continue;
        // More records than were read: one was filed since.
        ComPtr<IFolder> asFolder = query<IFolder>(f);
        ComPtr<IFolderChildCollection> documents = asFolder ? asFolder->GetDocuments() : nullptr;
        const int read = documents ? documents->GetItems()->Count() : 0;
        Variant value;
        // A count that fails or is not numeric proves nothing, so the search goes on with the next
        // folder.
        if (conn->TryQueryValue(count, value) == S_OK && value.isNumeric() && value.toInt64() > read) return true;
    }
    return false;
}

int TSQLPathFolderOP::DeleteWithContents(bool silent)
{
    try {
        // Dropping the folder from its containers at the end may release the last other reference
        // to the controller, while this method still works on it.
        ComPtr<IInterface> keep(Controller());
        const QString caption = GetCaption();
        const QString hintCaption = Format(kDeleteHintCaption, {GetTypeCaption()});
        QString reason;
        // Besides testing, this reads the child lists that collectTree walks further down, so the
        // two must stay in this order.
        if (!CanDelete(reason))
            return sqlop::Refuse(silent, Format(kCannotDeleteText, {caption, reason, kCheckContentsHint}), hintCaption,
                                 MB_ICONSTOP);
        // A silent call is not asked and goes straight on; any answer but yes ends with 1 and
        // nothing changed.
        if (!silent && sqlop::ShowMessage(Format(kConfirmTreeText, {caption}), Format(kConfirmCaption, {GetTypeCaption()}),
                                          MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 1;
        QStringList statements;
        QList<ComPtr<IInterface>> documents;
        QList<ComPtr<IInterface>> folders;
        if (!collectTree(statements, documents, folders, reason))
            return sqlop::Refuse(silent, Format(kCannotDeleteText, {caption, reason, kCheckContentsHint}), hintCaption,
                                 MB_ICONSTOP);
        // One transaction: a failure anywhere leaves every row in place. A
        // record another user filed in one of the folders meanwhile makes it
        // fail too, so that no record is left without its folder.
        const HRESULT r = sqlop::RunBatch(sqlop::DataConnOf(Controller()).get(), statements + EmptyGuards(folders));
        if (r != S_OK) {
            // Tells a changed folder from other failures, so the user hears about the change only
            // when the counts show it; otherwise the batch's own result is returned.
            if (RecordsLeft(folders))
                return sqlop::RefuseChanged(silent);
            return r;
        }
        // The objects are touched only now that the rows are gone; after a failed batch they keep
        // their status and stay in their lists.
        for (const ComPtr<IInterface>& doc : documents) {
            if (ComPtr<ISqlBaseElement> record = query<ISqlBaseElement>(doc)) record->SetStatus(-2);
            DropFromContainers(doc.get());
        }
        // Follows the order of collectTree: sub-folders leave before the folder that holds them,
        // and this folder leaves last.
        for (const ComPtr<IInterface>& f : folders) DropFromContainers(f.get());
        return 0;
    } catch (const Exception&) {
        return E_FAIL;
    }
}

// Deletes the folder only when it is empty. Returns 0 when done, 1 when the right is missing or
// the user declines, and otherwise the result of the refusal, the read or the batch.
int TSQLPathFolderOP::DeleteFolderRow(bool silent)
{
    try {
        IInterface* self = Controller();
        ComPtr<IInterface> keep(self);
        const QString hintCaption = Format(kDeleteHintCaption, {GetTypeCaption()});
        if (CheckRight(kFolderDeleteCode, QStringLiteral("删除文件夹"), silent) != 0) return 1;
        ComPtr<IPathFolder> path = query<IPathFolder>(self);
        if (Supports<IRootPathFolder>(self) || (path && path->IsRoot()))
            return sqlop::Refuse(silent, kRootText, hintCaption, MB_ICONINFORMATION);
        // Emptiness is known only from read lists: a folder whose contents
        // cannot be read is not deleted.
        const int loaded = loadChildren();
        if (loaded != 0) return loaded;
        // Sub-folders count as contents too: no records and one sub-folder give 1, which is
        // refused.
        const int held = SubFolderList()->GetItems()->Count() + DocumentList()->GetItems()->Count();
        if (held > 0)
            return sqlop::Refuse(silent, Format(kNotEmptyText, {GetTypeCaption(), GetCaption()}), hintCaption,
                                 MB_ICONINFORMATION);
        if (!sqlop::Confirmed(silent, Format(kConfirmRowText, {GetTypeCaption(), GetCaption()}),
                              Format(kConfirmCaption, {GetTypeCaption()})))
            return 1;
        ComPtr<ISqlDataConn> conn = sqlop::DataConnOf(self);
        if (!conn) return E_FAIL;
        // A list of one, so that EmptyGuards and RecordsLeft serve this delete as well. Both child
        // lists were found empty above, so any record counted now was filed since.
        const QList<ComPtr<IInterface>> me{keep};
        const HRESULT r = sqlop::RunBatch(conn.get(), QStringList{folder()->GetDeleteSQL()} + EmptyGuards(me));
        if (r != S_OK) {
            if (RecordsLeft(me))
                return sqlop::RefuseChanged(silent);
            return r;
        }
        DropFromContainers(self);
        return 0;
    } catch (const Exception&) {
        return E_FAIL;
    }
}

// --- columns ----------------------------------------------------------------------

QString TSQLPathFolderOP::GetColumnCaption(int col)
{
    switch (col) {
    case 0: return QStringLiteral("名称");
    case 1: return QStringLiteral("类型");
    case 2: return QStringLiteral("子文件夹");
    // The caption depends on the kind of record the folder holds, so it is put together on each
    // call.
    case 3: return Format(QStringLiteral("子%s"), {folder()->GetElementKindCaption()});
    case 4: return QStringLiteral("路径");
    default: return {};
    }
}

Variant TSQLPathFolderOP::GetColumnValue(int col)
{
    // The lists as they stand: showing a folder's row does not read its contents.
    auto countOf = [](ICollection* list) {
        ComPtr<IInterfaceList> items = list ? list->GetItems() : nullptr;
        return items ? items->Count() : 0;
    };
    switch (col) {
    case 0: return Variant(GetCaption());
    case 1: return Variant(GetTypeCaption());
    // The member is tested directly instead of calling SubFolderList, which would make the list
    // just to show a row.
    case 2: return Variant(m_subFolders ? countOf(static_cast<ICollection*>(m_subFolders.get())) : 0);
    case 3: {
        const int n = m_documents ? countOf(static_cast<ICollection*>(m_documents.get())) : 0;
        // Without records the cell stays blank, unlike the sub-folder column, which shows 0.
        return n > 0 ? Variant(n) : Variant(QString());
    }
    case 4: {
        ComPtr<IInFolderElement> inFolder = query<IInFolderElement>(Controller());
        return Variant(inFolder ? inFolder->GetPath() : QString());
    }
    default: return Variant(QString());
    }
}

// --- TPathFolderOp ------------------------------------------------------------------

QString TPathFolderOp::GetName() { return captionOf(Controller()); }

// Builds the path from the folder upwards, putting each parent's caption in front. For C in B in
// the root A the text grows from "C" to "B\C" to "A\B\C".
QString TPathFolderOp::GetPath()
{
    ComPtr<IPathFolder> f = query<IPathFolder>(Controller());
    if (!f) return {};
    QString path = f->GetCaption();
    // A tree whose parent links run in a circle (rows edited by hand) would
    // never reach a root: each folder is passed once.
    QSet<TGUID> seen{f->GetID()};
    for (ComPtr<IPathFolder> parent = f->GetParentFolder(); parent; parent = parent->GetParentFolder()) {
        // With A and B as each other's parent, a start at A gives "B\A" and stops here when A
        // comes up again.
        if (seen.contains(parent->GetID())) break;
        seen.insert(parent->GetID());
        path = parent->GetCaption() + QLatin1Char('\\') + path;
        // Tested after the caption was added, so the root's own name is part of the path.
        if (parent->IsRoot()) break;
    }
    return path;
}
