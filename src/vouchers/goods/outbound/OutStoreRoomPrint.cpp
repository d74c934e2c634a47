/*
 * Builds the one description of how the outbound voucher is laid out: its labels, option name,
 * page template, footer parts and signature row. OutStoreRoomPrintKind makes it on the first call
 * and hands out the same object from then on.
 */
#include "vouchers/goods/outbound/OutStoreRoomPrint.h"

#include "vouchers/goods/GoodsVoucherPrint.h"

namespace {

TGoodsPrintKind makeOutStoreRoomPrintKind()
{
    TGoodsPrintKind p;
    p.ClassName = QStringLiteral("TOutStoreRoomElement");
    p.OptionsWord = QStringLiteral("Out");
    p.Defaults.bCompactPageFoot = true;
    p.HasCompactFoot = true;
    p.HasSign = true;
    p.HasAdvertisement = true;
    p.DefaultButton = QStringLiteral("设为出库单打印缺省值");
    p.PageTemplate = QStringLiteral("OutStoreRoom.htm");
    p.CounterpartLabel = QStringLiteral("客户名称:");
    p.KindLabel = QStringLiteral("出库类型:");
    p.SignLabels = {QStringLiteral("部门经理:"), QStringLiteral("出库验货:"), QStringLiteral("制单:"), QStringLiteral("领货:")};
    p.ExportCounterpartLabel = QStringLiteral("客户:");
    p.ExportKindLabel = QStringLiteral("出库方式:");
    return p;
}

}  // namespace

const TGoodsPrintKind* OutStoreRoomPrintKind()
{
    // Built once even when several threads ask first, and alive until the program ends; the caller
    // keeps the pointer but never deletes it.
    static const TGoodsPrintKind kind = makeOutStoreRoomPrintKind();
    return &kind;
}
