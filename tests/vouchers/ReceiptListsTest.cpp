// The receipts' navigator node and lists on both engines: which folders the
// node shows before and after month-end closings, which receipts each
// folder lists, and the search by number.

#include "ZelvoKinds.h"
#include "product/ProductBookFixture.h"
#include "product/ZelvoLookups.h"
#include "vouchers/money/Receipt.h"

namespace ReceiptListsTestFile {

namespace {

// A day the target month lacks becomes that month's last day: 31 March less one month is 28
// February in 2011 and 29 February in 2012, and 29 February 2012 less twelve months is 28 February
// 2011. Otherwise the day stays, also across a year's end, as 15 January 2011 becomes 15 December
// 2010.
TEST(MoveMonths, KeepsTheDayWhereItExists)
{
    struct Case { int y, m, d, months, ey, em, ed; };
    for (const Case& c : {Case{2011, 3, 31, -1, 2011, 2, 28}, Case{2012, 3, 31, -1, 2012, 2, 29},
                          Case{2011, 1, 15, -1, 2010, 12, 15}, Case{2012, 2, 29, -12, 2011, 2, 28},
                          Case{2011, 8, 1, -12, 2010, 8, 1}}) {
        int y = 0, m = 0, d = 0;
        DecodeDate(MoveMonths(EncodeDate(c.y, c.m, c.d), c.months), y, m, d);
        EXPECT_EQ(QString("%1-%2-%3").arg(y).arg(m).arg(d), QString("%1-%2-%3").arg(c.ey).arg(c.em).arg(c.ed));
    }
}

// Each test has its own manager on the fixture's book. Receipts are written straight into the
// table with receipt(), captions() builds the folders, and numbersOf() reads one of them by its
// caption. Folders, search and manager refer to the book, so they must be detached before the base
// closes it.
class ReceiptLists : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        // When the base skips or fails there is no usable book; the manager then stays null, which
        // TearDown checks.
        if (IsSkipped() || HasFatalFailure()) return;
        manager = new TWareReceiveMoneyManager;
        manager->SetAccountBook(book.get());
        // The business date, not the machine's, dates the receipts in these tests.
        today = book->GetBusinessDate();
    }
    void TearDown() override
    {
        if (manager) {
            // The folders and the search are detached first, while the manager can still hand them
            // out, then the manager itself.
            for (int i = 0; i < manager->GetItems()->Count(); ++i)
                query<IAccountBookSyntax>(manager->GetItems()->Get(i))->SetAccountBook(nullptr);
            if (ComPtr<ISrchSqlCollection> s = manager->GetSearchCollection())
                s->GetAccountBookSyntax()->SetAccountBook(nullptr);
            manager->SetAccountBook(nullptr);
        }
        // Released before the base tears down, so no folder outlives the book's fixture.
        manager = nullptr;
        ProductBook::TearDown();
    }
    // Writes a row without going through a receipt object, so any status, date and period can be
    // set. A null period is stored as SQL NULL, which marks the receipt as not closed.
    void receipt(const QString& sn, int status, TDateTime date, const TGUID& period = TGUID())
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN,VrDate,Amount,"
                                                      "PeriodIID) values (%s,%s,%s,%s,1,%s)"),
                                       {conn->GuidToSQL(TGUID::create()), QString::number(status), conn->StrToSQL(sn),
                                        conn->DateTimeToSQL(date),
                                        period.isNull() ? QStringLiteral("NULL") : conn->GuidToSQL(period)})),
                  S_OK);
    }
    QStringList captions()
    {
        // Builds the folders anew before reading them, so call this after a closing and before
        // numbersOf().
        EXPECT_EQ(manager->BuildCollections(), 0);
        QStringList out;
        for (int i = 0; i < manager->GetItems()->Count(); ++i)
            out << query<IElement>(manager->GetItems()->Get(i))->GetCaption();
        return out;
    }
    // Refreshes the folder's rows first, then returns the numbers in the folder's own order. The
    // search collection is read the same way, as it too is a TVoucherFolder.
    static QStringList numbers(IInterface* list)
    {
        auto* folder = dynamic_cast<TVoucherFolder*>(query<ISqlCollection>(list).get());
        EXPECT_TRUE(folder);
        if (!folder) return {};
        EXPECT_EQ(folder->RefreshRows(), 0);
        QStringList out;
        ComPtr<IInterfaceList> items = folder->GetItems();
        for (int i = 0; i < items->Count(); ++i) out << query<IVoucherElement>(items->Get(i))->GetSN();
        return out;
    }
    QStringList numbersOf(const QString& caption)
    {
        // Found by caption and not by index, because the set of folders changes with the closings.
        // An unknown caption fails the test and gives an empty list.
        for (int i = 0; i < manager->GetItems()->Count(); ++i)
            if (query<IElement>(manager->GetItems()->Get(i))->GetCaption() == caption)
                return numbers(manager->GetItems()->Get(i).get());
        ADD_FAILURE() << caption.toStdString();
        return {};
    }

    ComPtr<TWareReceiveMoneyManager> manager;
    TDateTime today;
};

TEST_P(ReceiptLists, FoldersBeforeAndAfterClosings)
{
    const QString k = QStringLiteral("配件收款单");
    // With no month closed the folders follow the calendar only: day, week, this month, last
    // month, this year, last year, all.
    EXPECT_EQ(captions(), (QStringList{"本日" + k, "本周" + k, "本月" + k, "上月" + k, "本年" + k, "去年" + k, "所有" + k}));
    EXPECT_EQ(manager->GetCaption(), k);

    int y = 0, m = 0, d = 0;
    QStringList months;
    // Runs from the oldest month to the newest, and the closing times, 4 days ago up to 1 day ago,
    // follow the same order. Prepending leaves last month in months[0] and the month four back in
    // months[3].
    for (int back = 4; back >= 1; --back) {
        DecodeDate(MoveMonths(today, -back), y, m, d);
        closedMonth(y, m, IncDay(Now(), -back));
        months.prepend(Format(QStringLiteral("%d年%2d月"), {y, m}) + k);
    }
    // The open period and the closed months take the place of the week, this month and last month.
    // Four months are closed but only the newest three have a folder; months[3] is missing.
    EXPECT_EQ(captions(), (QStringList{"本日" + k, "本期待结的" + k, months[0], months[1], months[2], "本年" + k,
                                       "去年" + k, "所有" + k}));
    // The folders keep their IDs and paths across runs.
    ComPtr<IHrefElement> first = query<IHrefElement>(manager->GetItems()->Get(0));
    // The path is spelled out here, so a change to either ID fails the test.
    EXPECT_EQ(first->GetHref(), QStringLiteral("{6DDD594E-7828-47B4-9318-B427B2A308F8}.folders["
                                               "{4BDFADBE-BBDC-4BDE-91B8-6B2052A5A523}]"));
}

TEST_P(ReceiptLists, EachFolderListsItsReceipts)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(today, y, m, d);
    // The business date's own month is closed, so one day can hold both closed and open receipts.
    const TGUID period = closedMonth(y, m, Now());
    receipt(QStringLiteral("T-posted"), 0, today);
    // Noon of the same day: the day's folder must take in times after midnight, and this receipt
    // is expected ahead of the others.
    receipt(QStringLiteral("T-rechecked"), 1, EncodeDateTime(y, m, d, 12, 0, 0, 0));
    receipt(QStringLiteral("T-closed"), 0, today, period);
    receipt(QStringLiteral("T-void"), -5, today);
    receipt(QStringLiteral("T-draft"), -1, today);
    // Twelve months back is last year's folder; with no period it is also still open.
    receipt(QStringLiteral("Y-last"), 0, MoveMonths(today, -12));
    // Called for its building of the folders; the captions do not matter here.
    captions();
    // Newest voucher date first.
    EXPECT_EQ(numbersOf(QStringLiteral("本日配件收款单")).first(), QStringLiteral("T-rechecked"));
    QStringList todays = numbersOf(QStringLiteral("本日配件收款单"));
    // Sorted before comparing, because T-posted and T-closed share one date and their order is not
    // fixed.
    todays.sort();
    EXPECT_EQ(todays, (QStringList{"T-closed", "T-posted", "T-rechecked"}));
    QStringList open = numbersOf(QStringLiteral("本期待结的配件收款单"));
    open.sort();
    // The open folder goes by the missing period, not by the date, so last year's receipt is in it
    // and T-closed is not.
    EXPECT_EQ(open, (QStringList{"T-posted", "T-rechecked", "Y-last"}));
    EXPECT_EQ(numbersOf(Format(QStringLiteral("%d年%2d月"), {y, m}) + QStringLiteral("配件收款单")),
              QStringList{"T-closed"});
    EXPECT_EQ(numbersOf(QStringLiteral("去年配件收款单")), QStringList{"Y-last"});
    // Posted, rechecked, closed and last year's; the void and the draft receipt are left out here
    // too.
    EXPECT_EQ(numbersOf(QStringLiteral("所有配件收款单")).size(), 4);
    EXPECT_EQ(numbersOf(QStringLiteral("所有配件收款单")).first(), QStringLiteral("T-rechecked"));

    // The search finds void and draft receipts by number, exact or in part.
    ComPtr<ISrchSqlCollection> search = manager->GetSearchCollection();
    // Each call gives the same search object, so its text and mode last from one use to the next;
    // the loop sets both for each case.
    EXPECT_EQ(search.get(), manager->GetSearchCollection().get());
    struct Case { const char* text; bool fuzzy; QStringList found; };
    // An exact search for "void" does not find "T-void", while a fuzzy one for "dra" finds
    // "T-draft". The quote in "O'Neil" must reach the query as text: the refresh has to succeed
    // and find nothing.
    for (const Case& c : {Case{"T-void", false, {"T-void"}}, Case{"void", false, {}},
                          Case{"dra", true, {"T-draft"}}, Case{"O'Neil", true, {}}}) {
        SCOPED_TRACE(c.text);
        search->SetSearchText(QString::fromUtf8(c.text));
        search->SetFuzzyMatch(c.fuzzy ? 1 : 0);
        EXPECT_EQ(numbers(search.get()), c.found);
    }
}

TEST_P(ReceiptLists, TheBookMakesTheNodeAndFindsReceipts)
{
    RegisterZelvoKinds();
    // Made by class name with a null ID; the node still answers with the receipt kind's fixed ID.
    ComPtr<IVoucherManager> made =
        query<IVoucherManager>(MakeZelvoElement(QStringLiteral("TWareReceiveMoneyManager"), TGUID()));
    ASSERT_TRUE(made);
    EXPECT_EQ(query<IUniqueObject>(made)->GetID(), kReceiptKindIID);
    // A receipt that no folder shows is still found by IID.
    receipt(QStringLiteral("X-1"), -5, today);
    const TGUID id = ColumnGuid(conn->QueryValue(QStringLiteral("select IID from V_WareReceiveMoney where SN='X-1'")));
    // A folder built without a manager and without refreshing its rows, so FindItem has to look
    // the receipt up by itself. The receipt is void, which the folder's list would leave out.
    ComPtr<TVoucherFolder> all(new TVoucherFolder(ReceiptFolders(), TVoucherFolderKind::All));
    all->SetAccountBook(book.get());
    ComPtr<IVoucherElement> found = query<IVoucherElement>(all->FindItem(id));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetSN(), QStringLiteral("X-1"));
    // An unknown ID gives null and no empty receipt.
    EXPECT_FALSE(all->FindItem(TGUID::create()));
    // The receipt found is let go before its folder is detached from the book.
    found = nullptr;
    all->SetAccountBook(nullptr);
}

ZELVO_ON_BOTH_ENGINES(ReceiptLists);

}  // namespace

}  // namespace ReceiptListsTestFile
