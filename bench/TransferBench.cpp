// Posting 2,000 stock transfers of five lines each through the transfer's own
// operations in the administrator's session (the product's book, log-in,
// wares, the built-in store room giving to a second real one that the
// goods were received into first), as the entry form's post does it: the
// day's number drawn, the transfer saved at status 0 (its row, its ten
// stock-journal rows - one into the receiving room, one out of the giving
// room per line - its made-by log and the number check in one transaction).
// Against a bare loop of one transaction per transfer with the same rows (1
// transfer insert, 10 journal inserts, 1 log insert) and the same
// durability: bare sqlite3 with the book's journal and synchronous
// settings, bare libpq taking the book's write lock. Aim: at most 2x the
// bare loop on each engine, as the inbound vouchers (InboundBench.cpp).

#include <benchmark/benchmark.h>

#include "BenchSession.h"
#include "basic/storeroom/StoreRoom.h"
#include "core/Format.h"
#include "data/opclass/SQLVoucherOP.h"
#include "interfaces/Operations.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/transfer/MoveWare.h"

namespace {

constexpr int kTransfers = 2000;

struct TransferBook : BenchGoodsBook {
    // Goods go from the built-in store room to this one.
    const TGUID from = kBuiltInStoreRoomIID, to = TGUID::create();

    explicit TransferBook(bool postgres) : BenchGoodsBook(postgres, QStringLiteral("transfer"))
    {
        if (!error.isEmpty()) return;
        ISqlAdoConn* c = session->conn.get();
        if (c->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values (%s,%s,0,'二库');"),
                              {c->GuidToSQL(to), c->GuidToSQL(TGUID())})) != S_OK) {
            error = QStringLiteral("the receiving store room was not made");
            return;
        }
        // Stock in the giving room for every transfer: one inbound voucher
        // of the lines times the number of transfers.
        ComPtr<TInStoreRoomElement> in = goods.voucher(session->book.get(), kVoucherPosted);
        in->SetField(QStringLiteral("WareSetXML"), goods.linesXml(kTransfers));
        const Currency total = goods.total * Currency::fromInt(kTransfers);
        in->SetField(QStringLiteral("WareAmount"), total);
        in->SetField(QStringLiteral("WareAmountbeforeDiscount"), total);
        if (in->SqlOp()->Save(true) != S_OK) error = QStringLiteral("the goods were not received");
        in->SetAccountBook(nullptr);
    }

    bool post()
    {
        ComPtr<TMoveWareElement> v(new TMoveWareElement);
        v->SetAccountBook(session->book.get());
        v->Reset();
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 8, 3));
        QString sn;
        if (v->NewSN(sn) == S_OK) v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("Comments"), QStringLiteral("调拨"));
        v->SetField(QStringLiteral("FromStoreRoomIID"), from.toString());
        v->SetField(QStringLiteral("ToStoreRoomIID"), to.toString());
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("李四"));
        v->SetField(QStringLiteral("WareSetXML"), goods.xml);
        v->SetField(QStringLiteral("WareAmount"), goods.total);
        v->SetField(QStringLiteral("WareNumber"), Currency::fromInt(15));
        v->SetField(QStringLiteral("WaresetLineCnt"), kBenchLines);
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        const bool ok = v->SqlOp()->Save(true) == S_OK;
        v->SetAccountBook(nullptr);
        return ok;
    }

    // The rows a transfer's post writes, by hand; the numbers are out of
    // the way of the numbering's.
    QByteArray bareSQL(int i) const
    {
        const QString id = TGUID::create().toString();
        const QString kind = MoveWareKind()->KindIID.toString();
        const QString sn = QStringLiteral("BARE-%1").arg(i + 1);
        QString sql = QStringLiteral("insert into V_MoveWare(IID,Status,Comments,SN,VrDate,FromStoreRoomIID,ToStoreRoomIID,"
                                     "EmployeeName,WareSetXML,WareSetSummary,WareAmount,WareNumber,WaresetLineCnt) values "
                                     "('%1',0,'调拨','%2','2026-08-03 00:00:00.000','%3','%4','李四','%5','',750.3,15,5);")
                          .arg(id, sn, from.toString(), to.toString(), goods.xml);
        for (int line = 0; line < kBenchLines; ++line)
            for (const bool in : {true, false})
                sql += QStringLiteral("insert into %1(IID,WareIID,Frequency,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,"
                                      "CatalogIID,VrDate,Comments,VIID,VTypeIID,VDiscount,VSN,VSummyXML) values ('%2','%3',0,%4,"
                                      "50.02,'%5','%6',4,'%7','2026-08-03 00:00:00.000','调拨','%8','%9',1,'%10',"
                                      "'<MoveWare EmployeeName=\"李四\"/>');")
                           .arg(in ? QStringLiteral("RWareIn") : QStringLiteral("RWareOut"), TGUID::create().toString(),
                                goods.wares[line].toString())
                           .arg(line + 1)
                           .arg((in ? to : from).toString(), (in ? from : to).toString(),
                                (in ? movement::kTransferIn : movement::kTransferOut).toString(), id, kind, sn);
        sql += QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values ('%1','Administrator','%2');")
                   .arg(id, TGUID(zelvo::schema::kAdministratorID).toString());
        return sql.toUtf8();
    }
};

void postTransfers(benchmark::State& state, bool pg)
{
    TransferBook& b = BenchBookOf<TransferBook>(pg);
    RunPostLoop(state, b.error, kTransfers, [&] { return b.post(); });
}

void bareTransfers(benchmark::State& state, bool pg)
{
    TransferBook& b = BenchBookOf<TransferBook>(pg);
    RunBareLoop(state, b, kTransfers, [&](int i) { return b.bareSQL(i); });
}

void BM_PostTransfers(benchmark::State& state) { postTransfers(state, false); }
void BM_PostTransfersBareSqlite(benchmark::State& state) { bareTransfers(state, false); }
void BM_PostTransfersPostgres(benchmark::State& state) { postTransfers(state, true); }
void BM_PostTransfersBarePostgres(benchmark::State& state) { bareTransfers(state, true); }

BENCHMARK(BM_PostTransfers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostTransfersBareSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostTransfersPostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostTransfersBarePostgres)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

void dropTransferBenchBooks()
{
    DropBenchBooks<TransferBook>();
}
