// One table over every list the book shows newest first: every folder of
// every registered voucher kind and every registered list class, on a book
// of some thousand vouchers a table, on both engines. The statement each
// list runs is planned as the program runs it (on PostgreSQL a cursor,
// planned for its first rows) and must give its rows in order through an
// index: a plan that reads the whole table and sorts it gives no row before
// it has read them all, which on a book of a million vouchers is seconds
// before the first screen. A sort is allowed only over the rows an index
// picked out (one customer's, one period's). A kind or list class
// registered later is checked here without a line of this file changing.

#include <QRegularExpression>

#include "ListPlans.h"
#include "ZelvoKinds.h"
#include "core/Format.h"
#include "data/VoucherKind.h"
#include "interfaces/KindCatalogue.h"
#include "product/ZelvoLookups.h"
#include "schema/BookSchema.h"

namespace VoucherListOrderTestFile {

namespace {

constexpr TGUID kRoom = TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}");
constexpr TGUID kPeriod = TGUID::literal("{0A0E0000-0000-4000-8000-000000000015}");
constexpr TGUID kWare = TGUID::literal("{0A0E0000-0000-4000-8000-000000000016}");
constexpr TGUID kCust = TGUID::literal("{0A0E0000-0000-4000-8000-000000000017}");
constexpr TGUID kProvider = TGUID::literal("{0A0E0000-0000-4000-8000-000000000018}");
constexpr int kRowsPerTable = 4000;

class VoucherListOrder : public ListPlans::ListOrderSession {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterZelvoKinds()) << MissingZelvoClasses().join(QLatin1Char(' ')).toStdString();
        ListOrderSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QString engine = postgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
        exec(Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values (%s,'月结',%s,%s,'zhang');"),
                    {g(kPeriod), conn->DateTimeToSQL(EncodeDate(2025, 6, 1)), conn->DateTimeToSQL(EncodeDate(2025, 7, 1))}));
        exec(Format(QStringLiteral("insert into EWare(IID,SerialCode,WareName) values (%s,'W1','滤清器');"), {g(kWare)}));
        exec(Format(QStringLiteral("insert into ECust(IID,PathIID,SerialCode,CustName) values (%s,%s,'K1','王五');"),
                    {g(kCust), g(TGUID())}));
        exec(Format(QStringLiteral("insert into EProvider(IID,PathIID,SerialCode,ProviderName) values (%s,%s,'G1','配件厂');"),
                    {g(kProvider), g(TGUID())}));
        // Vouchers entered day by day over two years and a half, a draft now
        // and then; the first half falls in the closed month's period.
        const QStringList tables = zelvo::schema::VoucherTables(engine);
        ASSERT_FALSE(tables.isEmpty());
        for (const QString& table : tables) {
            exec(fillSQL(table));
            Variant ignored;
            if (conn->TryQueryValue(Format(QStringLiteral("select Count(PeriodIID) from %s where 1=0"), {table}), ignored) == S_OK)
                exec(Format(QStringLiteral("update %s set PeriodIID=%s where VrDate<%s;"),
                            {table, g(kPeriod), conn->DateTimeToSQL(EncodeDate(2025, 7, 1))}));
            exec(QStringLiteral("ANALYZE ") + table + QLatin1Char(';'));
        }
    }

    // kRowsPerTable rows of the voucher header, in date order, six hours apart.
    QString fillSQL(const QString& table) const
    {
        const QString n = QString::number(kRowsPerTable);
        if (postgres())
            return Format(QStringLiteral("insert into %0:s(IID,Status,SN,VrDate,EstablishTime) select "
                                         "cast(md5('%0:s'||i) as uuid), case when i%%40=0 then -1 else 0 end, 'T-'||i, "
                                         "date_trunc('day', timestamp '2024-01-01' + i*interval '6 hours'), "
                                         "timestamp '2024-01-01' + i*interval '6 hours' from generate_series(1,%1:s) i;"),
                          {table, n});
        return Format(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1:s) "
                                     "insert into %0:s(IID,Status,SN,VrDate,EstablishTime) select "
                                     "printf('{%%08X-0000-4000-8000-%%012X}', i, length('%0:s')), "
                                     "case when i%%40=0 then -1 else 0 end, 'T-'||i, "
                                     "strftime('%%Y-%%m-%%d 00:00:00.000', '2024-01-01', (i*6)||' hours'), "
                                     "strftime('%%Y-%%m-%%d %%H:%%M:%%S.000', '2024-01-01', (i*6)||' hours') from n;"),
                      {table, n});
    }

    ComPtr<IInterface> registeredList(const QString& name)
    {
        ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
        TZelvoListArgs args;
        args.Ware = zelvo->GetWare(kWare);
        args.Organ = name.contains(QLatin1String("Provider")) ? ComPtr<IInterface>(zelvo->GetProvider(kProvider))
                                                             : ComPtr<IInterface>(zelvo->GetCust(kCust));
        args.StoreRoom = zelvo->GetStoreRoomElement(kRoom);
        args.Period = zelvo->GetPeriod(kPeriod);
        args.StoreRoomFilter = QStringLiteral("1=1");
        ComPtr<IInterface> list = MakeZelvoList(name, args);
        if (ComPtr<IAccountBookSyntax> b = query<IAccountBookSyntax>(list)) b->SetAccountBook(book.get());
        return list;
    }
};
ZELVO_ON_BOTH_ENGINES(VoucherListOrder);

QString listSQL(IInterface* list)
{
    if (ComPtr<ISqlCollection> s = query<ISqlCollection>(list)) return s->GetListSQL();
    if (ComPtr<ISqlReadAbleCollection> r = query<ISqlReadAbleCollection>(list)) return r->GetListSQL();
    return {};
}

bool newestFirst(const QString& sql)
{
    static const QRegularExpression order(QStringLiteral("order\\s+by\\s+VrDate\\s+desc"),
                                          QRegularExpression::CaseInsensitiveOption);
    return sql.contains(order);
}

}  // namespace

// Every folder of every voucher kind, to the administrator and to a clerk
// kept to one store room: the first rows come off the index.
TEST_P(VoucherListOrder, EveryVoucherFolderReadsItsFirstRowsOffAnIndex)
{
    // The clerk holds every right of every kind, but one store room.
    QList<std::pair<TGUID, int>> masks;
    for (const TKindRow& row : KindRows())
        if (row.RightSlot >= 0) masks << std::make_pair(row.ID, (1 << KindRightCount(row)) - 1);
    QList<std::pair<QString, ComPtr<IAccountElement>>> users{
        {QStringLiteral("Administrator"), user()},
        {QStringLiteral("clerk of one room"), account(QStringLiteral("clerk"), masks, {kRoom}, true)}};
    int lists = 0;
    for (const auto& [who, account] : users) {
        SCOPED_TRACE(who.toStdString());
        ASSERT_TRUE(account);
        book->Logout();
        ASSERT_EQ(book->Login(account.get(), window.get()), 0);
        for (const TKindRow& row : KindRows()) {
            if (row.Family != TKindFamily::Voucher || !row.Built) continue;
            SCOPED_TRACE(QString::fromUtf8(row.Caption).toStdString());
            ComPtr<IInterface> manager = book->ResolvePath(row.ID.toString());
            ASSERT_TRUE(manager);
            ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(manager);
            ASSERT_TRUE(sync);
            ASSERT_EQ(sync->Synchronize(0, nullptr), 0);
            ComPtr<IInterfaceList> folders = query<ICollection>(manager)->GetItems();
            ASSERT_TRUE(folders && folders->Count() > 0);
            for (int i = 0; i < folders->Count(); ++i) {
                ComPtr<IInterface> folder = folders->Get(i);
                ComPtr<IElement> element = query<IElement>(folder);
                const QString sql = listSQL(folder.get());
                SCOPED_TRACE((element ? element->GetCaption() : QString()).toStdString() + ": " + sql.toStdString());
                ASSERT_FALSE(sql.isEmpty());
                EXPECT_TRUE(newestFirst(sql));
                const QString steps = listPlan(sql);
                EXPECT_FALSE(sortsTheWholeTable(steps)) << steps.toStdString();
                        ++lists;
            }
        }
    }
    EXPECT_GT(lists, 2 * 15);
}

// Every registered list class that shows rows newest first (a customer's
// sales and receipts, a provider's purchases) reads them off an index, to a
// user whose store rooms do not make the condition false.
TEST_P(VoucherListOrder, EveryRegisteredNewestFirstListReadsItsFirstRowsOffAnIndex)
{
    book->Logout();
    ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    int checked = 0;
    for (const QString& name : ZelvoListClasses()) {
        SCOPED_TRACE(name.toStdString());
        const ComPtr<IInterface> list = registeredList(name);
        ASSERT_TRUE(list);
        const QString sql = listSQL(list.get());
        if (!newestFirst(sql)) continue;
        SCOPED_TRACE(sql.toStdString());
        const QString steps = listPlan(sql);
        EXPECT_FALSE(sortsTheWholeTable(steps)) << steps.toStdString();
        EXPECT_FALSE(sql.contains(QLatin1String("(1=0)")));
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

// A list read apart is not compiled before its first row: the server's JIT
// compiles a plan whose cost over every row passes its threshold before it
// gives the first one, hundreds of ms on a million vouchers.
TEST_P(VoucherListOrder, AListReadApartGivesItsFirstRowWithoutCompilingThePlan)
{
    if (!postgres()) GTEST_SKIP() << "SQLite compiles no plan";
    const QString setting = QStringLiteral("select current_setting('jit')");
    std::unique_ptr<TADORecordset> rows = conn->OpenRecordsetApart(setting);
    ASSERT_FALSE(rows->eof());
    EXPECT_EQ(rows->fields()[0].toString(), QStringLiteral("off"));
}

}  // namespace VoucherListOrderTestFile
