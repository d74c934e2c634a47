// Repair dispatches on both engines: saved posted and read back (vehicle and
// mileage are not kept), what each status allows and offers in its menu,
// numbers unique over every status, the lists, the page, and the settlement
// hand-over writing the reply and flow rows with the settlement's save.

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "ServiceFixture.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "product/VoucherFlow.h"
#include "vouchers/goods/GoodsVoucherPrint.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace AssignmentTestFile {

namespace {

// Takes the dispatch voucher through saving, status changes, numbering, lists, its page, the
// settlement hand-over and printing, on a book set up by ServiceBook. A test saves a dispatch for
// the machine of card M-1, then mostly judges the outcome by SQL or through a second object read
// from the book, so values left in the first object cannot hide a failed write. Status changes
// made on an object with SetStatus stay in memory, while Recheck, UnCheck and Invalidate reach the
// row. The settlement generator is registered outside the fixture, so it has to be cleared after
// each test.
class Assignments : public ServiceBook {
protected:
    void SetUp() override
    {
        ServiceBook::SetUp();
        // A skip or fatal failure in the base SetUp only ends that function, so it is checked here
        // before the card is saved into a book that may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        host = savedCard(QStringLiteral("M-1"))->GetHostIID();
    }
    void TearDown() override
    {
        // The generator of the settlement test captures that test's locals by reference. They are
        // gone by now, so the registration must not outlive the test.
        RegisterSettlementGenerator(nullptr);
        ServiceBook::TearDown();
    }
    TGUID host;
};

// Two round trips: the saved dispatch is read into a second object, then that object is edited,
// saved and read again. Every value compared after a save has therefore been through the table.
TEST_P(Assignments, SavedPostedAndReadBack)
{
    TAssignmentElement* d = savedDispatch(host, QStringLiteral("2026-01-01-1"));
    // Status 0 is the posted state, the one column 1 below shows as 派工.
    EXPECT_EQ(value(QStringLiteral("select Status from V_Assignment where IID=%s"), d->GetID()).toInt(), 0);
    ComPtr<TAdVAssignmentElement> back = readDispatch(d->GetID());
    EXPECT_EQ(back->GetHostIID(), host);
    EXPECT_EQ(back->Text("EmployeeName"), QStringLiteral("赵师傅"));
    EXPECT_EQ(back->Field(QStringLiteral("UsedHours")).toInt(), 1200);
    EXPECT_EQ(back->GetCatalogCaption(), QStringLiteral("三包维修"));
    // What the clerk typed for the vehicle and the mileage is stored.
    EXPECT_EQ(back->GetVehicle(), QStringLiteral("浙A-1"));
    EXPECT_EQ(back->GetMileage(), 35);
    EXPECT_EQ(value(QStringLiteral("select Vehicle from V_Assignment where IID=%s"), d->GetID()).toString(),
              QStringLiteral("浙A-1"));
    EXPECT_EQ(back->GetVehicles(), QStringList{QStringLiteral("浙A-1")});
    struct Col { int n; const char* caption; QString value; };
    // Values are compared as text, so the stored mileage 35 must read "35". The customer keeps its
    // raw angle brackets here, since escaping belongs to the page and not to the list columns.
    for (const Col& c : {Col{0, "单号", QStringLiteral("2026-01-01-1")}, Col{1, "工单状态", QStringLiteral("派工")},
                         Col{2, "派工类型", QStringLiteral("三包维修")}, Col{5, "维修里程", QStringLiteral("35")},
                         Col{6, "维修车辆", QStringLiteral("浙A-1")}, Col{7, "主机型号", QStringLiteral("PC200")},
                         Col{8, "主机号", QStringLiteral("M-1")}, Col{9, "配置", QStringLiteral("加长臂")},
                         Col{12, "保修单号", QStringLiteral("HG-1")}, Col{13, "客户", QStringLiteral("<大地> 工程")},
                         Col{16, "使用小时", QStringLiteral("1200")}, Col{17, "故障描述", QStringLiteral("液压泵漏油")}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(back->GetColumnCaption(c.n), QString::fromUtf8(c.caption));
        EXPECT_EQ(back->GetColumnValue(c.n).toString(), c.value);
    }
    EXPECT_EQ(back->GetColumnFlags(18), kServiceDateCell);
    // Repair kinds: an unknown GUID reads as general repair.
    for (auto [id, caption] : {std::pair{kRepairGeneral, "一般维修"}, std::pair{kRepairInspection, "点检"},
                               std::pair{TGUID::create(), "一般维修"}, std::pair{TGUID(), "一般维修"}})
        EXPECT_EQ(RepairKindCaption(id), QString::fromUtf8(caption));

    // Edited while posted: every column rewritten, status kept.
    back->SetField(QStringLiteral("UseAddess"), QStringLiteral("厂内"));
    back->SetField(QStringLiteral("Vehicle"), QStringLiteral("京A12345"));
    back->SetField(QStringLiteral("Mileage"), 123456);
    // Saving an object that was read back must update the row it came from: the reads below use
    // the first object's ID and must find the new values.
    ASSERT_EQ(back->SqlOp()->Save(true), S_OK);
    EXPECT_EQ(readDispatch(d->GetID())->Text("UseAddess"), QStringLiteral("厂内"));
    EXPECT_EQ(readDispatch(d->GetID())->GetVehicle(), QStringLiteral("京A12345"));
    EXPECT_EQ(readDispatch(d->GetID())->GetMileage(), 123456);
    EXPECT_EQ(value(QStringLiteral("select Status from V_Assignment where IID=%s"), d->GetID()).toInt(), 0);
}

// The status argument of GetStatusOperations and the object's own status are separate inputs: the
// first decides the mask, the second the menu. The later part runs the real commands, whose
// results are read from the row: 0 to 1 and back, 0 to -5, and -1 to -2.
TEST_P(Assignments, StatusesMenusAndCommands)
{
    TAssignmentElement* d = savedDispatch(host, QStringLiteral("D-1"));
    ComPtr<TAdVAssignmentElement> r = readDispatch(d->GetID());
    struct Case { int status; uint8_t mask; bool live; };
    // The live flag is true for 0 and 1 only, the two statuses in which the dispatch's follow-up
    // commands are enabled.
    for (const Case& c : {Case{-1, 0x43, false}, Case{0, 0x0B, true}, Case{1, 0x10, true}, Case{-2, 0x40, false},
                          Case{-5, 0, false}, Case{-6, 0, false}, Case{-3, 0, false}}) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(r->GetStatusOperations(c.status), c.mask);
        // Only the object in memory changes; the row stays at 0, which the commands further down
        // rely on.
        r->SetStatus(c.status);
        TMenuItemDynArray items;
        // Building the menu only needs a generator to be registered. Its result of 1 plays no part
        // here.
        RegisterSettlementGenerator([](ISqlAccountBookElement*, const TSettlementSeed&) { return 1; });
        ASSERT_EQ(r->GetMenuItems(items, IPriorityListItem::IID, nullptr), 0);
        // Fatal on purpose, because the checks below index back to n - 5, which would be negative
        // with fewer than five items. Counting from the end leaves room for other commands in
        // front.
        ASSERT_GE(items.size(), 5);
        const int n = int(items.size());
        EXPECT_EQ(items[n - 5].Caption, QStringLiteral("-"));
        EXPECT_EQ(items[n - 4].Caption, QStringLiteral("报销费用核定(&D)..."));
        EXPECT_EQ(items[n - 3].Caption, QStringLiteral("客户回访记录(&V)..."));
        EXPECT_EQ(items[n - 1].Caption, QStringLiteral("生成维修结算单(&B)..."));
        for (int i : {n - 4, n - 3, n - 1}) EXPECT_EQ(items[i].Enabled, c.live);
    }
    // Without a settlement kind in the program the command is not offered.
    RegisterSettlementGenerator(nullptr);
    // The loop ended on status -3, where the command is disabled anyway. Back at 0, only the
    // missing generator can explain the disabled item.
    r->SetStatus(0);
    TMenuItemDynArray items;
    r->GetMenuItems(items, IPriorityListItem::IID, nullptr);
    EXPECT_FALSE(items.last().Enabled);

    // Read again to drop the status set in memory, so that Recheck starts from the stored 0.
    r = readDispatch(d->GetID());
    ASSERT_EQ(r->SqlOp()->Recheck(true), S_OK);
    EXPECT_EQ(value(QStringLiteral("select Status from V_Assignment where IID=%s"), d->GetID()).toInt(), 1);
    // Invalidate is tried from the posted state, so the check is taken back first. The expected
    // result is then -5.
    ASSERT_EQ(r->SqlOp()->UnCheck(true), S_OK);
    ASSERT_EQ(r->SqlOp()->Invalidate(true), S_OK);
    EXPECT_EQ(value(QStringLiteral("select Status from V_Assignment where IID=%s"), d->GetID()).toInt(), -5);
    // A voided dispatch that was once posted cannot be deleted, unlike the voided draft below.
    EXPECT_NE(readDispatch(d->GetID())->SqlOp()->Delete(true), S_OK);

    TAssignmentElement* draft = savedDispatch(host, QStringLiteral("D-2"));
    // The helper leaves a dispatch posted, so the draft state is set on the row directly. Voiding
    // from -1 gives -2 rather than -5, and from -2 the row can be deleted.
    setStatus(QStringLiteral("V_Assignment"), draft->GetID(), -1);
    ASSERT_EQ(readDispatch(draft->GetID())->SqlOp()->Invalidate(true), S_OK);
    EXPECT_EQ(value(QStringLiteral("select Status from V_Assignment where IID=%s"), draft->GetID()).toInt(), -2);
    ASSERT_EQ(readDispatch(draft->GetID())->SqlOp()->Delete(true), S_OK);
    EXPECT_EQ(count(QStringLiteral("V_Assignment"), QStringLiteral("SN='D-2'")), 0);
}

TEST_P(Assignments, NumbersAreUniqueOverEveryStatus)
{
    TAssignmentElement* posted = savedDispatch(host, QStringLiteral("2026-05-03-1"));
    TAssignmentElement* voided = savedDispatch(host, QStringLiteral("2026-05-03-2"));
    setStatus(QStringLiteral("V_Assignment"), voided->GetID(), -5);
    TAssignmentElement* draft = savedDispatch(host, QStringLiteral("2026-05-03-3"));
    setStatus(QStringLiteral("V_Assignment"), draft->GetID(), -1);

    // An unsaved dispatch with an ID of its own, so none of the three stored rows can be taken for
    // itself when numbers are looked up.
    ComPtr<TAssignmentElement> fresh(new TAdVAssignmentElement);
    fresh->SetAccountBook(book.get());
    keep(fresh);
    struct Case { const char* sn; bool used; };
    // The last number contains a quote and a condition that is true for every row. If it went into
    // the query as SQL it would match and read as used; the expected false shows it is compared as
    // plain text.
    for (const Case& c : {Case{"2026-05-03-1", true}, Case{"2026-05-03-2", true}, Case{"2026-05-03-3", true},
                          Case{"2026-05-03-4", false}, Case{"2026-05-03-1' or '1'='1", false}}) {
        SCOPED_TRACE(c.sn);
        EXPECT_EQ(fresh->IsSNUsed(QString::fromUtf8(c.sn)), c.used);
    }
    // A dispatch's own number is not "used" by itself.
    EXPECT_FALSE(posted->IsSNUsed(posted->GetSN()));

    // The daily numbers count on over every status.
    QString sn;
    ASSERT_EQ(fresh->NewSN(sn), S_OK);
    int y, m, d;
    DecodeDate(book->GetBusinessDate(), y, m, d);
    // The year is followed by month and day padded to two digits, so May 3 gives 05-03. The suffix
    // 1 holds only while the business date is not 2026-05-03, whose suffixes 1 to 3 are taken
    // above.
    EXPECT_EQ(sn, QStringLiteral("%1-%2-%3-1").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')));
    // Three dispatches are stored, yet the technician they share is listed once.
    EXPECT_EQ(fresh->GetEmployeeNames(), QStringList{QStringLiteral("赵师傅")});
}

// One posted and one voided dispatch tell the lists apart: the list of all dispatches leaves the
// voided one out, while the search and the lookup by machine return both.
TEST_P(Assignments, ListsAndSearch)
{
    TAssignmentElement* a = savedDispatch(host, QStringLiteral("2011-05-03-1"));
    TAssignmentElement* v = savedDispatch(host, QStringLiteral("2011-05-03-2"));
    setStatus(QStringLiteral("V_Assignment"), v->GetID(), -5);
    ComPtr<IInterface> nodeObj = book->ResolvePath(kAssignmentKindIID.toString());
    ComPtr<ICollection> node = query<ICollection>(nodeObj);
    ASSERT_TRUE(node);
    // The node's items are read only after Synchronize has filled it, and the same goes for every
    // list below.
    ASSERT_EQ(query<ISynchronizationAble>(node)->Synchronize(0, nullptr), 0);
    QStringList captions;
    for (int i = 0; i < node->GetItems()->Count(); ++i) captions << query<IElement>(node->GetItems()->Get(i))->GetCaption();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("本周维修派工单"), QStringLiteral("本月维修派工单"),
                                     QStringLiteral("上月维修派工单"), QStringLiteral("本年维修派工单"),
                                     QStringLiteral("所有维修派工单")}));
    // Loads a list and returns its numbers sorted, so the comparisons do not depend on the order
    // in which the list delivers them.
    auto sns = [](const ComPtr<IInterface>& list) {
        EXPECT_EQ(query<ISynchronizationAble>(list)->Synchronize(0, nullptr), 0);
        QStringList out;
        ComPtr<ICollection> c = query<ICollection>(list);
        for (int i = 0; i < c->GetItems()->Count(); ++i) out << query<IVoucherElement>(c->GetItems()->Get(i))->GetSN();
        out.sort();
        return out;
    };
    // Index 4 is the list of all dispatches, the last caption checked above.
    EXPECT_EQ(sns(node->GetItems()->Get(4)), QStringList{a->GetSN()});
    // A listed dispatch opens the stored one: its IID and its commands.
    ComPtr<TDBVoucher> row(dynamic_cast<TDBVoucher*>(
        query<IShortCutElement>(query<ICollection>(node->GetItems()->Get(4))->GetItems()->Get(0))->GetTarget()->Identity()));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetID(), a->GetID());
    // The same mask that status 0 gives in the status test, so a dispatch opened from a list
    // offers what a directly read one does.
    EXPECT_EQ(row->GetOperationMask(), 0x0B);
    EXPECT_TRUE(query<IEditable>(row->Identity()));
    ComPtr<ISrchSqlCollection> search = query<IVoucherManager>(nodeObj)->GetSearchCollection();
    // "05" is only a part of both numbers, as in 2011-05-03-1, so finding them depends on the
    // fuzzy match switched on next.
    search->SetSearchText(QStringLiteral("05"));
    search->SetFuzzyMatch(1);
    EXPECT_EQ(sns(search), (QStringList{a->GetSN(), v->GetSN()}));
    ComPtr<IHostElement> h = query<IHostElement>(book->GetHost(host));
    EXPECT_EQ(sns(query<IByHostSearchAble>(nodeObj)->SearchByHost(h.get())), (QStringList{a->GetSN(), v->GetSN()}));
}

TEST_P(Assignments, PageEscapesEveryValue)
{
    // The number itself carries markup characters, so it must come out as D&lt;1&gt;.
    TAssignmentElement* d = savedDispatch(host, QStringLiteral("D<1>"));
    const QString page = readDispatch(d->GetID())->GetPageData().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("D&lt;1&gt;"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("工地 &lt;3&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("王五(139)")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td>维修车辆</td><td>浙A-1</td><td>维修里程</td><td>35</td>"))) << qPrintable(page);
    // The customer's name must not appear raw anywhere on the page, whichever cell prints it.
    EXPECT_FALSE(page.contains(QStringLiteral("<大地>")));
}

// The same dispatch is handed over twice, first with the settlement cancelled and then confirmed.
// The rows of LVReplyLog and RWorkFlowLog come from SQL that the seed supplies and the generator
// executes, so they can only appear when the settlement is saved.
TEST_P(Assignments, GeneratedSettlementWritesReplyAndFlowWithItsSave)
{
    TAssignmentElement* d = savedDispatch(host, QStringLiteral("D-9"));
    ComPtr<TAdVAssignmentElement> r = readDispatch(d->GetID());
    // Keeps a copy of the seed so that its contents can be checked after the generator has
    // returned.
    TSettlementSeed seen;
    const TGUID settlement = TGUID::create();
    // A stand-in settlement: saves itself and the source's rows in one batch,
    // or is cancelled.
    bool confirm = false;
    // The captures are by reference, so setting confirm later changes what the registered
    // generator does without registering it again. A result of 1 stands for a cancelled
    // settlement, and 0 from the transaction for a saved one.
    RegisterSettlementGenerator([&](ISqlAccountBookElement*, const TSettlementSeed& seed) {
        seen = seed;
        if (!confirm) return 1;
        return int(conn->ExecuteTrans(seed.SourceLogSQL(settlement, QStringLiteral("JS-<1>"))));
    });
    EXPECT_NE(r->GenerateSettlement(), 0);
    EXPECT_EQ(seen.HostIID, host);
    EXPECT_EQ(seen.CustIID, cust);
    EXPECT_EQ(seen.EmployeeName, QStringLiteral("赵师傅"));
    EXPECT_EQ(seen.LinkManPhone, QStringLiteral("139"));
    // After a cancel both log tables must still be empty, which also means the later reads can
    // only find rows of the confirmed run.
    EXPECT_EQ(count(QStringLiteral("LVReplyLog")), 0);
    EXPECT_EQ(count(QStringLiteral("RWorkFlowLog")), 0);

    confirm = true;
    ASSERT_EQ(r->GenerateSettlement(), 0);
    EXPECT_EQ(value(QStringLiteral("select Title from LVReplyLog where VIID=%s"), d->GetID()).toString(),
              QStringLiteral("生成维修结算单"));
    // The plain text keeps the number JS-<1> as it is, while the HTML version below must hold it
    // escaped, as the text of a link.
    EXPECT_EQ(value(QStringLiteral("select InfoTxt from LVReplyLog where VIID=%s"), d->GetID()).toString(),
              QStringLiteral("生成维修结算单 JS-<1>"));
    EXPECT_TRUE(value(QStringLiteral("select InfoHtml from LVReplyLog where VIID=%s"), d->GetID())
                    .toString()
                    .contains(QStringLiteral(">JS-&lt;1&gt;</A>")));
    EXPECT_EQ(value(QStringLiteral("select HandlingStatus from LVReplyLog where VIID=%s"), d->GetID()).toInt(), 2);
    EXPECT_EQ(ColumnGuid(value(QStringLiteral("select VDestIID from RWorkFlowLog where VSourceIID=%s"), d->GetID())),
              settlement);
    EXPECT_EQ(value(QStringLiteral("select VDestSN from RWorkFlowLog where VSourceIID=%s"), d->GetID()).toString(),
              QStringLiteral("JS-<1>"));
    EXPECT_EQ(value(QStringLiteral("select UserName from RWorkFlowLog where VSourceIID=%s"), d->GetID()).toString(),
              QStringLiteral("zhang.acc"));
    // The flow row points at the reply row by its IID, so the two inserts must use the same ID.
    EXPECT_EQ(ColumnGuid(value(QStringLiteral("select VReplyLogIID from RWorkFlowLog where VSourceIID=%s"), d->GetID())),
              ColumnGuid(value(QStringLiteral("select IID from LVReplyLog where VIID=%s"), d->GetID())));
    // The dispatch's page shows the reply.
    EXPECT_TRUE(readDispatch(d->GetID())->GetPageData().toString().contains(QStringLiteral("生成维修结算单")));
}

// The next dispatch of a run, by the held options: a new number (0), the
// date (1) and the technician (3) kept as asked, the business date
// otherwise; the customer and machine stay whatever the options say. Every
// dispatch class keeps its options under one name.
TEST_P(Assignments, TheNextDispatchKeepsWhatTheHoldOptionsSay)
{
    const TGUID saved = savedDispatch(host, QStringLiteral("2026-01-01-1"))->GetID();
    const TDateTime earlier = EncodeDate(2011, 8, 5);
    // Read the masks by bit: 0x8 is bit 3, so only the technician stays; 0x3 is bits 0 and 1, a
    // new number and the old date; 0x1B is 1 + 2 + 8 + 16, all three options plus bit 4, which no
    // check here looks at.
    struct Case { quint32 mask; bool numbered, date, technician; };
    for (const Case& c : {Case{0x8, false, false, true}, Case{0x1B, true, true, true}, Case{0x3, true, true, false},
                          Case{0x0, false, false, false}}) {
        SCOPED_TRACE(c.mask);
        // Read anew for each case, because ResetForNext alters the object and would carry one case
        // into the next.
        ComPtr<TAdVAssignmentElement> d = readDispatch(saved);
        EXPECT_EQ(d->GetClassName(), QStringLiteral("TAssignmentElement"));
        // A date unlike the business date, set in memory only. Without it a kept date and a reset
        // one could look the same.
        d->SetField(QStringLiteral("VrDate"), Variant(earlier));
        d->ResetForNext(c.mask);
        EXPECT_EQ(!d->GetSN().isEmpty(), c.numbered);
        // Holds in every case: the number is either empty or newly given, never the one of the
        // dispatch just saved.
        EXPECT_NE(d->GetSN(), QStringLiteral("2026-01-01-1"));
        EXPECT_EQ(d->GetVrDate().value, (c.date ? earlier : book->GetBusinessDate()).value);
        EXPECT_EQ(d->Text("EmployeeName"), c.technician ? QStringLiteral("赵师傅") : QString());
        EXPECT_EQ(d->GetHostIID(), host);
        EXPECT_EQ(d->Text("Cust_Linkman_Name"), QStringLiteral("王五"));
        EXPECT_EQ(d->GetStatus(), 0);
    }
}

// The work order's options: the frame saves them into the user's "In" value,
// where a fresh dispatch and the inbound voucher read them; the print follows
// the title and the comments switch.
TEST_P(Assignments, PrintOptionsAreKeptWithTheInboundOnesAndPrinted)
{
    TAssignmentElement* d = savedDispatch(host, QStringLiteral("2026-01-01-1"));
    // Set on this object and not saved, so both prints have to use d; a dispatch read from the
    // book would lack this text.
    d->SetField(QStringLiteral("Comments"), QStringLiteral("备注XYZ"));
    const TGoodsPrintOptions& o = d->PrintOptions();
    EXPECT_TRUE(o.PrintCaption.isEmpty());
    EXPECT_EQ(o.GrideFontSize, 2);
    EXPECT_TRUE(o.bPrintComments && o.bPrintSumPerPage && o.bPrintFoot);
    QTemporaryDir dir;
    // Prints into a PDF and returns the text of its single page. Whitespace is simplified so that
    // line breaks in the layout do not split the phrases looked for.
    auto print = [&](TAssignmentElement* v) {
        const QString file = dir.filePath(QStringLiteral("order.pdf"));
        // The file name is reused, so the old file goes first. Otherwise a print that wrote
        // nothing would be judged by the previous one.
        QFile::remove(file);
        TPrintPreview preview;
        preview.Printer().setOutputFormat(QPrinter::PdfFormat);
        preview.Printer().setOutputFileName(file);
        preview.DirectPrint = true;
        EXPECT_EQ(v->PrintTo(static_cast<IPrinter*>(&preview)), 0);
        EXPECT_EQ(pdftest::PageCount(file), 1);
        return pdftest::PageText(file, 1).simplified();
    };
    const QString first = print(d);
    EXPECT_TRUE(first.contains(QStringLiteral("备注XYZ")));
    EXPECT_TRUE(first.contains(QStringLiteral("维修车辆: 浙A-1"))) << qPrintable(first);
    EXPECT_TRUE(first.contains(QStringLiteral("维修里程: 35"))) << qPrintable(first);

    auto* frame = dynamic_cast<TFrmGoodsPrintLayer*>(d->GetPrintLayerFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->SpeedButton1->text(), QStringLiteral("设为入库单打印缺省值"));
    ComPtr<ISynchronizationAble> layer;
    ASSERT_TRUE(d->GetPrintLayer(layer));
    // Synchronizing the layer comes before the frame's boxes are read. With an empty PrintCaption
    // the default title box must be the one checked.
    ASSERT_EQ(layer->Synchronize(0, nullptr), 0);
    EXPECT_TRUE(frame->EIsDefaultCaption->isChecked());
    EXPECT_TRUE(frame->EbPrintSumPerPage->isChecked());
    frame->EIsCustCaption->setChecked(true);
    frame->EPrintCaption->setText(QStringLiteral("<特约> 派工"));
    frame->EPrintComents->setChecked(false);
    // The button's ID is the stored size: ID 4 becomes GrideFontSize 4 in the options read below,
    // and the sample label changes to 9 points.
    frame->EGridFontSize->button(4)->click();
    EXPECT_EQ(frame->StaticText1->font().pointSize(), 9);
    frame->SpeedButton1->click();

    ComPtr<IUniqueObject> me = query<IUniqueObject>(book->GetCurrentUser());
    ASSERT_TRUE(me);
    // The value is kept per user, under the user's ID followed by a backslash and In.
    ComPtr<IVarField> stored = book->GetVarFieldByName(me->GetID().toString() + QStringLiteral("\\In"), false);
    ASSERT_TRUE(stored);
    // The XML element is named after GetClassName, which gives TAssignmentElement even for a
    // TAdVAssignmentElement, so the derived class finds the same options.
    EXPECT_TRUE(stored->GetXmlValue().startsWith(QStringLiteral("<TAssignmentElement_PrintLayer PrintCaption=")))
        << qPrintable(stored->GetXmlValue());
    ComPtr<TAdVAssignmentElement> again = readDispatch(d->GetID());
    EXPECT_EQ(again->PrintOptions().PrintCaption, QStringLiteral("<特约> 派工"));
    EXPECT_EQ(again->PrintOptions().GrideFontSize, 4);
    EXPECT_FALSE(again->PrintOptions().bPrintComments);
    // An inbound voucher that never saw the frame reads the same title and font size, since both
    // kinds share the one stored value.
    ComPtr<TInStoreRoomElement> inbound(new TInStoreRoomElement);
    inbound->SetAccountBook(book.get());
    EXPECT_EQ(inbound->PrintOptions().PrintCaption, QStringLiteral("<特约> 派工"));
    EXPECT_EQ(inbound->PrintOptions().GrideFontSize, 4);
    inbound->SetAccountBook(nullptr);

    // The object whose frame was edited must print with the new options too, not just dispatches
    // created afterwards. Its comments are still set, so their absence comes from the switch
    // alone.
    const QString text = print(d);
    EXPECT_TRUE(text.contains(QStringLiteral("<特约> 派工"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("备注XYZ"))) << qPrintable(text);
}

// The tests above are parameterized and run only through this instantiation, once for each engine.
ZELVO_ON_BOTH_ENGINES(Assignments);

}  // namespace

}  // namespace AssignmentTestFile
