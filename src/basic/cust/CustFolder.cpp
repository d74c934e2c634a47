#include "basic/cust/CustFolder.h"

#include "core/Format.h"
#include "core/InterfaceList.h"
#include "interfaces/DataInterfaces.h"
#include "data/opclass/PathFolderOP.h"
#include "data/opclass/RightsGate.h"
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

int TCustFolder::SaveShownOrder()
{
    ComPtr<ICellSet> set = query<ICellSet>(static_cast<ISqlPathFolder*>(this));
    ComPtr<IInterfaceList> rows = set ? set->GetItems() : nullptr;
    QList<ComPtr<ICustElement>> order;
    for (int i = 0; rows && i < rows->Count(); ++i)
        if (ComPtr<ICustElement> c = query<ICustElement>(rows->Get(i))) order << c;
    return SaveOrder(order);
}

int TCustFolder::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    if (const int r = TZelvoDBPathFolder::GetMenuItems(items, kind, onChange); r != 0) return r;
    if (kind == IPrintAble::IID) return 0;
    ComPtr<IInterface> self(Identity());
    TCustFolder* me = this;
    TMenuItem order;
    order.Caption = QStringLiteral("保存当前目录顺序(&Q)");
    order.OnClick = [self, me, onChange](TMenuItem&) {
        if (me->SaveShownOrder() == 0 && onChange) onChange();
    };
    items << TMenuItem::separator() << order;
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
