#pragma once

// The database-backed base of every voucher kind. It decides, for a voucher
// in its status and for the user logged in, which operations exist: the
// operation mask of each status, the refusal and confirmation texts, the
// mapping of operations to right numbers, and the capability interfaces it
// hands out (the working SQL operation object, the no-right one, or none).
// The work of each operation is the SQL operation object's
// (data/opclass/SQLVoucherOP.h); the kinds supply the statements, columns
// and entry forms. It also numbers vouchers and shows them as list rows.

#include <memory>
#include <vector>

#include "app/Voucher.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/Operations.h"
#include "interfaces/DataInterfaces.h"

class TSQLVoucherOP;
class TNoPowerVoucherOP;
class THoldMenuOP;
class TInnerElementOp;
struct ILogItem;

// The category of every voucher: element kind and typed-element kind.
inline constexpr TGUID kVoucherCategoryIID = TGUID::literal("{25B911A6-4205-4F55-83A7-79FFBE1C9815}");

// Voucher statuses, operation masks and right numbers:
// interfaces/Operations.h.

// The caption of a status in every voucher list; empty for the deleted
// mark and anything unknown.
QString VoucherStatusCaption(int status);

class TDBVoucher : public Implements<TVoucher, IDelAble, IViewElement, IPriorityListItem, IContextMenuAble,
                                     ITypedElement, IAccountBookSyntax, ISQLVoucherElement, IVoucherElement,
                                     IADvEdit, IVoucherNumberGuard> {
public:
    TDBVoucher();
    ~TDBVoucher() override;
    ZELVO_CLASS(TDBVoucher)

    // Decides per request: the SQL operation's element and synchronization,
    // the inner-element operation, and the capabilities of the getters
    // (none when the getter gives none).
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
    QString GetTypeCaption() override = 0;

    // --- IViewElement ---
    ComPtr<ISynchronizationAble> GetSynchronization() override;
    int GetPageKind() override { return TVoucher::GetPageKind(); }
    Variant GetPageData() override = 0;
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
    // The voucher kind's GUID (its manager's ID and right group); the
    // product's voucher base fills it.
    TGUID GetVoucherKindIID() override { return TGUID(); }

    // --- account book ---
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    // Moves the voucher between the books' attached objects; unbinding
    // retires the SQL operation (the next binding makes a fresh one).
    void SetAccountBook(ISqlAccountBookElement* book) override;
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
    // The mask of a status in this class; kinds give their own.
    virtual uint8_t GetStatusOperations(int status);
    // 0 without identity, else the mask of the status.
    uint8_t GetOperationMask() override;
    virtual int GetRightIndex(uint8_t operationCode);
    // The may-do tests: reason empties, then becomes the confirmation
    // question when allowed and the refusal's reason when not.
    bool CanDelete(QString& reason) override;
    virtual bool CanInvalidate(QString& reason);
    virtual bool CanPost(QString& reason);
    virtual bool CanRecheck(QString& reason);
    virtual bool CanUnCheck(QString& reason);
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
    // IHoldMenuAble.
    ComPtr<IContextMenuAble> GetHoldMenuAble();

    // IDelAble: the delete capability's delete, then the voucher leaves
    // the lists that show it. 1 without the capability.
    int Delete(bool silent) override;

    // --- IContextMenuAble: the row menu and the page menu ---
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // --- the statements, filled by the kinds (empty: nothing to run) ---
    void SetStatus(int status) override { TVoucher::SetStatus(status); }
    void SetFieldValue(int column, const Variant& value) override = 0;
    int PrepareSave() override { return 0; }
    QString GetInsertSQL() override = 0;
    QString GetUpdateSQL() override = 0;
    QString GetRedSQL() override = 0;
    QString GetDeleteSQL() override = 0;
    QString GetReadSQL() override = 0;
    QString GetInvalidateSQL() override = 0;
    QString GetRecheckSQL() override = 0;
    QString GetUnCheckSQL() override = 0;
    QString GetModifiedCheckSQL() override { return {}; }
    // Counted in the made-by log here; the kinds count their own table.
    QString GetExistsSQL() override;
    // The log rows for the logged-in user (by log-in name).
    virtual QString GetInvalidLogSQL();
    virtual QString GetRecheckLogSQL();
    ComPtr<IInterface> CreateEditForm() override = 0;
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
    // IVoucherNumberGuard: while the voucher carries the number drawn
    // last, the first save refuses a number another voucher took meanwhile
    // and draws the next one.
    QString GetFreeSNGuardSQL() override;
    bool DrawNextSN() override;

    // --- list rows: the kind's own columns, then five of this class ---
    int GetColumnCount() override;
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;
    Variant GetColumnTitle(int column);
    virtual int GetOwnColumnCount() = 0;
    virtual QString GetOwnColumnCaption(int column) = 0;
    virtual Variant GetOwnColumnValue(int column) = 0;
    virtual Variant GetOwnColumnTitle(int column) { return QString(); }
    virtual int GetOwnColumnOption(int column) = 0;
    virtual quint32 GetOwnColumnFlags(int column);
    // The eleven base columns of the number-search rows; the kind's search
    // row gives the columns marked as the kind's.
    int GetBaseColumnCount() { return 11; }
    QString GetBaseColumnCaption(int column);
    Variant GetBaseColumnValue(int column);
    int GetBaseColumnImageIndex(int column) { return 0; }
    quint32 GetBaseColumnFlags(int column);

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

protected:
    // Every capability getter: the operation object to ask (SQL or
    // no-right), or null. Mask bit 0: none to test; with newRightSuffices
    // the user's "new" right in the group also lets through.
    TObjectRoot* provider(uint8_t maskBit, uint8_t operationCode, bool newRightSuffices = false);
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
    Variant trailingColumnValue(int index);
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
    // The number drawn last, its table and form: the save guards it.
    QString m_drawnSN;
    QString m_drawnTable;
    bool m_drawnMonthly = false;
    bool m_stored = false;
};
