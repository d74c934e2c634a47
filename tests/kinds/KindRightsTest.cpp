// The rights over every kind of the catalogue, with accounts stored in a
// fresh book and logged in as the program logs them in, on both engines:
// every kind's operations for a user with no rights, with one right and with
// all; then, for users without a kind's group or with a store-room range,
// every path into the data the book hands out: the navigator, the home
// page's links, page links, the number search, the goods-line inquiries, a
// ware's stock by room, the commands of transfers between rooms and the
// adjustments of a voucher in a room outside the range.

#include <QRegularExpression>

#include "ZelvoKinds.h"
#include "app/ViewResolver.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareElement.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/DBVoucher.h"
#include "data/VoucherKind.h"
#include "data/opclass/RightsGate.h"
#include "framework/opclass/NoRightOp.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/Operations.h"
#include "interfaces/UserRights.h"
#include "product/Navigator.h"
#include "product/ProductSession.h"
#include "product/ZelvoRights.h"
#include "ui/BookHomePage.h"
#include "vouchers/GoodsBook.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/goods/transfer/MoveWare.h"
#include "NavigatorNodes.h"

namespace KindRightsTestFile {

namespace {

QString caption(const TKindRow& row)
{
    return QStringLiteral("%1 %2 %3").arg(int(row.Key)).arg(QString::fromUtf8(row.Caption), row.ID.toString());
}

// Masks of every group: all its rights, or only right n where it has one.
QList<std::pair<TGUID, int>> masks(int only = -1, const QList<TGUID>& without = {})
{
    QList<std::pair<TGUID, int>> list;
    for (const TRightGroupSpec& g : ZelvoRightGroups()) {
        if (without.contains(g.Kind)) continue;
        const int all = int((1u << g.RightNames.size()) - 1);
        list << std::make_pair(g.Kind, only < 0 ? all : (only < int(g.RightNames.size()) ? 1 << only : 0));
    }
    return list;
}

class KindRights : public ProductSession {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterZelvoKinds());
        ProductSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(book->Login(user().get(), window.get()), 0);
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values "
                                                      "(%s,%s,0,'北库');"),
                                       {conn->GuidToSQL(north), conn->GuidToSQL(TGUID())})),
                  S_OK);
    }
    void TearDown() override
    {
        for (auto& e : bound)
            if (ComPtr<IAccountBookSyntax> s = query<IAccountBookSyntax>(e)) s->SetAccountBook(nullptr);
        bound.clear();
        ProductSession::TearDown();
    }

    // An account whose log-in and display names differ, logged in on the
    // test's book in place of whoever was.
    ComPtr<IAccountElement> logIn(const QString& name, const QList<std::pair<TGUID, int>>& rights,
                                  const QList<TGUID>& rooms = {})
    {
        QString xml = QStringLiteral("<__AuthorityElements>");
        for (const auto& [kind, mask] : rights) xml += QStringLiteral("<%1>%2</%1>").arg(kind.toString()).arg(mask);
        xml += QStringLiteral("</__AuthorityElements>");
        QString range = QStringLiteral("<ARangeXML><StoreRoomList>");
        for (const TGUID& r : rooms) range += QStringLiteral("<Row IID=\"%1\"/>").arg(r.toString());
        range += QStringLiteral("</StoreRoomList></ARangeXML> ");
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,AuthorityXML,"
                                                      "ARangeSet,ARangeXML,Status) values (%s,%s,%s,%s,%s,%d,%s,0);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(name),
                                        conn->StrToSQL(name + QStringLiteral("的使用者")),
                                        conn->StrToSQL(MD5Hex(QStringLiteral("pw"))), conn->StrToSQL(xml),
                                        rooms.isEmpty() ? 0 : 4, conn->StrToSQL(range)})),
                  S_OK);
        ComPtr<IAccountElement> u = user(name, QStringLiteral("pw"));
        EXPECT_TRUE(u) << name.toStdString();
        if (!u) return nullptr;
        EXPECT_NE(u->GetUserName(), u->GetDisplayName());
        book->Logout();
        EXPECT_EQ(book->Login(u.get(), window.get()), 0);
        return u;
    }
    ComPtr<IInterface> bind(ComPtr<IInterface> e)
    {
        if (ComPtr<IAccountBookSyntax> s = query<IAccountBookSyntax>(e)) s->SetAccountBook(book.get());
        bound << e;
        return e;
    }
    // A voucher of the kind stored with the status and read back.
    ComPtr<TDBVoucher> storedVoucher(const TKindRow& row, int status, const QString& sn)
    {
        const TVoucherKind* kind = nullptr;
        for (const TVoucherKind* k : VoucherKinds())
            if (k->KindIID == row.ID) kind = k;
        if (!kind) return nullptr;
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(IID,Status,SN,VrDate) values (%s,%d,%s,%s)"),
                                       {kind->Table, conn->GuidToSQL(id), status, conn->StrToSQL(sn),
                                        conn->DateTimeToSQL(DateOf(book->GetBusinessDate()))})),
                  S_OK);
        ComPtr<IInterface> e = bind(MakeZelvoElement(QLatin1String(row.ElementClass), TGUID()));
        auto* v = dynamic_cast<TDBVoucher*>(e.get());
        if (!v) return nullptr;
        v->SetID(id);
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0) << sn.toStdString();
        return ComPtr<TDBVoucher>(v);
    }
    QString homePage()
    {
        ComPtr<IViewElement> page = query<IViewElement>(NewBookHomePage(book.get()));
        return page ? page->GetPageData().toString() : QString();
    }
    // What the number search (搜索单据) finds for the text.
    QList<ComPtr<IInterface>> searchNumber(const QString& text)
    {
        ComPtr<IVarnelAccountBookElement> b = query<IVarnelAccountBookElement>(book);
        TMenuItemDynArray items;
        EXPECT_EQ(b->GetSearchMenuItems(items, nullptr), 0);
        for (TMenuItem& item : items)
            if (item.Tag == 9 && item.OnClick) item.OnClick(item);
        QList<ComPtr<IInterface>> found;
        ComPtr<ICollection> list = query<ICollection>(b->Search(text, nullptr));
        ComPtr<IInterfaceList> hits = list ? list->GetItems() : nullptr;
        for (int i = 0; hits && i < hits->Count(); ++i) found << hits->Get(i);
        return found;
    }

    TGUID north = TGUID::create();
    QList<ComPtr<IInterface>> bound;
};

ZELVO_ON_BOTH_ENGINES(KindRights);

// Held or refused, as the capability answers.
enum Answer { Refused, Working, Absent };
template <class I>
Answer answerOf(ComPtr<I> capability)
{
    if (!capability) return Absent;
    IInterface* raw = capability.get();
    return dynamic_cast<TNoPowerVoucherOP*>(raw) || dynamic_cast<TNoPowerBaseElementOP*>(raw) ? Refused : Working;
}

}  // namespace

// Every kind's operations through the one rights question, for stored
// accounts: nothing, right n of every group, every right. An operation that
// maps to no right (-1), a voucher's delete among them, is refused to all;
// a kind of no group is not restricted. A draft of every voucher kind hands
// out the working command exactly where the right is held.
TEST_P(KindRights, EveryKindsOperationsForNoneOneAndAllRights)
{
    struct UserCase {
        const char* name;
        int only;  // -2: none, -1: all, else right n of every group
    };
    const UserCase users[] = {{"none", -2}, {"r0", 0}, {"r1", 1}, {"r2", 2},
                              {"r3", 3},    {"r4", 4}, {"r5", 5}, {"all", -1}};
    int sn = 0;
    for (const UserCase& u : users) {
        SCOPED_TRACE(u.name);
        ComPtr<IAccountElement> account =
            logIn(QString::fromLatin1(u.name), u.only == -2 ? QList<std::pair<TGUID, int>>{} : masks(u.only));
        ASSERT_TRUE(account);
        const auto holds = [&](int right) { return right >= 0 && (u.only == -1 || right == u.only); };
        EXPECT_TRUE(UserMay(account, TGUID::create(), 0)) << "a kind of no group is not restricted";
        EXPECT_FALSE(UserMay(account, TGUID::create(), -1));
        EXPECT_FALSE(UserMay(nullptr, KindID(TKind::Outbound), 0));
        for (const TKindRow& row : KindRows()) {
            if (!row.Built || !row.ElementClass) continue;
            TRightMap family{};
            if (!KindRightMap(row, family)) continue;
            SCOPED_TRACE(caption(row).toStdString());
            ComPtr<IInterface> element = bind(MakeZelvoElement(QLatin1String(row.ElementClass), TGUID()));
            ASSERT_TRUE(element);
            for (int code = 0; code < 16; ++code) {
                const int right = OperationRight(family, uint8_t(code));
                EXPECT_EQ(UserMay(account, row.ID, right), holds(right)) << code;
                EXPECT_EQ(HoldsRight(element.get(), book.get(), uint8_t(code)), holds(right)) << code;
            }
            if (row.Family != TKindFamily::Voucher) continue;
            ComPtr<TDBVoucher> draft = storedVoucher(row, -1, QStringLiteral("R-%1").arg(++sn));
            ASSERT_TRUE(draft);
            const uint8_t mask = draft->GetOperationMask();
            const auto expect = [&](Answer answer, uint8_t bit, uint8_t code, const char* what) {
                const Answer wanted =
                    !(mask & bit) ? Absent : (holds(OperationRight(TRightMap::Voucher, code)) ? Working : Refused);
                EXPECT_EQ(answer, wanted) << what;
            };
            expect(answerOf(draft->GetEditable()), kMaskEdit, kOpEdit, "edit");
            expect(answerOf(draft->GetPostAble()), kMaskPost, kOpPost, "post");
            expect(answerOf(draft->GetInValidAble()), kMaskInvalidate, kOpInvalidate, "void");
            expect(answerOf(draft->GetDelAble()), kMaskDelete, kOpDelete, "delete");
            if (mask & kMaskDelete) { EXPECT_EQ(answerOf(draft->GetDelAble()), Refused); }
        }
    }
}

// For every guarded kind of the catalogue, a user who holds every right but
// that kind's group: its node is not in the navigator, not among the home
// page's links, its page link and path resolve to nothing, and the number
// search finds none of its vouchers. The goods-line inquiries follow the
// group of the vouchers whose lines they show.
TEST_P(KindRights, AUserWithoutAKindsGroupFindsEveryPathToItClosed)
{
    int n = 0;
    QStringList numbers;
    for (const TKindRow& row : KindRows()) {
        if (!row.Built || row.RightSlot < 0 || row.AlwaysShown || !row.ManagerClass) continue;
        SCOPED_TRACE(caption(row).toStdString());
        const QString name = QStringLiteral("no%1").arg(++n);
        // A voucher of the kind that the number search would find.
        const QString number = QStringLiteral("RX-%1-1").arg(n);
        ComPtr<TDBVoucher> voucher = row.Family == TKindFamily::Voucher && row.ElementClass
                                         ? storedVoucher(row, 0, number)
                                         : nullptr;
        ASSERT_TRUE(logIn(name, masks(-1, {row.ID})));
        QList<TGUID> shown;
        NavigatorNodes::Collect(book->ResolvePath(kNavigatorRootID.toString()).get(), shown);
        EXPECT_FALSE(shown.contains(row.ID)) << "in the navigator";
        EXPECT_FALSE(homePage().contains(row.ID.toString(), Qt::CaseInsensitive)) << "on the home page";
        EXPECT_FALSE(ResolveViewLink(book.get(), QStringLiteral("zizorur:") + row.ID.toString())) << "page link";
        EXPECT_FALSE(ResolveViewPath(book.get(), row.ID.toString())) << "path";
        // The lines of its vouchers are closed with it.
        for (const TKindRow& lines : KindRows()) {
            if (lines.ShownWithRightOf != row.Key) continue;
            SCOPED_TRACE(caption(lines).toStdString());
            EXPECT_FALSE(shown.contains(lines.ID));
            EXPECT_FALSE(homePage().contains(lines.ID.toString(), Qt::CaseInsensitive));
            EXPECT_FALSE(ResolveViewPath(book.get(), lines.ID.toString()));
        }
        if (voucher) {
            numbers << number;
            for (const ComPtr<IInterface>& hit : searchNumber(number)) {
                ComPtr<IElement> e = query<IElement>(hit);
                EXPECT_FALSE(e && e->GetCaption().contains(number)) << "the search finds it";
            }
        }
    }
    // The administrator finds them all.
    book->Logout();
    ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    const QString page = homePage();
    for (TKind k : {TKind::OutboundLines, TKind::InboundLines, TKind::TransferLines}) {
        EXPECT_TRUE(page.contains(KindID(k).toString(), Qt::CaseInsensitive)) << int(k);
        EXPECT_TRUE(ResolveViewPath(book.get(), KindID(k).toString())) << int(k);
    }
    int found = 0;
    for (const QString& number : numbers) found += searchNumber(number).isEmpty() ? 0 : 1;
    EXPECT_GT(found, 0) << "the search finds nothing for anybody";
}

// A clerk of inbound vouchers only, in one store room, opens the inbound
// lines and none of the outbound or moved ones, from the home page or by
// their links; a ware's stock by room needs the stock right as well as the
// room in the range.
TEST_P(KindRights, AnInboundClerkReadsNoSalesAndStockOnlyWithTheStockRight)
{
    const TGUID ware = goodsbook::insertWare(conn.get(), QStringLiteral("W-1"));
    goodsbook::receive(book.get(), north, {{ware, "5", "2"}}, QStringLiteral("IN-1"));
    goodsbook::receive(book.get(), kBuiltInStoreRoomIID, {{ware, "7", "2"}}, QStringLiteral("IN-2"));
    ASSERT_TRUE(logIn(QStringLiteral("inclerk"), {{KindID(TKind::Inbound), 0x3F}}, {north}));
    const QString page = homePage();
    EXPECT_TRUE(page.contains(KindID(TKind::InboundLines).toString(), Qt::CaseInsensitive));
    EXPECT_TRUE(ResolveViewPath(book.get(), KindID(TKind::InboundLines).toString()));
    for (TKind k : {TKind::OutboundLines, TKind::TransferLines}) {
        EXPECT_FALSE(page.contains(KindID(k).toString(), Qt::CaseInsensitive)) << int(k);
        EXPECT_FALSE(ResolveViewPath(book.get(), KindID(k).toString())) << int(k);
    }
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    auto wareOf = [&] { return zelvo->GetWare(ware); };
    ComPtr<IWareElement> held = wareOf();
    auto* w = dynamic_cast<TWareElement*>(held.get());
    ASSERT_TRUE(w);
    w->ResetCachedFigures();
    EXPECT_EQ(w->GetStockDistributionText(), QString()) << "no stock right";
    EXPECT_FALSE(zelvo->GetWareLedgerByStoreRoom(w, zelvo->GetStoreRoomElement(north).get()));

    // With the stock right: the own room only.
    ASSERT_TRUE(logIn(QStringLiteral("stockclerk"), {{KindID(TKind::Inbound), 0x3F}, {KindID(TKind::Stock), 1}}, {north}));
    held = wareOf();
    w = dynamic_cast<TWareElement*>(held.get());
    ASSERT_TRUE(w);
    w->ResetCachedFigures();
    const QString text = w->GetStockDistributionText();
    ComPtr<IElement> other = query<IElement>(zelvo->GetStoreRoomElement(kBuiltInStoreRoomIID));
    ASSERT_TRUE(other);
    EXPECT_TRUE(text.startsWith(QStringLiteral("北库:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1Char('5'))) << text.toStdString();
    EXPECT_FALSE(text.contains(other->GetCaption().left(2))) << text.toStdString();
    EXPECT_TRUE(zelvo->GetWareLedgerByStoreRoom(w, zelvo->GetStoreRoomElement(north).get()));
    EXPECT_FALSE(zelvo->GetWareLedgerByStoreRoom(w, zelvo->GetStoreRoomElement(kBuiltInStoreRoomIID).get()));
}

// A user of the north room with every right: a posted transfer between the
// north room and another is theirs to see, but voiding and rechecking it
// are refused and leave the other room's stock as it was;
// between two rooms of the range they run.
TEST_P(KindRights, ATransferTouchingARoomOutsideTheRangeIsNotChanged)
{
    const TGUID ware = goodsbook::insertWare(conn.get(), QStringLiteral("W-2"));
    goodsbook::receive(book.get(), north, {{ware, "10", "1"}}, QStringLiteral("IN-1"));
    const auto transfer = [&](const TGUID& from, const TGUID& to, const QString& sn) {
        ComPtr<TMoveWareElement> v(new TMoveWareElement);
        bind(ComPtr<IInterface>(static_cast<IViewElement*>(v.get())));
        v->Reset();
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        v->SetField(QStringLiteral("FromStoreRoomIID"), from.toString());
        v->SetField(QStringLiteral("ToStoreRoomIID"), to.toString());
        goodsbook::setLines(v.get(), {{ware, "4", "1"}});
        EXPECT_EQ(v->SqlOp()->Save(true), 0);
        return v->GetID();
    };
    const TGUID out = transfer(north, kBuiltInStoreRoomIID, QStringLiteral("MV-1"));
    const TGUID third = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values "
                                                  "(%s,%s,0,'南库');"),
                                   {conn->GuidToSQL(third), conn->GuidToSQL(TGUID())})),
              S_OK);
    const TGUID inside = transfer(north, third, QStringLiteral("MV-2"));
    ASSERT_TRUE(logIn(QStringLiteral("northclerk"), masks(), {north, third}));
    // The clerk's range: north and south, not the default room.
    const auto read = [&](const TGUID& id) {
        ComPtr<TMoveWareElement> v(new TMoveWareElement);
        v->SetID(id);
        bind(ComPtr<IInterface>(static_cast<IViewElement*>(v.get())));
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        return v;
    };
    const auto status = [&](const TGUID& id) {
        return conn->QueryValue("select Status from V_MoveWare where IID=" + conn->GuidToSQL(id)).toInt();
    };
    const Currency before = goodsbook::stock(conn.get(), ware, kBuiltInStoreRoomIID);
    struct Command {
        const char* what;
        std::function<int(TMoveWareElement*)> run;
    };
    const Command commands[] = {
        {"void", [](TMoveWareElement* v) {
             ComPtr<IInValidAble> c = query<IInValidAble>(static_cast<IViewElement*>(v));
             return c ? c->Invalidate(true) : -1;
         }},
        {"recheck", [](TMoveWareElement* v) {
             ComPtr<IRecheckAble> c = query<IRecheckAble>(static_cast<IViewElement*>(v));
             return c ? c->Recheck(true) : -1;
         }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.what);
        ComPtr<TMoveWareElement> v = read(out);
        EXPECT_NE(c.run(v.get()), 0);
        EXPECT_EQ(status(out), kVoucherPosted);
        EXPECT_EQ(goodsbook::stock(conn.get(), ware, kBuiltInStoreRoomIID), before);
    }
    QString reason;
    EXPECT_FALSE(read(out)->CanDo(kVoucherCanInvalidate, reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("无权录入"))) << reason.toStdString();
    // Between two rooms of the range the commands run.
    ComPtr<IRecheckAble> recheck = query<IRecheckAble>(static_cast<IViewElement*>(read(inside).get()));
    ASSERT_TRUE(recheck);
    EXPECT_EQ(recheck->Recheck(true), 0);
    EXPECT_EQ(status(inside), 1);
}

// A clerk of the north room with every right: the adjustments of a posted
// outbound voucher of the default room (price, movement kind, cash
// settlement) are refused with the range's reason and change nothing in the
// voucher, its stock rows, its receipts or its replies; the same commands
// on a voucher of the north room run.
TEST_P(KindRights, TheAdjustmentsOfAVoucherOutsideTheRangeAreRefused)
{
    const TGUID ware = goodsbook::insertWare(conn.get(), QStringLiteral("W-3"));
    const TGUID cust = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,SerialCode,CustName) values (%s,'C-1','东方机械');"),
                                   {conn->GuidToSQL(cust)})),
              S_OK);
    int sn = 0;
    const auto outbound = [&](const TGUID& room) {
        ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
        bind(ComPtr<IInterface>(static_cast<IViewElement*>(v.get())));
        v->Reset();
        v->SetField(QStringLiteral("SN"), QStringLiteral("OUT-%1").arg(++sn));
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        v->SetField(QStringLiteral("Cust_IID"), cust.toString());
        v->SetField(QStringLiteral("StoreRoomIID"), room.toString());
        v->SetField(QStringLiteral("CatalogIID"), movement::kCreditSale.toString());
        goodsbook::setLines(v.get(), {{ware, "4", "25"}});
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), cur("100"));
        v->SetField(QStringLiteral("FirstReceived"), Currency());
        EXPECT_EQ(v->SqlOp()->Save(true), 0);
        return v->GetID();
    };
    const TGUID outside = outbound(kBuiltInStoreRoomIID), inside = outbound(north);
    ASSERT_TRUE(logIn(QStringLiteral("northseller"), masks(), {north}));
    const auto read = [&](const TGUID& id) {
        ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
        v->SetID(id);
        bind(ComPtr<IInterface>(static_cast<IViewElement*>(v.get())));
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        return v;
    };
    // What an adjustment writes: the voucher, its stock rows, receipts, replies.
    const auto state = [&](const TGUID& id) {
        const QString of = conn->GuidToSQL(id);
        return QStringList{
            conn->QueryValue("select WareAmount From V_OutStoreRoom where IID=" + of).toString(),
            conn->QueryValue("select CatalogIID From V_OutStoreRoom where IID=" + of).toString(),
            conn->QueryValue("select Sum(VDiscount) From RWareOut where VIID=" + of).toString(),
            conn->QueryValue("select Count(1) From RWareOut where VIID=" + of + " and CatalogIID<>" +
                             conn->GuidToSQL(movement::kCreditSale))
                .toString(),
            conn->QueryValue("select Count(1) From V_WareReceiveMoney where VSourceIID=" + of).toString(),
            conn->QueryValue("select Count(1) From LVReplyLog where VIID=" + of).toString()};
    };
    struct Adjustment {
        const char* what;
        std::function<int(TOutStoreRoomElement*)> run;
    };
    const Adjustment adjustments[] = {
        {"price", [](TOutStoreRoomElement* v) { return v->AdjustPriceTo(cur("80"), QStringLiteral("老客户"), true); }},
        {"kind", [](TOutStoreRoomElement* v) { return v->AdjustCatalogTo(movement::kGiftOut, QStringLiteral("赠品"), true); }},
        {"cash settlement", [](TOutStoreRoomElement* v) { return v->SettleInCash(cur("50"), QStringLiteral("先付一半"), true); }},
    };
    for (const Adjustment& a : adjustments) {
        SCOPED_TRACE(a.what);
        const QStringList before = state(outside);
        EXPECT_NE(a.run(read(outside).get()), 0);
        EXPECT_EQ(state(outside), before);
        QString reason;
        EXPECT_FALSE(read(outside)->CanDo(kVoucherCanInvalidate, reason));
        EXPECT_TRUE(reason.contains(QStringLiteral("无权录入"))) << reason.toStdString();
        const QStringList mine = state(inside);
        EXPECT_EQ(a.run(read(inside).get()), 0);
        EXPECT_NE(state(inside), mine);
    }
}

// A voucher is reached by its object path from links (a receipt's page
// links the sale it settles, and the statement lists receipts of every
// room), the goods-line drill-downs and the path typed: for a clerk of the
// north room a sale of the default room resolves to nothing on each, by the
// kind's manager as by the book; the own room's sale and a transfer into
// the north room resolve. The administrator resolves them all.
TEST_P(KindRights, AVoucherOutsideTheRangeResolvesToNothingByItsPath)
{
    const TGUID ware = goodsbook::insertWare(conn.get(), QStringLiteral("W-4"));
    goodsbook::receive(book.get(), kBuiltInStoreRoomIID, {{ware, "10", "2"}}, QStringLiteral("IN-1"));
    goodsbook::receive(book.get(), north, {{ware, "10", "2"}}, QStringLiteral("IN-2"));
    const TGUID cust = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,SerialCode,CustName) values (%s,'C-4','东方机械');"),
                                   {conn->GuidToSQL(cust)})),
              S_OK);
    int sn = 0;
    const auto saved = [&](TGoodsVoucher* v, const QList<std::pair<QString, QString>>& fields) {
        bind(ComPtr<IInterface>(v->Identity()));
        v->Reset();
        v->SetField(QStringLiteral("SN"), QStringLiteral("V-%1").arg(++sn));
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        for (const auto& [name, value] : fields) v->SetField(name, value);
        goodsbook::setLines(v, {{ware, "1", "30"}});
        EXPECT_EQ(v->SqlOp()->Save(true), 0);
        return FormatItemPath(v->GetVoucherKindIID(), v->GetID());
    };
    const auto sale = [&](const TGUID& room) {
        return saved(new TOutStoreRoomElement,
                     {{QStringLiteral("StoreRoomIID"), room.toString()},
                      {QStringLiteral("Cust_IID"), cust.toString()},
                      {QStringLiteral("CatalogIID"), movement::kCreditSale.toString()}});
    };
    const QString outside = sale(kBuiltInStoreRoomIID), inside = sale(north);
    const QString into = saved(new TMoveWareElement, {{QStringLiteral("FromStoreRoomIID"), kBuiltInStoreRoomIID.toString()},
                                                      {QStringLiteral("ToStoreRoomIID"), north.toString()}});
    struct Way {
        const char* name;
        std::function<ComPtr<IInterface>(const QString& path)> resolve;
    };
    const Way ways[] = {
        {"the book", [&](const QString& path) { return book->ResolvePath(path); }},
        {"a page link", [&](const QString& path) { return ResolveViewLink(book.get(), QStringLiteral("zizorur:") + path); }},
        {"a path typed", [&](const QString& path) { return ResolveViewPath(book.get(), QStringLiteral("  ") + path); }},
        {"the kind's manager",
         [&](const QString& path) {
             const qsizetype dot = path.indexOf(QLatin1Char('.'));
             return book->ResolvePathFrom(book->ResolvePath(path.left(dot)).get(), path.mid(dot + 1));
         }},
    };
    const struct {
        const char* user;
        QList<TGUID> rooms;
        bool outsideFound;
    } users[] = {{"northclerk", {north}, false}, {"everyroom", {}, true}};
    for (const auto& u : users) {
        SCOPED_TRACE(u.user);
        ASSERT_TRUE(logIn(QString::fromLatin1(u.user), masks(), u.rooms));
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            EXPECT_EQ(bool(way.resolve(outside)), u.outsideFound);
            ComPtr<IVoucherElement> own = query<IVoucherElement>(way.resolve(inside));
            EXPECT_TRUE(own && own->GetSN() == QStringLiteral("V-2"));
            EXPECT_TRUE(way.resolve(into)) << "a transfer into the room";
        }
    }
}

}  // namespace KindRightsTestFile
