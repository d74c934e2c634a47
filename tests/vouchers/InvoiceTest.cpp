// Invoices on both engines: issued and received invoices saved and read
// back with exact amounts, what each status allows and what each command
// does to it, the red reversal's pair (and two users reversing one invoice
// at once: one pair), a void in a closed month refused, the lists' total
// over a reversed pair, and the next invoice of a run.

#include <thread>

#include "ZelvoKinds.h"
#include "basic/cust/CustElement.h"
#include "basic/provider/ProviderElement.h"
#include "data/opclass/SQLVoucherOP.h"
#include "interfaces/Operations.h"
#include "product/ProductBookFixture.h"
#include "vouchers/money/issued/OutInVoice.h"
#include "vouchers/money/received/InInVoice.h"

namespace InvoiceTestFile {

namespace {

const QString kOtherUserChanged = QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!");

class Invoices : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        custID = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName,TaxCode) values (%s,%s,%s,%s)"),
                                       {conn->GuidToSQL(custID), conn->GuidToSQL(kCustKindIID),
                                        conn->StrToSQL(QStringLiteral("东风机械")), conn->StrToSQL(QStringLiteral("TX-1"))})),
                  S_OK);
    }
    void TearDown() override
    {
        for (auto& v : made) v->SetAccountBook(nullptr);
        made.clear();
        other.close();
        ProductBook::TearDown();
    }
    // A second user's own session: connection, book object and log-in.
    void openOther()
    {
        other.open(connect(), QStringLiteral("li"), QStringLiteral("李出纳"));
    }
    template <class V>
    ComPtr<V> fresh(ISqlAccountBookElement* on = nullptr)
    {
        ComPtr<V> v(new V);
        v->SetAccountBook(on ? on : book.get());
        v->Reset();
        made << ComPtr<TInvoiceVoucher>(v.get());
        return v;
    }
    // An issued invoice as the entry form leaves it, saved with the status.
    ComPtr<TAdvOutInVoiceElement> issued(Currency amount, int status = kVoucherPosted, int type = 0)
    {
        ComPtr<TAdvOutInVoiceElement> v = fresh<TAdvOutInVoiceElement>();
        QString sn;
        EXPECT_EQ(v->NewSN(sn), S_OK);
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("Cust_IID"), custID.toString());
        v->SetField(QStringLiteral("Cust_Name"), QStringLiteral("O'Brien 机械"));
        v->SetField(QStringLiteral("Cust_Address"), QStringLiteral("长安街1号"));
        v->SetField(QStringLiteral("Cust_Phone"), QStringLiteral("010-1"));
        v->SetField(QStringLiteral("Cust_taxCode"), QStringLiteral("TX-1"));
        v->SetField(QStringLiteral("Cust_Bankofdeposit"), QStringLiteral("工行"));
        v->SetField(QStringLiteral("Cust_Acount"), QStringLiteral("6222"));
        v->SetField(QStringLiteral("UseFor"), QStringLiteral("配件"));
        v->SetField(QStringLiteral("InvoiceType"), type);
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("王五"));
        v->SetField(QStringLiteral("Amount"), amount);
        v->SetField(QStringLiteral("Comments"), QStringLiteral("首批 -- 'x'"));
        v->SetStatus(status);
        EXPECT_EQ(v->SqlOp()->Save(true), S_OK);
        return v;
    }
    ComPtr<TAdvInInVoiceElement> received(Currency amount, const TGUID& organ, int organType)
    {
        ComPtr<TAdvInInVoiceElement> v = fresh<TAdvInInVoiceElement>();
        QString sn;
        EXPECT_EQ(v->NewSN(sn), S_OK);
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("Organ_IID"), organ.toString());
        v->SetField(QStringLiteral("Organ_Type"), organType);
        v->SetField(QStringLiteral("Amount"), amount);
        v->SetField(QStringLiteral("UseFor"), QStringLiteral("运费"));
        v->SetField(QStringLiteral("InvoiceType"), 2);
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("王五"));
        EXPECT_EQ(v->SqlOp()->Save(true), S_OK);
        return v;
    }
    template <class V>
    ComPtr<V> read(const TGUID& id, ISqlAccountBookElement* on = nullptr)
    {
        ComPtr<V> v(new V);
        v->SetID(id);
        v->SetAccountBook(on ? on : book.get());
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        made << ComPtr<TInvoiceVoucher>(v.get());
        return v;
    }
    Variant value(const QString& table, const char* column, const QString& where)
    {
        return conn->QueryValue(Format(QStringLiteral("select %s from %s where %s"),
                                       {QString::fromLatin1(column), table, where}));
    }
    QString byID(const TGUID& id) { return QStringLiteral("IID=") + conn->GuidToSQL(id); }
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }
    // The red copy of the source: the other row of its number.
    QString copyOf(const QString& table, const QString& sn)
    {
        return Format(QStringLiteral("SN=%s and Status=-4"), {conn->StrToSQL(sn)});
    }

    TGUID custID;
    TProductTestSession other;
    QList<ComPtr<TInvoiceVoucher>> made;
};

TEST_P(Invoices, AnIssuedInvoiceIsSavedPostedAndReadBackWholeWithItsExactAmount)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(book->GetBusinessDate(), y, m, d);
    const QString prefix = QStringLiteral("%1%2-").arg(y).arg(m, 2, 10, QLatin1Char('0'));
    // Four decimals, far from a binary fraction.
    const Currency amount = *Currency::fromString(QStringLiteral("98765432.0107"));
    ComPtr<TAdvOutInVoiceElement> v = issued(amount);
    EXPECT_EQ(v->GetSN(), prefix + QStringLiteral("01"));
    ComPtr<TAdvOutInVoiceElement> back = read<TAdvOutInVoiceElement>(v->GetID());
    EXPECT_EQ(back->GetStatus(), 0);
    EXPECT_EQ(back->GetSum(), amount);
    EXPECT_EQ(back->GetComments(), QStringLiteral("首批 -- 'x'"));
    for (const char* name : {"Cust_Name", "Cust_Address", "Cust_Phone", "Cust_taxCode", "Cust_Bankofdeposit",
                             "Cust_Acount", "UseFor", "EmployeeName"}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(back->Field(n).toString(), v->Field(n).toString()) << name;
    }
    EXPECT_EQ(ColumnGuid(back->Field(QStringLiteral("Cust_IID"))), custID);
    ASSERT_TRUE(back->GetCust());
    EXPECT_EQ(back->GetCust()->GetOrganName(), QStringLiteral("东风机械"));

    // Saved once: saving again writes nothing.
    back->SetField(QStringLiteral("Amount"), Currency::fromDouble(1));
    EXPECT_EQ(back->SqlOp()->Save(true), S_OK);
    EXPECT_EQ(read<TAdvOutInVoiceElement>(v->GetID())->GetSum(), amount);
    EXPECT_EQ(issued(Currency::fromDouble(5))->GetSN(), prefix + QStringLiteral("02"));
}

// What every status offers, and what each command does from it: the
// status the row has afterwards (the same one when refused).
TEST_P(Invoices, EachStatusAllowsItsCommandsOnly)
{
    enum Cmd { Recheck, UnCheck, Invalidate, Red, Delete };
    struct Case {
        int status;
        uint8_t mask;
        int after[5];  // by command; 99: the row is gone
    };
    const Case cases[] = {
        {-1, 0x45, {-1, -1, -1, -1, 99}}, {0, 0x2A, {1, 0, -5, -3, 0}},   {1, 0x30, {1, 0, 1, -3, 1}},
        {-2, 0x40, {-2, -2, -2, -2, 99}}, {-3, 0, {-3, -3, -3, -3, -3}}, {-4, 0, {-4, -4, -4, -4, -4}},
        {-5, 0, {-5, -5, -5, -5, -5}},    {-6, 0, {-6, -6, -6, -6, -6}},
    };
    for (const Case& c : cases) {
        for (int cmd = Recheck; cmd <= Delete; ++cmd) {
            SCOPED_TRACE(Format(QStringLiteral("status %d command %d"), {c.status, cmd}).toStdString());
            ComPtr<TAdvOutInVoiceElement> saved = issued(Currency::fromDouble(10));
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_OutInVoice set Status=%d where %s"),
                                           {c.status, byID(saved->GetID())})),
                      S_OK);
            ComPtr<TAdvOutInVoiceElement> v = read<TAdvOutInVoiceElement>(saved->GetID());
            EXPECT_EQ(v->GetOperationMask(), c.mask);
            TSQLVoucherOP* op = v->SqlOp();
            const int r = cmd == Recheck ? op->Recheck(true)
                          : cmd == UnCheck ? op->UnCheck(true)
                          : cmd == Invalidate ? op->Invalidate(true)
                          : cmd == Red ? op->RedReverse(true)
                                       : op->Delete(true);
            const int after = c.after[cmd];
            const Variant status = value(QStringLiteral("V_OutInVoice"), "Status", byID(v->GetID()));
            if (after == 99) {
                EXPECT_EQ(r, 0);
                EXPECT_TRUE(status.isNull() || status.isEmpty());
            } else {
                EXPECT_EQ(r == 0, after != c.status);
                EXPECT_EQ(status.toInt(), after);
            }
            // Only a reversal adds a row.
            EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from V_OutInVoice where SN=%s and Status=-4"),
                                   {conn->StrToSQL(v->GetSN())})),
                      after == -3 && c.status != -3 ? 1 : c.status == -4 ? 1 : 0);
        }
    }
}

// An invoice of 1,170.00 dated last month, red-reversed: the copy has the
// number, the negated amount, the business date and "红字反冲"; both stay
// listed, offer nothing more, and the list's total over them is 0.00.
TEST_P(Invoices, ARedReversalLeavesASourceAndItsNegatedCopyThatListToZero)
{
    ComPtr<TAdvOutInVoiceElement> v = issued(Currency::fromDouble(1170));
    const TDateTime lastMonth = MoveMonths(book->GetBusinessDate(), -1);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_OutInVoice set VrDate=%s where %s"),
                                   {conn->DateTimeToSQL(lastMonth), byID(v->GetID())})),
              S_OK);
    ComPtr<TAdvOutInVoiceElement> source = read<TAdvOutInVoiceElement>(v->GetID());

    // The question first; No leaves everything as it was.
    boxes.answer(IDNO);
    EXPECT_EQ(source->SqlOp()->RedReverse(false), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, Format(QStringLiteral("确认要冲红%s\r\n"), {source->GetCaption()}));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("确认销项发票冲红"));
    EXPECT_EQ(count(QStringLiteral("select Count(1) from V_OutInVoice")), 1);

    boxes.answer(IDYES);
    ASSERT_EQ(source->SqlOp()->RedReverse(false), 0);
    EXPECT_EQ(source->GetStatus(), -3);
    const QString t = QStringLiteral("V_OutInVoice");
    const QString copy = copyOf(t, v->GetSN());
    EXPECT_EQ(value(t, "Status", byID(v->GetID())).toInt(), -3);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from V_OutInVoice where ") + copy), 1);
    EXPECT_EQ(value(t, "Amount", copy).toCurrency(), Currency::fromDouble(-1170));
    EXPECT_EQ(value(t, "Comments", copy).toString(), QStringLiteral("红字反冲"));
    EXPECT_EQ(DateOf(value(t, "VrDate", copy).toDateTime()), DateOf(book->GetBusinessDate()));
    EXPECT_EQ(value(t, "Cust_Name", copy).toString(), QStringLiteral("O'Brien 机械"));
    const TGUID copyID = ColumnGuid(value(t, "IID", copy));
    // The copy's making and the source's end are logged.
    EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from LNewlog where VIID=%s"), {conn->GuidToSQL(copyID)})), 1);
    EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from LInValidLog where VIID=%s"),
                           {conn->GuidToSQL(v->GetID())})),
              1);

    // Neither offers a command, nor the row menu's void or reversal.
    ComPtr<TAdvOutInVoiceElement> red = read<TAdvOutInVoiceElement>(copyID);
    for (TAdvOutInVoiceElement* e : {source.get(), red.get()}) {
        EXPECT_EQ(e->GetOperationMask(), 0);
        EXPECT_FALSE(e->GetRedable());
        EXPECT_FALSE(e->GetInValidAble());
    }
    EXPECT_EQ(red->GetColumnValue(red->GetColumnCount() - 1).toString(), QStringLiteral("红票(Des)"));
    EXPECT_EQ(source->GetColumnValue(source->GetColumnCount() - 1).toString(), QStringLiteral("红票(Src)"));

    // The all list shows both; its total is zero.
    ComPtr<TOutInVoiceManager> manager(new TOutInVoiceManager);
    manager->SetAccountBook(book.get());
    ASSERT_EQ(manager->BuildCollections(), 0);
    QStringList captions;
    ComPtr<IInterfaceList> lists = manager->GetItems();
    for (int i = 0; i < lists->Count(); ++i) captions << query<IElement>(lists->Get(i))->GetCaption();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("本周销项发票"), QStringLiteral("本月销项发票"),
                                     QStringLiteral("上月销项发票"), QStringLiteral("本年销项发票"),
                                     QStringLiteral("去年销项发票"), QStringLiteral("所有销项发票")}));
    ComPtr<IInterface> all = lists->Get(lists->Count() - 1);
    ASSERT_EQ(query<ISynchronizationAble>(all)->Synchronize(0, nullptr), 0);
    ComPtr<ICellSet> cells = query<ICellSet>(all);
    ASSERT_EQ(cells->GetItems()->Count(), 2);
    Currency total;
    for (int r = 0; r < 2; ++r) {
        Variant cell;
        cells->GetCellValue(2, r, cell);
        total += cell.toCurrency();
    }
    EXPECT_EQ(total, Currency());
    ComPtr<ISumAble> sum = query<ISumAble>(all);
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->GetSum(), Currency());
    manager->SetAccountBook(nullptr);
}

// Two users, each in a session of their own, reverse one invoice at the
// same moment: one pair, one refusal, and the refused user is told why.
TEST_P(Invoices, TwoUsersReversingOneInvoiceMakeOnePair)
{
    ASSERT_NO_FATAL_FAILURE(openOther());
    constexpr int kInvoices = 6;
    QList<ComPtr<TAdvOutInVoiceElement>> copies[2];
    for (int i = 0; i < kInvoices; ++i) {
        const TGUID id = issued(Currency::fromDouble(100 + i))->GetID();
        copies[0] << read<TAdvOutInVoiceElement>(id);
        copies[1] << read<TAdvOutInVoiceElement>(id, other.book.get());
    }
    QList<int> results[2];
    auto work = [&](int u) {
        for (const auto& v : copies[u]) results[u] << v->SqlOp()->RedReverse(true);
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    for (int i = 0; i < kInvoices; ++i) {
        SCOPED_TRACE(i);
        QList<int> both{results[0][i], results[1][i]};
        std::sort(both.begin(), both.end());
        EXPECT_EQ(both, (QList<int>{0, 1}));
        const QString sn = conn->StrToSQL(copies[0][i]->GetSN());
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from V_OutInVoice where SN=%s and Status=-4"), {sn})), 1);
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from V_OutInVoice where SN=%s and Status=-3"), {sn})), 1);
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from LInValidLog where VIID=%s"),
                               {conn->GuidToSQL(copies[0][i]->GetID())})),
                  1);
    }
    EXPECT_EQ(count(QStringLiteral("select Count(1) from V_OutInVoice")), 2 * kInvoices);

    // One more invoice, reversed by the first user; the second user's copy,
    // read before, is refused with the concurrency text and adds nothing.
    const TGUID id = issued(Currency::fromDouble(7))->GetID();
    ComPtr<TAdvOutInVoiceElement> mine = read<TAdvOutInVoiceElement>(id);
    ComPtr<TAdvOutInVoiceElement> theirs = read<TAdvOutInVoiceElement>(id, other.book.get());
    ASSERT_EQ(mine->SqlOp()->RedReverse(true), 0);
    boxes.answer(IDYES);
    EXPECT_EQ(theirs->SqlOp()->RedReverse(false), 1);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, kOtherUserChanged);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from V_OutInVoice")), 2 * kInvoices + 2);
    EXPECT_EQ(theirs->GetStatus(), 0);
}

// An invoice dated in a closed month is not voided (the refusal comes from
// inside the transaction); it is red-reversed instead.
TEST_P(Invoices, AVoidInAClosedMonthIsRefusedAndTheReversalStillGoesThrough)
{
    ComPtr<TAdvOutInVoiceElement> v = issued(Currency::fromDouble(300));
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_OutInVoice set VrDate=%s where %s"),
                                   {conn->DateTimeToSQL(EncodeDate(2011, 7, 15)), byID(v->GetID())})),
              S_OK);
    closedMonth(2011, 7, EncodeDate(2011, 8, 1));
    ComPtr<TAdvOutInVoiceElement> back = read<TAdvOutInVoiceElement>(v->GetID());
    EXPECT_EQ(back->SqlOp()->Invalidate(true), 1);
    EXPECT_EQ(value(QStringLiteral("V_OutInVoice"), "Status", byID(v->GetID())).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LInValidLog")), 0);
    EXPECT_EQ(back->SqlOp()->RedReverse(true), 0);
    EXPECT_EQ(value(QStringLiteral("V_OutInVoice"), "Status", byID(v->GetID())).toInt(), -3);
}

// A received invoice from a cooperating unit keeps the unit's type in its
// copy; its numbers count by day; type 2 reads "运输发票" in the list.
TEST_P(Invoices, AReceivedInvoiceIsNumberedByDayAndItsCopyKeepsTheUnitsType)
{
    const TGUID unit = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ERefOrgan(IID,PathIID,RefOrganName) values (%s,%s,%s)"),
                                   {conn->GuidToSQL(unit), conn->GuidToSQL(KindID(TKind::RefOrgans)),
                                    conn->StrToSQL(QStringLiteral("联营维修站"))})),
              S_OK);
    received(Currency::fromDouble(1), unit, kIssuerRefOrgan);
    received(Currency::fromDouble(2), unit, kIssuerRefOrgan);
    ComPtr<TAdvInInVoiceElement> third = received(*Currency::fromString(QStringLiteral("0.0700")), unit, kIssuerRefOrgan);
    int y = 0, m = 0, d = 0;
    DecodeDate(book->GetBusinessDate(), y, m, d);
    EXPECT_EQ(third->GetSN(), Format(QStringLiteral("%d-%.2d-%.2d-3"), {y, m, d}));

    ComPtr<TAdvInInVoiceElement> back = read<TAdvInInVoiceElement>(third->GetID());
    EXPECT_EQ(back->GetSum(), *Currency::fromString(QStringLiteral("0.07")));
    EXPECT_EQ(back->GetInvoiceTypeText(), QStringLiteral("运输发票"));
    EXPECT_EQ(back->GetColumnValue(2).toString(), QStringLiteral("运输发票"));
    // The issuing unit, a cooperating unit, by its current name.
    ASSERT_TRUE(back->GetOrgan());
    EXPECT_EQ(back->GetOrgan()->GetOrganType(), kIssuerRefOrgan);
    EXPECT_TRUE(back->GetColumnValue(5).toString().contains(QStringLiteral("联营维修站")))
        << qPrintable(back->GetColumnValue(5).toString());
    ASSERT_EQ(back->SqlOp()->RedReverse(true), 0);
    const QString copy = copyOf(QStringLiteral("V_InInVoice"), third->GetSN());
    EXPECT_EQ(value(QStringLiteral("V_InInVoice"), "Organ_Type", copy).toInt(), kIssuerRefOrgan);
    EXPECT_EQ(ColumnGuid(value(QStringLiteral("V_InInVoice"), "Organ_IID", copy)), unit);
    EXPECT_EQ(value(QStringLiteral("V_InInVoice"), "Amount", copy).toCurrency(),
              -*Currency::fromString(QStringLiteral("0.07")));
}

// The next invoice of a run: the issued one keeps only the customer's IID
// (its texts start empty), the received one the unit and its type; use and
// person in charge stay, amount and type start anew.
TEST_P(Invoices, TheNextInvoiceOfARunKeepsWhatTheHeldOptionsSay)
{
    ComPtr<TAdvOutInVoiceElement> out = issued(Currency::fromDouble(9), kVoucherPosted, 2);
    out->ResetForNext(0x4);
    EXPECT_EQ(ColumnGuid(out->Field(QStringLiteral("Cust_IID"))), custID);
    EXPECT_EQ(out->GetCustName(), QString());
    EXPECT_EQ(out->Field(QStringLiteral("Cust_taxCode")).toString(), QString());
    EXPECT_EQ(out->GetSum(), Currency());
    EXPECT_EQ(out->GetInvoiceType(), 0);
    EXPECT_EQ(out->Field(QStringLiteral("UseFor")).toString(), QStringLiteral("配件"));
    EXPECT_EQ(out->GetSN(), QString());
    out->ResetForNext(0);
    EXPECT_TRUE(ColumnGuid(out->Field(QStringLiteral("Cust_IID"))).isNull());

    const TGUID unit = TGUID::create();
    ComPtr<TAdvInInVoiceElement> in = received(Currency::fromDouble(3), unit, kIssuerRefOrgan);
    in->ResetForNext(0x4);
    EXPECT_EQ(ColumnGuid(in->Field(QStringLiteral("Organ_IID"))), unit);
    EXPECT_EQ(in->Field(QStringLiteral("Organ_Type")).toInt(), kIssuerRefOrgan);
    EXPECT_EQ(in->Field(QStringLiteral("EmployeeName")).toString(), QStringLiteral("王五"));
}

ZELVO_ON_BOTH_ENGINES(Invoices);

}  // namespace

}  // namespace InvoiceTestFile
