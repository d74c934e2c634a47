#include "basic/cust/CustFolder.h"

int TCustFolder::MoveHere(const QList<ComPtr<ICustElement>>& customers)
{
    QList<ComPtr<IInterface>> records;
    for (const ComPtr<ICustElement>& c : customers) records << ComPtr<IInterface>(c.get());
    return MoveRecordsHere(this, records, QStringLiteral("移动客户"));
}

int TCustFolder::SaveOrder(const QList<ComPtr<ICustElement>>& rowsInOrder)
{
    if (!MayEditRecords(static_cast<ISqlPathFolder*>(this), GetAccountBook().get(), QStringLiteral("设置数据默认顺序")))
        return 1;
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
