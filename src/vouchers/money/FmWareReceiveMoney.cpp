#include "vouchers/money/FmWareReceiveMoney.h"

#include <QLabel>
#include <QLineEdit>

#include "basic/cust/CustElement.h"
#include "core/Format.h"
#include "core/MoneyText.h"

namespace {
TMoneyFormText receiptText()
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
}  // namespace

TFmWareReceiveMoney::TFmWareReceiveMoney(ISqlAccountBookElement* book, QWidget* parent)
    : TFmMoneyVoucher(book, receiptText(), ComPtr<TMoneyVoucher>(new TAdvWareReceiveMoneyElement), parent)
{
}

ComPtr<IInterface> TFmWareReceiveMoney::pickCounterpart(const QString& text)
{
    ComPtr<ICustElement> cust = query<ICustElement>(pick(kCustKindIID, text));
    if (!cust) return nullptr;
    EOrganName->setText(cust->GetOrganName());
    if (auto* c = dynamic_cast<TCustElement*>(cust.get())) {
        const Currency sales = c->GetSaleOutAmount(), received = c->GetSaleReceivedAmount(),
                       opening = c->GetInitReceiveAble();
        EReceiveAble->setText(Format(QStringLiteral("应收%s=销售%s-已收%s+期初%s"),
                                     {FormatMoneyTenThousands(opening + sales - received),
                                      FormatMoneyTenThousands(sales), FormatMoneyTenThousands(received),
                                      FormatMoneyTenThousands(opening)}));
    }
    return ComPtr<IInterface>(cust);
}
