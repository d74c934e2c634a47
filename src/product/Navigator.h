#pragma once

// The navigator tree of an account book: group nodes whose children are the
// book's registered managers, found by their kind GUIDs, kept only when the
// current user may see them; three merged voucher nodes; and the drafts
// folder. Nothing here is stored: every load asks the book again.

#include <vector>

#include "data/DBManagers.h"
#include "interfaces/KindCatalogue.h"

// A folder the folder view opens as soon as it has listed its children.
struct IExpandFolder : IInterface {
    ZELVO_INTERFACE(IInterface, "{2E8D51A4-7C93-4B0F-A6E2-93D14B5C7F08}");
};

inline constexpr TGUID kNavigatorRootID = KindID(TKind::NavigatorRoot);
inline constexpr TGUID kDraftManagerID = KindID(TKind::Drafts);

// One child entry of a node: a registered manager, a group node, or a merged
// voucher node.
struct TNavChild {
    enum TKind { Manager, Group, Merged } Kind;
    TGUID ID;               // the manager's kind GUID (Manager, Merged)
    int Spec = -1;          // the group's index in NavigatorGroups() (Group) or
                            // the merged node's in NavigatorMerges() (Merged)
    bool RightCondition = false;  // the user must hold some right of ID
    // Managers shown in its place while the book does not resolve ID (a
    // tree not built yet whose lists exist on their own).
    std::vector<TGUID> StandIns = {};
};

struct TNavGroupSpec {
    const char* ClassName;
    TGUID TypeIID;
    QString Caption;
    QString Description;
    bool Expand;  // opened at once in the folder view
    std::vector<TNavChild> Children;
};

struct TNavMergeSpec {
    const char* ClassName;
    TGUID ID;  // the voucher manager's kind GUID
    QString Caption;
    TGUID Rows;  // the manager of its stock-journal rows
};

// Index 0 is the root "我的办公室".
const std::vector<TNavGroupSpec>& NavigatorGroups();
const std::vector<TNavMergeSpec>& NavigatorMerges();

// Whether the book's current user may see a resolved element: nobody logged
// in sees nothing; an element that names its right group needs some right
// of it.
bool NavigatorMayShow(ISqlAccountBookElement* book, IInterface* element);

// One group node of the tree, driven by its spec.
class TNavTreeNode : public Implements<TDBSimpleFolder, IExpandFolder> {
public:
    explicit TNavTreeNode(int spec);
    ZELVO_CLASS(TNavTreeNode)
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    int LoadData() override;
    TGUID GetTypeIID() override;
    QString GetCaption() override;
    QString GetDescription() override;
    // The path from the root: a section's ID is new at each load and no top
    // object, so its ID alone names nothing a link could open.
    QString GetHref() override;
    int Spec() const { return m_spec; }

private:
    int m_spec;
    QString m_parentHref;  // empty for the root
};

// The navigator's root, registered among the book's top objects.
ComPtr<IInterface> CreateNavigatorRoot();

// A voucher manager and its stock-journal rows on one tabbed page; a leaf
// in the tree that carries the voucher manager's ID.
class TNavMergedManager : public TMutiVrManager {
public:
    explicit TNavMergedManager(int spec);
    HRESULT LocalQuery(const TGUID& iid, void** out) override;
    int LoadData() override;
    QString GetCaption() override;
    QString GetDescription() override { return GetCaption(); }

private:
    int m_spec;
};

// The drafts lists of the three stock vouchers, as one page of links.
class TDraftManager : public TDBSimpleFolder {
public:
    TDraftManager();
    ZELVO_CLASS(TDraftManager)
    HRESULT LocalQuery(const TGUID& iid, void** out) override;
    int LoadData() override;
    TGUID GetTypeIID() override;
    QString GetCaption() override { return QStringLiteral("凭证草稿"); }
    QString GetDescription() override { return GetCaption(); }
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/FOLDER.BMP"); }
};
