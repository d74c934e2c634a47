// The goods-line lists on both engines, their lines each naming a ware and a
// counterpart of their own (some of them deleted since) and read in the
// list's order as a screen's paint reads them: every line shows its ware's
// texts, its counterpart and its cost price as the book has them (a deleted
// ware's line its empty texts and no cost, a deleted counterpart's line no
// name), and the lines of a step of rows take a few statements in all - a
// kind's records of the step in one - where each line asked for its ware,
// its counterpart and its cost on its own.

#include <iostream>

#include "core/Format.h"
#include "data/BookStatements.h"
#include "stock/GoodsLines.h"
#include "stock/StockFigures.h"

namespace LineLookAheadTestFile {

using namespace stockfixture;

namespace {

constexpr int kLines = 300;

// A line's ware is deleted on every third line, its counterpart on every
// fifth; every tenth line is of a closed month, whose price of the ware
// is its own.
bool wareDeleted(int i) { return i % 3 == 2; }
bool counterpartDeleted(int i) { return i % 5 == 4; }
bool ofClosedMonth(int i) { return i % 10 == 0; }

Currency cents(int n) { return Currency::fromDouble(n / 100.0); }

int columnOf(IPriorityListItem* row, const char* caption)
{
    for (int c = 0; c < row->GetColumnCount(); ++c)
        if (row->GetColumnCaption(c) == QString::fromUtf8(caption)) return c;
    ADD_FAILURE() << "no column " << caption;
    return -1;
}

class LineLookAhead : public KindsBook {
protected:
    // The lines of a family: line i of ware W-i and counterpart i, its
    // quantity 1 at the ware's reference price of i cents (an inbound
    // line's moving average then is that price too).
    void writeLines(bool outbound)
    {
        const TGUID period = TGUID::create();
        QStringList wares, organs, lines, prices;
        for (int i = 0; i < kLines; ++i) {
            const TGUID ware = TGUID::create(), organ = TGUID::create();
            wareIDs << ware;
            organIDs << organ;
            wares << Format(QStringLiteral("(%s,%s,%s,%s,%s,%s)"),
                            {g(ware), g(TGUID()), conn->StrToSQL(QStringLiteral("W-%1").arg(i, 3, 10, QLatin1Char('0'))),
                             conn->StrToSQL(QStringLiteral("ware %1").arg(i)), conn->StrToSQL(QStringLiteral("spec %1").arg(i)),
                             cents(i).toString()});
            organs << Format(QStringLiteral("(%s,%s,%s)"), {g(organ), g(TGUID()), conn->StrToSQL(QStringLiteral("organ %1").arg(i))});
            const TGUID voucher = TGUID::create();
            lines << Format(QStringLiteral("(%s,%s,1,%s,%s,%s,%d,%s,%s,%s,%s,1,%s,%s,%s)"),
                            {g(TGUID::create()), g(ware), cents(i).toString(), g(kDefaultRoom), g(organ), outbound ? 0 : 2,
                             g(outbound ? movement::kCashSale : movement::kCreditPurchase),
                             conn->DateTimeToSQL(EncodeDate(2026, 11, 1 + i % 28)), g(voucher), g(outbound ? kOutKind : kInKind),
                             ofClosedMonth(i) ? g(period) : QStringLiteral("NULL"),
                             conn->StrToSQL(QStringLiteral("V-%1").arg(i, 3, 10, QLatin1Char('0'))),
                             conn->DateTimeToSQL(TDateTime{EncodeDate(2026, 11, 1).value + i / 1440.0})});
            if (ofClosedMonth(i))
                prices << Format(QStringLiteral("(%s,%s,%s,%s)"), {g(TGUID::create()), g(period), g(ware), cents(10 * i + 7).toString()});
        }
        exec(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,WareName,OtherDeploy,InPrice) values ") + wares.join(u','));
        exec((outbound ? QStringLiteral("insert into ECust(IID,PathIID,CustName) values ")
                       : QStringLiteral("insert into EProvider(IID,PathIID,ProviderName) values ")) +
             organs.join(u','));
        exec(QStringLiteral("insert into ") + (outbound ? QStringLiteral("RWareOut") : QStringLiteral("RWareIn")) +
             QStringLiteral("(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,VrDate,VIID,VTypeIID,"
                            "VDiscount,PeriodIID,VSN,EstablishTime) values ") +
             lines.join(u','));
        exec(Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values (%s,'月结',%s,%s,'zhang');"),
                    {g(period), conn->DateTimeToSQL(EncodeDate(2026, 10, 1)), conn->DateTimeToSQL(EncodeDate(2026, 11, 1))}));
        exec(QStringLiteral("insert into P_WarePrice(IID,PeriodIID,WareIID,PeriodPrice) values ") + prices.join(u','));
        // Gone since the lines were written.
        QStringList goneWares, goneOrgans;
        for (int i = 0; i < kLines; ++i) {
            if (wareDeleted(i)) goneWares << g(wareIDs[i]);
            if (counterpartDeleted(i)) goneOrgans << g(organIDs[i]);
        }
        exec(QStringLiteral("delete from EWare where IID in (%1);").arg(goneWares.join(u',')));
        exec((outbound ? QStringLiteral("delete from ECust where IID in (%1);") : QStringLiteral("delete from EProvider where IID in (%1);"))
                 .arg(goneOrgans.join(u',')));
        // A session that has asked for none of them.
        ASSERT_EQ(book->Logout(), 0);
        ASSERT_EQ(book->Login(user.get(), window.get()), 0);
    }

    QList<TGUID> wareIDs, organIDs;
};

ZELVO_ON_BOTH_ENGINES(LineLookAhead);

}  // namespace

TEST_P(LineLookAhead, AStepOfLinesTakesAStatementAKindAndEachLineShowsWhatItsRecordsSay)
{
    const struct {
        bool outbound;
        const char* counterpart;
    } families[] = {{true, "客户"}, {false, "供货商"}};
    for (const auto& f : families) {
        SCOPED_TRACE(f.counterpart);
        wareIDs.clear();
        organIDs.clear();
        writeLines(f.outbound);
        if (HasFatalFailure()) return;
        ComPtr<TGoodsLineList> list(new TGoodsLineList(f.outbound ? OutWareFamily() : InWareFamily(), TGoodsLineFolder::All));
        list->SetAccountBook(book.get());
        const QList<ComPtr<IPriorityListItem>> rows = rowsOf(list->Identity());
        ASSERT_EQ(rows.size(), kLines);
        IPriorityListItem* first = rows[0].get();
        const int serial = columnOf(first, "配件编号"), name = columnOf(first, "名称"), spec = columnOf(first, "规格型号"),
                  cost = columnOf(first, "成本价"), costTotal = columnOf(first, "成本合计"), room = columnOf(first, "库房"),
                  organ = columnOf(first, f.counterpart), number = columnOf(first, "单据编号");
        ASSERT_TRUE(serial >= 0 && name >= 0 && spec >= 0 && cost >= 0 && costTotal >= 0 && room >= 0 && organ >= 0 && number >= 0);

        // Every cell of every line, in the list's order (the newest line
        // first), as screens of lines are painted one after the other.
        auto readAll = [&] {
            QList<QStringList> cells;
            for (const auto& row : rows) {
                QStringList texts;
                for (int c = 0; c < row->GetColumnCount(); ++c) texts << cell(row.get(), c);
                cells << texts;
            }
            return cells;
        };
        QList<QStringList> cells;
        const int run = testsupport::BookStatements(book.get(), [&] { cells = readAll(); });
        std::cout << "[ statements ] " << (postgres() ? "PostgreSQL" : "SQLite") << ": " << run << " for every cell of "
                  << kLines << " lines naming " << kLines << " wares and counterparts" << std::endl;
        // The rows about a line asked, 64 either way: a step of at least 65
        // new lines, its wares, counterparts and store rooms in a statement
        // each and its cost prices in two a month. More than a statement a
        // line before.
        const int steps = (kLines + 64) / 65;
        EXPECT_LE(run, 7 * steps);
        EXPECT_GE(run, 2 * steps) << "the step's records were not read";
        // Kept for the read: shown again, the lines ask the book nothing.
        EXPECT_EQ(testsupport::BookStatements(book.get(), [&] { EXPECT_EQ(readAll(), cells); }), 0);

        for (int r = 0; r < kLines; ++r) {
            const int i = cells[r][number].mid(2).toInt();
            SCOPED_TRACE(cells[r][number].toStdString());
            ASSERT_EQ(cells[r][number], QStringLiteral("V-%1").arg(i, 3, 10, QLatin1Char('0')));
            const QStringList texts = wareDeleted(i) ? QStringList{QString(), QString(), QString()}
                                                     : QStringList{QStringLiteral("W-%1").arg(i, 3, 10, QLatin1Char('0')),
                                                                   QStringLiteral("ware %1").arg(i), QStringLiteral("spec %1").arg(i)};
            EXPECT_EQ((QStringList{cells[r][serial], cells[r][name], cells[r][spec]}), texts);
            EXPECT_EQ(cells[r][organ], counterpartDeleted(i) ? QString() : QStringLiteral("organ %1").arg(i));
            EXPECT_EQ(cells[r][room], QStringLiteral("默认库房"));
            if (wareDeleted(i)) {
                EXPECT_EQ(cells[r][cost], QString());
                EXPECT_EQ(cells[r][costTotal], QString());
            } else {
                EXPECT_EQ(rows[r]->GetColumnValue(cost).toCurrency(), ofClosedMonth(i) ? cents(10 * i + 7) : cents(i));
            }
        }
        list->SetAccountBook(nullptr);
        for (const char* table : {"RWareOut", "RWareIn", "P_WarePrice", "P_Period"}) exec(QStringLiteral("delete from %1;").arg(QLatin1String(table)));
    }
}

}  // namespace LineLookAheadTestFile
