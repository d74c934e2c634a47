/*
 * Gives tests of inbound vouchers a product book with wares, unsaved vouchers and short queries
 * for the results. A test adds wares, builds a voucher over them with fresh, saves it itself, and
 * then checks the rows, stock and status in the database or loads the voucher again with read. The
 * provider, room and number counter are shared by these helpers, so vouchers of one test land in
 * the same room.
 */
#pragma once

// Inbound vouchers of a fresh product book on both engines: wares the book
// finds, a voucher filled as the entry form fills it, and reading one back.

#include <gtest/gtest.h>

#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/GoodsStandIns.h"
#include "product/ProductBookFixture.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "support/CurrencyText.h"
#include "vouchers/GoodsLines.h"



class InStoreRoom : public ProductBook {
protected:
    TGUID addWare(const QString& serial)
    {
        // The returned ID is used for the EWare row below as well, so both records describe the
        // same ware.
        const TGUID id = addTestWare({serial, QStringLiteral("件") + serial, QStringLiteral("个"), QString(), QString(),
                                      {}, {}, {}, {}, {}});
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,WareName) values (%s,%s,%s);"),
                                       {conn->GuidToSQL(id), conn->StrToSQL(serial), conn->StrToSQL(serial)})),
                  S_OK);
        return id;
    }
    // A new voucher of the lines, filled as the entry form fills it.
    ComPtr<TInStoreRoomElement> fresh(const QList<Line>& lines, int status)
    {
        // Only fills the element; nothing is stored until the caller saves it.
        ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
        v->SetAccountBook(book.get());
        v->Reset();
        // The counter is raised before use and padded to two digits, so a test's first voucher is
        // 202608-01 and its second 202608-02.
        v->SetField(QStringLiteral("SN"), QStringLiteral("202608-%1").arg(++numbers, 2, 10, QLatin1Char('0')));
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 8, 3));
        v->SetField(QStringLiteral("Comments"), QStringLiteral("到货 O'Brien"));
        v->SetField(QStringLiteral("Status"), status);
        v->SetField(QStringLiteral("Provider_IID"), provider.toString());
        v->SetField(QStringLiteral("StoreRoomIID"), room.toString());
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("李四"));
        v->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
        v->SetField(QStringLiteral("WareSetXML"), linesXml(lines));
        Currency total;
        // Lines of 2 at 5 and 3 at 4 give 10 + 12 = 22. Both amount fields get this total, so the
        // voucher carries no discount.
        for (const Line& l : lines) total += cur(l.quantity) * cur(l.price);
        v->SetField(QStringLiteral("WareAmount"), total);
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), total);
        v->SetField(QStringLiteral("WaresetLineCnt"), int(lines.size()));
        return v;
    }
    ComPtr<TInStoreRoomElement> read(const TGUID& id)
    {
        ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
        // The ID must be set before synchronizing, since it tells the element which voucher to
        // load.
        v->SetID(id);
        v->SetAccountBook(book.get());
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        return v;
    }
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }
    int rows(const TGUID& voucher)
    {
        return count("select Count(1) From RWareIn where VIID=" + conn->GuidToSQL(voucher));
    }
    // The ware's stock in the voucher's room, as the stock views show it.
    Currency stockOf(const TGUID& ware)
    {
        // Coalesce turns the missing sum of a ware without stock rows into 0.
        return Currency::fromDouble(
            conn->QueryValue(Format(QStringLiteral("select coalesce(Sum(Amount),0) From R_WareStorageByStoreRoom where WareIID=%s and StoreRoomIID=%s"),
                                    {conn->GuidToSQL(ware), conn->GuidToSQL(room)}))
                .toDouble());
    }
    int status(const TGUID& voucher)
    {
        return count("select Status From V_InStoreRoom where IID=" + conn->GuidToSQL(voucher));
    }

    Registrations registrations;
    // Random IDs, new for each test because the framework builds a new fixture object every time;
    // the counter restarts at 0 for the same reason.
    TGUID provider = TGUID::create();
    TGUID room = TGUID::create();
    int numbers = 0;
};

