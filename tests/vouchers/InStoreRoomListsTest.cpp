// The inbound vouchers' folders: which the manager builds as closings come,
// and which vouchers each lists, on both engines.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ZelvoKinds.h"
#include "core/CellValues.h"
#include "core/DateRanges.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "data/VoucherListRow.h"
#include "LoggedInSession.h"
#include "product/WareRow.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/GoodsBook.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace InStoreRoomListsTestFile {

namespace {

class InStoreRoomLists : public LoggedInSession {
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
    TGUID period(int year, int month, int order) { return closedMonth(year, month, EncodeDate(2020, 1, order)); }
    QList<ComPtr<ISqlCollection>> folders()
    {
        manager = new TGoodsVoucherManager(InStoreRoomKind());
        return goodsbook::folders(manager.get(), book.get());
    }
    static QStringList captions(const QList<ComPtr<ISqlCollection>>& lists)
    {
        QStringList c;
        for (const auto& l : lists) c << query<IElement>(l)->GetCaption();
        return c;
    }
    static QSet<TGUID> rows(ISqlCollection* list) { return goodsbook::rows(list); }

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

// A user of some store rooms sees only their vouchers, in every folder the
// drafts included, and in the number search.
TEST_P(InStoreRoomLists, AUserOfSomeStoreRoomsSeesOnlyTheirVouchers)
{
    const TGUID mine = voucher("202601-01", 0, today);
    const TGUID myDraft = voucher("202601-02", -1, today);
    const TGUID ownRoom = room;
    room = TGUID::create();
    const TGUID other = voucher("202601-03", 0, today);
    const TGUID otherDraft = voucher("202601-04", -1, today);
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "clerk" : "administrator");
        if (limited) {
            ComPtr<IAccountElement> clerk = account(QStringLiteral("clerk"), {}, {ownRoom}, true);
            ASSERT_TRUE(clerk);
            book->Logout();
            ASSERT_EQ(book->Login(clerk.get(), window.get()), 0);
        }
        const QList<ComPtr<ISqlCollection>> lists = folders();
        const QSet<TGUID> drafts = limited ? QSet<TGUID>{myDraft} : QSet<TGUID>{myDraft, otherDraft};
        const QSet<TGUID> posted = limited ? QSet<TGUID>{mine} : QSet<TGUID>{mine, other};
        EXPECT_EQ(rows(lists[0].get()), drafts);
        EXPECT_EQ(rows(lists[1].get()), posted);
        EXPECT_EQ(rows(lists.last().get()), posted);
        ComPtr<ISrchSqlCollection> search = manager->GetSearchCollection();
        search->SetSearchText(QStringLiteral("202601"));
        search->SetFuzzyMatch(1);
        EXPECT_EQ(rows(search.get()).size(), limited ? 2 : 4);
        // The folders' counts count the vouchers the folders show.
        const std::pair<ComPtr<ISqlCollection>, qsizetype> counted[] = {
            {lists[0], drafts.size()}, {lists[1], posted.size()}, {lists.last(), posted.size()}};
        for (const auto& [list, expected] : counted) {
            auto* goods = dynamic_cast<TGoodsVoucherList*>(list.get());
            ASSERT_TRUE(goods);
            EXPECT_EQ(conn->QueryValue(goods->GetListCountSQL()).toInt(), expected) << goods->GetCaption().toStdString();
        }
    }
}

// The list row's own columns, a settled and an unsettled voucher.
TEST_P(InStoreRoomLists, ListRowsShowTheVouchersColumns)
{
    const TGUID closed = period(2025, 1, 1);
    const TGUID settled = voucher("202501-07", 0, EncodeDate(2025, 1, 20), closed);
    const TGUID open = voucher("202601-08", 0, today);
    // The provider as its record keeps it: name and telephone.
    const TGUID provider = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,SerialCode,ProviderName,Phone) "
                                                  "values (%s,'P-1','华东配件','0571-8866');"),
                                   {conn->GuidToSQL(provider)})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_InStoreRoom set EmployeeName='李四',WareAmount=90,"
                                                  "WareAmountbeforeDiscount=100,WareNumber=3.5,WaresetLineCnt=2,"
                                                  "WareSetSummary='A-1 x2',CatalogIID=%s,Comments='备',Provider_IID=%s "
                                                  "where IID=%s;"),
                                   {conn->GuidToSQL(TGUID::literal("{75D14C8F-CE2E-487E-AA71-C2C8D2EA183C}")),
                                    conn->GuidToSQL(provider), conn->GuidToSQL(settled)})),
              S_OK);
    const QList<ComPtr<ISqlCollection>> lists = folders();
    ComPtr<IPriorityListItem> row = query<IPriorityListItem>(lists.last()->FindItem(settled));
    ASSERT_TRUE(row);
    ASSERT_GE(row->GetColumnCount(), 14);
    const struct {
        int column;
        const char* caption;
        QString value;
    } cells[] = {
        {0, "单据编号", QStringLiteral("202501-07")},
        {2, "供货商", QStringLiteral("华东配件")},
        {3, "供方电话", QStringLiteral("0571-8866")},
        {4, "经办人", QStringLiteral("李四")},
        {5, "配件金额 ", QStringLiteral("90")},
        {6, "优惠额 ", QStringLiteral("10")},
        {7, "配件数量", QStringLiteral("3.5")},
        {8, "清单行数", QStringLiteral("2")},
        {9, "配件清单", QStringLiteral("A-1 x2")},
        {10, "入库类别", QStringLiteral("赠送入库")},
        {12, "帐期", QStringLiteral("2025年 1月")},
        {13, "备注", QStringLiteral("备")},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(row->GetColumnCaption(c.column), QString::fromUtf8(c.caption));
        EXPECT_EQ(VarToStr(row->GetColumnValue(c.column)), c.value);
    }
    EXPECT_EQ(DateOf(row->GetColumnValue(11).toDateTime()), EncodeDate(2025, 1, 20));
    ComPtr<IPriorityListItem> unsettled = query<IPriorityListItem>(lists.last()->FindItem(open));
    ASSERT_TRUE(unsettled);
    EXPECT_EQ(VarToStr(unsettled->GetColumnValue(12)), QStringLiteral("待结帐"));
    EXPECT_EQ(VarToStr(unsettled->GetColumnValue(10)), QString());
    // Without a provider both its cells are empty.
    EXPECT_EQ(VarToStr(unsettled->GetColumnValue(2)), QString());
    EXPECT_EQ(VarToStr(unsettled->GetColumnValue(3)), QString());
}

// A list's rows are its own: reading them adds nothing to the book's
// attached objects, so a list let go frees them and log-out has none to
// unbind. A row kept after its list went still reads the voucher as saved
// meanwhile, and bound again it is an ordinary element of the book.
TEST_P(InStoreRoomLists, AListHoldsItsRowsAlone)
{
    const TGUID first = voucher("202601-11", 0, today);
    voucher("202601-12", 0, today);
    voucher("202601-13", 0, today);
    ComPtr<IInterfaceList> attached = book->GetAttachedObjects();
    const int before = attached->Count();
    ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
    list->SetAccountBook(book.get());
    ISqlCollection* asList = static_cast<TDBVoucherCollection*>(list.get());
    EXPECT_EQ(rows(asList).size(), 3);
    EXPECT_EQ(attached->Count(), before + 1);  // the list, not its rows
    ComPtr<IAccountBookSyntax> kept = query<IAccountBookSyntax>(asList->FindItem(first));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetAccountBook().get(), static_cast<ISqlAccountBookElement*>(book.get()));

    // Saved meanwhile by another user: the list read again shows it, and so
    // does the kept row read again.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_InStoreRoom set Comments='改过' where IID=%s;"),
                                   {conn->GuidToSQL(first)})),
              S_OK);
    EXPECT_EQ(rows(asList).size(), 3);
    EXPECT_EQ(query<IVoucherElement>(asList->FindItem(first))->GetComments(), QStringLiteral("改过"));
    list->SetAccountBook(nullptr);
    list = nullptr;
    EXPECT_EQ(attached->Count(), before);
    ASSERT_EQ(query<IViewElement>(kept)->GetSynchronization()->Synchronize(0, nullptr), 0);
    EXPECT_EQ(query<IVoucherElement>(kept)->GetComments(), QStringLiteral("改过"));

    kept->SetAccountBook(nullptr);
    kept->SetAccountBook(book.get());
    EXPECT_EQ(attached->Count(), before + 1);
    kept->SetAccountBook(nullptr);
    EXPECT_EQ(attached->Count(), before);
}

// A row of a list is a light row of values, not a voucher: its cells are
// the voucher's cells, whichever row was asked before; opened it gives the
// voucher read whole (its goods lines, which no list row keeps).
TEST_P(InStoreRoomLists, LightRowsShowTheVouchersCellsAndOpenTheWholeVoucher)
{
    const TGUID closed = period(2025, 1, 1);
    const TGUID provider = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,SerialCode,ProviderName,Phone) "
                                                  "values (%s,'P-1','华东配件','0571-8866');"),
                                   {conn->GuidToSQL(provider)})),
              S_OK);
    const QString lines = QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"2\" PerPrice=\"5\"/></Wareset>")
                              .arg(TGUID::create().toString());
    const struct {
        const char* sn;
        int status;
        TDateTime date;
        TGUID period;
        const char* employee;
        const char* comments;
        int amount;
    } made[] = {
        {"202501-07", 0, EncodeDate(2025, 1, 20), closed, "李四", "备", 90},
        {"202601-08", 1, today, {}, "王五", "", 12},
        {"202601-09", 0, today, {}, "", "一段很长的备注,比一个短文本长得多的备注", 0},
    };
    QList<TGUID> ids;
    for (const auto& m : made) {
        ids << voucher(QString::fromUtf8(m.sn), m.status, m.date, m.period);
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_InStoreRoom set EmployeeName=%s,Comments=%s,WareAmount=%d,"
                                                      "WareAmountbeforeDiscount=100,WareNumber=2,WaresetLineCnt=1,"
                                                      "WareSetSummary='A-1 x2',WareSetXML=%s,Provider_IID=%s where IID=%s;"),
                                       {conn->StrToSQL(QString::fromUtf8(m.employee)),
                                        conn->StrToSQL(QString::fromUtf8(m.comments)), m.amount, conn->StrToSQL(lines),
                                        conn->GuidToSQL(provider), conn->GuidToSQL(ids.last())})),
                  S_OK);
    }
    const QList<ComPtr<ISqlCollection>> lists = folders();
    ASSERT_EQ(rows(lists.last().get()).size(), 3);
    ComPtr<IInterfaceList> items = query<ICollection>(lists.last())->GetItems();
    QList<ComPtr<IPriorityListItem>> shown, opened;
    for (int i = 0; i < items->Count(); ++i) {
        ComPtr<IInterface> item = items->Get(i);
        EXPECT_FALSE(dynamic_cast<TDBVoucher*>(item.get())) << "a list row is no voucher element";
        ComPtr<IShortCutElement> row = query<IShortCutElement>(item);
        ASSERT_TRUE(row);
        auto* voucher = dynamic_cast<TGoodsVoucher*>(row->GetTarget().get());
        ASSERT_TRUE(voucher);
        EXPECT_EQ(voucher->GetID(), row->GetID());
        EXPECT_EQ(voucher->Text("WareSetXML"), lines);
        shown << query<IPriorityListItem>(item);
        opened << ComPtr<IPriorityListItem>(static_cast<IPriorityListItem*>(voucher));
    }
    // Column by column, so that every cell is asked of another row than
    // the one before.
    const int columns = shown[0]->GetColumnCount();
    ASSERT_EQ(columns, opened[0]->GetColumnCount());
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < shown.size(); ++r) {
            SCOPED_TRACE(shown[r]->GetColumnCaption(c).toStdString());
            EXPECT_EQ(shown[r]->GetColumnCaption(c), opened[r]->GetColumnCaption(c));
            EXPECT_EQ(VarToStr(shown[r]->GetColumnValue(c)), VarToStr(opened[r]->GetColumnValue(c)));
            EXPECT_EQ(shown[r]->GetColumnFlags(c), opened[r]->GetColumnFlags(c));
        }
    // The number, status and remarks as the voucher has them.
    for (int r = 0; r < shown.size(); ++r) {
        ComPtr<IVoucherElement> row = query<IVoucherElement>(shown[r]), voucher = query<IVoucherElement>(opened[r]);
        EXPECT_EQ(row->GetSN(), voucher->GetSN());
        EXPECT_EQ(row->GetStatus(), voucher->GetStatus());
        EXPECT_EQ(row->GetComments(), voucher->GetComments());
    }
}

// The view asks every row it paints for its type and status (the row's
// icon): a row answers them from its own values, as its cells show them,
// instead of reading its voucher from the book for each row of each paint.
// So a status another user changed since the read shows on the row once the
// list is read again or the row opened, never half: the icon with the cells.
TEST_P(InStoreRoomLists, ARowsIconComesFromItsValuesNotFromItsVoucherReadAgain)
{
    const QList<TGUID> ids = {voucher(QStringLiteral("202601-31"), 0, today),
                              voucher(QStringLiteral("202601-32"), 1, today)};
    ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
    list->SetAccountBook(book.get());
    ISqlCollection* asList = static_cast<TDBVoucherCollection*>(list.get());
    ASSERT_EQ(rows(asList).size(), 2);
    ASSERT_EQ(conn->Execute(QStringLiteral("update V_InStoreRoom set Status=2;")), S_OK);
    ComPtr<IInterfaceList> items = query<ICollection>(asList)->GetItems();
    ASSERT_EQ(items->Count(), 2);
    for (int i = 0; i < items->Count(); ++i) {
        ComPtr<IInterface> item = items->Get(i);
        ComPtr<IShortCutElement> row = query<IShortCutElement>(item);
        ASSERT_TRUE(row);
        const int status = int(ids.indexOf(row->GetID()));
        SCOPED_TRACE(status);
        ASSERT_GE(status, 0);
        ComPtr<ITypedElement> typed = query<ITypedElement>(item);
        ASSERT_TRUE(typed);
        EXPECT_EQ(typed->GetStatus(), status) << "the row read its voucher again";
        EXPECT_EQ(typed->GetStatus(), query<IVoucherElement>(item)->GetStatus());
        // The same type the voucher itself gives, opened as the row is.
        const TGUID type = typed->GetTypeIID();
        ComPtr<ITypedElement> opened = query<ITypedElement>(row->GetTarget());
        ASSERT_TRUE(opened);
        EXPECT_EQ(type, opened->GetTypeIID());
        EXPECT_EQ(opened->GetStatus(), 2);
    }
    list->SetAccountBook(nullptr);
}

// The amount behind the purchase-price right: a user without the right
// sees an empty, concealed cell on the list's row as on the voucher opened
// from it, while the row's other fields show; a user with it sees the amount.
TEST_P(InStoreRoomLists, AnAmountTheUserMayNotSeeIsConcealedOnTheRowAsOnTheVoucher)
{
    const TGUID id = voucher("202601-31", 0, today);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_InStoreRoom set EmployeeName='李四',WareAmount=90 where IID=%s;"),
                                   {conn->GuidToSQL(id)})),
              S_OK);
    constexpr int kClerk = 4, kAmount = 5;
    const struct {
        const char* name;
        QList<std::pair<TGUID, int>> masks;
        QString amount;
        quint32 flags;
    } users[] = {
        {"clerk", {}, QString(), CellFlags::Concealed},
        {"buyer", {{kInPriceRightsIID, 1}}, QStringLiteral("90"), 0x24000000u},
    };
    for (const auto& u : users) {
        SCOPED_TRACE(u.name);
        ComPtr<IAccountElement> account = this->account(QString::fromUtf8(u.name), u.masks);
        ASSERT_TRUE(account);
        book->Logout();
        ASSERT_EQ(book->Login(account.get(), window.get()), 0);
        const QList<ComPtr<ISqlCollection>> lists = folders();
        ASSERT_EQ(rows(lists.last().get()), QSet<TGUID>{id});
        ComPtr<IInterface> item = query<ICollection>(lists.last())->GetItems()->Get(0);
        ComPtr<IPriorityListItem> row = query<IPriorityListItem>(item);
        ASSERT_TRUE(row);
        ComPtr<IShortCutElement> shortcut = query<IShortCutElement>(item);
        ASSERT_TRUE(shortcut);
        auto* voucher = dynamic_cast<TGoodsVoucher*>(shortcut->GetTarget().get());
        ASSERT_TRUE(voucher);
        for (IPriorityListItem* cells : {row.get(), static_cast<IPriorityListItem*>(voucher)}) {
            EXPECT_EQ(VarToStr(cells->GetColumnValue(kAmount)), u.amount);
            EXPECT_EQ(cells->GetColumnFlags(kAmount), u.flags);
            EXPECT_EQ(VarToStr(cells->GetColumnValue(kClerk)), QStringLiteral("李四"));
        }
    }
}

// A command on a row acts on that row's voucher and no other; the row then
// shows the voucher as the command left it.
TEST_P(InStoreRoomLists, ACommandOnALightRowActsOnItsVoucher)
{
    const TGUID a = voucher("202601-21", -1, today), b = voucher("202601-22", -1, today),
                c = voucher("202601-23", -1, today);
    ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::Drafts));
    list->SetAccountBook(book.get());
    ISqlCollection* asList = static_cast<TDBVoucherCollection*>(list.get());
    ASSERT_EQ(rows(asList).size(), 3);
    auto rowOf = [&](const TGUID& id) -> ComPtr<IInterface> {
        ComPtr<IInterfaceList> items = list->GetItems();
        for (int i = 0; i < items->Count(); ++i)
            if (query<IUniqueObject>(items->Get(i))->GetID() == id) return items->Get(i);
        return nullptr;
    };
    auto status = [&](const TGUID& id) {
        return conn->QueryValue("select Status from V_InStoreRoom where IID=" + conn->GuidToSQL(id)).toInt();
    };
    // The voucher's capabilities through its row.
    ComPtr<IInValidAble> invalidate = query<IInValidAble>(rowOf(b));
    ASSERT_TRUE(invalidate);
    ASSERT_EQ(invalidate->Invalidate(true), 0);
    EXPECT_EQ(status(b), -2);
    EXPECT_EQ(status(a), -1);
    EXPECT_EQ(status(c), -1);

    // The row's own delete asks the voucher's: a delete maps to no right,
    // so it is refused to every user and the voucher stays in the book and
    // the list.
    ComPtr<IDelAble> del = query<IDelAble>(rowOf(a));
    ASSERT_TRUE(del);
    EXPECT_EQ(del->Delete(true), 1);
    EXPECT_EQ(conn->QueryValue("select Count(1) from V_InStoreRoom where IID=" + conn->GuidToSQL(a)).toInt(), 1);
    EXPECT_EQ(status(c), -1);
    EXPECT_TRUE(rowOf(a));
    EXPECT_EQ(list->GetItems()->Count(), 3);

    // Changed by another session, the row's 刷新该行 shows it as it now is.
    ASSERT_EQ(conn->Execute("update V_InStoreRoom set Comments='改过' where IID=" + conn->GuidToSQL(c)), S_OK);
    ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(rowOf(c));
    ASSERT_TRUE(menu);
    TMenuItemDynArray items;
    bool changed = false;
    ASSERT_EQ(menu->GetMenuItems(items, IPriorityListItem::IID, [&] { changed = true; }), 0);
    bool refreshed = false;
    for (TMenuItem& item : items)
        if (item.Caption == QStringLiteral("刷新该行(&R)")) {
            item.OnClick(item);
            refreshed = true;
        }
    ASSERT_TRUE(refreshed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(query<IVoucherElement>(rowOf(c))->GetComments(), QStringLiteral("改过"));
    EXPECT_EQ(query<IVoucherElement>(rowOf(b))->GetComments(), QString());
}

// A voucher list no view shows lets its rows go, the manager's folders
// too; shown again, it reads them again.
TEST_P(InStoreRoomLists, AClosedListFreesItsRows)
{
    for (const char* sn : {"202601-31", "202601-32", "202601-33"}) voucher(QString::fromUtf8(sn), 0, today);
    const QList<ComPtr<ISqlCollection>> lists = folders();
    ComPtr<ISqlCollection> all = lists.last();
    ASSERT_EQ(rows(all.get()).size(), 3);
    ComPtr<IInterface> kept = query<ICollection>(all)->GetItems()->Get(0);
    auto* row = dynamic_cast<TVoucherListRow*>(kept.get());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->RefCount(), 2);  // the list's and this test's

    // A view shows the list, then closes.
    ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(all);
    ASSERT_TRUE(point);
    ComPtr<IInterfaceList> view = NewInterfaceList();
    point->Advise(view.get());
    point->Unadvise(view.get());
    // Shown again at once (the same view set to the same list): kept.
    point->Advise(view.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(query<ICollection>(all)->GetItems()->Count(), 3);
    point->Unadvise(view.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(query<ICollection>(all)->GetItems()->Count(), 0);
    EXPECT_EQ(row->RefCount(), 1);
    EXPECT_EQ(query<ISynchronizationAble>(all)->IsSynchronized(), 0);
    // The manager still holds the folder; shown again it reads its rows.
    EXPECT_TRUE(SameObject(manager->GetItems()->Get(manager->GetItems()->Count() - 1).get(), all.get()));
    EXPECT_EQ(rows(all.get()).size(), 3);
}

// A provider's page reaches that provider's inbound vouchers in force
// through the book, in the user's store rooms; the folder hangs under the
// provider's page.
TEST_P(InStoreRoomLists, TheBookMakesAProvidersFolder)
{
    const TGUID provider = TGUID::create(), other = TGUID::create();
    for (const TGUID& p : {provider, other}) {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,SerialCode,ProviderName) values (%s,%s,%s);"),
                                       {conn->GuidToSQL(p), conn->StrToSQL(p.toString().left(8)),
                                        conn->StrToSQL(p == provider ? QStringLiteral("华东配件") : QStringLiteral("别家"))})),
                  S_OK);
    }
    const TGUID mine = voucher("202601-01", 0, today), draft = voucher("202601-02", -1, today),
                voided = voucher("202601-03", -5, today), theirs = voucher("202601-04", 0, today);
    for (const TGUID& v : {mine, draft, voided})
        ASSERT_EQ(conn->Execute("update V_InStoreRoom set Provider_IID=" + conn->GuidToSQL(provider) +
                                " where IID=" + conn->GuidToSQL(v)),
                  S_OK);
    ASSERT_EQ(conn->Execute("update V_InStoreRoom set Provider_IID=" + conn->GuidToSQL(other) +
                            " where IID=" + conn->GuidToSQL(theirs)),
              S_OK);
    RegisterZelvoKinds();
    ComPtr<IZelvoAccountBookElement> zbook = query<IZelvoAccountBookElement>(book);
    ASSERT_TRUE(zbook);
    ComPtr<IProviderElement> p = zbook->GetProvider(provider);
    ASSERT_TRUE(p);
    ComPtr<ISqlCollection> list = query<ISqlCollection>(zbook->GetOrganStoreRoomVouchers(p.get()));
    ASSERT_TRUE(list);
    EXPECT_EQ(query<IElement>(list)->GetCaption(), QStringLiteral("华东配件 配件入库单"));
    ComPtr<IHrefElement> href = query<IHrefElement>(list), providerHref = query<IHrefElement>(p);
    ASSERT_TRUE(href && providerHref);
    EXPECT_EQ(href->GetHref(), providerHref->GetHref() + QStringLiteral(".folders.c_a_v"));
    EXPECT_EQ(rows(list.get()), (QSet<TGUID>{mine}));
}

}  // namespace InStoreRoomListsTestFile
