/*
 * Carries out the user's commands on one account: save, edit, disable, enable, delete and the two
 * password operations, besides loading its row. A command checks the logged-in user's right, asks
 * or shows a dialog where it needs one, takes a statement from the account and runs it on the
 * connection of the account's book. Status changes, deletes and updates run behind a count query,
 * so a row another user changed meanwhile is refused instead of counted as done. The account holds
 * the data and the status; this object keeps only a loaded flag and an unreferenced pointer, valid
 * while the controller lives.
 */
#include "data/opclass/AccountElementOP.h"

#include <QApplication>
#include <QLineEdit>

#include "framework/opclass/NoRightOp.h"
#include "data/opclass/RightsGate.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "data/opclass/SqlOp.h"
#include "framework/dialogs/FmChangePass.h"
#include "framework/dialogs/FmResetPass.h"
#include "platform/MsgBox.h"
#include "platform/AppTitle.h"

namespace {

const QString kInUseText = QStringLiteral("%s已被该系统使用");
const QString kConfirmDisableText = QStringLiteral("确实要停用该账户%s吗!");
const QString kConfirmEnableText = QStringLiteral("确实要启用该账户%s吗!");
// Both questions carry this caption.
const QString kConfirmStatusCaption = QStringLiteral("确认停用");
const QString kDeletedNoEditText = QStringLiteral("用户帐户 %s 已经删除,不能编辑");
const QString kAccountDisabledText = QStringLiteral("用户帐户 %s 已经停用,不能编辑,请先启用后才能修改权限");
const QString kAccountNoEditText = QStringLiteral("用户帐户 %s 不能编辑");
const QString kPasswordCaption = QStringLiteral("修改密码");

// Empty by default, and RunPassDialog then shows the dialog modally. It is shared by the whole
// process, so whoever installs a runner should put back the one SetPassDialogRunner returned.
TPassDialogRunner g_runner;

}  // namespace

TPassDialogRunner SetPassDialogRunner(TPassDialogRunner runner) { return std::exchange(g_runner, std::move(runner)); }

int RunPassDialog(TFmPassDialog& dialog)
{
    if (g_runner) return g_runner(dialog);
    return dialog.exec();
}

void ReportPasswordChange(int result)
{
    if (result == 0)
        sqlop::ShowMessage(QStringLiteral("密码修改成功"), kPasswordCaption, MB_ICONINFORMATION);
    else if (result == 1)
        sqlop::ShowMessage(QStringLiteral("原有密码错误,密码修改操作取消"), kPasswordCaption, MB_ICONWARNING);
    else
        sqlop::ShowMessage(QStringLiteral("密码修改失败"), kPasswordCaption, MB_ICONWARNING);
}

TSQLAccountElementOP::TSQLAccountElementOP(IInterface* controller) : Implements(controller)
{
    // Kept without a reference: one would keep the controller alive for good.
    m_account = query<ISqlAccountElement>(controller).get();
    if (!m_account) throw EAssertionFailed(QStringLiteral("不支持ISqlAccountElement (Ado.AccountElementOP)"));
}

ComPtr<ISqlDataConn> TSQLAccountElementOP::Connection()
{
    // Null when the account has no book. RunPasswordStatement, Save and CanDelete test for that
    // themselves; the other callers hand the raw pointer on to the shared steps.
    ComPtr<ISqlAccountBookElement> book = Account()->GetAccountBook();
    return book ? book->GetDataConn() : nullptr;
}

bool TSQLAccountElementOP::LoggedInUserMayRun(uint8_t operationCode)
{
    // The temporary reference to the book lasts until the end of the full expression, so the raw
    // pointer stays valid during the call.
    return HoldsRight(Controller(), Account()->GetAccountBook().get(), operationCode);
}

int TSQLAccountElementOP::RefuseNoRight(bool silent, const QString& operationWord)
{
    if (!silent) ShowNoRight(this, operationWord);
    return 1;
}

// --- ISynchronizationAble ---------------------------------------------------

int TSQLAccountElementOP::Synchronize(int direction, IProgressTaskCallback*)
{
    if (direction != 0) return 1;
    const int r = sqlop::Guarded([&] {
        return sqlop::ReadRow(Connection().get(), Account()->GetSelectSQL(),
                              [&](int column, const Variant& value) { Account()->SetFieldValue(column, value); });
    });
    // A missing row counts as read too: the account is not read again. A
    // read that failed leaves the account unread, so it is never taken for
    // one that exists.
    if (r == S_OK || r == 1) m_loaded = 1;
    // Only 0 and 1 pass through; any other result becomes E_FAIL. A missing row, for example,
    // gives r = 1: the account is marked loaded and the caller still gets 1.
    return r == S_OK || r == 1 ? r : E_FAIL;
}

// --- IElement ---------------------------------------------------------------

// The account answers its own texts; should it ever hand out this object's
// IElement, the texts are empty rather than a loop.
#define ACCOUNT_TEXT(Method)                                                             \
    QString TSQLAccountElementOP::Method()                                               \
    {                                                                                    \
        ComPtr<IElement> account = query<IElement>(Controller());                        \
        return account && account.get() != static_cast<IElement*>(this) ? account->Method() \
                                                                        : QString();     \
    }
ACCOUNT_TEXT(GetCaption)
ACCOUNT_TEXT(GetDescription)
ACCOUNT_TEXT(GetTypeCaption)
#undef ACCOUNT_TEXT

// --- commands ---------------------------------------------------------------

int TSQLAccountElementOP::RunStatusCommand(const QString& statement, int fromStatus, int toStatus)
{
    // The statement changes the row only in the status it expects; when
    // another user changed it meanwhile, nothing may count as done.
    bool changed = false;
    const int r =
        sqlop::RunGuardedBatch(Connection().get(), Account()->GetStatusCheckSQL(fromStatus), {statement}, changed, 1);
    if (r == S_OK) {
        // The account's status follows the database only after the batch succeeded; after a
        // refusal or a failure it keeps its old value.
        Account()->SetStatus(toStatus);
        return 0;
    }
    return changed ? sqlop::RefuseChanged(false) : E_FAIL;
}

int TSQLAccountElementOP::Hide()
{
    return sqlop::Guarded([&] {
        // The right is checked before the question, so a user who lacks it is never asked to
        // confirm.
        if (!LoggedInUserMayRun(kOpDisable)) return RefuseNoRight(false, QStringLiteral("停用"));
        if (sqlop::ShowMessage(Format(kConfirmDisableText, {GetCaption()}), kConfirmStatusCaption,
                               MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return 1;
        // Moves the account from 0 to -1. If another user has disabled it already, the check for
        // status 0 counts no row and the command ends as changed by others. DisHide is the mirror
        // image, from -1 to 0.
        return RunStatusCommand(Account()->GetDisableSQL(), 0, -1);
    });
}

int TSQLAccountElementOP::DisHide()
{
    return sqlop::Guarded([&] {
        if (!LoggedInUserMayRun(kOpEnable)) return RefuseNoRight(false, QStringLiteral("启用"));
        if (sqlop::ShowMessage(Format(kConfirmEnableText, {GetCaption()}), kConfirmStatusCaption,
                               MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return 1;
        return RunStatusCommand(Account()->GetEnableSQL(), -1, 0);
    });
}

bool TSQLAccountElementOP::CanDelete(QString& reason)
{
    reason.clear();
    Variant count;
    try {
        ComPtr<ISqlDataConn> conn = Connection();
        // An empty probe fails: the value stays Null and nothing is deleted.
        if (!conn || conn->TryQueryValue(Account()->GetModifiedCheckSQL(), count) != S_OK) count = Variant::Null();
    } catch (...) {
        count = Variant::Null();
    }
    // Deleting needs positive proof that the account is unused: a count of 0 allows it, a count of
    // 3 does not, and neither does the Null left by a missing connection, a failed query or an
    // exception. The type is tested first, so that Null is never converted to a number.
    if (count.isNumeric() && count.toInt64() == 0) return true;
    reason = Format(kInUseText, {GetCaption()});
    return false;
}

int TSQLAccountElementOP::Delete(bool silent)
{
    return sqlop::Guarded([&] {
        if (!LoggedInUserMayRun(kOpDelete)) return RefuseNoRight(silent, QStringLiteral("删除"));
        QString reason;
        const bool allowed = CanDelete(reason);
        if (!sqlop::DeleteAllowedAndConfirmed(silent, allowed, reason, GetCaption(), GetTypeCaption())) return 1;
        bool gone = false;
        // The usage check and the confirmation take time, so the row's existence is checked once
        // more with the delete itself; `gone` then tells a row that has vanished from a plain
        // failure.
        const int r = sqlop::RunGuardedBatch(Connection().get(), Account()->GetExistsSQL(),
                                             {Account()->GetDeleteSQL()}, gone);
        if (r == S_OK) {
            Account()->SetStatus(-2);
            return 0;
        }
        return gone ? sqlop::RefuseChanged(silent)
                    : E_FAIL;
    });
}

int TSQLAccountElementOP::Edit()
{
    return sqlop::Guarded([&]() -> int {
        if (GetID().isNull()) return E_FAIL;
        if (!LoggedInUserMayRun(kOpEdit)) return RefuseNoRight(false, QStringLiteral("编辑"));
        // Bit 0x01 of the operation mask permits editing: a mask of 0x09 passes, 0x0C does not and
        // leads to the message below.
        if (Account()->GetImageIndex() & 0x01) {
            ComPtr<IEditUI> form = query<IEditUI>(Account()->CreateEditForm());
            if (!form || form->SetEditElement(Controller()) != S_OK) return E_FAIL;
            if (!(form->EditModal() & kEditUISaved)) return E_FAIL;
            // The form's values must reach the account before Save, which has the account build
            // its statement. A dialog closed without saving has returned above, so its entries are
            // not copied.
            form->SaveToElement(Controller());
            return Save();
        }
        const int status = Account()->GetStatus();
        const QString& text = status == -2 ? kDeletedNoEditText : status == -1 ? kAccountDisabledText : kAccountNoEditText;
        sqlop::ShowMessage(Format(text, {GetCaption()}), plat::AppTitle(),
                           sqlop::kWarningFlags);
        return E_FAIL;
    });
}

int TSQLAccountElementOP::RunPasswordStatement(const QString& statement)
{
    ComPtr<ISqlDataConn> conn = Connection();
    if (!conn) return E_FAIL;
    int rows = 0;
    if (conn->Execute(statement, rows) != S_OK) return E_FAIL;
    // One changed row gives 0, none gives 1. For a password change, 1 is then reported as a wrong
    // old password.
    return rows > 0 ? 0 : 1;
}

int TSQLAccountElementOP::ChangePassword()
{
    // Inside the guard, -1 stands for a missing right and -2 for a cancelled dialog. Both are
    // sorted out before ReportPasswordChange, which would show any value other than 0 and 1 as a
    // failure.
    const int r = sqlop::Guarded([&] {
        if (!LoggedInUserMayRun(kOpChangePassword)) return -1;
        TFmChangePass dialog(QApplication::activeWindow());
        if (RunPassDialog(dialog) != QDialog::Accepted) return -2;
        return RunPasswordStatement(
            Account()->GetChangePasswordSQL(dialog.EOldPass->text(), dialog.EPassWrd->text()));
    });
    // The refusal and the cancelled dialog report nothing.
    if (r == -1) return RefuseNoRight(false, QStringLiteral("修改密码"));
    if (r == -2) return 0;
    ReportPasswordChange(r);
    return r;
}

int TSQLAccountElementOP::ResetPassword()
{
    const int r = sqlop::Guarded([&] {
        // Resetting goes by the edit right, not by the right to change a password, and the
        // dialog's old password plays no part.
        if (!LoggedInUserMayRun(kOpEdit)) return -1;
        TFmResetPass dialog(QApplication::activeWindow());
        if (RunPassDialog(dialog) != QDialog::Accepted) return -2;
        return RunPasswordStatement(Account()->GetResetPasswordSQL(dialog.EPassWrd->text()));
    });
    if (r == -1) return RefuseNoRight(false, QStringLiteral("重置密码"));
    if (r == -2) return 0;
    // ReportPasswordChange would word a 1 as a wrong old password, which a reset never asks for.
    if (r == 1) return 1;  // no row changed: no message
    ReportPasswordChange(r);
    return r;
}

int TSQLAccountElementOP::Save()
{
    return sqlop::Guarded([&]() -> int {
        // Taken before SetID below, because from then on the ID is no longer null. It selects both
        // the right to check and the word in the refusal.
        const bool isNew = GetID().isNull();
        if (!LoggedInUserMayRun(isNew ? kOpNew : kOpEdit))
            return RefuseNoRight(false, isNew ? QStringLiteral("新建") : QStringLiteral("编辑"));
        ComPtr<ISqlDataConn> conn = Connection();
        if (!conn) return E_FAIL;
        if (isNew) {
            // The ID has to be set before GetInsertSQL is called, since the account builds the
            // statement from its own state.
            Account()->SetID(TGUID::create());
            return sqlop::RunBatch(conn.get(), {Account()->GetInsertSQL()});
        }
        const QString exists = Account()->GetExistsSQL();
        // A failed count ends the save (E_FAIL through the guard); a row
        // that is missing (never stored, or deleted) is stored anew.
        if (conn->QueryValue(exists).toInt64() == 0) return sqlop::RunBatch(conn.get(), {Account()->GetInsertSQL()});
        bool gone = false;
        // The row can still vanish between the count above and this update, so the same count
        // guards the batch. In that case the save is refused and the row is not inserted again.
        const int r = sqlop::RunGuardedBatch(conn.get(), exists, {Account()->GetUpdateSQL()}, gone);
        return gone ? sqlop::RefuseChanged(false) : r;
    });
}
