#include "basic/ware/WareFolder.h"

#include "data/opclass/RightsGate.h"

int TWareFolder::MoveHere(const QList<ComPtr<IInterface>>& records)
{
    QList<ComPtr<IInterface>> wares;
    for (const ComPtr<IInterface>& r : records)
        if (query<IWareElement>(r)) wares << r;
    return MoveRecordsHere(this, wares, QStringLiteral("移动配件"));
}

int TWareFolder::SaveOrder(const QList<ComPtr<IInterface>>& rowsInOrder)
{
    if (!MayEditRecords(static_cast<ISqlPathFolder*>(this), GetAccountBook().get(), QStringLiteral("设置数据默认顺序")))
        return 1;
    for (int i = 0; i < rowsInOrder.size(); ++i)
        if (auto* w = dynamic_cast<TWareElement*>(query<IWareElement>(rowsInOrder[i]).get()))
            if (const int r = w->SetFrequency(i); r != 0) return r;
    return 0;
}
