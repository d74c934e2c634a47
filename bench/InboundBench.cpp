// Posting 2,000 inbound vouchers of five lines each through the voucher's own
// operations, as the entry form's post does it (a month number drawn, the
// voucher saved at status 0: its row, its five stock-journal rows, its
// made-by log and the number check in one transaction), against a bare loop
// of one transaction per voucher with the same rows (1 voucher insert, 5
// journal inserts, 1 log insert) and the same durability: bare sqlite3 with
// the book's journal and synchronous settings, bare libpq taking the book's
// write lock. Aim: at most 2x on each engine.

#include <QCoreApplication>
#include <QTemporaryDir>



#include "GoodsBenchBook.h"
#include "data/ConnectionBuilders.h"
#include "data/SQLSVRADOConn.h"
#include "data/opclass/SQLVoucherOP.h"
#include "db/Engine.h"
#include "db/PostgresEngine.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace {

using namespace goodsbench;

struct InboundBook : Book {
    explicit InboundBook(bool postgres) : Book(postgres, QStringLiteral("inbound")) {}

    // One new inbound voucher, filled as the entry form fills it, posted as
    // its post button does: a draw of the month's number, then one save at
    // status 0.
    bool post()
    {
        ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
        v->SetAccountBook(book.get());
        v->Reset();
        QString sn;
        if (v->NewSN(sn) != S_OK) return false;
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 8, 3));
        v->SetField(QStringLiteral("Comments"), QStringLiteral("到货"));
        v->SetField(QStringLiteral("Provider_IID"), provider.toString());
        v->SetField(QStringLiteral("StoreRoomIID"), room.toString());
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("李四"));
        v->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
        v->SetField(QStringLiteral("WareSetXML"), lines.xml());
        const Currency total = *Currency::fromString(Lines::total());
        v->SetField(QStringLiteral("WareAmount"), total);
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), total);
        v->SetField(QStringLiteral("WaresetLineCnt"), kLines);
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        const bool ok = v->SqlOp()->Save(true) == S_OK;
        v->SetAccountBook(nullptr);
        return ok;
    }

    // The same rows written by hand: the voucher, its five journal rows and
    // its made-by log. The numbers are another month's, out of the way of the
    // operations' numbering.
    QByteArray bareSQL(int i) const
    {
        const QString id = TGUID::create().toString();
        const QString kind = InStoreRoomKind()->KindIID.toString();
        const QString catalog = movement::kCashPurchase.toString();
        const QString sn = QStringLiteral("BARE-%1").arg(i + 1);
        QString sql = QStringLiteral("insert into V_InStoreRoom(IID,Status,Comments,SN,VrDate,Provider_IID,StoreRoomIID,EmployeeName,"
                                     "WareSetXML,WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber,WaresetLineCnt,"
                                     "FirstPayed,CatalogIID) values ('%1',0,'到货','%2','2026-08-03 00:00:00.000','%3','%4','李四',"
                                     "'%5','',750.3,750.3,15,5,0,'%6');")
                          .arg(id, sn, provider.toString(), room.toString(), lines.xml(), catalog);
        for (int line = 0; line < kLines; ++line)
            sql += QStringLiteral("insert into RWareIn(IID,WareIID,Frequency,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,"
                                  "VrDate,Comments,VIID,VTypeIID,VDiscount,VSN,VSummyXML) values ('%1','%2',0,%3,50.02,'%4','%5',2,"
                                  "'%6','2026-08-03 00:00:00.000','到货','%7','%8',1,'%9','<InStoreRoom/>');")
                       .arg(TGUID::create().toString(), lines.wares[line].toString())
                       .arg(line + 1)
                       .arg(room.toString(), provider.toString(), catalog, id, kind, sn);
        sql += QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values ('%1','Administrator','%2');")
                   .arg(id, TGUID(zelvo::schema::kAdministratorID).toString());
        return sql.toUtf8();
    }
};

[[maybe_unused]] const bool registered = RegisterPostBenchmarks<InboundBook>("BM_PostInboundVouchers");

}  // namespace

void dropInboundBenchBooks()
{
    dropTransferBenchBooks();
    DropBooks<InboundBook>();
    goodsbench::program().reset();
}
