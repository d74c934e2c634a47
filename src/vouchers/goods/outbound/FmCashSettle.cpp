/*
 * Asks how much of a voucher is settled in cash and refuses an amount that does not fit the
 * voucher. The caller gives the amount through SetVoucherAmount before the dialog is used, then
 * reads the result as a figure or as text. The two radio buttons decide which money edit counts,
 * and the getters and Validate ask them afresh, so no separate mode is stored.
 */
#include "vouchers/goods/outbound/FmCashSettle.h"

#include <QLabel>
#include <QRadioButton>

#include "controls/MoneyEdit/AmountHeld.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "core/MoneyText.h"

TFmCashSettle::TFmCashSettle(QWidget* parent) : TFmVoucherAdjust(parent)
{
    setObjectName(QStringLiteral("FmCashSettle"));
    setWindowTitle(QStringLiteral("现结"));
    auto* price = new QLabel(QStringLiteral("单据价格:"), this);
    price->setObjectName(QStringLiteral("Label1"));
    price->setGeometry(16, 16, 70, 22);
    ESettlePrice = new TMoneyEdit(this);
    ESettlePrice->setObjectName(QStringLiteral("ESettlePrice"));
    ESettlePrice->setGeometry(90, 16, 150, 22);
    RSettleAll = new QRadioButton(QStringLiteral("全款结清"), this);
    RSettleAll->setObjectName(QStringLiteral("RSettleAll"));
    RSettleAll->setGeometry(16, 50, 100, 22);
    RSettleAll->setChecked(true);
    RSettlesome = new QRadioButton(QStringLiteral("部分结算"), this);
    RSettlesome->setObjectName(QStringLiteral("RSettlesome"));
    RSettlesome->setGeometry(130, 50, 100, 22);
    LSettleAmount = new QLabel(QStringLiteral("结算金额:"), this);
    LSettleAmount->setObjectName(QStringLiteral("Label2"));
    LSettleAmount->setGeometry(16, 84, 70, 22);
    ESettleAmount = new TMoneyEdit(this);
    ESettleAmount->setObjectName(QStringLiteral("ESettleAmount"));
    ESettleAmount->setGeometry(90, 84, 150, 22);
    placeButtons(262, 152);
    for (QRadioButton* b : {RSettleAll, RSettlesome}) connect(b, &QRadioButton::clicked, this, [this] { applyChoice(); });
    // Qt emits clicked for a user's click but not for setChecked, so the first state has to be
    // applied by hand to hide the part amount.
    applyChoice();
}

void TFmCashSettle::SetVoucherAmount(Currency amount)
{
    // Kept apart from the edit, so typing another price does not move the bound that Validate
    // uses.
    m_amount = amount;
    ESettlePrice->SetValue(amount);
}

void TFmCashSettle::applyChoice()
{
    const bool some = RSettlesome->isChecked();
    LSettleAmount->setVisible(some);
    ESettleAmount->setVisible(some);
    if (some) ESettleAmount->setFocus();
}

Currency TFmCashSettle::GetSettleAmount() const
{
    return (RSettlesome->isChecked() ? ESettleAmount : ESettlePrice)->Value();
}

QString TFmCashSettle::GetSettleText() const
{
    return RSettlesome->isChecked() ? Format(QStringLiteral("部分结算 %s"), {FormatMoneyTenThousands(GetSettleAmount())})
                                    : QStringLiteral("全款结清");
}

bool TFmCashSettle::Validate()
{
    TMoneyEdit* edit = RSettlesome->isChecked() ? ESettleAmount : ESettlePrice;
    const auto refuseHere = [this](QWidget* at, const QString& title, const QString& text) {
        return refuse(at, title, text);
    };
    if (RSettlesome->isChecked() && !AmountHeld(ESettleAmount, QStringLiteral("结算金额"), refuseHere)) return false;
    const Currency a = GetSettleAmount();
    if (a.isZero()) return refuse(edit, QStringLiteral("请输入结算金额"), QStringLiteral("请输入结算金额"));
    // The sign of the voucher decides the range. A voucher of 100 takes amounts above 0 up to 100,
    // and 120 is refused; one of -50 takes -50 up to just below 0. For a voucher of zero no amount
    // passes.
    const bool within = m_amount.raw() > 0 ? a.raw() > 0 && a <= m_amount : a.raw() < 0 && a >= m_amount;
    if (!within)
        return refuse(edit, QStringLiteral("结算金额无效"),
                      Format(QStringLiteral("结算金额应在 0 与单据金额 %s 之间"), {FormatMoney(m_amount)}));
    return true;
}
