#pragma once

// The purchase order ("配件订购单"): goods ordered from one provider, who
// receives them (the consignee, by default the own company), where and how
// they travel and when they are expected. A trade voucher: no stock, saved
// rather than posted, numbered by day, its amount the lines' total. Its
// page offers "生成配件入库单".

#include "interfaces/KindCatalogue.h"
#include "vouchers/goods/TradeVoucher.h"

inline constexpr TGUID kOrderKindIID = KindID(TKind::Orders);

const TGoodsVoucherKind* OrderKind();

// The transport styles, in the form's order.
QStringList OrderTransportStyles();

class TOrderElement : public TTradeVoucher {
public:
    TOrderElement();
    ZELVO_CLASS(TOrderElement)

    // The engine's reset, then the expected arrival is the date, no
    // provider, no lines, amount 0; consignee, address, zip, e-mail, station
    // and transport style stay.
    void Reset() override;

    ComPtr<IProviderElement> GetProvider();
    // The stations of the saved orders, for the form's list.
    QStringList LoadStations();

    // "Order.htm" with escaped values, the lines, the replies after it.
    Variant GetPageData() override;
    // The own company's name and "配件订购单": an order's title names no state.
    QString GetPrintTitle() override;
    void PrintHeader(IPagePaper* paper, const QRectF& area, double& y) override;
    QStringList ExportHeadRows() override;
    // The page: the lines' menu, "生成配件入库单"; the print page the lines' menu.
    int OwnMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // An inbound voucher of the order's provider and lines (see
    // TTradeVoucher::GenerateVoucher).
    int GenerateInStoreRoom(const TEditRun& edit = {});
};
