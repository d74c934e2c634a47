// The closing log on both engines: its year folders newest first and the
// folder of every closing, the captions with their blanks, and which
// periods each folder lists.

#include "periods/ClosingLog.h"
#include "ZelvoKinds.h"
#include "product/ProductBookFixture.h"
#include "product/ZelvoLookups.h"

namespace ClosingLogTestFile {

namespace {

// The fixture holds one TPeriodManager node bound to the test's book. Each case adds its closings
// first, then calls folders(), which synchronizes the node and reads the captions and months back
// for comparison.
class ClosingLog : public ProductBook {
protected:
    void SetUp() override
    {
        ProductBook::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that call, so it has to be
        // tested here before the book is used.
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterZelvoKinds();
        node = query<ISimpleFolder>(MakeZelvoElement(QStringLiteral("TPeriodManager"), TGUID()));
        ASSERT_TRUE(node);
        query<IAccountBookSyntax>(node)->SetAccountBook(book.get());
    }
    void TearDown() override
    {
        // The node lets go of the book before the base class tears down. It is null when SetUp
        // stopped early.
        if (node) query<IAccountBookSyntax>(node)->SetAccountBook(nullptr);
        node = nullptr;
        ProductBook::TearDown();
    }
    // The folders' captions, and each folder's month captions in order.
    QStringList folders(QList<QStringList>* months = nullptr)
    {
        // Synchronizing on each call picks up the closings made since SetUp. The checks here are
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(query<ISynchronizationAble>(node)->Synchronize(0, nullptr), 0);
        QStringList captions;
        ComPtr<IInterfaceList> children = node->GetChildren();
        for (int i = 0; i < children->Count(); ++i) {
            captions << query<IElement>(children->Get(i))->GetCaption();
            if (!months) continue;
            auto* list = dynamic_cast<TPeriodCollection*>(query<ISqlReadAbleCollection>(children->Get(i)).get());
            EXPECT_TRUE(list);
            // A child of another class adds a caption but no month list, so the two lists then
            // differ in length.
            if (!list) continue;
            EXPECT_EQ(list->RefreshRows(), 0);
            QStringList m;
            ComPtr<IInterfaceList> rows = list->GetItems();
            for (int r = 0; r < rows->Count(); ++r)
                m << query<IPriorityListItem>(rows->Get(r))->GetColumnValue(0).toString();
            *months << m;
            list->SetAccountBook(nullptr);
        }
        return captions;
    }

    ComPtr<ISimpleFolder> node;
};

// The expected months hold one empty list, not none: the folder is there but has no rows.
TEST_P(ClosingLog, WithoutClosingsOnlyTheAllFolder)
{
    QList<QStringList> months;
    EXPECT_EQ(folders(&months), QStringList{QStringLiteral("所有   结帐记录 ")});
    EXPECT_EQ(months, QList<QStringList>{QStringList()});
    EXPECT_EQ(query<IElement>(node)->GetCaption(), QStringLiteral("期末结帐日志"));
}

TEST_P(ClosingLog, YearsNewestFirstEachWithItsMonths)
{
    // Closed on 3 January 2011, yet expected under 2010: the folder year follows the month closed,
    // not the closing date. Likewise no 2012 folder is expected for December 2011.
    closedMonth(2010, 12, EncodeDate(2011, 1, 3));
    closedMonth(2011, 3, EncodeDate(2011, 4, 2));
    closedMonth(2011, 12, EncodeDate(2012, 1, 2));
    QList<QStringList> months;
    EXPECT_EQ(folders(&months), (QStringList{QStringLiteral("2011 年 结帐记录 "), QStringLiteral("2010 年 结帐记录 "),
                                             QStringLiteral("所有   结帐记录 ")}));
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(months.size(), 3);
    EXPECT_EQ(months[0], (QStringList{QStringLiteral("2011年12月"), QStringLiteral("2011年 3月")}));
    EXPECT_EQ(months[1], QStringList{QStringLiteral("2010年12月")});
    EXPECT_EQ(months[2], (QStringList{QStringLiteral("2011年12月"), QStringLiteral("2011年 3月"),
                                      QStringLiteral("2010年12月")}));
}

// Needs no book, so it runs once, outside the engine fixture. Fields and columns are numbered
// differently: field 3, set to 1 August 2011, comes back as column 0, "2011年 8月", with a blank
// padding the one-digit month. Column 4 lies past the last one and gives an empty caption and zero
// flags.
TEST(ClosingLogRows, ColumnsOfAPeriod)
{
    ComPtr<TAdvPeriodElement> p(new TAdvPeriodElement);
    p->SetFieldValue(2, QStringLiteral("月结"));
    p->SetFieldValue(3, EncodeDate(2011, 8, 1));
    p->SetFieldValue(5, QStringLiteral("zhang"));
    struct Col { int n; const char* caption; QString value; quint32 flags; };
    for (const Col& c : {Col{0, "结帐月度", QStringLiteral("2011年 8月"), 0x10000000},
                         Col{1, "标题", QStringLiteral("月结"), 0x10000000}, Col{2, "结帐日期", QString(), 0x80000000},
                         Col{3, "结帐人", QStringLiteral("zhang"), 0x10000000}, Col{4, "", QString(), 0}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(p->GetColumnCaption(c.n), QString::fromUtf8(c.caption));
        // Column 2 is checked by caption and flags only.
        if (c.n != 2) { EXPECT_EQ(p->GetColumnValue(c.n).toString(), c.value); }
        EXPECT_EQ(p->GetColumnFlags(c.n), c.flags);
    }
}

ZELVO_ON_BOTH_ENGINES(ClosingLog);

}  // namespace

}  // namespace ClosingLogTestFile
