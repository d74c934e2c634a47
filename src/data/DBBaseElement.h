#pragma once

// The database-backed base of every basic-data record kind (wares, customers,
// providers, store rooms, contacts, departments, host models, capital
// accounts, account headings, cooperating organisations). It decides which
// operations a record offers in its status and for the logged-in user, hands
// out the capability interfaces (the working operation object, the no-right
// one, or nothing), builds the record's context menu and keeps the lists that
// show the record up to date after a delete. The work of each operation is
// done by the record's TSQLBaseElementOP.
//
// The kinds are one engine driven by data: a kind describes its table and
// columns once (TBaseElementKind) and the base reads, stores, checks and
// writes the record from that description with the shared statement
// templates. A kind overrides only what its own table does differently.

#include <memory>
#include <vector>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "app/BaseElement.h"
#include "core/Currency.h"
#include "data/BaseElementKind.h"
#include "interfaces/ElementInterfaces.h"

class TSQLBaseElementOP;
class TNoPowerBaseElementOP;
class TInnerElementOp;
class THoldMenuOP;
struct TCapabilityRequest;

// The element kind of every basic-data record (and its ITypedElement type
// unless the kind names its own).
inline constexpr TGUID kBaseElementCategoryIID = TGUID::literal("{48B807E9-F468-4248-8695-CB0E620BCA8D}");


// ITypedElement and ISqlBaseElement each have a GetStatus with a different
// answer (the picture's status, 0 here, and the record's status); these
// give each its own name in the class.
struct TTypedElementAnswer : ITypedElement {
    int GetStatus() override { return GetTypedStatus(); }
    virtual int GetTypedStatus() = 0;
};
struct TSqlBaseElementAnswer : ISqlBaseElement {
    int GetStatus() override { return GetRecordStatus(); }
    virtual int GetRecordStatus() = 0;
};

class TDBBaseElement
    : public Implements<TBaseElement, IViewElement, IDelAble, IContextMenuAble, TTypedElementAnswer,
                        IAccountBookSyntax, TSqlBaseElementAnswer, IADvEdit, IAuthorityAble,
                        IUniqueValueGuard> {
public:
    // kind: the description the engine works from; null for a kind that
    // supplies every statement itself. It must outlive the element.
    explicit TDBBaseElement(const TBaseElementKind* kind = nullptr);
    ~TDBBaseElement() override;
    ZELVO_CLASS(TDBBaseElement)

    // Decided per request: capabilities by mask and right, the operation
    // objects' interfaces, IAuthorityAble only for a guarded kind.
    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    using TBaseElement::GetStatus;
    TGUID GetID() override { return TBaseElement::GetID(); }
    // The record follows the new ID and will be read again; it counts as
    // not stored until then.
    void IDChanged() override;
    TGUID GetTypeID() override { return kBaseElementCategoryIID; }

    // Texts: the caption column, the base's description, the kind's name.
    QString GetCaption() override;
    QString GetDescription() override { return TBaseElement::GetDescription(); }
    QString GetTypeCaption() override;
    int GetPageKind() override { return TBaseElement::GetPageKind(); }
    // The record's page (HTML text); the kinds write it, empty here.
    Variant GetPageData() override { return QString(); }
    // None: basic data tells no views.
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override;
    ComPtr<ISynchronizationAble> GetSynchronization() override;

    // The base's hook, then the operation's; the engine empties the kind's
    // own values.
    void ChangedHook() override;

    // May-do tests.
    virtual bool CanEdit(QString& reason);
    // A built-in row: false, "系统内置数据".
    bool CanDelete(QString& reason) override;
    virtual bool CanDisable(QString& reason);
    // 1 edit, 2 delete, 3 disable; any other kind true. The reason is emptied first.
    bool CanDo(uint8_t kind, QString& text) override;

    // ITypedElement: the kind's type (the category GUID unless it names one), status 0.
    TGUID GetTypeIID() override;
    int GetTypedStatus() override { return 0; }

    // 0 without IID; 13 disabled, 7 in use (the kind's masks); 0 otherwise.
    uint8_t GetOperationMask() override;
    int GetRecordStatus() override { return TBaseElement::GetStatus(); }
    void SetStatus(int status) override { TBaseElement::SetStatus(status); }

    // The capabilities: null without the mask bit or without an account
    // book; the no-right object when the kind is guarded and the current
    // user lacks the right of operation code 2; the SQL operation's otherwise.
    ComPtr<IEditable> GetEditable();
    ComPtr<IHideAble> GetHideAble();
    ComPtr<IDelAble> GetDelAble();
    ComPtr<IDisHideAble> GetDisHideAble();

    // The delete command: 1 without the capability or when it did not
    // delete; on 0 the lists that show the record drop it.
    int Delete(bool silent) override;
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // Operation code -> right number: 1 -> 0, 2 -> 1, 9 -> 2, 15 -> 3, else -1.
    int GetRightIndex(uint8_t operationCode) override;
    // The kind's right group; the record answers IAuthorityAble only when
    // there is one.
    TGUID GetAuthorityIID() override;

    // The account book; binding moves the record between the books'
    // attached objects, unbinding lets the SQL operation go.
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override;
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override;
    void SetID(const TGUID& id) override { TBaseElement::SetID(id); }
    // Read from the book or stored since the record took its ID; a new ID
    // clears it.
    bool IsStored() override { return m_stored; }
    void SetStored(bool stored) override { m_stored = stored; }

    // The record's SQL, from the kind's description (empty without one).
    IInterface* ReservedHook() override { return Identity(); }
    // Cuts texts to their widths, then refuses (1, with the message) an
    // empty required value or a value another row holds.
    int PrepareSave() override;
    // IUniqueValueGuard: one guard per unique column with a value.
    QString GetUniqueGuardSQL() override;
    void SetFieldValue(int column, const Variant& value) override;
    QString GetModifiedCheckSQL() override;
    QString GetInsertSQL() override;
    QString GetUpdateSQL() override;
    QString GetSelectSQL() override;
    // The same columns of the kind's records whose IIDs are ids, in one
    // statement (the rows in no particular order, each its IID first).
    QString GetSelectManySQL(const QList<TGUID>& ids);
    QString GetDeleteSQL() override;
    QString GetDisableSQL() override;
    QString GetEnableSQL() override;
    QString GetExistsSQL() override;
    // The kind's edit dialog bound to the record's book; null without one.
    ComPtr<IInterface> CreateEditForm() override;

    virtual int GetEditState() { return 0; }
    virtual QString GetExtraText() { return {}; }
    // Asks before invalidating: false without asking for an invalid record
    // (after telling so) and for statuses other than 0 and -1.
    virtual bool ConfirmInvalidate();

    // IADvEdit: Clear does nothing (the edit dialog prepares a new record);
    // Save runs the dialog and stores the record.
    void Clear() override {}
    int Save(bool& again, IInterface* form) override { return EditAndSave(form, again); }
    int EditAndSave(IInterface* form, bool& again);
    // Stores the record (TSQLBaseElementOP::Save).
    int Save();

    // The record, the kind's values and the stored mark into other, bound
    // to the same book.
    void CopyTo(TDBBaseElement* other) const;

    // SQL literals through the book's connection (Exception when unbound).
    ComPtr<ISqlDataConn> GetConnection();
    QString GuidToSQL(const TGUID& id);
    QString DateTimeToSQL(TDateTime value);
    QString BoolToSQL(bool value);
    QString BetweenSQL(const QString& column, TDateTime from, TDateTime to);
    QString JoinSQL(const QStringList& texts);
    QString SelectDialectSQL(const QString& text1, const QString& text2);
    // The rows of a table; -1 when they could not be counted.
    int CountRows(const QString& table);
    // The count + 1 in at least four digits ("0001"...); false (and no code)
    // when the rows could not be counted, so no number is handed out twice.
    bool NewSerialCode(const QString& table, QString& code);

    // The kind's values by column name (without regard to case). A name the
    // kind does not have is an error (logged; a debug build stops): HasField
    // first where a kind may lack the column.
    const TBaseElementKind* Kind() const { return m_kind; }
    bool HasField(const QString& name) const;
    Variant Field(const QString& name) const;
    QString FieldText(const QString& name) const;
    TGUID FieldGuid(const QString& name) const;
    void SetField(const QString& name, const Variant& value);
    // The value as a literal of its type.
    QString FieldSQL(const QString& name);

    // The hold menu of the edit dialog (the keep-value options) when the
    // kind answers IHoldMenuAble; null otherwise.
    ComPtr<IContextMenuAble> GetHoldMenuAble();

    // The SQL operation, made on first use.
    TSQLBaseElementOP* SqlOp();

private:
    // What the rights gate needs to answer a capability of this record.
    TCapabilityRequest capabilityRequest();
    TNoPowerBaseElementOP* noRightOp();
    TInnerElementOp* innerOp();
    // 0, 1 with the refusal text, or E_FAIL when the test could not run.
    int CheckFields(QString& text);
    // The kind's values by position in its column list: the engine's loops.
    int columnIndex(const QString& name) const;
    int fieldIndex(const QString& name) const;
    Variant fieldAt(int column) const;
    void setFieldAt(int column, const Variant& value);
    QString fieldSQLAt(int column);
    // The column holds the amount beyond the book's range it was read with.
    bool keptAsRead(int column) const;
    // "IID" and the kind's columns: the select list of its records.
    QString selectList() const;
    void dropFromLists();

    const TBaseElementKind* m_kind;
    QList<Variant> m_fields;
    ComPtr<ISqlAccountBookElement> m_book;
    TNotifyEvent m_afterOperation;
    std::unique_ptr<TSQLBaseElementOP> m_sqlOp;
    // Operations let go on unbinding: somebody may still hold one of their
    // interfaces, so they end with the element.
    std::vector<std::unique_ptr<TSQLBaseElementOP>> m_retiredOps;
    std::unique_ptr<TNoPowerBaseElementOP> m_noRightOp;
    std::unique_ptr<TInnerElementOp> m_innerOp;
    std::unique_ptr<THoldMenuOP> m_holdMenuOp;
    bool m_stored = false;
    // The amounts read from the book beyond what it stores now (written by
    // an earlier build), by column: an update leaves such a column as it
    // is while its value is still the one read, so that the record's other
    // fields can be saved.
    QHash<int, Currency> m_beyondAsRead;
};
