/*
 * Checks a voucher on its own: what its status and the user's rights let it do, its menus, columns
 * and log caption, how its number is drawn, and how it is bound, reset and deleted. stored() puts
 * a row into the table and gives the voucher for it; the voucher hands out its SQL operation
 * object as the capability when status and right allow, a refusing object when only the right is
 * missing, and nothing when the status does not offer it. Rights are asked of the book's user, so
 * many tests change the fixture's user first. Numbers depend on the book's business date and on
 * the counts kept by triggers.
 */
#include "VoucherFixture.h"
#include "support/RecordingCellView.h"
#include "app/AccountBook.h"
#include "db/Literals.h"
#include "data/opclass/SQLVoucherOP.h"
#include "framework/opclass/HoldMenuOP.h"
#include "framework/opclass/LIstItemCollection.h"

namespace DBVoucherTestFile {

namespace {

class DBVoucher : public VoucherBook {
protected:
    // The capability's object: the SQL operation, some other (the no-right
    // operation), or none.
    enum Answer { None, Sql, NoRight };
    // Tells which object stands behind a capability by comparing addresses. The cast to I* is
    // needed because each interface of the operation may sit at its own address. Any object other
    // than the SQL operation counts as NoRight.
    template <class I>
    static Answer answerOf(TDBVoucher* v, const ComPtr<I>& c)
    {
        if (!c) return None;
        return static_cast<void*>(c.get()) == static_cast<void*>(static_cast<I*>(v->SqlOp())) ? Sql : NoRight;
    }
    // The order of the members is the order of the tables in the tests. None is the first
    // enumerator, so an empty pair of braces means that nothing is offered.
    struct Capabilities {
        Answer edit, post, recheck, uncheck, red, invalidate, del;
        bool operator==(const Capabilities&) const = default;
    };
    static Capabilities capabilitiesOf(TDBVoucher* v)
    {
        return {answerOf(v, v->GetEditable()),   answerOf(v, v->GetPostAble()),    answerOf(v, v->GetRecheckAble()),
                answerOf(v, v->GetUnCheckAble()), answerOf(v, v->GetRedable()),     answerOf(v, v->GetInValidAble()),
                answerOf(v, v->GetDelAble())};
    }
    // Adds a recheck entry under the name li; only the user ID tells whether it is the current
    // user's own.
    void recheckLogBy(const TGUID& voucher, const TGUID& byUser)
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into LRecheckLog(VIID,UserName,UserIID) values (%s,'li',%s);"),
                                       {conn->GuidToSQL(voucher), conn->GuidToSQL(byUser)})),
                  S_OK);
    }
};
// The tests that read and write rows run on both engines (TEST_P).
ZELVO_ON_BOTH_ENGINES(DBVoucher);

// A kind whose entry form keeps values: the options are the kind's.
const TVoucherKind* holdingKind()
{
    // Built once and kept for the whole run, because vouchers are given a pointer to the kind and
    // not a copy.
    static const TVoucherKind kind = [] {
        TVoucherKind k = kTestVoucher;
        // The single option becomes the single item of the hold menu, with the same caption.
        k.HoldOptions = {{QStringLiteral("自动编号"), true}};
        return k;
    }();
    return &kind;
}

class THoldTestVoucher : public TTestVoucher {
public:
    THoldTestVoucher() : TTestVoucher(holdingKind()) {}
    ZELVO_CLASS(THoldTestVoucher)
};

}  // namespace

TEST_F(DBVoucher, OnlyAKindWithKeepValueOptionsHasAHoldMenu)
{
    ComPtr<TTestVoucher> plain(new TTestVoucher);
    EXPECT_FALSE(plain->GetHoldMenuAble());
    EXPECT_FALSE(query<IHoldMenuAble>(plain->Identity()));
    ComPtr<THoldTestVoucher> holding(new THoldTestVoucher);
    ComPtr<IContextMenuAble> menu = holding->GetHoldMenuAble();
    ASSERT_TRUE(menu);
    // Asking again gives the same menu object, not a new one.
    EXPECT_EQ(static_cast<void*>(menu.get()), static_cast<void*>(holding->GetHoldMenuAble().get()));
    TMenuItemDynArray items;
    EXPECT_EQ(menu->GetMenuItems(items, TGUID(), nullptr), 0);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Caption, QStringLiteral("自动编号"));
    // The name is that of the derived class, so two voucher classes are told apart even when their
    // menus look alike.
    EXPECT_EQ(query<IHoldMenuAble>(holding->Identity())->GetClassName(), QStringLiteral("THoldTestVoucher"));
}

TEST_F(DBVoucher, EachStatusOffersItsOperations)
{
    const Answer S = Sql, _ = None;
    struct Case {
        int status;
        int mask;
        Capabilities offered;
    };
    // The mask is the sum of the operations offered. For a draft, 0x47 is 0x40 + 4 + 2 + 1:
    // delete, post, invalidate and edit. For status 0, 0x2A is 0x20 + 8 + 2: red reversal, recheck
    // and invalidate. For status 1, 0x30 is 0x20 + 0x10: red reversal and undoing the recheck.
    // Statuses without operations, and the unknown 7, give 0.
    const Case cases[] = {
        {-1, 0x47, {S, S, _, _, _, S, S}}, {0, 0x2A, {_, _, S, _, S, S, _}}, {1, 0x30, {_, _, _, S, S, _, _}},
        {-2, 0x40, {_, _, _, _, _, _, S}}, {-3, 0, {}},                      {-4, 0, {}},
        {-5, 0, {}},                       {-6, 0, {}},                      {10, 0, {}},
        {7, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ComPtr<TTestVoucher> v = stored(c.status);
        EXPECT_EQ(v->GetStatus(), c.status);
        EXPECT_EQ(v->GetOperationMask(), c.mask);
        // The mask for a given status can be asked directly and must match the one the voucher
        // gives for its own status.
        EXPECT_EQ(v->GetStatusOperations(c.status), c.mask);
        EXPECT_TRUE(capabilitiesOf(v.get()) == c.offered);
        // The voucher answers exactly the capabilities its getters give.
        EXPECT_EQ(Supports<IPostAble>(v.get()), c.offered.post != None);
        EXPECT_EQ(Supports<IRecheckAble>(v.get()), c.offered.recheck != None);
        EXPECT_EQ(Supports<IDelAble>(v.get()), c.offered.del != None);
        // Creating needs no state.
        EXPECT_EQ(answerOf(v.get(), v->GetNewOneAble()), Sql);
    }
}

TEST_F(DBVoucher, AVoucherWithoutIdentityOrBookOffersNothing)
{
    ComPtr<TTestVoucher> fresh(new TTestVoucher);
    fresh->SetAccountBook(book.get());
    // With an ID this status would offer 0x47; the missing ID alone brings the mask down to 0.
    fresh->SetStatus(-1);
    EXPECT_EQ(fresh->GetOperationMask(), 0);
    EXPECT_TRUE(capabilitiesOf(fresh.get()) == Capabilities{});
    EXPECT_FALSE(Supports<IDelAble>(fresh.get()));
    EXPECT_EQ(fresh->Delete(false), 1);
    // A new voucher can be made from one without an ID, since creating needs only the book.
    EXPECT_TRUE(fresh->GetNewOneAble());

    TMenuItemDynArray items;
    ASSERT_EQ(fresh->GetMenuItems(items, IHtmlAble::IID, nullptr), 0);
    for (const TMenuItem& item : items) {
        if (item.isSeparator()) continue;
        // Everything but refresh is disabled, while the items themselves stay in the menu.
        EXPECT_EQ(item.Enabled, item.Caption == QStringLiteral("刷新(&R)")) << item.Caption.toStdString();
    }

    // A stored draft that is not bound to a book: no user to ask, no capability.
    ComPtr<TTestVoucher> draft = stored(-1);
    draft->SetAccountBook(nullptr);
    // The mask depends on status and ID only, so it survives the loss of the book. The
    // capabilities need the book as well and are gone.
    EXPECT_EQ(draft->GetOperationMask(), 0x47);
    EXPECT_TRUE(capabilitiesOf(draft.get()) == Capabilities{});
    EXPECT_FALSE(draft->GetNewOneAble());
}

TEST_F(DBVoucher, MayDoTestsGiveTheQuestionOrTheReason)
{
    struct Case {
        int status;
        uint8_t kind;
        bool allowed;
        const char* text;
    };
    // Each row is status, operation, answer and text. Operations 6, 1, 2, 3 and 4 are delete,
    // invalidate, post, recheck and undoing the recheck. When allowed, the text is the question to
    // the user, otherwise the reason. Codes 0 and 5 are refused without a text, while 7 and 255
    // are allowed without one.
    const Case cases[] = {
        {-1, 6, true, "确实要删除草稿X-1吗!"},         {-2, 6, true, "确实要彻底删除X-1吗!"},
        {0, 6, false, "X-1已经过账,不能删除!"},        {1, 6, false, "X-1已经复核了,不能删除!"},
        {-6, 6, false, "不能删除X-1,因为该单据作废之前已经复核!"},
        {-5, 6, false, "不能删除X-1,因为该单据作废之前已经过账!"},
        {-3, 6, false, "X-1已经冲红,不能删除!"},        {10, 6, false, "不能删除X-1"},
        {-1, 1, true, "确实要作废草稿X-1吗!"},         {0, 1, true, "确实要作废X-1吗!"},
        {-2, 1, false, "X-1已经作废了,不能二次作废!"}, {-4, 1, false, "X-1已经冲红,不能作废!"},
        {1, 1, false, "X-1已经复核了,不能作废!"},      {10, 1, false, "不能作废X-1"},
        {-1, 2, true, "确实要过账草稿X-1吗!"},         {0, 2, false, "X-1已经过账了,不能过账!"},
        {1, 2, false, "X-1已经复核了,不能过账!"},      {-3, 2, false, "X-1已经冲红,不能过账!"},
        {-6, 2, false, "X-1已经作废了,不能过账!"},     {10, 2, false, "不能过账X-1"},
        {0, 3, true, "确实要复核X-1吗!"},              {-4, 3, false, "X-1已经冲红,不能复核!"},
        {-1, 3, false, "X-1尚未过账,不能复核!"},       {1, 3, false, "X-1已经复核了,不能二次复核!"},
        {-5, 3, false, "不能复核X-1"},                 {1, 4, true, "确实要反核X-1吗!"},
        {-3, 4, false, "X-1已经冲红,不能反核!"},        {-1, 4, false, "X-1尚未过账,不能反核!"},
        {0, 4, false, "X-1尚未复核,不能反核!"},        {-2, 4, false, "不能反核X-1"},
        {-1, 0, false, ""},                            {-1, 5, false, ""},
        {-3, 7, true, ""},                             {-3, 255, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " kind " << int(c.kind));
        ComPtr<TTestVoucher> v = stored(c.status, QStringLiteral("X-1"));
        // Starts with old text, so the cases with an empty text show that the string is cleared
        // and not just left alone.
        QString reason = QStringLiteral("stale");
        EXPECT_EQ(v->CanDo(c.kind, reason), c.allowed);
        EXPECT_EQ(reason, QString::fromUtf8(c.text));
    }
}

TEST_F(DBVoucher, RightsDecideBetweenTheWorkingAndTheNoRightOperation)
{
    user->allRights = false;
    ComPtr<TGuardedTestVoucher> draft = stored<TGuardedTestVoucher>(-1);
    // The status is looked at before the right: what a draft does not offer stays None, and only
    // the operations it does offer turn into NoRight.
    EXPECT_TRUE(capabilitiesOf(draft.get()) == (Capabilities{NoRight, NoRight, None, None, None, NoRight, NoRight}));

    // Edit and post are right 2, invalidate right 3; delete maps to no
    // right at all.
    user->rights = {2};
    user->asked.clear();
    EXPECT_EQ(answerOf(draft.get(), draft->GetPostAble()), Sql);
    EXPECT_EQ(answerOf(draft.get(), draft->GetEditable()), Sql);
    EXPECT_EQ(answerOf(draft.get(), draft->GetInValidAble()), NoRight);
    user->rights = {3};
    EXPECT_EQ(answerOf(draft.get(), draft->GetInValidAble()), Sql);
    EXPECT_EQ(answerOf(draft.get(), draft->GetDelAble()), NoRight);
    user->allRights = true;
    // Not even a user with all rights gets the working delete here, because there is no right
    // number to ask for.
    EXPECT_EQ(answerOf(draft.get(), draft->GetDelAble()), NoRight);

    // The no-right operation refuses with the user and the operation named.
    user->allRights = false;
    user->rights = {};
    plat::ScriptedMessageBoxes boxes;
    // The caller still gets an object to call; it shows the message and returns 1.
    EXPECT_EQ(draft->GetPostAble()->Post(false), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("用户 zhang 没有权限进行 草稿过账 操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。"));
    EXPECT_EQ(draft->Delete(false), 1);
    // Delete goes the same way, so the row keeps its draft status.
    EXPECT_EQ(rowStatus(draft->GetID()), -1);

    // Posted: recheck is right 4, red reversal right 2.
    ComPtr<TGuardedTestVoucher> posted = stored<TGuardedTestVoucher>(0);
    user->rights = {4};
    EXPECT_EQ(answerOf(posted.get(), posted->GetRecheckAble()), Sql);
    EXPECT_EQ(answerOf(posted.get(), posted->GetRedable()), NoRight);

    // Creating: right 1, or the group's "new" right.
    EXPECT_EQ(answerOf(posted.get(), posted->GetNewOneAble()), NoRight);
    // The group's new right opens creating although the user's set still holds only right 4.
    user->newRight = true;
    EXPECT_EQ(answerOf(posted.get(), posted->GetNewOneAble()), Sql);

    // No user at all: nothing is entitled.
    book->SetUser(nullptr);
    // All rights are given to the user object, yet the book no longer has a user, and the book is
    // where the voucher looks.
    user->allRights = true;
    EXPECT_EQ(answerOf(posted.get(), posted->GetRecheckAble()), NoRight);
    // An unguarded kind does not ask.
    ComPtr<TTestVoucher> unguarded = stored(0);
    // The kind's guard is what leads to the question, so the same status gives the working
    // operation even without a user.
    EXPECT_EQ(answerOf(unguarded.get(), unguarded->GetRecheckAble()), Sql);
}

// Both undo codes ask the same right; the voucher here answers the code
// itself, so which of the two was asked shows.
class TCodeAskingVoucher : public TGuardedTestVoucher {
public:
    // Returning the code itself makes codes 6 and 7 differ; in the usual table both give right 5
    // and the test could not tell them apart.
    int GetRightIndex(uint8_t operationCode) override { return operationCode; }
};

TEST_F(DBVoucher, UndoingARecheckAsksWhoRechecked)
{
    user->allRights = false;
    struct Case {
        const char* name;
        bool logRow;
        bool byCurrentUser;
        int rightAsked;
    };
    // Code 6 is asked for undoing one's own recheck, 7 for another user's. Without a log row
    // nobody is known to have rechecked, so it counts as another's.
    const Case cases[] = {{"own recheck", true, true, 6}, {"another's", true, false, 7}, {"no log row", false, false, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<TCodeAskingVoucher> v = stored<TCodeAskingVoucher>(1);
        if (c.logRow) recheckLogBy(v->GetID(), c.byCurrentUser ? user->GetID() : TGUID::create());
        // Reading or storing the voucher may have asked for rights already; only the questions of
        // the next line should be seen.
        user->asked.clear();
        EXPECT_EQ(answerOf(v.get(), v->GetUnCheckAble()), NoRight);
        // Exactly one right is asked, so the other code is not tried after a refusal.
        EXPECT_EQ(user->asked, QList<int>{c.rightAsked});
    }
}

TEST_F(DBVoucher, RightNumbersOfTheOperationCodes)
{
    ComPtr<TTestVoucher> v(new TTestVoucher);
    // The position is the operation code and the value its right. Codes 2, 4, 8 and 10 share right
    // 2, codes 6 and 7 share right 5, and 9, 11 and 12 have none.
    const int expected[] = {0, 1, 2, 3, 2, 4, 5, 5, 2, -1, 2, -1, -1};
    for (int code = 0; code < 13; ++code) EXPECT_EQ(v->GetRightIndex(uint8_t(code)), expected[code]) << code;
    EXPECT_EQ(v->GetRightIndex(255), -1);
}

TEST_F(DBVoucher, TheElementAndReadingAreTheOperationsOwn)
{
    ComPtr<TTestVoucher> v = stored(0, QStringLiteral("SN-9"));
    ComPtr<IElement> e = query<IElement>(v.get());
    ASSERT_TRUE(e);
    // The element is the SQL operation itself and not a wrapper around it.
    EXPECT_EQ(static_cast<void*>(e.get()), static_cast<void*>(static_cast<IElement*>(v->SqlOp())));
    EXPECT_EQ(e->GetCaption(), QStringLiteral("SN-9"));
    EXPECT_EQ(e->GetTypeCaption(), QStringLiteral("测试单"));
    EXPECT_EQ(e->GetID(), v->GetID());
    // Although a separate object answers, asking it for its identity leads back to the voucher, so
    // lists that compare by identity find the same object.
    EXPECT_TRUE(SameObject(e.get(), v->AsInterface()));
    EXPECT_TRUE(Supports<IInnerELement>(v.get()));
    ComPtr<ITypedElement> typed = query<ITypedElement>(v.get());
    EXPECT_EQ(typed->GetTypeIID(), kVoucherCategoryIID);
    EXPECT_EQ(v->GetTypeID(), kVoucherCategoryIID);
    // A voucher has no connection point, so views learn of its changes through the lists it is in.
    EXPECT_EQ(query<IViewElement>(v.get())->GetConnectionPoint(), nullptr);
    EXPECT_EQ(query<IVoucherElement>(v.get())->GetVoucherKindIID(), kTestVoucherKind);
    EXPECT_FALSE(Supports<IAuthorityAble>(v.get()));
}

TEST_F(DBVoucher, MenusOfARowAndOfAPage)
{
    ComPtr<TTestVoucher> draft = stored(-1);
    auto captions = [](const TMenuItemDynArray& items) {
        QStringList list;
        // Disabled commands are put in brackets, so one list of texts shows both the order and the
        // state of the items.
        for (const TMenuItem& i : items) list << (i.Enabled || i.isSeparator() ? i.Caption : "(" + i.Caption + ")");
        return list;
    };
    TMenuItemDynArray row;
    int refreshed = 0;
    EXPECT_EQ(draft->GetMenuItems(row, IPriorityListItem::IID, [&] { ++refreshed; }), 0);
    // A row's menu has only commands that a draft can carry out; the page's menu below keeps the
    // others and shows them disabled.
    EXPECT_EQ(captions(row), (QStringList{"刷新该行(&R)", "-", "编辑(&E)", "过账(&P)", "-", "删除(&D)"}));
    TMenuItemDynArray page;
    EXPECT_EQ(stored(0)->GetMenuItems(page, IHtmlAble::IID, nullptr), 0);
    EXPECT_EQ(captions(page), (QStringList{"刷新(&R)", "-", "(编辑(&E))", "(过账(&P))", "复核(&K)", "-", "(反核(&Q))",
                                           "冲红(&V)", "作废(&D)"}));
    TMenuItemDynArray untouched{TMenuItem::separator()};
    // No menu for this kind of view: the call returns 1 and leaves the caller's array as it was.
    EXPECT_EQ(draft->GetMenuItems(untouched, IFolder::IID, nullptr), 1);
    EXPECT_EQ(untouched.size(), 1);

    // Choosing post runs the command and then the callback.
    plat::ScriptedMessageBoxes boxes({IDYES});
    // One Yes is prepared for the question that posting a draft asks.
    row[3].OnClick(row[3]);
    EXPECT_EQ(rowStatus(draft->GetID()), 0);
    EXPECT_EQ(refreshed, 1);
    // A refused command does not call it.
    row[3].OnClick(row[3]);
    // The menu was made for the draft, but the voucher is posted by now, so the second post is
    // refused and the count stays at 1.
    EXPECT_EQ(refreshed, 1);
    // Refreshing the row asks nothing and goes straight to the callback.
    row[0].OnClick(row[0]);
    EXPECT_EQ(refreshed, 2);
}

TEST_P(DBVoucher, ListColumnsFollowTheKindsOwn)
{
    ComPtr<TTestVoucher> v = stored(0, QStringLiteral("2011-08-01-7"));
    v->Prem().EstablishTime = EncodeDateTime(2011, 7, 30, 9, 0, 0, 0);
    ASSERT_EQ(v->GetColumnCount(), 7);
    const char* captions[] = {"单据号", "金额", "修改日期", "制单日期", "制单人", "复核人", "单据状态", ""};
    // The loop runs one past the seven columns, to show that an index outside the range gives an
    // empty caption.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v->GetColumnCaption(i), QString::fromUtf8(captions[i])) << i;
    EXPECT_EQ(v->GetColumnValue(0).toString(), QStringLiteral("2011-08-01-7"));
    EXPECT_EQ(v->GetColumnValue(2).toDateTime(), EncodeDateTime(2011, 7, 31, 8, 0, 0, 0));
    // No made-by row: the establish time and no maker.
    EXPECT_EQ(v->GetColumnValue(3).toDateTime(), EncodeDateTime(2011, 7, 30, 9, 0, 0, 0));
    EXPECT_EQ(v->GetColumnValue(4).toString(), QString());
    EXPECT_EQ(v->GetColumnValue(5).toString(), QString());
    EXPECT_EQ(v->GetColumnValue(6).toString(), QStringLiteral("过账"));
    EXPECT_EQ(v->GetColumnValue(7).toString(), QString());
    // The kind's own two columns give 0, the common ones -1, and so does the index past the end.
    const int options[] = {0, 0, -1, -1, -1, -1, -1, -1};
    const quint32 flags[] = {0x10000000, 0x20000000, 0x80000000, 0x80000000, 0x10000000, 0x10000000, 0x10000000};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v->GetColumnOption(i), options[i]) << i;
    // The flags are compared for the seven real columns only. The two date columns share one value
    // and the amount has its own.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(v->GetColumnFlags(i), flags[i]) << i;
    EXPECT_EQ(v->GetColumnTitle(5).toString(), QString());

    // With log rows, read once per voucher object.
    ComPtr<TTestVoucher> logged = stored(1);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into LNewLog(VIID,UserName,UserIID,EstablishTime) values "
                                                  "(%s,'王五',%s,'2011-07-29 10:00:00.000');"),
                                   {conn->GuidToSQL(logged->GetID()), conn->GuidToSQL(user->GetID())})),
              S_OK);
    recheckLogBy(logged->GetID(), TGUID::create());
    EXPECT_EQ(logged->GetColumnValue(4).toString(), QStringLiteral("王五"));
    EXPECT_EQ(logged->GetColumnValue(3).toDateTime(), EncodeDateTime(2011, 7, 29, 10, 0, 0, 0));
    EXPECT_EQ(logged->GetColumnValue(5).toString(), QStringLiteral("li"));
    // The ID of the maker comes from the same log row as the name.
    EXPECT_EQ(logged->GetMakerIID(), user->GetID());
    // The log row is removed after it was read, so a name that still appears can only come from
    // the voucher object.
    ASSERT_EQ(conn->Execute("delete From LNewLog;"), S_OK);
    EXPECT_EQ(logged->GetMakerName(), QStringLiteral("王五"));

    // Status captions, the deleted mark and unknown statuses without one.
    const std::pair<int, const char*> statuses[] = {{-1, "草稿"}, {0, "过账"}, {1, "复核"}, {-2, "作废"}, {-5, "作废"},
                                                    {-6, "作废"}, {-3, "红票(Src)"}, {-4, "红票(Des)"}, {10, ""}, {2, ""}};
    for (auto [status, caption] : statuses) {
        // The status is set in the object alone; the caption follows it without another read of
        // the row.
        v->SetStatus(status);
        EXPECT_EQ(v->GetColumnValue(6).toString(), QString::fromUtf8(caption)) << status;
        // The list column and the search column show the same caption for every status.
        EXPECT_EQ(v->GetBaseColumnValue(10).toString(), QString::fromUtf8(caption)) << status;
    }
}

TEST_F(DBVoucher, SearchRowBaseColumns)
{
    ComPtr<TTestVoucher> v = stored(-1, QStringLiteral("S-1"));
    ASSERT_EQ(v->GetBaseColumnCount(), 11);
    const char* captions[] = {"单据号", "公司名称", "经办人", "内容", "金额", "单据日期",
                              "单据类型", "修改日期", "制单日期", "制单人", "单据状态"};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(v->GetBaseColumnCaption(i), QString::fromUtf8(captions[i])) << i;
        EXPECT_EQ(v->GetBaseColumnImageIndex(i), 0);
    }
    EXPECT_EQ(v->GetBaseColumnValue(0).toString(), QStringLiteral("S-1"));
    // The voucher date, which is a day without a time of day.
    EXPECT_EQ(v->GetBaseColumnValue(5).toDateTime(), EncodeDate(2011, 8, 1));
    EXPECT_TRUE(v->GetBaseColumnValue(1).isEmpty());  // the kind's
    EXPECT_EQ(v->GetBaseColumnValue(10).toString(), QStringLiteral("草稿"));
    EXPECT_EQ(v->GetBaseColumnFlags(4), 0x20000000u);
    for (int i : {5, 7, 8}) EXPECT_EQ(v->GetBaseColumnFlags(i), 0x80000000u) << i;
    // Together with column 4 and the dates 5, 7 and 8 this covers all eleven columns.
    for (int i : {0, 1, 2, 3, 6, 9, 10}) EXPECT_EQ(v->GetBaseColumnFlags(i), 0x10000000u) << i;
}

TEST_P(DBVoucher, LogCaptionByStatus)
{
    ComPtr<TTestVoucher> v = stored(-1);
    const TGUID id = v->GetID();
    // The table name goes into the statement as it is, so it must be one of the log tables. The
    // user's name goes in as a literal of the connection. All rows have the same time and user ID.
    auto logRow = [&](const char* table, const char* name) {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(VIID,UserName,UserIID,EstablishTime) values "
                                                      "(%s,%s,%s,'2011-08-03 09:05:07.000');"),
                                       {QString::fromLatin1(table), conn->GuidToSQL(id),
                                        conn->StrToSQL(QString::fromUtf8(name)), conn->GuidToSQL(user->GetID())})),
                  S_OK);
    };
    QString text = QStringLiteral("before");
    v->GetLogCaption(text);
    // Without a row the old text is replaced by an empty one, unlike status 10 at the end, which
    // leaves it alone.
    EXPECT_EQ(text, QString());  // no made-by row yet
    logRow("LNewLog", "王五");
    // The expected texts are read through ReadVoucherLog, so the test fixes which entries appear
    // and in what order, not how one of them is laid out.
    const QString made = ReadVoucherLog(conn.get(), id, kNewLogKind)->GetHtml();
    v->GetLogCaption(text);
    EXPECT_EQ(text, made);
    v->SetStatus(1);
    v->GetLogCaption(text);
    EXPECT_EQ(text, made);  // without a recheck row: the made-by entry alone
    logRow("LRecheckLog", "李四");
    logRow("LInValidLog", "赵六");
    const QString sep = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
    struct Case {
        int status;
        TGUID first;
        bool withMade;
    };
    // Each status puts its own entry first and the made-by entry after it. A red copy (-4) shows
    // its own entry alone.
    const Case cases[] = {{1, kRecheckLogKind, true}, {-3, kRedLogKind, true}, {-5, kInvalidLogKind, true},
                          {-4, kRedNewLogKind, false}};
    for (const Case& c : cases) {
        // Only the object's status changes here, so all log rows are present in every case and the
        // status alone picks the entry.
        v->SetStatus(c.status);
        v->GetLogCaption(text);
        const QString first = ReadVoucherLog(conn.get(), id, c.first)->GetHtml();
        EXPECT_EQ(text, c.withMade ? first + sep + made : first) << c.status;
    }
    v->SetStatus(10);
    text = QStringLiteral("kept");
    v->GetLogCaption(text);
    EXPECT_EQ(text, QStringLiteral("kept"));
}

TEST_P(DBVoucher, NumbersCountTheirDayOrMonth)
{
    ComPtr<TTestVoucher> v(new TTestVoucher);
    v->SetAccountBook(book.get());
    QString sn;
    // Without any voucher the count is 0, so the first number of the business day is 1. Day
    // numbers are not padded, while month numbers get at least two digits.
    EXPECT_EQ(v->NewDaySN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    EXPECT_EQ(sn, QStringLiteral("2011-08-01-1"));
    EXPECT_EQ(v->NewMonthSN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    EXPECT_EQ(sn, QStringLiteral("201108-01"));

    // Three vouchers of the day, one of them voided: number 4. A red copy
    // (-4) keeps its source's number and does not count.
    stored(0, QStringLiteral("2011-08-01-1"));
    stored(-2, QStringLiteral("2011-08-01-2"));
    stored(-3, QStringLiteral("2011-08-01-3"));
    stored(-4, QStringLiteral("2011-08-01-3"));
    stored(0, QStringLiteral("2011-08-11-1"));  // another day
    EXPECT_EQ(v->NewDaySN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    EXPECT_EQ(sn, QStringLiteral("2011-08-01-4"));
    // The numbers ending in 1, 2 and 3 count. The red copy does not, and 2011-08-11-1 does not
    // begin with this day.
    EXPECT_EQ(v->CountSN(QStringLiteral("2011-08-01"), QStringLiteral("V_TestVoucher")), 3);

    // The monthly count takes only the month's numbers with the dash.
    stored(0, QStringLiteral("20110812"));
    // Fills 01 to 99, so that the next number needs a third digit. The number 20110812 stored
    // before has no dash and is not part of the count.
    for (int i = 1; i <= 99; ++i) stored(0, Format(QStringLiteral("201108-%.2d"), {i}));
    EXPECT_EQ(v->NewMonthSN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    EXPECT_EQ(sn, QStringLiteral("201108-100"));

    // After a delete the count is lower than the highest number: the
    // numbers still held are passed over.
    ASSERT_EQ(conn->Execute("delete From V_TestVoucher where SN='2011-08-01-1';"), S_OK);
    EXPECT_EQ(v->NewDaySN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    // Two vouchers are left that count, so 3 is tried first. It is held, so 4 is the answer.
    EXPECT_EQ(sn, QStringLiteral("2011-08-01-4"));
    // This removes the source and its red copy together, as both have the same number.
    ASSERT_EQ(conn->Execute("delete From V_TestVoucher where SN='2011-08-01-3';"), S_OK);
    EXPECT_EQ(v->NewDaySN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    // One voucher is left that counts, so 2 is tried; it is held and 3 is free.
    EXPECT_EQ(sn, QStringLiteral("2011-08-01-3"));  // free again

    // The next number is made and probed in one statement: a padded month
    // number that is held is passed over as a day number is.
    ASSERT_EQ(conn->Execute("delete From V_TestVoucher where SN='201108-01';"), S_OK);
    EXPECT_EQ(v->NewMonthSN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    // 98 numbers are left, so 99 comes first and is passed over.
    EXPECT_EQ(sn, QStringLiteral("201108-100"));  // 99 is held
    ASSERT_EQ(conn->Execute("delete From V_TestVoucher where SN in ('201108-05','201108-06');"), S_OK);
    // Frees 97 without changing the count: 96 numbers are left after the deletions, 201108-097
    // among them, so 97 is the first to be tried.
    ASSERT_EQ(conn->Execute("update V_TestVoucher set SN='201108-097' where SN='201108-97';"), S_OK);
    EXPECT_EQ(v->NewMonthSN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    EXPECT_EQ(sn, QStringLiteral("201108-97"));  // "-097" is another number

    // A book made before the counts were kept (no SNCount, no triggers)
    // counts its numbers over the table.
    for (const char* trigger : {"Ins", "Upd", "Del"})
        conn->Execute(Format(postgres() ? QStringLiteral("drop trigger if exists TR_V_TestVoucher_SNCount_%0:s on V_TestVoucher;")
                                        : QStringLiteral("drop trigger if exists TR_V_TestVoucher_SNCount_%0:s;"),
                             {QString::fromLatin1(trigger)}));
    // The triggers are dropped before the table because they write to it; with them still in place
    // the next insert would fail.
    ASSERT_EQ(conn->Execute("drop table SNCount;"), S_OK);
    stored(0, QStringLiteral("201108-97"));
    EXPECT_EQ(v->NewMonthSN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    // 97 numbers are counted again, so 98 and 99 are tried and passed over.
    EXPECT_EQ(sn, QStringLiteral("201108-100"));
    EXPECT_EQ(v->NewDaySN(QStringLiteral("V_TestVoucher"), sn), S_OK);
    // The day has one counted number, and it ends in 2: 2 is held, so the answer is 3, the same as
    // with the kept counts.
    EXPECT_EQ(sn, QStringLiteral("2011-08-01-3"));

    // A count that cannot be read gives no number.
    sn = QStringLiteral("stale");
    // The table does not exist. The code reports the failure, and the old text is cleared so that
    // it cannot be used as a number.
    EXPECT_EQ(v->NewDaySN(QStringLiteral("V_Missing"), sn), E_FAIL);
    EXPECT_EQ(sn, QString());
    // A failed count is -1, which keeps it apart from 0 for a prefix without numbers.
    EXPECT_EQ(v->CountSN(QStringLiteral("2011"), QStringLiteral("V_Missing")), -1);
}

// The counts the tables' triggers keep must be the count over the table,
// whatever happens to the rows: after every step each prefix's kept count
// is compared with the LIKE count it stands in for.
TEST_P(DBVoucher, KeptNumberCountsFollowEveryChangeOfTheRows)
{
    const QString table = QStringLiteral("V_TestVoucher");
    struct Prefix {
        QString text;
        bool month;
    };
    // Besides two days and a month there are prefixes of odd length, letters, and a day cut short,
    // which must agree as well wherever a count is kept for them.
    const QList<Prefix> prefixes{{QStringLiteral("2011-08-01"), false}, {QStringLiteral("2011-08-02"), false},
                                 {QStringLiteral("201108"), true},      {QStringLiteral("2011008"), true},
                                 {QStringLiteral("ab"), true},          {QStringLiteral("2011-08-0"), true}};
    auto expectCountsAgree = [&](const QString& step) {
        for (const Prefix& p : prefixes) {
            // An empty statement means that no count is kept for this prefix, so there is nothing
            // to compare.
            const QString kept = LiveSNCounterSQL(conn.get(), table, p.text, p.month);
            if (kept.isEmpty()) continue;  // no count kept for such a prefix
            // A month prefix is matched with its dash, 201108 as 201108-%, and a day prefix as it
            // stands, 2011-08-01%. The prefix is escaped so that none of its characters acts as a
            // wildcard.
            const QString pattern = plat::db::SqlLiterals::likeEscape(p.month ? p.text + QLatin1Char('-') : p.text) +
                                    QLatin1Char('%');
            EXPECT_EQ(conn->QueryValue(kept).toInt(), conn->QueryValue(LiveSNCountSQL(conn.get(), table, pattern)).toInt())
                << qPrintable(step) << " " << qPrintable(p.text);
        }
    };
    // Numbers as drawn and as typed: odd dashes, letters in two cases, a
    // red copy (-4, never counted), no number at all.
    const struct {
        int status;
        const char* sn;
    } rows[] = {{0, "2011-08-01-1"},   {-1, "2011-08-01-X"},  {0, "2011-08-01-1-2"}, {0, "2011-08-015"},
                {-1, "201108-01"},     {0, "201108-xy"},      {0, "201108"},         {0, "2011008-001"},
                {-4, "2011-08-01-1"},  {-2, "2011-08-02-1"},  {1, "AB-1"},           {0, "ab-2-3"},
                {-3, "2011-08-02-2"},  {0, "abc"},            {-6, "2011-08-0"},     {0, "2011-08-0-1"}};
    for (const auto& r : rows) stored(r.status, QString::fromUtf8(r.sn));
    // A row with no number at all must pass the insert trigger without being counted.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_TestVoucher(IID,Status,SN) values (%s,0,NULL);"),
                                   {conn->GuidToSQL(TGUID::create())})),
              S_OK);
    expectCountsAgree(QStringLiteral("inserted"));
    // Day numbers keep no count by their year: no number is drawn by it,
    // and its one row would make the saves of every day of the year queue.
    EXPECT_TRUE(LiveSNCounterSQL(conn.get(), table, QStringLiteral("2011"), true).isEmpty());
    EXPECT_EQ(conn->QueryValue("select Count(1) From SNCount where KeyKind='M' and Prefix='2011';").toInt(), 0);

    // Each statement works on what the ones before it left, so the order matters. When numbers are
    // given to rows without one, two rows change: the one inserted without a number and the one
    // whose number was just taken away.
    const char* const steps[] = {
        "update V_TestVoucher set Status=0 where SN='2011-08-01-X';",                 // posted: still counted
        "update V_TestVoucher set Status=-4 where SN='201108-01';",                   // becomes a red copy
        "update V_TestVoucher set Status=0 where Status=-4 and SN='2011-08-01-1';",   // and back
        "update V_TestVoucher set SN='2011-08-02-9' where SN='2011-08-01-1-2';",      // another day
        "update V_TestVoucher set SN='ab-7' where SN='abc';",                         // typed case-blind
        "update V_TestVoucher set SN=NULL where SN='201108-xy';",                     // number taken away
        "update V_TestVoucher set SN='201108-05' where SN is NULL;",                  // and given
        "update V_TestVoucher set SN='2011-08-01-x', Status=-4 where SN='2011-08-01-X';",
        "update V_TestVoucher set Status=-2 where Status>=0;",                        // many at once
        "delete From V_TestVoucher where SN like '2011-08-02%';",
        "delete From V_TestVoucher where Status=-4;",
        "update V_TestVoucher set Status=-1;",
    };
    for (const char* step : steps) {
        ASSERT_EQ(conn->Execute(step), S_OK) << step;
        expectCountsAgree(QString::fromUtf8(step));
    }
    // A batch that fails leaves the counts as they were.
    const int before = conn->QueryValue(LiveSNCounterSQL(conn.get(), table, QStringLiteral("201108"), true)).toInt();
    // The first insert would raise the count of 201108. The second statement fails, and the
    // transaction has to take back both the row and the count its trigger made.
    EXPECT_NE(conn->ExecuteTrans(Format(QStringLiteral("insert into V_TestVoucher(IID,Status,SN) values (%s,0,'201108-50');\r\n"
                                                       "insert into SNGuard(Taken) values (1);"),
                                        {conn->GuidToSQL(TGUID::create())})),
              S_OK);
    EXPECT_EQ(conn->QueryValue(LiveSNCounterSQL(conn.get(), table, QStringLiteral("201108"), true)).toInt(), before);
    expectCountsAgree(QStringLiteral("failed batch"));
}

TEST_F(DBVoucher, BindingMovesTheVoucherBetweenBooks)
{
    ComPtr<TTestVoucher> v = stored(0);
    ComPtr<IInterfaceList> attached = book->GetAttachedObjects();
    // A bound voucher is entered in the book's list of attached objects, here as the first and
    // only one.
    EXPECT_EQ(attached->IndexOf(v->AsInterface()), 0);
    EXPECT_EQ(v->SqlOp()->IsSynchronized(), 1);
    TSQLVoucherOP* first = v->SqlOp();
    v->SetAccountBook(book.get());  // the same book: nothing happens
    EXPECT_EQ(attached->Count(), 1);

    ComPtr<TVoucherTestBook> other = newBook(conn.get(), user.get());
    v->SetAccountBook(other.get());
    // Moving takes the voucher out of the first book's list before it counts in the other, so it
    // is never left in both.
    EXPECT_EQ(attached->Count(), 0);
    EXPECT_EQ(other->GetAttachedObjects()->Count(), 1);
    // A direct move keeps the operation object; only passing through null replaces it, as the next
    // steps show.
    EXPECT_EQ(v->SqlOp(), first);

    // Unbound and bound again: a fresh operation without the loaded mark.
    v->SetAccountBook(nullptr);
    EXPECT_EQ(other->GetAttachedObjects()->Count(), 0);
    v->SetAccountBook(book.get());
    EXPECT_NE(v->SqlOp(), first);
    EXPECT_EQ(v->SqlOp()->IsSynchronized(), 0);

    // A copy carries the record and the book.
    ComPtr<TTestVoucher> copy(new TTestVoucher);
    // The target starts without an ID or a book and gets both from the source.
    v->CopyTo(copy.get());
    EXPECT_EQ(copy->GetID(), v->GetID());
    EXPECT_EQ(copy->GetSN(), v->GetSN());
    EXPECT_EQ(copy->GetAccountBook().get(), static_cast<ISqlAccountBookElement*>(book.get()));
}

TEST_F(DBVoucher, ResetTakesTheBusinessDayAndReadsAgain)
{
    ComPtr<TTestVoucher> v = stored(0);
    // The time of day is there to show that Reset takes over the day alone: 15:30 is cut off.
    book->SetBusinessDate(EncodeDateTime(2011, 9, 3, 15, 30, 0, 0));
    v->Reset();
    EXPECT_EQ(v->GetVrDate(), EncodeDate(2011, 9, 3));
    // The number is emptied and must be drawn again for the new day.
    EXPECT_EQ(v->GetSN(), QString());
    EXPECT_EQ(v->GetStatus(), 0);
    EXPECT_EQ(v->SqlOp()->IsSynchronized(), 0);
    ASSERT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
    // The voucher has just been loaded, so this shows that a new ID clears the loaded mark: the
    // data belonged to the old one.
    v->SetID(TGUID::create());
    EXPECT_EQ(v->SqlOp()->IsSynchronized(), 0);
}

TEST_P(DBVoucher, DeletingTakesTheVoucherOutOfItsLists)
{
    ComPtr<TTestVoucher> draft = stored(-1);
    ComPtr<TTestVoucher> other = stored(-1);
    ComPtr<IInterfaceList> rows = NewInterfaceList();
    // The voucher that stays is put first, so after the deletion it must still be at position 0.
    rows->Add(other->AsInterface());
    rows->Add(draft->AsInterface());
    ComPtr<TFilterCollection> list = TLIstItemCollection::CreateWithItems<TFilterCollection>(rows.get());
    ComPtr<RecordingCellView> view(new RecordingCellView);
    ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(static_cast<ICollection*>(list.get()));
    ASSERT_TRUE(point);
    point->Advise(static_cast<ICellView*>(view.get()));
    // The list has entered itself as a parent of the voucher, and this is how the deletion later
    // finds the lists to leave.
    ASSERT_EQ(query<IInnerELement>(draft.get())->GetParents()->Count(), 1);

    // The answers are used in order: No for the first deletion, Yes for the second.
    plat::ScriptedMessageBoxes boxes({IDNO, IDYES});
    EXPECT_EQ(draft->Delete(false), 1);  // "No": nothing happens
    EXPECT_EQ(list->GetItems()->Count(), 2);
    EXPECT_EQ(view->synced, 0);
    EXPECT_EQ(draft->Delete(false), 0);
    // The row is not removed from the table but marked with status 99, while the voucher object
    // shows 10.
    EXPECT_EQ(rowStatus(draft->GetID()), 99);
    EXPECT_EQ(draft->GetStatus(), 10);
    ASSERT_EQ(list->GetItems()->Count(), 1);
    EXPECT_TRUE(SameObject(list->GetItems()->Get(0).get(), other->AsInterface()));
    // One deletion tells the view once, after the refused attempt had told it nothing.
    EXPECT_EQ(view->synced, 1);
    // The view is taken off the list before both go out of use at the end of the test.
    point->Unadvise(static_cast<ICellView*>(view.get()));
}

}  // namespace DBVoucherTestFile
