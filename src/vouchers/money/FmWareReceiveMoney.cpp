/*
 * Sets up the receipt's form: its captions and object names, and the customer pick. A picked
 * customer fills the name box and a line that works out what the customer still owes, and is then
 * handed back to the element edit.
 */
#include "vouchers/money/FmWareReceiveMoney.h"

#include <QLabel>
#include <QLineEdit>

#include "basic/cust/CustElement.h"
#include "core/Format.h"
#include "core/MoneyText.h"

// BalanceCaption and the default NameEdit make the base form create EReceiveAble and EOrganName.
// pickCounterpart writes to both without testing them, so neither may be switched off here.
TMoneyFormText ReceiptFormText()
{
    TMoneyFormText t;
    t.Caption = QStringLiteral("配件收款单");
    t.ObjectName = "FmWareReceiveMoney";
    t.ContinueText = QStringLiteral("保存后,继续新增配件收款单");
    t.DateLabel = QStringLiteral("收款日期");
    t.CounterpartButtonName = "bSelectCust";
    t.CounterpartButton = QStringLiteral("付款单位...");
    t.CounterpartEditName = "ECustElement";
    t.BalanceCaption = QStringLiteral("应收余额");
    t.AgreementCaption = QStringLiteral("出库单号");
    return t;
}

TFmWareReceiveMoney::TFmWareReceiveMoney(ISqlAccountBookElement* book, QWidget* parent)
    : TFmWareReceiveMoney(book, ReceiptFormText(), ComPtr<TMoneyVoucher>(new TAdvWareReceiveMoneyElement), parent)
{
}

TFmWareReceiveMoney::TFmWareReceiveMoney(ISqlAccountBookElement* book, const TMoneyFormText& text,
                                         ComPtr<TMoneyVoucher> working, QWidget* parent)
    : TFmMoneyVoucher(book, text, std::move(working), parent)
{
}

ComPtr<IInterface> TFmWareReceiveMoney::pickCounterpart(const QString& text)
{
    ComPtr<ICustElement> cust = query<ICustElement>(pick(kCustKindIID, text));
    // Leaves before anything is written, so a pick that brings no customer keeps the present name
    // and balance line.
    if (!cust) return nullptr;
    EOrganName->setText(cust->GetOrganName());
    // The line needs TCustElement itself, as balanceLine takes its sums from that class.
    if (auto* c = dynamic_cast<TCustElement*>(cust.get())) EReceiveAble->setText(balanceLine(c));
    return ComPtr<IInterface>(cust);
}

// The result comes first in the text, its parts after it. Sales of 500, receipts of 200 and an
// opening balance of 100 give 100 + 500 - 200 = 400; a customer who has paid too much gets a
// negative figure.
QString TFmWareReceiveMoney::balanceLine(TCustElement* c)
{
    const Currency sales = c->GetSaleOutAmount(), received = c->GetSaleReceivedAmount(),
                   opening = c->GetInitReceiveAble();
    return Format(QStringLiteral("应收%s=销售%s-已收%s+期初%s"),
                  {FormatMoneyTenThousands(opening + sales - received), FormatMoneyTenThousands(sales),
                   FormatMoneyTenThousands(received), FormatMoneyTenThousands(opening)});
}
