#include "basic/KindsNode.h"

#include "interfaces/DataInterfaces.h"

TKindsNode::TKindsNode(const TGUID& id, const QString& caption, QList<TKind> kinds)
    : m_caption(caption), m_kinds(std::move(kinds))
{
    SetID(id);
}

int TKindsNode::LoadData()
{
    ComPtr<IInterfaceList> children = GetItems();
    children->Clear();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    if (!book) return 0;
    for (TKind kind : m_kinds)
        if (ComPtr<IInterface> found = book->ResolvePath(KindID(kind).toString())) children->Add(found.get());
    return 0;
}

TOrganWithStoreRoomManager::TOrganWithStoreRoomManager()
    : TKindsNode(KindID(TKind::OrgansWithStoreRooms), QStringLiteral("组织机构"),
                 {TKind::Departments, TKind::Providers, TKind::Customers, TKind::RefOrgans, TKind::StoreRooms})
{
}
