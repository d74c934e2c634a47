#pragma once

// The database-backed base of every voucher kind. It decides, for a voucher
// in its status and for the user logged in, which operations exist: the
// operation mask of each status, the refusal and confirmation texts, the
// mapping of operations to right numbers, and the capability interfaces it
// hands out (the working SQL operation object, the no-right one, or none).
// The work of each operation is the SQL operation object's
// (data/opclass/SQLVoucherOP.h). The statements, columns, masks and rights
// come from the kind's description (data/VoucherKind.h); a kind's class
// overrides only what its own statements spell differently. It also numbers
// vouchers and shows them as list rows.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>

#include "app/Voucher.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/Operations.h"
#include "interfaces/DataInterfaces.h"
#include "data/VoucherKind.h"
#include "framework/opclass/HoldMenuOP.h"

class TSQLVoucherOP;
class TNoPowerVoucherOP;
class THoldMenuOP;
class TInnerElementOp;
struct ILogItem;
struct TCapabilityRequest;

// The category of every voucher: element kind and typed-element kind.
inline constexpr TGUID kVoucherCategoryIID = TGUID::literal("{25B911A6-4205-4F55-83A7-79FFBE1C9815}");

// Voucher statuses, operation masks and right numbers:
// interfaces/Operations.h.

// The caption of a status in every voucher list; empty for the deleted
// mark and anything unknown.
QString VoucherStatusCaption(int status);

class TDBVoucher : public Implements<TVoucher, IDelAble, IViewElement, IPriorityListItem, IContextMenuAble,
                                     ITypedElement, IAccountBookSyntax, ISQLVoucherElement, IVoucherElement,
                                     IADvEdit, IVoucherNumberGuard, IAuthorityAble, IHoldMenuAble> {
public:
    // kind: the description the engine works from (it must outlive the
    // voucher); null for a voucher that supplies every statement itself.
    explicit TDBVoucher(const TVoucherKind* kind);
    ~TDBVoucher() override;
    ZELVO_CLASS(TDBVoucher)

    // Decides per request: the SQL operation's element and synchronization,
    // the inner-element operation, the capabilities of the getters (none
    // when the getter gives none), IAuthorityAble only for a guarded kind.
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    // --- identity and element texts ---
    TGUID GetID() override { return TVoucher::GetID(); }
    // The record follows, the loaded and stored marks and the kept log
    // items go.
    void IDChanged() override;
    TGUID GetTypeID() override { return kVoucherCategoryIID; }
    QString GetCaption() override { return TVoucher::GetCaption(); }
    QString GetDescription() override { return TVoucher::GetDescription(); }
    // The kind's name.
    QString GetTypeCaption() override;

    // --- IViewElement ---
    ComPtr<ISynchronizationAble> GetSynchronization() override;
    int GetPageKind() override { return TVoucher::GetPageKind(); }
    // The voucher's page (HTML text); the kinds write it, empty here.
    Variant GetPageData() override { return QString(); }
    // None: a voucher page is not watched by views.
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override;

    // --- ITypedElement, IVoucherElement ---
    TGUID GetTypeIID() override { return kVoucherCategoryIID; }
    int GetStatus() override { return m_prem.Status; }
    QString GetSN() override { return m_prem.SN; }
    TDateTime GetVrDate() override { return m_prem.VrDate; }
    QString GetComments() override { return m_prem.Comments; }
    QString GetMakerName() override;
    TDateTime GetMakeTime() override;
    TGUID GetMakerIID() override;
    // The voucher kind's GUID (its manager's ID and right group).
    TGUID GetVoucherKindIID() override { return m_kind->KindIID; }

    // --- account book ---
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    // Moves the voucher between the books' attached objects; unbinding
    // retires the SQL operation (the next binding makes a fresh one).
    void SetAccountBook(ISqlAccountBookElement* book) override;
    // Binds a row a list reads to the list's book without joining the
    // book's attached objects: the list alone holds its rows, so a list let
    // go frees them and log-out has nothing of them to unbind. Binding the
    // row again (to any book, or none) makes it an ordinary element.
    void BindAsListRow(ISqlAccountBookElement* book);
    bool IsListRow() const { return m_listRow; }
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override { return ComPtr<IAccountBookSyntax>(this); }
    void SetID(const TGUID& id) override { TVoucher::SetID(id); }
    // Read from the book or stored since the voucher took its ID; a new
    // ID clears it.
    bool IsStored() override { return m_stored; }
    void SetStored(bool stored) override { m_stored = stored; }
    ComPtr<ISqlDataConn> GetConnection();
    QString GuidToSQL(const TGUID& id);
    QString DateTimeToSQL(TDateTime value);
    QString JoinSQL(const QStringList& texts);
    // text1 for the Jet dialect, text2 for SQL Server's.
    QString SelectDialectSQL(const QString& text1, const QString& text2);

    // --- states, masks, rights ---
    // The mask of a status: the kind's table (this class's without a kind).
    virtual uint8_t GetStatusOperations(int status);
    // 0 without identity, else the mask of the status.
    uint8_t GetOperationMask() override;
    // IAuthorityAble: the kind catalogue's right numbers of vouchers, the
    // kind's right group.
    int GetRightIndex(uint8_t operationCode) override;
    TGUID GetAuthorityIID() override { return m_kind->AuthorityIID; }
    // The may-do tests: reason empties, then becomes the confirmation
    // question when allowed and the refusal's reason when not.
    bool CanDelete(QString& reason) override;
    virtual bool CanInvalidate(QString& reason);
    virtual bool CanPost(QString& reason);
    virtual bool CanRecheck(QString& reason);
    virtual bool CanUnCheck(QString& reason);
    // Whether the voucher as it stands may be stored: yes here.
    virtual bool CanSave(QString& reason);
    bool CanDo(uint8_t kind, QString& reason) override;

    // The capability getters: null when the mask lacks the operation's bit
    // or the voucher is not bound; the no-right operation's interface when
    // the kind is guarded by rights and the user lacks the right; else the
    // SQL operation's. They never show anything.
    ComPtr<IEditable> GetEditable();
    ComPtr<IPostAble> GetPostAble();
    ComPtr<IRecheckAble> GetRecheckAble();
    ComPtr<IUnCheckAble> GetUnCheckAble();
    ComPtr<IRedable> GetRedable();
    ComPtr<IInValidAble> GetInValidAble();
    ComPtr<IDelAble> GetDelAble();
    ComPtr<INewOneAble> GetNewOneAble();
    // The entry form's keep-value menu; null unless the voucher answers
    // IHoldMenuAble (its kind lists hold options).
    ComPtr<IContextMenuAble> GetHoldMenuAble();
    // IHoldMenuAble from the kind's options; the choice is kept under the
    // voucher's class name.
    QString GetClassName() override;
    QString GetHoldCaption(int index) override;
    bool GetHoldDefault(int index) override;
    int GetHoldCount() override { return int(m_kind->HoldOptions.size()); }
    // Before the next voucher of a run: the reset, then what the hold mask
    // keeps (bit 0 a new number, bit i > 0 the kind's HoldColumns[i - 1]
    // as it was before the reset).
    void ResetForNext(quint32 mask);

    // IDelAble: the delete capability's delete, then the voucher leaves
    // the lists that show it. 1 without the capability.
    int Delete(bool silent) override;

    // --- IContextMenuAble: the row menu and the page menu ---
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // --- the statements, from the kind's description (empty: nothing to run) ---
    void SetStatus(int status) override { TVoucher::SetStatus(status); }
    // Column i of the read statement (the kind's column i - 1) by its name;
    // Null is skipped.
    void SetFieldValue(int column, const Variant& value) override;
    // Cuts texts to their column widths; 0.
    int PrepareSave() override;
    // The row with every written column; when posted (Status 0) followed by
    // the kind's stock rows.
    QString GetInsertSQL() override;
    // The written columns, stamping ModifiedTime; stock rows as the insert.
    QString GetUpdateSQL() override;
    // A copy with the source's number and its negated columns carries -4;
    // then the source turns -3 (the status change last, see statusChangeSQL).
    QString GetRedSQL() override;
    QString GetDeleteSQL() override;
    QString GetReadSQL() override;
    // The kind's invalidated status of the current one; a posted voucher's
    // stock rows go with it.
    QString GetInvalidateSQL() override;
    // 0 -> 1, only for a voucher in status 0; the row must still be 0.
    QString GetRecheckSQL() override;
    // 1 -> 0, whatever the voucher's status (the row must be 1).
    QString GetUnCheckSQL() override;
    // The row with the ModifiedTime read; empty for a table without one.
    QString GetModifiedCheckSQL() override;
    // The kind's table; counted in the made-by log without a kind.
    QString GetExistsSQL() override;
    // The stock-journal rows of a posted voucher; none here.
    virtual QString GetStockRowsSQL() { return {}; }
    // The log rows for the logged-in user (by log-in name).
    virtual QString GetInvalidLogSQL();
    virtual QString GetRecheckLogSQL();
    // The kind's entry form bound to the voucher's book; null without one.
    ComPtr<IInterface> CreateEditForm() override;
    IInterface* ReservedHook() override { return static_cast<ISQLVoucherElement*>(this); }

    // --- voucher numbers ---
    // The stored vouchers of the table whose number begins with prefix (any
    // status but the deleted mark); -1 when the count cannot be read.
    int CountSN(const QString& prefix, const QString& table);
    // The next number of the business date ("2011-08-01-4") or month
    // ("201108-04"), passed over numbers some row of the table holds. 0, or
    // E_FAIL with sn empty when the count cannot be read.
    HRESULT NewDaySN(const QString& table, QString& sn);
    HRESULT NewMonthSN(const QString& table, QString& sn);
    // The next number of the kind's table in the kind's form.
    HRESULT NewSN(QString& sn);
    // The employees named on the kind's valid vouchers, sorted: the entry
    // form's "经办人" list. Empty for a kind without the column or unbound.
    QStringList LoadEmployeeNames();
    // IVoucherNumberGuard: while the voucher carries the number drawn
    // last, its first save draws it again under the book's write lock.
    QString GetFreeSNGuardSQL() override;
    bool HoldsDrawnSN() override;
    // True for the number drawn last (which the save draws again).
    bool IsDrawnSN(const QString& sn) const;
    HRESULT RedrawSN() override;
    QString DrawingBatch(const std::function<QString()>& build) override;
    void KeepStoredSN() override;
    QString GetChangeClaimsSQL(TVoucherChange change) override;

    // --- list rows: the kind's own columns, then five of this class ---
    int GetColumnCount() override;
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;
    Variant GetColumnTitle(int column);
    // The kind's list columns; kinds whose cells are computed override.
    virtual int GetOwnColumnCount();
    virtual QString GetOwnColumnCaption(int column);
    virtual Variant GetOwnColumnValue(int column);
    virtual Variant GetOwnColumnTitle(int column);
    virtual int GetOwnColumnOption(int column);
    virtual quint32 GetOwnColumnFlags(int column);
    // The rows GetColumnValue and GetColumnFlags answer the first columns
    // by (RowValue, RowFlags), so that a list may answer a header field's
    // cell from its row's values: a class that answers its cells from other
    // rows says which here; null for one that works them out otherwise.
    virtual const QList<TVoucherListColumn>* CellRows();
    // The eleven base columns of the number-search rows, as rows; a kind's
    // search row puts its own cells in place of those it fills
    // (WithCells); the rest stay empty.
    static const QList<TVoucherListColumn>& SearchBaseColumns();
    int GetBaseColumnCount() { return int(SearchBaseColumns().size()); }
    QString GetBaseColumnCaption(int column) { return RowCaption(SearchBaseColumns(), column); }
    Variant GetBaseColumnValue(int column) { return RowValue(SearchBaseColumns(), column); }
    int GetBaseColumnImageIndex(int column) { return 0; }
    quint32 GetBaseColumnFlags(int column) { return RowFlags(SearchBaseColumns(), column); }

    // A column of rows by position, as a list asks: its caption, its cell
    // (the value function's, else the named field's, else Null), its
    // option (-1 beyond the rows) and its flags (text beyond the rows).
    static QString RowCaption(const QList<TVoucherListColumn>& rows, int column);
    Variant RowValue(const QList<TVoucherListColumn>& rows, int column);
    static int RowOption(const QList<TVoucherListColumn>& rows, int column);
    quint32 RowFlags(const QList<TVoucherListColumn>& rows, int column);

    // --- log items, entry form, reset, copy ---
    // The log entries of the status as HTML; text stays for any other status.
    virtual void GetLogCaption(QString& text);
    // IADvEdit
    void Clear() override { Reset(); }
    int Save(bool& again, IInterface* form) override { return EditAndSave(form, again); }
    // Runs the entry form on the voucher and saves it through the SQL
    // operation; E_FAIL without form, refused or not saved.
    int EditAndSave(IInterface* form, bool& again);
    // Empty number, status 0, the business date (today when unbound); the
    // next reading reads again.
    void Reset() override;
    // The record (with the stored mark) into other and other bound to this
    // voucher's book.
    void CopyTo(TDBVoucher* other);

    // The SQL operation object, made on first use.
    TSQLVoucherOP* SqlOp();

    // The header columns by name (without regard to case): the shared
    // record's fields or the kind's own values. Null for a name the kind
    // does not have.
    const TVoucherKind* Kind() const { return m_kind; }
    // A field of the kind by its column name. Asking for a name the kind
    // does not have is an error (logged; a debug build stops): HasField
    // first where a kind may lack the column.
    Variant Field(const QString& name) const;
    // The same by a Latin-1 literal, as the kinds' list cells name their
    // columns: a list reads one for every row it shows or sorts.
    Variant Field(const char* name) const;
    void SetField(const QString& name, const Variant& value);
    bool HasField(const QString& name) const;
    // The field of Kind()->Columns[index] (a list row's values by position).
    Variant FieldAt(int index) const;
    void SetFieldAt(int index, const Variant& value);
    // A value already in the form the column keeps it (ColumnValue's), as
    // a list row hands its values back.
    void SetKeptFieldAt(int index, Variant value);

    // The made-by and recheck log items, once read for the voucher's ID. A
    // list showing its rows through one voucher keeps them per row and
    // hands them back (AdoptLogItems) instead of reading them again.
    bool LogItemsRead();
    std::pair<ComPtr<ILogItem>, ComPtr<ILogItem>> LogItems() const { return {m_newLog, m_recheckLog}; }
    void AdoptLogItems(const ComPtr<ILogItem>& made, const ComPtr<ILogItem>& rechecked);
    // Where the log items come from before the voucher reads its own: a
    // list's rows read theirs for many rows at once. True when it gave them.
    using TLogItemsAhead = std::function<bool(const TGUID& id, ComPtr<ILogItem>& made, ComPtr<ILogItem>& rechecked)>;
    void SetLogItemsAhead(TLogItemsAhead ahead) { m_logItemsAhead = std::move(ahead); }
    // Where a list's row, which holds no lines, gets the text of its
    // voucher's lines (WareSetXML) before it reads its own: a list's rows
    // read those of a step of rows at once. True when it gave them;
    // `readWith` then gets the texts of the other rows read with them just
    // now (none when they were read before), whose figures the voucher may
    // read ahead as well.
    using TLinesAhead = std::function<bool(const TGUID& id, QString& xml, QStringList& readWith)>;
    void SetLinesAhead(TLinesAhead ahead) { m_linesAhead = std::move(ahead); }
    bool LinesAhead(QString& xml, QStringList& readWith)
    {
        return m_linesAhead && !IsNullID() && m_linesAhead(GetID(), xml, readWith);
    }

protected:
    // What the rights gate needs to answer a capability of this voucher.
    TCapabilityRequest capabilityRequest();
    ComPtr<ILogItem> logItem(const TGUID& kind);
    // The made-by and recheck items, fetched once per voucher (memo cache).
    void LoadLogItems();
    ComPtr<ILogItem> newLog();
    ComPtr<ILogItem> recheckLog();
    // The refresh after a row menu command that succeeded.
    void notifyChanged(const TNotifyEvent& onChange);

    ComPtr<ISqlAccountBookElement> m_book;
    TNotifyEvent m_afterOperation;

private:
    // The five columns after the kind's own in every list row.
    static const QList<TVoucherListColumn>& trailingColumns();
    int columnIndex(const QString& name) const;
    int columnIndex(const char* name) const;
    void unknownField(const QString& name) const;
    // The written columns' names and literals (insert: the insert columns).
    void writtenColumns(bool insert, QStringList& names, QStringList& values);
    QString dialectSQL(const TDialectSQL& text);
    // The kind's guarded status change of this voucher from `from` to `to`.
    // Every status text ends with it: the row-count check that follows the
    // text in the batch then counts this update's rows, so a copy whose
    // row moved on meanwhile changes nothing and is refused.
    QString statusChangeSQL(int to, int from);

    const TVoucherKind* m_kind;
    // Each column name of the kind and the column a case-blind search by it
    // finds first; made on the first look-up.
    mutable QHash<QString, int> m_columnIndex;
    // The same by the address of a literal naming it; checked against the
    // column's name on each look-up, as another text may take the address.
    mutable QHash<const char*, int> m_literalIndex;
    QList<Variant> m_fields;
    QString logInsertSQL(const char* table);
    HRESULT drawSN(bool monthly, const QString& table, QString& sn);

    std::unique_ptr<TSQLVoucherOP> m_sqlOp;
    // SQL operations of earlier bindings: a capability handed out then may
    // still be held, so they live as long as the voucher.
    std::vector<std::unique_ptr<TSQLVoucherOP>> m_retiredOps;
    std::unique_ptr<TNoPowerVoucherOP> m_noRightOp;
    std::unique_ptr<TInnerElementOp> m_innerOp;
    std::unique_ptr<THoldMenuOP> m_holdMenuOp;
    ComPtr<ILogItem> m_newLog;
    ComPtr<ILogItem> m_recheckLog;
    TLogItemsAhead m_logItemsAhead;
    TLinesAhead m_linesAhead;
    // The number drawn last, its table and form: the save guards it.
    QString m_drawnSN;
    // The number drawn by the rule as one SQL expression (empty when the
    // kind's form has none): what a saving batch draws it with.
    QString m_drawingSQL;
    QString m_drawnTable;
    QString m_drawnPrefix;  // the day's or month's prefix it was drawn from
    bool m_drawnMonthly = false;
    // The number of the row as last read (a null one empty), once a row
    // was read: the number a change of the stored voucher moves from.
    std::optional<QString> m_rowSN;
    bool m_stored = false;
    bool m_listRow = false;
};
