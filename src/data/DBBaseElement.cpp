/*
 * Implements a basic-data record whose columns, texts, checks and statements come from a table
 * describing its kind. Values enter through SetFieldValue or SetField, are brought to their
 * column's type and land in the record's own fields or in the data shared with the base class; the
 * statement builders read them back as literals of the book's connection. Commands pass through
 * capabilities, which depend on the record's status and rights, to operation objects made on first
 * use. A record needs its account book before it can build a literal, since GetConnection throws
 * without one. A save runs PrepareSave's checks in memory first and then against the table.
 */
#include "data/DBBaseElement.h"

#include <QLoggingCategory>
#include "app/AccountBook.h"

#include <QGuiApplication>

#include "framework/opclass/NoRightOp.h"
#include "interfaces/Program.h"
#include "framework/opclass/UIConnectionPoint.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "data/SqlText.h"
#include "db/Literals.h"
#include "data/opclass/BaseElementOP.h"
#include "data/opclass/RightsGate.h"
#include "data/opclass/SqlOp.h"
#include "framework/opclass/HoldMenuOP.h"
#include "interfaces/ListInterfaces.h"
#include "platform/MsgBox.h"
#include "platform/AppTitle.h"

namespace {

const QString kBuiltInReason = QStringLiteral("系统内置数据");
const QString kRequiredText = QStringLiteral("%s 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项");
const QString kDuplicateText = QStringLiteral("%s 不能重复。");
const QString kInvalidTwiceText = QStringLiteral("%s已经作废了,不能二次作废!");
const QString kConfirmInvalidateText = QStringLiteral("确实要作废%s吗!");
const QString kConfirmInvalidateCaption = QStringLiteral("确认作废");

// The shared statement templates of the basic-data tables.
const QString kSelectTemplate = QStringLiteral("select  %2:s From %0:s where IID= %1:s;");
// The number before the colon picks the argument, so callers pass the table first, the IDs second
// and the column list third, whatever their order in the text.
const QString kSelectManyTemplate = QStringLiteral("select %2:s From %0:s where IID in (%1:s);");
const QString kExistsTemplate = QStringLiteral("select Count(1) from %0:s where IID=%1:s;");
const QString kDeleteTemplate = QStringLiteral("delete  From %0:s where IID= %1:s;");
const QString kStatusTemplate = QStringLiteral("update  %0:s set Status=%2:s Where IID=%1:s;");
const QString kUpdateTemplate = QStringLiteral("update  %0:s set %2:s Where IID=%1:s;");
const QString kModifiedCheckTemplate = QStringLiteral("select Count(1) From %0:s where IID=%1:s  and  ModifiedTime=%2:s;");
// Leaving out the record's own IID lets it be saved again under the value it already holds.
const QString kUsedTemplate = QStringLiteral("Select Count(1) From %0:s Where %1:s=%2:s  and IID<>%3:s;");
const QString kCountTemplate = QStringLiteral("select Count(1) From %0:s;");

// The operation code the capability getters ask the right of.
constexpr uint8_t kEditOperationCode = 2;

QString appTitle() { return plat::AppTitle(); }

// Removes from a list every item with the ID, last first.
void removeByID(IInterfaceList* list, const TGUID& id)
{
    if (!list) return;
    // Walking down keeps the indexes still to be visited valid after a Delete; walking up would
    // skip the item that moves into the freed place.
    for (int i = list->Count() - 1; i >= 0; --i) {
        ComPtr<IUniqueObject> item = query<IUniqueObject>(list->Get(i));
        if (item && item->GetID() == id) list->Delete(i);
    }
}

}  // namespace

TBaseColumn RecordColumn(TBaseColumnRole role, const QString& name)
{
    TBaseColumn c;
    c.Role = role;
    // Both flags start off, so a role's column is written just where its case says so.
    c.Insert = false;
    c.Update = false;
    switch (role) {
    case TBaseColumnRole::Own: break;
    case TBaseColumnRole::PathIID:
        c.Name = QStringLiteral("PathIID");
        c.Type = TBaseColumnType::Guid;
        c.Insert = true;
        break;
    case TBaseColumnRole::Status:
        // Neither inserted nor updated with the other columns: the disable and enable statements
        // change it.
        c.Name = QStringLiteral("Status");
        c.Type = TBaseColumnType::Integer;
        break;
    case TBaseColumnRole::Comments:
        c.Name = QStringLiteral("Comments");
        c.Insert = true;
        c.Update = true;
        break;
    case TBaseColumnRole::EstablishTime:
        c.Name = QStringLiteral("EstablishTime");
        c.Type = TBaseColumnType::DateTime;
        break;
    case TBaseColumnRole::ModifiedTime:
        // Not flagged for update because GetUpdateSQL stamps it with the server's time when the
        // kind asks for that.
        c.Name = QStringLiteral("ModifiedTime");
        c.Type = TBaseColumnType::DateTime;
        break;
    case TBaseColumnRole::BuiltIn:
        // No name is set here, so the caller passes the one its table uses.
        c.Type = TBaseColumnType::Bool;
        break;
    }
    if (!name.isEmpty()) c.Name = name;
    return c;
}

QList<TBaseColumn> RecordColumns()
{
    return {RecordColumn(TBaseColumnRole::PathIID), RecordColumn(TBaseColumnRole::Status),
            RecordColumn(TBaseColumnRole::Comments), RecordColumn(TBaseColumnRole::EstablishTime),
            RecordColumn(TBaseColumnRole::ModifiedTime)};
}

// --- construction and interfaces --------------------------------------------

TDBBaseElement::TDBBaseElement(const TBaseElementKind* kind) : m_kind(kind)
{
    if (m_kind) {
        // Exact size: a list holds one of these per row, and append's growth
        // slack would be paid a million times over.
        m_fields.reserve(m_kind->Columns.size());
        // Columns held by the base class get a slot too, though it stays unused, so that a
        // column's index in the kind is also its index in m_fields.
        for (const TBaseColumn& c : m_kind->Columns) m_fields.append(ColumnValue(c.Type, Variant()));
    }
}

TDBBaseElement::~TDBBaseElement() = default;

ComPtr<TDBBaseElement> NewKindElement(const TBaseElementKind* kind)
{
    // A kind may supply its own class of record; without a maker, or without a kind at all, the
    // plain record is made.
    if (kind && kind->NewElement) return kind->NewElement(kind);
    return ComPtr<TDBBaseElement>(new TDBBaseElement(kind));
}

ComPtr<IInterface> TDBBaseElement::CreateEditForm()
{
    return m_kind && m_kind->EditForm ? m_kind->EditForm(m_book.get()) : nullptr;
}

// The answer can change during the record's life: the editing, disabling and enabling interfaces
// are handed out only while status and rights allow them, so a caller should ask again and not
// remember an earlier answer.
HRESULT TDBBaseElement::QueryInterface(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // Hands out an operation object's interface, or nothing.
    auto give = [&](const auto& capability) -> HRESULT {
        if (!capability) return E_NOINTERFACE;
        // Counts the caller's reference, since the capability's own is released when the getter's
        // result goes.
        capability->AddRef();
        *out = capability.get();
        return S_OK;
    };
    if (iid == IElement::IID || iid == ISynchronizationAble::IID) return SqlOp()->LocalQuery(iid, out);
    if (iid == IInnerELement::IID) return innerOp()->LocalQuery(iid, out);
    if (iid == IEditable::IID) return give(GetEditable());
    if (iid == IHideAble::IID) return give(GetHideAble());
    if (iid == IDisHideAble::IID) return give(GetDisHideAble());
    // The record's own delete command exists only while the capability does.
    if (iid == IDelAble::IID && !GetDelAble()) return E_NOINTERFACE;
    // Only a kind guarded by a right group is asked for rights.
    if (iid == IAuthorityAble::IID && GetAuthorityIID().isNull()) return E_NOINTERFACE;
    // An allowed IDelAble arrives here as well, so the caller gets the record's own Delete, which
    // also takes it out of its lists, and not the operation object's.
    return LocalQuery(iid, out);
}

TSQLBaseElementOP* TDBBaseElement::SqlOp()
{
    // Made on first use, as a list may hold very many records that never run a command. After
    // SetAccountBook has put the old object aside, the next call makes a new one.
    if (!m_sqlOp) m_sqlOp = std::make_unique<TSQLBaseElementOP>(static_cast<IViewElement*>(this));
    return m_sqlOp.get();
}

TNoPowerBaseElementOP* TDBBaseElement::noRightOp()
{
    if (!m_noRightOp) m_noRightOp = std::make_unique<TNoPowerBaseElementOP>(static_cast<IViewElement*>(this));
    return m_noRightOp.get();
}

TInnerElementOp* TDBBaseElement::innerOp()
{
    if (!m_innerOp) m_innerOp = std::make_unique<TInnerElementOp>(static_cast<IViewElement*>(this));
    return m_innerOp.get();
}

ComPtr<IContextMenuAble> TDBBaseElement::GetHoldMenuAble()
{
    if (!Supports<IHoldMenuAble>(Identity())) return nullptr;
    if (!m_holdMenuOp) m_holdMenuOp = std::make_unique<THoldMenuOP>(Identity());
    return ComPtr<IContextMenuAble>(m_holdMenuOp.get());
}

void TDBBaseElement::IDChanged()
{
    TBaseElement::IDChanged();
    // What was read or stored belonged to the old ID. An operation object not made yet has nothing
    // to reset, so none is made for this.
    if (m_sqlOp) m_sqlOp->SetSynchronized(0);
    m_stored = false;
}

ComPtr<IUIConnectionPoint> TDBBaseElement::GetConnectionPoint() { return nullptr; }

ComPtr<ISynchronizationAble> TDBBaseElement::GetSynchronization()
{
    void* p = nullptr;
    if (SqlOp()->LocalQuery(ISynchronizationAble::IID, &p) != S_OK) return nullptr;
    // LocalQuery has already counted this reference; attach takes it over, where the plain
    // constructor would count it twice and leak the object.
    return ComPtr<ISynchronizationAble>::attach(static_cast<ISynchronizationAble*>(p));
}

// --- texts and hooks --------------------------------------------------------

QString TDBBaseElement::GetCaption()
{
    if (m_kind && !m_kind->CaptionColumn.isEmpty()) return FieldText(m_kind->CaptionColumn);
    return TBaseElement::GetCaption();
}

QString TDBBaseElement::GetTypeCaption() { return m_kind ? m_kind->TypeCaption : QString(); }

TGUID TDBBaseElement::GetTypeIID()
{
    return m_kind && !m_kind->TypeIID.isNull() ? m_kind->TypeIID : kBaseElementCategoryIID;
}

TGUID TDBBaseElement::GetAuthorityIID() { return m_kind ? m_kind->AuthorityIID : TGUID(); }

void TDBBaseElement::ChangedHook()
{
    // Taken before the reset below, which clears the fields, and put back after it, so that chosen
    // values carry over from one new entry to the next.
    QList<Variant> kept;
    if (m_kind)
        for (const QString& c : m_kind->KeptOnNewEntry) kept << Field(c);
    TBaseElement::ChangedHook();
    SqlOp()->Initialize();
    // These notes describe the former values; left behind, one could keep a money column out of a
    // later update.
    m_beyondAsRead.clear();
    if (m_kind) {
        for (int i = 0; i < m_kind->Columns.size(); ++i)
            if (m_kind->Columns[i].Role == TBaseColumnRole::Own)
                m_fields[i] = ColumnValue(m_kind->Columns[i].Type, Variant());
        for (int i = 0; i < kept.size(); ++i) SetField(m_kind->KeptOnNewEntry[i], kept[i]);
    }
    // The loop above writes m_fields directly and so bypasses the invalidation in setFieldAt.
    InvalidateFilterSpell();
}

// --- may-do tests and the mask ----------------------------------------------

bool TDBBaseElement::CanEdit(QString&) { return true; }

bool TDBBaseElement::CanDelete(QString& reason)
{
    if (Prem().BuiltIn) {
        reason = kBuiltInReason;
        return false;
    }
    reason.clear();
    // With nothing that can refer to the record, or no book to ask, the delete is allowed without
    // a query.
    if (!m_kind || m_kind->References.isEmpty() || !m_book) return true;
    // Every table that may name the record is asked; a count that cannot be
    // made refuses too, so no row is left pointing at a deleted record.
    ComPtr<ISqlDataConn> conn = GetConnection();
    for (const TBaseReference& ref : m_kind->References) {
        Variant n;
        QString sql = Format(QStringLiteral("select Count(1) from %s where %s=%s"),
                             {ref.Table, ref.Column, conn->GuidToSQL(GetID())});
        // The brackets keep an "or" inside the condition from widening the whole test to rows that
        // do not name this record.
        if (!ref.Condition.isEmpty()) sql += QStringLiteral(" and (") + ref.Condition + QLatin1Char(')');
        const HRESULT r = conn->TryQueryValue(sql, n);
        bool ok = false;
        // A failed or null count leaves ok false and refuses the delete. A result of "0" goes on
        // to the next table, and "3" refuses.
        const int count = (r != S_OK || n.isNull()) ? -1 : n.toString().toInt(&ok);
        if (!ok || count != 0) {
            reason = QStringLiteral("被系统引用，建议使用禁用");
            return false;
        }
    }
    return true;
}

bool TDBBaseElement::CanDisable(QString&) { return true; }

bool TDBBaseElement::CanDo(uint8_t kind, QString& text)
{
    text.clear();
    switch (kind) {
    case kBaseCanEdit: return CanEdit(text);
    case kBaseCanDelete: return CanDelete(text);
    case kBaseCanDisable: return CanDisable(text);
    default: return true;
    }
}

uint8_t TDBBaseElement::GetOperationMask()
{
    // A record without an ID is not in the table yet, so no operation applies to it.
    if (IsNullID()) return 0;
    const uint8_t inUse = m_kind ? m_kind->MaskInUse : kBaseMaskEdit | kBaseMaskDisable | kBaseMaskDelete;
    const uint8_t disabled = m_kind ? m_kind->MaskDisabled : kBaseMaskEdit | kBaseMaskDelete | kBaseMaskEnable;
    // Reads the base class's status directly, past any override. Status -1 is disabled and 0 in
    // use; any other, such as the invalidated -2, allows nothing.
    switch (TBaseElement::GetStatus()) {
    case -1: return disabled;
    case 0: return inUse;
    default: return 0;
    }
}

int TDBBaseElement::GetRightIndex(uint8_t operationCode) { return BasicDataRightIndex(operationCode); }

// --- capabilities -----------------------------------------------------------

namespace {

// Editing, disabling and enabling a record ask its edit right (编辑(禁启用));
// deleting it asks the delete right (删除).
constexpr TCapability kRecordCapabilities[] = {
    {IEditable::IID, kBaseMaskEdit, kEditOperationCode},
    {IHideAble::IID, kBaseMaskDisable, kEditOperationCode},
    {IDelAble::IID, kBaseMaskDelete, kOpDelete},
    {IDisHideAble::IID, kBaseMaskEnable, kEditOperationCode},
};

}  // namespace

TCapabilityRequest TDBBaseElement::capabilityRequest()
{
    TCapabilityRequest r;
    r.Element = static_cast<IViewElement*>(this);
    r.Book = m_book.get();
    r.Mask = GetOperationMask();
    // The two functions put off making the operation objects until one is called. They capture
    // this without a reference, so a request must not outlive the record.
    r.Working = [this](const TGUID& iid, void** out) { return SqlOp()->LocalQuery(iid, out); };
    r.NoRight = [this](const TGUID& iid, void** out) { return noRightOp()->LocalQuery(iid, out); };
    return r;
}

ComPtr<IEditable> TDBBaseElement::GetEditable() { return CapabilityOf<IEditable>(kRecordCapabilities, capabilityRequest()); }
ComPtr<IHideAble> TDBBaseElement::GetHideAble() { return CapabilityOf<IHideAble>(kRecordCapabilities, capabilityRequest()); }
ComPtr<IDelAble> TDBBaseElement::GetDelAble() { return CapabilityOf<IDelAble>(kRecordCapabilities, capabilityRequest()); }

ComPtr<IDisHideAble> TDBBaseElement::GetDisHideAble()
{
    return CapabilityOf<IDisHideAble>(kRecordCapabilities, capabilityRequest());
}

// --- commands ---------------------------------------------------------------

int TDBBaseElement::Delete(bool silent)
{
    // The lists below may hold the last other references to the record.
    ComPtr<IInterface> keep(Identity());
    ComPtr<IDelAble> del = GetDelAble();
    // The capability is asked for anew at the time of the command, so a status changed since the
    // menu was built counts. Refusal and failure both return 1 and leave the lists alone.
    if (!del || del->Delete(silent) != 0) return 1;
    dropFromLists();
    return 0;
}

void TDBBaseElement::dropFromLists()
{
    // Items are matched by ID and not by pointer, because a list may hold a light row in the
    // record's place.
    const TGUID id = GetID();
    ComPtr<IInterfaceList> parents = innerOp()->GetParents();
    // Taking the record out of a list takes that list out of the parents:
    // walk a copy.
    QList<ComPtr<IInterface>> lists;
    for (int i = 0; i < parents->Count(); ++i) lists.append(parents->Get(i));
    for (int i = int(lists.size()) - 1; i >= 0; --i) {
        IInterface* list = lists[i].get();
        // A list may be several of these at once (a cellset that also tells
        // its views): each part does its share.
        if (ComPtr<IFolder> folder = query<IFolder>(list))
            if (ComPtr<IFolderChildCollection> documents = folder->GetDocuments())
                removeByID(documents->GetItems().get(), id);
        if (ComPtr<ICellSet> cellset = query<ICellSet>(list)) removeByID(cellset->GetItems().get(), id);
        // Comes after the removals, so the views count the items that are left.
        if (ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(list)) {
            ComPtr<IInterfaceList> sinks = point->GetSinks();
            for (int s = 0; sinks && s < sinks->Count(); ++s)
                if (ComPtr<ICellView> view = query<ICellView>(sinks->Get(s))) view->SyncItemCount();
        }
    }
}

int TDBBaseElement::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    // Kept on the record and read at the time of the click, so building a second menu replaces the
    // callback for the first one's items too.
    m_afterOperation = onChange;
    const uint8_t mask = GetOperationMask();
    // True for the menu of a row in a list, false for that of the record by itself. Only a row's
    // menu offers delete and greys items by the mask.
    const bool row = kind == IPriorityListItem::IID;
    const bool disabled = TBaseElement::GetStatus() == -1;
    // The handlers keep the record alive while the menu lives.
    ComPtr<IViewElement> self(this);
    auto after = [self] {
        auto* e = static_cast<TDBBaseElement*>(self.get());
        if (e->m_afterOperation) e->m_afterOperation();
    };

    TMenuItem refresh;
    refresh.Caption = row ? QStringLiteral("刷新该行(&R)") : QStringLiteral("刷新(&R)");
    refresh.OnClick = [self, after](TMenuItem&) {
        auto* e = static_cast<TDBBaseElement*>(self.get());
        e->GetSynchronization()->Synchronize(0, nullptr);
        after();
    };
    TMenuItem edit;
    edit.Caption = QStringLiteral("编辑(&E)");
    edit.Name = QStringLiteral("miEdit");
    // Outside a list the item stays enabled whatever the mask says; the handler asks for the
    // capability on the click and does nothing if there is none.
    edit.Enabled = !row || (mask & kBaseMaskEdit);
    edit.OnClick = [self, after](TMenuItem&) {
        ComPtr<IEditable> cap = static_cast<TDBBaseElement*>(self.get())->GetEditable();
        if (cap && cap->Edit() == 0) after();
    };
    TMenuItem del;
    del.Caption = QStringLiteral("删除(&D)");
    del.Name = QStringLiteral("miDelete");
    del.Enabled = mask & kBaseMaskDelete;
    // Does not run the after-operation callback: Delete takes the record out of its lists and has
    // their views recount.
    del.OnClick = [self](TMenuItem&) { static_cast<TDBBaseElement*>(self.get())->Delete(false); };
    TMenuItem toggle;
    if (disabled) {
        toggle.Caption = QStringLiteral("启用(&S)");
        toggle.Name = QStringLiteral("miEnable");
        toggle.Enabled = !row || (mask & kBaseMaskEnable);
        toggle.OnClick = [self, after](TMenuItem&) {
            ComPtr<IDisHideAble> cap = static_cast<TDBBaseElement*>(self.get())->GetDisHideAble();
            if (cap && cap->DisHide() == 0) after();
        };
    } else {
        toggle.Caption = QStringLiteral("禁用(&S)");
        toggle.Name = QStringLiteral("miDisable");
        toggle.Enabled = !row || (mask & kBaseMaskDisable);
        toggle.OnClick = [self, after](TMenuItem&) {
            ComPtr<IHideAble> cap = static_cast<TDBBaseElement*>(self.get())->GetHideAble();
            if (cap && cap->Hide() == 0) after();
        };
    }

    items.clear();
    items << refresh << TMenuItem::separator() << edit;
    if (row) items << del;
    items << toggle;
    return 0;
}

// --- account book -----------------------------------------------------------

void TDBBaseElement::SetAccountBook(ISqlAccountBookElement* book)
{
    if (!MoveToBook(m_book, book, Identity())) return;
    // Put aside and not destroyed, because interfaces handed out earlier may still point into it.
    if (!m_book && m_sqlOp) m_retiredOps.push_back(std::move(m_sqlOp));
}

ComPtr<IAccountBookSyntax> TDBBaseElement::GetAccountBookSyntax() { return ComPtr<IAccountBookSyntax>(this); }

// --- edit and save ----------------------------------------------------------

int TDBBaseElement::EditAndSave(IInterface* form, bool& again)
{
    again = false;
    ComPtr<IEditUI> editor = query<IEditUI>(form);
    if (!editor || editor->SetEditElement(Identity()) != S_OK) return E_FAIL;
    // A null ID means a new entry, which the form edits in its own mode.
    const int r = IsNullID() ? editor->NewModal() : editor->EditModal();
    // Leaving the form without saving ends here, before the record has taken anything over from
    // it.
    if (!(r & kEditUISaved)) return E_FAIL;
    editor->SaveToElement(Identity());
    // Given only after the user has saved, so a cancelled new entry keeps its null ID.
    if (IsNullID()) SetID(NewID());
    const int result = Save();
    // Reported even when the save failed, so the caller has to look at both the result and this
    // flag.
    again = r & kEditUIGoOn;
    return result;
}

int TDBBaseElement::Save() { return SqlOp()->Save(); }

bool TDBBaseElement::ConfirmInvalidate()
{
    const int status = TBaseElement::GetStatus();
    if (status == -2) {
        sqlop::ShowMessage(Format(kInvalidTwiceText, {GetCaption()}), kConfirmInvalidateCaption, MB_ICONINFORMATION);
        return false;
    }
    // Only a record in use (0) or disabled (-1) can be invalidated; any other status is refused
    // without a message.
    if (status != -1 && status != 0) return false;
    return sqlop::ShowMessage(Format(kConfirmInvalidateText, {GetCaption()}), kConfirmInvalidateCaption,
                              MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// Field values are copied by position, so two kinds over one table must list their columns in the
// same order. Between unlike kinds the fields stay as they are and just the base data and the
// marks below are copied.
void TDBBaseElement::CopyTo(TDBBaseElement* other) const
{
    if (!other || other == this) return;
    TBaseElement::CopyTo(other);
    // Kinds over one table (the income and expense headings) share their
    // columns.
    if (other->m_kind == m_kind ||
        (other->m_kind && m_kind && other->m_kind->Table == m_kind->Table &&
         other->m_kind->Columns.size() == m_kind->Columns.size()))
        other->m_fields = m_fields;
    other->m_beyondAsRead = m_beyondAsRead;
    other->m_stored = m_stored;
    // The copy is bound to the same book, as it could not build its statements without one.
    other->SetAccountBook(m_book.get());
}

// --- the kind's values ------------------------------------------------------

Q_LOGGING_CATEGORY(lcBaseFields, "zelvo.kinds")

int TDBBaseElement::columnIndex(const QString& name) const
{
    // Returns -1 without complaint for an unknown name, which is what HasField needs; fieldIndex
    // is the one that reports it.
    if (!m_kind) return -1;
    for (int i = 0; i < m_kind->Columns.size(); ++i)
        if (m_kind->Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TDBBaseElement::fieldIndex(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0) {
        // A misspelt column would lose its value without a word: it is an
        // error, which fails a test and stops a debug build.
        qCCritical(lcBaseFields).noquote() << QStringLiteral("the basic-data kind %1 has no field %2")
                                                  .arg(m_kind ? m_kind->Table : QStringLiteral("(none)"), name);
        Q_ASSERT_X(false, "TDBBaseElement", "a field the kind does not have");
    }
    // Where assertions are compiled out, -1 reaches the callers: reading then gives an empty
    // Variant and writing does nothing.
    return i;
}

bool TDBBaseElement::HasField(const QString& name) const { return columnIndex(name) >= 0; }
Variant TDBBaseElement::Field(const QString& name) const { return fieldAt(fieldIndex(name)); }
QString TDBBaseElement::FieldText(const QString& name) const { return VarToStr(Field(name)); }
TGUID TDBBaseElement::FieldGuid(const QString& name) const { return ColumnGuid(Field(name)); }
void TDBBaseElement::SetField(const QString& name, const Variant& value) { setFieldAt(fieldIndex(name), value); }
QString TDBBaseElement::FieldSQL(const QString& name) { return fieldSQLAt(fieldIndex(name)); }

Variant TDBBaseElement::fieldAt(int column) const
{
    if (!m_kind || column < 0 || column >= m_kind->Columns.size()) return Variant();
    const TVarnelDataView::TPathBaseElementPrem& p = Prem();
    switch (m_kind->Columns[column].Role) {
    // Own values live in m_fields; the other roles read the base class's data, so the kind's
    // columns and the base class never hold two versions of one value.
    case TBaseColumnRole::Own: return m_fields[column];
    case TBaseColumnRole::PathIID: return Variant(p.PathIID.toString());
    case TBaseColumnRole::Status: return Variant(int(p.Status));
    case TBaseColumnRole::Comments: return Variant(p.Comments);
    case TBaseColumnRole::EstablishTime: return Variant(p.EstablishTime);
    case TBaseColumnRole::ModifiedTime: return Variant(p.ModifiedTime);
    case TBaseColumnRole::BuiltIn: return Variant(p.BuiltIn);
    }
    return Variant();
}

void TDBBaseElement::setFieldAt(int column, const Variant& value)
{
    if (!m_kind || column < 0 || column >= m_kind->Columns.size()) return;
    const TBaseColumn& c = m_kind->Columns[column];
    // Converted before it is stored, so Null becomes the type's empty value: Null written to the
    // Status column gives 0, which means in use.
    const Variant v = ColumnValue(c.Type, value);
    TVarnelDataView::TPathBaseElementPrem& p = Prem();
    switch (c.Role) {
    case TBaseColumnRole::Own: m_fields[column] = v; break;
    case TBaseColumnRole::PathIID: p.PathIID = ColumnGuid(v); break;
    case TBaseColumnRole::Status: p.Status = v.toInt(); break;
    case TBaseColumnRole::Comments: p.Comments = v.toString(); break;
    case TBaseColumnRole::EstablishTime: p.EstablishTime = v.toDateTime(); break;
    case TBaseColumnRole::ModifiedTime: p.ModifiedTime = v.toDateTime(); break;
    case TBaseColumnRole::BuiltIn: p.BuiltIn = v.toBool(); break;
    }
    // The filter text is worked out again only when the caption changes, or for any column if the
    // kind filters on several.
    if (m_kind->FilterOfSeveralColumns || c.Name.compare(m_kind->CaptionColumn, Qt::CaseInsensitive) == 0)
        InvalidateFilterSpell();
}

QString TDBBaseElement::fieldSQLAt(int column)
{
    // An unknown column gives empty text before the connection is asked for; a valid one on an
    // unbound record throws.
    if (!m_kind || column < 0 || column >= m_kind->Columns.size()) return {};
    return ColumnSQL(GetConnection().get(), m_kind->Columns[column].Type, fieldAt(column));
}

// --- the record's SQL -------------------------------------------------------

void TDBBaseElement::SetFieldValue(int column, const Variant& value)
{
    // Counts as the select list does, with the IID at 0: column 1 is Columns[0], and column 0
    // becomes -1, which setFieldAt ignores.
    const int i = column - 1;
    setFieldAt(i, value);
    if (!m_kind || i < 0 || i >= m_kind->Columns.size() || m_kind->Columns[i].Type != TBaseColumnType::Money) return;
    const Currency read = fieldAt(i).toCurrency();
    // An amount that a literal cannot hold exactly is remembered, so that saving the record does
    // not overwrite it with a changed one. The remove clears a note left by an earlier load into
    // the same record.
    if (plat::db::SqlLiterals::holdsExactly(read)) m_beyondAsRead.remove(i);
    else m_beyondAsRead.insert(i, read);
}

bool TDBBaseElement::keptAsRead(int column) const
{
    const auto read = m_beyondAsRead.constFind(column);
    // Compares with the present value, so an amount the user has changed is written, and one set
    // back to what was read is left out again.
    return read != m_beyondAsRead.cend() && fieldAt(column).toCurrency() == *read;
}

QString TDBBaseElement::selectList() const
{
    // Loading goes by position, so this order, the IID and then the kind's columns, must match the
    // numbering in SetFieldValue.
    QStringList names{QStringLiteral("IID")};
    for (const TBaseColumn& c : m_kind->Columns) names << c.Name;
    return names.join(QLatin1Char(','));
}

QString TDBBaseElement::GetSelectSQL()
{
    if (!m_kind) return {};
    return Format(kSelectTemplate, {m_kind->Table, GuidToSQL(GetID()), selectList()});
}

QString TDBBaseElement::GetSelectManySQL(const QList<TGUID>& ids)
{
    // No IDs give no statement, since "in ()" is not valid SQL.
    if (!m_kind || ids.isEmpty()) return {};
    QStringList values;
    values.reserve(ids.size());
    for (const TGUID& id : ids) values << GuidToSQL(id);
    return Format(kSelectManyTemplate, {m_kind->Table, values.join(QLatin1Char(',')), selectList()});
}

QString TDBBaseElement::GetInsertSQL()
{
    if (!m_kind) return {};
    QStringList names{QStringLiteral("IID")};
    QStringList values{GuidToSQL(GetID())};
    for (int i = 0; i < m_kind->Columns.size(); ++i) {
        // Skipped in both lists at once, which keeps each name beside its value.
        if (!m_kind->Columns[i].Insert) continue;
        names << m_kind->Columns[i].Name;
        values << fieldSQLAt(i);
    }
    return GetConnection()->InsertSQL(m_kind->Table, names, values);
}

QString TDBBaseElement::GetUpdateSQL()
{
    if (!m_kind) return {};
    QStringList pairs;
    // The server's clock is used, so times stamped from different workstations can be compared.
    if (m_kind->StampsModifiedTime) pairs << QStringLiteral("ModifiedTime=getdate()");
    for (int i = 0; i < m_kind->Columns.size(); ++i)
        if (m_kind->Columns[i].Update && !keptAsRead(i))
            pairs << m_kind->Columns[i].Name + QLatin1Char('=') + fieldSQLAt(i);
    return Format(kUpdateTemplate, {m_kind->Table, GuidToSQL(GetID()), pairs.join(QLatin1Char(','))});
}

QString TDBBaseElement::GetDeleteSQL()
{
    return m_kind ? Format(kDeleteTemplate, {m_kind->Table, GuidToSQL(GetID())}) : QString();
}

QString TDBBaseElement::GetDisableSQL()
{
    // Status -1 is what GetOperationMask reads as disabled. ModifiedTime is left as it was.
    return m_kind ? Format(kStatusTemplate, {m_kind->Table, GuidToSQL(GetID()), QStringLiteral("-1")}) : QString();
}

QString TDBBaseElement::GetEnableSQL()
{
    return m_kind ? Format(kStatusTemplate, {m_kind->Table, GuidToSQL(GetID()), QStringLiteral("0")}) : QString();
}

QString TDBBaseElement::GetExistsSQL()
{
    return m_kind ? Format(kExistsTemplate, {m_kind->Table, GuidToSQL(GetID())}) : QString();
}

QString TDBBaseElement::GetModifiedCheckSQL()
{
    // Empty when the kind does not stamp its changes. Otherwise the count is 0 once another save
    // has stamped the row or the row is gone, and above 0 while it still carries the time this
    // record read.
    if (!m_kind || !m_kind->StampsModifiedTime) return {};
    for (const TBaseColumn& c : m_kind->Columns)
        if (c.Role == TBaseColumnRole::ModifiedTime)
            return Format(kModifiedCheckTemplate,
                          {m_kind->Table, GuidToSQL(GetID()), DateTimeToSQL(Prem().ModifiedTime)});
    return {};
}

int TDBBaseElement::PrepareSave()
{
    if (!m_kind) return 0;
    for (int i = 0; i < m_kind->Columns.size(); ++i) {
        const TBaseColumn& c = m_kind->Columns[i];
        const QString text = VarToStr(fieldAt(i));
        // Cut before the checks, so the duplicate test sees the text that will be stored: with
        // Width 5, "ABCDEFG" becomes "ABCDE", and the record keeps it that way.
        if (c.Type == TBaseColumnType::Text && c.Width > 0 && text.size() > c.Width) setFieldAt(i, text.left(c.Width));
    }
    QString text;
    const int r = CheckFields(text);
    // Only 1 comes with a text for the user; E_FAIL goes back to the caller without a message.
    if (r == 1) sqlop::ShowMessage(text, appTitle(), MB_ICONWARNING);
    return r;
}

int TDBBaseElement::CheckFields(QString& text)
{
    // Required columns are all tested in memory first, so an incomplete record costs no query. The
    // caller must have made sure that there is a kind.
    for (int i = 0; i < m_kind->Columns.size(); ++i) {
        const TBaseColumn& c = m_kind->Columns[i];
        if (c.Required && IsEmptyColumnValue(c.Type, fieldAt(i))) {
            text = Format(kRequiredText, {c.Caption});
            return 1;
        }
    }
    for (int i = 0; i < m_kind->Columns.size(); ++i) {
        const TBaseColumn& c = m_kind->Columns[i];
        // An empty value is no name to hold twice (required says the rest).
        if (!c.Unique || IsEmptyColumnValue(c.Type, fieldAt(i))) continue;
        Variant count;
        const QString sql = Format(kUsedTemplate, {m_kind->Table, c.Name, fieldSQLAt(i), GuidToSQL(GetID())});
        // A count that cannot be read stops the save, as the value might already be in use.
        if (GetConnection()->TryQueryValue(sql, count) != S_OK || !count.isNumeric()) return E_FAIL;
        if (count.toInt64() > 0) {
            text = Format(kDuplicateText, {c.Caption});
            return 1;
        }
    }
    return 0;
}

QString TDBBaseElement::GetUniqueGuardSQL()
{
    if (!m_kind) return {};
    QStringList guards;
    for (int i = 0; i < m_kind->Columns.size(); ++i) {
        const TBaseColumn& c = m_kind->Columns[i];
        // Skips the same columns as CheckFields, so an empty value passes here as it did there.
        // The test is repeated because another user may store the value between that check and the
        // save.
        if (!c.Unique || IsEmptyColumnValue(c.Type, fieldAt(i))) continue;
        QString used = Format(kUsedTemplate, {m_kind->Table, c.Name, fieldSQLAt(i), GuidToSQL(GetID())});
        used.chop(1);  // the ';'
        // The count of the other rows holding the value, read inside the
        // saving transaction, must be 0.
        guards << GuardSQL(QStringLiteral("ChangeGuard"), QStringLiteral("Changed"), QLatin1Char('(') + used + QLatin1Char(')'));
    }
    return guards.join(QStringLiteral("\r\n"));
}

// --- SQL literals and numbering ---------------------------------------------

ComPtr<ISqlDataConn> TDBBaseElement::GetConnection()
{
    // Asked for on each call, so that a statement follows the book the record is bound to at that
    // moment.
    ComPtr<ISqlDataConn> conn = m_book ? m_book->GetDataConn() : nullptr;
    // Statements of an unbound record would hold no values: stop here, the
    // operation boundary turns this into E_FAIL.
    if (!conn) throw Exception(QStringLiteral("%1: no account book").arg(ClassName()));
    return conn;
}

QString TDBBaseElement::GuidToSQL(const TGUID& id) { return GetConnection()->GuidToSQL(id); }
QString TDBBaseElement::DateTimeToSQL(TDateTime value) { return GetConnection()->DateTimeToSQL(value); }
QString TDBBaseElement::BoolToSQL(bool value) { return GetConnection()->BoolToSQL(value); }

QString TDBBaseElement::BetweenSQL(const QString& column, TDateTime from, TDateTime to)
{
    return GetConnection()->BetweenSQL(column, from, to);
}

QString TDBBaseElement::JoinSQL(const QStringList& texts) { return GetConnection()->JoinSQL(texts); }

QString TDBBaseElement::SelectDialectSQL(const QString& text1, const QString& text2)
{
    // An unbound record gets empty text here, unlike the helpers above, which throw.
    return m_book ? m_book->ChooseByConnKind(text1, text2) : QString();
}

int TDBBaseElement::CountRows(const QString& table)
{
    // An unbound record makes GetConnection throw; that and a failed query both become -1, so 0
    // can only mean an empty table.
    try {
        Variant count;
        if (GetConnection()->TryQueryValue(Format(kCountTemplate, {table}), count) != S_OK || !count.isNumeric())
            return -1;
        return count.toInt();
    } catch (...) {
        return -1;
    }
}

bool TDBBaseElement::NewSerialCode(const QString& table, QString& code)
{
    code.clear();
    const int count = CountRows(table);
    if (count < 0) return false;
    // The row count plus one, padded with zeros to four digits: 12 rows give "0013", while 9999
    // rows give the five digits "10000".
    code = Format(QStringLiteral("%.*d"), {4, count + 1});
    return true;
}
