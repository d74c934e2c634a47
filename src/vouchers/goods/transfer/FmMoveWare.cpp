#include "vouchers/goods/transfer/FmMoveWare.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include "core/MoneyText.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/goods/outbound/FmOutStoreRoom.h"

namespace {

TGoodsFormKind makeMoveWareFormKind()
{
    TGoodsFormKind k;
    k.Voucher = MoveWareKind();
    k.ObjectName = QStringLiteral("FmMoveWare");
    k.Caption = QStringLiteral("配件调拨单");
    k.Heading = QStringLiteral("配件调拨单");
    k.HeadingName = QStringLiteral("Label2");
    k.ContinueText = QStringLiteral("保存后,继续新增调拨单");
    k.NumberButtonName = QStringLiteral("lSn");
    k.DateLabel = QStringLiteral("调拨日期");
    k.StoreRoomLabel = QStringLiteral("调出库房");
    k.StoreRoomBoxName = QStringLiteral("EFromstoreRoom");
    k.ReceivingRoomLabel = QStringLiteral("调入库房");
    k.ReceivingRoomBoxName = QStringLiteral("ETostoreRoom");
    k.ConfirmText = QStringLiteral("确认过账调拨单。\r\n\r\n提示:在本系统中,单据一旦过账将不能再编辑\r\n"
                                   "若不能确定该单据的准确性，建议将其保存为草稿");
    k.ConfirmCaption = QStringLiteral("调拨单");
    using C = TGoodsFormCheck;
    k.Checks = {C::Number, C::RoomsDiffer, C::StoreRoom, C::Lines, C::LineRules, C::Confirm};
    // A transfer line has no model column.
    k.QuantityColumn = 4;
    k.PriceColumn = 5;
    return k;
}

const TGoodsFormKind* moveWareFormKind()
{
    static const TGoodsFormKind kind = makeMoveWareFormKind();
    return &kind;
}

}  // namespace

TFmMoveWare::TFmMoveWare(ISqlAccountBookElement* book, QWidget* parent)
    : TFmGoodsVoucher(moveWareFormKind(), book, parent), EFromstoreRoom(EStoreRoomElement), ETostoreRoom(EToStoreRoom)
{
}

bool TFmMoveWare::linePrice(IWareElement* ware, Currency& price)
{
    if (!ware) return false;
    price = RoundMoney(2, ware->GetCostPrice());
    return true;
}

bool TFmMoveWare::lineRulesPass(int& row, QString& text)
{
    // The giving room's stock by the outbound rules: lines of one ware draw
    // on one stock (the posting guard sums them too). A negative line only
    // moves goods back and is no outbound rule's business here.
    return OutboundLineRulesPass(m_book.get(), m_lines.get(), ChosenStoreRoom(), false, row, text);
}
