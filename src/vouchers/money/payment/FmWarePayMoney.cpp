/*
 * Fits the shared money form to payments: paymentText() supplies its captions and switches, and
 * pickCounterpart() accepts providers only and writes their payable line when one is picked.
 */
#include "vouchers/money/payment/FmWarePayMoney.h"

#include <QLabel>

#include "basic/provider/ProviderElement.h"
#include "core/Format.h"
#include "core/MoneyText.h"

namespace {
TMoneyFormText paymentText()
{
    TMoneyFormText t;
    t.Caption = QStringLiteral("配件付款单");
    t.ObjectName = "FmWarePayMoney";
    t.ContinueText = QStringLiteral("保存后,继续新增付款单");
    t.DateLabel = QStringLiteral("收款日期");
    t.CounterpartButtonName = "bSelectProvider";
    t.CounterpartButton = QStringLiteral("收款单位...");
    t.CounterpartEditName = "EProviderELement";
    t.NameEdit = false;
    t.BalanceCaption = QStringLiteral("应付余额");
    t.AgreementCaption = QStringLiteral("订货单号");
    t.LoadsAgreement = false;
    t.EmployeeList = false;
    return t;
}
}  // namespace

TFmWarePayMoney::TFmWarePayMoney(ISqlAccountBookElement* book, QWidget* parent)
    : TFmMoneyVoucher(book, paymentText(), ComPtr<TMoneyVoucher>(new TAdVWarePayMoneyElement), parent)
{
}

ComPtr<IInterface> TFmWarePayMoney::pickCounterpart(const QString& text)
{
    ComPtr<IProviderElement> provider = query<IProviderElement>(pick(kProviderKindIID, text));
    if (!provider) return nullptr;
    // A provider of another class is still accepted, but the payable line keeps its earlier text.
    if (auto* p = dynamic_cast<TProviderElement*>(provider.get())) {
        const Currency in = p->GetInStoreAmount(), paid = p->GetPaidAmount(),
                       opening = p->Field(QStringLiteral("PayAble")).toCurrency();
        // PayAble is the opening balance, not the total: 1000 opening + 5000 stored in - 2000 paid
        // shows 4000 owed. The arguments follow the text's order, total first and opening last.
        EReceiveAble->setText(Format(QStringLiteral("应付%s=入库%s-已付%s+期初%s"),
                                     {FormatMoneyTenThousands(opening + in - paid), FormatMoneyTenThousands(in),
                                      FormatMoneyTenThousands(paid), FormatMoneyTenThousands(opening)}));
    }
    return ComPtr<IInterface>(provider);
}
