/*
 * Describes the capital account dialog as data, four text boxes tied to their columns plus the
 * remarks, and hands it to TFmFlatEdit without adding any steps of its own.
 */
#include "basic/capital/FmCapitalAccount.h"


namespace {

TFlatEditForm capitalAccountForm()
{
    return {"FmCapitalAccount",
            QStringLiteral("资金账户"),
            QStringLiteral("保存后,继续新增资金账户"),
            {{"ESN", QStringLiteral("账户简称"), QStringLiteral("SN")},
             {"ECapitalAccountName", QStringLiteral("账户名称"), QStringLiteral("CapitalAccountName")},
             {"EBankofdeposit", QStringLiteral("开户行"), QStringLiteral("Bankofdeposit"), 50},
             {"EAccount", QStringLiteral("账号"), QStringLiteral("Acount"), 50}},
            1,
            QStringLiteral("Comments")};
}

}  // namespace

// The base is built first from the form description, so Box can then find the boxes; names here
// must match those in capitalAccountForm.
TFmCapitalAccount::TFmCapitalAccount(ISqlAccountBookElement* book, QWidget* parent)
    : TFmFlatEdit(CapitalAccountKind(), capitalAccountForm(), book, parent),
      ESN(Box("ESN")),
      ECapitalAccountName(Box("ECapitalAccountName")),
      EBankofdeposit(Box("EBankofdeposit")),
      EAccount(Box("EAccount"))
{
    resize(660, 453);
}
