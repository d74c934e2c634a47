/*
 * Fills a navigator node with the top objects of a fixed list of kinds, resolved through the
 * account book and optionally filtered by the user's rights. Two organisation nodes differ in
 * their kinds and in that filter, and SelectOrgan runs the program's selection dialog under such a
 * node.
 */
#include "basic/KindsNode.h"

#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"
#include "interfaces/UserRights.h"
#include "product/GoodsInterfaces.h"

TKindsNode::TKindsNode(const TGUID& id, const QString& caption, QList<TKind> kinds, bool byRight)
    : m_caption(caption), m_kinds(std::move(kinds)), m_byRight(byRight)
{
    SetID(id);
}

int TKindsNode::LoadData()
{
    ComPtr<IInterfaceList> children = GetItems();
    // Clearing comes before the book is tested, so a reload does not double the children and a
    // node without a book ends up empty.
    children->Clear();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    if (!book) return 0;
    ComPtr<IAccountElement> user = m_byRight ? book->GetCurrentUser() : nullptr;
    for (TKind kind : m_kinds) {
        // user is null when byRight is off; the test of m_byRight comes first, so UserMayAny is
        // not called then.
        if (m_byRight && !UserMayAny(user, KindID(kind))) continue;
        if (ComPtr<IInterface> found = book->ResolvePath(KindID(kind).toString())) children->Add(found.get());
    }
    return 0;
}

TOrganWithStoreRoomManager::TOrganWithStoreRoomManager()
    : TKindsNode(KindID(TKind::OrgansWithStoreRooms), QStringLiteral("组织机构"),
                 {TKind::Departments, TKind::Providers, TKind::Customers, TKind::RefOrgans, TKind::StoreRooms})
{
}

TOrganManager::TOrganManager()
    : TKindsNode(KindID(TKind::Organs), QStringLiteral("组织机构"),
                 {TKind::Departments, TKind::Providers, TKind::Customers, TKind::RefOrgans}, true)
{
}

ComPtr<IInterface> SelectOrgan(ISqlAccountBookElement* book, TKind root, const QString& text)
{
    IProgram* program = Program();
    ComPtr<IInterface> node = book ? book->ResolvePath(KindID(root).toString()) : nullptr;
    if (!node || !program) return nullptr;
    // The node lists the organisation kinds once loaded.
    if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(node); sync && sync->IsSynchronized() == 0)
        sync->Synchronize(0, nullptr);
    // The pick is narrowed to IOrganElement, so choosing something else ends as null, just like
    // choosing nothing.
    ComPtr<IOrganElement> organ = query<IOrganElement>(program->SelectElement(node.get(), text));
    return organ ? ComPtr<IInterface>(organ) : nullptr;
}
