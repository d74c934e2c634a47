/*
 * Adapts the general goods-voucher form to inbound vouchers. A description built once supplies the
 * labels, the checks and the functions that translate between catalogs and list items; the
 * overrides resolve the provider to show and decide whether a picked element may become the
 * counterpart.
 */
#include "vouchers/goods/inbound/FmInStoreRoom.h"

#include <QLabel>

#include "basic/provider/ProviderElement.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/goods/MovementKinds.h"

namespace {

TGoodsFormKind makeInStoreRoomFormKind()
{
    TGoodsFormKind k;
    k.Voucher = InStoreRoomKind();
    k.ObjectName = QStringLiteral("FmInStoreRoom");
    k.Caption = QStringLiteral("配件入库单");
    k.ContinueText = QStringLiteral("保存后,继续新增入库单");
    k.DateLabel = QStringLiteral("入库日期");
    k.StoreRoomLabel = QStringLiteral("库房");
    k.CatalogLabel = QStringLiteral("入库类别");
    k.CatalogCaptions = InboundCatalogCaptions();
    k.CatalogOfItem = InboundCatalogOfItem;
    k.ItemOfCatalog = InboundItemOfCatalog;
    k.OrganEditName = QStringLiteral("EProviderElement");
    k.OrganButtonName = QStringLiteral("bSelectProvider");
    k.OrganButtonCaption = QStringLiteral("供货商...  ");
    k.OrganManagerIID = kProviderKindIID;
    k.OrganMissingText = QStringLiteral("[供货商]不能为空。\r\n点击 供货商... 标签按钮可进行选择输入。");
    k.PriceLabel = QStringLiteral("单价=参考进价");
    k.SettledColumn = QStringLiteral("FirstPayed");
    k.ConfirmText = QStringLiteral("确认过账配件入库单。\r\n\r\n提示:在本系统中,单据一旦过账将不能再编辑\r\n"
                                   "若不能确定该单据的准确性，建议将其保存为草稿");
    k.ConfirmCaption = QStringLiteral("入库录入");
    using C = TGoodsFormCheck;
    // Unlike the order form's list, this one has no check for a number in use, but it ends with
    // the confirmation.
    k.Checks = {C::Number, C::Organ, C::StoreRoom, C::Lines, C::Confirm};
    return k;
}

const TGoodsFormKind* inStoreRoomFormKind()
{
    // Built at the first call and shared by the forms opened later, which may therefore keep the
    // pointer.
    static const TGoodsFormKind kind = makeInStoreRoomFormKind();
    return &kind;
}

}  // namespace

TFmInStoreRoom::TFmInStoreRoom(ISqlAccountBookElement* book, QWidget* parent)
    : TFmGoodsVoucher(inStoreRoomFormKind(), book, parent), EProviderElement(OrganEdit), bSelectProvider(OrganButton)
{
}

ComPtr<IElement> TFmInStoreRoom::organOf(TGoodsVoucher* v)
{
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(m_book);
    if (!zelvo) return nullptr;
    ComPtr<IProviderElement> provider;
    if (!v->Guid("Provider_IID").isNull()) provider = zelvo->GetProvider(v->Guid("Provider_IID"));
    // Reached both when the voucher names no provider and when the named one can't be found.
    if (!provider) provider = zelvo->GetDefaultProvider();
    return query<IElement>(provider);
}

ComPtr<IInterface> TFmInStoreRoom::acceptOrgan(const ComPtr<IInterface>& picked)
{
    // Anything but a provider is turned down before the label changes, so the price label switches
    // from the reference price to the latest price only for an accepted choice.
    if (!query<IProviderElement>(picked)) return nullptr;
    LbPriceRate->setText(QStringLiteral("单价=最新进价"));
    return picked;
}
