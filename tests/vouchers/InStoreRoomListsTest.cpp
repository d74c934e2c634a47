// The inbound vouchers' folders: which the manager builds as closings come,
// and which vouchers each lists, on both engines.

#include <gtest/gtest.h>

#include "core/DateRanges.h"
#include "core/Format.h"
#include "product/ProductSession.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace {

class InStoreRoomLists : public ProductSession {
protected:
    void SetUp() override
    {
        ProductSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(book->Login(user().get(), window.get()), 0);
        today = DateOf(book->GetBusinessDate());
    }
    void TearDown() override
    {
        manager = nullptr;
        ProductSession::TearDown();
    }
    TGUID voucher(const QString& sn, int status, TDateTime date, const TGUID& period = TGUID())
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,VrDate,StoreRoomIID,"
                                                      "PeriodIID) values (%s,%d,%s,%s,%s,%s);"),
                                       {conn->GuidToSQL(id), status, conn->StrToSQL(sn), conn->DateTimeToSQL(date),
                                        conn->GuidToSQL(room),
                                        period.isNull() ? QStringLiteral("NULL") : conn->GuidToSQL(period)})),
                  S_OK);
        return id;
    }
    TGUID period(int year, int month, int order)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) "
                                                      "values (%s,'月结',%s,%s,'zhang');"),
                                       {conn->GuidToSQL(id), conn->DateTimeToSQL(EncodeDate(year, month, 1)),
                                        conn->DateTimeToSQL(EncodeDate(2020, 1, order))})),
                  S_OK);
        return id;
    }
    QList<ComPtr<ISqlCollection>> folders()
    {
        manager = new TGoodsVoucherManager(InStoreRoomKind());
        manager->SetAccountBook(book.get());
        EXPECT_EQ(manager->BuildCollections(), 0);
        QList<ComPtr<ISqlCollection>> result;
        ComPtr<IInterfaceList> items = manager->GetItems();
        for (int i = 0; i < items->Count(); ++i) result << query<ISqlCollection>(items->Get(i));
        return result;
    }
    static QStringList captions(const QList<ComPtr<ISqlCollection>>& lists)
    {
        QStringList c;
        for (const auto& l : lists) c << query<IElement>(l)->GetCaption();
        return c;
    }
    static QSet<TGUID> rows(ISqlCollection* list)
    {
        query<ISynchronizationAble>(list)->Synchronize(0, nullptr);
        QSet<TGUID> ids;
        ComPtr<IInterfaceList> items = query<ICollection>(list)->GetItems();
        for (int i = 0; i < items->Count(); ++i) ids << query<IUniqueObject>(items->Get(i))->GetID();
        return ids;
    }

    TGUID room = TGUID::create();
    TDateTime today;
    ComPtr<TGoodsVoucherManager> manager;
};

ZELVO_ON_BOTH_ENGINES(InStoreRoomLists);

const QString kKind = QStringLiteral("配件入库单");

}  // namespace

// Without closings the date folders; with closings the vouchers awaiting
// one and the last three closed months.
TEST_P(InStoreRoomLists, TheManagerBuildsTheFoldersTheClosingsCallFor)
{
    EXPECT_EQ(captions(folders()),
              (QStringList{QStringLiteral("所有配件入库草稿"), "本日" + kKind, "本周" + kKind, "本月" + kKind, "上月" + kKind,
                           "本年" + kKind, "去年" + kKind, "所有" + kKind}));
    period(2025, 1, 1);
    EXPECT_EQ(captions(folders()),
              (QStringList{QStringLiteral("所有配件入库草稿"), "本日" + kKind, "本期待结的" + kKind,
                           QStringLiteral("2025年 1月") + kKind, "本年" + kKind, "去年" + kKind, "所有" + kKind}));
    period(2025, 2, 2);
    period(2025, 3, 3);
    period(2025, 4, 4);
    const QStringList c = captions(folders());
    ASSERT_EQ(c.size(), 9);
    EXPECT_EQ(c.mid(2, 4), (QStringList{"本期待结的" + kKind, QStringLiteral("2025年 4月") + kKind,
                                        QStringLiteral("2025年 3月") + kKind, QStringLiteral("2025年 2月") + kKind}));
    // The same folder of the kind keeps its ID from build to build.
    EXPECT_EQ(query<IUniqueObject>(folders()[0])->GetID(), query<IUniqueObject>(folders()[0])->GetID());
}

// Drafts only in the drafts folder; voided vouchers in no folder but found
// by their number; the settled ones under their period.
TEST_P(InStoreRoomLists, EachFolderListsItsVouchers)
{
    const TGUID closed = period(2025, 1, 1);
    const TGUID draft = voucher("202601-01", -1, today);
    const TGUID posted = voucher("202601-02", 0, today);
    const TGUID rechecked = voucher("202601-03", 1, today);
    const TGUID voided = voucher("202601-04", -5, today);
    const TGUID settled = voucher("202501-01", 0, EncodeDate(2025, 1, 20), closed);
    const TGUID old = voucher("199901-01", 0, EncodeDate(1999, 1, 2));

    const QList<ComPtr<ISqlCollection>> lists = folders();
    ASSERT_EQ(lists.size(), 7);
    // drafts, today, awaiting closing, the closed month, this year, last year, all
    EXPECT_EQ(rows(lists[0].get()), (QSet<TGUID>{draft}));
    EXPECT_EQ(rows(lists[1].get()), (QSet<TGUID>{posted, rechecked}));
    EXPECT_EQ(rows(lists[2].get()), (QSet<TGUID>{posted, rechecked, old}));
    EXPECT_EQ(rows(lists[3].get()), (QSet<TGUID>{settled}));
    EXPECT_EQ(rows(lists[4].get()), (QSet<TGUID>{posted, rechecked}));
    EXPECT_EQ(rows(lists[6].get()), (QSet<TGUID>{posted, rechecked, settled, old}));
    for (const auto& l : lists) EXPECT_FALSE(rows(l.get()).contains(voided));

    // A found row is a voucher of the kind, read with its columns.
    ComPtr<IVoucherElement> found = query<IVoucherElement>(lists[1]->FindItem(posted));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetSN(), QStringLiteral("202601-02"));
    EXPECT_EQ(found->GetVoucherKindIID(), kInStoreRoomKindIID);
    EXPECT_FALSE(lists[1]->FindItem(TGUID::create()));

    ComPtr<ISrchSqlCollection> search = manager->GetSearchCollection();
    EXPECT_EQ(search.get(), manager->GetSearchCollection().get());
    const struct {
        const char* text;
        bool fuzzy;
        QSet<TGUID> found;
    } searches[] = {
        {"202601-04", false, {voided}},
        {"202601-0", false, {}},
        {"202601-0", true, {draft, posted, rechecked, voided}},
        {"01-01", true, {draft, settled, old}},
        {"'; drop table V_InStoreRoom; --", true, {}},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.text);
        search->SetSearchText(QString::fromUtf8(s.text));
        search->SetFuzzyMatch(s.fuzzy);
        EXPECT_EQ(rows(search.get()), s.found);
    }
}
