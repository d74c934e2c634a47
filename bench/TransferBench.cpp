// Posting 2,000 stock transfers of five lines each through the transfer's own
// operations, as the entry form's post does it (a day number drawn, the
// transfer saved at status 0: its row, its ten stock-journal rows - one into
// the receiving room, one out of the giving room per line - its made-by log
// and the number check in one transaction), against a bare loop of one
// transaction per transfer with the same rows (1 transfer insert, 10
// journal inserts, 1 log insert) and the same durability. Aim: the ratio
// the inbound vouchers reach (InboundBench.cpp), on each engine.


#include "GoodsBenchBook.h"
#include "data/opclass/SQLVoucherOP.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/transfer/MoveWare.h"

namespace {

using namespace goodsbench;

struct TransferBook : Book {
    // The receiving room; Book::room gives.
    TGUID to = TGUID::create();

    explicit TransferBook(bool postgres) : Book(postgres, QStringLiteral("transfer")) {}

    bool post()
    {
        ComPtr<TMoveWareElement> v(new TMoveWareElement);
        v->SetAccountBook(book.get());
        v->Reset();
        QString sn;
        if (v->NewSN(sn) != S_OK) return false;
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 8, 3));
        v->SetField(QStringLiteral("Comments"), QStringLiteral("调拨"));
        v->SetField(QStringLiteral("FromStoreRoomIID"), room.toString());
        v->SetField(QStringLiteral("ToStoreRoomIID"), to.toString());
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("李四"));
        v->SetField(QStringLiteral("WareSetXML"), lines.xml());
        v->SetField(QStringLiteral("WareAmount"), *Currency::fromString(Lines::total()));
        v->SetField(QStringLiteral("WareNumber"), Currency::fromInt(15));
        v->SetField(QStringLiteral("WaresetLineCnt"), kLines);
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        const bool ok = v->SqlOp()->Save(true) == S_OK;
        v->SetAccountBook(nullptr);
        return ok;
    }

    QByteArray bareSQL(int i) const
    {
        const QString id = TGUID::create().toString();
        const QString kind = MoveWareKind()->KindIID.toString();
        const QString sn = QStringLiteral("BARE-%1").arg(i + 1);
        QString sql = QStringLiteral("insert into V_MoveWare(IID,Status,Comments,SN,VrDate,FromStoreRoomIID,ToStoreRoomIID,"
                                     "EmployeeName,WareSetXML,WareSetSummary,WareAmount,WareNumber,WaresetLineCnt) values "
                                     "('%1',0,'调拨','%2','2026-08-03 00:00:00.000','%3','%4','李四','%5','',750.3,15,5);")
                          .arg(id, sn, room.toString(), to.toString(), lines.xml());
        for (int line = 0; line < kLines; ++line)
            for (const bool in : {true, false})
                sql += QStringLiteral("insert into %1(IID,WareIID,Frequency,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,"
                                      "CatalogIID,VrDate,Comments,VIID,VTypeIID,VDiscount,VSN,VSummyXML) values ('%2','%3',0,%4,"
                                      "50.02,'%5','%6',4,'%7','2026-08-03 00:00:00.000','调拨','%8','%9',1,'%10',"
                                      "'<MoveWare EmployeeName=\"李四\"/>');")
                           .arg(in ? QStringLiteral("RWareIn") : QStringLiteral("RWareOut"), TGUID::create().toString(),
                                lines.wares[line].toString())
                           .arg(line + 1)
                           .arg((in ? to : room).toString(), (in ? room : to).toString(),
                                (in ? movement::kTransferIn : movement::kTransferOut).toString(), id, kind, sn);
        sql += QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values ('%1','Administrator','%2');")
                   .arg(id, TGUID(zelvo::schema::kAdministratorID).toString());
        return sql.toUtf8();
    }
};

[[maybe_unused]] const bool registered = RegisterPostBenchmarks<TransferBook>("BM_PostTransfers");

}  // namespace

void dropTransferBenchBooks()
{
    DropBooks<TransferBook>();
}
