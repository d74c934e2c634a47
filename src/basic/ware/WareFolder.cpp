/*
 * Narrows lists of generic records to wares and hands them to the shared record helpers, with a
 * non-ware passed on as null when saving the order so that later rows keep their numbers.
 */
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
    QList<TBasicElement*> rows;
    for (const ComPtr<IInterface>& r : rowsInOrder) rows << dynamic_cast<TWareElement*>(query<IWareElement>(r).get());
    return SaveRecordOrder(static_cast<ISqlPathFolder*>(this), GetAccountBook().get(), Kind(), rows);
}
