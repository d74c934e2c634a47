#include "product/Navigator.h"

#include "app/ViewResolver.h"
#include "interfaces/UserRights.h"

namespace {

TGUID id(const char* text) { return StringToGUID(QString::fromLatin1(text)); }

TNavChild manager(::TKind kind, bool rightCondition = false, std::vector<::TKind> standIns = {})
{
    std::vector<TGUID> ids;
    for (::TKind standIn : standIns) ids.push_back(KindID(standIn));
    return {TNavChild::Manager, KindID(kind), -1, rightCondition, std::move(ids)};
}
TNavChild group(int spec) { return {TNavChild::Group, TGUID(), spec, false}; }

const QString kGroupDescription = QStringLiteral("包括：\r\n");
const TGUID kSectionKind = TGUID::literal("{894FF084-1ADB-4C37-A451-0D005675AE80}");

enum { Root, Vouchers, Sale, Service, Move, Order, Money, BaseInfo, System };
// The merged nodes by their kind.
int mergeOf(::TKind kind)
{
    const std::vector<TNavMergeSpec>& merges = NavigatorMerges();
    for (size_t i = 0; i < merges.size(); ++i)
        if (merges[i].ID == KindID(kind)) return int(i);
    return -1;
}
TNavChild merged(::TKind kind) { return {TNavChild::Merged, KindID(kind), mergeOf(kind), false}; }

// Adds the element the book holds under kind when the user may see it; a
// kind the book does not hold brings its stand-ins instead.
void addResolved(ISqlAccountBookElement* book, IInterfaceList* children, const TGUID& kind,
                 const std::vector<TGUID>& standIns = {})
{
    ComPtr<IInterface> found = book->ResolvePath(kind.toString().toUpper());
    if (!found)
        for (const TGUID& standIn : standIns) addResolved(book, children, standIn);
    if (found && NavigatorMayShow(book, found.get())) children->Add(found.get());
}

template <class Node>
void addLoaded(ISqlAccountBookElement* book, IInterfaceList* children, Node* node)
{
    ComPtr<IInterface> keep(static_cast<ISimpleFolder*>(node));
    node->SetAccountBook(book);
    node->Load();
    if (node->GetItems()->Count() > 0) children->Add(keep.get());
}

// A leaf in the tree: its lists show on its own page.
bool refusesFolderFace(const TGUID& iid, void** out, HRESULT& result)
{
    if (iid != ISimpleFolder::IID) return false;
    if (out) *out = nullptr;
    result = E_NOINTERFACE;
    return true;
}

}  // namespace

const std::vector<TNavMergeSpec>& NavigatorMerges()
{
    // Every goods-voucher kind with a goods-lines manager, in catalogue order.
    static const std::vector<TNavMergeSpec> merges = [] {
        std::vector<TNavMergeSpec> list;
        for (const TKindRow& row : KindRows())
            if (row.MergedClass)
                list.push_back({row.MergedClass, row.ID, QString::fromUtf8(row.Caption), KindID(row.Lines)});
        return list;
    }();
    return merges;
}

const std::vector<TNavGroupSpec>& NavigatorGroups()
{
    static const std::vector<TNavGroupSpec> groups{
        {"TRootTreeNode", id("{7E0C48DD-125C-421F-8A4F-5E024AD2DAA6}"), QStringLiteral("我的办公室"),
         QStringLiteral("我的办公室"), false,
         {group(Vouchers), manager(::TKind::Drafts),
          manager(::TKind::Stock), manager(::TKind::Receivables),
          manager(::TKind::Periods), group(BaseInfo),
          manager(::TKind::LinkMen, true), group(System)}},
        {"TVrInfTreeNode", kSectionKind, QStringLiteral("凭证管理"), kGroupDescription, true,
         {group(Sale), group(Service), group(Move), group(Order), group(Money)}},
        {"TSaleTreeNode", kSectionKind, QStringLiteral("销售管理"), kGroupDescription, false,
         {manager(::TKind::Quotations), merged(::TKind::Outbound),
          manager(::TKind::Receipts), manager(::TKind::IssuedInvoices)}},
        {"TSRVTreeNode", kSectionKind, QStringLiteral("维修管理"), kGroupDescription, false,
         {manager(::TKind::HostInCards), manager(::TKind::Assignments),
          manager(::TKind::Settlements), manager(::TKind::ServiceReceipts)}},
        {"TMoveTreeNode", kSectionKind, QStringLiteral("调拨管理"), kGroupDescription, false, {merged(::TKind::Transfers)}},
        {"TOrderTreeNode", kSectionKind, QStringLiteral("进货管理"), kGroupDescription, false,
         {manager(::TKind::Orders), merged(::TKind::Inbound),
          manager(::TKind::Payments), manager(::TKind::ReceivedInvoices)}},
        {"TMoneyTreeNode", kSectionKind, QStringLiteral("资金管理"), kGroupDescription, false,
         {manager(::TKind::MoneyVouchers)}},
        {"TBaseInfTreeNode", id("{A9903E5A-5CDF-4DE3-B7FB-A250774C1DED}"), QStringLiteral("基本信息"),
         QStringLiteral("基本信息\r") + QChar(0x0001), false,
         // Until the product catalogue and the organisation tree are there,
         // the wares, customers and providers they hold show on their own.
         {manager(::TKind::Products, false, {::TKind::Wares}),
          manager(::TKind::Organs, false, {::TKind::Customers, ::TKind::Providers}),
          manager(::TKind::StoreRooms, true),
          manager(::TKind::CapitalAccounts, true),
          manager(::TKind::AccountHeadings, true)}},
        {"TSysTreeNode", id("{1CFB0880-15D0-4056-8769-F01FD3E136D2}"), QStringLiteral("系统管理"), kGroupDescription,
         false, {manager(::TKind::UserAccounts), manager(::TKind::LoginLog)}},
    };
    return groups;
}

bool NavigatorMayShow(ISqlAccountBookElement* book, IInterface* element) { return MayView(book, element); }

// --- TNavTreeNode -------------------------------------------------------------

TNavTreeNode::TNavTreeNode(int spec) : m_spec(spec)
{
    if (spec == Root) SetID(kNavigatorRootID);
}

HRESULT TNavTreeNode::LocalQuery(const TGUID& iid, void** out)
{
    if (iid == IExpandFolder::IID && !NavigatorGroups()[size_t(m_spec)].Expand) {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    return Implements::LocalQuery(iid, out);
}

int TNavTreeNode::LoadData()
{
    ComPtr<IInterfaceList> children = GetItems();
    children->Clear();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    if (!book) return 0;
    ComPtr<IAccountElement> user = book->GetCurrentUser();
    for (const TNavChild& child : NavigatorGroups()[size_t(m_spec)].Children) {
        switch (child.Kind) {
        case TNavChild::Manager:
            if (child.RightCondition && !UserMayAny(user, child.ID)) break;
            addResolved(book.get(), children.get(), child.ID, child.StandIns);
            break;
        case TNavChild::Group:
            addLoaded(book.get(), children.get(), new TNavTreeNode(child.Spec));
            break;
        case TNavChild::Merged: {
            ComPtr<IInterface> stands = book->ResolvePath(child.ID.toString().toUpper());
            if (!stands || !NavigatorMayShow(book.get(), stands.get())) break;
            auto* node = new TNavMergedManager(child.Spec);
            ComPtr<IInterface> keep(static_cast<ISyntax*>(node));
            node->SetAccountBook(book.get());
            node->Load();
            children->Add(keep.get());
            break;
        }
        }
    }
    return 0;
}

TGUID TNavTreeNode::GetTypeIID() { return NavigatorGroups()[size_t(m_spec)].TypeIID; }
QString TNavTreeNode::GetCaption() { return NavigatorGroups()[size_t(m_spec)].Caption; }
QString TNavTreeNode::GetDescription() { return NavigatorGroups()[size_t(m_spec)].Description; }

ComPtr<IInterface> CreateNavigatorRoot()
{
    return ComPtr<IInterface>(static_cast<ISimpleFolder*>(new TNavTreeNode(Root)));
}

// --- TNavMergedManager --------------------------------------------------------

TNavMergedManager::TNavMergedManager(int spec) : m_spec(spec) { SetID(NavigatorMerges()[size_t(spec)].ID); }

HRESULT TNavMergedManager::LocalQuery(const TGUID& iid, void** out)
{
    HRESULT refused;
    if (refusesFolderFace(iid, out, refused)) return refused;
    return TMutiVrManager::LocalQuery(iid, out);
}

int TNavMergedManager::LoadData()
{
    ComPtr<IInterfaceList> children = GetItems();
    children->Clear();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    if (!book) return 0;
    const TNavMergeSpec& spec = NavigatorMerges()[size_t(m_spec)];
    addResolved(book.get(), children.get(), spec.ID);
    addResolved(book.get(), children.get(), spec.Rows);
    return 0;
}

QString TNavMergedManager::GetCaption() { return NavigatorMerges()[size_t(m_spec)].Caption; }

// --- TDraftManager ------------------------------------------------------------

TDraftManager::TDraftManager() { SetID(kDraftManagerID); }

HRESULT TDraftManager::LocalQuery(const TGUID& iid, void** out)
{
    HRESULT refused;
    if (refusesFolderFace(iid, out, refused)) return refused;
    return TDBSimpleFolder::LocalQuery(iid, out);
}

int TDraftManager::LoadData()
{
    // Each goods voucher's manager answers the folders part with its drafts
    // list; a kind still to come is left out.
    ComPtr<IInterfaceList> children = GetItems();
    children->Clear();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    if (!book) return 0;
    for (const TKindRow& row : KindRows()) {
        if (row.DraftsFolder.isNull() || !row.Built) continue;
        const QString path = QStringLiteral("%1.folders[%2]").arg(row.ID.toString(), row.DraftsFolder.toString());
        ComPtr<IInterface> found = book->ResolvePath(path);
        if (found && NavigatorMayShow(book.get(), found.get())) children->Add(found.get());
    }
    return 0;
}

TGUID TDraftManager::GetTypeIID() { return id("{BD04CF58-376B-45B0-96C8-A1D1414B4E9B}"); }
