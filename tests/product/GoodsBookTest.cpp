// The account book's look-ups, goods lines typed against its wares, and the
// lists it makes under the user's rights, on both engines.

#include <gtest/gtest.h>

#include "GoodsStandIns.h"
#include "ProductSession.h"
#include "app/StandInUser.h"
#include "core/MD5.h"
#include "framework/opclass/LIstItemCollection.h"
#include "product/WareSet.h"
#include "support/CurrencyText.h"

namespace GoodsBookTestFile {

namespace {

// Right groups as the product asks for them. The cases pair them with a bit mask in account(), so
// a mistyped digit would still compile and show up as a right the user lacks.
constexpr TGUID kInPrice = TGUID::literal("{BBA351FF-E435-4BB4-B9B5-D74FCD715724}");
constexpr TGUID kStock = TGUID::literal("{9DE2F942-884A-4E94-8F48-1894F10FEFBB}");
constexpr TGUID kOutStoreRoom = TGUID::literal("{3E165566-9713-429F-A1A0-CC6BB7FDC105}");
constexpr TGUID kInStoreRoom = TGUID::literal("{C6C32A03-EA36-4382-A774-CB1975CA4CED}");
constexpr TGUID kReceipt = TGUID::literal("{6DDD594E-7828-47B4-9318-B427B2A308F8}");
constexpr TGUID kPayment = TGUID::literal("{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}");

// Elements of the uncached look-ups: what loads is what the test lists.
using TTestHost = TTestOrgan<IRefOrganElement, 3>;

class GoodsBook : public ProductSession {
protected:
    // The base goes first because it makes the book that zbook is cast from. The class
    // registrations come last, when the book is known to be of the right type.
    void SetUp() override
    {
        ProductSession::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so without
        // this check the lines below would go on with a session that was never built.
        if (IsSkipped() || HasFatalFailure()) return;
        zbook = dynamic_cast<TZelvoAccountBookElement*>(book.get());
        ASSERT_TRUE(zbook);
        for (const char* cls : {"THostElement", "TQuotationElement"})
            RegisterZelvoElementClass(QLatin1String(cls), [](const TGUID& id) {
                return ComPtr<IInterface>(static_cast<IRefOrganElement*>(new TTestHost(id)));
            });
    }
    // The registrations and the known() list outlast the fixture object, so both are undone here.
    // An ID left in known() would otherwise still load in a later test.
    void TearDown() override
    {
        for (const char* cls : {"THostElement", "TQuotationElement"}) RegisterZelvoElementClass(QLatin1String(cls), nullptr);
        TTestHost::known().clear();
        ProductSession::TearDown();
    }

    // A failed ASSERT leaves only this helper, not the calling test, which then runs on without a
    // user and reports further failures.
    void login(const ComPtr<IAccountElement>& u) { ASSERT_EQ(book->Login(u.get(), window.get()), 0); }
    // A ware row in EWare and the facts the stand-in class loads for it.
    TGUID addWare(const QString& serial, const QString& barCode, Currency price = {})
    {
        // One ID joins both halves: the facts serve GetWare, the table row serves the look-ups by
        // number and bar code. The price given is the one GetOutPrice returns.
        const TGUID id = addTestWare({serial, QStringLiteral("件") + serial, QStringLiteral("个"), QStringLiteral("CAT"),
                                      barCode, {}, price, {}, {}, {}});
        // The texts go through StrToSQL because a test adds a number with an apostrophe in it.
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) values (%s,%s,%s,%s);"),
                                       {conn->GuidToSQL(id), conn->StrToSQL(serial), conn->StrToSQL(barCode),
                                        conn->StrToSQL(serial)})),
                  S_OK);
        return id;
    }

    // A member, so it is in place before SetUp runs and goes only after TearDown.
    Registrations registrations;
    // The same object as book under its own class. It holds no reference and is good only as long
    // as the base fixture keeps the book.
    TZelvoAccountBookElement* zbook = nullptr;
};

ZELVO_ON_BOTH_ENGINES(GoodsBook);

// Compares addresses, not IDs, to show that a look-up repeated within a session hands out the
// object already made, and that the logout ends this.
TEST_P(GoodsBook, OneIIDGivesOneObjectUntilLogout)
{
    const TGUID wareID = addWare(QStringLiteral("A-1"), QString());
    const TGUID custID = TGUID::create();
    login(user());
    ComPtr<IWareElement> first = zbook->GetWare(wareID);
    ASSERT_TRUE(first);
    EXPECT_EQ(zbook->GetWare(wareID).get(), first.get());
    EXPECT_FALSE(zbook->GetWare(TGUID()));
    // An unknown customer is still a customer with that ID; an unknown ware
    // is nothing.
    ComPtr<ICustElement> nobody = zbook->GetCust(custID);
    ASSERT_TRUE(nobody);
    EXPECT_EQ(nobody->GetID(), custID);
    EXPECT_EQ(nobody->GetOrganName(), QString());
    EXPECT_FALSE(zbook->GetWare(TGUID::create()));
    EXPECT_FALSE(zbook->GetProvider(TGUID::create()));
    // By organisation type.
    EXPECT_EQ(zbook->GetOrgan(custID, 0)->GetID(), custID);
    // With type 1 the same ID is looked up as a provider. None has it, and unlike a customer an
    // unknown provider gives nothing.
    EXPECT_FALSE(zbook->GetOrgan(custID, 1));
    ASSERT_EQ(book->Logout(), 0);
    login(user());
    ComPtr<IWareElement> second = zbook->GetWare(wareID);
    ASSERT_TRUE(second);
    // The comparison means something only because first is still held: were it released, the new
    // object could be given the same address.
    EXPECT_NE(second.get(), first.get());
}

// First the look-ups themselves, each in its own column, then the typed cell, which tries bar code
// and ware number for the same text.
TEST_P(GoodsBook, WaresAreFoundByNumberAndBarCodeAsTyped)
{
    const TGUID a = addWare(QStringLiteral("A-1"), QStringLiteral("6901234567892"), cur("5"));
    const TGUID b = addWare(QStringLiteral("1234567890123"), QString());
    // The apostrophe, semicolon and dashes would end or cut short a statement if the number were
    // not quoted as a text.
    const TGUID quoted = addWare(QStringLiteral("O'Neil;--"), QString());
    login(user());
    EXPECT_EQ(zbook->FindWareBySerialCode(QStringLiteral("A-1"))->GetID(), a);
    EXPECT_EQ(zbook->FindWareBySerialCode(QStringLiteral("O'Neil;--"))->GetID(), quoted);
    EXPECT_EQ(zbook->FindWareByBarCode(QStringLiteral("6901234567892"))->GetID(), a);
    // This text is the bar code of ware a. The look-up by number must not find it, or the two ways
    // in could not be told apart.
    EXPECT_FALSE(zbook->FindWareBySerialCode(QStringLiteral("6901234567892")));

    struct Case {
        const char* typed;
        TGUID ware;
    };
    // The cases run on one row, one after the other. "nothing" has to stay last, because the
    // checks after the loop look at the row it leaves behind.
    const Case cases[] = {
        {"6901234567892", a},  // a bar code of 13 characters
        {"1234567890123", b},  // 13 characters, no bar code, but a ware number
        {"A-1", a},
        {"nothing", TGUID()},
    };
    ComPtr<IWareSet> set = zbook->CreateWareRowset(QString(), kInStoreRoomRowKind);
    // Set before the row is added, and the row uses it: choosing ware a gives it the price 5, the
    // out price it was added with.
    set->SetPriceCallback([](IWareElement* w, Currency& price) { price = w->GetOutPrice(); });
    ComPtr<IRowSet> grid = query<IRowSet>(set);
    ASSERT_TRUE(grid);
    ComPtr<IRow> row = grid->AddNewRow();
    ASSERT_TRUE(row);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Column first, then row: column 0 is the ware number, and row 0 is the line just added.
        grid->SetCellValue(0, 0, Variant(QString::fromLatin1(c.typed)));
        EXPECT_EQ(query<IWareRow>(row)->GetWareIID(), c.ware);
    }
    // Nothing matched: no ware, no price, the typed text shown and marked.
    EXPECT_EQ(query<IWareRow>(row)->GetPrice(), Currency());
    Variant shown;
    grid->GetCellValue(0, 0, shown);
    EXPECT_EQ(shown.toString(), QStringLiteral("nothing"));
    EXPECT_EQ(grid->GetCellFlags(0, 0), 0x10800040u);
    EXPECT_EQ(grid->GetRowErrorText(0, 0), QStringLiteral("无效的配件编号 nothing "));
    // Retyping the line's own number keeps what the user set.
    grid->SetCellValue(0, 0, Variant(QStringLiteral("A-1")));
    EXPECT_EQ(query<IWareRow>(row)->GetPrice(), cur("5"));
    // Column 5 is the price. A-1 had just been chosen from a line without a ware, so the callback
    // had given 5. Typing A-1 once more is no change of ware and must leave the 7; a second call
    // would bring the 5 back.
    grid->SetCellValue(5, 0, Variant(QStringLiteral("7")));
    grid->SetCellValue(0, 0, Variant(QStringLiteral("A-1")));
    EXPECT_EQ(query<IWareRow>(row)->GetPrice(), cur("7"));
}

// A sole provider is taken with a frequency of 5. Of two, the one with 1000 wins, and two with 0
// give none, so the book does not simply take the first row.
TEST_P(GoodsBook, TheDefaultProviderIsTheOnlyOneOrTheMarkedOne)
{
    struct Case {
        QList<int> frequencies;
        int expected;  // index, -1 none
    };
    const Case cases[] = {{{}, -1}, {{5}, 0}, {{0, 0}, -1}, {{0, 1000}, 1}};
    login(user());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequencies.size());
        // The cases share one session and one table. Emptying it makes the list of the case the
        // whole table, and as no logout lies between, the answer must follow the table and not an
        // earlier call.
        ASSERT_EQ(conn->Execute(QStringLiteral("delete from EProvider;")), S_OK);
        QList<TGUID> ids;
        for (int f : c.frequencies) {
            ids << TGUID::create();
            TTestProvider::known() << ids.last();
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,ProviderName,Frequency) values (%s,'p',%d);"),
                                           {conn->GuidToSQL(ids.last()), f})),
                      S_OK);
        }
        ComPtr<IProviderElement> p = zbook->GetDefaultProvider();
        if (c.expected < 0) {
            EXPECT_FALSE(p);
        } else {
            // A missing provider is compared as a null ID, so the case fails with a message
            // instead of calling through a null pointer.
            EXPECT_EQ(p ? p->GetID() : TGUID(), ids[c.expected]);
        }
    }
}

// Each number is matched as a whole text, and a quotation must also have a status that counts: Q-1
// with 0 is found, Q-2 with -2 is not.
TEST_P(GoodsBook, QuotationsAndHostsAreFoundByTheirNumbers)
{
    const TGUID posted = TGUID::create(), voided = TGUID::create(), host = TGUID::create(), model = TGUID::create();
    // The voided quotation is made known too. Its look-up could load an element, so getting
    // nothing shows that the status was what kept it out.
    TTestHost::known() << posted << voided << host;
    // The doubled quote in 'M''7' is SQL for the serial number M'7, which the look-up below is
    // given with a single one.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_Quotation(IID,SN,Status) values (%s,'Q-1',0);"
                                                  "insert into V_Quotation(IID,SN,Status) values (%s,'Q-2',-2);"
                                                  "insert into CHostObject(IID,Host_model_IID,Host_serial_number) "
                                                  "values (%s,%s,'M''7');"),
                                   {conn->GuidToSQL(posted), conn->GuidToSQL(voided), conn->GuidToSQL(host),
                                    conn->GuidToSQL(model)})),
              S_OK);
    login(user());
    ComPtr<IInterface> q = zbook->FindQuotationBySN(QStringLiteral("Q-1"));
    ASSERT_TRUE(q);
    EXPECT_EQ(query<IUniqueObject>(q)->GetID(), posted);
    EXPECT_FALSE(zbook->FindQuotationBySN(QStringLiteral("Q-2")));
    // Put into the condition unquoted, this text would make it true for every row and return a
    // quotation. Kept as one text it matches no number.
    EXPECT_FALSE(zbook->FindQuotationBySN(QStringLiteral("Q-1' or '1'='1")));
    ComPtr<IInterface> h = zbook->FindHost(model, QStringLiteral("M'7"));
    ASSERT_TRUE(h);
    EXPECT_EQ(query<IUniqueObject>(h)->GetID(), host);
    EXPECT_FALSE(zbook->FindHost(model, QStringLiteral("M7")));
    EXPECT_FALSE(zbook->GetHost(TGUID()));
    EXPECT_FALSE(zbook->GetHostInCard(host));  // no intake-card class yet
}

// Menu items, caption and search all follow one mode held by the book. A click on an item changes
// the mode, reports it through the callback and moves the caption.
TEST_P(GoodsBook, TheSearchModeChoosesWhatIsSearched)
{
    login(user());
    EXPECT_EQ(book->GetSearchCaption(), QStringLiteral("配件"));
    int changes = 0;
    TMenuItemDynArray items;
    ASSERT_EQ(book->GetSearchMenuItems(items, [&] { ++changes; }), 0);
    QStringList captions;
    for (const TMenuItem& i : items) captions << i.Caption;
    EXPECT_EQ(captions.join('|'), QStringLiteral("配件|客户|-|联系人|-|通过主机号搜索|通过三包单号搜索|通过发动机号搜索|-|通过单据编号搜索"));
    EXPECT_TRUE(items[0].Checked);
    // The separators count as items: index 5 is the host search, after two separators, and index 9
    // the voucher search, after three.
    items[5].OnClick(items[5]);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(book->GetSearchCaption(), QStringLiteral("通过主机号搜索"));
    // The host search is offered but finds nothing.
    EXPECT_FALSE(book->Search(QStringLiteral("x"), nullptr));
    ASSERT_EQ(book->Logout(), 0);
    login(user());
    // The mode chosen before the logout is still there for the next login; it does not fall back
    // to the ware search.
    EXPECT_EQ(book->GetSearchCaption(), QStringLiteral("通过主机号搜索"));
    items[9].OnClick(items[9]);
    // No voucher was added in this test, yet a collection comes back. Its caption joins the mode's
    // caption and the typed text, so an empty result still says what was searched.
    ComPtr<ICollection> hits = query<ICollection>(book->Search(QStringLiteral("Q-9"), nullptr));
    ASSERT_TRUE(hits);
    EXPECT_EQ(hits->GetCaption(), QStringLiteral("通过单据编号搜索 (Q-9)"));
    // Modes 2 and 4 answer with the separator's text, while 8 and 12 get the same caption as mode
    // 3.
    const std::pair<int, const char*> others[] = {{2, "-"}, {3, "联系人"}, {4, "-"}, {8, "联系人"}, {12, "联系人"}};
    for (const auto& [mode, caption] : others) EXPECT_EQ(ZelvoSearchCaption(mode), QString::fromUtf8(caption));
}

// (rights, organisation type) -> list or nothing.
TEST_P(GoodsBook, OrganisationListsFollowTheUsersRights)
{
    // The unit is put into no known() list. It stands for an organisation that is neither customer
    // nor provider.
    const TGUID custID = TGUID::create(), providerID = TGUID::create(), unitID = TGUID::create();
    TTestCust::known() << custID;
    TTestProvider::known() << providerID;
    struct Case {
        const char* user;
        QList<std::pair<TGUID, int>> masks;
        // Vouchers and lines of the customer, then of the provider; the two
        // statements of account.
        QString lists;
    };
    // The masks differ on purpose: 1 and 2 both open the inbound lists, 4 and 1 both open the
    // outbound ones. No single bit of the group is required.
    const Case cases[] = {
        {"none", {}, "-|-|-|-|-|-"},
        {"in", {{kInStoreRoom, 1}}, "-|-|TProviderInStoreRoom|TProviderInWare|-|-"},
        {"out", {{kOutStoreRoom, 4}}, "TCustOutStoreRoom|TCustOutWare|-|-|-|-"},
        // The customer's statement asks a right of the receipts, the
        // provider's one of the payments.
        {"receipts", {{kReceipt, 1}}, "-|-|-|-|TCustCACollection|-"},
        {"payments", {{kPayment, 1}}, "-|-|-|-|-|TProviderCACollection"},
        {"both", {{kInStoreRoom, 2}, {kOutStoreRoom, 1}, {kReceipt, 1}, {kPayment, 1}},
         "TCustOutStoreRoom|TCustOutWare|TProviderInStoreRoom|TProviderInWare|TCustCACollection|TProviderCACollection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        login(account(QLatin1String(c.user), c.masks));
        // Fetched anew for each user, since the elements of a session are not handed out again
        // after its logout.
        ComPtr<ICustElement> cust = zbook->GetCust(custID);
        ComPtr<IProviderElement> provider = zbook->GetProvider(providerID);
        ASSERT_TRUE(cust && provider);
        // The order must match that of the names in Case::lists, as the two are compared as one
        // joined text.
        QList<ComPtr<IInterface>> made{zbook->GetOrganStoreRoomVouchers(cust.get()),
                                       zbook->GetOrganWareLines(cust.get()),
                                       zbook->GetOrganStoreRoomVouchers(provider.get()),
                                       zbook->GetOrganWareLines(provider.get()),
                                       zbook->GetCustCurrentAccount(cust.get()),
                                       zbook->GetProviderCurrentAccount(provider.get())};
        QStringList names;
        for (const ComPtr<IInterface>& m : made) {
            TTestList* l = asTestList(m);
            names << (l ? l->className : QStringLiteral("-"));
            // Bound to this book, loaded when first shown.
            if (l) { EXPECT_EQ(l->book.get(), book.get()); }
            if (l) { EXPECT_FALSE(l->loaded); }
        }
        EXPECT_EQ(names.join('|'), c.lists);
        // Another kind of organisation, or none, gets nothing.
        EXPECT_FALSE(zbook->GetOrganWareLines(query<IOrganElement>(zbook->GetRefOrgan(unitID)).get()));
        EXPECT_FALSE(zbook->GetOrganWareLines(nullptr));
        // Asserted for every case, the user without rights included: this list asks for no right.
        EXPECT_TRUE(asTestList(ComPtr<IInterface>(zbook->GetCustReceipts(cust.get()))));
        ASSERT_EQ(book->Logout(), 0);
    }
}

// A session user that is no account of the product: no store-room range.
class TStockOnlyUser : public TStandInUser {
public:
    // Takes the number of a right, not a mask. Right 0 here opens the same lists as the mask 1
    // that account() is given for this group.
    bool HasRight(const TGUID& group, int right) override { return group == kStock && right == 0; }
};

// The stock lists: the stock right and the store-room range. The full
// ledger asks no right and is limited to the user's rooms; one room's
// ledger shows that room's stock, so it needs the stock right and the room
// in the range like the stock lists.
TEST_P(GoodsBook, StockListsNeedTheStockRightAndTheStoreRoom)
{
    const TGUID roomA = TGUID::create(), roomB = TGUID::create();
    TTestCust::known() << roomA << roomB;
    ComPtr<IInterface> a(static_cast<ICustElement*>(new TTestCust(roomA)));
    ComPtr<IInterface> b(static_cast<ICustElement*>(new TTestCust(roomB)));
    ComPtr<IInterface> period(static_cast<ICustElement*>(new TTestCust(TGUID::create())));
    ComPtr<IWareElement> ware(new TTestWare(TGUID::create()));
    // account() is given room A in every case; restricted decides whether that range limits the
    // user.
    struct Case {
        const char* user;
        QList<std::pair<TGUID, int>> masks;
        bool restricted;
        // Stock of A, of B, period stock of A, ledger in B, period stock, ledger.
        QString lists;
    };
    const QString everything = "TStoreRoomStoreWare|TStoreRoomStoreWare|TStoreRoomPeriodStoreWare|"
                               "TC_AWare_ByStoreRoomCollection|TAllPeriodStoreWare|TC_AWareCollection";
    // The users without stock hold every bit of another group, which must not help them. For
    // onlyA, the two entries about room B drop out although the stock right is there.
    const Case cases[] = {
        {"nostock", {{kInPrice, 15}}, false, "-|-|-|-|-|TC_AWareCollection"},
        {"nostockA", {{kInPrice, 15}}, true, "-|-|-|-|-|TC_AWareCollection"},
        {"everywhere", {{kStock, 1}}, false, everything},
        {"onlyA", {{kStock, 1}}, true,
         "TStoreRoomStoreWare|-|TStoreRoomPeriodStoreWare|-|TAllPeriodStoreWare|"
         "TC_AWareCollection"},
        {"standin", {}, false, everything},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        if (QLatin1String(c.user) == QLatin1String("standin"))
            login(ComPtr<IAccountElement>(new TStockOnlyUser));
        else
            login(account(QLatin1String(c.user), c.masks, {roomA}, c.restricted));
        // The stock is asked in both rooms, the period stock in A and the ledger in B, so each
        // kind of room list meets the range check.
        QList<ComPtr<IInterface>> made{zbook->GetStoreRoomStock(a.get()),
                                       zbook->GetStoreRoomStock(b.get()),
                                       zbook->GetStoreRoomPeriodStock(period.get(), a.get()),
                                       zbook->GetWareLedgerByStoreRoom(ware.get(), b.get()),
                                       zbook->GetPeriodStock(period.get()),
                                       zbook->GetWareLedger(ware.get())};
        QStringList names;
        for (const ComPtr<IInterface>& m : made) names << (asTestList(m) ? asTestList(m)->className : QStringLiteral("-"));
        EXPECT_EQ(names.join('|'), c.lists);
        // A list over every store room is told the user's store rooms, and
        // the condition runs on the engine.
        for (int i : {4, 5}) {
            // Users without the stock right have no period stock list, so there may be no filter
            // to look at.
            TTestList* all = asTestList(made[i]);
            if (!all) continue;
            EXPECT_EQ(all->args.StoreRoomFilter.contains(conn->GuidToSQL(roomA)), c.restricted);
            Variant v;
            // The filter names a column EWare does not have. Renamed to IID it can be run there,
            // and a result of 0 or more shows that the engine accepts the condition.
            const QString probe = QString(all->args.StoreRoomFilter).replace(QStringLiteral("StoreRoomIID"), QStringLiteral("IID"));
            EXPECT_GE(conn->TryQueryValue(QStringLiteral("select Count(1) From EWare where ") + probe, v), 0);
            // Every row for a user of every room (the accounts' table has rows).
            if (!c.restricted) {
                // The filter of an unrestricted user must hold for each row, so counting with it
                // and without it gives the same number. The table must not be empty, or 0 would
                // equal 0.
                EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) From Audit where ") + probe).toInt(),
                          conn->QueryValue(QStringLiteral("select Count(1) From Audit")).toInt());
            }
        }
        ASSERT_EQ(book->Logout(), 0);
    }
}

// Goods lines in lists show the purchase-price columns only to users
// holding the matching right of "进价管理".
TEST_P(GoodsBook, PurchasePriceColumnsAreMaskedWithoutTheRight)
{
    const TGUID wareID = addWare(QStringLiteral("A-1"), QString());
    // The price is in the XML, the cost in the ware. Two pieces at 12 make 24, and the margin is
    // (12 - 10) / 10 = 0.2, measured on the cost.
    testWares()[wareID].cost = cur("10");
    const QString xml = QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"2\" PerPrice=\"12\"/></Wareset>")
                            .arg(wareID.toString());
    struct Case {
        const char* user;
        int mask;
        QString inbound;   // 单价 and 合计 of an inbound line
        QString outbound;  // 成本价 and 毛利率 of an outbound line
    };
    // The masks 1 and 4 each open one direction and leave the other masked, so neither right can
    // stand in for the other.
    const Case cases[] = {
        {"r0", 1, "12|24", "***|***"},
        {"r2", 4, "***|***", "10|0.2"},
        {"all", 15, "12|24", "10|0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        login(account(QLatin1String(c.user), {{kInPrice, c.mask}}));
        // Makes a new cell set on each call, under the user logged in at that moment. A cell
        // counts as masked when its flags are exactly the masking value; otherwise its text is
        // compared.
        auto shown = [&](const TGUID& kind, int first, int second) {
            ComPtr<ICellSet> cells = query<ICellSet>(zbook->CreateWareCellset(xml, kind, TGUID()));
            ComPtr<IDesignAbleCellset> source = query<IDesignAbleCellset>(cells);
            QStringList texts;
            for (int col : {first, second}) {
                Variant v;
                source->GetCellValue(col, 0, v);
                texts << (source->GetCellFlags(col, 0) == 0x02000000u ? QStringLiteral("***") : VarToStr(v));
            }
            return texts.join('|');
        };
        EXPECT_EQ(shown(kInStoreRoomRowKind, 13, 14), c.inbound);
        EXPECT_EQ(shown(kOutStoreRoomRowKind, 14, 17), c.outbound);
        ASSERT_EQ(book->Logout(), 0);
    }
}

}  // namespace

}  // namespace GoodsBookTestFile
