/*
 * Builds the navigator tree of an account book from two tables made once: the sections with their
 * ordered children, and the merged voucher pages. A node finds its texts and children through an
 * index into its table, so the section order must match TNavNode. Loading a section walks its
 * children, asks the book to resolve their kinds and drops what the current user may not see.
 * Nested sections are built and loaded on the way down and left out when they end up empty. The
 * drafts folder walks the kind catalogue instead and resolves a subfolder of the voucher managers
 * it finds there.
 */
#include "product/Navigator.h"

#include <algorithm>
#include <iterator>

#include "app/ViewResolver.h"
#include "core/Format.h"
#include "interfaces/UserRights.h"

namespace {

TGUID id(const char* text) { return StringToGUID(QString::fromLatin1(text)); }

// A kind's own node; the kinds that stand in for it while the book does not
// hold it come along.
TNavChild manager(const TKindRow& row)
{
    std::vector<TGUID> ids;
    for (const TKindRow& standIn : KindRows())
        if (standIn.StandsInFor == row.Key) ids.push_back(standIn.ID);
    return {TNavChild::Manager, row.ID, -1, row.NavNeedsRight, std::move(ids)};
}
TNavChild group(int spec) { return {TNavChild::Group, TGUID(), spec, false}; }

const QString kGroupDescription = QStringLiteral("包括：\r\n");
// The voucher section and the five sections inside it share this type, so the type alone cannot
// tell them apart; their index does.
const TGUID kSectionKind = TGUID::literal("{894FF084-1ADB-4C37-A451-0D005675AE80}");

// The merged nodes by their kind.
int mergeOf(::TKind kind)
{
    const std::vector<TNavMergeSpec>& merges = NavigatorMerges();
    for (size_t i = 0; i < merges.size(); ++i)
        if (merges[i].ID == KindID(kind)) return int(i);
    // Not usable as an index. merged() is called for rows with MergedClass set, the same test that
    // fills NavigatorMerges().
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
    // Holds the new node while it is bound and loaded. The book must be set before Load(), since
    // LoadData() without one leaves the list empty; a section left empty is not added and goes
    // with this reference.
    ComPtr<IInterface> keep(static_cast<ISimpleFolder*>(node));
    node->SetAccountBook(book);
    node->Load();
    if (node->GetItems()->Count() > 0) children->Add(keep.get());
}

// A leaf in the tree: its lists show on its own page.
bool refusesFolderFace(const TGUID& iid, void** out, HRESULT& result)
{
    // On false, result stays unset and the caller must go on to its base class; on true, result
    // holds the refusal to return.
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
        // MergedClass alone decides which kinds are merged. The list is built at the first call
        // and constant afterwards, so an index from mergeOf() stays valid.
        for (const TKindRow& row : KindRows())
            if (row.MergedClass)
                list.push_back({row.MergedClass, row.ID, QString::fromUtf8(row.Caption), KindID(row.Lines)});
        return list;
    }();
    return merges;
}

const std::vector<TNavGroupSpec>& NavigatorGroups()
{
    using N = TNavNode;
    // The sections in the order of TNavNode, with the sections they hold at
    // their places; the kinds take theirs from the kind catalogue.
    struct TSection {
        TNavGroupSpec Spec;
        std::vector<std::pair<int, N>> Groups;
    };
    static const std::vector<TNavGroupSpec> groups = [] {
        // A row's position is its identity: group() turns a TNavNode into this index, and a kind's
        // NavNode is compared with it below. A new section must stand at the place of its
        // enumerator.
        const TSection sections[] = {
            {{"TRootTreeNode",
              id("{7E0C48DD-125C-421F-8A4F-5E024AD2DAA6}"),
              QStringLiteral("我的办公室"),
              QStringLiteral("我的办公室"),
              false,
              {}},
             {{0, N::Vouchers}, {5, N::BaseInfo}, {7, N::System}}},
            {{"TVrInfTreeNode", kSectionKind, QStringLiteral("凭证管理"), kGroupDescription, true, {}},
             {{0, N::Sale}, {1, N::Service}, {2, N::Move}, {3, N::Order}, {4, N::Money}}},
            {{"TSaleTreeNode", kSectionKind, QStringLiteral("销售管理"), kGroupDescription, false, {}}, {}},
            {{"TSRVTreeNode", kSectionKind, QStringLiteral("维修管理"), kGroupDescription, false, {}}, {}},
            {{"TMoveTreeNode", kSectionKind, QStringLiteral("调拨管理"), kGroupDescription, false, {}}, {}},
            {{"TOrderTreeNode", kSectionKind, QStringLiteral("进货管理"), kGroupDescription, false, {}}, {}},
            {{"TMoneyTreeNode", kSectionKind, QStringLiteral("资金管理"), kGroupDescription, false, {}}, {}},
            // Until the product catalogue and the organisation tree are
            // there, the wares, customers and providers they hold show on
            // their own.
            {{"TBaseInfTreeNode",
              id("{A9903E5A-5CDF-4DE3-B7FB-A250774C1DED}"),
              QStringLiteral("基本信息"),
              QStringLiteral("基本信息\r") + QChar(0x0001),
              false,
              {}},
             {}},
            {{"TSysTreeNode",
              id("{1CFB0880-15D0-4056-8769-F01FD3E136D2}"),
              QStringLiteral("系统管理"),
              kGroupDescription,
              false,
              {}},
             {}},
        };
        std::vector<TNavGroupSpec> list;
        for (size_t i = 0; i < std::size(sections); ++i) {
            std::vector<std::pair<int, TNavChild>> placed;
            for (const auto& [slot, section] : sections[i].Groups) placed.push_back({slot, group(int(section))});
            for (const TKindRow& row : KindRows())
                if (size_t(row.NavNode) == i)
                    placed.push_back({row.NavSlot, row.MergedClass ? merged(row.Key) : manager(row)});
            // The sort must be stable: on equal slots, sections come before kinds, and kinds keep
            // catalogue order, as they were placed. In the root, with sections at 0, 5 and 7, a
            // kind at slot 5 lands after the base information section and before the system
            // section.
            std::stable_sort(placed.begin(), placed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            TNavGroupSpec spec = sections[i].Spec;
            for (auto& [slot, child] : placed) spec.Children.push_back(std::move(child));
            list.push_back(std::move(spec));
        }
        return list;
    }();
    return groups;
}

bool NavigatorMayShow(ISqlAccountBookElement* book, IInterface* element) { return MayView(book, element); }

// --- TNavTreeNode -------------------------------------------------------------

TNavTreeNode::TNavTreeNode(int spec) : m_spec(spec)
{
    // The root needs a fixed ID because it is registered among the book's top objects; other
    // sections keep the one they were made with.
    if (spec == int(TNavNode::Root)) SetID(kNavigatorRootID);
}

HRESULT TNavTreeNode::LocalQuery(const TGUID& iid, void** out)
{
    // The class implements IExpandFolder for every section, so those without Expand must refuse it
    // here, or the folder view would open them at once too.
    if (iid == IExpandFolder::IID && !NavigatorGroups()[size_t(m_spec)].Expand) {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    return Implements::LocalQuery(iid, out);
}

int TNavTreeNode::LoadData()
{
    ComPtr<IInterfaceList> children = GetItems();
    // Cleared before the book is checked, so a reload adds nothing twice and an unbound node shows
    // no stale children.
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
        case TNavChild::Group: {
            auto* section = new TNavTreeNode(child.Spec);
            // Must be set before the section loads, because loading hands the section's own path
            // on to the sections inside it.
            section->m_parentHref = GetHref();
            addLoaded(book.get(), children.get(), section);
            break;
        }
        case TNavChild::Merged: {
            // The voucher manager decides for the merged page: if the book lacks it or the user
            // may not see it, no page is made, even when its rows could be shown. The page is
            // later added without a check for being empty.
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

QString TNavTreeNode::GetHref()
{
    if (m_parentHref.isEmpty()) return TDBSimpleFolder::GetHref();
    // The path grows by one step per level: under a root with path R, section {A} gives
    // R.folders[{A}], and section {B} inside it gives R.folders[{A}].folders[{B}].
    return Format(QStringLiteral("%s.folders[%s]"), {m_parentHref, GetID().toString()});
}

ComPtr<IInterface> CreateNavigatorRoot()
{
    // The cast names the base to go through, as the node reaches IInterface by more than one
    // interface.
    return ComPtr<IInterface>(static_cast<ISimpleFolder*>(new TNavTreeNode(int(TNavNode::Root))));
}

// --- TNavMergedManager --------------------------------------------------------

TNavMergedManager::TNavMergedManager(int spec) : m_spec(spec) { SetID(NavigatorMerges()[size_t(spec)].ID); }

// Refuses ISimpleFolder although the class holds a list of children, so that the tree takes it for
// a leaf.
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
    // The voucher manager goes in before its rows. The two are resolved and checked separately, so
    // one can be missing while the other still shows.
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
        // A kind takes part when it names a drafts folder and is marked as built; the others are
        // not even asked for.
        if (row.DraftsFolder.isNull() || !row.Built) continue;
        const QString path = QStringLiteral("%1.folders[%2]").arg(row.ID.toString(), row.DraftsFolder.toString());
        ComPtr<IInterface> found = book->ResolvePath(path);
        // The check is made on the drafts folder itself, not on the voucher manager that leads to
        // it.
        if (found && NavigatorMayShow(book.get(), found.get())) children->Add(found.get());
    }
    return 0;
}

TGUID TDraftManager::GetTypeIID() { return id("{BD04CF58-376B-45B0-96C8-A1D1414B4E9B}"); }
