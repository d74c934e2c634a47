#pragma once

// The interfaces of the database-backed elements: what the SQL operation
// objects ask of the element they serve (vouchers, read-only elements, the
// lists of a voucher kind), the read side of every voucher, the right group
// of a guarded element and the entry-form binding of the elements that are
// edited in a form. The element classes of src/data implement them, the
// operation objects of data/opclass and framework/opclass drive them.

#include <functional>

#include <QList>
#include <QString>

#include "interfaces/AppInterfaces.h"
#include "interfaces/Syntax.h"
#include "core/Interfaces.h"
#include "core/Variant.h"

// Every element whose rows live in the account book: the operation objects
// reach the book (and its data connection) through it.
struct ISqlElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{4E2D9A71-63B8-4C05-9F1A-8D37C5E21B46}");
    virtual void SetID(const TGUID& id) = 0;
    virtual ComPtr<IAccountBookSyntax> GetAccountBookSyntax() = 0;
    // Whether the element's row was read from the book or written by this
    // program since the element took its ID. The saves of records and
    // vouchers ask it: the row of a stored element that is missing was
    // deleted by another user, and storing the element again would bring
    // the deleted record back. An element that keeps no such mark answers
    // false (its missing row is stored anew).
    virtual bool IsStored() { return false; }
    virtual void SetStored(bool) {}
};

// A read-only element (a period): one row, read and probed.
struct ISqlReadAbleElement : ISqlElement {
    ZELVO_INTERFACE(ISqlElement, "{9B51E0C8-27D4-4A6E-B3F2-0C84D96A7E15}");
    virtual QString GetSelectSQL() = 0;
    // Column i of the row (1 = the second column; the IID is not passed).
    virtual void SetFieldValue(int column, const Variant& value) = 0;
    virtual QString GetModifiedCheckSQL() = 0;
};

// The operation kinds of ISqlBaseElement::CanDo.
inline constexpr uint8_t kBaseCanEdit = 1;
inline constexpr uint8_t kBaseCanDelete = 2;
inline constexpr uint8_t kBaseCanDisable = 3;

// The SQL side of a basic-data record, as its operation object
// (TSQLBaseElementOP) drives it. Statuses: 0 in use, -1 disabled, -2 deleted
// or invalid.
struct ISqlBaseElement : ISqlElement {
    ZELVO_INTERFACE(ISqlElement, "{6B0E3F52-9D1A-4C87-A2E4-51C9D08F7B3E}");
    virtual int GetStatus() = 0;
    virtual void SetStatus(int status) = 0;
    // Bit 0x01 edit, 0x02 disable, 0x04 delete, 0x08 enable.
    virtual uint8_t GetOperationMask() = 0;
    // The kind's edit dialog (IEditUI); null when the kind has none.
    virtual ComPtr<IInterface> CreateEditForm() = 0;
    // The record object itself (what the edit dialog is bound to); no
    // reference is added.
    virtual IInterface* ReservedHook() = 0;
    // Before the save statement is made; a result other than 0 ends the save
    // with it.
    virtual int PrepareSave() = 0;
    // Column i of the select statement's row; the IID (column 0) is not passed.
    virtual void SetFieldValue(int column, const Variant& value) = 0;
    // A count of rows with the record's IID and the ModifiedTime it was read
    // with; shorter than 6 characters: no probe.
    virtual QString GetModifiedCheckSQL() = 0;
    virtual QString GetInsertSQL() = 0;
    virtual QString GetUpdateSQL() = 0;
    virtual QString GetSelectSQL() = 0;
    virtual QString GetDeleteSQL() = 0;
    virtual QString GetDisableSQL() = 0;
    virtual QString GetEnableSQL() = 0;
    // A count of rows with the record's IID.
    virtual QString GetExistsSQL() = 0;
    // Allowed? kind 1 edit, 2 delete, 3 disable, any other true; text: the
    // reason when not.
    virtual bool CanDo(uint8_t kind, QString& text) = 0;
};

// The operation kinds of ISQLVoucherElement::CanDo.
inline constexpr uint8_t kVoucherCanInvalidate = 1;
inline constexpr uint8_t kVoucherCanPost = 2;
inline constexpr uint8_t kVoucherCanRecheck = 3;
inline constexpr uint8_t kVoucherCanUnCheck = 4;
inline constexpr uint8_t kVoucherCanDelete = 6;
// Red reversal (checked by the command before its statements run).
inline constexpr uint8_t kVoucherCanRed = 8;

// The SQL side of a voucher: its statements, its state and its may-do tests.
// An empty statement means there is nothing to run.
struct ISQLVoucherElement : ISqlElement {
    ZELVO_INTERFACE(ISqlElement, "{C3A7F25E-8D14-4B69-A0E6-5F29B8D4C173}");
    virtual int GetStatus() = 0;
    virtual void SetStatus(int status) = 0;
    virtual QString GetInsertSQL() = 0;
    virtual QString GetUpdateSQL() = 0;
    // The status texts (red reversal, invalidation, recheck, uncheck) end
    // with the voucher's status update, guarded by the status it was read
    // in: the caller checks that this last statement changed its one row.
    virtual QString GetRedSQL() = 0;
    virtual QString GetInvalidateSQL() = 0;
    virtual QString GetDeleteSQL() = 0;
    virtual QString GetReadSQL() = 0;
    virtual QString GetRecheckSQL() = 0;
    virtual QString GetUnCheckSQL() = 0;
    virtual QString GetExistsSQL() = 0;
    // A count of rows with the voucher's IID and the ModifiedTime it was
    // read with; empty: no probe.
    virtual QString GetModifiedCheckSQL() = 0;
    // The kind's entry form (IEditUI, some also IEditUI2), bound to the
    // voucher's account book; null when the kind has none.
    virtual ComPtr<IInterface> CreateEditForm() = 0;
    virtual TGUID GetVoucherKindIID() = 0;
    virtual uint8_t GetOperationMask() = 0;
    // Allowed? text: the refusal's reason, or the confirmation question.
    virtual bool CanDo(uint8_t kind, QString& text) = 0;
    // The voucher object itself (what an entry form is bound to); no
    // reference is added.
    virtual IInterface* ReservedHook() = 0;
    virtual int PrepareSave() = 0;
    // Column i of the read statement's row; the IID (column 0) is not passed.
    virtual void SetFieldValue(int column, const Variant& value) = 0;
};

// The read side of every voucher.
struct IVoucherElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{7F0C4E9B-A215-4D38-8B6E-E39D1A5C0F82}");
    virtual QString GetSN() = 0;
    virtual TDateTime GetVrDate() = 0;
    virtual int GetStatus() = 0;
    virtual QString GetComments() = 0;
    // From the voucher's made-by log row: empty, the voucher's
    // EstablishTime and the null GUID when it has none.
    virtual QString GetMakerName() = 0;
    virtual TDateTime GetMakeTime() = 0;
    virtual TGUID GetMakerIID() = 0;
    virtual TGUID GetVoucherKindIID() = 0;
};

// An element guarded by a right group: the group's GUID and the right number
// of an operation code (negative: a right nobody holds).
struct IAuthorityAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{E1B8263D-5F47-4C9A-8D01-B6A2F47E39C5}");
    virtual TGUID GetAuthorityIID() = 0;
    virtual int GetRightIndex(uint8_t operationCode) = 0;
};

// The rights of basic data and of their folder trees: new (1) -> 0,
// edit (2) -> 1, delete (9) -> 2, (15) -> 3; any other code -1.
inline int BasicDataRightIndex(uint8_t operationCode)
{
    switch (operationCode) {
    case 1: return 0;
    case 2: return 1;
    case 9: return 2;
    case 15: return 3;
    default: return -1;
    }
}

// An entry form that can also take over the values of another voucher.
struct IEditUI2 : IEditUI {
    ZELVO_INTERFACE(IEditUI, "{5A93C0E4-1B7D-4F26-9E48-2D6B81F3A057}");
    // As EditModal, in import mode.
    virtual int ImportModal() = 0;
};

// An element edited and saved through its entry form (the list's "new"
// command drives it).
struct IADvEdit : IInterface {
    ZELVO_INTERFACE(IInterface, "{2C6F8B19-E347-4A05-B1D9-74E0C25A9F36}");
    // Prepares a new entry.
    virtual void Clear() = 0;
    virtual ComPtr<ISynchronizationAble> GetSynchronization() = 0;
    // Runs the form on the element and saves it; again: the user asked to
    // enter another one. E_FAIL when there was nothing to save.
    virtual int Save(bool& again, IInterface* form) = 0;
    virtual ComPtr<IInterface> CreateEditForm() = 0;
    virtual void SetID(const TGUID& id) = 0;
};

// A database list whose rows are read by one statement.
struct ISqlCollection : ISqlElement {
    ZELVO_INTERFACE(ISqlElement, "{A48E1F37-9C26-4D5B-8E70-3F1D0B6C94A2}");
    // The element of one row (the row's values in select order), or null.
    virtual ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) = 0;
    // The element with the ID: among the rows read, else read on its own;
    // null when there is none.
    virtual ComPtr<IInterface> FindItem(const TGUID& id) = 0;
    virtual ComPtr<IInterface> NewItem() = 0;
    virtual QString GetListSQL() = 0;
    // Empty: the list has no count.
    virtual QString GetListCountSQL() = 0;
    virtual QString GetItemKindCaption() = 0;
};

// A read-only database list (reports, journals, log lists): its rows are
// report rows; the last-change statement probes the newest change of the
// list's data (empty: the list cannot tell).
struct ISqlReadAbleCollection : ISqlElement {
    ZELVO_INTERFACE(ISqlElement, "{0CCDAC80-9C72-4084-BD1E-2781F8A8FC50}");
    virtual QString GetListCountSQL() = 0;
    virtual QString GetListSQL() = 0;
    virtual QString GetLastChangeSQL() = 0;
    virtual ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) = 0;
    virtual QString GetItemKindCaption() = 0;
};

// An item or list that gives an HTML fragment of itself (a reply row, the
// replies of a voucher).
struct IInnerHtmlElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{487923BB-BA09-4DDA-BFF4-0E0B509A847F}");
    virtual QString GetInnerHtml() = 0;
};

// A list that can feed a chart: a title and the items, one value (or one
// per series) each.
struct IChartSeriesElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{68514D58-5E81-4E2F-B19F-65670AA15A5B}");
    virtual QString GetSeriesTitle() = 0;
    virtual int GetSeriesKind() = 0;
    virtual ComPtr<IInterfaceList> GetSeriesItems() = 0;
};

// An item of a one-series chart: its label, value and hint.
struct IChartValueItem : IInterface {
    ZELVO_INTERFACE(IInterface, "{3E0B7C21-58A4-4F6D-9B13-C7A20E5D8F41}");
    virtual QString GetLabel() = 0;
    virtual double GetValue() = 0;
    virtual QString GetHint() = 0;
};

// An item of a chart of several series: one value per series, each with
// the series caption, a hint and the element it stands for.
struct IChartSeriesValueItem : IInterface {
    ZELVO_INTERFACE(IInterface, "{9A64D0E3-1C7B-4B52-8E2F-5D16A3C47B90}");
    virtual QString GetLabel() = 0;
    virtual double GetValue(int series) = 0;
    virtual QString GetCaption(int series) = 0;
    virtual QString GetHint(int series) = 0;
    virtual ComPtr<IInterface> GetElement(int series) = 0;
    virtual int GetSeriesCount() = 0;
};

// A list that views bind to as advise sinks of its cellset model (the sink
// kind is the IID of the sink's interface, ICellsetAdviseSink).
struct IBinderElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{25E62E9E-3B5F-4C27-8726-BB4456332530}");
    virtual bool CanBind(const TGUID& sinkKind) = 0;
    virtual int Bind(IInterface* sink) = 0;
    virtual int Unbind(IInterface* sink) = 0;
};

// The number search of a voucher kind: the vouchers whose number matches.
struct ISrchSqlCollection : ISqlCollection {
    ZELVO_INTERFACE(ISqlCollection, "{6D2B0A58-F419-47C3-A5E2-19C8E7B36D40}");
    virtual void SetSearchText(const QString& text) = 0;
    // Non-zero: numbers containing the text; 0: numbers equal to it.
    virtual void SetFuzzyMatch(int value) = 0;
};

// The manager of one voucher kind (its ID is the kind's GUID).
struct IVoucherManager : IInterface {
    ZELVO_INTERFACE(IInterface, "{D05F7C2A-4E93-4B18-9A6D-C2E8F1357B09}");
    virtual QString GetHref() = 0;
    virtual QString GetIconURL() = 0;
    // The kind's search list, made on first use; null when the kind has none.
    virtual ComPtr<ISrchSqlCollection> GetSearchCollection() = 0;
};

// What a batch does to a stored voucher, for the resources it claims.
enum class TVoucherChange { Save, Status, Delete };

// A voucher whose number was drawn as "count + 1": two users saving at once
// must not both keep it. The batch that first stores the voucher draws the
// number again itself, inside its transaction after the book's write lock
// (DrawingBatch); where it cannot, the voucher operations open that
// transaction before the batch is built and let the voucher draw the number
// in it (RedrawSN). Either way no other save can take that number before
// the batch commits. The guard in the batch still refuses a number that
// another voucher holds (one the user typed, or one stored without the
// lock).
struct IVoucherNumberGuard : IInterface {
    ZELVO_INTERFACE(IInterface, "{3F8A1D62-C07B-4E95-B4A3-91E6D2C85F17}");
    // Statements that make the batch fail when another row holds the
    // voucher's number; empty when the number was not drawn by counting.
    virtual QString GetFreeSNGuardSQL() = 0;
    // True while the voucher carries the number it drew last.
    virtual bool HoldsDrawnSN() = 0;
    // Inside the transaction that stores the voucher: draws the number
    // again by the same rule, and the voucher carries it. E_FAIL when the
    // count could not be read.
    virtual HRESULT RedrawSN() = 0;
    // The batch build() makes, turned into one that draws the number
    // itself: build() runs while the voucher carries a stand-in number; the
    // voucher's own row, the batch's first statement, draws the number by
    // the same rule once the batch holds the book's write lock, and the
    // later statements read it from that row. One trip to the server, and
    // nothing of the client's inside the lock. Empty when the number cannot
    // be drawn so (the caller draws it first with RedrawSN). On return the
    // voucher carries the number it drew last again.
    virtual QString DrawingBatch(const std::function<QString()>& build) = 0;
    // After that batch committed and the row was read back: the number the
    // voucher now carries is the one it drew.
    virtual void KeepStoredSN() = 0;
    // What a batch that changes the stored voucher claims before its guards
    // (sp_getapplock statements): the voucher itself, and the number
    // prefixes whose kept counts the change moves (a save that changes the
    // number: the stored and the new one's; a delete: its number's). On a
    // shared book such a batch then waits only for batches that claim the
    // same, and for those that hold the whole book. Empty when the batch is
    // to hold the whole book: a voucher without a change stamp, whose guard
    // could not tell a change made meanwhile.
    virtual QString GetChangeClaimsSQL(TVoucherChange change) = 0;
};

// A basic-data record whose kind holds some values once only (unique
// columns). The check before the save cannot see a row another user is
// storing at the same moment: the save puts this guard into its batch, so
// that of two users storing the same value at once only the first keeps it.
struct IUniqueValueGuard : IInterface {
    ZELVO_INTERFACE(IInterface, "{8E2C4B17-5A93-4D0F-B6E1-2F7D93A4C058}");
    // Statements that make the batch fail when another row holds one of the
    // record's unique values; empty when there is none to guard.
    virtual QString GetUniqueGuardSQL() = 0;
};
