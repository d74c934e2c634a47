#pragma once

// The operation object a user account (a row of Audit) aggregates: it loads
// and saves the account and carries out delete, disable, enable, edit,
// password change and password reset. The account supplies every statement
// (the password digests included) and its state through ISqlAccountElement;
// the operation object checks the logged-in user's right, asks, runs and
// reports, through the steps all SQL operations share (SqlOp.h).

#include <functional>

#include "core/UniqueElement.h"
#include "interfaces/ElementInterfaces.h"

class TFmPassDialog;

// The SQL side of a user account, as its operation object drives it.
// Statuses: 0 enabled, -1 disabled, -2 deleted.
struct ISqlAccountElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{4F6109CB-A75A-454A-9F63-2F019B33274E}");
    virtual ComPtr<ISqlAccountBookElement> GetAccountBook() = 0;
    virtual void SetID(const TGUID& id) = 0;
    virtual int GetStatus() = 0;
    virtual void SetStatus(int status) = 0;
    // The account's operation mask: bit 0x01 edit and reset the password,
    // 0x02 disable, 0x04 enable, 0x08 delete.
    virtual int GetImageIndex() = 0;
    virtual QString GetSelectSQL() = 0;
    // Column i of the select statement's row; the IID (column 0) is not passed.
    virtual void SetFieldValue(int column, const Variant& value) = 0;
    virtual QString GetInsertSQL() = 0;
    virtual QString GetUpdateSQL() = 0;
    // A count of rows with the account's IID.
    virtual QString GetExistsSQL() = 0;
    virtual QString GetDeleteSQL() = 0;
    virtual QString GetDisableSQL() = 0;
    virtual QString GetEnableSQL() = 0;
    // The usage count that decides deleting: only a number equal to 0 allows
    // it; an empty text allows nothing.
    virtual QString GetModifiedCheckSQL() = 0;
    // A count of rows with the account's IID and the status: the disable
    // and enable statements change a row only in that status, so their
    // batch checks it first.
    virtual QString GetStatusCheckSQL(int status) = 0;
    // The password statements, over the digests of the plain passwords.
    virtual QString GetChangePasswordSQL(const QString& oldPassword, const QString& newPassword) = 0;
    virtual QString GetResetPasswordSQL(const QString& newPassword) = 0;
    // The account's edit dialog (IEditUI); null when there is none.
    virtual ComPtr<IInterface> CreateEditForm() = 0;
};

// Runs a password dialog modally and gives its result (QDialog::Accepted on
// OK). Tests install one that fills the dialog instead of showing it.
using TPassDialogRunner = std::function<int(TFmPassDialog& dialog)>;
// Installs a runner; an empty one restores the modal run. Returns the previous one.
TPassDialogRunner SetPassDialogRunner(TPassDialogRunner runner);
int RunPassDialog(TFmPassDialog& dialog);

// Reports the outcome of a password change or reset under "修改密码":
// 0 success, 1 the old password did not match, anything else failure.
void ReportPasswordChange(int result);

class TSQLAccountElementOP
    : public Implements<TAggregatedUniqueElement, ISynchronizationAble, IElement, IDisHideAble, IHideAble, IDelAble,
                        IEditable, IChangePassAble, IResetPassAble> {
public:
    // Operation codes, turned into right numbers by the account's
    // IAuthorityAble.
    static constexpr uint8_t kOpNew = 1;
    static constexpr uint8_t kOpDelete = 9;
    static constexpr uint8_t kOpDisable = 11;
    static constexpr uint8_t kOpEnable = 12;
    static constexpr uint8_t kOpChangePassword = 13;
    static constexpr uint8_t kOpEdit = 14;  // rights and password reset

    // The controller must answer ISqlAccountElement (EAssertionFailed otherwise).
    explicit TSQLAccountElementOP(IInterface* controller);
    ZELVO_CLASS(TSQLAccountElementOP)

    virtual TGUID GetTypeID() { return TGUID(); }

    // The logged-in user of the account's book holds the right of the
    // operation in the account's right group. Nobody logged in holds none;
    // an account without a right group is not guarded. The account asks it
    // before handing out a capability, every operation again before it runs.
    bool LoggedInUserMayRun(uint8_t operationCode);

    // ISynchronizationAble: direction 0 reads the row (0 read, 1 no row,
    // E_FAIL could not be read) and marks the account loaded unless the read
    // failed; other directions answer 1. The account is never re-read on a
    // probe.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loaded; }
    void SetSynchronized(int value) override { m_loaded = value; }
    bool NeedsRefresh() override { return false; }

    // IElement: the account's identity and texts.
    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override;

    // Disable and enable ask first (OK goes on); 0 done, 1 cancelled,
    // refused or the account no longer in the status the statement changes,
    // E_FAIL.
    int Hide() override;
    int DisHide() override;
    // Allowed exactly when the usage count reads the number 0.
    bool CanDelete(QString& reason) override;
    int Delete(bool silent) override;
    // The edit dialog, then Save; E_FAIL when nothing was saved.
    int Edit() override;
    // 0 changed (also when the dialog is cancelled), 1 old password wrong,
    // E_FAIL; the outcome is reported.
    int ChangePassword() override;
    // 0 changed (also when cancelled), 1 no row changed, E_FAIL.
    int ResetPassword() override;

    // Inserts a new account (a null ID gets a new one) or updates the row;
    // one transaction. 1 when the user lacks the right or the row went
    // meanwhile.
    int Save();

private:
    ISqlAccountElement* Account() const { return m_account; }
    ComPtr<ISqlDataConn> Connection();
    // The no-right message (unless silent); always 1.
    int RefuseNoRight(bool silent, const QString& operationWord);
    // The status statement behind the check that the account is still in
    // `fromStatus`; on 0 the account takes `toStatus`.
    int RunStatusCommand(const QString& statement, int fromStatus, int toStatus);
    // A single password statement outside a transaction: 0 when it changed
    // a row, 1 when it changed none, E_FAIL.
    int RunPasswordStatement(const QString& statement);

    // The controller owns this object: no reference is kept.
    ISqlAccountElement* m_account = nullptr;
    int m_loaded = 0;
};
