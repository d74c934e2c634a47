// The outbound vouchers' lists on both engines: the manager's folders, a
// customer's vouchers and sales as the book hands them out, a host's
// vouchers, the number search, and what a user limited to some store rooms
// sees in each; and the user's store rooms right after log-in.

#include <gtest/gtest.h>

#include "core/Format.h"
#include "core/MD5.h"
#include "LoggedInSession.h"
#include "product/ZelvoAccount.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/GoodsBook.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"

namespace OutStoreRoomListsTestFile {

namespace {

class OutStoreRoomLists : public LoggedInSession {
protected:
    void SetUp() override
    {
        LoggedInSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        today = DateOf(book->GetBusinessDate());
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,CustName) values (%s,%s,0,'O''Brien 机械');"),
                                       {conn->GuidToSQL(cust), conn->GuidToSQL(TGUID())})),
                  S_OK);
    }
    void TearDown() override
    {
        manager = nullptr;
        LoggedInSession::TearDown();
    }
    TGUID voucher(const QString& sn, int status, const TGUID& kind = movement::kCashSale, const TGUID& host = TGUID())
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate,StoreRoomIID,"
                                                      "Cust_IID,CatalogIID,Host_IID) values (%s,%d,%s,%s,%s,%s,%s,%s);"),
                                       {conn->GuidToSQL(id), status, conn->StrToSQL(sn), conn->DateTimeToSQL(today),
                                        conn->GuidToSQL(room), conn->GuidToSQL(cust), conn->GuidToSQL(kind),
                                        host.isNull() ? QStringLiteral("NULL") : conn->GuidToSQL(host)})),
                  S_OK);
        return id;
    }
    QList<ComPtr<ISqlCollection>> folders()
    {
        manager = new TGoodsVoucherManager(OutStoreRoomKind());
        return goodsbook::folders(manager.get(), book.get());
    }
    static QSet<TGUID> rows(IInterface* list) { return goodsbook::rows(list); }
    ComPtr<ICustElement> customer() { return query<IZelvoAccountBookElement>(book)->GetCust(cust); }

    TGUID room = TGUID::create();
    TGUID cust = TGUID::create();
    TDateTime today;
    ComPtr<TGoodsVoucherManager> manager;
};

ZELVO_ON_BOTH_ENGINES(OutStoreRoomLists);

const QString kKind = QStringLiteral("配件出库单");

}  // namespace

// The manager's folders, a customer's two lists and the number search:
// drafts only among the drafts, voided vouchers only found by number.
TEST_P(OutStoreRoomLists, EachListShowsItsVouchers)
{
    const TGUID draft = voucher("2026001-001", -1);
    const TGUID sale = voucher("2026001-002", 0);
    const TGUID gift = voucher("2026001-003", 1, movement::kGiftOut);
    const TGUID voided = voucher("2026001-004", -5);

    const QList<ComPtr<ISqlCollection>> lists = folders();
    ASSERT_EQ(lists.size(), 8);
    EXPECT_EQ(query<IElement>(lists[0])->GetCaption(), QStringLiteral("所有配件出库草稿"));
    EXPECT_EQ(query<IElement>(lists[0])->GetDescription(), QStringLiteral("所有出库草稿  "));
    EXPECT_EQ(query<IElement>(lists[7])->GetCaption(), "所有" + kKind);
    EXPECT_EQ(rows(lists[0].get()), (QSet<TGUID>{draft}));
    EXPECT_EQ(rows(lists[1].get()), (QSet<TGUID>{sale, gift}));
    EXPECT_EQ(rows(lists[7].get()), (QSet<TGUID>{sale, gift}));

    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ComPtr<ICustElement> c = customer();
    ASSERT_TRUE(c);
    ComPtr<IInterface> all = zelvo->GetOrganStoreRoomVouchers(c.get());
    ComPtr<IInterface> sales = zelvo->GetCustSaleOutVouchers(c.get());
    ASSERT_TRUE(all && sales);
    EXPECT_EQ(rows(all.get()), (QSet<TGUID>{sale, gift}));
    EXPECT_EQ(rows(sales.get()), (QSet<TGUID>{sale}));
    EXPECT_EQ(query<IElement>(all)->GetCaption(), QStringLiteral("O'Brien 机械 ") + kKind);
    EXPECT_EQ(query<IHrefElement>(all)->GetHref(), query<IHrefElement>(c)->GetHref() + QStringLiteral(".folders.c_a_v"));

    ComPtr<ISrchSqlCollection> search = manager->GetSearchCollection();
    search->SetSearchText(QStringLiteral("001-00"));
    search->SetFuzzyMatch(1);
    EXPECT_EQ(rows(search.get()), (QSet<TGUID>{draft, sale, gift, voided}));
    search->SetSearchText(QStringLiteral("2026001-004"));
    search->SetFuzzyMatch(0);
    EXPECT_EQ(rows(search.get()), (QSet<TGUID>{voided}));
}

// A user limited to one store room sees its vouchers only: in the manager's
// folders, the customer's list, the number search and a host's list.
TEST_P(OutStoreRoomLists, AUserOfSomeStoreRoomsSeesOnlyTheirVouchers)
{
    const TGUID host = TGUID::create();
    const TGUID mine = voucher("2026001-001", 0, movement::kCashSale, host);
    const TGUID ownRoom = room;
    room = TGUID::create();
    const TGUID other = voucher("2026001-002", 0, movement::kCashSale, host);
    const TGUID otherVoided = voucher("2026001-003", -5, movement::kCashSale, host);
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "clerk" : "administrator");
        if (limited) {
            ComPtr<IAccountElement> clerk = account(QStringLiteral("clerk"), {}, {ownRoom}, true);
            ASSERT_TRUE(clerk);
            book->Logout();
            ASSERT_EQ(book->Login(clerk.get(), window.get()), 0);
        }
        const QSet<TGUID> posted = limited ? QSet<TGUID>{mine} : QSet<TGUID>{mine, other};
        const QList<ComPtr<ISqlCollection>> lists = folders();
        EXPECT_EQ(rows(lists.last().get()), posted);
        ComPtr<TGoodsVoucherList> byHost = manager->SearchByHost(host);
        EXPECT_EQ(rows(static_cast<ISqlCollection*>(static_cast<TDBVoucherCollection*>(byHost.get()))),
                  (limited ? QSet<TGUID>{mine} : QSet<TGUID>{mine, other, otherVoided}));
        ComPtr<ISrchSqlCollection> search = manager->GetSearchCollection();
        search->SetSearchText(QStringLiteral("2026001"));
        search->SetFuzzyMatch(1);
        EXPECT_EQ(rows(search.get()).size(), limited ? 1 : 3);
    }
}

// Right after log-in, before anything read the book's store rooms, the
// user's store rooms are there (the built-in one at least).
TEST_P(OutStoreRoomLists, TheUsersStoreRoomsAreThereRightAfterLogIn)
{
    ComPtr<IZelvoAccountElement> account = query<IZelvoAccountElement>(book->GetCurrentUser());
    ASSERT_TRUE(account);
    ComPtr<IInterfaceList> rooms = account->GetStoreRooms();
    ASSERT_TRUE(rooms);
    EXPECT_GT(rooms->Count(), 0);
}

// A customer or a store room that an outbound voucher names (a draft too)
// is not deleted; once no voucher names it, it is.
TEST_P(OutStoreRoomLists, ACustomerOrStoreRoomAVoucherNamesStays)
{
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values (%s,%s,0,'二库');"),
                                   {conn->GuidToSQL(room), conn->GuidToSQL(TGUID())})),
              S_OK);
    const TGUID draft = voucher("2026001-001", -1);
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    const QList<ComPtr<IInterface>> records = {ComPtr<IInterface>(zelvo->GetCust(cust).get()),
                                                ComPtr<IInterface>(zelvo->GetStoreRoomElement(room).get())};
    for (const ComPtr<IInterface>& r : records) {
        ComPtr<IDelAble> record = query<IDelAble>(r);
        ASSERT_TRUE(record);
        QString reason;
        EXPECT_FALSE(record->CanDelete(reason));
        EXPECT_EQ(reason, QStringLiteral("被系统引用，建议使用禁用"));
    }
    ASSERT_EQ(conn->Execute("delete From V_OutStoreRoom where IID=" + conn->GuidToSQL(draft)), S_OK);
    for (const ComPtr<IInterface>& r : records) {
        QString reason;
        EXPECT_TRUE(query<IDelAble>(r)->CanDelete(reason)) << reason.toStdString();
    }
}

// The book hands out the outbound manager under the kind's GUID after
// log-in: "配件出库单", whose folders are the eight of a book without closings.
TEST_P(OutStoreRoomLists, TheBookHandsOutTheManagerWithItsFolders)
{
    ComPtr<IInterface> node = book->ResolvePath(kOutStoreRoomKindIID.toString());
    ASSERT_TRUE(node);
    EXPECT_EQ(query<IElement>(node)->GetCaption(), kKind);
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(node);
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->Synchronize(0, nullptr), 0);
    ComPtr<ICollection> lists = query<ICollection>(node);
    ASSERT_TRUE(lists);
    ASSERT_EQ(lists->GetItems()->Count(), 8);
    EXPECT_EQ(query<IElement>(lists->GetItems()->Get(0))->GetCaption(), QStringLiteral("所有配件出库草稿"));
}

}  // namespace OutStoreRoomListsTestFile
