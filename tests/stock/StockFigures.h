#pragma once

// A book with two store rooms, two wares and a fixed set of movements whose
// stock is worked out by hand:
//   spark plug (HS-01, cost 5): default room in 10, out 3, counted 5 (-2);
//                               north room in 4                -> 5 / 4, 9
//   oil filter (JL-02, cost 20): north room opening stock 7; default room
//                               in 1 and out 1                 -> 0 / 7, 7
// The inbound rows are written by the book's journal-row routine (the one
// the vouchers post through), the outbound rows as the outbound vouchers
// write them, the count through the stock count's own statement.

#include "ZelvoKinds.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "data/DBCollection.h"
#include "product/ProductBookFixture.h"
#include "product/StockJournal.h"
#include "stock/StockCount.h"
#include "vouchers/goods/MovementKinds.h"

namespace stockfixture {

inline const TGUID kDefaultRoom = TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}");
inline const TGUID kNorthRoom = TGUID::literal("{C1000000-0000-4000-8000-00000000000B}");
inline const TGUID kPlug = TGUID::literal("{C2000000-0000-4000-8000-000000000001}");
inline const TGUID kFilter = TGUID::literal("{C2000000-0000-4000-8000-000000000002}");
inline const TGUID kProvider = TGUID::literal("{C3000000-0000-4000-8000-000000000001}");
inline const TGUID kInVoucher = TGUID::literal("{C4000000-0000-4000-8000-000000000001}");
inline const TGUID kOutVoucher = TGUID::literal("{C4000000-0000-4000-8000-000000000002}");
inline const TGUID kInKind = TGUID::literal("{C6C32A03-EA36-4382-A774-CB1975CA4CED}");
inline const TGUID kOutKind = TGUID::literal("{3E165566-9713-429F-A1A0-CC6BB7FDC105}");

// The product book with every kind registered, logged in anew.
class KindsBook : public ProductBook {
protected:
    void SetUp() override
    {
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterZelvoKinds();
        // The stock node is among the book's objects from the next log-in.
        ASSERT_EQ(book->Logout(), 0);
        ASSERT_EQ(book->Login(user.get(), window.get()), 0);
        zelvo = query<IZelvoAccountBookElement>(book);
    }

    void exec(const QString& sql) { ASSERT_EQ(conn->Execute(sql), S_OK) << sql.toStdString(); }
    QString g(const TGUID& id) { return conn->GuidToSQL(id); }

    ComPtr<IZelvoAccountBookElement> zelvo;
};

class StockBook : public KindsBook {
protected:
    void SetUp() override
    {
        KindsBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        exec(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,StoreRoomName,SerialCode,Frequency) "
                                   "values (%s,%s,'北库','0002',-1);"),
                    {g(kNorthRoom), g(TGUID())}));
        exec(Format(QStringLiteral("insert into EWare(IID,PathIID,Frequency,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                                   "values (%s,%s,1,'HS-01','火花塞','只',5,9);"),
                    {g(kPlug), g(TGUID())}));
        exec(Format(QStringLiteral("insert into EWare(IID,PathIID,Frequency,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                                   "values (%s,%s,2,'JL-02','机油滤','个',20,30);"),
                    {g(kFilter), g(TGUID())}));
        using namespace movement;
        in(kFilter, kNorthRoom, 7, 20, kOpeningStock, EncodeDate(2026, 11, 1), kOpeningStock, kOpeningStock);
        in(kPlug, kDefaultRoom, 10, 5, kCreditPurchase, EncodeDate(2026, 11, 2));
        in(kPlug, kNorthRoom, 4, 6, kCashPurchase, EncodeDate(2026, 11, 3));
        in(kFilter, kDefaultRoom, 1, 20, kCreditPurchase, EncodeDate(2026, 11, 4));
        out(kPlug, kDefaultRoom, 3, 9, kCashSale, EncodeDate(2026, 11, 5));
        out(kFilter, kDefaultRoom, 1, 30, kCashSale, EncodeDate(2026, 11, 6));
        // Counted 5 where 7 are: a loss of 2, dated after every voucher.
        ComPtr<IWareElement> plug = zelvo->GetWare(kPlug);
        ASSERT_TRUE(plug);
        ASSERT_EQ(conn->ExecuteTrans(AdjustStockSQL(plug.get(), book.get(), kDefaultRoom, Currency::fromInt(5))), S_OK);
    }

    TWareIORec rec(const TGUID& ware, const TGUID& room, double amount, double price, const TGUID& kind,
                   TDateTime date)
    {
        TWareIORec r;
        r.WareIID = ware;
        r.StoreRoomIID = room;
        r.Amount = Currency::fromDouble(amount);
        r.PerPrice = Currency::fromDouble(price);
        r.CatalogIID = kind;
        r.VrDate = date;
        r.OrganIID = kProvider;
        r.OrganType = 2;
        r.VSN = QStringLiteral("V-") + QString::number(date.value, 'f', 0);
        return r;
    }
    void in(const TGUID& ware, const TGUID& room, double amount, double price, const TGUID& kind, TDateTime date,
            const TGUID& voucher = kInVoucher, const TGUID& voucherKind = kInKind)
    {
        TWareIORec r = rec(ware, room, amount, price, kind, date);
        r.VIID = voucher;
        r.VTypeIID = voucherKind;
        QString sql;
        zelvo->GetWareInRowSQL(r, sql);
        exec(sql);
    }
    void out(const TGUID& ware, const TGUID& room, double amount, double price, const TGUID& kind, TDateTime date)
    {
        TWareIORec r = rec(ware, room, amount, price, kind, date);
        r.VIID = kOutVoucher;
        r.VTypeIID = kOutKind;
        exec(WareIORowSQL(conn.get(), QLatin1String(kWareOutTable), r));
    }

    // The month of ym closed at `at`, as the closing wizard writes it.
    ComPtr<IPeriodElement> closePeriod(TDateTime ym, TDateTime at)
    {
        const TGUID id = TGUID::create();
        const QStringList batch{
            Format(QStringLiteral("Exec   dbo.Pro_Build_Period @PeriodIID=%0:s, @YM=%1:s"),
                   {g(id), conn->StrToSQL(FormatDateTime(QStringLiteral("yyyy-mm-01"), ym))}),
            Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values (%s,'月结',%s,%s,'zhang');"),
                   {g(id), conn->DateTimeToSQL(ym), conn->DateTimeToSQL(at)})};
        EXPECT_EQ(conn->ExecuteTrans(conn->JoinSQL(batch)), S_OK);
        return zelvo->GetPeriod(id);
    }
};

// The text of a cell as the list shows it.
inline QString cell(IPriorityListItem* row, int column)
{
    const Variant v = row->GetColumnValue(column);
    if (v.isNull() || v.isEmpty()) return QString();
    return v.toString();
}

// The rows of a list read anew (the read must succeed).
inline QList<ComPtr<IPriorityListItem>> rowsOf(IInterface* list)
{
    QList<ComPtr<IPriorityListItem>> rows;
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(list);
    EXPECT_TRUE(sync);
    if (!sync) return rows;
    EXPECT_EQ(sync->Synchronize(0, nullptr), 0);
    ComPtr<IInterfaceList> items;
    if (auto* db = dynamic_cast<TDBListElement*>(list)) items = db->GetItems();
    else if (ComPtr<ICollection> c = query<ICollection>(list)) items = c->GetItems();
    for (int i = 0; items && i < items->Count(); ++i) rows << query<IPriorityListItem>(items->Get(i));
    return rows;
}

// One column's texts, row by row.
inline QStringList column(const QList<ComPtr<IPriorityListItem>>& rows, int c)
{
    QStringList out;
    for (const auto& r : rows) out << cell(r.get(), c);
    return out;
}

}  // namespace stockfixture
