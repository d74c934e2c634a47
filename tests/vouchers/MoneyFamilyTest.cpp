// The money vouchers as one family, on both engines: every kind (receipt,
// payment, general money voucher) saved and read back exactly, what each
// status allows and what each command writes from each status, two users
// voiding and posting the same voucher on sessions of their own, the
// amounts the engines hold exactly, and what payments owe providers.

#include <thread>

#include "ZelvoKinds.h"
#include "basic/capital/CapitalAccount.h"
#include "basic/provider/ProviderElement.h"
#include "core/HtmlHelpers.h"
#include "data/opclass/SQLVoucherOP.h"
#include "interfaces/Operations.h"
#include "product/ProductBookFixture.h"
#include "product/ZelvoLookups.h"
#include "vouchers/money/Receipt.h"
#include "vouchers/money/general/CommJournalAccount.h"
#include "vouchers/money/payment/Payment.h"

namespace MoneyFamilyTestFile {

namespace {

// One kind of the family: its list-row class, its table, its counterpart's
// columns and the draft's mask (a general money voucher's draft is not
// voided).
struct Kind {
    const char* className;
    const char* table;
    const char* counterpart;
    const char* counterpartName;
    uint8_t draftMask;
};
const Kind kKinds[] = {
    {"TAdvWareReceiveMoneyElement", "V_WareReceiveMoney", "Cust_IID", "CustName", 0x47},
    {"TAdVWarePayMoneyElement", "V_WarePayMoney", "Provider_IID", "ProviderName", 0x47},
    {"TAdVCommJournalAccountElement", "V_CommJournalAccount", "Organ_IID", "OrganName", 0x45},
};

class MoneyFamily : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
    }
    void TearDown() override
    {
        for (auto& v : made) v->SetAccountBook(nullptr);
        made.clear();
        for (auto& s : sessions) s.close();
        ProductBook::TearDown();
    }
    ComPtr<TMoneyVoucher> make(const Kind& k, ISqlAccountBookElement* on = nullptr)
    {
        ComPtr<TMoneyVoucher> v(dynamic_cast<TMoneyVoucher*>(MakeZelvoElement(QLatin1String(k.className), TGUID()).get()));
        EXPECT_TRUE(v);
        v->SetAccountBook(on ? on : book.get());
        made << v;
        return v;
    }
    // A voucher of the kind as its entry form leaves it, saved posted.
    ComPtr<TMoneyVoucher> saved(const Kind& k, Currency amount)
    {
        ComPtr<TMoneyVoucher> v = make(k);
        v->Reset();
        QString sn;
        EXPECT_EQ(v->NewSN(sn), S_OK);
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QString::fromLatin1(k.counterpart), TGUID::create().toString());
        v->SetField(QString::fromLatin1(k.counterpartName), QStringLiteral("O'Brien 机械"));
        v->SetField(QStringLiteral("CapitalAccountIID"), kCashCapitalAccountIID.toString());
        v->SetField(QStringLiteral("PayStyle"), QStringLiteral("支票"));
        v->SetField(QStringLiteral("BankdraftSN"), QStringLiteral("HP-88"));
        v->SetField(QStringLiteral("Amount"), amount);
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("李四"));
        v->SetField(QStringLiteral("Comments"), QStringLiteral("尾款 -- 'x'"));
        if (v->HasField(QStringLiteral("AccountHeadIID"))) {
            v->SetField(QStringLiteral("AccountHeadIID"), TGUID::create().toString());
            v->SetField(QStringLiteral("Summary"), QStringLiteral("房租"));
            v->SetField(QStringLiteral("OrganType"), kOrganDepartment);
        }
        EXPECT_EQ(v->SqlOp()->Save(true), S_OK);
        return v;
    }
    ComPtr<TMoneyVoucher> read(const Kind& k, const TGUID& id, ISqlAccountBookElement* on = nullptr)
    {
        ComPtr<TMoneyVoucher> v = make(k, on);
        v->SetID(id);
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        return v;
    }
    QString where(const Kind& k, const TGUID& id)
    {
        return Format(QStringLiteral(" from %s where IID=%s"), {QString::fromLatin1(k.table), conn->GuidToSQL(id)});
    }
    // The row's status; 10 once the row is gone.
    int status(const Kind& k, const TGUID& id)
    {
        const Variant s = conn->QueryValue(QStringLiteral("select Status") + where(k, id));
        return s.isNull() || s.isEmpty() ? 10 : s.toInt();
    }
    void setStatus(const Kind& k, const TGUID& id, int s)
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update %s set Status=%s where IID=%s"),
                                       {QString::fromLatin1(k.table), QString::number(s), conn->GuidToSQL(id)})),
                  S_OK);
    }
    // A user's own session: connection, book object, user.
    ISqlAccountBookElement* session(const QString& name)
    {
        sessions << TProductTestSession();
        sessions.last().open(connect(), name);
        return sessions.last().book.get();
    }

    QList<ComPtr<TMoneyVoucher>> made;
    QList<TProductTestSession> sessions;
};
ZELVO_ON_BOTH_ENGINES(MoneyFamily);

}  // namespace

// Saved posted under the kind's number and read back with every field as
// typed; the amount to the ten-thousandth, negative too; saving the posted
// voucher again writes nothing.
TEST_P(MoneyFamily, SavedPostedAndReadBackExactly)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.className);
        const Currency amount = Currency::fromDouble(-98765432.1234);
        ComPtr<TMoneyVoucher> v = saved(k, amount);
        EXPECT_EQ(status(k, v->GetID()), 0);
        ComPtr<TMoneyVoucher> back = read(k, v->GetID());
        EXPECT_EQ(back->Field(QStringLiteral("Amount")).toCurrency(), amount);
        EXPECT_EQ(back->GetSN(), v->GetSN());
        for (const char* name : {"PayStyle", "BankdraftSN", "EmployeeName", k.counterpartName, k.counterpart})
            EXPECT_EQ(back->Field(QString::fromLatin1(name)).toString(), v->Field(QString::fromLatin1(name)).toString())
                << name;
        EXPECT_EQ(back->GetComments(), QStringLiteral("尾款 -- 'x'"));
        back->SetField(QStringLiteral("Amount"), Currency::fromDouble(1));
        EXPECT_EQ(back->SqlOp()->Save(true), S_OK);
        EXPECT_EQ(read(k, v->GetID())->Field(QStringLiteral("Amount")).toCurrency(), amount);
        // An amount past what both engines hold exactly is refused, nothing
        // written.
        ComPtr<TMoneyVoucher> huge = make(k);
        huge->Reset();
        huge->SetField(QStringLiteral("SN"), QStringLiteral("X-1"));
        huge->SetField(QStringLiteral("Amount"), Currency::fromRaw(plat::db::SqlLiterals::kExactMoneyRaw + 1));
        EXPECT_NE(huge->SqlOp()->Save(true), S_OK);
        EXPECT_EQ(count(QStringLiteral("select Count(1) from ") + QString::fromLatin1(k.table) + QStringLiteral(" where SN='X-1'")),
                  0);
    }
    // Payments and general money vouchers number by day, receipts by month.
    int y = 0, m = 0, d = 0;
    DecodeDate(book->GetBusinessDate(), y, m, d);
    const QString day = QString::asprintf("%d-%02d-%02d-", y, m, d);
    EXPECT_EQ(saved(kKinds[1], Currency::fromInt(1))->GetSN(), day + QStringLiteral("2"));
    EXPECT_EQ(saved(kKinds[2], Currency::fromInt(1))->GetSN(), day + QStringLiteral("2"));
}

// Every command from every status, on every kind: what it allows, the
// status it writes, or that it is refused and writes nothing.
TEST_P(MoneyFamily, EveryCommandFromEveryStatus)
{
    enum Cmd { Void, Recheck, UnCheck, Delete, Post };
    const char* names[] = {"void", "recheck", "uncheck", "delete", "post"};
    struct Case {
        int from;
        Cmd cmd;
        int to;  // the from status: refused; 10: the row is gone
    };
    const Case cases[] = {
        {-1, Void, -2},  {-1, Recheck, -1}, {-1, UnCheck, -1}, {-1, Delete, 10}, {-1, Post, 0},
        {0, Void, -5},   {0, Recheck, 1},   {0, UnCheck, 0},   {0, Delete, 0},   {0, Post, 0},
        {1, Void, 1},    {1, Recheck, 1},   {1, UnCheck, 0},   {1, Delete, 1},   {1, Post, 1},
        {-2, Void, -2},  {-2, Recheck, -2}, {-2, UnCheck, -2}, {-2, Delete, 10}, {-2, Post, -2},
        {-5, Void, -5},  {-5, Recheck, -5}, {-5, UnCheck, -5}, {-5, Delete, -5}, {-5, Post, -5},
        {-6, Void, -6},  {-6, Recheck, -6}, {-6, UnCheck, -6}, {-6, Delete, -6}, {-6, Post, -6},
    };
    const QList<QPair<int, uint8_t>> masks = {{0, 0x0A}, {1, 0x10}, {-2, 0x40}, {-5, 0}, {-6, 0}, {-3, 0}, {7, 0}};
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.className);
        ComPtr<TMoneyVoucher> probe = saved(k, Currency::fromInt(1));
        EXPECT_EQ(probe->GetStatusOperations(-1), k.draftMask);
        for (const auto& [s, mask] : masks) EXPECT_EQ(probe->GetStatusOperations(s), mask) << s;
        for (const Case& c : cases) {
            SCOPED_TRACE(Format(QStringLiteral("%d %s"), {c.from, QString::fromLatin1(names[c.cmd])}).toStdString());
            const TGUID id = saved(k, Currency::fromInt(10))->GetID();
            setStatus(k, id, c.from);
            ComPtr<TMoneyVoucher> v = read(k, id);
            TSQLVoucherOP* op = v->SqlOp();
            // A general money voucher's draft is deleted, never voided.
            const int to = k.draftMask == 0x45 && c.from == -1 && c.cmd == Void ? -1 : c.to;
            int r = 0;
            switch (c.cmd) {
            case Void: r = op->Invalidate(true); break;
            case Recheck: r = op->Recheck(true); break;
            case UnCheck: r = op->UnCheck(true); break;
            case Delete: r = op->Delete(true); break;
            case Post: r = op->Post(true); break;
            }
            const bool changes = to != c.from;
            EXPECT_EQ(r == S_OK, changes) << r;
            EXPECT_EQ(status(k, id), to);
            if (to != 10 && changes) {
                EXPECT_EQ(v->GetStatus(), to);
            }
        }
    }
}

// Two users on sessions of their own, each with the voucher read: one voids
// it while the other posts (a draft) or rechecks (a posted one). The row
// moves once; the slower command is refused and writes nothing, its log
// rows included.
TEST_P(MoneyFamily, TwoUsersVoidingAndPostingTheSameVoucher)
{
    ISqlAccountBookElement* zhang = session(QStringLiteral("zhang"));
    ISqlAccountBookElement* li = session(QStringLiteral("li"));
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.className);
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(round);
            // A draft of the receipt and payment is voided or posted; a
            // general money voucher's draft is posted or deleted; a posted
            // voucher is voided or rechecked.
            const bool draft = round % 2 == 0;
            const TGUID id = saved(k, Currency::fromInt(5))->GetID();
            if (draft) setStatus(k, id, -1);
            ComPtr<TMoneyVoucher> mine = read(k, id, zhang), theirs = read(k, id, li);
            const bool voidsDraft = k.draftMask & 0x02;
            int results[2] = {-1, -1};
            auto work = [&](int u) {
                if (u == 0) {
                    results[0] = draft && !voidsDraft ? mine->SqlOp()->Delete(true) : mine->SqlOp()->Invalidate(true);
                } else {
                    results[1] = draft ? theirs->SqlOp()->Post(true) : theirs->SqlOp()->Recheck(true);
                }
            };
            std::thread first(work, 0), second(work, 1);
            first.join();
            second.join();
            ASSERT_EQ(int(results[0] == S_OK) + int(results[1] == S_OK), 1) << results[0] << " " << results[1];
            const int s = status(k, id);
            if (results[0] == S_OK) {
                EXPECT_EQ(s, draft ? (voidsDraft ? -2 : 10) : -5);
            } else {
                EXPECT_EQ(s, draft ? 0 : 1);
            }
            // A void left its log row only when it voided.
            EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from LInValidLog where VIID=%s"), {conn->GuidToSQL(id)})),
                      results[0] == S_OK && (!draft || voidsDraft) ? 1 : 0);
            EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from LRecheckLog where VIID=%s"), {conn->GuidToSQL(id)})),
                      !draft && results[1] == S_OK ? 1 : 0);
        }
    }
    EXPECT_EQ(count(QStringLiteral("select Count(1) from ChangeGuard")), 0);
}

// A general money voucher's sum carries its heading's direction; its list
// shows both amounts, the direction and "待结帐"; its page links the
// counterpart, with the stored name beside a renamed one.
TEST_P(MoneyFamily, AGeneralMoneyVoucherIsSignedByItsHeading)
{
    const Kind& k = kKinds[2];
    ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(book);
    ComPtr<IProviderElement> provider;
    {
        ComPtr<TProviderManager> providers(new TProviderManager);
        providers->SetAccountBook(book.get());
        provider = query<IProviderElement>(providers->NewElement());
        auto* p = dynamic_cast<TProviderElement*>(provider.get());
        ASSERT_TRUE(p);
        p->SetField(QStringLiteral("ProviderName"), QStringLiteral("房东 <大楼>"));
        ASSERT_EQ(p->Save(), 0);
        providers->SetAccountBook(nullptr);
    }
    ComPtr<TMoneyVoucher> v = saved(k, Currency::fromDouble(100));
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_CommJournalAccount set Organ_IID=%s, OrganType=2, "
                                                  "OrganName='旧名', Direction=0 where IID=%s"),
                                   {conn->GuidToSQL(query<IUniqueObject>(provider)->GetID()), conn->GuidToSQL(v->GetID())})),
              S_OK);
    ComPtr<TMoneyVoucher> row = read(k, v->GetID());
    EXPECT_EQ(row->GetSum(), Currency::fromDouble(-100));
    EXPECT_EQ(row->GetOwnColumnCaption(6), QStringLiteral("方向"));
    EXPECT_EQ(row->GetOwnColumnValue(6).toString(), QStringLiteral("支出"));
    EXPECT_DOUBLE_EQ(row->GetOwnColumnValue(4).toDouble(), -100.0);
    EXPECT_EQ(row->GetOwnColumnValue(5).toCurrency(), Currency::fromDouble(100));
    EXPECT_EQ(row->GetOwnColumnValue(13).toString(), QStringLiteral("待结帐"));
    EXPECT_EQ(row->GetOwnColumnValue(1).toString(), QStringLiteral("房东 <大楼>"));
    EXPECT_EQ(row->GetOwnColumnValue(3).toString(), QStringLiteral("房租"));
    EXPECT_EQ(row->GetOwnColumnFlags(12), 0x80000000u);
    const QString page = row->GetPageData().toString();
    EXPECT_TRUE(page.contains(HtmlEscape(QStringLiteral("房东 <大楼>")) + QStringLiteral("</A>(旧名)"))) << qPrintable(page);
    EXPECT_FALSE(page.contains(QStringLiteral("<大楼>")));
    // A counterpart and a heading filed in no folder stand without a colon
    // before them; the amount reads in ten-thousands; the state shows.
    EXPECT_FALSE(page.contains(QStringLiteral("<td colspan=\"3\">:"))) << qPrintable(page);
    EXPECT_FALSE(page.contains(QStringLiteral("<td>:"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("<td>金额</td><td>100</td>"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("状态: ") + VoucherStatusCaption(row->GetStatus()))) << qPrintable(page);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_CommJournalAccount set Direction=1 where IID=%s"),
                                   {conn->GuidToSQL(v->GetID())})),
              S_OK);
    EXPECT_EQ(read(k, v->GetID())->GetSum(), Currency::fromDouble(100));
    // The search row names no company.
    TSrchCommJournalAccountElement search;
    EXPECT_EQ(search.GetColumnCaption(1), QStringLiteral("公司名称"));
}

// A general money voucher names a counterpart of every kind the program
// offers, cooperating units included: each is found again by its IID and
// kind, and the list shows its caption.
TEST_P(MoneyFamily, AGeneralMoneyVoucherNamesAnyKindOfCounterpart)
{
    const struct {
        int organType;
        const char* insert;  // %s the IID, %s the folder
    } rows[] = {
        {kOrganCustomer, "insert into ECust(IID,PathIID,CustName) values (%s,%s,'甲公司')"},
        {kOrganProvider, "insert into EProvider(IID,PathIID,ProviderName) values (%s,%s,'乙配件厂')"},
        {kOrganRefOrgan, "insert into ERefOrgan(IID,PathIID,RefOrganName) values (%s,%s,'丙协作厂')"},
        {kOrganStoreRoom, "insert into EStoreRoom(IID,PathIID,StoreRoomName,SerialCode) values (%s,%s,'丁库','0009')"},
        {kOrganDepartment, "insert into EDepartment(IID,PathIID,DepartmentName) values (%s,%s,'戊部')"},
    };
    ASSERT_EQ(std::size(rows), std::size(kMoneyCounterpartKinds));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const TMoneyCounterpartKind& kind = kMoneyCounterpartKinds[i];
        SCOPED_TRACE(kind.OrganType);
        EXPECT_EQ(kind.OrganType, rows[i].organType);
        EXPECT_TRUE(KindRow(kind.Kind).Built) << "a counterpart kind the program does not offer";
        const TGUID organ = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QString::fromUtf8(rows[i].insert), {conn->GuidToSQL(organ), conn->GuidToSQL(KindID(kind.Kind))})),
                  S_OK);
        ComPtr<TMoneyVoucher> v = saved(kKinds[2], Currency::fromInt(1));
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_CommJournalAccount set Organ_IID=%s, OrganType=%s, OrganName='x' "
                                                      "where IID=%s"),
                                       {conn->GuidToSQL(organ), QString::number(kind.OrganType), conn->GuidToSQL(v->GetID())})),
                  S_OK);
        ComPtr<TMoneyVoucher> back = read(kKinds[2], v->GetID());
        ComPtr<IOrganElement> found = back->GetCounterpart();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetID(), organ);
        EXPECT_EQ(found->GetOrganType(), kind.OrganType);
        EXPECT_EQ(back->GetOwnColumnValue(1).toString(), found->GetCaption());
        EXPECT_NE(found->GetCaption(), QStringLiteral("x"));
    }
}

// Payments lower what is owed to the provider: the running payables and
// the provider's paid figure count posted and rechecked payments, never
// drafts or voided ones (the statement of account: the figures tests).
TEST_P(MoneyFamily, PaymentsLowerWhatIsOwedToTheProvider)
{
    const Kind& k = kKinds[1];
    const TGUID provider = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,PathIID,ProviderName,PayAble) values (%s,%s,'东风',500)"),
                                   {conn->GuidToSQL(provider), conn->GuidToSQL(kProviderKindIID)})),
              S_OK);
    const struct {
        double amount;
        int status;
    } payments[] = {{120.25, 0}, {30, 1}, {7, -1}, {11, -5}, {13, -6}, {17, -2}};
    for (const auto& p : payments) {
        ComPtr<TMoneyVoucher> v = saved(k, Currency::fromDouble(p.amount));
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_WarePayMoney set Provider_IID=%s, Status=%s where IID=%s"),
                                       {conn->GuidToSQL(provider), QString::number(p.status), conn->GuidToSQL(v->GetID())})),
                  S_OK);
    }
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select OrderPayedAmount from R_ProviderPayAble where Provider_IID=%s"),
                                      {conn->GuidToSQL(provider)}))
                  .toCurrency(),
              Currency::fromDouble(150.25));
    ComPtr<IProviderElement> p = query<IZelvoAccountBookElement>(book)->GetProvider(provider);
    auto* element = dynamic_cast<TProviderElement*>(p.get());
    ASSERT_TRUE(element);
    EXPECT_EQ(element->GetPaidAmount(), Currency::fromDouble(150.25));
}

}  // namespace MoneyFamilyTestFile
