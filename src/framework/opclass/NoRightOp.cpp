/*
 * Stands in for the real operations of an element and turns each of them down. The Can... methods
 * put a reason into the caller's string and return false without showing anything; the operations
 * themselves go through refuse or refuseVoucher, which show the message unless silent and return
 * 1. Both message paths meet in ShowNoRight, which finds the user's name through the controller's
 * account book. The objects change no data, so calls may come in any order.
 */
#include "framework/opclass/NoRightOp.h"

#include <QGuiApplication>

#include "interfaces/Program.h"
#include "core/Format.h"
#include "platform/MsgBox.h"
#include "platform/AppTitle.h"

namespace {
// The placeholders carry argument numbers: 0 is the user name, 1 the operation word. With user
// "u1" and the word "删除" the first line reads "用户 u1 没有权限进行 删除 操作,操作取消!".
const QString kNoRightText = QStringLiteral(
    "用户 %0:s 没有权限进行 %1:s 操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。");
const QString kNoDeleteRight = QStringLiteral("没有权限进行删除操作");

// Walks from the controller to the account book to the user. A missing link at any step ends in
// the empty name, so the refusal can still be shown.
QString currentUserName(TAggregatedUniqueElement* op)
{
    ComPtr<IAccountBookSyntax> syntax = GetAccountBookSyntaxOf(op);
    ComPtr<ISqlAccountBookElement> book = syntax ? syntax->GetAccountBook() : nullptr;
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    return user ? user->GetUserName() : QString();
}

// Refuses an operation; the message unless silent. Always 1.
int refuse(TAggregatedUniqueElement* op, bool silent, const QString& operationWord)
{
    if (!silent) ShowNoRight(op, operationWord);
    return 1;
}
// Same contract as refuse, but by way of the voucher message, so the two wordings can part without
// touching the operations.
int refuseVoucher(TAggregatedUniqueElement* op, bool silent, const QString& operationWord)
{
    if (!silent) ShowNoRightVoucher(op, operationWord);
    return 1;
}
}  // namespace

ComPtr<IAccountBookSyntax> GetAccountBookSyntaxOf(TAggregatedUniqueElement* op)
{
    return op ? query<IAccountBookSyntax>(op->Controller()) : nullptr;
}

void ShowNoRight(TAggregatedUniqueElement* op, const QString& operationWord)
{
    const QString text = Format(kNoRightText, {currentUserName(op), operationWord});
    const QString title = plat::AppTitle();
    // Without a program object (a tool run) the refusal still reaches the user.
    if (IProgram* program = Program())
        program->MessageBox(text, title, MB_ICONINFORMATION);
    else
        plat::messageBox(text, title, MB_ICONINFORMATION);
}

void ShowNoRightVoucher(TAggregatedUniqueElement* op, const QString& operationWord)
{
    ShowNoRight(op, operationWord);
}

// --- TNoPowerVoucherOP ------------------------------------------------------

bool TNoPowerVoucherOP::CanUnCheck(QString& reason)
{
    // The caller decides whether to show this text; no box is opened here.
    reason = QStringLiteral("没有权限进行反核操作");
    return false;
}

// Does not rely on CanUnCheck having been asked: a direct call is refused just the same.
int TNoPowerVoucherOP::UnCheck(bool silent) { return refuseVoucher(this, silent, QStringLiteral("反核")); }

bool TNoPowerVoucherOP::CanRecheck(QString& reason)
{
    reason = QStringLiteral("没有权限进行复核操作");
    return false;
}

int TNoPowerVoucherOP::Recheck(bool silent) { return refuseVoucher(this, silent, QStringLiteral("复核")); }
int TNoPowerVoucherOP::RedReverse(bool silent) { return refuseVoucher(this, silent, QStringLiteral("冲红")); }
int TNoPowerVoucherOP::Post(bool silent) { return refuseVoucher(this, silent, QStringLiteral("草稿过账")); }
int TNoPowerVoucherOP::Invalidate(bool silent) { return refuseVoucher(this, silent, QStringLiteral("作废")); }

int TNoPowerVoucherOP::New(ComPtr<IInterface>& newElement)
{
    // Cleared before the message opens, so the caller cannot mistake an earlier element for a new
    // one.
    newElement = nullptr;
    return refuseVoucher(this, false, QStringLiteral("新建"));
}

QString TNoPowerVoucherOP::GetItemKindCaption() { return QStringLiteral("无权限"); }

bool TNoPowerVoucherOP::CanDelete(QString& reason)
{
    reason = kNoDeleteRight;
    return false;
}

int TNoPowerVoucherOP::Delete(bool silent) { return refuseVoucher(this, silent, QStringLiteral("删除")); }
// The interface passes no silent flag here, so the message always appears; the same holds for the
// two methods that follow.
int TNoPowerVoucherOP::Edit() { return refuseVoucher(this, false, QStringLiteral("编辑")); }
int TNoPowerVoucherOP::NewOneAndSave() { return refuseVoucher(this, false, QStringLiteral("新建")); }
int TNoPowerVoucherOP::NewOne() { return refuseVoucher(this, false, QStringLiteral("新建")); }

// --- TNoPowerBaseElementOP --------------------------------------------------

int TNoPowerBaseElementOP::DisHide() { return refuse(this, false, QStringLiteral("编辑 启用")); }
// The operation word names both the right and the action, "编辑" and "禁用", because it is inserted
// into the message as it stands.
int TNoPowerBaseElementOP::Hide() { return refuse(this, false, QStringLiteral("编辑 禁用")); }

bool TNoPowerBaseElementOP::CanDelete(QString& reason)
{
    reason = kNoDeleteRight;
    return false;
}

int TNoPowerBaseElementOP::Delete(bool silent) { return refuse(this, silent, QStringLiteral("删除")); }
int TNoPowerBaseElementOP::Edit() { return refuse(this, false, QStringLiteral("编辑")); }
