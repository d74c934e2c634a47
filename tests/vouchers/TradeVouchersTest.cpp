// Quotations and purchase orders on both engines: saved with the table's
// status, never changing number, status or progress on update; the delete
// test, voiding, the progress command and its reply row; the lists and the
// number search; and generating the next voucher: exactly one voucher, one
// reply row and one flow row per save, none when the form is cancelled or
// the save fails, each flow row naming its own voucher.

#include <gtest/gtest.h>

#include "ZelvoKinds.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/ProductBookFixture.h"
#include "support/CurrencyText.h"
#include "vouchers/GoodsLines.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/order/Order.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/goods/quotation/Quotation.h"

namespace TradeVouchersTestFile {

namespace {

// One trade kind: its source voucher, its table, the command that
// generates, and the target's table, kind and caption.
struct TradeCase {
    const char* name;
    bool quotation;
    const char* table;
    const char* counterpart;
    const char* targetTable;
    TGUID targetKind;
    const char* targetCaption;
};

const TradeCase kCases[] = {
    {"quotation", true, "V_Quotation", "Cust_IID", "V_OutStoreRoom", kOutStoreRoomKindIID, "配件出库单"},
    {"order", false, "V_Order", "Provider_IID", "V_InStoreRoom", kInStoreRoomKindIID, "配件入库单"},
};

class TradeVouchers : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ware = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,WareName,OutPrice) values (%s,'A-1','滤芯',20);"),
                                       {conn->GuidToSQL(ware)})),
                  S_OK);
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,'O''Brien & <Co>');"),
                                       {conn->GuidToSQL(cust), conn->GuidToSQL(TGUID())})),
                  S_OK);
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,PathIID,Status,ProviderName) values "
                                                      "(%s,%s,0,'东风配件');"),
                                       {conn->GuidToSQL(provider), conn->GuidToSQL(TGUID())})),
                  S_OK);
    }
    void TearDown() override
    {
        for (auto& v : made) v->SetAccountBook(nullptr);
        made.clear();
        ProductBook::TearDown();
    }
    // A saved voucher of the case: three lines of 2 x 10, at 90 % for a
    // quotation.
    ComPtr<TTradeVoucher> saved(const TradeCase& c, const QString& sn)
    {
        ComPtr<TTradeVoucher> v(c.quotation ? static_cast<TTradeVoucher*>(new TQuotationElement)
                                            : static_cast<TTradeVoucher*>(new TOrderElement));
        made << ComPtr<TGoodsVoucher>(v.get());
        v->SetAccountBook(book.get());
        v->Reset();
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 3, 2));
        v->SetField(QLatin1String(c.counterpart), (c.quotation ? cust : provider).toString());
        v->SetField(QStringLiteral("WareSetXML"), linesXml({{ware, "2", "10"}, {ware, "2", "10"}, {ware, "2", "10"}}));
        v->SetField(QStringLiteral("WareSetSummary"), QStringLiteral("滤芯,滤芯,滤芯"));
        v->SetField(QStringLiteral("WareAmount"), cur(c.quotation ? "54" : "60"));
        v->SetField(QStringLiteral("WareNumber"), cur("6"));
        v->SetField(QStringLiteral("WaresetLineCnt"), 3);
        EXPECT_EQ(v->SqlOp()->Save(true), 0);
        return v;
    }
    ComPtr<TTradeVoucher> read(const TradeCase& c, const TGUID& id)
    {
        ComPtr<TTradeVoucher> v(c.quotation ? static_cast<TTradeVoucher*>(new TQuotationElement)
                                            : static_cast<TTradeVoucher*>(new TOrderElement));
        made << ComPtr<TGoodsVoucher>(v.get());
        v->SetID(id);
        v->SetAccountBook(book.get());
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        return v;
    }
    int generate(const TradeCase& c, TTradeVoucher& source, const TTradeVoucher::TEditRun& edit)
    {
        if (c.quotation) return static_cast<TQuotationElement&>(source).GenerateOutStoreRoom(edit);
        return static_cast<TOrderElement&>(source).GenerateInStoreRoom(edit);
    }
    // The target's form: numbers it and saves it as a draft.
    static TTradeVoucher::TEditRun saving(const QString& sn)
    {
        return [sn](TGoodsVoucher& v) {
            v.SetField(QStringLiteral("SN"), sn);
            return v.SqlOp()->Save(true);
        };
    }
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }
    Variant value(const QString& sql) { return conn->QueryValue(sql); }
    QString of(const TGUID& id) { return conn->GuidToSQL(id); }

    TGUID ware, cust = TGUID::create(), provider = TGUID::create();
    QList<ComPtr<TGoodsVoucher>> made;
};

ZELVO_ON_BOTH_ENGINES(TradeVouchers);

}  // namespace

// Saved with the table's status 0 though the insert names none; an update
// keeps number, status and (a quotation's) progress; the delete test and
// voiding by status; a void one leaves the lists but not the number search.
TEST_P(TradeVouchers, SavedUpdatedDeletedAndVoided)
{
    for (const TradeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ComPtr<TTradeVoucher> v = saved(c, QStringLiteral("N-1"));
        const QString where = QStringLiteral(" From %1 where IID=").arg(QLatin1String(c.table)) + of(v->GetID());
        EXPECT_EQ(count("select Status" + where), 0);
        EXPECT_FALSE(v->GetInsertSQL().contains(QStringLiteral("Status")));

        // An update of a copy whose number and progress were changed in memory.
        ComPtr<TTradeVoucher> copy = read(c, v->GetID());
        copy->SetField(QStringLiteral("SN"), QStringLiteral("N-2"));
        copy->SetField(QStringLiteral("Comments"), QStringLiteral("改 it's"));
        if (c.quotation) copy->SetField(QStringLiteral("Progress"), QStringLiteral("成交"));
        if (!c.quotation) copy->SetField(QStringLiteral("WaresetLineCnt"), 9);
        ASSERT_EQ(copy->SqlOp()->Save(true), 0);
        EXPECT_EQ(value("select SN" + where).toString(), QStringLiteral("N-1"));
        EXPECT_EQ(value("select Comments" + where).toString(), QStringLiteral("改 it's"));
        EXPECT_EQ(count("select Status" + where), 0);
        if (c.quotation) {
            EXPECT_EQ(value("select Progress" + where).toString(), QStringLiteral("报价"));
        }
        // Nothing writes an order's line count: the default stands.
        if (!c.quotation) {
            EXPECT_EQ(count("select WaresetLineCnt" + where), 0);
        }

        QString reason;
        ComPtr<TTradeVoucher> now = read(c, v->GetID());
        EXPECT_TRUE(now->CanDelete(reason));
        EXPECT_EQ(reason, QStringLiteral("确实要删除N-1吗!"));
        EXPECT_EQ(now->GetOperationMask(), 75);
        ASSERT_EQ(now->SqlOp()->Recheck(true), 0);
        now = read(c, v->GetID());
        EXPECT_FALSE(now->CanDelete(reason));
        EXPECT_EQ(reason, QStringLiteral("N-1已经复核了,不能删除!"));
        EXPECT_EQ(now->GetOperationMask(), 16);
        ASSERT_EQ(now->SqlOp()->UnCheck(true), 0);
        now = read(c, v->GetID());
        ASSERT_EQ(now->SqlOp()->Invalidate(true), 0);
        EXPECT_EQ(count("select Status" + where), -2);
        now = read(c, v->GetID());
        EXPECT_EQ(now->GetOperationMask(), 64);
        EXPECT_FALSE(now->CanDelete(reason));
        EXPECT_EQ(reason, QStringLiteral("N-1已经作废了,不能删除!"));

        const TGoodsVoucherKind* kind = c.quotation ? QuotationKind() : OrderKind();
        ComPtr<TGoodsVoucherList> all(new TGoodsVoucherList(kind, TGoodsFolder::All));
        all->SetAccountBook(book.get());
        EXPECT_EQ(count(all->GetListCountSQL()), 0);
        ComPtr<TGoodsVoucherList> search(new TGoodsVoucherList(kind, TGoodsFolder::Search));
        search->SetAccountBook(book.get());
        search->SetSearchText(QStringLiteral("N-1"));
        QStringList found;
        ASSERT_EQ(conn->QueryStrings(search->GetListSQL(), found), S_OK);
        EXPECT_EQ(found.size(), 1);
        all->SetAccountBook(nullptr);
        search->SetAccountBook(nullptr);
    }
}

// Numbers: a quotation's by month, an order's by day; the managers' folders.
TEST_P(TradeVouchers, NumbersAndFolders)
{
    ComPtr<TQuotationElement> q(new TQuotationElement);
    ComPtr<TOrderElement> o(new TOrderElement);
    made << ComPtr<TGoodsVoucher>(q.get()) << ComPtr<TGoodsVoucher>(o.get());
    q->SetAccountBook(book.get());
    o->SetAccountBook(book.get());
    QString qsn, osn;
    ASSERT_EQ(q->NewSN(qsn), S_OK);
    ASSERT_EQ(o->NewSN(osn), S_OK);
    int y = 0, m = 0, d = 0;
    DecodeDate(book->GetBusinessDate(), y, m, d);
    EXPECT_EQ(qsn, Format(QStringLiteral("%d%.2d-01"), {y, m}));
    EXPECT_EQ(osn, Format(QStringLiteral("%d-%.2d-%.2d-1"), {y, m, d}));
    // A new quotation: "报价" by the current user; a new order expected on its date.
    q->Reset();
    EXPECT_EQ(q->Text("Progress"), QStringLiteral("报价"));
    EXPECT_EQ(q->Text("EmployeeName"), QStringLiteral("张会计"));
    o->Reset();
    EXPECT_EQ(o->Field(QStringLiteral("Plandate")).toDateTime(), o->GetVrDate());

    for (const auto& [kind, folders] : {std::pair{QuotationKind(), 6}, std::pair{OrderKind(), 5}}) {
        ComPtr<TGoodsVoucherManager> manager(new TGoodsVoucherManager(kind));
        manager->SetAccountBook(book.get());
        EXPECT_EQ(manager->BuildCollections(), 0);
        EXPECT_EQ(manager->GetItems()->Count(), folders) << qPrintable(kind->TypeCaption);
        manager->SetAccountBook(nullptr);
    }
}

// The progress command changes the progress in any status and leaves one
// reply row "old->new ".
TEST_P(TradeVouchers, ProgressWritesItsReplyRow)
{
    ComPtr<TTradeVoucher> v = saved(kCases[0], QStringLiteral("Q-1"));
    ASSERT_EQ(v->SqlOp()->Recheck(true), 0);
    auto* q = static_cast<TQuotationElement*>(v.get());
    ASSERT_EQ(q->AdjustProgressTo(QStringLiteral("成交"), true), 0);
    EXPECT_EQ(value("select Progress From V_Quotation where IID=" + of(v->GetID())).toString(), QStringLiteral("成交"));
    const QString reply = " From LVReplyLog where VIID=" + of(v->GetID());
    ASSERT_EQ(count("select Count(1)" + reply), 1);
    EXPECT_EQ(value("select Title" + reply).toString(), QStringLiteral("调整销售状态"));
    EXPECT_EQ(value("select InfoTxt" + reply).toString(), QStringLiteral("报价->成交 "));
    EXPECT_EQ(value("select UserName" + reply).toString(), QStringLiteral("张会计"));
    EXPECT_EQ(count("select Status From V_Quotation where IID=" + of(v->GetID())), kVoucherRechecked);
}

// Each save of a generated voucher writes it, one reply row on the source
// and one flow row naming it, with the number finally saved; the source is
// unchanged. Generating twice gives two of each, each flow row its own
// voucher.
TEST_P(TradeVouchers, GenerationWritesOneVoucherOneReplyAndOneFlowRow)
{
    for (const TradeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ComPtr<TTradeVoucher> source = saved(c, QStringLiteral("S-1"));
        const QString before = source->GetSN();
        ASSERT_EQ(generate(c, *source, saving(QStringLiteral("T-1"))), 0);
        ComPtr<TGoodsVoucher> target = source->LastGenerated();
        ASSERT_TRUE(target);
        const QString where = QStringLiteral(" From %1 where IID=").arg(QLatin1String(c.targetTable)) + of(target->GetID());
        ASSERT_EQ(count("select Count(1)" + where), 1);
        EXPECT_EQ(count("select Status" + where), kVoucherDraft);
        EXPECT_EQ(ColumnGuid(value(QStringLiteral("select %1").arg(QLatin1String(c.counterpart)) + where)),
                  c.quotation ? cust : provider);
        EXPECT_EQ(value("select WareSetXML" + where).toString(), source->Text("WareSetXML"));
        EXPECT_EQ(value("select EmployeeName" + where).toString(), QStringLiteral("张会计"));
        EXPECT_EQ(DateOf(value("select VrDate" + where).toDateTime()), DateOf(book->GetBusinessDate()))
            << "dated the business date, not the source's date";
        if (c.quotation) {
            EXPECT_TRUE(ColumnGuid(value("select Host_IID" + where)).isNull());
        }

        const QString reply = " From LVReplyLog where VIID=" + of(source->GetID());
        ASSERT_EQ(count("select Count(1)" + reply), 1);
        const QString caption = QString::fromUtf8(c.targetCaption);
        EXPECT_EQ(value("select Title" + reply).toString(), QStringLiteral("生成") + caption);
        EXPECT_EQ(value("select InfoTxt" + reply).toString(), QStringLiteral("生成%1 T-1").arg(caption));
        EXPECT_EQ(value("select Comments" + reply).toString(), QStringLiteral("生成") + caption);
        EXPECT_EQ(value("select UserName" + reply).toString(), QStringLiteral("张会计"));
        EXPECT_EQ(ColumnGuid(value("select VTypeIID" + reply)), source->GetVoucherKindIID());
        EXPECT_TRUE(value("select InfoHtml" + reply)
                        .toString()
                        .contains(Format(QStringLiteral("zizorur:%s.items[%s]\">T-1</A>"),
                                         {c.targetKind.toString(), target->GetID().toString()})));
        const TGUID replyID = ColumnGuid(value("select IID" + reply));

        const QString flow = " From RWorkFlowLog where VSourceIID=" + of(source->GetID());
        ASSERT_EQ(count("select Count(1)" + flow), 1);
        EXPECT_EQ(value("select UserName" + flow).toString(), QStringLiteral("zhang.acc"));
        EXPECT_EQ(value("select Title" + flow).toString(), QStringLiteral("生成单据"));
        EXPECT_EQ(value("select VSourceSN" + flow).toString(), before);
        EXPECT_EQ(ColumnGuid(value("select VSourceTypeIID" + flow)), source->GetVoucherKindIID());
        EXPECT_EQ(value("select VDestSN" + flow).toString(), QStringLiteral("T-1"));
        EXPECT_EQ(ColumnGuid(value("select VDestIID" + flow)), target->GetID());
        EXPECT_EQ(ColumnGuid(value("select VDestTypeIID" + flow)), c.targetKind);
        EXPECT_EQ(ColumnGuid(value("select VReplyLogIID" + flow)), replyID);

        ASSERT_EQ(generate(c, *source, saving(QStringLiteral("T-2"))), 0);
        EXPECT_NE(source->LastGenerated()->GetID(), target->GetID());
        EXPECT_EQ(count(QStringLiteral("select Count(1) From %1").arg(QLatin1String(c.targetTable))), 2);
        EXPECT_EQ(count("select Count(1)" + reply), 2);
        EXPECT_EQ(count("select Count(1)" + flow), 2);
        EXPECT_EQ(count("select Count(DISTINCT VDestIID)" + flow), 2) << "each flow row names its own voucher";
        // The source is as it was.
        EXPECT_EQ(count(QStringLiteral("select Status From %1 where IID=").arg(QLatin1String(c.table)) + of(source->GetID())), 0);
        if (c.quotation) {
            EXPECT_EQ(value("select Progress From V_Quotation where IID=" + of(source->GetID())).toString(), QStringLiteral("报价"));
        }
    }
}

// A cancelled form, a refused save or a save that fails in the database
// writes no voucher, no reply row and no flow row.
TEST_P(TradeVouchers, NothingWithoutASave)
{
    for (const TradeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ComPtr<TTradeVoucher> source = saved(c, QStringLiteral("F-1"));
        auto nothing = [&] {
            EXPECT_EQ(count(QStringLiteral("select Count(1) From %1").arg(QLatin1String(c.targetTable))), 0);
            EXPECT_EQ(count("select Count(1) From LVReplyLog where VIID=" + of(source->GetID())), 0);
            EXPECT_EQ(count("select Count(1) From RWorkFlowLog where VSourceIID=" + of(source->GetID())), 0);
        };
        EXPECT_EQ(generate(c, *source, [](TGoodsVoucher&) { return 1; }), 1);
        nothing();
        // The user lacks the right to make the target: refused, nothing written.
        user->allRights = false;
        user->rights = {{source->GetVoucherKindIID(), 0}};
        EXPECT_NE(generate(c, *source, {}), 0);
        user->allRights = true;
        nothing();
        // The flow table refuses the row: the voucher's own insert goes too.
        ASSERT_EQ(conn->Execute(QStringLiteral("alter table RWorkFlowLog rename to RWorkFlowLogAway;")), S_OK);
        EXPECT_NE(generate(c, *source, saving(QStringLiteral("F-9"))), 0);
        ASSERT_EQ(conn->Execute(QStringLiteral("alter table RWorkFlowLogAway rename to RWorkFlowLog;")), S_OK);
        nothing();
        EXPECT_FALSE(source->LastGenerated());
    }
}

}  // namespace TradeVouchersTestFile
