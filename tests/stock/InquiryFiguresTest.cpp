// The inquiries on both engines over a small book written by hand: goods
// vouchers posted, rechecked, in draft, voided and red-reversed, a cash
// sale settled by its receipt, a voided receipt, purchases of two kinds, a
// transfer, and October closed. What customers owe, what is owed to the
// provider, the statements with their running balances and the goods-line
// lists are checked against the figures worked out below, for a user of
// every store room and for one of the north room only.
//
// Customer 甲 (opening 100):
//   Oct 5  cash sale 10 @ 9 (rechecked), default room          +90  -> 190
//   Oct 5  its cash settlement receipt                          -90  -> 100
//   Oct 8  credit sale 40, draft                                 never counts
//   Nov 3  credit sale 5 @ 10 less 10%, north room               +45  -> 145
//   Nov 4  credit sale 60, north room, red-reversed (-3)         +60
//   Nov 4  its red copy (-4)                                     -60  -> 145
//   Nov 7  credit sale 70, voided                                never counts
//   Nov 10 receipt                                               -30  -> 115
//   Nov 12 receipt 25, voided                                    never counts
//   sales 90 + 45 + 60 - 60 = 135, received 90 + 30 = 120, owes 115 for
//   goods.
//   Nov 11 service receipt 40, Nov 15 one of 2.5 rechecked; Nov 13 one of
//   15 voided and Nov 14 a draft of 9 never count: paid 42.5 for repairs
//   (no repair settled), owes 72.5 in all; the statement shows goods
//   only and ends at 115.
// Customer 乙: gifts out of the default room only (Oct 9 one priced 8):
// not sales, owes 0, and the closing takes no sale of it in either.
// Provider (opening 50): Oct 2 purchase on account 20 @ 5 = 100; Oct 3 a
// gift 3 @ 5 (no debt); Nov 2 cash purchase 4 @ 6 = 24; Nov 6 a purchase of
// 80 voided: owed 50 + 100 + 24 = 174.
// October's cost of the ware: (100 + 15) / 23 = 5.

#include "core/Format.h"
#include "periods/Closing.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoRights.h"
#include "stock/GoodsLines.h"
#include "stock/Receivables.h"
#include "stock/Statements.h"
#include "stock/StockFigures.h"

namespace InquiryFiguresTestFile {

using namespace stockfixture;

namespace {

const TGUID kWare = TGUID::literal("{D1000000-0000-4000-8000-000000000001}");
const TGUID kCustA = TGUID::literal("{D2000000-0000-4000-8000-00000000000A}");
const TGUID kCustB = TGUID::literal("{D2000000-0000-4000-8000-00000000000B}");
const TGUID kSeller = TGUID::literal("{D3000000-0000-4000-8000-000000000001}");
const TGUID kTransferKind = KindID(TKind::Transfers);

Currency m(const char* text) { return *Currency::fromString(QString::fromLatin1(text)); }

Currency columnSum(const QList<ComPtr<IPriorityListItem>>& rows, int c)
{
    Currency sum;
    for (const auto& r : rows) sum += r->GetColumnValue(c).toCurrency();
    return sum;
}

class InquiryFigures : public ProductBook {
protected:
    void SetUp() override
    {
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterClosingProcedures();
        RegisterZelvoKinds();
        ASSERT_EQ(book->Logout(), 0);
        ASSERT_EQ(book->Login(user.get(), window.get()), 0);
        zelvo = query<IZelvoAccountBookElement>(book);
        exec(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,StoreRoomName,SerialCode,Frequency) "
                                   "values (%s,%s,'北库','0002',-1);"),
                    {g(kNorthRoom), g(TGUID())}));
        exec(Format(QStringLiteral("insert into EWare(IID,PathIID,Frequency,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                                   "values (%s,%s,1,'HS-01','火花塞','只',5,9);"),
                    {g(kWare), g(TGUID())}));
        exec(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName,Phone,InitReceiveAble) values "
                                   "(%s,%s,'甲公司','0531-1',100);"),
                    {g(kCustA), g(TGUID())}));
        exec(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName,InitReceiveAble) values (%s,%s,'乙公司',0);"),
                    {g(kCustB), g(TGUID())}));
        exec(Format(QStringLiteral("insert into EProvider(IID,PathIID,ProviderName,PayAble) values (%s,%s,'丙配件厂',50);"),
                    {g(kSeller), g(TGUID())}));

        using namespace movement;
        // October.
        in("I-1", 0, kCreditPurchase, 20, 5, EncodeDate(2026, 10, 2), kDefaultRoom);
        in("I-2", 0, kGiftIn, 3, 5, EncodeDate(2026, 10, 3), kDefaultRoom);
        cashSale = out("O-1", 1, kCustA, kCashSale, 10, 9, 1, EncodeDate(2026, 10, 5), kDefaultRoom);
        receipt("R-1", 0, 90, EncodeDate(2026, 10, 5), cashSale);
        out("O-2", -1, kCustA, kCreditSale, 4, 10, 1, EncodeDate(2026, 10, 8), kDefaultRoom);
        out("O-0", 0, kCustB, kGiftOut, 1, 8, 1, EncodeDate(2026, 10, 9), kDefaultRoom);
        payment("P-1", 0, 60, EncodeDate(2026, 10, 20));
        close(2026, 10);
        // November.
        in("I-3", 0, kCashPurchase, 4, 6, EncodeDate(2026, 11, 2), kNorthRoom);
        out("O-3", 0, kCustA, kCreditSale, 5, 10, 0.9, EncodeDate(2026, 11, 3), kNorthRoom);
        redPair("O-5", 60, EncodeDate(2026, 11, 4));
        in("I-4", -5, kCreditPurchase, 16, 5, EncodeDate(2026, 11, 6), kDefaultRoom);
        transfer(EncodeDate(2026, 11, 6));
        out("O-4", -5, kCustA, kCreditSale, 7, 10, 1, EncodeDate(2026, 11, 7), kDefaultRoom);
        out("O-6", 0, kCustB, kGiftOut, 1, 0, 1, EncodeDate(2026, 11, 8), kDefaultRoom);
        receipt("R-2", 0, 30, EncodeDate(2026, 11, 10));
        receipt("R-3", -5, 25, EncodeDate(2026, 11, 12));
        payment("P-2", 1, 20, EncodeDate(2026, 11, 5));
        payment("P-3", -5, 7, EncodeDate(2026, 11, 9));
        payment("P-4", -1, 9, EncodeDate(2026, 11, 9));
        srvReceipt("W-1", 0, 40, EncodeDate(2026, 11, 11));
        srvReceipt("W-2", -5, 15, EncodeDate(2026, 11, 13));
        srvReceipt("W-3", -1, 9, EncodeDate(2026, 11, 14));
        srvReceipt("W-4", 1, 2.5, EncodeDate(2026, 11, 15));
    }
    void TearDown() override
    {
        UnregisterClosingProcedures();
        ProductBook::TearDown();
    }

    void exec(const QString& sql) { ASSERT_EQ(conn->Execute(sql), S_OK) << sql.toStdString(); }
    QString g(const TGUID& id) { return conn->GuidToSQL(id); }
    QString d(TDateTime t) { return conn->DateTimeToSQL(t); }
    static QString n(double v) { return QString::number(v, 'f', 4); }

    // One journal row of a posted voucher.
    void journal(const char* table, const TGUID& voucher, const TGUID& kind, const QString& sn, const TGUID& room,
                 const TGUID& organ, int organType, const TGUID& catalog, double qty, double price, double discount,
                 TDateTime date)
    {
        exec(Format(QStringLiteral("insert into %s(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,"
                                   "VrDate,Comments,VIID,VTypeIID,VDiscount,VSN,EstablishTime) values "
                                   "(%s,%s,%s,%s,%s,%s,%d,%s,%s,'备注',%s,%s,%s,%s,%s);"),
                    {QString::fromLatin1(table), g(TGUID::create()), g(kWare), n(qty), n(price), g(room), g(organ),
                     organType, g(catalog), d(date), g(voucher), g(kind), n(discount), conn->StrToSQL(sn),
                     d(TDateTime(date.value + 0.5))}));
    }
    // A voucher; only posted and rechecked ones have journal rows.
    TGUID out(const char* sn, int status, const TGUID& cust, const TGUID& catalog, double qty, double price,
              double discount, TDateTime date, const TGUID& room)
    {
        const TGUID id = TGUID::create();
        exec(Format(QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate,EstablishTime,Cust_IID,StoreRoomIID,"
                                   "EmployeeName,WareSetSummary,WareAmount,WareNumber,CatalogIID) values "
                                   "(%s,%d,'%s',%s,%s,%s,%s,'李四','火花塞',%s,%s,%s);"),
                    {g(id), status, QString::fromLatin1(sn), d(date), d(TDateTime(date.value + 0.5)), g(cust), g(room),
                     n(qty * price * discount), n(qty), g(catalog)}));
        if (status >= 0)
            journal("RWareOut", id, KindID(TKind::Outbound), QString::fromLatin1(sn), room, cust, 0, catalog, qty,
                    price, discount, date);
        return id;
    }
    // A sale on account reversed: the source -3 and its negated copy -4,
    // neither with stock rows (they would cancel).
    void redPair(const char* sn, double amount, TDateTime date)
    {
        for (const auto& [status, sign] : {std::pair{-3, 1.0}, std::pair{-4, -1.0}})
            exec(Format(QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate,EstablishTime,Cust_IID,"
                                       "StoreRoomIID,WareAmount,CatalogIID) values (%s,%d,'%s',%s,%s,%s,%s,%s,%s);"),
                        {g(TGUID::create()), status, QString::fromLatin1(sn), d(date), d(TDateTime(date.value + 0.5)), g(kCustA),
                         g(kNorthRoom), n(sign * amount), g(movement::kCreditSale)}));
    }
    void in(const char* sn, int status, const TGUID& catalog, double qty, double price, TDateTime date,
            const TGUID& room)
    {
        const TGUID id = TGUID::create();
        exec(Format(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,VrDate,EstablishTime,Provider_IID,StoreRoomIID,"
                                   "EmployeeName,WareSetSummary,WareAmount,WareNumber,CatalogIID) values "
                                   "(%s,%d,'%s',%s,%s,%s,%s,'王五','火花塞',%s,%s,%s);"),
                    {g(id), status, QString::fromLatin1(sn), d(date), d(TDateTime(date.value + 0.5)), g(kSeller), g(room),
                     n(qty * price), n(qty), g(catalog)}));
        if (status >= 0)
            journal("RWareIn", id, KindID(TKind::Inbound), QString::fromLatin1(sn), room, kSeller, 2, catalog, qty,
                    price, 1, date);
    }
    void transfer(TDateTime date)
    {
        const TGUID id = TGUID::create();
        journal("RWareOut", id, kTransferKind, QStringLiteral("M-1"), kDefaultRoom, kNorthRoom, 4,
                movement::kTransferOut, 2, 5, 1, date);
        journal("RWareIn", id, kTransferKind, QStringLiteral("M-1"), kNorthRoom, kDefaultRoom, 4,
                movement::kTransferIn, 2, 5, 1, date);
    }
    void receipt(const char* sn, int status, double amount, TDateTime date, const TGUID& source = TGUID())
    {
        exec(Format(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN,VrDate,EstablishTime,Cust_IID,CustName,"
                                   "Amount,PayStyle,EmployeeName,VSourceIID,VSourceTypeIID) values "
                                   "(%s,%d,'%s',%s,%s,%s,'甲公司',%s,'现金','李四',%s,%s);"),
                    {g(TGUID::create()), status, QString::fromLatin1(sn), d(date), d(TDateTime(date.value + 0.5)), g(kCustA), n(amount),
                     source.isNull() ? QStringLiteral("NULL") : g(source),
                     source.isNull() ? QStringLiteral("NULL") : g(KindID(TKind::Outbound))}));
    }
    void payment(const char* sn, int status, double amount, TDateTime date)
    {
        exec(Format(QStringLiteral("insert into V_WarePayMoney(IID,Status,SN,VrDate,EstablishTime,Provider_IID,ProviderName,"
                                   "Amount,PayStyle,EmployeeName) values (%s,%d,'%s',%s,%s,%s,'丙配件厂',%s,'支票','李四');"),
                    {g(TGUID::create()), status, QString::fromLatin1(sn), d(date), d(TDateTime(date.value + 0.5)),
                     g(kSeller), n(amount)}));
    }
    void srvReceipt(const char* sn, int status, double amount, TDateTime date)
    {
        exec(Format(QStringLiteral("insert into V_SrvReceiveMoney(IID,Status,SN,VrDate,Cust_IID,CustName,Amount) "
                                   "values (%s,%d,'%s',%s,%s,'甲公司',%s);"),
                    {g(TGUID::create()), status, QString::fromLatin1(sn), d(date), g(kCustA), n(amount)}));
    }
    void close(int year, int month)
    {
        october = TGUID::create();
        ASSERT_EQ(conn->ExecuteTrans(conn->JoinSQL(
                      {Format(QStringLiteral("Exec   dbo.Pro_Build_Period @PeriodIID=%0:s, @YM=%1:s"),
                              {g(october), conn->StrToSQL(QStringLiteral("%1-%2-01").arg(year).arg(month))}),
                       Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values "
                                             "(%s,'月结',%s,%s,'zhang');"),
                              {g(october), d(EncodeDate(year, month, 1)), d(EncodeDate(2026, 11, 1))})})),
                  S_OK);
    }

    // A real account holding every right, limited to the north room.
    void loginNorthOnly()
    {
        north = new TZelvoAccountElement;
        north->SetAccountBook(book.get());
        QString rights = QStringLiteral("<__AuthorityElements>");
        for (const TRightGroupSpec& grp : ZelvoRightGroups())
            rights += QStringLiteral("<%1>%2</%1>").arg(grp.Kind.toString()).arg(0x7FFFFFFF);
        north->SetAuthorityXML(rights + QStringLiteral("</__AuthorityElements>"));
        ASSERT_TRUE(north->ReadAuthorityXml());
        north->SetStoreRoomRange(true, {kNorthRoom});
        ASSERT_EQ(book->Logout(), 0);
        ASSERT_EQ(book->Login(north.get(), window.get()), 0);
    }

    QList<ComPtr<IInterface>> childrenOf(const TGUID& node)
    {
        QList<ComPtr<IInterface>> out;
        ComPtr<IInterface> m = book->ResolvePath(node.toString());
        EXPECT_TRUE(m) << node.toString().toStdString();
        if (ComPtr<ISynchronizationAble> s = query<ISynchronizationAble>(m)) s->Synchronize(0, nullptr);
        ComPtr<ISimpleFolder> c = query<ISimpleFolder>(m);
        ComPtr<IInterfaceList> items = c ? c->GetChildren() : nullptr;
        for (int i = 0; items && i < items->Count(); ++i) out << items->Get(i);
        return out;
    }
    static QStringList captions(const QList<ComPtr<IInterface>>& ls)
    {
        QStringList out;
        for (const auto& l : ls) out << stock::Caption(l.get());
        return out;
    }
    // The row of the counterpart in a balance list.
    static ComPtr<IPriorityListItem> rowOf(const QList<ComPtr<IPriorityListItem>>& rows, const TGUID& id)
    {
        for (const auto& r : rows)
            if (r->GetID() == id) return r;
        ADD_FAILURE() << "no row of " << id.toString().toStdString();
        return nullptr;
    }
    QList<ComPtr<IPriorityListItem>> statementOf(const TGUID& cust)
    {
        return rowsOf(zelvo->GetCustCurrentAccount(zelvo->GetCust(cust).get()).get());
    }

    ComPtr<IZelvoAccountBookElement> zelvo;
    ComPtr<TZelvoAccountElement> north;
    TGUID october, cashSale;
};

TEST_P(InquiryFigures, ReceivablesAndPayablesCountWhatIsInForceOnly)
{
    const auto views = [this](const QString& sql) {
        QStringList out;
        std::unique_ptr<TADORecordset> r = query<ISqlAdoConn>(conn)->OpenRecordset(sql);
        for (; r && !r->eof(); r->moveNext()) {
            QStringList cells;
            for (int i = 0; i < r->fieldCount(); ++i) cells << n(r->fields().value(i).toDouble());
            out << cells.join(QLatin1Char(' '));
        }
        return out.join(QStringLiteral("; "));
    };
    EXPECT_EQ(views(Format(QStringLiteral("select InitReceiveAble,SaleOutAmount,SaleReceivedAmount,SrvAmount,"
                                          "SrvReceivedAmount from R_CustReceiveAble where Cust_IID=%s"), {g(kCustA)})),
              QStringLiteral("100.0000 135.0000 120.0000 0.0000 42.5000"));
    EXPECT_EQ(views(Format(QStringLiteral("select InitReceiveAble,SaleOutAmount,SaleReceivedAmount from R_CustReceiveAble "
                                          "where Cust_IID=%s"), {g(kCustB)})),
              QStringLiteral("0.0000 0.0000 0.0000"));
    EXPECT_EQ(views(Format(QStringLiteral("select InitPayAble,OrderInAmount,OrderPayedAmount,InInvoiceAmount from "
                                          "R_ProviderPayAble where Provider_IID=%s"), {g(kSeller)})),
              QStringLiteral("50.0000 124.0000 80.0000 0.0000"));

    // October as the closing froze it: the opening balances, the sale and
    // its settlement, the purchase on account and its payment; neither gift.
    EXPECT_EQ(views(Format(QStringLiteral("select PeriodReceiveAble,PeriodSaleAmount,PeriodReceiveAmount from "
                                          "P_CustReceiveAble where PeriodIID=%s"), {g(october)})),
              QStringLiteral("100.0000 90.0000 90.0000"));
    EXPECT_EQ(views(Format(QStringLiteral("select PeriodPayAble,PeriodInAmount,PeriodPayAmount from P_ProviderPayAble "
                                          "where PeriodIID=%s"),
                           {g(october)})),
              QStringLiteral("90.0000 100.0000 60.0000"));

    // The node offers both lists to a user of both report rights.
    const QList<ComPtr<IInterface>> lists = childrenOf(KindID(TKind::Receivables));
    ASSERT_EQ(captions(lists), (QStringList{"客户应收账款分析", "供货商应付账款分析"}));
    const auto custs = rowsOf(lists[0].get());
    ASSERT_EQ(custs.size(), 2);
    ComPtr<IPriorityListItem> a = rowOf(custs, kCustA);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetColumnValue(0).toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(a->GetColumnValue(5).toCurrency(), m("100"));
    EXPECT_EQ(a->GetColumnValue(6).toCurrency(), m("135"));
    EXPECT_EQ(a->GetColumnValue(7).toCurrency(), m("120"));
    EXPECT_EQ(a->GetColumnValue(8).toCurrency(), m("15"));
    EXPECT_EQ(a->GetColumnValue(10).toCurrency(), m("42.5"));
    EXPECT_EQ(a->GetColumnValue(11).toCurrency(), m("-42.5"));
    EXPECT_EQ(a->GetColumnValue(12).toCurrency(), m("72.5"));
    EXPECT_EQ(a->GetColumnCaption(12), QStringLiteral("合计应收"));
    EXPECT_EQ(columnSum(custs, 12), m("72.5"));
    // The sales cell opens the customer's sales, the name the customer.
    ComPtr<IRichListItem> rich = query<IRichListItem>(a);
    EXPECT_EQ(stock::IdOf(rich->GetColumnTitle(0).toInterface().get()), kCustA);
    EXPECT_TRUE(rich->GetColumnTitle(6).toInterface());
    EXPECT_TRUE(rich->GetColumnTitle(7).toInterface());
    const auto providers = rowsOf(lists[1].get());
    ASSERT_EQ(providers.size(), 1);
    EXPECT_EQ(providers[0]->GetColumnValue(0).toString(), QStringLiteral("丙配件厂"));
    EXPECT_EQ(providers[0]->GetColumnValue(7).toCurrency(), m("80"));
    EXPECT_EQ(providers[0]->GetColumnValue(9).toCurrency(), m("94"));
    EXPECT_EQ(providers[0]->GetColumnValue(4).toString(), QString());

    // Right 1 of the report group alone: the payables only.
    user->allRights = false;
    user->rights = {{KindID(TKind::Reports), 1}};
    EXPECT_EQ(captions(childrenOf(KindID(TKind::Receivables))), QStringList{"供货商应付账款分析"});
}

TEST_P(InquiryFigures, StatementsRunTheBalanceInDateOrder)
{
    const auto rows = statementOf(kCustA);
    ASSERT_EQ(rows.size(), 7);
    ASSERT_EQ(rows[0]->GetColumnCount(), 17);
    EXPECT_EQ(rows[0]->GetColumnCaption(6), QStringLiteral("应收余额"));
    EXPECT_EQ(column(rows, 0).mid(0, 3), (QStringList{"期初应收", "O-1", "R-1"}));
    EXPECT_EQ(column(rows, 0).mid(6), (QStringList{"R-2"}));
    EXPECT_EQ(column(rows, 0)[3], QStringLiteral("O-3"));
    // 100, +90, -90, +45, the reversed pair, -30.
    const QList<Currency> balances{m("100"), m("190"), m("100"), m("145"), rows[4]->GetColumnValue(6).toCurrency(),
                                   m("145"), m("115")};
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->GetColumnValue(6).toCurrency(), balances[i]);
        EXPECT_EQ(rows[i]->GetColumnValue(10).toInt(), i + 1);
    }
    EXPECT_TRUE(rows[4]->GetColumnValue(6).toCurrency() == m("205") || rows[4]->GetColumnValue(6).toCurrency() == m("85"));
    EXPECT_EQ(rows[0]->GetColumnValue(5).toCurrency(), m("-100"));
    EXPECT_EQ(rows[1]->GetColumnValue(5).toCurrency(), m("-90"));
    EXPECT_EQ(rows[2]->GetColumnValue(5).toCurrency(), m("90"));
    EXPECT_EQ(columnSum(rows, 5), m("-115"));
    EXPECT_EQ(column(rows, 1).mid(1, 2), (QStringList{"配件出库单", "配件收款单"}));
    EXPECT_EQ(column(rows, 7)[2], QStringLiteral("现金"));
    // The statement ends where the receivables list's total does without its
    // service part (service money is not in the statement).
    const auto custs = rowsOf(childrenOf(KindID(TKind::Receivables))[0].get());
    ComPtr<IPriorityListItem> owed = rowOf(custs, kCustA);
    EXPECT_EQ(owed->GetColumnValue(12).toCurrency() - owed->GetColumnValue(11).toCurrency(),
              rows.last()->GetColumnValue(6).toCurrency());
    // A voucher row opens its voucher, the opening row the customer.
    EXPECT_EQ(stock::IdOf(query<IShortCutElement>(rows[0])->GetTarget().get()), kCustA);
    EXPECT_EQ(stock::IdOf(query<IShortCutElement>(rows[1])->GetTarget().get()), cashSale);

    // Only the opening row for a customer with nothing.
    const auto empty = statementOf(kCustB);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0]->GetColumnValue(6).toCurrency(), Currency());

    // The provider: opening 50, +100 (Oct 2), -60 paid (Oct 20), +24 (Nov
    // 2), -20 paid and rechecked (Nov 5); the gift owes nothing, nor do the
    // void and the draft payment.
    const auto seller = rowsOf(zelvo->GetProviderCurrentAccount(zelvo->GetProvider(kSeller).get()).get());
    ASSERT_EQ(seller.size(), 5);
    EXPECT_EQ(seller[0]->GetColumnCaption(6), QStringLiteral("应付余额"));
    EXPECT_EQ(column(seller, 0), (QStringList{"期初应付", "I-1", "P-1", "I-3", "P-2"}));
    EXPECT_EQ(column(seller, 1), (QStringList{"期初应付", "挂账订购", "配件付款单", "现款订购", "配件付款单"}));
    const QList<Currency> payable{m("50"), m("150"), m("90"), m("114"), m("94")};
    for (int i = 0; i < seller.size(); ++i) EXPECT_EQ(seller[i]->GetColumnValue(6).toCurrency(), payable[i]) << i;
    EXPECT_EQ(column(seller, 7)[2], QStringLiteral("支票"));
}

TEST_P(InquiryFigures, GoodsLineListsShowThePostedLines)
{
    // One month closed: today, the open lines, October, this year, last year, all.
    const QList<ComPtr<IInterface>> outLists = childrenOf(KindID(TKind::OutboundLines));
    ASSERT_EQ(captions(outLists),
              (QStringList{"本日配件出库清单", "本期待结的配件出库清单", "2026年10月配件出库清单", "本年配件出库清单",
                           "去年配件出库清单", "所有出库配件清单"}));
    // The sales of Oct 5 and Nov 3 and the gifts; not the transfer.
    const auto all = rowsOf(outLists[5].get());
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(column(all, 14), (QStringList{"O-6", "O-3", "O-0", "O-1"}));
    EXPECT_EQ(column(rowsOf(outLists[1].get()), 14), (QStringList{"O-6", "O-3"}));
    auto closed = rowsOf(outLists[2].get());
    ASSERT_EQ(column(closed, 14), (QStringList{"O-0", "O-1"}));
    closed.removeFirst();
    // 10 @ 9 at October's cost 5: cost 50, profit 40, margin 80%.
    const QList<std::pair<int, const char*>> cells{{0, "HS-01"}, {4, "10"}, {7, "90"}, {8, "5"}, {9, "50"},
                                                   {10, "40"}, {12, "默认库房"}, {13, "甲公司"}, {15, "现款销售"},
                                                   {18, "2026年10月"}};
    for (const auto& [c, text] : cells) EXPECT_EQ(cell(closed[0].get(), c), QString::fromUtf8(text)) << c;
    EXPECT_EQ(closed[0]->GetColumnValue(11).toCurrency(), m("0.8"));
    EXPECT_EQ(closed[0]->GetColumnFlags(11), 0x40000008u);
    // Less 10%: 5 x 10 x 0.9.
    EXPECT_EQ(all[1]->GetColumnValue(7).toCurrency(), m("45"));
    EXPECT_EQ(cell(all[1].get(), 18), QString());
    // The customer's purchases, from the card.
    ComPtr<IInterface> bought = zelvo->GetOrganWareLines(zelvo->GetCust(kCustA).get());
    EXPECT_EQ(stock::Caption(bought.get()), QStringLiteral("甲公司购货清单"));
    EXPECT_EQ(column(rowsOf(bought.get()), 14), (QStringList{"O-3", "O-1"}));
    // A row opens its voucher.
    EXPECT_EQ(stock::IdOf(query<IShortCutElement>(all[3])->GetTarget().get()), cashSale);

    // Moved lines: the north room received 2 from the default room.
    const auto moved = rowsOf(childrenOf(KindID(TKind::TransferLines)).last().get());
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(cell(moved[0].get(), 11), QStringLiteral("默认库房"));
    EXPECT_EQ(cell(moved[0].get(), 12), QStringLiteral("北库"));
    // Inbound lines: the three posted ones, the provider's from its card.
    const auto inbound = rowsOf(childrenOf(KindID(TKind::InboundLines)).last().get());
    EXPECT_EQ(column(inbound, 14), (QStringList{"I-3", "I-2", "I-1"}));
    EXPECT_EQ(column(inbound, 13), (QStringList{"丙配件厂", "丙配件厂", "丙配件厂"}));
    EXPECT_EQ(rowsOf(zelvo->GetOrganWareLines(zelvo->GetProvider(kSeller).get()).get()).size(), 3);
    // A row's sum (the status bar's total) is its quantity × price as its
    // cells show them, without the discount: 5 @ 10 less 10% sums to 50.
    EXPECT_EQ(query<ISumAble>(all[1])->GetSum(), m("50"));
    for (const auto* rows : {&all, &moved, &inbound})
        for (const auto& r : *rows)
            EXPECT_EQ(query<ISumAble>(r)->GetSum(), r->GetColumnValue(4).toCurrency() * r->GetColumnValue(5).toCurrency())
                << cell(r.get(), 14).toStdString();

    // Without the cost right the cost columns are masked; without the
    // purchase-price rights the inbound prices and the moved lines' costs.
    user->allRights = false;
    EXPECT_EQ(closed[0]->GetColumnFlags(9), 0x02000000u);
    EXPECT_EQ(cell(closed[0].get(), 9), QString());
    EXPECT_EQ(closed[0]->GetColumnFlags(7), 0x24000000u);
    for (int c : {5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(inbound[0]->GetColumnFlags(c), 0x02000000u) << c;
    EXPECT_EQ(cell(inbound[0].get(), 5), QString());
    for (int c : {7, 8, 9, 10}) EXPECT_EQ(moved[0]->GetColumnFlags(c), 0x02000000u) << c;
    user->rights = {{kInPriceRightsIID, 0}};
    EXPECT_EQ(cell(inbound[0].get(), 5), QStringLiteral("6"));
    EXPECT_EQ(inbound[0]->GetColumnFlags(8), 0x02000000u);
}

// The price reference of the ware: the customer's side for a customer, the
// purchase side for a transfer, everything for a provider; a price the user
// may not see as "***"; one row per closed month, the newest first.
TEST_P(InquiryFigures, ThePriceReferenceFollowsTheCounterpartOrTheVoucherKind)
{
    ComPtr<IWareElement> ware = zelvo->GetWare(kWare);
    ASSERT_TRUE(ware);
    const auto lines = [&](IInterface* organ, const TGUID& kind) {
        QString text;
        ComPtr<ITextAble> guide = query<ITextAble>(zelvo->GetPriceGuide(ware.get(), organ, kind));
        EXPECT_TRUE(guide);
        if (guide) guide->GetText(nullptr, text);
        return text.split(QStringLiteral("\r\n"));
    };
    ComPtr<IInterface> cust = zelvo->GetCust(kCustA);
    const QStringList forCust = lines(cust.get(), TGUID());
    ASSERT_EQ(forCust.size(), 10);
    EXPECT_TRUE(forCust[0].startsWith(QStringLiteral("甲公司最近销价="))) << qPrintable(forCust[0]);
    EXPECT_EQ(forCust[1], QStringLiteral("零售价=9.00"));
    EXPECT_EQ(forCust[7], QStringLiteral("参考进价=5.00"));
    EXPECT_TRUE(forCust[8].startsWith(QStringLiteral("最近进价=")));
    EXPECT_TRUE(forCust[9].startsWith(QStringLiteral("库存成本=")));
    // A provider: every row, October's cost among them.
    const QStringList forProvider = lines(zelvo->GetProvider(kSeller).get(), TGUID());
    ASSERT_EQ(forProvider.size(), 12);
    EXPECT_EQ(forProvider[7], QStringLiteral("2026年10月 当期成本=5.00"));
    // Two more closed months: a transfer asks the purchase side, the months
    // after the stock cost, the newest first.
    closedMonth(2026, 11, EncodeDate(2026, 12, 1));
    closedMonth(2026, 12, EncodeDate(2027, 1, 1));
    const QStringList forTransfer = lines(nullptr, kMoveWareRowKind);
    ASSERT_EQ(forTransfer.size(), 8);
    EXPECT_EQ(forTransfer[2].section(QLatin1Char('='), 0, 0), QStringLiteral("库存成本"));
    EXPECT_EQ(forTransfer[3].section(QLatin1Char('='), 0, 0), QStringLiteral("2026年12月 当期成本"));
    EXPECT_EQ(forTransfer[5], QStringLiteral("2026年10月 当期成本=5.00"));
    // Without the transfer-price right the customer gets the sale side
    // alone; without the retail right its price is masked.
    user->allRights = false;
    user->rights = {{kOutPriceRightsIID, 0}, {kOutPriceRightsIID, 2}, {kInPriceRightsIID, 1}};
    const QStringList limited = lines(cust.get(), kOutStoreRoomRowKind);
    ASSERT_EQ(limited.size(), 7);
    EXPECT_EQ(limited[1], QStringLiteral("零售价=***"));
}

TEST_P(InquiryFigures, AUserOfTheNorthRoomSeesItsLinesAndSales)
{
    loginNorthOnly();
    const auto all = rowsOf(childrenOf(KindID(TKind::OutboundLines)).last().get());
    EXPECT_EQ(column(all, 14), QStringList{"O-3"});
    EXPECT_EQ(column(rowsOf(zelvo->GetOrganWareLines(zelvo->GetCust(kCustA).get()).get()), 14), QStringList{"O-3"});
    // The statement leaves out the default room's sale, not the receipts:
    // 100 + 45 + 60 - 60 - 90 - 30 = 25.
    const auto rows = statementOf(kCustA);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.last()->GetColumnValue(6).toCurrency(), m("25"));
    north->SetAccountBook(nullptr);
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(InquiryFigures);

}  // namespace InquiryFiguresTestFile
