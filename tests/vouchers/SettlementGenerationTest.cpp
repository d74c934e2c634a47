// A settlement generates a draft outbound voucher of its parts: the voucher,
// the settlement's reply row and the voucher-flow row are written in one
// transaction, so a failure anywhere leaves none of them. The outbound
// voucher here is a small goods kind of its own table, so the test shows the
// transaction without the outbound form.

#include <gtest/gtest.h>

#include "support/CurrencyText.h"

#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/ProductBookFixture.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/service/settlement/SRVAgreement.h"
#include "product/GoodsStandIns.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"

namespace SettlementGenerationTestFile {

namespace {

// The kind is built on the first call and lives until the program ends, so the pointer stays valid
// for the vouchers made from it in later tests, whichever engine they run on.
const TGoodsVoucherKind* testOutboundKind()
{
    static const TGoodsVoucherKind kind = [] {
        using T = TBaseColumnType;
        TGoodsVoucherKind k;
        k.Table = QStringLiteral("V_TestOutbound");
        k.TypeCaption = QStringLiteral("出库单");
        k.KindIID = kOutStoreRoomKindIIDForSettlement;
        // These nine columns must match the ones that SetUp creates in V_TestOutbound by name. The
        // table also has IID, Status, Comments, SN and the three time columns, which are not
        // listed here although the table needs them.
        for (const char* c : {"Cust_IID", "Host_IID", "CatalogIID"}) k.Columns << TVoucherColumn{QLatin1String(c), T::Guid};
        for (const char* c : {"EmployeeName", "WareSetXML", "WareSetSummary"}) k.Columns << TVoucherColumn{QLatin1String(c), T::Text};
        for (const char* c : {"WareAmount", "WareNumber"}) k.Columns << TVoucherColumn{QLatin1String(c), T::Money};
        k.Columns << TVoucherColumn{QStringLiteral("WaresetLineCnt"), T::Integer};
        // The test table has no store room column, so the kind names none and asks for no journal
        // rows. Stock movement is covered by SettlementToStock with the real outbound kind.
        k.JournalRows = false;
        k.StoreRoomColumn.clear();
        return k;
    }();
    return &kind;
}

// Fixture on an open test book with one extra table and a registered way to make the outbound
// voucher. A test saves a settlement with settlement(), passes saving() to GenerateOutStoreRoom in
// place of the form, and then reads the tables with plain SQL, so it checks what was stored rather
// than what an object holds.
class SettlementGeneration : public ProductBook {
protected:
    void SetUp() override
    {
        ProductBook::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here. Without the test the lines below would use a connection that may
        // not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        // %1 is the type of the id columns and %2 the type of the times: SQLite gets text for
        // both, the server uuid and timestamp(3). One statement thus serves both engines, each
        // marker being replaced wherever it occurs.
        ASSERT_EQ(conn->Execute(QStringLiteral(
                      "create table V_TestOutbound (IID %1 not null primary key, Status integer, Comments text, SN text, "
                      "VrDate %2, EstablishTime %2, ModifiedTime %2, Cust_IID %1, Host_IID %1, CatalogIID %1, "
                      "EmployeeName text, WareSetXML text, WareSetSummary text, WareAmount numeric(19,4), "
                      "WareNumber numeric(19,4), WaresetLineCnt integer);")
                                  .arg(GetParam() == DbEngine::SQLite ? QStringLiteral("text") : QStringLiteral("uuid"),
                                       GetParam() == DbEngine::SQLite ? QStringLiteral("text") : QStringLiteral("timestamp(3)"))),
                  S_OK);
        // GenerateOutStoreRoom gets its new voucher from this factory. Each call makes a fresh
        // object over the shared kind, so two generations in one test do not write to the same
        // voucher.
        RegisterSettlementOutbound([] { return ComPtr<TGoodsVoucher>(new TGoodsVoucher(testOutboundKind())); });
    }
    void TearDown() override
    {
        // The registration is not part of the fixture object and would outlast it, so it is
        // emptied here. TearDown also runs after a SetUp that failed or skipped, which does no
        // harm because emptying needs no earlier registration.
        RegisterSettlementOutbound({});
        ProductBook::TearDown();
    }
    // Gives a saved, posted settlement of the wanted category with two part lines. The totals are
    // set by hand and must agree with the lines: 2 x 5 + 1 x 3 = 13 for WareAmount, 2 + 1 = 3 for
    // WareNumber, and 2 for WaresetLineCnt.
    ComPtr<TSRVAgreementElement> settlement(const TGUID& category)
    {
        ComPtr<TSRVAgreementElement> v(new TSRVAgreementElement);
        v->SetAccountBook(book.get());
        v->Reset();
        v->SetField(QStringLiteral("SN"), QStringLiteral("2026-08-03-1"));
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        v->SetField(QStringLiteral("Host_IID"), hostID.toString());
        v->SetField(QStringLiteral("Cust_IID"), cust.toString());
        v->SetField(QStringLiteral("HoursFee"), cur("80"));
        v->SetField(QStringLiteral("CatalogIID"), category.toString());
        v->SetField(QStringLiteral("WareSetXML"), QStringLiteral("<Wareset><WareRow Number=\"2\" PerPrice=\"5\"/>"
                                                                 "<WareRow Number=\"1\" PerPrice=\"3\"/></Wareset>"));
        v->SetField(QStringLiteral("WareSetSummary"), QStringLiteral("滤芯,机油"));
        v->SetField(QStringLiteral("WareAmount"), cur("13"));
        v->SetField(QStringLiteral("WareNumber"), cur("3"));
        v->SetField(QStringLiteral("WaresetLineCnt"), 2);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(v->SqlOp()->Save(true), 0);
        return v;
    }
    // The outbound form: numbers the voucher and saves it.
    TSRVAgreementElement::TEditRun saving(const QString& sn)
    {
        // The number is captured by value, since the callback runs after the argument given to
        // saving() may be gone. The result of Save is passed on: 0 lets the generation continue,
        // anything else ends it.
        return [sn](TGoodsVoucher& out) {
            out.SetField(QStringLiteral("SN"), sn);
            return out.SqlOp()->Save(true);
        };
    }
    // Reads the first value of the query as a whole number, so it serves a single column such as
    // Status as well as Count(1).
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }
    Variant value(const QString& sql) { return conn->QueryValue(sql); }
    QString of(const TGUID& id) { return conn->GuidToSQL(id); }

    // New ids for each test, as a fixture object is made per test. Finding them in the outbound
    // row therefore proves that they came from this settlement.
    TGUID hostID = TGUID::create();
    TGUID cust = TGUID::create();
};

ZELVO_ON_BOTH_ENGINES(SettlementGeneration);

}  // namespace

// The outbound draft carries the parts, customer, host, the movement kind of
// the category and the user; the reply and flow rows point at each other.
TEST_P(SettlementGeneration, WritesTheDraftAndBothLogRows)
{
    ComPtr<TSRVAgreementElement> s = settlement(repair::kGeneral);
    ASSERT_EQ(s->GenerateOutStoreRoom(saving(QStringLiteral("OUT-7"))), 0);
    ComPtr<TGoodsVoucher> out = s->LastGenerated();
    // A fatal check, because the id of the generated voucher is used to build the queries that
    // follow.
    ASSERT_TRUE(out);
    // The tail begins with a blank so that it can be put straight after a column name. It selects
    // by id, which keeps the checks on this voucher even after a second one is generated.
    const QString where = " From V_TestOutbound where IID=" + of(out->GetID());
    EXPECT_EQ(value("select Status" + where).toInt(), kVoucherDraft);
    EXPECT_EQ(ColumnGuid(value("select Cust_IID" + where)), cust);
    EXPECT_EQ(ColumnGuid(value("select Host_IID" + where)), hostID);
    EXPECT_EQ(ColumnGuid(value("select CatalogIID" + where)), movement::kRepairUse);
    // The part lines are expected to arrive as the very same text, not as an equivalent XML.
    EXPECT_EQ(value("select WareSetXML" + where).toString(), s->Text("WareSetXML"));
    EXPECT_EQ(value("select WaresetLineCnt" + where).toInt(), 2);
    // The amount is read as a double and turned back into Currency before it is compared, so that
    // 13 equals 13.0000 whatever numeric type the engine returns.
    EXPECT_EQ(Currency::fromDouble(value("select WareAmount" + where).toDouble()), cur("13"));
    EXPECT_EQ(value("select EmployeeName" + where).toString(), user->GetDisplayName());

    const QString reply = " From LVReplyLog where VIID=" + of(s->GetID());
    // The count is checked fatally first: the single-value reads below would be ambiguous with two
    // rows and empty with none.
    ASSERT_EQ(count("select Count(1)" + reply), 1);
    EXPECT_EQ(value("select Title" + reply).toString(), QStringLiteral("生成出库单"));
    EXPECT_EQ(value("select HandlingStatus" + reply).toInt(), 2);
    EXPECT_EQ(ColumnGuid(value("select VTypeIID" + reply)), kSRVAgreementKindIID);
    // The reply has to name the new voucher both by its number and by its id. The number was only
    // set in the callback, so this also shows that the text uses the saved voucher's number.
    EXPECT_TRUE(value("select InfoHtml" + reply).toString().contains(QStringLiteral("OUT-7")));
    EXPECT_TRUE(value("select InfoHtml" + reply).toString().contains(out->GetID().toString()));
    // Kept for the flow row below, whose VReplyLogIID must hold this id. That ties the two log
    // rows to the same generation.
    const TGUID replyID = ColumnGuid(value("select IID" + reply));

    const QString flow = " From RWorkFlowLog where VSourceIID=" + of(s->GetID());
    ASSERT_EQ(count("select Count(1)" + flow), 1);
    EXPECT_EQ(ColumnGuid(value("select VDestIID" + flow)), out->GetID());
    EXPECT_EQ(value("select VDestSN" + flow).toString(), QStringLiteral("OUT-7"));
    EXPECT_EQ(value("select VSourceSN" + flow).toString(), QStringLiteral("2026-08-03-1"));
    EXPECT_EQ(ColumnGuid(value("select VReplyLogIID" + flow)), replyID);
    // The flow row holds the user's account name, while the voucher's EmployeeName above holds the
    // display name.
    EXPECT_EQ(value("select UserName" + flow).toString(), QStringLiteral("zhang.acc"));
    EXPECT_EQ(value("select Title" + flow).toString(), QStringLiteral("生成单据"));

    // The settlement itself is unchanged; a second generation gives a second pair.
    EXPECT_EQ(count("select Status From V_SRVAgreement where IID=" + of(s->GetID())), kVoucherPosted);
    // The queries in reply and flow select by the settlement's id, so after this second run each
    // of them finds two rows instead of one.
    ASSERT_EQ(s->GenerateOutStoreRoom(saving(QStringLiteral("OUT-8"))), 0);
    EXPECT_EQ(count(QStringLiteral("select Count(1) From V_TestOutbound")), 2);
    EXPECT_EQ(count("select Count(1)" + reply), 2);
    EXPECT_EQ(count("select Count(1)" + flow), 2);
}

// A failure after the voucher's row (the flow table refuses) or a cancelled
// form writes nothing at all, and the failure is reported.
TEST_P(SettlementGeneration, AllOrNothing)
{
    ComPtr<TSRVAgreementElement> s = settlement(repair::kGeneral);
    // Checks the two tables that exist throughout the test. The flow table is left out because it
    // is dropped halfway, after which a count on it would fail for that reason alone.
    auto nothing = [&] {
        EXPECT_EQ(count(QStringLiteral("select Count(1) From V_TestOutbound")), 0);
        EXPECT_EQ(count("select Count(1) From LVReplyLog where VIID=" + of(s->GetID())), 0);
    };
    // Any result other than 0 from the callback stops the generation and comes back unchanged as
    // its result, so a caller can tell a cancelled form from other failures.
    EXPECT_EQ(s->GenerateOutStoreRoom([](TGoodsVoucher&) { return 1; }), 1);
    nothing();

    // The receivables' views read the flow table: the server drops them with it.
    ASSERT_EQ(conn->Execute(GetParam() == DbEngine::SQLite ? QStringLiteral("drop table RWorkFlowLog;")
                                                           : QStringLiteral("drop table RWorkFlowLog cascade;")),
              S_OK);
    // Here the callback does its work and the voucher's row is written; the flow row is what
    // fails. The empty tables checked next therefore show a rollback and not merely an early exit.
    EXPECT_NE(s->GenerateOutStoreRoom(saving(QStringLiteral("OUT-9"))), 0);
    nothing();
    // After a failure no voucher is offered, as its row has been rolled back and could not be
    // opened.
    EXPECT_FALSE(s->LastGenerated());

    // Without an outbound kind nothing can be made.
    RegisterSettlementOutbound({});
    EXPECT_EQ(s->GenerateOutStoreRoom(saving(QStringLiteral("OUT-9"))), E_FAIL);
}

// Only a general repair uses the parts as repair material.
TEST_P(SettlementGeneration, MovementKindOfEachCategory)
{
    // The last category is a new id that no list knows. It gets the same kind as inspection and
    // warranty, so kWarrantyOut is the result for whatever is not kGeneral.
    const std::pair<TGUID, TGUID> cases[] = {{repair::kGeneral, movement::kRepairUse},
                                             {repair::kInspection, movement::kWarrantyOut},
                                             {repair::kWarranty, movement::kWarrantyOut},
                                             {TGUID::create(), movement::kWarrantyOut}};
    for (const auto& [category, movementKind] : cases) {
        ComPtr<TSRVAgreementElement> s = settlement(category);
        // The passes share one book and reuse the number OUT; the check below stays exact because
        // it looks up the row by the id of the voucher just generated.
        ASSERT_EQ(s->GenerateOutStoreRoom(saving(QStringLiteral("OUT"))), 0);
        EXPECT_EQ(ColumnGuid(value("select CatalogIID From V_TestOutbound where IID=" + of(s->LastGenerated()->GetID()))),
                  movementKind);
    }
}

// From the settlement's two parts to the store: the generated outbound draft,
// once posted, lowers the stock of both parts.
namespace {

// Runs the same generation with TOutStoreRoomElement, whose rows go to V_OutStoreRoom and whose
// posting moves stock. The inherited TearDown clears the registration.
class SettlementToStock : public SettlementGeneration {
protected:
    void SetUp() override
    {
        SettlementGeneration::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Has to come after the inherited SetUp, which registers the voucher of the test table;
        // the later registration is the one used.
        RegisterSettlementOutbound([] { return ComPtr<TGoodsVoucher>(new TOutStoreRoomElement); });
    }
    // Makes a part and enters it in EWare under the same id, with the serial serving as the name
    // too. The returned id is what the part lines carry as WareIID.
    TGUID ware(const QString& serial)
    {
        const TGUID id = addTestWare({serial, serial, QStringLiteral("个"), QString(), QString(), {}, {}, {}, {}, {}});
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,WareName) values (%s,%s,%s);"),
                                       {conn->GuidToSQL(id), conn->StrToSQL(serial), conn->StrToSQL(serial)})),
                  S_OK);
        return id;
    }
    // Stock is what came in less what went out, taken from the movement rows over all store rooms.
    // A part without movements gives no sum, so coalesce turns that into 0; %0:s puts the one id
    // in both places.
    Currency stock(const TGUID& w)
    {
        return Currency::fromDouble(
            conn->QueryValue(Format(QStringLiteral("select (select coalesce(Sum(Amount),0) From RWareIn where WareIID=%0:s) "
                                                   "- (select coalesce(Sum(Amount),0) From RWareOut where WareIID=%0:s)"),
                                    {conn->GuidToSQL(w)}))
                .toDouble());
    }
    Registrations registrations;
    // The receipt into store and the outbound voucher both name this room, so the goods leave the
    // room they were put in.
    TGUID room = TGUID::create();
};

ZELVO_ON_BOTH_ENGINES(SettlementToStock);

}  // namespace

TEST_P(SettlementToStock, PostingTheGeneratedVoucherLowersThePartsStock)
{
    const TGUID a = ware(QStringLiteral("A-1")), b = ware(QStringLiteral("B-2"));
    // One template for both vouchers: %1 and %2 are the part ids, %3 and %4 the amounts. The
    // receipt fills in 5 and 3, the settlement 2 and 1.
    const QString lines = QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"%3\" PerPrice=\"5\"/>"
                                         "<WareRow WareIID=\"%2\" Number=\"%4\" PerPrice=\"3\"/></Wareset>");
    ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
    in->SetAccountBook(book.get());
    in->Reset();
    in->SetField(QStringLiteral("SN"), QStringLiteral("IN-1"));
    in->SetField(QStringLiteral("Status"), kVoucherPosted);
    in->SetField(QStringLiteral("StoreRoomIID"), room.toString());
    in->SetField(QStringLiteral("WareSetXML"), lines.arg(a.toString(), b.toString(), QStringLiteral("5"), QStringLiteral("3")));
    ASSERT_EQ(in->SqlOp()->Save(true), 0);
    in->SetAccountBook(nullptr);
    // The stock must be there before the generation; otherwise the later figures would prove
    // nothing. It shows that saving a receipt as posted already books its parts.
    ASSERT_EQ(stock(a), cur("5"));

    ComPtr<TSRVAgreementElement> s = settlement(repair::kGeneral);
    // Replaces the lines from settlement(), which have no part ids and so could not move stock.
    // The amounts 2 and 1 and the prices are kept, so the totals of 13 and 3 still fit.
    s->SetField(QStringLiteral("WareSetXML"), lines.arg(a.toString(), b.toString(), QStringLiteral("2"), QStringLiteral("1")));
    ASSERT_EQ(s->SqlOp()->Save(true), 0);
    // The outbound form: the store room is chosen, the draft saved.
    ASSERT_EQ(s->GenerateOutStoreRoom([&](TGoodsVoucher& out) {
        out.SetField(QStringLiteral("SN"), QStringLiteral("202608-001"));
        // The settlement carries no store room, so the callback has to supply it before the draft
        // is saved.
        out.SetField(QStringLiteral("StoreRoomIID"), room.toString());
        return out.SqlOp()->Save(true);
    }),
              0);
    const TGUID outID = s->LastGenerated()->GetID();
    const QString where = " From V_OutStoreRoom where IID=" + of(outID);
    EXPECT_EQ(value("select Status" + where).toInt(), kVoucherDraft);
    EXPECT_EQ(ColumnGuid(value("select Host_IID" + where)), hostID);
    EXPECT_EQ(ColumnGuid(value("select Cust_IID" + where)), cust);
    EXPECT_EQ(count("select Count(1) From RWorkFlowLog where VDestIID=" + of(outID)), 1);
    EXPECT_EQ(stock(a), cur("5")) << "a draft moves nothing";

    // Posting goes through a new object that loads the draft by its id. What is posted is
    // therefore what the generation stored, not what the first object still had in memory.
    ComPtr<TOutStoreRoomElement> out(new TOutStoreRoomElement);
    out->SetID(outID);
    out->SetAccountBook(book.get());
    ASSERT_EQ(out->GetSynchronization()->Synchronize(0, nullptr), 0);
    ASSERT_EQ(out->SqlOp()->Post(true), 0);
    // 5 received less 2 used leaves 3 of the first part, and 3 less 1 leaves 2 of the second.
    EXPECT_EQ(stock(a), cur("3"));
    EXPECT_EQ(stock(b), cur("2"));
    out->SetAccountBook(nullptr);
}

// A dispatch's hand-over: the draft settlement prefilled from the seed is
// saved with the dispatch's reply and flow rows, or not at all.
TEST_P(SettlementGeneration, ADraftFromADispatch)
{
    // Only the id, the kind and the number of the source are needed for the log rows, so the test
    // stores no dispatch at all.
    const TVoucherFlowEnd dispatch{TGUID::create(), TGUID::literal("{6C3FDAE1-7153-4191-A5AF-67C90B1399FE}"),
                                   QStringLiteral("PG-1")};
    TSettlementSeed seed;
    seed.CustIID = cust;
    seed.HostIID = hostID;
    seed.LinkManName = QStringLiteral("赵六");
    seed.LinkManPhone = QStringLiteral("137");
    seed.EmployeeName = QStringLiteral("小王");
    // The callback below captures these counted references, so the user and the connection stay
    // alive for as long as the seed holds it.
    ComPtr<IAccountElement> who(user.get());
    ComPtr<ISqlDataConn> c = conn;
    // The settlement's id and number come in as arguments because neither is known when the seed
    // is filled: the number is only set in save. The statement writes the reply and flow rows that
    // lead from the dispatch to the new settlement.
    seed.SourceLogSQL = [c, who, dispatch](const TGUID& id, const QString& sn) {
        return GeneratedVoucherLogSQL(c.get(), who.get(), dispatch, TVoucherFlowEnd{id, kSRVAgreementKindIID, sn},
                                      QStringLiteral("维修结算单"));
    };
    TGUID made;
    auto save = [&](TGoodsVoucher& s) {
        // The id is kept for the lookups after the call. The failing run sets it too, and the
        // successful run then replaces it.
        made = s.GetID();
        EXPECT_TRUE(s.GetSN().isEmpty()) << "the form asks for the number";
        s.SetField(QStringLiteral("SN"), QStringLiteral("JS-1"));
        s.SetField(QStringLiteral("HoursFee"), cur("50"));
        return s.SqlOp()->Save(true);
    };
    // The flow table refuses: neither the settlement nor the reply is written.
    ASSERT_EQ(conn->Execute(QStringLiteral("alter table RWorkFlowLog rename to RWorkFlowLogAway;")), S_OK);
    // The save in the callback is the same one that succeeds below, so the missing flow table is
    // the only cause of failure. Both counts must then be 0.
    EXPECT_NE(GenerateSettlementFromSeed(book.get(), seed, save), 0);
    EXPECT_EQ(count(QStringLiteral("select Count(1) From V_SRVAgreement")), 0);
    EXPECT_EQ(count("select Count(1) From LVReplyLog where VIID=" + of(dispatch.IID)), 0);
    // The table was renamed and not dropped so that it can come back here, and the same seed and
    // callback can be used for the successful run.
    ASSERT_EQ(conn->Execute(QStringLiteral("alter table RWorkFlowLogAway rename to RWorkFlowLog;")), S_OK);

    ASSERT_EQ(GenerateSettlementFromSeed(book.get(), seed, save), 0);
    const QString where = " From V_SRVAgreement where IID=" + of(made);
    EXPECT_EQ(value("select Status" + where).toInt(), kVoucherDraft);
    EXPECT_EQ(ColumnGuid(value("select Host_IID" + where)), hostID);
    EXPECT_EQ(ColumnGuid(value("select Cust_IID" + where)), cust);
    EXPECT_EQ(value("select Cust_Linkman_Name" + where).toString(), QStringLiteral("赵六"));
    EXPECT_EQ(value("select EmployeeName" + where).toString(), QStringLiteral("小王"));
    EXPECT_EQ(count("select Count(1) From LVReplyLog where VIID=" + of(dispatch.IID)), 1);
    EXPECT_EQ(ColumnGuid(value("select VDestIID From RWorkFlowLog where VSourceIID=" + of(dispatch.IID))), made);
    // Cancelled: nothing more.
    EXPECT_EQ(GenerateSettlementFromSeed(book.get(), seed, [](TGoodsVoucher&) { return 1; }), 1);
    // Still the one settlement from the successful run; the cancelled one left no row.
    EXPECT_EQ(count(QStringLiteral("select Count(1) From V_SRVAgreement")), 1);
}

}  // namespace SettlementGenerationTestFile
