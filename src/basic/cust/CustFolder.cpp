/*
 * Hands the customer folder's move and order commands to the engine's shared record functions,
 * converting each customer list to the type they take.
 */
#include "basic/cust/CustFolder.h"

int TCustFolder::MoveHere(const QList<ComPtr<ICustElement>>& customers)
{
    QList<ComPtr<IInterface>> records;
    for (const ComPtr<ICustElement>& c : customers) records << ComPtr<IInterface>(c.get());
    return MoveRecordsHere(this, records, QStringLiteral("移动客户"));
}

int TCustFolder::SaveOrder(const QList<ComPtr<ICustElement>>& rowsInOrder)
{
    // Borrowed pointers; rowsInOrder keeps the objects alive.
    QList<TBasicElement*> rows;
    for (const ComPtr<ICustElement>& c : rowsInOrder) rows << dynamic_cast<TCustElement*>(c.get());
    return SaveRecordOrder(static_cast<ISqlPathFolder*>(this), GetAccountBook().get(), Kind(), rows);
}
