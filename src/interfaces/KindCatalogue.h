#pragma once

// Every kind the program knows, one row each: its GUID, its caption, the
// classes the book makes of it, its right group, its goods-line rows, its
// task-bar button and its navigator and drafts nodes. The book's top
// objects, the navigator, the drafts folder, the task bar, the rights
// catalogue, the built-in account's rights and the lists are loops or
// look-ups over this table; a kind's GUID is written here and nowhere else
// (scripts/check-kind-guids). A new kind is one row here, its own folder,
// its tables in the schema and its page.

#include <cstdint>
#include <iterator>
#include <string_view>

#include "core/Guid.h"

// The rows by name, in table order.
enum class TKind : uint8_t {
    NavigatorRoot, UserAccounts, Models, Wares, Customers, Providers, IncomeHeadings, ChargeHeadings, Departments,
    RefOrgans, Organs, LinkMen, OrgansWithStoreRooms, Products, CapitalAccounts, AccountHeadings, LoginLog,
    HostInCards, Assignments, Settlements, Orders, Quotations, Inbound, InboundLines, Outbound, OutboundLines, Transfers,
    TransferLines, Receipts, ServiceReceipts, Payments, MoneyVouchers, IssuedInvoices, ReceivedInvoices, Stock,
    Receivables, Periods, Drafts, StoreRooms,
    // Right groups of no top object.
    OutPrices, OutboundRules, OutboundSettling, InPrices, Reports,
    Count,
    None = 0xFF
};

enum class TKindFamily : uint8_t { Tree, Basic, Voucher, Lines, Report, Rights };

// The navigator's sections a kind's node may stand in, in the order of
// their group nodes.
enum class TNavNode : uint8_t { Root, Vouchers, Sale, Service, Move, Order, Money, BaseInfo, System, None = 0xFF };

// The right names a group offers.
enum class TRightNames : uint8_t {
    None,
    Voucher,   // view, new, edit, void, recheck, undo recheck
    Basic5,    // view, new, edit, delete, view disabled
    Basic6,    // the five and bulk import
    Own        // TKindRow::OwnRights
};

struct TKindRow {
    TKind Key;
    TGUID ID;
    // The kind's own name (rights grid, task bar, merged navigator node).
    const char* Caption;
    TKindFamily Family;
    // The class of the book's top object; null: the book has none.
    const char* ManagerClass;
    // The program registers the kind's classes; false for a kind still to
    // come, which the book leaves out.
    bool Built;
    // The class the book makes for one element or voucher of the kind
    // (look-ups, a voucher row); null: none.
    const char* ElementClass;

    // --- rights
    // Place in the stored rights text and the rights grid; -1: no group.
    int RightSlot;
    const char* RightClass;
    const char* RightGroup;
    TRightNames Rights;
    // For TRightNames::Own: the names, separated by '|'.
    const char* OwnRights;
    // The group's navigator node shows whatever its mask.
    bool AlwaysShown;
    // Only for a user who holds some right of this group.
    TKind ShownWithRightOf;

    // --- goods vouchers
    // The manager of the kind's goods lines, merged under one navigator
    // node with the kind; the node's class.
    TKind Lines;
    const char* MergedClass;
    // The drafts folder under the kind's manager that the drafts node holds.
    TGUID DraftsFolder;

    // --- task bar: the make-voucher button and its place; -1: none.
    const char* TaskAction;
    int TaskSlot;

    // --- navigator: the section the kind's node stands in and its place
    // there among the section's nodes and groups; a goods voucher's node is
    // its merged one.
    TNavNode NavNode = TNavNode::None;
    int NavSlot = 0;
    // Shown only to a user who holds some right of the kind's group.
    bool NavNeedsRight = false;
    // Shown in that kind's place while the book does not hold it (a tree not
    // built yet whose lists stand on their own).
    TKind StandsInFor = TKind::None;
};

namespace kindcat {

consteval TGUID id(const char* text) { return TGUID::literal(text); }

consteval TKindRow top(TKind key, const char* guid, const char* caption, TKindFamily family, const char* manager,
                       bool built, const char* element = nullptr)
{
    return TKindRow{key,     id(guid), caption, family,      manager,     built,    element,  -1,
                    nullptr, nullptr,  TRightNames::None, nullptr, false, TKind::None, TKind::None, nullptr,
                    TGUID(), nullptr,  -1};
}
constexpr TKindRow rights(TKindRow row, int slot, const char* cls, const char* group, TRightNames names,
                          bool alwaysShown = false, const char* own = nullptr)
{
    row.RightSlot = slot;
    row.RightClass = cls;
    row.RightGroup = group;
    row.Rights = names;
    row.AlwaysShown = alwaysShown;
    row.OwnRights = own;
    return row;
}
constexpr TKindRow task(TKindRow row, const char* action, int slot)
{
    row.TaskAction = action;
    row.TaskSlot = slot;
    return row;
}
consteval TKindRow merged(TKindRow row, TKind lines, const char* cls, const char* drafts)
{
    row.Lines = lines;
    row.MergedClass = cls;
    row.DraftsFolder = id(drafts);
    return row;
}
constexpr TKindRow shownWith(TKindRow row, TKind group)
{
    row.ShownWithRightOf = group;
    return row;
}
constexpr TKindRow nav(TKindRow row, TNavNode node, int slot, bool needsRight = false)
{
    row.NavNode = node;
    row.NavSlot = slot;
    row.NavNeedsRight = needsRight;
    return row;
}
constexpr TKindRow standsIn(TKindRow row, TKind kind)
{
    row.StandsInFor = kind;
    return row;
}

using K = TKind;
using F = TKindFamily;
using R = TRightNames;
using N = TNavNode;
inline constexpr const char* kSales = "销售管理";
inline constexpr const char* kPurchase = "订购管理";
inline constexpr const char* kRepair = "维修管理";
inline constexpr const char* kOffice = "业务部";

// In the order of the book's top objects, then the groups of no object.
inline constexpr TKindRow kRows[] = {
    top(K::NavigatorRoot, "{A9591F87-BA0C-4079-8BF7-F3AA60981B84}", "我的办公室", F::Tree, "TRootTreeNode", true),
    nav(rights(top(K::UserAccounts, "{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}", "用户账户", F::Tree, "TAllZelvoAccount",
                   true),
               31, "TMD5AccountAuthorityElement", "权限管理", R::Own, false,
               "查阅|新增|修改权限(停启用)|修改密码|删除"),
        N::System, 0),
    rights(top(K::Models, "{9AA366A9-6B25-4FFB-8C14-29D28B19F8D1}", "主机型号", F::Basic, "TModelManager", true,
               "TAdvModelElement"),
           24, "TModelAuthorityElement", kOffice, R::Basic6, true),
    standsIn(rights(top(K::Wares, "{406664D3-0A68-4747-8341-D719F84F29E9}", "配件目录", F::Basic, "TWareManager", true,
                        "TAdvWareElement"),
                    23, "TWareAuthorityElement", kOffice, R::Basic6, true),
             K::Products),
    standsIn(rights(top(K::Customers, "{081F642D-04CA-4E88-B823-EB12575174E5}", "客户", F::Basic, "TCustManager", true,
                        "TAdvCustElement"),
                    26, "TCustAuthorityElement", kOffice, R::Basic6, true),
             K::Organs),
    standsIn(rights(top(K::Providers, "{21FAD026-D034-4604-A3A7-E3E6001BAD34}", "供货商", F::Basic, "TProviderManager",
                        true, "TProviderElement"),
                    25, "TProviderAuthorityElement", kOffice, R::Basic6, true),
             K::Organs),
    top(K::IncomeHeadings, "{AF6A9947-BB11-4308-ABAC-836E9FF9E765}", "", F::Basic, "TIncomeHeardingManager", true),
    top(K::ChargeHeadings, "{422E64B5-E571-4FB5-8735-361B1A97E392}", "", F::Basic, "TChargeHeadingManager", true),
    standsIn(rights(top(K::Departments, "{02E8A84B-888B-4117-8E20-646600E87509}", "部门", F::Basic,
                        "TDepartmentManager", true, "TDepartmentElement"),
                    1, "TDepartMentAuthorityElement", kOffice, R::Basic5, true),
             K::Organs),
    standsIn(rights(top(K::RefOrgans, "{2F8BB5FD-F6C0-43A4-A019-054636278155}", "协助单位", F::Basic,
                        "TRefOrganManager", true, "TRefOrganElement"),
                    28, "TRefOrganAuthorityElement", kOffice, R::Basic6, true),
             K::Organs),
    nav(top(K::Organs, "{77D4909E-0863-4984-8969-93DECF06028D}", "", F::Basic, "TOrganManager", true), N::BaseInfo, 1),
    nav(rights(top(K::LinkMen, "{D4D86409-889D-4272-AB7D-59ADDC6DF5D9}", "联系人", F::Basic, "TLinkManManager", true,
                   "TLinkManElement"),
               0, "TLinkmanAuthorityElement", kOffice, R::Basic6),
        N::Root, 6, true),
    top(K::OrgansWithStoreRooms, "{D0D5D9F7-4B3E-4763-AB2F-9DD41D3BEF50}", "", F::Basic, "TOrganWithStoreRoomManager",
        true),
    nav(top(K::Products, "{C5AB6D62-EE1D-4307-9680-9D27565DF079}", "", F::Basic, "TProductionManager", true),
        N::BaseInfo, 0),
    nav(rights(top(K::CapitalAccounts, "{5F174869-4891-48DE-BFF9-D505D6EC8EF7}", "资金账户", F::Basic,
                   "TAllCapitalAccount", true, "TAdvCapitalAccountElement"),
               29, "TCapitalAccountAuthorityElement", "", R::Basic5, true),
        N::BaseInfo, 3, true),
    nav(rights(top(K::AccountHeadings, "{71BC63AD-E287-448D-B45B-74E0BDCD23B1}", "资金科目", F::Basic,
                   "TAccountHeadingManager", true, "TAccountHeadingElement"),
               30, "TAccountHeadingAuthorityElement", kOffice, R::Basic5, true),
        N::BaseInfo, 4, true),
    nav(rights(
            top(K::LoginLog, "{F1514A57-A4A9-4F90-949F-5D050C4092D8}", "日志系统", F::Tree, "TzelvoLoginManager", true),
            32, "TquopLogManangerAuthorityElement", "帐户管理", R::Own, false, "登陆日志"),
        N::System, 1),
    nav(task(rights(top(K::HostInCards, "{9AE91A2E-2970-4288-BD7D-2D85DF901EA9}", "主机档案单", F::Voucher,
                        "THostInCardManager", true, "TAdvHostInCardElement"),
                    15, "THostInCardAuthorityElement", kRepair, R::Voucher),
             "AcHostInCard", 1),
        N::Service, 0),
    nav(task(rights(top(K::Assignments, "{6C3FDAE1-7153-4191-A5AF-67C90B1399FE}", "维修派工单", F::Voucher,
                        "TAssignmentManager", true, "TAssignmentElement"),
                    16, "TAssignmentAuthorityElement", kRepair, R::Voucher),
             "AcAssignment", 4),
        N::Service, 1),
    nav(task(rights(top(K::Settlements, "{6C3F81C0-E8A8-4AD5-AE27-3FB6E86AD046}", "维修结算单", F::Voucher,
                        "TSRVAgreementManager", true, "TSRVAgreementElement"),
                    17, "TSRvAgreementAuthorityElement", kRepair, R::Voucher),
             "AcSrvAgreement", 2),
        N::Service, 2),
    nav(task(rights(top(K::Orders, "{C172A9BC-9B4C-44CE-9423-3C9DCF3B5B5A}", "配件订购单", F::Voucher, "TOrderManager",
                        true, "TOrderElement"),
                    11, "TOrderAuthorityElement", kPurchase, R::Voucher),
             "AcOrder", 0),
        N::Order, 0),
    nav(task(rights(top(K::Quotations, "{51FE8166-FCFC-4198-A87C-BD6F10BD250C}", "销售报价单", F::Voucher,
                        "TQuotationManager", true, "TQuotationElement"),
                    4, "TQuotationAuthorityElement", kSales, R::Voucher),
             "AcQuotation", 3),
        N::Sale, 0),
    nav(task(merged(rights(top(K::Inbound, "{C6C32A03-EA36-4382-A774-CB1975CA4CED}", "配件入库单", F::Voucher,
                               "TInStoreRoomManager", true, "TInStoreRoomElement"),
                           12, "TInStoreRoomAuthorityElement", kPurchase, R::Voucher),
                    K::InboundLines, "TInWareMutiManager", "{82A49161-6C6A-47FE-82E4-571C5A40CD8D}"),
             "acInStoreRoom", 5),
        N::Order, 1),
    // The lines of a voucher kind are read by those who may open its list.
    shownWith(top(K::InboundLines, "{C75B43F3-FC37-4236-82E1-2C870689C24E}", "", F::Lines, "TInWareManager", true), K::Inbound),
    nav(task(merged(rights(top(K::Outbound, "{3E165566-9713-429F-A1A0-CC6BB7FDC105}", "配件出库单", F::Voucher,
                               "TOutStoreRoomManager", true, "TOutStoreRoomElement"),
                           5, "TOutStoreRoomAuthorityElement", kSales, R::Voucher),
                    K::OutboundLines, "TOutWareMutiManager", "{68402D0B-475F-4457-872A-1D175E41B66D}"),
             "acOutStoreRoom", 6),
        N::Sale, 1),
    // The lines of a voucher kind are read by those who may open its list.
    shownWith(top(K::OutboundLines, "{01233F0F-95B5-44F0-A866-22AFDA3A0645}", "", F::Lines, "TOutWareManager", true), K::Outbound),
    nav(task(merged(rights(top(K::Transfers, "{B1A89666-FB75-4804-A405-1D70A556A902}", "配件调拨单", F::Voucher,
                               "TMoveWareManager", true, "TMoveWareElement"),
                           9, "TMoveWareAuthorityElement", "物流管理", R::Voucher),
                    K::TransferLines, "TMoveWareMutiManager", "{40874446-9B1B-4763-87DE-708034EB8555}"),
             "acMoveWare", 12),
        N::Move, 0),
    // The lines of a voucher kind are read by those who may open its list.
    shownWith(top(K::TransferLines, "{9CB68963-67E3-417C-B6EE-47AF59DAF47C}", "", F::Lines, "TMWareManager", true), K::Transfers),
    nav(task(rights(top(K::Receipts, "{6DDD594E-7828-47B4-9318-B427B2A308F8}", "配件收款单", F::Voucher,
                        "TWareReceiveMoneyManager", true, "TAdvWareReceiveMoneyElement"),
                    7, "TWareReceiveMoneyAuthorityElement", kSales, R::Voucher),
             "acReceiveMoney", 7),
        N::Sale, 2),
    nav(task(rights(top(K::ServiceReceipts, "{178A9386-F70C-4749-B332-63945CD5D1D4}", "维修收款单", F::Voucher,
                        "TSrvReceiveMoneyManager", true, "TAdVSrvReceiveMoneyElement"),
                    18, "TSrvReceiveMoneyAuthorityElement", kRepair, R::Voucher),
             "AcSrvReceiveMoney", 8),
        N::Service, 3),
    nav(task(rights(top(K::Payments, "{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}", "配件付款单", F::Voucher,
                        "TWarePayMoneyManager", true, "TAdVWarePayMoneyElement"),
                    13, "TPayMoneyAuthorityElement", kPurchase, R::Voucher),
             "acPayMoney", 9),
        N::Order, 2),
    nav(task(rights(top(K::MoneyVouchers, "{C95B2E89-5EA4-4991-9D31-9112DD31B182}", "资金凭证", F::Voucher,
                        "TCommJournalAccountManager", true, "TAdVCommJournalAccountElement"),
                    19, "TCommJournalAccountAuthorityElement", "资金管理", R::Voucher),
             "acCommJournalAccount", 13),
        N::Money, 0),
    nav(task(rights(top(K::IssuedInvoices, "{205CBD5F-4C04-4251-B31B-CB6FEBBFC121}", "销项发票", F::Voucher,
                        "TOutInVoiceManager", true, "TAdvOutInVoiceElement"),
                    8, "TOutInVoiceAuthorityElement", kSales, R::Voucher),
             "AcOutInVoice", 10),
        N::Sale, 3),
    nav(task(rights(top(K::ReceivedInvoices, "{570AF632-963E-4217-A1B4-CFE843BFB0A1}", "进项发票", F::Voucher,
                        "TInInVoiceManager", true, "TAdvInInVoiceElement"),
                    14, "TInInVoiceAuthorityElement", kPurchase, R::Voucher),
             "AcInInVoice", 11),
        N::Order, 3),
    nav(rights(
            top(K::Stock, "{9DE2F942-884A-4E94-8F48-1894F10FEFBB}", "库存管理", F::Report, "TWareStoreManager", true),
            20, "TWareStoreageAuthorityElement", kOffice, R::Own, false, "查阅|报溢(损)"),
        N::Root, 2),
    nav(shownWith(
            top(K::Receivables, "{913857D6-C1DF-48CF-B657-28C5D2852135}", "", F::Report, "TReceiveAbleManager", true),
            K::Reports),
        N::Root, 3),
    nav(rights(top(K::Periods, "{458C9069-BF3E-483B-A596-6C7826142D47}", "系统结帐", F::Report, "TPeriodManager", true),
               22, "TPeriodAuthorityElement", kOffice, R::Own, false, "查看|期末结帐|反结帐"),
        N::Root, 4),
    nav(top(K::Drafts, "{3514F114-7D24-46D9-A186-A7BEE8AD87D7}", "", F::Tree, "TDraftManager", true), N::Root, 1),
    nav(rights(top(K::StoreRooms, "{382CCAA6-D4A1-46B7-8D37-7CB68F07860D}", "库房", F::Basic, "TAllStoreRoom", true,
                   "TStoreRoomElement"),
               27, "TStoreRoomAuthorityElement", kOffice, R::Basic5, true),
        N::BaseInfo, 2, true),
    rights(top(K::OutPrices, "{F979314D-0B74-4ADE-B929-813FBFAA4999}", "销价管理", F::Rights, nullptr, true), 2,
           "TOutPriceAuthorityElement", kOffice, R::Own, true, "单据销价|零售价|批发价"),
    rights(top(K::OutboundRules, "{DDC7A0E4-4DFF-456D-B94B-888EE84145D7}", "出库规则", F::Rights, nullptr, true), 3,
           "TOutWareRuleAuthorityElement", kOffice, R::Own, true, "允许负库存|定价销售|允许负数出库"),
    rights(top(K::OutboundSettling, "{BDCC2AD2-32EF-4498-9D1F-53DED583EB93}", "出库结算", F::Rights, nullptr, true), 6,
           "TOutStoreRoomActionAuthorityElement", kSales, R::Own, false, "现结|弃结|调价"),
    rights(top(K::InPrices, "{BBA351FF-E435-4BB4-B9B5-D74FCD715724}", "进价管理", F::Rights, nullptr, true), 10,
           "TInPriceAuthorityElement", kOffice, R::Own, false, "单据进价|参考进价|调拨单价|库存成本"),
    rights(top(K::Reports, "{E99F5B0C-5219-4D30-900F-4E011A0509C9}", "报表", F::Rights, nullptr, true), 21,
           "TRptAuthorityElement", kOffice, R::Own, false, "应收报表|应付报表"),
};

constexpr bool rowsInKeyOrder()
{
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (size_t(kRows[i].Key) != i) return false;
    return std::size(kRows) == size_t(TKind::Count);
}
static_assert(rowsInKeyOrder(), "the rows stand in the order of TKind");

constexpr int countRights(const TKindRow& row)
{
    switch (row.Rights) {
    case TRightNames::None: return 0;
    case TRightNames::Voucher:
    case TRightNames::Basic6: return 6;
    case TRightNames::Basic5: return 5;
    case TRightNames::Own: {
        int n = 1;
        for (const char* p = row.OwnRights; *p; ++p) n += *p == '|';
        return n;
    }
    }
    return 0;
}

constexpr int countGroups()
{
    int n = 0;
    for (const TKindRow& row : kRows) n += row.RightSlot >= 0;
    return n;
}

}  // namespace kindcat

// The other classes the book makes by name: the lists for pages and
// reports, the folders it caches and a few elements of no top object, with
// the kind each belongs to; one of a kind still to come is not built.
enum class TClassRole : uint8_t { List, Folder, Element };
struct TKindClass {
    const char* ClassName;
    TKind Kind;
    TClassRole Role;
    bool Built;
};

namespace kindcat {
using C = TClassRole;
inline constexpr TKindClass kClasses[] = {
    {"TProviderInStoreRoom", K::Inbound, C::List, true},
    {"TProviderInWare", K::InboundLines, C::List, true},
    {"TCustOutStoreRoom", K::Outbound, C::List, true},
    {"TCustSaleOutStoreRoom", K::Outbound, C::List, true},
    {"TCustOutWare", K::OutboundLines, C::List, true},
    {"TCustWareReceiveMoney", K::Receipts, C::List, true},
    {"TCustCACollection", K::Receipts, C::List, true},
    {"TProviderCACollection", K::Receipts, C::List, true},
    {"TPriceguideCollection", K::Wares, C::List, true},
    {"TWareDistributionCollection", K::Stock, C::List, true},
    {"TC_AWareCollection", K::Stock, C::List, true},
    {"TC_AWare_ByStoreRoomCollection", K::Stock, C::List, true},
    {"TC_AOutWareCollection", K::Stock, C::List, true},
    {"TStoreRoomStoreWare", K::Stock, C::List, true},
    {"TAllPeriodStoreWare", K::Periods, C::List, true},
    {"TStoreRoomPeriodStoreWare", K::Periods, C::List, true},
    {"TPeriodRpt", K::Periods, C::List, true},
    {"TWareFolder", K::Wares, C::Folder, true},
    {"TChargeHeadingFolder", K::ChargeHeadings, C::Folder, true},
    {"TIncomeHeadingFolder", K::IncomeHeadings, C::Folder, true},
    {"TCustFolder", K::Customers, C::Folder, true},
    {"TDepartmentFolder", K::Departments, C::Folder, true},
    {"TProviderFolder", K::Providers, C::Folder, true},
    {"TRefOrganFolder", K::RefOrgans, C::Folder, true},
    {"TModelFolder", K::Models, C::Folder, true},
    {"TLinkManFolder", K::LinkMen, C::Folder, true},
    {"THostElement", K::HostInCards, C::Element, true},
    {"TMyCompanyElement", K::None, C::Element, true},
};
}  // namespace kindcat

struct TKindClasses {
    constexpr const TKindClass* begin() const { return std::begin(kindcat::kClasses); }
    constexpr const TKindClass* end() const { return std::end(kindcat::kClasses); }
};
constexpr TKindClasses KindClasses() { return {}; }

// The whole table.
constexpr const TKindRow* KindRowsBegin() { return std::begin(kindcat::kRows); }
constexpr const TKindRow* KindRowsEnd() { return std::end(kindcat::kRows); }
struct TKindRows {
    constexpr const TKindRow* begin() const { return KindRowsBegin(); }
    constexpr const TKindRow* end() const { return KindRowsEnd(); }
    constexpr size_t size() const { return std::size(kindcat::kRows); }
};
constexpr TKindRows KindRows() { return {}; }

constexpr const TKindRow& KindRow(TKind kind) { return kindcat::kRows[size_t(kind)]; }
constexpr TGUID KindID(TKind kind) { return KindRow(kind).ID; }

// The row of a GUID; null when no kind has it.
constexpr const TKindRow* FindKindRow(const TGUID& id)
{
    for (const TKindRow& row : kindcat::kRows)
        if (row.ID == id) return &row;
    return nullptr;
}

// The number of rights of the kind's group (0 without one).
constexpr int KindRightCount(const TKindRow& row) { return kindcat::countRights(row); }

// The right number each operation code asks for, by what is asked: one
// table for every kind, read by the voucher engine, the product's records,
// folders and accounts and the rights grid alike. The right numbers follow
// the group's names: a voucher's void asks 作废, its recheck 复核, undoing
// either user's recheck 反核; post, red reversal and 10 ask 编辑; a draft's
// delete (9) needs a right nobody holds. Codes above 15 ask -1.
enum class TRightMap : uint8_t { Voucher, VoucherList, BasicData, UserAccount };

namespace kindcat {
inline constexpr int8_t kOperationRights[4][16] = {
    // vouchers: view, new, edit, void, post, recheck, undo recheck (own,
    // another's), red reversal, delete, 10
    {0, 1, 2, 3, 2, 4, 5, 5, 2, -1, 2, -1, -1, -1, -1, -1},
    // voucher lists: only "new"
    {-1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    // basic-data records and their folders: new, edit, delete, view disabled
    {-1, 1, 2, -1, -1, -1, -1, -1, -1, 3, -1, -1, -1, -1, -1, 4},
    // user accounts: view, new, delete, disable and enable, password
    // change, change rights or reset the password
    {0, 1, -1, -1, -1, -1, -1, -1, -1, 4, -1, 2, 2, 3, 2, -1},
};
}  // namespace kindcat

constexpr int OperationRight(TRightMap family, uint8_t operationCode)
{
    return operationCode > 15 ? -1 : kindcat::kOperationRights[int(family)][operationCode];
}

// The table a kind's elements answer from; false: the kind's elements ask
// no numbered operation rights (reports, groups of no element).
constexpr bool KindRightMap(const TKindRow& row, TRightMap& family)
{
    const bool basic = row.Rights == TRightNames::Basic5 || row.Rights == TRightNames::Basic6;
    if (row.Key == TKind::UserAccounts) {
        family = TRightMap::UserAccount;
    } else if (row.Rights == TRightNames::Voucher) {
        family = TRightMap::Voucher;
    } else if (basic) {
        family = TRightMap::BasicData;
    }
    return row.Key == TKind::UserAccounts || row.Rights == TRightNames::Voucher || basic;
}

// The number of right groups, and the row of each slot of the stored text.
inline constexpr int kRightGroupCount = kindcat::countGroups();
constexpr const TKindRow& KindRowOfRightSlot(int slot)
{
    for (const TKindRow& row : kindcat::kRows)
        if (row.RightSlot == slot) return row;
    return kindcat::kRows[0];
}

constexpr bool rightSlotsDense()
{
    for (int s = 0; s < kRightGroupCount; ++s) {
        int n = 0;
        for (const TKindRow& row : kindcat::kRows) n += row.RightSlot == s;
        if (n != 1) return false;
    }
    return true;
}
static_assert(rightSlotsDense(), "every right slot is taken by exactly one row");
