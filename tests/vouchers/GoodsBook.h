#pragma once

// What the goods-voucher tests of every kind do to a product book beside the
// voucher under test: wares the book's own queries find, goods received by a
// posted inbound voucher, the lines and totals an entry form writes, the stock
// a room holds, and the lists a kind's manager builds.

#include <gtest/gtest.h>

#include <QSet>

#include "core/Format.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "support/CurrencyText.h"
#include "vouchers/GoodsLines.h"

namespace goodsbook {

// A ware row by its serial code, nothing else filled in.
inline TGUID insertWare(ISqlDataConn* conn, const QString& serial, const TGUID& id = TGUID::create())
{
    EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,WareName) values (%s,%s,%s);"),
                                   {conn->GuidToSQL(id), conn->StrToSQL(serial), conn->StrToSQL(serial)})),
              S_OK);
    return id;
}

// The lines and the totals the entry form writes beside them.
inline void setLines(TGoodsVoucher* v, const QList<Line>& lines)
{
    Currency total, quantity;
    for (const Line& l : lines) {
        total += cur(l.quantity) * cur(l.price);
        quantity += cur(l.quantity);
    }
    v->SetField(QStringLiteral("WareSetXML"), linesXml(lines));
    v->SetField(QStringLiteral("WareAmount"), total);
    v->SetField(QStringLiteral("WareNumber"), quantity);
    v->SetField(QStringLiteral("WaresetLineCnt"), int(lines.size()));
}

// Goods received into the room by a posted inbound voucher numbered sn.
inline void receive(ISqlAccountBookElement* book, const TGUID& room, const QList<Line>& lines, const QString& sn)
{
    ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
    v->SetAccountBook(book);
    v->Reset();
    v->SetField(QStringLiteral("SN"), sn);
    v->SetField(QStringLiteral("Status"), kVoucherPosted);
    v->SetField(QStringLiteral("StoreRoomIID"), room.toString());
    v->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
    v->SetField(QStringLiteral("WareSetXML"), linesXml(lines));
    EXPECT_EQ(v->SqlOp()->Save(true), 0);
    v->SetAccountBook(nullptr);
}

// What the journal says the room holds of the ware.
inline Currency stock(ISqlDataConn* conn, const TGUID& ware, const TGUID& room)
{
    const QString where = Format(QStringLiteral("WareIID=%s and StoreRoomIID=%s"), {conn->GuidToSQL(ware), conn->GuidToSQL(room)});
    return Currency::fromDouble(conn->QueryValue(QStringLiteral("select (select coalesce(Sum(Amount),0) From RWareIn where %1) "
                                                                "- (select coalesce(Sum(Amount),0) From RWareOut where %1)")
                                                     .arg(where))
                                    .toDouble());
}

// The manager's lists, built as the navigator builds them.
inline QList<ComPtr<ISqlCollection>> folders(TGoodsVoucherManager* manager, ISqlAccountBookElement* book)
{
    manager->SetAccountBook(book);
    EXPECT_EQ(manager->BuildCollections(), 0);
    QList<ComPtr<ISqlCollection>> result;
    ComPtr<IInterfaceList> items = manager->GetItems();
    for (int i = 0; i < items->Count(); ++i) result << query<ISqlCollection>(items->Get(i));
    return result;
}

// The vouchers a list shows once read.
inline QSet<TGUID> rows(IInterface* list)
{
    EXPECT_EQ(query<ISynchronizationAble>(list)->Synchronize(0, nullptr), 0);
    QSet<TGUID> ids;
    ComPtr<IInterfaceList> items = query<ICollection>(list)->GetItems();
    for (int i = 0; i < items->Count(); ++i) ids << query<IUniqueObject>(items->Get(i))->GetID();
    return ids;
}

}  // namespace goodsbook
