/*
 * Sets up the goods-voucher form for outbound vouchers and supplies what depends on the customer:
 * line prices, the price label and the outbound rules. Showing a voucher reads the user's
 * fixed-price right into m_fixedPrice; accepting a customer and pricing a line afterwards rely on
 * that flag. The line rules are not decided here: OutboundLineRulesPass calls CheckOutboundLines,
 * which posting uses too, and turns its refusal into a row and a message. CustomerPrice and
 * OutboundLineRulesPass are free functions that need no form.
 */
#include "vouchers/goods/outbound/FmOutStoreRoom.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "basic/cust/CustElement.h"
#include "basic/ware/WareElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/goods/MovementKinds.h"
#include "interfaces/UserRights.h"

namespace {

TGoodsFormKind makeOutStoreRoomFormKind()
{
    TGoodsFormKind k;
    k.Voucher = OutStoreRoomKind();
    k.ObjectName = QStringLiteral("FmOutStoreRoom");
    k.Caption = QStringLiteral("配件出库单");
    k.Heading = QStringLiteral("配件出库单");
    k.ContinueText = QStringLiteral("保存后,继续新增出库单");
    k.ContinueMenu = CustomerFormContinueMenu();
    k.NumberButtonName = QStringLiteral("lSn");
    k.DraftBoxName = QStringLiteral("EIsDraft");
    k.DateLabel = QStringLiteral("出库日期");
    k.StoreRoomLabel = QStringLiteral("出库库房");
    k.CatalogLabel = QStringLiteral("出库类型");
    k.CatalogCaptions = OutboundCatalogCaptions();
    k.CatalogOfItem = OutboundCatalogOfItem;
    k.ItemOfCatalog = OutboundItemOfCatalog;
    k.OrganEditName = QStringLiteral("ECustElement");
    k.OrganButtonName = QStringLiteral("LOrganElement");
    k.OrganButtonCaption = QStringLiteral("客户...  ");
    k.OrganManagerIID = kCustKindIID;
    k.OrganMissingText = Format(QStringLiteral("%s 不能为空。"), {QStringLiteral("客户")});
    k.PriceLabel = QStringLiteral("单价=参考销售");
    k.SettledColumn = QStringLiteral("FirstReceived");
    k.EmptyRoomIsBuiltIn = true;
    k.ConfirmText = QStringLiteral("确认过账出库单。\r\n\r\n提示:在本系统中,单据一旦过账将不能再编辑\r\n"
                                   "若不能确定该单据的准确性，建议将其保存为草稿");
    k.ConfirmCaption = QStringLiteral("出库录入");
    using C = TGoodsFormCheck;
    k.Checks = {C::Number, C::NumberInUse, C::Organ, C::StoreRoom, C::Lines, C::LineRules, C::Confirm};
    return k;
}

const TGoodsFormKind* outStoreRoomFormKind()
{
    // Static because the form is handed a pointer to it; the outbound forms share this one
    // description.
    static const TGoodsFormKind kind = makeOutStoreRoomFormKind();
    return &kind;
}

}  // namespace

Currency CustomerPrice(IWareElement* ware, IInterface* customer)
{
    if (!ware) return Currency();
    // The ware's own figure knows the customer's price policy.
    auto* priced = dynamic_cast<TWareElement*>(ware);
    ComPtr<ICustElement> cust = query<ICustElement>(customer);
    // The policy price needs both the concrete ware class and a customer. If either is lacking,
    // the ware's ordinary sale price is returned, and a null ware has already given zero.
    return priced && cust ? priced->GetCustPrice(cust->GetID()) : ware->GetOutPrice();
}

// The four members are second names for widgets the base class has made, not new ones. They can be
// copied in the initialiser list because a base is constructed before the members of the derived
// class.
TFmOutStoreRoom::TFmOutStoreRoom(ISqlAccountBookElement* book, QWidget* parent)
    : TFmGoodsVoucher(outStoreRoomFormKind(), book, parent), ECustElement(OrganEdit), LOrganElement(OrganButton), lSn(Lsn),
      EIsDraft(EisDraft)
{
    // The stock of the line's ware in the store room chosen now, at its
    // quantity cell; x and y are the set's column and row, from 0.
    DrawGrid1->OnCalcCellHintEvent = [this](int x, int y, IRowSet* set, QString& hint) {
        if (x != 4 || !set || y < 0) return;
        ComPtr<IWareRow> line = query<IWareRow>(set->GetRow(y));
        ComPtr<IWareElement> ware = line ? line->GetWare() : nullptr;
        if (!ware) return;
        hint = Format(QStringLiteral("%s 存量 %s"), {EStoreRoomElement->currentText(),
                                                     ware->GetStockAmountByStoreRoom(ChosenStoreRoom()).toString()});
    };
}

ComPtr<IElement> TFmOutStoreRoom::organOf(TGoodsVoucher* v)
{
    auto* out = dynamic_cast<TOutStoreRoomElement*>(v);
    return out ? query<IElement>(out->GetCust()) : nullptr;
}

void TFmOutStoreRoom::shown(TGoodsVoucher*)
{
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    // Read again for each voucher shown and kept for acceptOrgan and LinePrice, which must not run
    // on the flag of an earlier user. With the right set, the label names the retail price and is
    // disabled; otherwise it takes the customer's price style, or keeps its text when there is no
    // customer.
    m_fixedPrice = UserMay(user, kOutWareRulesIID, kRuleFixedPrice);
    if (m_fixedPrice) {
        LbPriceRate->setText(QStringLiteral("单价=零售价_定价销售"));
        LbPriceRate->setEnabled(false);
    } else if (auto* cust = dynamic_cast<TCustElement*>(query<ICustElement>(OrganEdit->Element()).get())) {
        LbPriceRate->setText(cust->GetPriceStyleText());
    }
}

ComPtr<IInterface> TFmOutStoreRoom::acceptOrgan(const ComPtr<IInterface>& picked)
{
    ComPtr<ICustElement> cust = query<ICustElement>(picked);
    // Something that is not a customer is answered with null, and the label is left alone. For a
    // customer the very pointer that came in is returned.
    if (!cust) return nullptr;
    if (!m_fixedPrice)
        if (auto* c = dynamic_cast<TCustElement*>(cust.get())) LbPriceRate->setText(c->GetPriceStyleText());
    return picked;
}

Currency TFmOutStoreRoom::LinePrice(IWareElement* ware)
{
    if (!ware) return Currency();
    // A fixed price outranks the customer's policy, so the customer is not even looked at then.
    // Without a customer there is no policy to apply, and the retail price serves as well.
    if (m_fixedPrice || !OrganEdit->HasElement()) return ware->GetOutPrice();
    return CustomerPrice(ware, OrganEdit->Element().get());
}

bool TFmOutStoreRoom::linePrice(IWareElement* ware, Currency& price)
{
    // A null ware gives the price zero and still returns true.
    price = LinePrice(ware);
    return true;
}

bool TFmOutStoreRoom::numberInUse(const QString& sn)
{
    // SNExists also answers true when it cannot ask the database, so a typed number then counts as
    // in use. A drawn number is tested first and skips the query altogether.
    auto* out = dynamic_cast<TOutStoreRoomElement*>(working());
    // A number drawn for the voucher is drawn again when it is saved: that
    // another user stored it meanwhile is no fault of this voucher.
    return out && !out->IsDrawnSN(sn) && out->SNExists(sn);
}

bool TFmOutStoreRoom::lineRulesPass(int& row, QString& text)
{
    return OutboundLineRulesPass(m_book.get(), m_lines.get(), ChosenStoreRoom(), true, row, text);
}

bool OutboundLineRulesPass(ISqlAccountBookElement* book, IWareSet* lines, const TGUID& room, bool negativeQuantities,
                           int& row, QString& text)
{
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    // Holds the first refusal met, not a list of them. Its row counts from 0, as the grid does,
    // while the message for an invalid line counts from 1: row 0 is reported as "第 1 行".
    const TOutLineRefusal r = CheckOutboundLines(zelvo.get(), user.get(), lines, room);
    row = r.Row;
    switch (r.What) {
    case TOutLineRefusal::None: return true;
    // The lines' own test let it pass only while the ware was there.
    case TOutLineRefusal::InvalidLine: text = Format(QStringLiteral("第 %d 行配件清单无效,无法过账出库"), {r.Row + 1}); break;
    case TOutLineRefusal::OverStock: text = QStringLiteral("无权限负库存出库"); break;
    case TOutLineRefusal::NegativeQuantity:
        // Passing here overlooks no other refusal, because CheckOutboundLines tests negative
        // quantities last. If that order changed, an invalid or overdrawn line could slip through
        // this return.
        if (!negativeQuantities) return true;
        text = QStringLiteral("无权限负数出库");
        break;
    }
    return false;
}
