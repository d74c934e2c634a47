#pragma once

// The repair settlement ("维修结算单"): the labour fee and the replaced parts
// of one repair of a customer's machine. Its parts are goods lines of the
// goods-voucher engine, but a settlement writes no stock rows: the parts
// leave the store through the outbound voucher generated from it, which is
// written together with the settlement's reply and voucher-flow rows.

#include <functional>

#include "interfaces/PrintInterfaces.h"
#include "product/VoucherFlow.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/GoodsVoucherPrint.h"
#include "interfaces/KindCatalogue.h"

inline constexpr TGUID kSRVAgreementKindIID = KindID(TKind::Settlements);
inline constexpr TGUID kOutStoreRoomKindIIDForSettlement = KindID(TKind::Outbound);

// The repair categories (CatalogIID) the settlement and the dispatch share.
namespace repair {
inline constexpr TGUID kGeneral = TGUID::literal("{F3303596-3CB6-49A1-9023-E01C4A736AEB}");
inline constexpr TGUID kInspection = TGUID::literal("{BAE6C6FE-4A69-4F40-BB92-95B6A1F758BB}");
inline constexpr TGUID kWarranty = TGUID::literal("{AF9EB49F-DE12-4790-8A2B-4DBBB3A6FE5A}");
// Item 0..2 of the category lists; an unknown item gives the general one.
TGUID CategoryOfItem(int item);
// An unknown category reads as the general one (item 0).
int ItemOfCategory(const TGUID& category);
QString CategoryCaption(const TGUID& category);
}  // namespace repair

const TGoodsVoucherKind* SRVAgreementKind();

// The text a settlement without parts shows as its parts.
inline const QString kNoPartsSummary = QStringLiteral("无配件清单");

// The outbound kind a settlement generates into; null until that kind is
// known to the program (its registration hands it over).
using TOutboundMaker = std::function<ComPtr<TGoodsVoucher>()>;
void RegisterSettlementOutbound(TOutboundMaker maker);

// The settlement keeps the goods vouchers' print options (with its own
// defaults, under the row it shares with the inbound voucher) and their frame.
using TSettlementPrintLayer = TGoodsPrintOptions;

class TSRVAgreementElement : public TGoodsVoucher {
public:
    TSRVAgreementElement();
    ZELVO_CLASS(TSRVAgreementElement)

    // The voucher's identity stays the voucher base's.
    IInterface* AsInterface() override { return TGoodsVoucher::AsInterface(); }

    // The engine's reset, then the parts and their total go; host,
    // customer, contact, technician, description, fee and category stay.
    void Reset() override;
    // The before-discount columns repeat the fee and the parts total; the
    // summary is cut to 100 characters.
    int PrepareSave() override;

    // The hold options: bit 0 a new number, bit 1 keeps the date.
    void ResetForNew(quint32 flags) { ResetForNext(flags); }
    QString GetCatalogName() { return repair::CategoryCaption(Guid("CatalogIID")); }
    ComPtr<ICustElement> GetCust();
    QString GetCustName();

    // The search rows' columns the settlement fills itself.
    const QList<TVoucherListColumn>& HostColumns() override;

    // The page: "SRVAgreement.htm" filled with escaped values, the parts as
    // HTML of their own, then the replies.
    Variant GetPageData() override;
    QString GetHtml();

    // The page and row menus end with "生成出库单(&B)...".
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // A draft outbound voucher of the settlement's parts, customer and host.
    // edit runs the voucher's entry form and saves it (the real one asks the
    // user); the reply and voucher-flow rows are part of the outbound
    // voucher's insert, so the three are written together or not at all.
    // 0 when saved; 1 refused or cancelled; E_FAIL when nothing can be made
    // or the writing failed.
    using TEditRun = std::function<int(TGoodsVoucher& outbound)>;
    int GenerateOutStoreRoom(const TEditRun& edit = {});
    // The outbound voucher the last generation made (null before).
    ComPtr<TGoodsVoucher> LastGenerated() const { return m_generated; }

    // --- printing ---
    // Options, their frame and the page setup are the goods vouchers' (the
    // kind's print description); the title and the pages are the
    // settlement's own.
    QString GetPrintTitle() override;
    int PrintTo(IPrinter* dest) override;
    TSettlementPrintLayer& PrintLayer() { return PrintOptions(); }
    // The font size of an index of GrideFontSize (11 for anything unknown).
    static int FontPoints(int index);

private:
    QString linkSQL(TGoodsVoucher& outbound);

    ComPtr<ICustElement> m_cust;
    ComPtr<TGoodsVoucher> m_generated;
};

// A new draft settlement from what a dispatch hands over, opened in its
// entry form (or edit, which saves it) and saved with the dispatch's reply
// and flow rows in the settlement's own insert; 0 when it was saved.
int GenerateSettlementFromSeed(ISqlAccountBookElement* book, const TSettlementSeed& seed,
                               const TSRVAgreementElement::TEditRun& edit = {});

// Every settlement of one host, in every status.
class TSettlementsOfHost : public TGoodsVoucherList {
public:
    TSettlementsOfHost(const TGUID& host);
    ZELVO_CLASS(TSettlementsOfHost)
    QString GetListSQL() override;

private:
    TGUID m_host;
};

class TSRVAgreementManager : public Implements<TGoodsVoucherManager, IByHostSearchAble> {
public:
    TSRVAgreementManager() : Implements(SRVAgreementKind()) {}
    ZELVO_CLASS(TSRVAgreementManager)
    QString GetCaption() override { return TGoodsVoucherManager::GetCaption(); }
    ComPtr<TSettlementsOfHost> SearchByHost(const TGUID& host);
    // IByHostSearchAble: a new list of the host's settlements.
    ComPtr<IInterface> SearchByHost(IHostElement* host) override;
};
