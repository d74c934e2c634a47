#include "vouchers/money/srvreceive/FmSrvReceiveMoney.h"

#include "basic/cust/CustElement.h"
#include "core/Format.h"
#include "core/MoneyText.h"

TFmSrvReceiveMoney::TFmSrvReceiveMoney(ISqlAccountBookElement* book, QWidget* parent)
    : TFmWareReceiveMoney(book,
                          {QStringLiteral("维修收款单"), QStringLiteral("保存后,继续新增收款单"),
                           QStringLiteral("维修单号"), false},
                          ComPtr<TMoneyVoucher>(new TAdVSrvReceiveMoneyElement), parent)
{
    setObjectName(QStringLiteral("FmSrvReceiveMoney"));
}

QString TFmSrvReceiveMoney::balanceLine(TCustElement* cust)
{
    const Currency charged = cust->GetSrvAmount(), received = cust->GetSrvReceivedAmount();
    return Format(QStringLiteral("维修应收%s=维修%s-已收维护费%s"),
                  {FormatMoneyTenThousands(charged - received), FormatMoneyTenThousands(charged),
                   FormatMoneyTenThousands(received)});
}
