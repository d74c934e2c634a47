// Repair settlements through their statements on both engines: saving,
// the status commands, numbering, the lists, the page and the print
// options kept per user.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "support/CurrencyText.h"

#include "core/MoneyText.h"
#include "core/DateRanges.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/GoodsStandIns.h"
#include "product/ProductBookFixture.h"
#include "vouchers/service/settlement/SRVAgreement.h"
#include "vouchers/goods/GoodsVoucherPrint.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace SRVAgreementTestFile {

namespace {

// Most tests here build a settlement with fresh(), save it, and check it either through a second
// element from read() or through value(), which queries the view directly and so bypasses the
// element's own reading code.
class SRVAgreement : public ProductBook {
protected:
    void SetUp() override
    {
        ProductBook::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before the book is used.
        if (IsSkipped() || HasFatalFailure()) return;
        host = new TTestHost;
        // The book's list and the fixture both hold the host: the settlement code can find it by
        // its id, and the tests can compare with host->id.
        book->hosts << ComPtr<IHostElement>(host.get());
    }
    // Enters the ware through addTestWare and again as an EWare row under the same id, and returns
    // that id for use in the parts list.
    TGUID addWare(const QString& serial)
    {
        const TGUID id = addTestWare({serial, QStringLiteral("件") + serial, QStringLiteral("个"), QString(), QString(),
                                      {}, {}, {}, {}, {}});
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,WareName) values (%s,%s,%s);"),
                                       {conn->GuidToSQL(id), conn->StrToSQL(serial), conn->StrToSQL(serial)})),
                  S_OK);
        return id;
    }
    // A settlement as the entry form fills it; parts "ware:quantity:price".
    ComPtr<TSRVAgreementElement> fresh(int status, const QList<std::tuple<TGUID, const char*, const char*>>& parts = {})
    {
        // The element is returned unsaved, so a test can still change fields before it calls Save.
        ComPtr<TSRVAgreementElement> v(new TSRVAgreementElement);
        v->SetAccountBook(book.get());
        v->Reset();
        // Each call takes the next number, so settlements made in one test differ: the first is
        // 2026-08-03-1, the second 2026-08-03-2.
        v->SetField(QStringLiteral("SN"), QStringLiteral("2026-08-03-%1").arg(++numbers));
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 8, 3));
        // The apostrophe is deliberate test data: unless it is quoted properly it ends the SQL
        // string early and the save fails.
        v->SetField(QStringLiteral("Comments"), QStringLiteral("换油 O'Brien"));
        v->SetField(QStringLiteral("Status"), status);
        v->SetField(QStringLiteral("Host_IID"), host->id.toString());
        v->SetField(QStringLiteral("Cust_IID"), cust.toString());
        v->SetField(QStringLiteral("Cust_Linkman_Name"), QStringLiteral("王五"));
        v->SetField(QStringLiteral("Cust_Linkman_Phone"), QStringLiteral("139"));
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("老李"));
        v->SetField(QStringLiteral("RepairDesc"), QStringLiteral("更换滤芯"));
        v->SetField(QStringLiteral("HoursFee"), cur("80"));
        v->SetField(QStringLiteral("CatalogIID"), repair::kGeneral.toString());
        if (parts.isEmpty()) {
            // Without parts only the summary is set; the lines, amounts and counts stay as Reset
            // left them, which SavedColumns checks as empty and zero.
            v->SetField(QStringLiteral("WareSetSummary"), kNoPartsSummary);
            return v;
        }
        QString xml = QStringLiteral("<Wareset>");
        Currency total, quantity;
        for (const auto& [ware, q, p] : parts) {
            xml += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"%3\"/>")
                       .arg(ware.toString(), QLatin1String(q), QLatin1String(p));
            // Amount and quantity are summed apart: 2 at 10.5 and 1 at 3 give a total of 24 and a
            // quantity of 3.
            total += cur(q) * cur(p);
            quantity += cur(q);
        }
        v->SetField(QStringLiteral("WareSetXML"), xml + QStringLiteral("</Wareset>"));
        v->SetField(QStringLiteral("WareSetSummary"), QStringLiteral("滤芯"));
        v->SetField(QStringLiteral("WareAmount"), total);
        v->SetField(QStringLiteral("WareNumber"), quantity);
        // This counts rows, not pieces: the same two parts give 2 here although their quantity is
        // 3.
        v->SetField(QStringLiteral("WaresetLineCnt"), int(parts.size()));
        return v;
    }
    // Loads a stored settlement into a new element, so that a check sees what reached the database
    // and not what the saving element still holds in memory. The id has to be set before
    // Synchronize, which reads the row by it.
    ComPtr<TSRVAgreementElement> read(const TGUID& id)
    {
        ComPtr<TSRVAgreementElement> v(new TSRVAgreementElement);
        v->SetID(id);
        v->SetAccountBook(book.get());
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        return v;
    }
    Variant value(const QString& column, const TGUID& id)
    {
        return conn->QueryValue("select " + column + " From V_SRVAgreement where IID=" + conn->GuidToSQL(id));
    }
    int status(const TGUID& id) { return value(QStringLiteral("Status"), id).toInt(); }
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }

    Registrations registrations;
    ComPtr<TTestHost> host;
    // Just an id: no customer is stored under it here, and the contact's name and phone are set on
    // the settlement itself.
    TGUID cust = TGUID::create();
    int numbers = 0;
};

ZELVO_ON_BOTH_ENGINES(SRVAgreement);

}  // namespace

// Each command from each status: what it answers and the status it leaves.
// No stock rows are written whatever the status.
TEST_P(SRVAgreement, StatusCommands)
{
    const TGUID a = addWare("A-1");
    enum Command { Post, Recheck, UnCheck, Invalidate, Delete, Edit };
    // One row per attempt: the status to start from, the command, its answer and the status found
    // afterwards. A refused command must leave the status as it was. The answer is compared only
    // as zero or not zero, so the 1 stands for any refusal.
    const struct {
        const char* what;
        int from;
        Command command;
        int result;
        int status;  // -100: the row is gone
    } cases[] = {
        {"post a draft", kVoucherDraft, Post, 0, kVoucherPosted},
        {"void a draft", kVoucherDraft, Invalidate, 0, kVoucherVoidDraft},
        {"delete a draft", kVoucherDraft, Delete, 0, -100},
        {"recheck a draft", kVoucherDraft, Recheck, 1, kVoucherDraft},
        {"recheck a posted settlement", kVoucherPosted, Recheck, 0, kVoucherRechecked},
        {"void a posted settlement", kVoucherPosted, Invalidate, 0, kVoucherVoidPosted},
        {"post a posted settlement again", kVoucherPosted, Post, 1, kVoucherPosted},
        {"delete a posted settlement", kVoucherPosted, Delete, 1, kVoucherPosted},
        {"undo the recheck of a posted one", kVoucherPosted, UnCheck, 1, kVoucherPosted},
        {"undo a recheck", kVoucherRechecked, UnCheck, 0, kVoucherPosted},
        {"void a rechecked settlement", kVoucherRechecked, Invalidate, 1, kVoucherRechecked},
        {"recheck a rechecked settlement", kVoucherRechecked, Recheck, 1, kVoucherRechecked},
        {"void a voided draft", kVoucherVoidDraft, Invalidate, 1, kVoucherVoidDraft},
        {"post a voided draft", kVoucherVoidDraft, Post, 1, kVoucherVoidDraft},
        {"delete a voided draft", kVoucherVoidDraft, Delete, 0, -100},
        {"recheck a voided settlement", kVoucherVoidPosted, Recheck, 1, kVoucherVoidPosted},
        {"delete a voided settlement", kVoucherVoidPosted, Delete, 1, kVoucherVoidPosted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only drafts and posted settlements are saved directly. A rechecked or voided posted one
        // starts as posted, a voided draft starts as a draft, and the commands below take them the
        // rest of the way.
        const bool posted = c.from >= kVoucherPosted || c.from == kVoucherVoidPosted;
        ComPtr<TSRVAgreementElement> v = fresh(posted ? kVoucherPosted : kVoucherDraft, {{a, "2", "5"}});
        ASSERT_EQ(v->SqlOp()->Save(true), 0);
        if (c.from == kVoucherRechecked) { ASSERT_EQ(v->SqlOp()->Recheck(true), 0); }
        // Invalidate leads to two different statuses depending on where it starts: a draft becomes
        // kVoucherVoidDraft, a posted settlement kVoucherVoidPosted.
        if (c.from == kVoucherVoidDraft || c.from == kVoucherVoidPosted) { ASSERT_EQ(v->SqlOp()->Invalidate(true), 0); }
        // Stops here if the preparation did not reach the starting status, since the result of the
        // command would then say nothing about the case.
        ASSERT_EQ(status(v->GetID()), c.from);
        // The command runs on an element read back from the database, so it acts on the stored
        // status and not on what v remembers from its own commands.
        ComPtr<TSRVAgreementElement> r = read(v->GetID());
        TSQLVoucherOP* op = r->SqlOp();
        // Starts as a non-zero value, so a case in which no command runs counts as refused, not as
        // done.
        int result = -1;
        switch (c.command) {
        case Post: result = op->Post(true); break;
        case Recheck: result = op->Recheck(true); break;
        case UnCheck: result = op->UnCheck(true); break;
        case Invalidate: result = op->Invalidate(true); break;
        case Delete: result = op->Delete(true); break;
        case Edit: break;
        }
        EXPECT_EQ(result == 0, c.result == 0) << result;
        // A deleted row has no status left to read, so its absence is checked by counting.
        if (c.status == -100) {
            EXPECT_EQ(count("select Count(1) From V_SRVAgreement where IID=" + conn->GuidToSQL(v->GetID())), 0);
        } else {
            EXPECT_EQ(status(v->GetID()), c.status);
        }
        // The settlement carries a part, 2 at 5, so a posting that booked goods out would leave a
        // row here.
        EXPECT_EQ(count("select Count(1) From RWareOut where VIID=" + conn->GuidToSQL(v->GetID())), 0);
    }
    // The masks as the list rows and menus read them.
    const std::pair<int, int> masks[] = {{-1, 71}, {0, 10}, {1, 16}, {-2, 64}, {-5, 0}, {-6, 0}, {-3, 0}, {7, 0}};
    // The status is passed as an argument, so one draft serves for all the masks and its own
    // status plays no part. A status without commands, such as 7, gives 0.
    ComPtr<TSRVAgreementElement> v = fresh(kVoucherDraft);
    for (const auto& [s, mask] : masks) EXPECT_EQ(v->GetStatusOperations(s), mask) << s;
}

// Insert and update write the fee and the parts total into the
// before-discount columns too; values read back from them are not used.
TEST_P(SRVAgreement, SavedColumns)
{
    const TGUID a = addWare("A-1"), b = addWare("B-2");
    // The parts come to 2 x 10.5 + 1 x 3 = 24, the figure expected below both as the total and as
    // the total before discount.
    ComPtr<TSRVAgreementElement> v = fresh(kVoucherDraft, {{a, "2", "10.5"}, {b, "1", "3"}});
    // Longer than what is kept: the save cuts the summary to 100 characters without failing.
    v->SetField(QStringLiteral("WareSetSummary"), QString(120, QLatin1Char('x')));
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    const TGUID id = v->GetID();
    // The view's value goes through Currency before it is compared, so the check is made on money
    // values and not on raw doubles.
    EXPECT_EQ(Currency::fromDouble(value(QStringLiteral("HoursFeeBeforeDiscount"), id).toDouble()), cur("80"));
    EXPECT_EQ(Currency::fromDouble(value(QStringLiteral("WareAmountbeforeDiscount"), id).toDouble()), cur("24"));
    EXPECT_EQ(value(QStringLiteral("WareSetSummary"), id).toString().size(), 100);
    EXPECT_TRUE(value(QStringLiteral("PeriodIID"), id).isNull());

    // Plants wrong values behind the element's back. If reading took them over, the Post below
    // would write 1 and 2 back, where 95.5 and 24 are expected.
    ASSERT_EQ(conn->Execute("update V_SRVAgreement set HoursFeeBeforeDiscount=1, WareAmountbeforeDiscount=2 where IID=" +
                            conn->GuidToSQL(id)),
              S_OK);
    ComPtr<TSRVAgreementElement> r = read(id);
    EXPECT_EQ(r->Guid("Host_IID"), host->id);
    EXPECT_EQ(r->Guid("Cust_IID"), cust);
    EXPECT_EQ(r->Text("Cust_Linkman_Name"), QStringLiteral("王五"));
    EXPECT_EQ(r->Text("RepairDesc"), QStringLiteral("更换滤芯"));
    EXPECT_EQ(r->Money("WareNumber"), cur("3"));
    EXPECT_EQ(r->Field(QStringLiteral("WaresetLineCnt")).toInt(), 2);
    r->SetField(QStringLiteral("HoursFee"), cur("95.5"));
    // Posting also saves fields changed since the read: the new fee reaches both its own column
    // and the one before discount.
    ASSERT_EQ(r->SqlOp()->Post(true), 0);
    EXPECT_EQ(Currency::fromDouble(value(QStringLiteral("HoursFeeBeforeDiscount"), id).toDouble()), cur("95.5"));
    // The parts were not touched, yet the planted 2 is overwritten with 24, because the column is
    // written from WareAmount on each save.
    EXPECT_EQ(Currency::fromDouble(value(QStringLiteral("WareAmountbeforeDiscount"), id).toDouble()), cur("24"));

    // Without parts: empty lines, the no-parts summary, zeros.
    ComPtr<TSRVAgreementElement> none = fresh(kVoucherPosted);
    ASSERT_EQ(none->SqlOp()->Save(true), 0);
    EXPECT_TRUE(value(QStringLiteral("WareSetXML"), none->GetID()).toString().isEmpty());
    EXPECT_EQ(value(QStringLiteral("WareSetSummary"), none->GetID()).toString(), kNoPartsSummary);
    EXPECT_EQ(value(QStringLiteral("WaresetLineCnt"), none->GetID()).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("WareAmount"), none->GetID()).toDouble(), 0.0);
}

// Numbers count the day's settlements in every status; categories read
// back by caption, an unknown one as a general repair.
TEST_P(SRVAgreement, NumbersAndCategories)
{
    // Numbers follow the book's business date, so the expected prefix is built from it and not
    // from the system clock.
    const TDateTime day = DateOf(book->GetBusinessDate());
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    // Month and day are padded to two digits, the year is not: 3 August 2026 gives 2026-08-03.
    const QString prefix = QStringLiteral("%1-%2-%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
    const int statuses[] = {kVoucherDraft, kVoucherPosted, kVoucherVoidDraft};
    for (int i = 0; i < 3; ++i) {
        // A voided draft cannot come straight from Save here; it is saved as a draft and voided
        // after it has its number.
        ComPtr<TSRVAgreementElement> v = fresh(statuses[i] == kVoucherVoidDraft ? kVoucherDraft : statuses[i]);
        // Replaces the number from fresh(), whose fixed 2026-08-03 would not belong to the
        // business day being counted.
        v->SetField(QStringLiteral("SN"), QStringLiteral("%1-%2").arg(prefix).arg(i + 1));
        ASSERT_EQ(v->SqlOp()->Save(true), 0);
        if (statuses[i] == kVoucherVoidDraft) { ASSERT_EQ(v->SqlOp()->Invalidate(true), 0); }
    }
    QString sn;
    ComPtr<TSRVAgreementElement> next = fresh(kVoucherDraft);
    // Three are stored, so the next is 4. The voided draft counts too, which keeps its number from
    // being given out again; next itself is not saved and does not count.
    ASSERT_EQ(next->NewSN(sn), S_OK);
    EXPECT_EQ(sn, prefix + QStringLiteral("-4"));

    const std::pair<TGUID, const char*> categories[] = {{repair::kGeneral, "一般维修"},
                                                        {repair::kInspection, "点检"},
                                                        {repair::kWarranty, "三包维修"},
                                                        {TGUID::create(), "一般维修"},
                                                        {TGUID(), "一般维修"}};
    // The last two rows are an id no category has and an empty id; both fall back to the general
    // repair instead of an empty caption.
    for (const auto& [id, caption] : categories) {
        next->SetField(QStringLiteral("CatalogIID"), id.toString());
        EXPECT_EQ(next->GetCatalogName(), QString::fromUtf8(caption));
        EXPECT_EQ(next->GetOwnColumnValue(1).toString(), QString::fromUtf8(caption));
    }
}

// Continuing with a new settlement keeps host, customer, contact,
// technician, description, fee and category; empties the parts; numbers and
// dates by the hold options.
TEST_P(SRVAgreement, ResetForNewKeepsWhatTheHoldOptionsSay)
{
    // Saved with a part, so that the emptied parts and the zero total checked at the end show a
    // change and not a value that was never set.
    ComPtr<TSRVAgreementElement> v = fresh(kVoucherPosted, {{addWare("A-1"), "1", "2"}});
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    ASSERT_EQ(v->GetHoldCount(), 6);
    // Bit 0 of the mask keeps the number and bit 1 the date; 0x3F sets all six hold options. The
    // fields checked below without a flag are kept or emptied the same way under each mask.
    for (const auto& [mask, number, date] : {std::tuple{0u, false, false}, std::tuple{1u, true, false},
                                            std::tuple{2u, false, true}, std::tuple{0x3Fu, true, true}}) {
        SCOPED_TRACE(mask);
        ComPtr<TSRVAgreementElement> next = read(v->GetID());
        next->ResetForNew(mask);
        // The flags in the tuple say what is kept, so the number must be empty exactly when its
        // flag is false.
        EXPECT_EQ(next->GetSN().isEmpty(), !number);
        EXPECT_EQ(next->GetVrDate() == EncodeDate(2026, 8, 3), date);
        EXPECT_EQ(next->Guid("Host_IID"), host->id);
        EXPECT_EQ(next->Guid("Cust_IID"), cust);
        EXPECT_EQ(next->Text("EmployeeName"), QStringLiteral("老李"));
        EXPECT_EQ(next->Money("HoursFee"), cur("80"));
        EXPECT_EQ(next->Guid("CatalogIID"), repair::kGeneral);
        EXPECT_TRUE(next->Text("WareSetXML").isEmpty());
        EXPECT_EQ(next->Money("WareAmount"), Currency());
    }
}

// The folders: drafts, the date folders and all with their fixed paths;
// all lists the live statuses only, the host search every status.
TEST_P(SRVAgreement, Lists)
{
    const TDateTime today = DateOf(book->GetBusinessDate());
    // Writes the row by SQL, without an element, so that any status can be stored, including those
    // the commands in these tests do not lead to. All rows carry the business date.
    auto stored = [&](int st, const TGUID& of) {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_SRVAgreement(IID,Status,SN,VrDate,Host_IID) values "
                                                      "(%s,%d,%s,%s,%s);"),
                                       {conn->GuidToSQL(id), st, conn->StrToSQL(QStringLiteral("S%1").arg(st)),
                                        conn->DateTimeToSQL(today), conn->GuidToSQL(of)})),
                  S_OK);
        return id;
    };
    QMap<int, TGUID> byStatus;
    // One row in each status for the same host. The extra row for another host is what tells the
    // host search apart from the folders, which do not look at the host.
    for (int st : {-1, 0, 1, -2, -3, -4, -5, -6}) byStatus[st] = stored(st, host->id);
    const TGUID otherHost = stored(0, TGUID::create());

    ComPtr<TSRVAgreementManager> manager(new TSRVAgreementManager);
    // The manager needs the book before it builds its folders.
    manager->SetAccountBook(book.get());
    ASSERT_EQ(manager->BuildCollections(), 0);
    ComPtr<IInterfaceList> items = manager->GetItems();
    ASSERT_EQ(items->Count(), 6);
    const char* captions[] = {"所有维修结算草稿", "本周维修结算单", "本月维修结算单", "上月维修结算单", "本年维修结算单", "所有维修结算单"};
    // In the same order as the captions. Each folder's href is built from its id, so a changed id
    // or a changed order shows up as a different path.
    const char* ids[] = {"82A49161-6C6A-47FE-82E4-571C5A40CD8D", "944A27A3-2CA1-496D-9ACC-17C13FA7ECD5",
                         "F6713997-35CB-450B-A20D-6274EBC80225", "5A704543-2464-4DDC-97FE-60E3B40AB3BE",
                         "C31F9A33-2B14-4685-953E-94F93A543DD1", "B725B107-6489-41CE-BDED-604ED0F9ADF4"};
    // Synchronize has to run first, as it fills the list that GetItems hands out. The result is a
    // set, so neither the order of the rows nor a repeated one is noticed.
    auto rows = [](IInterface* list) {
        query<ISynchronizationAble>(list)->Synchronize(0, nullptr);
        QSet<TGUID> found;
        ComPtr<IInterfaceList> r = query<ICollection>(list)->GetItems();
        for (int i = 0; i < r->Count(); ++i) found << query<IUniqueObject>(r->Get(i))->GetID();
        return found;
    };
    // Statuses -1, -2, -5 and -6 are left out here: such rows are stored but must not appear in
    // the folders that list live settlements.
    const QSet<TGUID> live{byStatus[0], byStatus[1], byStatus[-3], byStatus[-4], otherHost};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(captions[i]);
        ComPtr<IElement> e = query<IElement>(items->Get(i));
        EXPECT_EQ(e->GetCaption(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(query<IHrefElement>(e)->GetHref(),
                  QStringLiteral("{6C3F81C0-E8A8-4AD5-AE27-3FB6E86AD046}.folders[{%1}]").arg(QLatin1String(ids[i])));
        const QSet<TGUID> found = rows(items->Get(i).get());
        // Folder 0 holds the drafts alone. Folder 3 is last month and stays empty because the rows
        // are dated today; the week, month and year folders all include today and so match the
        // full list.
        if (i == 0) { EXPECT_EQ(found, QSet<TGUID>{byStatus[-1]}); }
        else if (i == 3) { EXPECT_TRUE(found.isEmpty()); }
        else { EXPECT_EQ(found, live); }
    }
    QSet<TGUID> every;
    for (const TGUID& id : byStatus) every << id;
    // The casts choose one interface through which the collection becomes the plain IInterface
    // that rows() takes. The pointer returned by SearchByHost is a temporary and lives until the
    // end of this statement, which is long enough for the call.
    EXPECT_EQ(rows(static_cast<ISqlCollection*>(static_cast<TDBVoucherCollection*>(manager->SearchByHost(host->id).get()))), every);

    // The list row shows the host, the customer's contact and the totals.
    ComPtr<TSRVAgreementElement> v = fresh(kVoucherPosted, {{addWare("A-1"), "2", "5"}});
    EXPECT_EQ(v->GetOwnColumnCount(), 20);
    EXPECT_EQ(v->GetOwnColumnValue(3).toString(), QStringLiteral("SN-77"));
    EXPECT_EQ(v->GetOwnColumnValue(4).toString(), QStringLiteral("SN-77"));
    EXPECT_EQ(v->GetOwnColumnValue(7).toString(), QStringLiteral("标准"));
    // The grand total is the fee plus the parts: 80 + 2 x 5 = 90.
    EXPECT_EQ(v->GetOwnColumnValue(16).toCurrency(), cur("90"));
    // The space at the end belongs to the caption, and the comparison is exact.
    EXPECT_EQ(v->GetOwnColumnCaption(15), QStringLiteral("配件金额 "));
    EXPECT_EQ(v->GetHostColumnValue(6).toString(), QStringLiteral("王五"));
    EXPECT_EQ(v->GetHostColumnValue(9).toString(), QStringLiteral("维修结算单"));
    // Columns 3 and 4 are filled from the host, so with an empty host id the column has to come
    // back empty and not fail.
    v->SetField(QStringLiteral("Host_IID"), TGUID().toString());
    EXPECT_TRUE(v->GetOwnColumnValue(3).toString().isEmpty());
}

// The page shows every value escaped.
TEST_P(SRVAgreement, ThePageIsEscaped)
{
    ComPtr<TSRVAgreementElement> v = fresh(kVoucherDraft, {{addWare("A-1"), "2", "5"}});
    // Each text carries characters that mean something in HTML, so a value put on the page as it
    // stands would show up as a tag.
    v->SetField(QStringLiteral("SN"), QStringLiteral("<b>S-1</b>"));
    v->SetField(QStringLiteral("Comments"), QStringLiteral("<script>x()</script>"));
    v->SetField(QStringLiteral("RepairDesc"), QStringLiteral("a&b"));
    v->SetField(QStringLiteral("Cust_Linkman_Name"), QStringLiteral("<i>王</i>"));
    v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("\"李\""));
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    // The page is made from the stored settlement, so the texts have been through the database
    // first. Escaping them twice would also fail the exact matches below.
    const QString page = read(v->GetID())->GetPageData().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;S-1&lt;/b&gt;"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<i>")));
    EXPECT_TRUE(page.contains(QStringLiteral("a&amp;b")));
    EXPECT_TRUE(page.contains(QStringLiteral("(139)")));
    EXPECT_TRUE(page.contains(QStringLiteral("一般维修")));
    EXPECT_TRUE(page.contains(QStringLiteral("A-1")));
    // Labour 80 and parts 2 x 5: the parts and the grand total beside the fee.
    EXPECT_TRUE(page.contains(QStringLiteral("<td>配件金额</td><td>%1</td><td>合计金额</td><td>%2</td>")
                                  .arg(FormatMoneyTenThousands(cur("10")), FormatMoneyTenThousands(cur("90")))))
        << qPrintable(page);
}

// The print options: defaults, stored per user under the row the inbound
// voucher and the dispatch share, and read back by a new element; a font
// index out of range prints at 11 points.
TEST_P(SRVAgreement, PrintOptionsAreKeptPerUser)
{
    // Nothing has been stored for this user yet, so this element shows the built-in defaults.
    ComPtr<TSRVAgreementElement> v = fresh(kVoucherDraft);
    TSettlementPrintLayer& layer = v->PrintLayer();
    EXPECT_TRUE(layer.PrintCaption.isEmpty());
    EXPECT_EQ(layer.GrideFontSize, 2);
    EXPECT_TRUE(layer.bPrintComments && layer.bPrintSumPerPage && layer.bPrintFoot);
    // The angle brackets and the space have to survive being written into an XML attribute and
    // read back.
    layer.PrintCaption = QStringLiteral("修理 <单>");
    layer.GrideFontSize = 4;
    layer.bPrintFoot = false;
    ASSERT_EQ(v->SavePrintLayer(), 0);
    // The row's name is the user's id, a backslash and In, which is how each user gets options of
    // their own.
    const QString name = user->id.toString() + QStringLiteral("\\In");
    ComPtr<IVarField> row = book->GetVarFieldByName(name, false);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->GetXmlValue().contains(QStringLiteral("TSRVAgreementElement_PrintLayer")));

    // No load is called here: an element set up through fresh() already has the stored options.
    ComPtr<TSRVAgreementElement> other = fresh(kVoucherDraft);
    EXPECT_EQ(other->PrintLayer().PrintCaption, QStringLiteral("修理 <单>"));
    EXPECT_EQ(other->PrintLayer().GrideFontSize, 4);
    EXPECT_FALSE(other->PrintLayer().bPrintFoot);
    EXPECT_TRUE(other->PrintLayer().bPrintComments);
    EXPECT_EQ(other->GetPrintTitle(), QStringLiteral("修理 <单>"));

    // Another kind's row of the same name: missing attributes keep the defaults.
    ASSERT_EQ(row->SetXmlValue(QStringLiteral("<InStoreRoom_PrintLayer GrideFontSize=\"7\" bPrintComments=\"false\"/>")), S_OK);
    // The reader accepts the other root name. The foot is printed again although false was saved
    // earlier: a missing attribute takes the default, not the value stored before it. The missing
    // caption likewise brings back the default title.
    ComPtr<TSRVAgreementElement> third = fresh(kVoucherDraft);
    EXPECT_EQ(third->PrintLayer().GrideFontSize, 7);
    // The index 7 is kept as it was stored; only the conversion to points replaces it, with 11.
    EXPECT_EQ(TSRVAgreementElement::FontPoints(7), 11);
    EXPECT_FALSE(third->PrintLayer().bPrintComments);
    EXPECT_TRUE(third->PrintLayer().bPrintFoot);
    EXPECT_TRUE(third->GetPrintTitle().endsWith(QStringLiteral("维修结算单")));
    // A value that does not parse leaves the defaults.
    ASSERT_EQ(row->SetXmlValue(QStringLiteral("<broken")), S_OK);
    EXPECT_EQ(fresh(kVoucherDraft)->PrintLayer().GrideFontSize, 2);
}

// The options frame: what it shows, what it stores (an own title left empty
// stores the default title), and its button keeps them as the default.
TEST_P(SRVAgreement, ThePrintOptionsFrame)
{
    ComPtr<TSRVAgreementElement> v = fresh(kVoucherDraft);
    // Both values differ from the defaults, so the frame can only show them if it was filled from
    // this element.
    v->PrintLayer().PrintCaption = QStringLiteral("自修单");
    v->PrintLayer().bPrintSumPerPage = false;
    ComPtr<ISynchronizationAble> layer;
    ASSERT_TRUE(v->GetPrintLayer(layer));
    // Asking twice must give the same frame; a new one each time would lose what the user has
    // entered.
    ASSERT_EQ(v->GetPrintLayerFrame(), v->GetPrintLayerFrame());
    auto* frame = dynamic_cast<TFrmGoodsPrintLayer*>(v->GetPrintLayerFrame());
    ASSERT_TRUE(frame);
    // Direction 0 copies the options from the element into the frame's controls.
    ASSERT_EQ(layer->Synchronize(0, nullptr), 0);
    // The box is not stored by itself: it is ticked because the element has a caption of its own.
    EXPECT_TRUE(frame->EIsCustCaption->isChecked());
    EXPECT_EQ(frame->EPrintCaption->text(), QStringLiteral("自修单"));
    EXPECT_FALSE(frame->EbPrintSumPerPage->isChecked());
    // The button ids in the group are the font indexes, and 2 is the default.
    EXPECT_TRUE(frame->EGridFontSize->button(2)->isChecked());

    frame->EPrintCaption->clear();
    // click() behaves like the user's click, and the sample text changes size at once, while the
    // element keeps its old index until the options are stored.
    frame->EGridFontSize->button(0)->click();
    EXPECT_EQ(frame->StaticText1->font().pointSize(), 13);
    frame->EbPrintFoot->setChecked(false);
    EXPECT_EQ(layer->Synchronize(7, nullptr), 1);
    EXPECT_EQ(v->PrintLayer().GrideFontSize, 2) << "an unknown direction changes nothing";
    // The button does two steps: it takes the controls over into the element and saves them for
    // the user, which is why the new element below starts with them.
    frame->SpeedButton1->click();
    // The own-title box is still ticked but its text was cleared, so an empty caption is stored
    // and printing falls back to the default title.
    EXPECT_TRUE(v->PrintLayer().PrintCaption.isEmpty());
    EXPECT_EQ(v->PrintLayer().GrideFontSize, 0);
    EXPECT_FALSE(v->PrintLayer().bPrintFoot);
    ComPtr<TSRVAgreementElement> other = fresh(kVoucherDraft);
    EXPECT_EQ(other->PrintLayer().GrideFontSize, 0);
    EXPECT_FALSE(other->PrintLayer().bPrintFoot);
    EXPECT_TRUE(other->GetPrintTitle().endsWith(QStringLiteral("维修结算单")));
}

namespace {

// The inbound voucher and the settlement keep their options in one stored
// value; each reads what the other saved (the inbound one writes "True" and
// "False"), and the settlement's page menu offers no spreadsheet export of
// the goods layout, only its own commands.
TEST_P(SRVAgreement, OptionsTheInboundVoucherSavedAreReadAsSaved)
{
    ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
    in->SetAccountBook(book.get());
    in->Reset();
    // A reference to the element's own options, so the assignments below are what SavePrintLayer
    // stores.
    TGoodsPrintOptions& saved = in->PrintOptions();
    saved.PrintCaption = QStringLiteral("入库");
    // The size and the per-page sum differ from the defaults 2 and true, so they show that the
    // stored row was really read.
    saved.GrideFontSize = 1;
    saved.bPrintComments = true;
    saved.bPrintSumPerPage = false;
    saved.bPrintFoot = true;
    ASSERT_EQ(in->SavePrintLayer(), 0);
    in->SetAccountBook(nullptr);

    ComPtr<TSRVAgreementElement> v = fresh(kVoucherDraft);
    const TSettlementPrintLayer& read = v->PrintLayer();
    EXPECT_EQ(read.PrintCaption, QStringLiteral("入库"));
    EXPECT_EQ(read.GrideFontSize, 1);
    // True and false are both checked because of the capital letters: comparing with a lower-case
    // true would lose this one, comparing with a lower-case false would turn the per-page sum back
    // on.
    EXPECT_TRUE(read.bPrintComments);
    EXPECT_FALSE(read.bPrintSumPerPage);
    EXPECT_TRUE(read.bPrintFoot);

    TMenuItemDynArray items;
    v->GetMenuItems(items, IHtmlAble::IID, {});
    QStringList captions;
    for (const TMenuItem& i : items) captions << i.Caption;
    // The list is searched for whole captions, including the shortcut mark and the dots, so a
    // reworded command has to be changed here too.
    EXPECT_TRUE(captions.contains(QStringLiteral("生成出库单(&B)...")));
    EXPECT_FALSE(captions.contains(QStringLiteral("保存为Excel Xml电子表格(&S)")));
}

}  // namespace

}  // namespace SRVAgreementTestFile
