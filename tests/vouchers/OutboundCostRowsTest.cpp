// The outbound list's cost columns (配件成本, 毛利, 毛利率) on both engines:
// each row shows what its voucher read alone from the book says (a voucher
// with no lines, one naming a ware the book no longer has, a closed one,
// one a clerk limited to another store room does not see), and reading the
// cost cells of every row runs a few statements a step of rows - the lines
// of the step and their wares' prices - however many wares they name.

#include <iostream>

#include <gtest/gtest.h>

#include "core/CellValues.h"
#include "core/Format.h"
#include "data/BookStatements.h"
#include "LoggedInSession.h"
#include "vouchers/GoodsBook.h"
#include "vouchers/GoodsLines.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"

namespace OutboundCostRowsTestFile {

namespace {

const QStringList kCostCaptions = {QStringLiteral("配件成本 "), QStringLiteral("毛利"), QStringLiteral("毛利率")};

// The cost cells of a list row or a voucher, as the list shows them.
QStringList costCells(IInterface* row)
{
    QStringList cells;
    ComPtr<IPriorityListItem> item = query<IPriorityListItem>(row);
    EXPECT_TRUE(item);
    if (!item) return cells;
    for (const QString& caption : kCostCaptions) {
        int at = -1;
        for (int c = 0; c < item->GetColumnCount() && at < 0; ++c)
            if (item->GetColumnCaption(c) == caption) at = c;
        EXPECT_GE(at, 0) << "no column " << caption.toStdString();
        if (at >= 0) cells << FormatCellValue(item->GetColumnFlags(at), item->GetColumnValue(at));
    }
    return cells;
}

class OutboundCostRows : public LoggedInSession {
protected:
    // A posted outbound voucher of the room, sold for `amount`.
    TGUID voucher(const QString& sn, const TGUID& room, const QList<Line>& lines, int amount,
                  const TGUID& period = TGUID(), int periodAmount = 0)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate,StoreRoomIID,CatalogIID,"
                                                      "WareSetXML,WareAmount,PeriodIID,PeriodAmount) "
                                                      "values (%s,0,%s,%s,%s,%s,%s,%d,%s,%d);"),
                                       {conn->GuidToSQL(id), conn->StrToSQL(sn), conn->DateTimeToSQL(Now()),
                                        conn->GuidToSQL(room), conn->GuidToSQL(movement::kCashSale),
                                        lines.isEmpty() ? QStringLiteral("NULL") : conn->StrToSQL(linesXml(lines)), amount,
                                        period.isNull() ? QStringLiteral("NULL") : conn->GuidToSQL(period), periodAmount})),
                  S_OK);
        return id;
    }
    void loginAgain(IAccountElement* as)
    {
        book->Logout();
        ASSERT_EQ(book->Login(as, window.get()), 0);
    }
    ComPtr<TGoodsVoucherList> allVouchers()
    {
        ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(OutStoreRoomKind(), TGoodsFolder::All));
        list->SetAccountBook(book.get());
        return list;
    }
    int statements(const std::function<void()>& work) { return testsupport::BookStatements(book.get(), work); }
};

ZELVO_ON_BOTH_ENGINES(OutboundCostRows);

}  // namespace

// Each row's cost cells against its voucher read alone, for the
// administrator and for a clerk (log-in and shown names apart, no rights
// but the list's, one store room) who does not see the other room's row.
TEST_P(OutboundCostRows, EachRowShowsWhatItsVoucherReadAloneSays)
{
    const TGUID room = TGUID::create(), otherRoom = TGUID::create();
    const TGUID bought = goodsbook::insertWare(conn.get(), QStringLiteral("A-1"));
    const TGUID neverBought = goodsbook::insertWare(conn.get(), QStringLiteral("B-2"));
    const TGUID deleted = goodsbook::insertWare(conn.get(), QStringLiteral("C-3"));
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update EWare set InPrice=8.5 where IID=%s;"), {conn->GuidToSQL(neverBought)})), S_OK);
    // Five at 30.20 and five at 30.30: the average is not either price.
    goodsbook::receive(book.get(), room, {{bought, "5", "30.2"}, {deleted, "3", "11"}}, QStringLiteral("IN-1"));
    goodsbook::receive(book.get(), room, {{bought, "5", "30.3"}}, QStringLiteral("IN-2"));

    const struct {
        const char* sn;
        bool otherRoom;
        QList<Line> lines;
        int amount;
        bool closed;
        const char* cost;  // as the list shows it
        const char* margin;
        const char* rate;
    } cases[] = {
        {"CK-001", false, {{bought, "2", "50"}}, 100, false, "60.50", "39.50", "65.30%"},
        {"CK-002", false, {{bought, "1", "50"}, {neverBought, "2", "20"}}, 90, false, "47.25", "42.75", "90.50%"},
        {"CK-003", false, {}, 0, false, "0.00", "0.00", "DIV0"},
        {"CK-004", false, {{deleted, "2", "20"}, {bought, "1", "50"}}, 90, false, "30.25", "59.75", "197.50%"},
        {"CK-005", false, {{bought, "1", "50"}}, 50, true, "77.00", "-27.00", "-35.10%"},
        {"CK-006", true, {{bought, "3", "50"}, {neverBought, "1", "20"}}, 170, false, "99.25", "70.75", "71.30%"},
    };
    const TGUID period = TGUID::create();
    QHash<TGUID, QString> snOf;
    for (const auto& c : cases) {
        const TGUID id = voucher(QString::fromLatin1(c.sn), c.otherRoom ? otherRoom : room, c.lines, c.amount,
                                 c.closed ? period : TGUID(), c.closed ? 77 : 0);
        snOf.insert(id, QString::fromLatin1(c.sn));
    }
    // The ware leaves the book after the voucher that names it.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from EWare where IID=%s;"), {conn->GuidToSQL(deleted)})), S_OK);

    account(QStringLiteral("clerk_w"), {}, {room}, true);
    ASSERT_EQ(conn->Execute(QStringLiteral("update Audit set NikeName='王五' where UserName='clerk_w'")), S_OK);
    const ComPtr<IAccountElement> viewers[] = {user(), user(QStringLiteral("clerk_w"), QStringLiteral("pw"))};
    ASSERT_TRUE(viewers[1]);
    ASSERT_EQ(viewers[1]->GetDisplayName(), QStringLiteral("王五"));
    for (const ComPtr<IAccountElement>& viewer : viewers) {
        const bool clerk = viewer->GetUserName() == QLatin1String("clerk_w");
        SCOPED_TRACE(viewer->GetUserName().toStdString());
        // Each voucher read alone, in a session of its own.
        loginAgain(viewer.get());
        QHash<QString, QStringList> alone;
        {
            ComPtr<TGoodsVoucherList> unread = allVouchers();
            for (auto it = snOf.cbegin(); it != snOf.cend(); ++it) {
                ComPtr<IInterface> v = unread->FindItem(it.key());
                if (!v) continue;
                alone[it.value()] = costCells(v.get());
                if (ComPtr<IAccountBookSyntax> bound = query<IAccountBookSyntax>(v)) bound->SetAccountBook(nullptr);
            }
            unread->SetAccountBook(nullptr);
        }
        // The list, read and its cost cells shown in a new session.
        loginAgain(viewer.get());
        ComPtr<TGoodsVoucherList> list = allVouchers();
        ASSERT_EQ(list->GetSynchronization()->Synchronize(0, nullptr), 0);
        ComPtr<IInterfaceList> items = list->GetItems();
        QHash<QString, QStringList> listed;
        for (int i = 0; i < items->Count(); ++i) listed[query<IVoucherElement>(items->Get(i))->GetSN()] = costCells(items->Get(i).get());
        EXPECT_EQ(listed.size(), clerk ? 5 : 6);
        for (const auto& c : cases) {
            const QString sn = QString::fromLatin1(c.sn);
            SCOPED_TRACE(c.sn);
            if (clerk && c.otherRoom) {
                EXPECT_FALSE(listed.contains(sn)) << "a row of a room the clerk does not have";
                continue;
            }
            ASSERT_TRUE(listed.contains(sn));
            EXPECT_EQ(listed[sn], alone.value(sn));
            EXPECT_EQ(listed[sn], (QStringList{QString::fromLatin1(c.cost), QString::fromLatin1(c.margin), QString::fromLatin1(c.rate)}));
        }
        list->SetAccountBook(nullptr);
    }
}

// Every row's cost cells, the list's rows naming many wares (a ware of its
// own for each row, and a few shared), read in the list's order: the lines
// of a step of rows and their wares' prices come in a constant number of
// statements a step, not a statement a ware.
TEST_P(OutboundCostRows, TheCostCellsOfAStepOfRowsTakeAFewStatements)
{
    constexpr int kRows = 300;
    const TGUID room = TGUID::create();
    QList<TGUID> shared;
    for (int i = 0; i < 3; ++i) shared << goodsbook::insertWare(conn.get(), QStringLiteral("S-%1").arg(i));
    goodsbook::receive(book.get(), room, {{shared[0], "4", "10"}, {shared[1], "4", "12.5"}}, QStringLiteral("IN-1"));
    QStringList wareRows, rows;
    QHash<QString, Currency> costOf;
    for (int i = 0; i < kRows; ++i) {
        // Its own ware at a reference price of i cents and one of the shared.
        const TGUID own = TGUID::create();
        wareRows << Format(QStringLiteral("(%s,%s,%s,%s)"), {conn->GuidToSQL(own), conn->StrToSQL(QStringLiteral("W-%1").arg(i)),
                                                         conn->StrToSQL(QStringLiteral("W-%1").arg(i)),
                                                         QString::number(i / 100.0, 'f', 2)});
        const QString sn = QStringLiteral("CK-%1").arg(i, 4, 10, QLatin1Char('0'));
        const Line lines[] = {{own, "2", "9"}, {shared[i % 3], "1", "30"}};
        costOf[sn] = Currency::fromDouble(2 * i / 100.0 + (i % 3 == 0 ? 10 : i % 3 == 1 ? 12.5 : 0));
        rows << Format(QStringLiteral("(%s,0,%s,%s,%s,%s,100)"),
                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(sn), conn->DateTimeToSQL(Now()), conn->GuidToSQL(room),
                        conn->StrToSQL(linesXml({lines[0], lines[1]}))});
    }
    ASSERT_EQ(conn->Execute(QStringLiteral("insert into EWare(IID,SerialCode,WareName,InPrice) values ") + wareRows.join(u',')), S_OK);
    ASSERT_EQ(conn->Execute(QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate,StoreRoomIID,WareSetXML,WareAmount) values ") +
                            rows.join(u',')),
              S_OK);

    ComPtr<TGoodsVoucherList> list = allVouchers();
    ASSERT_EQ(list->GetSynchronization()->Synchronize(0, nullptr), 0);
    ComPtr<IInterfaceList> items = list->GetItems();
    ASSERT_EQ(items->Count(), kRows);
    int checked = 0;
    const int run = statements([&] {
        for (int i = 0; i < items->Count(); ++i) {
            const QString sn = query<IVoucherElement>(items->Get(i))->GetSN();
            const QStringList cells = costCells(items->Get(i).get());
            ASSERT_EQ(cells.size(), 3);
            EXPECT_EQ(cells[0], FormatCellValue(0x24000000, Variant(costOf.value(sn)))) << sn.toStdString();
            ++checked;
        }
    });
    EXPECT_EQ(checked, kRows);
    std::cout << "[ statements ] " << (postgres() ? "PostgreSQL" : "SQLite") << ": " << run << " for the cost cells of "
              << kRows << " rows naming " << kRows + 3 << " wares" << std::endl;
    // The rows about a row asked, 64 either way: a step of at least 65 new
    // rows, its lines in one statement and its wares' prices in two. A
    // statement a ware (more than 300) before.
    const int steps = (kRows + 64) / 65;
    EXPECT_LE(run, 3 * steps) << "statements for " << kRows << " rows";
    EXPECT_GE(run, steps) << "the lines were not read";
    list->SetAccountBook(nullptr);
}

}  // namespace OutboundCostRowsTestFile
