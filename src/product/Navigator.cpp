#include "product/Navigator.h"

#include "app/ViewResolver.h"

namespace {

TGUID id(const char* text) { return StringToGUID(QString::fromLatin1(text)); }

TNavChild manager(const char* kind, bool rightCondition = false, std::vector<TGUID> standIns = {})
{
    return {TNavChild::Manager, id(kind), -1, rightCondition, std::move(standIns)};
}
TNavChild group(int spec) { return {TNavChild::Group, TGUID(), spec, false}; }
TNavChild merged(int spec) { return {TNavChild::Merged, NavigatorMerges()[size_t(spec)].ID, spec, false}; }

const QString kGroupDescription = QStringLiteral("包括：\r\n");
const TGUID kSectionKind = TGUID::literal("{894FF084-1ADB-4C37-A451-0D005675AE80}");

enum { Root, Vouchers, Sale, Service, Move, Order, Money, BaseInfo, System };
enum { MergeIn, MergeOut, MergeMove };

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
    static const std::vector<TNavMergeSpec> merges{
        {"TInWareMutiManager", id("{C6C32A03-EA36-4382-A774-CB1975CA4CED}"), QStringLiteral("配件入库单"),
         id("{C75B43F3-FC37-4236-82E1-2C870689C24E}")},
        {"TOutWareMutiManager", id("{3E165566-9713-429F-A1A0-CC6BB7FDC105}"), QStringLiteral("配件出库单"),
         id("{01233F0F-95B5-44F0-A866-22AFDA3A0645}")},
        {"TMoveWareMutiManager", id("{B1A89666-FB75-4804-A405-1D70A556A902}"), QStringLiteral("配件调拨单"),
         id("{9CB68963-67E3-417C-B6EE-47AF59DAF47C}")},
    };
    return merges;
}

const std::vector<TNavGroupSpec>& NavigatorGroups()
{
    static const std::vector<TNavGroupSpec> groups{
        {"TRootTreeNode", id("{7E0C48DD-125C-421F-8A4F-5E024AD2DAA6}"), QStringLiteral("我的办公室"),
         QStringLiteral("我的办公室"), false,
         {group(Vouchers), manager("{3514F114-7D24-46D9-A186-A7BEE8AD87D7}"),
          manager("{9DE2F942-884A-4E94-8F48-1894F10FEFBB}"), manager("{913857D6-C1DF-48CF-B657-28C5D2852135}"),
          manager("{458C9069-BF3E-483B-A596-6C7826142D47}"), group(BaseInfo),
          manager("{D4D86409-889D-4272-AB7D-59ADDC6DF5D9}", true), group(System)}},
        {"TVrInfTreeNode", kSectionKind, QStringLiteral("凭证管理"), kGroupDescription, true,
         {group(Sale), group(Service), group(Move), group(Order), group(Money)}},
        {"TSaleTreeNode", kSectionKind, QStringLiteral("销售管理"), kGroupDescription, false,
         {manager("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}"), merged(MergeOut),
          manager("{6DDD594E-7828-47B4-9318-B427B2A308F8}"), manager("{205CBD5F-4C04-4251-B31B-CB6FEBBFC121}")}},
        {"TSRVTreeNode", kSectionKind, QStringLiteral("维修管理"), kGroupDescription, false,
         {manager("{9AE91A2E-2970-4288-BD7D-2D85DF901EA9}"), manager("{6C3FDAE1-7153-4191-A5AF-67C90B1399FE}"),
          manager("{6C3F81C0-E8A8-4AD5-AE27-3FB6E86AD046}"), manager("{178A9386-F70C-4749-B332-63945CD5D1D4}")}},
        {"TMoveTreeNode", kSectionKind, QStringLiteral("调拨管理"), kGroupDescription, false, {merged(MergeMove)}},
        {"TOrderTreeNode", kSectionKind, QStringLiteral("进货管理"), kGroupDescription, false,
         {manager("{C172A9BC-9B4C-44CE-9423-3C9DCF3B5B5A}"), merged(MergeIn),
          manager("{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}"), manager("{570AF632-963E-4217-A1B4-CFE843BFB0A1}")}},
        {"TMoneyTreeNode", kSectionKind, QStringLiteral("资金管理"), kGroupDescription, false,
         {manager("{C95B2E89-5EA4-4991-9D31-9112DD31B182}")}},
        {"TBaseInfTreeNode", id("{A9903E5A-5CDF-4DE3-B7FB-A250774C1DED}"), QStringLiteral("基本信息"),
         QStringLiteral("基本信息\r") + QChar(0x0001), false,
         // Until the product catalogue and the organisation tree are there,
         // the wares, customers and providers they hold show on their own.
         {manager("{C5AB6D62-EE1D-4307-9680-9D27565DF079}", false, {id("{406664D3-0A68-4747-8341-D719F84F29E9}")}),
          manager("{77D4909E-0863-4984-8969-93DECF06028D}", false,
                  {id("{081F642D-04CA-4E88-B823-EB12575174E5}"), id("{21FAD026-D034-4604-A3A7-E3E6001BAD34}")}),
          manager("{382CCAA6-D4A1-46B7-8D37-7CB68F07860D}", true),
          manager("{5F174869-4891-48DE-BFF9-D505D6EC8EF7}", true),
          manager("{71BC63AD-E287-448D-B45B-74E0BDCD23B1}", true)}},
        {"TSysTreeNode", id("{1CFB0880-15D0-4056-8769-F01FD3E136D2}"), QStringLiteral("系统管理"), kGroupDescription,
         false, {manager("{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}"), manager("{F1514A57-A4A9-4F90-949F-5D050C4092D8}")}},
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
            if (child.RightCondition && !(user && user->HasAnyRight(child.ID))) break;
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
    // Each stock voucher's manager answers the folders part with its drafts
    // list; a kind the book has not registered is left out.
    static const char* const kPairs[][2] = {
        {"{C6C32A03-EA36-4382-A774-CB1975CA4CED}", "{82A49161-6C6A-47FE-82E4-571C5A40CD8D}"},
        {"{3E165566-9713-429F-A1A0-CC6BB7FDC105}", "{68402D0B-475F-4457-872A-1D175E41B66D}"},
        {"{B1A89666-FB75-4804-A405-1D70A556A902}", "{40874446-9B1B-4763-87DE-708034EB8555}"},
    };
    ComPtr<IInterfaceList> children = GetItems();
    children->Clear();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    if (!book) return 0;
    for (const auto& pair : kPairs) {
        const QString path = QStringLiteral("%1.folders[%2]").arg(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        ComPtr<IInterface> found = book->ResolvePath(path);
        if (found && NavigatorMayShow(book.get(), found.get())) children->Add(found.get());
    }
    return 0;
}

TGUID TDraftManager::GetTypeIID() { return id("{BD04CF58-376B-45B0-96C8-A1D1414B4E9B}"); }
