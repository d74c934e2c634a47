// One book built through the product on both engines, with every figure of
// what the customers owe and what is owed to the provider worked out by hand
// below, checked in every report that shows it and across the reports.
//
// Opening balances: 甲 1,000.00 typed on its card; 乙 500.00 and the
// provider 丙 300.00 imported from a sheet.
// October 2026:
//   Oct 2  purchase on account from 丙, 10 @ 20                 丙 +200
//   Oct 3  cash purchase from 丙, 5 @ 20                        丙 +100
//   Oct 4  payment to 丙                                        丙 -250
//   Oct 5  received invoice from 丙 400 (in force); one of 50 voided; one of
//          70 red-reversed (the pair nets to 0)                 进项票 400
//   Oct 6  sale on account to 甲, 4 @ 50                        甲 sales +200
//   Oct 7  cash sale to 乙, 2 @ 50; settled in cash (receipt 100) and the
//          settlement undone (the receipt voided)               乙 sales +100
//   Oct 8  receipt from 乙                                      乙 received 60
//   Oct 9  receipt from 甲 300; one of 40 voided                甲 received 300
//   Oct 10 repair settlement for 甲: labour 300, parts 1 @ 35; its outbound
//          voucher is a repair issue (no sale): the parts stay with the
//          settlement                                           甲 service +335
//   Oct 11 repair settlement for 乙: labour 80, parts 2 @ 50; its outbound
//          voucher is turned into a sale on account and posted: the parts
//          are a sale                                           乙 service +80, sales +100
//   Oct 12 service receipt from 甲                              甲 service paid 200
//   Oct 13 sale on account to 甲 of 70, voided; a settlement of 50 for 甲,
//          voided; an invoice of 200 issued to 甲 and red-reversed: none owes
// October closed. November: Nov 3 sale on account to 甲 of 100.
//
//          opening  sales  received  service  paid for service  owes
//   甲      1000     300     300        335        200             1135  (Oct: 200 sold, owes 1035)
//   乙       500     200      60         80          0              720  (all in Oct)
//   丙 (payable) 300 + 300 bought - 250 paid = 350, 进项票 400
// The closed October: 应收账款 1035 + 720 = 1755, 应付账款 350.

#include <QVariant>

#include "basic/BatchImport.h"
#include "basic/capital/CapitalAccount.h"
#include "basic/cust/CustElement.h"
#include "basic/cust/CustFolder.h"
#include "basic/provider/ProviderElement.h"
#include "core/Format.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/ZelvoLookups.h"
#include "stock/PeriodReports.h"
#include "stock/Receivables.h"
#include "stock/StockFigures.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/service/settlement/SRVAgreement.h"

namespace BookFiguresTestFile {

using namespace stockfixture;

namespace {

Currency m(const char* text) { return *Currency::fromString(QString::fromLatin1(text)); }

ComPtr<IInterface> listOf(const Variant& title)
{
    return title.type() == VarType::Unknown ? title.toInterface() : nullptr;
}

Currency columnSum(const QList<ComPtr<IPriorityListItem>>& rows, int c)
{
    Currency sum;
    for (const auto& r : rows) sum += r->GetColumnValue(c).toCurrency();
    return sum;
}

class BookFigures : public StockBook {
protected:
    void TearDown() override
    {
        for (auto& v : bound) v->SetAccountBook(nullptr);
        bound.clear();
        StockBook::TearDown();
    }

    template <class V>
    ComPtr<V> keep(V* v)
    {
        ComPtr<V> kept(v);
        kept->SetAccountBook(book.get());
        bound << ComPtr<TDBVoucher>(kept.get());
        return kept;
    }
    // A money voucher or invoice of the class, as its form leaves it.
    ComPtr<TDBVoucher> money(const char* className, const char* sn, TDateTime date,
                             const QList<std::pair<const char*, Variant>>& fields)
    {
        ComPtr<TDBVoucher> v(dynamic_cast<TDBVoucher*>(MakeZelvoElement(QLatin1String(className), TGUID()).get()));
        EXPECT_TRUE(v) << className;
        if (!v) return v;
        keep(v.get());
        v->Reset();
        v->SetField(QStringLiteral("SN"), QString::fromLatin1(sn));
        v->SetField(QStringLiteral("VrDate"), date);
        for (const auto& [name, value] : fields) v->SetField(QString::fromLatin1(name), value);
        EXPECT_EQ(v->SqlOp()->Save(true), S_OK) << sn;
        return v;
    }
    static QString lines(const TGUID& ware, int quantity, int price)
    {
        return QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"%3\"/></Wareset>")
            .arg(ware.toString())
            .arg(quantity)
            .arg(price);
    }
    void goods(TGoodsVoucher* v, const char* sn, TDateTime date, const TGUID& catalog, int quantity, int price)
    {
        v->SetField(QStringLiteral("SN"), QString::fromLatin1(sn));
        v->SetField(QStringLiteral("VrDate"), date);
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        v->SetField(QStringLiteral("StoreRoomIID"), kDefaultRoom.toString());
        v->SetField(QStringLiteral("CatalogIID"), catalog.toString());
        v->SetField(QStringLiteral("WareSetXML"), lines(kPlug, quantity, price));
        v->SetField(QStringLiteral("WareAmount"), Currency::fromInt(quantity * price));
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency::fromInt(quantity * price));
        v->SetField(QStringLiteral("WareNumber"), Currency::fromInt(quantity));
        v->SetField(QStringLiteral("WaresetLineCnt"), 1);
    }
    TGUID purchase(const char* sn, TDateTime date, const TGUID& catalog, int quantity, int price)
    {
        ComPtr<TInStoreRoomElement> v = keep(new TInStoreRoomElement);
        v->Reset();
        goods(v.get(), sn, date, catalog, quantity, price);
        v->SetField(QStringLiteral("Provider_IID"), seller.toString());
        EXPECT_EQ(v->SqlOp()->Save(true), 0) << sn;
        return v->GetID();
    }
    ComPtr<TOutStoreRoomElement> sale(const char* sn, TDateTime date, const TGUID& cust, const TGUID& catalog,
                                      int quantity, int price)
    {
        ComPtr<TOutStoreRoomElement> v = keep(new TOutStoreRoomElement);
        v->Reset();
        goods(v.get(), sn, date, catalog, quantity, price);
        v->SetField(QStringLiteral("Cust_IID"), cust.toString());
        v->SetField(QStringLiteral("FirstReceived"), Currency());
        EXPECT_EQ(v->SqlOp()->Save(true), 0) << sn;
        return v;
    }
    template <class V>
    ComPtr<V> read(const TGUID& id)
    {
        ComPtr<V> v = keep(new V);
        v->SetID(id);
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        return v;
    }
    // A posted settlement; its outbound voucher, when asked for, made by the
    // settlement's command, dated and given its kind as the form would, then
    // posted.
    ComPtr<TSRVAgreementElement> settlement(const char* sn, TDateTime date, const TGUID& cust, int labour, int parts,
                                            int price, const TGUID* outKind)
    {
        ComPtr<TSRVAgreementElement> v = keep(new TSRVAgreementElement);
        v->Reset();
        v->SetField(QStringLiteral("SN"), QString::fromLatin1(sn));
        v->SetField(QStringLiteral("VrDate"), date);
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        v->SetField(QStringLiteral("Cust_IID"), cust.toString());
        v->SetField(QStringLiteral("HoursFee"), Currency::fromInt(labour));
        v->SetField(QStringLiteral("CatalogIID"), repair::kGeneral.toString());
        v->SetField(QStringLiteral("WareSetXML"), parts ? lines(kPlug, parts, price) : QString());
        v->SetField(QStringLiteral("WareAmount"), Currency::fromInt(parts * price));
        v->SetField(QStringLiteral("WareNumber"), Currency::fromInt(parts));
        v->SetField(QStringLiteral("WaresetLineCnt"), parts ? 1 : 0);
        EXPECT_EQ(v->SqlOp()->Save(true), 0) << sn;
        if (!outKind) return v;
        EXPECT_EQ(v->GenerateOutStoreRoom([&](TGoodsVoucher& out) {
            out.SetField(QStringLiteral("SN"), QStringLiteral("O-") + QLatin1String(sn));
            out.SetField(QStringLiteral("VrDate"), date);
            out.SetField(QStringLiteral("StoreRoomIID"), kDefaultRoom.toString());
            if (!outKind->isNull()) out.SetField(QStringLiteral("CatalogIID"), outKind->toString());
            return out.SqlOp()->Save(true);
        }),
                  0);
        ComPtr<TGoodsVoucher> made = v->LastGenerated();
        EXPECT_TRUE(made);
        if (made) {
            EXPECT_EQ(read<TOutStoreRoomElement>(made->GetID())->SqlOp()->Post(true), 0);
        }
        return v;
    }
    ComPtr<IPeriodElement> close(int month)
    {
        const TGUID id = TGUID::create();
        const QStringList batch{
            Format(QStringLiteral("Exec   dbo.Pro_Build_Period @PeriodIID=%0:s, @YM=%1:s"),
                   {conn->GuidToSQL(id), conn->StrToSQL(QStringLiteral("2026-%1-01").arg(month, 2, 10, QLatin1Char('0')))}),
            Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values (%s,'月结',%s,%s,'zhang');"),
                   {conn->GuidToSQL(id), conn->DateTimeToSQL(EncodeDate(2026, month, 1)),
                    conn->DateTimeToSQL(EncodeDate(2026, month + 1, 2))})};
        EXPECT_EQ(conn->ExecuteTrans(conn->JoinSQL(batch)), S_OK);
        return zelvo->GetPeriod(id);
    }
    template <class List>
    ComPtr<IInterface> list(List* made)
    {
        ComPtr<List> kept(made);
        kept->SetAccountBook(book.get());
        return ComPtr<IInterface>(kept->Identity());
    }
    TGUID idOf(const char* table, const char* serial)
    {
        return ColumnGuid(conn->QueryValue(Format(QStringLiteral("select IID from %s where SerialCode='%s'"),
                                                  {QString::fromLatin1(table), QString::fromLatin1(serial)})));
    }
    void import(const TBaseElementKind* kind, ISqlPathFolder* folder, const QList<QList<QVariant>>& sheet)
    {
        const TImportKind* import = FindImportKind(kind);
        ASSERT_TRUE(import);
        ComPtr<TImportCollection> rows(new TImportCollection(import, folder));
        const QStringList captions = SheetCaptions(sheet);
        rows->LoadRows(sheet, MatchColumns(import->Cells(book.get()), captions), MatchGuidColumn(captions));
        EXPECT_EQ(rows->SaveAll().Added, sheet.size() - 1);
    }

    // The whole book, as told at the top of the file.
    void build()
    {
        {
            ComPtr<TCustManager> custs(new TCustManager);
            custs->SetAccountBook(book.get());
            ComPtr<ICustElement> a = query<ICustElement>(custs->NewElement());
            auto* card = dynamic_cast<TCustElement*>(a.get());
            ASSERT_TRUE(card);
            card->SetField(QStringLiteral("SerialCode"), QStringLiteral("K-A"));
            card->SetField(QStringLiteral("CustName"), QStringLiteral("甲公司"));
            card->SetField(QStringLiteral("InitReceiveAble"), m("1000"));
            ASSERT_EQ(card->Save(), 0);
            import(CustKind(), static_cast<ISqlPathFolder*>(custs.get()),
                   {{"编号", "客户名称", "期初应收"}, {"K-B", "乙公司", 500}});
            custs->SetAccountBook(nullptr);
            ComPtr<TProviderManager> providers(new TProviderManager);
            providers->SetAccountBook(book.get());
            import(ProviderKind(), static_cast<ISqlPathFolder*>(providers.get()),
                   {{"编号", "供货商名称", "期初应付"}, {"P-C", "丙配件厂", 300}});
            providers->SetAccountBook(nullptr);
        }
        custA = idOf("ECust", "K-A");
        custB = idOf("ECust", "K-B");
        seller = idOf("EProvider", "P-C");
        ASSERT_FALSE(custA.isNull() || custB.isNull() || seller.isNull());

        using namespace movement;
        const auto oct = [](int day) { return EncodeDate(2026, 10, day); };
        purchase("I-1", oct(2), kCreditPurchase, 10, 20);
        purchase("I-2", oct(3), kCashPurchase, 5, 20);
        money("TAdVWarePayMoneyElement", "P-1", oct(4),
              {{"Provider_IID", seller.toString()}, {"ProviderName", QStringLiteral("丙配件厂")},
               {"CapitalAccountIID", kCashCapitalAccountIID.toString()}, {"Amount", m("250")}});
        const auto invoice = [&](const char* sn, const char* amount) {
            return money("TAdvInInVoiceElement", sn, oct(5),
                         {{"Organ_IID", seller.toString()}, {"Organ_Type", 2}, {"Amount", m(amount)}});
        };
        invoice("J-1", "400");
        EXPECT_EQ(invoice("J-2", "50")->SqlOp()->Invalidate(true), S_OK);
        EXPECT_EQ(invoice("J-3", "70")->SqlOp()->RedReverse(true), S_OK);

        sale("O-1", oct(6), custA, kCreditSale, 4, 50);
        const TGUID cash = sale("O-2", oct(7), custB, kCashSale, 2, 50)->GetID();
        ASSERT_EQ(read<TOutStoreRoomElement>(cash)->SettleInCash(m("100"), QStringLiteral("全款结清"), true), 0);
        ASSERT_EQ(read<TOutStoreRoomElement>(cash)->UndoSettlement(true), 0);
        const auto receipt = [&](const char* sn, int day, const TGUID& cust, const char* amount) {
            return money("TAdvWareReceiveMoneyElement", sn, oct(day),
                         {{"Cust_IID", cust.toString()}, {"CustName", QStringLiteral("客户")},
                          {"CapitalAccountIID", kCashCapitalAccountIID.toString()}, {"Amount", m(amount)}});
        };
        receipt("R-1", 8, custB, "60");
        receipt("R-2", 9, custA, "300");
        EXPECT_EQ(receipt("R-3", 9, custA, "40")->SqlOp()->Invalidate(true), S_OK);

        const TGUID noSale;  // the generated voucher keeps its repair issue
        settlement("S-1", oct(10), custA, 300, 1, 35, &noSale);
        settlement("S-2", oct(11), custB, 80, 2, 50, &kCreditSale);
        money("TAdVSrvReceiveMoneyElement", "W-1", oct(12),
              {{"Cust_IID", custA.toString()}, {"CustName", QStringLiteral("甲公司")},
               {"CapitalAccountIID", kCashCapitalAccountIID.toString()}, {"Amount", m("200")}});

        EXPECT_EQ(sale("O-3", oct(13), custA, kCreditSale, 1, 70)->SqlOp()->Invalidate(true), 0);
        EXPECT_EQ(settlement("S-3", oct(13), custA, 50, 0, 0, nullptr)->SqlOp()->Invalidate(true), 0);
        ComPtr<TDBVoucher> issued = money("TAdvOutInVoiceElement", "F-1", oct(13),
                                          {{"Cust_IID", custA.toString()}, {"Cust_Name", QStringLiteral("甲公司")},
                                           {"Amount", m("200")}, {"Status", kVoucherPosted}});
        EXPECT_EQ(issued->SqlOp()->RedReverse(true), S_OK);

        october = close(10);
        ASSERT_TRUE(october);
        sale("O-4", EncodeDate(2026, 11, 3), custA, kCreditSale, 2, 50);
    }

    TGUID custA, custB, seller;
    ComPtr<IPeriodElement> october;
    QList<ComPtr<TDBVoucher>> bound;
};

struct Owed {
    const char* name;
    const char* opening;
    const char* sales;
    const char* received;
    const char* service;
    const char* servicePaid;
    const char* total;
};

TEST_P(BookFigures, EveryReportShowsTheHandFigures)
{
    build();
    if (HasFatalFailure()) return;
    const TGUID custs[] = {custA, custB};
    const Owed running[] = {{"甲公司", "1000", "300", "300", "335", "200", "1135"},
                            {"乙公司", "500", "200", "60", "80", "0", "720"}};
    const Owed closed[] = {{"甲公司", "1000", "200", "300", "335", "200", "1035"},
                           {"乙公司", "500", "200", "60", "80", "0", "720"}};

    // The running receivables: the list, the customers' own figures (the
    // receipt forms' lines) and each statement of account.
    const auto owed = rowsOf(list(new TBalanceList(ReceivableSide())).get());
    ASSERT_EQ(owed.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const Owed& o = running[i];
        SCOPED_TRACE(o.name);
        ComPtr<IPriorityListItem> row;
        for (const auto& r : owed)
            if (r->GetID() == custs[i]) row = r;
        ASSERT_TRUE(row);
        EXPECT_EQ(cell(row.get(), 0), QString::fromUtf8(o.name));
        const Currency goods = m(o.opening) + m(o.sales) - m(o.received), service = m(o.service) - m(o.servicePaid);
        for (const auto& [c, want] : {std::pair{5, m(o.opening)}, {6, m(o.sales)}, {7, m(o.received)},
                                      {8, m(o.sales) - m(o.received)}, {9, m(o.service)}, {10, m(o.servicePaid)},
                                      {11, service}, {12, m(o.total)}})
            EXPECT_EQ(row->GetColumnValue(c).toCurrency(), want) << row->GetColumnCaption(c).toStdString();
        EXPECT_EQ(goods + service, m(o.total));

        ComPtr<ICustElement> cust = zelvo->GetCust(custs[i]);
        auto* c = dynamic_cast<TCustElement*>(cust.get());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->GetInitReceiveAble(), m(o.opening));
        EXPECT_EQ(c->GetSaleOutAmount(), m(o.sales));
        EXPECT_EQ(c->GetSaleReceivedAmount(), m(o.received));
        EXPECT_EQ(c->GetSrvAmount(), m(o.service));
        EXPECT_EQ(c->GetSrvReceivedAmount(), m(o.servicePaid));

        // The statement holds the goods and money for goods: it ends at the
        // goods part of the total.
        const auto statement = rowsOf(zelvo->GetCustCurrentAccount(cust.get()).get());
        ASSERT_FALSE(statement.isEmpty());
        EXPECT_EQ(statement.last()->GetColumnValue(6).toCurrency(), goods);
    }
    EXPECT_EQ(columnSum(owed, 12), m("1855"));

    const auto owing = rowsOf(list(new TBalanceList(PayableSide())).get());
    ASSERT_EQ(owing.size(), 1);
    for (const auto& [c, want] : {std::pair{5, m("300")}, {6, m("300")}, {7, m("250")}, {8, m("400")}, {9, m("350")}})
        EXPECT_EQ(owing[0]->GetColumnValue(c).toCurrency(), want) << owing[0]->GetColumnCaption(c).toStdString();
    const auto seller = rowsOf(zelvo->GetProviderCurrentAccount(zelvo->GetProvider(this->seller).get()).get());
    ASSERT_FALSE(seller.isEmpty());
    EXPECT_EQ(seller.last()->GetColumnValue(6).toCurrency(), m("350"));

    // The closed October: per customer opening, the month and the balance,
    // equal to the running figures without November's sale.
    const auto period = rowsOf(list(new TBalanceList(PeriodReceivableSide(), october.get())).get());
    ASSERT_EQ(period.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const Owed& o = closed[i];
        SCOPED_TRACE(o.name);
        ComPtr<IPriorityListItem> row;
        for (const auto& r : period)
            if (r->GetID() == custs[i]) row = r;
        ASSERT_TRUE(row);
        for (const auto& [c, want] : {std::pair{3, m(o.opening)}, {4, m(o.sales)}, {5, m(o.received)},
                                      {6, m(o.service)}, {7, m(o.servicePaid)}, {8, m(o.total)}})
            EXPECT_EQ(row->GetColumnValue(c).toCurrency(), want) << row->GetColumnCaption(c).toStdString();
    }
    const auto periodOwing = rowsOf(list(new TBalanceList(PeriodPayableSide(), october.get())).get());
    ASSERT_EQ(periodOwing.size(), 1);
    for (const auto& [c, want] : {std::pair{3, m("300")}, {4, m("300")}, {5, m("250")}, {6, m("350")}})
        EXPECT_EQ(periodOwing[0]->GetColumnValue(c).toCurrency(), want) << periodOwing[0]->GetColumnCaption(c).toStdString();

    // The business report's lines and the lists behind them.
    const auto lines = rowsOf(list(new TPeriodRpt(october.get())).get());
    QMap<QString, Currency> amounts;
    for (const auto& line : lines) {
        const QString name = cell(line.get(), 0);
        amounts[name] = line->GetColumnValue(1).toCurrency();
        if (name == QStringLiteral("应收账款") || name == QStringLiteral("应付账款")) {
            ComPtr<IInterface> drill = listOf(query<IRichListItem>(line)->GetColumnTitle(1));
            ASSERT_TRUE(drill) << name.toStdString();
            const auto rows = rowsOf(drill.get());
            EXPECT_EQ(columnSum(rows, name == QStringLiteral("应收账款") ? 8 : 6), amounts[name]) << name.toStdString();
        }
    }
    EXPECT_EQ(amounts.value(QStringLiteral("应收账款")), m("1755"));
    EXPECT_EQ(amounts.value(QStringLiteral("应付账款")), m("350"));
}

// Taking a charge back: voiding the sale made from a settlement hands its
// parts back to the settlement; voiding the settlement takes all of it out.
TEST_P(BookFigures, AVoidTakesTheChargeOutOnce)
{
    build();
    if (HasFatalFailure()) return;
    ComPtr<ICustElement> cust = zelvo->GetCust(custB);
    auto* b = dynamic_cast<TCustElement*>(cust.get());
    ASSERT_TRUE(b);
    const TGUID sold = ColumnGuid(conn->QueryValue(QStringLiteral("select IID from V_OutStoreRoom where SN='O-S-2'")));
    ASSERT_FALSE(sold.isNull());
    // October is closed: reopened to change it.
    ASSERT_EQ(conn->ExecuteTrans(QStringLiteral("Exec Pro_Cancel_Period")), S_OK);
    ASSERT_EQ(read<TOutStoreRoomElement>(sold)->SqlOp()->Invalidate(true), 0);
    EXPECT_EQ(b->GetSaleOutAmount(), m("100"));
    EXPECT_EQ(b->GetSrvAmount(), m("180"));
    const TGUID repair = ColumnGuid(conn->QueryValue(QStringLiteral("select IID from V_SRVAgreement where SN='S-2'")));
    ASSERT_EQ(read<TSRVAgreementElement>(repair)->SqlOp()->Invalidate(true), 0);
    EXPECT_EQ(b->GetSrvAmount(), Currency());
    EXPECT_EQ(b->GetSaleOutAmount(), m("100"));
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(BookFigures);

}  // namespace BookFiguresTestFile
