// The stock transfers' lists on both engines: the manager's folders with
// and without closed periods (two period folders at most), what each folder
// and the number search show, and a user limited to one store room, who
// sees the transfers out of it and into it and no others, in every folder.

#include <gtest/gtest.h>

#include "core/Format.h"
#include "LoggedInSession.h"
#include "product/ZelvoAccount.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/GoodsBook.h"
#include "vouchers/goods/transfer/MoveWare.h"

namespace MoveWareListsTestFile {

namespace {

class MoveWareLists : public LoggedInSession {
protected:
    void SetUp() override
    {
        LoggedInSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        today = DateOf(book->GetBusinessDate());
    }
    void TearDown() override
    {
        manager = nullptr;
        LoggedInSession::TearDown();
    }
    TGUID transfer(const QString& sn, int status, const TGUID& from, const TGUID& to)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_MoveWare(IID,Status,SN,VrDate,FromStoreRoomIID,ToStoreRoomIID) "
                                                      "values (%s,%d,%s,%s,%s,%s);"),
                                       {conn->GuidToSQL(id), status, conn->StrToSQL(sn), conn->DateTimeToSQL(today),
                                        conn->GuidToSQL(from), conn->GuidToSQL(to)})),
                  S_OK);
        return id;
    }
    QList<ComPtr<ISqlCollection>> folders()
    {
        manager = new TGoodsVoucherManager(MoveWareKind());
        return goodsbook::folders(manager.get(), book.get());
    }
    static QSet<TGUID> rows(IInterface* list) { return goodsbook::rows(list); }
    TGUID closedMonth(int year, int month, int daysBack)
    {
        return TestBook::closedMonth(year, month, IncDay(Now(), -daysBack));
    }

    TGUID a = TGUID::create(), b = TGUID::create(), c = TGUID::create();
    TDateTime today;
    ComPtr<TGoodsVoucherManager> manager;
};

ZELVO_ON_BOTH_ENGINES(MoveWareLists);

const QString kKind = QStringLiteral("配件调拨单");

}  // namespace

// Eight folders without a closing: drafts only among the drafts, voided
// transfers only found by number; one closed period gives seven folders,
// two or more give eight with two period folders.
TEST_P(MoveWareLists, TheFoldersAndWhatEachShows)
{
    const TGUID draft = transfer("2026-08-03-1", -1, a, b);
    const TGUID posted = transfer("2026-08-03-2", 0, a, b);
    const TGUID checked = transfer("2026-08-03-3", 1, b, a);
    const TGUID voided = transfer("2026-08-03-4", -5, a, b);

    QList<ComPtr<ISqlCollection>> lists = folders();
    ASSERT_EQ(lists.size(), 8);
    EXPECT_EQ(query<IElement>(lists[0])->GetCaption(), QStringLiteral("所有配件调拨草稿"));
    EXPECT_EQ(query<IElement>(lists[0])->GetDescription(), QStringLiteral("所有调拨草稿  "));
    EXPECT_EQ(query<IElement>(lists[1])->GetCaption(), "本日" + kKind);
    EXPECT_EQ(query<IElement>(lists[7])->GetCaption(), "所有" + kKind);
    EXPECT_EQ(rows(lists[0].get()), (QSet<TGUID>{draft}));
    EXPECT_EQ(rows(lists[1].get()), (QSet<TGUID>{posted, checked}));
    EXPECT_EQ(rows(lists[7].get()), (QSet<TGUID>{posted, checked}));

    ComPtr<ISrchSqlCollection> search = manager->GetSearchCollection();
    search->SetSearchText(QStringLiteral("08-03-"));
    search->SetFuzzyMatch(1);
    EXPECT_EQ(rows(search.get()), (QSet<TGUID>{draft, posted, checked, voided}));
    search->SetSearchText(QStringLiteral("2026-08-03-4"));
    search->SetFuzzyMatch(0);
    EXPECT_EQ(rows(search.get()), (QSet<TGUID>{voided}));

    closedMonth(2026, 6, 40);
    lists = folders();
    ASSERT_EQ(lists.size(), 7);
    EXPECT_EQ(query<IElement>(lists[2])->GetCaption(), "本期待结的" + kKind);
    EXPECT_EQ(rows(lists[2].get()), (QSet<TGUID>{posted, checked}));
    closedMonth(2026, 5, 70);
    closedMonth(2026, 4, 100);
    EXPECT_EQ(folders().size(), 8);
}

// A clerk of store room A sees the transfers from A and into A, not the one
// between two other rooms, in every folder and the search; the
// administrator sees them all.
TEST_P(MoveWareLists, AUserOfOneStoreRoomSeesTransfersOutOfAndIntoIt)
{
    const TGUID out = transfer("2026-08-03-1", 0, a, b);
    const TGUID in = transfer("2026-08-03-2", 0, b, a);
    const TGUID other = transfer("2026-08-03-3", 0, b, c);
    const TGUID outDraft = transfer("2026-08-03-4", -1, a, c);
    const TGUID otherDraft = transfer("2026-08-03-5", -1, c, b);
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "clerk" : "administrator");
        if (limited) {
            ComPtr<IAccountElement> clerk = account(QStringLiteral("clerk"), {}, {a}, true);
            ASSERT_TRUE(clerk);
            book->Logout();
            ASSERT_EQ(book->Login(clerk.get(), window.get()), 0);
        }
        const QList<ComPtr<ISqlCollection>> lists = folders();
        ASSERT_EQ(lists.size(), 8);
        EXPECT_EQ(rows(lists[0].get()), (limited ? QSet<TGUID>{outDraft} : QSet<TGUID>{outDraft, otherDraft}));
        for (int i = 1; i < lists.size(); ++i) {
            if (query<IElement>(lists[i])->GetCaption().startsWith(QStringLiteral("上月")) ||
                query<IElement>(lists[i])->GetCaption().startsWith(QStringLiteral("去年")))
                continue;
            EXPECT_EQ(rows(lists[i].get()), (limited ? QSet<TGUID>{out, in} : QSet<TGUID>{out, in, other})) << i;
        }
        ComPtr<ISrchSqlCollection> search = manager->GetSearchCollection();
        search->SetSearchText(QStringLiteral("2026-08-03"));
        search->SetFuzzyMatch(1);
        EXPECT_EQ(rows(search.get()).size(), limited ? 3 : 5);
    }
}

}  // namespace MoveWareListsTestFile
