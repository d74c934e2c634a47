// The inquiries over the stock journal read their rows in the order of an
// index: every goods-line list (all lines, the open ones, a closed month's,
// a counterpart's, last year's), the stock-count and opening-stock lists, a
// ware's ledger, and the lists of a clerk kept to one store room. On both
// engines each shows exactly its rows, newest first (the stock count oldest
// first, the ledger by voucher date), the lines of one voucher (one posting
// time) together, although the rows were written in another order; and its
// statement's plan takes that order from an index instead of sorting the
// rows, so that the first screen of a journal of millions needs no read of
// them all: on SQLite with no statistics (a book file the program made) and
// with those of a journal of millions (an analysed book); on PostgreSQL the
// voucher date and store room a list picks by are tested in the index. A
// date list across the new year reads a part per year, merged in that
// order; a clerk of two store rooms sees the lines of both.

#include <algorithm>
#include <functional>

#include "core/Format.h"
#include "core/MD5.h"
#include "product/ZelvoLookups.h"
#include "stock/GoodsLines.h"
#include "stock/StockFigures.h"
#include "stock/StockReport.h"

namespace InquiryOrderTestFile {

using namespace stockfixture;

namespace {

const TGUID kWare = TGUID::literal("{D7000000-0000-4000-8000-000000000001}");
const TGUID kCustA = TGUID::literal("{D7000000-0000-4000-8000-00000000000A}");
const TGUID kCustB = TGUID::literal("{D7000000-0000-4000-8000-00000000000B}");
const TGUID kSeller = TGUID::literal("{D7000000-0000-4000-8000-0000000000C1}");
const TGUID kOctober = TGUID::literal("{D7000000-0000-4000-8000-0000000000D1}");
const TGUID kSouthRoom = TGUID::literal("{D7000000-0000-4000-8000-0000000000E1}");
// The day the fixture's user works on: "last year" is 2025.
const TDateTime kBusinessDay = EncodeDate(2026, 12, 10);

// A journal row of the fixture: its table, movement kind, counterpart,
// whether October's closing took it in, its posting minute, voucher date and
// store room.
struct TLine {
    bool out;
    TGUID catalog;
    TGUID organ;
    bool closed;
    int minute;
    TGUID id{};
    TDateTime date{};
    TGUID room{};
};

class InquiryOrder;

struct TInquiryCase {
    const char* Name;
    std::function<ComPtr<IInterface>(InquiryOrder&)> Make;
    // The fixture's rows the list shows.
    std::function<bool(const TLine&)> Shows;
    // The order: newest posted first, oldest posted first, or (a ware's
    // ledger) by voucher date, then posting time.
    enum { Newest, Oldest, ByDate } Order = Newest;
    // Read by the administrator (0), the clerk kept to the north room (1)
    // or the clerk kept to the north and south rooms (2).
    int Clerk = 0;
    // The column (PostgreSQL's name) the list picks its rows by that its
    // index must test, not each row of the table.
    const char* TestedInIndex = nullptr;
    // The business day the list is read on (none: the fixture's).
    TDateTime Day{};
};

// A row's place in a case's order.
std::pair<int, int> orderKey(const TInquiryCase& c, const TLine& l)
{
    if (c.Order == TInquiryCase::ByDate) return {int(l.date.value), l.minute};
    return {0, c.Order == TInquiryCase::Oldest ? l.minute : -l.minute};
}

class InquiryOrder : public KindsBook {
public:
    // The lists of a goods-line node: today, the open lines, the closed
    // month, this year, last year, all.
    ComPtr<IInterface> folder(TKind node, int index)
    {
        ComPtr<IInterface> m = book->ResolvePath(KindID(node).toString());
        if (ComPtr<ISynchronizationAble> s = query<ISynchronizationAble>(m)) s->Synchronize(0, nullptr);
        ComPtr<ISimpleFolder> f = query<ISimpleFolder>(m);
        ComPtr<IInterfaceList> items = f ? f->GetChildren() : nullptr;
        EXPECT_TRUE(items && index < items->Count());
        return items && index < items->Count() ? items->Get(index) : nullptr;
    }
    // The goods-line node's list of that caption.
    ComPtr<IInterface> folderNamed(TKind node, const QString& caption)
    {
        ComPtr<IInterface> m = book->ResolvePath(KindID(node).toString());
        if (ComPtr<ISynchronizationAble> s = query<ISynchronizationAble>(m)) s->Synchronize(0, nullptr);
        ComPtr<ISimpleFolder> f = query<ISimpleFolder>(m);
        ComPtr<IInterfaceList> items = f ? f->GetChildren() : nullptr;
        for (int i = 0; items && i < items->Count(); ++i)
            if (ComPtr<IElement> e = query<IElement>(items->Get(i)); e && e->GetCaption().startsWith(caption))
                return items->Get(i);
        ADD_FAILURE() << "no list " << caption.toStdString();
        return nullptr;
    }
    ComPtr<IInterface> organLines(IOrganElement* organ) { return zelvo->GetOrganWareLines(organ); }
    // The book logged in as the administrator or a clerk (TInquiryCase::
    // Clerk), on the case's business day.
    void logInAs(const TInquiryCase& c)
    {
        if (c.Clerk != m_clerkIn) {
            ASSERT_EQ(book->Logout(), 0);
            IAccountElement* who = c.Clerk == 0 ? static_cast<IAccountElement*>(user.get()) : m_clerks[c.Clerk - 1].get();
            ASSERT_EQ(book->Login(who, window.get()), 0);
            zelvo = query<IZelvoAccountBookElement>(book);
            m_clerkIn = c.Clerk;
        }
        book->SetBusinessDate(c.Day.value != 0 ? c.Day : kBusinessDay);
    }
    template <class List>
    ComPtr<IInterface> bound(List* list)
    {
        ComPtr<List> keep(list);
        keep->SetAccountBook(book.get());
        return ComPtr<IInterface>(keep->Identity());
    }

    using KindsBook::zelvo;
    QList<TLine> lines;

protected:
    void SetUp() override
    {
        KindsBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        book->SetBusinessDate(kBusinessDay);
        // A clerk whose range is the north room alone and one kept to the
        // north and south rooms (password "pw").
        const std::pair<const char*, QList<TGUID>> clerks[] = {{"clerk", {kNorthRoom}},
                                                               {"clerk2", {kNorthRoom, kSouthRoom}}};
        for (int i = 0; i < 2; ++i) {
            QString rows;
            for (const TGUID& room : clerks[i].second) rows += QStringLiteral("<Row IID=\"%1\"/>").arg(room.toString());
            exec(Format(QStringLiteral("insert into Audit(IID,UserName,MD5PassWrd,AuthorityXML,ARangeSet,ARangeXML,Status) "
                                       "values (%s,'%s',%s,'<__AuthorityElements></__AuthorityElements>',4,%s,0);"),
                        {g(TGUID::create()), QString::fromLatin1(clerks[i].first), conn->StrToSQL(MD5Hex(QStringLiteral("pw"))),
                         conn->StrToSQL(QStringLiteral("<ARangeXML><StoreRoomList>%1</StoreRoomList></ARangeXML> ").arg(rows))}));
            ASSERT_EQ(book->CheckUser(QLatin1String(clerks[i].first), QStringLiteral("pw"), m_clerks[i]), 0);
            ASSERT_TRUE(m_clerks[i]);
        }
        exec(Format(QStringLiteral("insert into EWare(IID,PathIID,Frequency,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                                   "values (%s,%s,1,'HS-01','火花塞','只',5,9);"),
                    {g(kWare), g(TGUID())}));
        exec(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,'甲公司'),(%s,%s,'乙公司');"),
                    {g(kCustA), g(TGUID()), g(kCustB), g(TGUID())}));
        exec(Format(QStringLiteral("insert into EProvider(IID,PathIID,ProviderName) values (%s,%s,'丙配件厂');"),
                    {g(kSeller), g(TGUID())}));
        exec(Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values (%s,'月结',%s,%s,'zhang');"),
                    {g(kOctober), d(EncodeDate(2026, 10, 1)), d(EncodeDate(2026, 11, 1))}));

        // Written in an order that is neither the posting order nor its
        // reverse; a voucher's lines share their minute (a tie the order
        // does not break). Some vouchers are of the north or south room, some
        // dated last year: one of those posted before every other voucher,
        // some after (late entries), one of this year between them. Some are
        // dated in the week across the new year, posted so that the two
        // years' lines take turns.
        using namespace movement;
        const TDateTime lastYear = EncodeDate(2025, 6, 15);
        const TDateTime thisYear = EncodeDate(2026, 3, 1);
        const TDateTime lateDecember = EncodeDate(2026, 12, 29), newYear = EncodeDate(2027, 1, 2);
        const struct {
            bool out;
            TGUID catalog, organ;
            bool closed;
            int minute, count;
            TDateTime date{};
            TGUID room = kDefaultRoom;
        } vouchers[] = {
            {true, kCreditSale, kCustA, false, 60, 3},     {true, kCashSale, kCustA, true, 30, 2, {}, kNorthRoom},
            {false, kTransferIn, kDefaultRoom, false, 40, 2}, {true, kCreditSale, kCustA, false, 50, 1},
            {true, kCreditSale, kCustB, false, 70, 2, lastYear, kNorthRoom},
            {false, kCashPurchase, kSeller, false, 50, 1, {}, kNorthRoom}, {true, kCashSale, kCustB, true, 10, 1},
            {false, kOpeningStock, kOpeningStock, true, 10, 2}, {true, kTransferOut, kNorthRoom, false, 40, 2},
            {true, kCashSale, kCustA, false, 3, 1, lastYear},  {true, kCashSale, kCustA, false, 35, 1, thisYear},
            {false, kStockCount, kStockCount, false, 30, 1}, {true, kGiftOut, kCustB, true, 20, 2, {}, kNorthRoom},
            {false, kCreditPurchase, kSeller, true, 20, 2, lastYear},  {false, kTransferIn, kNorthRoom, false, 60, 1},
            {false, kStockCount, kStockCount, true, 5, 2},
            {true, kCreditSale, kCustB, false, 45, 2, {}, kSouthRoom}, {true, kCashSale, kCustA, false, 80, 1, lastYear, kSouthRoom},
            {false, kCashPurchase, kSeller, false, 25, 1, lastYear, kSouthRoom},
            {true, kCreditSale, kCustB, false, 95, 1, lateDecember, kNorthRoom}, {true, kCashSale, kCustB, false, 65, 2, newYear, kSouthRoom},
            {true, kCreditSale, kCustA, false, 55, 1, lateDecember},
        };
        for (const auto& v : vouchers) {
            const TGUID voucher = TGUID::create();
            const TDateTime date = v.date.value != 0 ? v.date : EncodeDate(2026, v.closed ? 10 : 11, 2);
            for (int i = 0; i < v.count; ++i) {
                TLine line{v.out, v.catalog, v.organ, v.closed, v.minute, TGUID::create(), date, v.room};
                exec(Format(QStringLiteral("insert into %s(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,"
                                           "CatalogIID,VrDate,VIID,VTypeIID,VDiscount,VSN,EstablishTime,PeriodIID) values "
                                           "(%s,%s,%d,5,%s,%s,0,%s,%s,%s,%s,1,'V',%s,%s);"),
                            {v.out ? QStringLiteral("RWareOut") : QStringLiteral("RWareIn"), g(line.id), g(kWare), i + 1,
                             g(v.room), g(v.organ), g(v.catalog), d(date), g(voucher),
                             g(voucher), d(posted(v.minute)),
                             v.closed ? g(kOctober) : QStringLiteral("NULL")}));
                lines << line;
            }
        }
    }

    QString d(TDateTime t) { return conn->DateTimeToSQL(t); }
    static TDateTime posted(int minute) { return TDateTime(EncodeDate(2026, 11, 20).value + minute / 1440.0); }

    // The statistics ANALYZE gives a journal of five million rows (200
    // wares, 1,000 counterparts, a handful of movement kinds and months,
    // five lines a voucher), put in place of the fixture's own: the plans
    // an analysed book of a busy dealer gets.
    void analysedAsMillions()
    {
        exec(QStringLiteral("ANALYZE;"));
        exec(QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl IN ('RWareIn','RWareOut');"));
        for (const char* table : {"RWareIn", "RWareOut"})
            for (const auto& [index, stat] : std::initializer_list<std::pair<const char*, const char*>>{
                     {"VIID", "5000000 5"}, {"Ware", "5000000 25000 5 5 5"}, {"CatalogIID", "5000000 1000000 5"},
                     {"VTypeIID", "5000000 1000000"}, {"OrganIID", "5000000 5000 5"},
                     {"PeriodIID", "5000000 2500000 5"}, {"EstablishTime", "5000000 5 5 5"}, {"Year", "5000000 1250000 5 5 5"},
                     {"Stock", "5000000 25000 25000 100"}})
                exec(QStringLiteral("INSERT INTO sqlite_stat1(tbl,idx,stat) VALUES ('%1','IX_%1_%2','%3');")
                         .arg(QLatin1String(table), QLatin1String(index), QLatin1String(stat)));
        // Read again by the planner.
        exec(QStringLiteral("ANALYZE sqlite_schema;"));
    }

private:
    ComPtr<IAccountElement> m_clerks[2];
    int m_clerkIn = 0;
};

bool isOut(const TLine& l) { return l.out && l.catalog != movement::kTransferOut; }
bool isIn(const TLine& l)
{
    using namespace movement;
    return !l.out && (l.catalog == kCreditPurchase || l.catalog == kCashPurchase || l.catalog == kOpeningStock);
}

const QList<TInquiryCase>& inquiryCases()
{
    static const QList<TInquiryCase> cases{
        {"all outbound lines", [](InquiryOrder& t) { return t.folder(TKind::OutboundLines, 5); }, isOut},
        {"outbound lines not yet closed", [](InquiryOrder& t) { return t.folder(TKind::OutboundLines, 1); },
         [](const TLine& l) { return isOut(l) && !l.closed; }},
        {"outbound lines of the closed month", [](InquiryOrder& t) { return t.folder(TKind::OutboundLines, 2); },
         [](const TLine& l) { return isOut(l) && l.closed; }},
        {"a customer's lines",
         [](InquiryOrder& t) { return t.organLines(t.zelvo->GetCust(kCustA).get()); },
         [](const TLine& l) { return isOut(l) && l.organ == kCustA; }},
        {"all inbound lines", [](InquiryOrder& t) { return t.folder(TKind::InboundLines, 5); }, isIn},
        {"inbound lines of the closed month", [](InquiryOrder& t) { return t.folder(TKind::InboundLines, 2); },
         [](const TLine& l) { return isIn(l) && l.closed; }},
        {"a provider's lines",
         [](InquiryOrder& t) { return t.organLines(t.zelvo->GetProvider(kSeller).get()); },
         [](const TLine& l) { return isIn(l) && l.organ == kSeller; }},
        {"all transferred lines", [](InquiryOrder& t) { return t.folder(TKind::TransferLines, 5); },
         [](const TLine& l) { return !l.out && l.catalog == movement::kTransferIn; }},
        {"stock-count corrections", [](InquiryOrder& t) { return t.bound(new TPLWareCollection); },
         [](const TLine& l) { return !l.out && l.catalog == movement::kStockCount; }, TInquiryCase::Oldest},
        {"opening stock", [](InquiryOrder& t) { return t.bound(new TInitStockCollection); },
         [](const TLine& l) { return !l.out && l.catalog == movement::kOpeningStock; }},
        {"the ware's ledger", [](InquiryOrder& t) { return t.zelvo->GetWareLedger(t.zelvo->GetWare(kWare).get()); },
         [](const TLine&) { return true; }, TInquiryCase::ByDate},
        {"last year's outbound lines", [](InquiryOrder& t) { return t.folderNamed(TKind::OutboundLines, QStringLiteral("去年")); },
         [](const TLine& l) { return isOut(l) && l.date.value < EncodeDate(2026, 1, 1).value; }, TInquiryCase::Newest,
         0, "vrdate"},
        {"last year's inbound lines", [](InquiryOrder& t) { return t.folderNamed(TKind::InboundLines, QStringLiteral("去年")); },
         [](const TLine& l) { return isIn(l) && l.date.value < EncodeDate(2026, 1, 1).value; }, TInquiryCase::Newest,
         0, "vrdate"},
        {"a clerk's outbound lines",
         [](InquiryOrder& t) { return t.bound(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::All)); },
         [](const TLine& l) { return isOut(l) && l.room == kNorthRoom; }, TInquiryCase::Newest, 1, "storeroomiid"},
        {"a clerk's inbound lines",
         [](InquiryOrder& t) { return t.bound(new TGoodsLineList(InWareFamily(), TGoodsLineFolder::All)); },
         [](const TLine& l) { return isIn(l) && l.room == kNorthRoom; }, TInquiryCase::Newest, 1, "storeroomiid"},
        {"a clerk's ledger of the ware",
         [](InquiryOrder& t) { return t.zelvo->GetWareLedger(t.zelvo->GetWare(kWare).get()); },
         [](const TLine& l) { return l.room == kNorthRoom; }, TInquiryCase::ByDate, 1, "storeroomiid"},
        {"a clerk's last year's lines",
         [](InquiryOrder& t) { return t.bound(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::PriorYear)); },
         [](const TLine& l) { return isOut(l) && l.room == kNorthRoom && l.date.value < EncodeDate(2026, 1, 1).value; },
         TInquiryCase::Newest, 1, "vrdate"},
        {"a clerk of two rooms' outbound lines",
         [](InquiryOrder& t) { return t.bound(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::All)); },
         [](const TLine& l) { return isOut(l) && (l.room == kNorthRoom || l.room == kSouthRoom); }, TInquiryCase::Newest, 2},
        {"a clerk of two rooms' last year's inbound lines",
         [](InquiryOrder& t) { return t.bound(new TGoodsLineList(InWareFamily(), TGoodsLineFolder::PriorYear)); },
         [](const TLine& l) {
             return isIn(l) && (l.room == kNorthRoom || l.room == kSouthRoom) && l.date.value < EncodeDate(2026, 1, 1).value;
         },
         TInquiryCase::Newest, 2, "vrdate"},
        {"this week's outbound lines across the new year",
         [](InquiryOrder& t) { return t.bound(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::ThisWeek)); },
         [](const TLine& l) { return isOut(l) && l.date.value >= EncodeDate(2026, 12, 28).value; }, TInquiryCase::Newest, 0,
         "vrdate", EncodeDate(2027, 1, 1)},
        {"a clerk of two rooms' outbound lines of this week across the new year",
         [](InquiryOrder& t) { return t.bound(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::ThisWeek)); },
         [](const TLine& l) {
             return isOut(l) && l.room != kDefaultRoom && l.date.value >= EncodeDate(2026, 12, 28).value;
         },
         TInquiryCase::Newest, 2, "vrdate", EncodeDate(2027, 1, 1)},
    };
    return cases;
}

TEST_P(InquiryOrder, EachInquiryShowsItsRowsInPostingOrderWithAVouchersLinesTogether)
{
    for (const TInquiryCase& c : inquiryCases()) {
        SCOPED_TRACE(c.Name);
        logInAs(c);
        ComPtr<IInterface> list = c.Make(*this);
        ASSERT_TRUE(list);
        QList<TLine> want;
        for (const TLine& l : lines)
            if (c.Shows(l)) want << l;
        ASSERT_FALSE(want.isEmpty());
        std::stable_sort(want.begin(), want.end(),
                         [&c](const TLine& a, const TLine& b) { return orderKey(c, a) < orderKey(c, b); });
        QList<std::pair<int, int>> wantKeys, shownKeys;
        QStringList wantIds, shownIds;
        for (const TLine& l : want) {
            wantKeys << orderKey(c, l);
            wantIds << l.id.toString();
        }
        for (const auto& row : rowsOf(list.get())) {
            const TGUID id = row->GetID();
            const auto line = std::find_if(lines.begin(), lines.end(), [&id](const TLine& l) { return l.id == id; });
            ASSERT_NE(line, lines.end()) << id.toString().toStdString();
            shownKeys << orderKey(c, *line);
            shownIds << id.toString();
        }
        // The order; rows of one place come in any order.
        EXPECT_EQ(shownKeys, wantKeys);
        wantIds.sort();
        shownIds.sort();
        EXPECT_EQ(shownIds, wantIds);
    }
}

// With sorting priced out on PostgreSQL, its plan sorts only where no index
// gives the order, and a list that picks rows by voucher date or store room
// (the date lists, a clerk's) tests them in the index it reads, not on each
// row of the table; a date list picks them by the voucher date's year. On
// SQLite no plan sorts, with no statistics nor with those of a journal of
// millions (where the ware index would offer a year's rows by date, to be
// sorted before the first one).
TEST_P(InquiryOrder, EachInquiryReadsItsOrderOffAnIndex)
{
    if (postgres()) { ASSERT_EQ(conn->Execute(QStringLiteral("SET enable_sort = off;")), S_OK); }
    for (const bool analysed : {false, true}) {
        if (analysed && postgres()) break;
        if (analysed) analysedAsMillions();
        SCOPED_TRACE(analysed ? "analysed" : "no statistics");
        for (const TInquiryCase& c : inquiryCases()) {
            SCOPED_TRACE(c.Name);
            logInAs(c);
            ComPtr<IInterface> list = c.Make(*this);
            QString sql;
            if (ComPtr<ISqlReadAbleCollection> r = query<ISqlReadAbleCollection>(list)) sql = r->GetListSQL();
            else if (ComPtr<ISqlCollection> l = query<ISqlCollection>(list)) sql = l->GetListSQL();
            ASSERT_FALSE(sql.isEmpty());
            const QString how = plan(sql);
            // A sort step ("Sort  (cost=", not a merge's "Sort Key:").
            EXPECT_FALSE(how.contains(postgres() ? QStringLiteral("Sort  (") : QStringLiteral("TEMP B-TREE"))) << how.toStdString();
            const QStringList lines = how.split(QLatin1Char('\n'));
            auto inIndex = [&lines](const QString& column) {
                return std::any_of(lines.begin(), lines.end(), [&column](const QString& line) {
                    return line.contains(QStringLiteral("Index Cond:")) && line.contains(column);
                });
            };
            if (postgres() && c.TestedInIndex) {
                EXPECT_TRUE(inIndex(QLatin1String(c.TestedInIndex))) << how.toStdString();
            }
            // A date list picks its rows by the voucher date's year in the
            // index, not down the time index past every row posted later.
            auto* goods = dynamic_cast<TGoodsLineList*>(list.get());
            if (goods && goods->Folder() < TGoodsLineFolder::All) {
                EXPECT_TRUE(postgres() ? inIndex(QStringLiteral("EXTRACT(year FROM vrdate)")) : how.contains(QStringLiteral("(<expr>=?)")))
                    << how.toStdString();
            }
        }
    }
    if (postgres()) { ASSERT_EQ(conn->Execute(QStringLiteral("RESET enable_sort;")), S_OK); }
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(InquiryOrder);

}  // namespace InquiryOrderTestFile
