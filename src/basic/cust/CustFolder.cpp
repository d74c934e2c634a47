#include "basic/cust/CustFolder.h"

#include "core/Format.h"
#include "core/InterfaceList.h"
#include "interfaces/DataInterfaces.h"
#include "data/opclass/PathFolderOP.h"
#include "data/opclass/RightsGate.h"
#include "framework/opclass/CellsetOP.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"

QString TCustFolder::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {kCustKindIID.toString(), GetID().toString()});
}

ComPtr<TSpecificDBPathFolder> TCustFolder::NewFolder()
{
    return ComPtr<TSpecificDBPathFolder>(new TCustFolder(Kind()));
}

bool TCustFolder::mayEdit(const QString& operation)
{
    return MayEditRecords(static_cast<ISqlPathFolder*>(this), GetAccountBook().get(), operation);
}

namespace {

// The customers the data carries; empty when it carries anything else too.
QList<ComPtr<ICustElement>> draggedCustomers(const QMimeData* data)
{
    QList<ComPtr<ICustElement>> customers;
    ComPtr<IInterfaceList> list = InterfaceListFromMimeData(data);
    if (!list) return customers;
    for (int i = 0; i < list->Count(); ++i) {
        ComPtr<ICustElement> c = query<ICustElement>(list->Get(i));
        if (!c) return {};
        customers << c;
    }
    return customers;
}

}  // namespace

int TCustFolder::GetDropEffect(const QMimeData* data)
{
    if (draggedCustomers(data).isEmpty()) return DROPEFFECT_NONE;
    return HoldsRight(static_cast<ISqlPathFolder*>(this), GetAccountBook().get(), kOpEdit) ? DROPEFFECT_MOVE
                                                                                          : DROPEFFECT_NONE;
}

HRESULT TCustFolder::Drop(const QMimeData* data, int effect)
{
    if (effect != DROPEFFECT_MOVE) return E_FAIL;
    const QList<ComPtr<ICustElement>> customers = draggedCustomers(data);
    if (customers.isEmpty()) return E_FAIL;
    return MoveHere(customers) == 0 ? S_OK : E_FAIL;
}

int TCustFolder::MoveHere(const QList<ComPtr<ICustElement>>& customers)
{
    if (customers.isEmpty()) return 1;
    if (!mayEdit(QStringLiteral("移动客户"))) return 1;
    ComPtr<ISqlDataConn> conn = GetConnection();
    if (!conn) return E_FAIL;
    QStringList ids;
    for (const ComPtr<ICustElement>& c : customers) ids << conn->GuidToSQL(c->GetID());
    const int r = conn->ExecuteTrans(Format(QStringLiteral("update ECust set PathIID=%0:s   Where IID in (%1:s)"),
                                            {conn->GuidToSQL(GetID()), ids.join(QLatin1Char(','))}));
    if (r != 0) return r;
    ComPtr<IInterfaceList> moved = NewInterfaceList();
    for (const ComPtr<ICustElement>& c : customers) {
        // The folders that listed the customer let it go.
        if (ComPtr<IInnerELement> inner = query<IInnerELement>(c))
            if (ComPtr<IInterfaceList> parents = inner->GetParents()) {
                ComPtr<IInterfaceList> one = NewInterfaceList();
                one->Add(c.get());
                for (int i = parents->Count() - 1; i >= 0; --i)
                    if (ComPtr<IFolderChildCollection> list = query<IFolderChildCollection>(parents->Get(i)))
                        list->RemoveItems(one.get());
            }
        moved->Add(c.get());
    }
    if (ComPtr<IFolderChildCollection> documents = SqlPathFolderOp()->GetDocuments()) documents->AttachItems(moved.get());
    return 0;
}

int TCustFolder::SaveOrder(const QList<ComPtr<ICustElement>>& rowsInOrder)
{
    if (!mayEdit(QStringLiteral("设置数据默认顺序"))) return 1;
    const int count = int(rowsInOrder.size());
    for (int i = 0; i < count; ++i)
        if (TCustElement* c = dynamic_cast<TCustElement*>(rowsInOrder[i].get()))
            if (const int r = c->SetFrequency(count - i); r != 0) return r;
    return 0;
}

TCustManager::TCustManager()
{
    SetID(kCustKindIID);
    SetFolderName(QStringLiteral("客户"));
}

QString TCustManager::GetColumnCaption(int column)
{
    switch (column) {
    case 0: return QStringLiteral("名称");
    case 1: return QStringLiteral("类型");
    default: return QString();
    }
}

Variant TCustManager::GetColumnValue(int column)
{
    switch (column) {
    case 0: return GetCaption();
    case 1: return QStringLiteral("文件夹");
    default: return Variant();
    }
}
