/*
 * Sets up the service receipt's entry form by giving the shared form its own wording and a new
 * voucher to edit, and builds the balance line from the customer's service figures.
 */
#include "vouchers/money/srvreceive/FmSrvReceiveMoney.h"

#include "basic/cust/CustElement.h"
#include "core/Format.h"
#include "core/MoneyText.h"

namespace {
TMoneyFormText srvReceiptText()
{
    TMoneyFormText t = ReceiptFormText();
    t.Caption = QStringLiteral("维修收款单");
    t.ObjectName = "FmSrvReceiveMoney";
    t.ContinueText = QStringLiteral("保存后,继续新增收款单");
    t.AgreementCaption = QStringLiteral("维修单号");
    t.EmployeeList = false;
    return t;
}
}  // namespace

TFmSrvReceiveMoney::TFmSrvReceiveMoney(ISqlAccountBookElement* book, QWidget* parent)
    : TFmWareReceiveMoney(book, srvReceiptText(), ComPtr<TMoneyVoucher>(new TAdVSrvReceiveMoneyElement), parent)
{
}

// cust must not be null. With 50000 charged and 20000 received, the three places get 30000, 50000
// and 20000, each formatted.
QString TFmSrvReceiveMoney::balanceLine(TCustElement* cust)
{
    const Currency charged = cust->GetSrvAmount(), received = cust->GetSrvReceivedAmount();
    return Format(QStringLiteral("维修应收%s=维修%s-已收维护费%s"),
                  {FormatMoneyTenThousands(charged - received), FormatMoneyTenThousands(charged),
                   FormatMoneyTenThousands(received)});
}
