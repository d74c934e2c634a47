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
