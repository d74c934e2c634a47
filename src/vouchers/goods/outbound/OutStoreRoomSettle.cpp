// The outbound voucher's cash settlement ("现结" and its undo "弃结") and
// its two adjustments (settlement price and movement kind).
//
// Each command writes its whole change in one transaction whose first
// statement carries the state the command was chosen in (unsettled, the
// amount settled, the status and period as read): two users settling the
// same voucher at once leave one receipt, and the one who came second is
// told that the voucher changed.

#include <memory>

#include <QDialog>

#include "app/AccountBook.h"
#include "basic/capital/CapitalAccount.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "data/ColumnValues.h"
#include "data/SqlText.h"
#include "data/opclass/SqlOp.h"
#include "db/Literals.h"
#include "interfaces/Program.h"
#include "interfaces/UserRights.h"
#include "platform/MsgBox.h"
#include "vouchers/goods/FmVoucherAdjust.h"
#include "vouchers/goods/outbound/FmCashSettle.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"

namespace {

const TGUID kReceiptKind = KindID(TKind::Receipts);
const QString kNoRightText = QStringLiteral("无权进行该项操作,请联系系统管理员调整相关权限。");
const QString kNoRightCaption = QStringLiteral("权限不足");
const QString kReceiptClosedText =
    QStringLiteral("该现结收款单已经进行月度结账，不能进行弃结操作，建议录入红字收款单进行冲抵。");

// Goes through the program object when there is one and straight to the platform's box otherwise,
// so a command can speak without a program. The result is the button pressed, which UndoCashSettle
// compares with IDOK.
int settleMessage(const QString& text, const QString& caption, unsigned flags)
{
    IProgram* p = Program();
    return p ? p->MessageBox(text, caption, flags) : plat::messageBox(text, caption, flags);
}

// The day becomes 1 and the time is dropped: the 17th of March at noon gives the 1st of March at
// midnight. SettleInCash compares the result with the months in P_Period.
TDateTime settleMonthStart(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, m, 1);
}

// Between zero and the voucher's amount, of its sign.
bool withinVoucher(Currency amount, Currency voucher)
{
    // Both bounds turn round with the sign: for a voucher of -50 the amounts -50 and -20 pass, 0
    // and -60 do not. A voucher of zero takes the second branch, where no amount is both below 0
    // and at least 0, so it is never settled.
    return voucher.raw() > 0 ? amount.raw() > 0 && amount <= voucher : amount.raw() < 0 && amount >= voucher;
}

}  // namespace

// Shows the refusal itself, so the caller only has to return 1. CashSettle asks for right 0,
// UndoCashSettle for 1 and AdjustPrice for 2.
bool TOutStoreRoomElement::maySettle(int right)
{
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    if (UserMay(user, kOutboundSettlingIID, right)) return true;
    settleMessage(kNoRightText, kNoRightCaption, MB_ICONEXCLAMATION);
    return false;
}

// Searches by VSourceIID, which BuildReceiptSQL fills with this voucher's ID. Null means either
// that no receipt with a status of 0 or more points here, or that there is no connection.
TGUID TOutStoreRoomElement::GetReceiptIID()
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return {};
    return ColumnGuid(c->QueryValue(Format(QStringLiteral("select top 1 IID From V_WareReceiveMoney where VSourceIID=%0:s and Status>=0;"),
                                           {c->GuidToSQL(GetID())})));
}

// Null has three causes: no connection, no live receipt, or a live receipt that is in no period
// yet. UndoCashSettle goes on in each of them, and UndoSettlement looks for the receipt again.
TGUID TOutStoreRoomElement::GetReceiptPeriodIID()
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return {};
    return ColumnGuid(c->QueryValue(Format(QStringLiteral("select top 1 PeriodIID From V_WareReceiveMoney where VSourceIID=%0:s and "
                                                          "Status>=0;"),
                                           {c->GuidToSQL(GetID())})));
}

HRESULT TOutStoreRoomElement::NewReceiptSN(QString& sn) { return NewDaySN(QStringLiteral("V_WareReceiveMoney"), sn); }

// Only builds the text and runs nothing; it is empty without a connection or a book, so callers
// test both first. The three VSource columns tie the receipt to this voucher, and its status 0 is
// what makes GetReceiptIID find it.
QString TOutStoreRoomElement::BuildReceiptSQL(const QString& sn, const TGUID& receipt, const TGUID& account, Currency amount)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c || !m_book) return {};
    ComPtr<IAccountElement> user = m_book->GetCurrentUser();
    ComPtr<IOrganElement> cust = query<IOrganElement>(GetCust());
    // The voucher's own date, used for both acceptance dates; the receipt itself is dated on the
    // book's business date.
    const QString date = c->DateTimeToSQL(GetVrDate());
    // Names and values are matched by position, twenty of each: a column added to the list needs
    // its value at the same place, or the later values land in the wrong columns.
    const QString insert = c->InsertSQL(
        QStringLiteral("V_WareReceiveMoney"),
        QStringLiteral("IID,Comments,SN,VrDate,Status,Cust_IID,CustName,CapitalAccountIID,Summary,PayStyle,PayStyleEx,"
                       "AcceptDateFrom,AcceptDateToo,BankdraftSN,Amount,EmployeeName,Agreement_SN,VSourceSN,VSourceIID,"
                       "VSourceTypeIID")
            .split(QLatin1Char(',')),
        {c->GuidToSQL(receipt), c->StrToSQL(QStringLiteral("该单据由现结生成")), c->StrToSQL(sn),
         c->DateTimeToSQL(m_book->GetBusinessDate()), QStringLiteral("0"), c->GuidToSQL(Guid("Cust_IID")),
         c->StrToSQL(cust ? cust->GetOrganName() : QString()), c->GuidToSQL(account), c->StrToSQL(QString()),
         c->StrToSQL(QStringLiteral("现金")), QStringLiteral("0"), date, date, c->StrToSQL(QString()), CurrToSQL(amount),
         c->StrToSQL(user ? user->GetDisplayName() : QString()), c->StrToSQL(QString()), c->StrToSQL(GetSN()),
         c->GuidToSQL(GetID()), c->GuidToSQL(kOutStoreRoomKindIID)});
    return JoinSQL({insert, m_book->WriteNewLog(receipt)});
}

// --- settle --------------------------------------------------------------------------------

int TOutStoreRoomElement::CashSettle()
{
    // SettleInCash tests no right of its own, so the right is asked here, before the dialog opens.
    if (!maySettle(0)) return 1;
    TFmCashSettle dialog;
    dialog.SetAccountBook(m_book.get());
    dialog.SetVoucherAmount(Money("WareAmount"));
    if (dialog.exec() != QDialog::Accepted) return 1;
    return SettleInCash(dialog.GetSettleAmount(), dialog.GetSettleText(), false);
}

int TOutStoreRoomElement::SettleInCash(Currency amount, const QString& settleText, bool silent)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c || !m_book) return E_FAIL;
    const QString caption = QStringLiteral("现结");
    if (!withinVoucher(amount, Money("WareAmount")))
        return sqlop::Refuse(silent,
                             Format(QStringLiteral("结算金额应在 0 与单据金额 %s 之间"), {FormatMoney(Money("WareAmount"))}),
                             caption);
    // A FirstReceived of null counts as unsettled through the coalesce, the same as 0.
    const QString id = c->GuidToSQL(GetID());
    // Only an unsettled posted or rechecked voucher is settled: of two users
    // settling at once the second changes no row and writes nothing.
    const QString voucher = Format(QStringLiteral("update  V_OutStoreRoom set ModifiedTime=getdate(),FirstReceived =\t%1:s Where "
                                                  "IID=%0:s and coalesce(FirstReceived,0)=0 and Status in (%2:d,%3:d);"),
                                   {id, CurrToSQL(amount), kVoucherPosted, kVoucherRechecked});
    // The receipt's ID is made here rather than by the database, because the link in the reply,
    // the insert, the log row and the number guard all have to name the same receipt before
    // anything has run.
    const TGUID receipt = TGUID::create();
    QString sn;
    // The number is drawn before the transaction starts, so another user can take it in between.
    // That is why the batch tests it once more, leaving out this receipt by its ID.
    if (NewReceiptSN(sn) != S_OK) return E_FAIL;
    const QString link = FormatElementLink(sn, kReceiptKind, receipt);
    // The receipt is dated on the business date: a closed month takes no
    // new receipt, and its number is one no other receipt holds.
    const QString closed = GuardSQL(QStringLiteral("PeriodGuard"), QStringLiteral("ClosedMonth"),
                                    Format(QStringLiteral("(select Count(1) From P_Period where YM>=%s)"),
                                           {c->DateTimeToSQL(settleMonthStart(m_book->GetBusinessDate()))}));
    // The month guard counts periods from the receipt's month onwards: with a business date in
    // March, a P_Period row for March or for April stops the settlement, one for February does
    // not.
    const QString receiptSQL = JoinSQL({BuildReceiptSQL(sn, receipt, kCashCapitalAccountIID, amount),
                                        FreeSNGuardSQL(c.get(), QStringLiteral("V_WareReceiveMoney"), sn, receipt), closed});
    const QString info = Format(QStringLiteral("%s,生成收款单 %s"), {settleText, link});
    const QString reply = ReplyRowSQL(caption, info, settleText, info);
    // The voucher's update has to stay first: its condition decides whether this user still may
    // settle, and the receipt and reply belong only to a settlement that took place.
    const int r = RunCommandBatch({voucher, receiptSQL, reply}, caption, silent);
    // The object in memory follows only a batch that succeeded. UndoSettlement later reads this
    // field as the amount it expects in the row, so a value set after a failure would make that
    // undo miss.
    if (r == 0) SetField(QStringLiteral("FirstReceived"), amount);
    return r;
}

// --- undo ----------------------------------------------------------------------------------

int TOutStoreRoomElement::UndoCashSettle()
{
    if (!maySettle(1)) return 1;
    // Asked before the question, so that the user does not confirm an undo that cannot happen. The
    // period may still be set while the box is open, which the guard in UndoSettlement covers.
    if (!GetReceiptPeriodIID().isNull()) {
        settleMessage(kReceiptClosedText, kNoRightCaption, MB_ICONEXCLAMATION);
        return 1;
    }
    if (settleMessage(Format(QStringLiteral("确实要弃结%s吗!"), {GetCaption()}), QStringLiteral("确认弃结"),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 1;
    return UndoSettlement(false);
}

int TOutStoreRoomElement::UndoSettlement(bool silent)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c || !m_book) return E_FAIL;
    const Currency settled = Money("FirstReceived");
    // Nothing is settled as far as this object knows; it returns 1 without a message, even when
    // not silent. Past this point the amount is not zero, so the update's plain comparison needs
    // no coalesce.
    if (settled.isZero()) return 1;
    const QString id = c->GuidToSQL(GetID());
    // The amount as read: an undo (or a new settlement) by someone else in
    // between leaves the row unchanged by this one.
    const QString voucher = Format(QStringLiteral("update  V_OutStoreRoom set ModifiedTime=getdate(),FirstReceived =0 Where IID=%0:s "
                                                  "and FirstReceived=%1:s;"),
                                   {id, CurrToSQL(settled)});
    QStringList statements{voucher};
    QString link;
    const TGUID receipt = GetReceiptIID();
    // Without a live receipt only the voucher's amount and the reply row are written, and the
    // reply's link stays empty. With one, the guard stands before the voiding and its log row.
    if (!receipt.isNull()) {
        const QString r = c->GuidToSQL(receipt);
        link = FormatElementLink(QStringLiteral("收款单"), kReceiptKind, receipt);
        // A receipt a closing took meanwhile stays; the whole undo with it.
        statements << GuardSQL(QStringLiteral("PeriodGuard"), QStringLiteral("ClosedMonth"),
                               Format(QStringLiteral("(select Count(1) From V_WareReceiveMoney where IID=%0:s and PeriodIID is not NULL)"),
                                      {r}))
                   << Format(QStringLiteral("update  V_WareReceiveMoney set Status=%1:d,ModifiedTime=getdate() Where IID=%0:s;"),
                             {r, kVoucherVoidPosted})
                   << m_book->WriteInValidLog(receipt, QStringLiteral("因弃结作废"));
    }
    const QString undo = QStringLiteral("弃结");
    statements << ReplyRowSQL(undo, Format(QStringLiteral("弃结,作废%s"), {link}), undo, undo);
    const int r = RunCommandBatch(statements, undo, silent, kReceiptClosedText);
    // Zero in memory as in the row, so a second undo on the same object stops at the zero test
    // above.
    if (r == 0) SetField(QStringLiteral("FirstReceived"), Currency());
    return r;
}

// --- adjustments ------------------------------------------------------------------------------

Currency TOutStoreRoomElement::DiscountRateFor(Currency amount)
{
    // An amount of 90 on lines of 120 gives 0.75, and 100 on 300 gives 0.3333. A total of zero
    // would divide by zero, so it counts as no discount.
    const Currency before = Money("WareAmountbeforeDiscount");
    if (before.isZero()) return Currency::fromInt(1);
    return Currency::fromDouble(amount.toDouble() / before.toDouble());
}

int TOutStoreRoomElement::AdjustPrice()
{
    if (!maySettle(2)) return 1;
    TFmAbjustVrPrice dialog;
    dialog.SetAccountBook(m_book.get());
    dialog.SetOldPrice(Money("WareAmount"));
    if (dialog.exec() != QDialog::Accepted) return 1;
    // As with settling, the right was asked above because AdjustPriceTo does not ask it; the
    // amount is checked there, not here.
    return AdjustPriceTo(dialog.GetNewPrice(), dialog.GetReason(), false);
}

// The voucher's amount and the factor of its stock rows change in one batch, since the factor is
// derived from the amount. With 1000 before the discount and a new amount of 850, every RWareOut
// row of the voucher gets 0.85, whatever its ware.
int TOutStoreRoomElement::AdjustPriceTo(Currency amount, const QString& reason, bool silent)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return E_FAIL;
    const QString title = QStringLiteral("调整结算价格");
    // This tests the voucher as it was read and gives the user a clear reason. AsReadCondition
    // then puts the state as read into the update itself; it follows the ID with no space between,
    // so it must bring its own joining words.
    if (GetStatus() != kVoucherPosted || !GetPeriodIID().isNull())
        return sqlop::Refuse(silent, QStringLiteral("只能调整未结帐的已过账出库单的结算价格"), title);
    // Refused before any SQL is built, so an amount the book cannot hold exactly is never rounded
    // into it.
    if (!plat::db::SqlLiterals::holdsExactly(amount))
        return sqlop::Refuse(silent, plat::db::SqlLiterals::beyondText(amount), title);
    const QString id = c->GuidToSQL(GetID());
    QStringList batch;
    // Both statements are only text at this point. If writing either figure throws, the
    // half-filled list is dropped with the function and the exception's message becomes the
    // refusal, with nothing sent to the database.
    try {
        batch << Format(QStringLiteral("update  V_OutStoreRoom set ModifiedTime=getdate(),WareAmount =\t%1:s Where "
                                       "IID=%0:s%2:s;"),
                        {id, CurrToSQL(amount), AsReadCondition()});
        // A ratio to a tiny amount before the discount can be beyond what
        // the book stores even where the amount is not.
        batch << Format(QStringLiteral("update RWareOut set  VDiscount=%1:s where VIID=%0:s; "),
                        {id, CurrToSQL(DiscountRateFor(amount))});
    } catch (const Exception& e) {
        return sqlop::Refuse(silent, e.message(), title);
    }
    // Built while WareAmount still holds the old price; after the SetField below, the text would
    // show the new price on both sides of the arrow.
    batch << ReplyRowSQL(title, Format(QStringLiteral("因 %s 调整结算价格 %s->%s"),
                                       {reason, FormatMoneyTenThousands(Money("WareAmount")), FormatMoneyTenThousands(amount)}));
    const int r = RunCommandBatch(batch, title, silent);
    if (r == 0) SetField(QStringLiteral("WareAmount"), amount);
    return r;
}
