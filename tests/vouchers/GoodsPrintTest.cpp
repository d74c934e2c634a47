// How an inbound voucher leaves the program: the print options each user
// keeps per kind, the frame that edits them, the printed pages (to PDF), the
// spreadsheet export and where it may write.

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "ZelvoKinds.h"
#include "basic/company/MyCompany.h"
#include "framework/opclass/FmExportToExcel.h"
#include "framework/opclass/ListSupport.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "vouchers/InStoreRoomFixture.h"
#include "vouchers/goods/GoodsVoucherPrint.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/goods/transfer/MoveWare.h"

namespace GoodsPrintTestFile {

namespace {

// Both accessors hand out the kind's own print description, not a copy. Tests copy Defaults into a
// local before changing it, since the same description serves as the expected value afterwards.
// The Print pointer must be set for the kind, as it is dereferenced unchecked.
const TGoodsPrintKind& inbound() { return *InStoreRoomKind()->Print; }
const TGoodsPrintKind& outbound() { return *OutStoreRoomKind()->Print; }

// The book, the connection, the logged-in user and the window come from the base fixture. This
// class adds ways to look at a user's stored options, to change the user and to print to a file
// that can be read back as text.
class GoodsPrint : public InStoreRoom {
protected:
    // A fresh voucher of the logged-in user (its options not yet loaded).
    ComPtr<TInStoreRoomElement> bound()
    {
        // Each call makes a new element, so PrintOptions() on it has to come from what the book
        // holds for the current user, not from a voucher that an earlier step changed in memory.
        ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
        v->SetAccountBook(book.get());
        return v;
    }
    QString stored(const TGUID& userId, const char* word)
    {
        ComPtr<IVarField> f = book->GetVarFieldByName(userId.toString() + QLatin1Char('\\') + QLatin1String(word), false);
        return f ? f->GetXmlValue() : QStringLiteral("<none>");
    }
    // Writes the raw text past the frame and the options writer, so a test can plant values they
    // would not produce. An ASSERT that fails here leaves only this helper; the calling test goes
    // on.
    void store(const QString& xml)
    {
        ComPtr<IVarField> f = book->GetVarFieldByName(user->id.toString() + QStringLiteral("\\In"), true);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->SetXmlValue(xml), 0);
    }
    // The fixture's user is replaced as well as the book's, because store() and the tests build
    // their keys from user->id. After this call that id is the new user's, so a test that still
    // needs the old one must copy it first.
    void relogin(ComPtr<TProductTestUser> next)
    {
        book->Logout();
        user = next;
        ASSERT_EQ(book->Login(user.get(), window.get()), 0);
    }
    // An outbound voucher of one line to a known customer, not saved.
    ComPtr<TOutStoreRoomElement> outVoucher(int status)
    {
        const TGUID a = addWare("O-1");
        // The customer has to be known before the voucher is printed or shown: the voucher carries
        // only the id, and the name is looked up.
        TTestCust::known() << customer;
        ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
        v->SetAccountBook(book.get());
        v->Reset();
        v->SetField(QStringLiteral("SN"), QStringLiteral("2026008-<001>"));
        v->SetField(QStringLiteral("Status"), status);
        v->SetField(QStringLiteral("Cust_IID"), customer.toString());
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("王五"));
        v->SetField(QStringLiteral("Comments"), QStringLiteral("发货"));
        v->SetField(QStringLiteral("CatalogIID"), movement::kCreditSale.toString());
        v->SetField(QStringLiteral("WareSetXML"), linesXml({{a, "2", "5"}}));
        // The amounts are set by hand and not summed from the line. 2 * 5 gives the 10 before
        // discount, and 9 of 10 is the 90% that the printout and the page are expected to show.
        v->SetField(QStringLiteral("WareAmount"), cur("9"));
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), cur("10"));
        // The list keeps the voucher alive and lets TearDown() part it from the book, so callers
        // may drop the returned pointer at once.
        outs << v;
        return v;
    }
    void TearDown() override
    {
        // The vouchers let go of the book before the base class takes its own state down. The list
        // would otherwise live until the fixture's destructor, which runs after TearDown(), with
        // the vouchers still tied to the book.
        for (auto& v : outs) v->SetAccountBook(nullptr);
        outs.clear();
        InStoreRoom::TearDown();
    }
    // Prints through the preview object with its printer turned to a PDF file and returns the text
    // of all pages with white space squeezed to single blanks. Tests that care about pages or
    // positions ignore the result and open voucher.pdf themselves after the call.
    QString printToPdf(TGoodsVoucher* v)
    {
        const QString file = dir.filePath(QStringLiteral("voucher.pdf"));
        // Every call uses the same file name. Without the removal a print that wrote nothing would
        // leave the previous voucher's pages to be read as its own.
        QFile::remove(file);
        TPrintPreview preview;
        preview.Printer().setOutputFormat(QPrinter::PdfFormat);
        preview.Printer().setOutputFileName(file);
        preview.DirectPrint = true;
        EXPECT_EQ(v->PrintTo(static_cast<IPrinter*>(&preview)), 0);
        QString text;
        for (int page = 1; page <= pdftest::PageCount(file); ++page) text += pdftest::PageText(file, page);
        return text.simplified();
    }

    // The folder is new for each test and is deleted with the fixture object, so files of one test
    // or engine never meet those of another.
    QTemporaryDir dir;
    TGUID customer = TGUID::create();
    QList<ComPtr<TOutStoreRoomElement>> outs;
};

// Every TEST_P of this fixture runs once per engine. The GoodsPrintOptions tests are plain TESTs,
// because they only turn options and names into text and need no book.
ZELVO_ON_BOTH_ENGINES(GoodsPrint);

}  // namespace

// Options as stored text: the kind's attributes in their order, read back
// whole; absent attributes and unreadable texts keep what was there.
TEST(GoodsPrintOptions, XmlKeepsTheKindsAttributesAndReadersKeepDefaults)
{
    // Each value set here differs from the inbound default (size 2, comments on, signature off),
    // so an attribute lost on the way shows up in the comparison. The caption holds an ampersand
    // and quotes, which must be escaped inside an attribute.
    TGoodsPrintOptions o = inbound().Defaults;
    o.PrintCaption = QStringLiteral("A&B \"公司\"");
    o.GrideFontSize = 4;
    o.bPrintSign = true;
    o.bPrintComments = false;
    const QString xml = GoodsPrintOptionsToXml(inbound(), o);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<TInStoreRoomElement_PrintLayer PrintCaption=")));
    QStringList order;
    for (const char* a : {"PrintCaption=", "GrideFontSize=", "bPrintComments=", "bPrintSumPerPage=", "bPrintFoot=",
                          "bCompactPageFoot=", "bPrintSign="})
        order << QString::number(xml.indexOf(QLatin1String(a)));
    // A missing attribute has index -1 and fails here, because no earlier position is smaller than
    // that. The first name cannot fail this way, but the startsWith check above has already pinned
    // it.
    for (int i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1].toInt(), order[i].toInt()) << i;
    EXPECT_FALSE(xml.contains(QStringLiteral("bPrintAD")));
    TGoodsPrintOptions back = inbound().Defaults;
    GoodsPrintOptionsFromXml(inbound(), xml, back);
    EXPECT_EQ(back, o);

    // The columns are the values expected after reading over the defaults. The name of the root
    // element does not matter, and booleans are read without regard to case or as numbers, where 7
    // counts as true. An unknown word or number keeps the default. In the unclosed text the
    // attributes are readable, yet none may be applied, since the whole does not parse.
    const struct {
        const char* xml;
        bool comments, sumPerPage, foot;
        int size;
    } cases[] = {
        {"<X/>", true, false, true, 2},
        {"", true, false, true, 2},
        {"<X bPrintComments=\"False\" GrideFontSize=\"1\"", true, false, true, 2},  // not well-formed
        {"<Other bPrintComments=\"FALSE\" bPrintSumPerPage=\"true\"/>", false, true, true, 2},
        {"<X bPrintComments=\"0\" bPrintSumPerPage=\"7\" bPrintFoot=\"-1\" GrideFontSize=\"3\"/>", false, true, true, 3},
        {"<X bPrintFoot=\"maybe\" GrideFontSize=\"big\"/>", true, false, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        TGoodsPrintOptions r = inbound().Defaults;
        GoodsPrintOptionsFromXml(inbound(), QString::fromUtf8(c.xml), r);
        EXPECT_EQ(r.bPrintComments, c.comments);
        EXPECT_EQ(r.bPrintSumPerPage, c.sumPerPage);
        EXPECT_EQ(r.bPrintFoot, c.foot);
        EXPECT_EQ(r.GrideFontSize, c.size);
        // No row names these two attributes, so they must hold their defaults whatever else was
        // read.
        EXPECT_TRUE(r.bCompactPageFoot);
        EXPECT_FALSE(r.bPrintSign);
    }
    // The outbound kind adds the advertisement between the compact foot
    // and the signature.
    TGoodsPrintOptions out = outbound().Defaults;
    EXPECT_TRUE(out.bCompactPageFoot);
    EXPECT_FALSE(out.bPrintAD || out.bPrintSign);
    out.AD = QStringLiteral("欢迎<再次>光临");
    out.bPrintAD = true;
    const QString outXml = GoodsPrintOptionsToXml(outbound(), out);
    EXPECT_TRUE(outXml.startsWith(QStringLiteral("<TOutStoreRoomElement_PrintLayer ")));
    EXPECT_LT(outXml.indexOf(QStringLiteral("bCompactPageFoot=")), outXml.indexOf(QStringLiteral("AD=")));
    // The leading blank matters: "bPrintAD=" also ends in "AD=", and only the text attribute has a
    // blank right before it.
    EXPECT_LT(outXml.indexOf(QStringLiteral(" AD=")), outXml.indexOf(QStringLiteral("bPrintAD=")));
    EXPECT_LT(outXml.indexOf(QStringLiteral("bPrintAD=")), outXml.indexOf(QStringLiteral("bPrintSign=")));
    TGoodsPrintOptions outBack = outbound().Defaults;
    GoodsPrintOptionsFromXml(outbound(), outXml, outBack);
    EXPECT_EQ(outBack, out);

    // GrideFontSize is an index and not a size in points: 0 gives 13 points and 4 gives 9. Indexes
    // outside the choices, such as 7 and -1, fall back to 11 points, the same for both directions.
    EXPECT_EQ(GoodsGridFontPoints(inbound(), 0), 13);
    EXPECT_EQ(GoodsGridFontPoints(inbound(), 4), 9);
    EXPECT_EQ(GoodsGridFontPoints(inbound(), 7), 11);
    EXPECT_EQ(GoodsGridFontPoints(inbound(), -1), 11);
}

// Voucher numbers come from users and other programs: the proposed export
// name never leaves its folder, hides itself or carries control characters.
TEST(GoodsPrintOptions, ExportFileNamesAreSafe)
{
    // Leading dots and blanks are dropped, then each separator, reserved or control character
    // counts as one underscore, and a name with nothing left becomes "_". So "..\..\boot.ini"
    // loses its first two dots and ends as "_.._boot.ini"; dots further in stay. The literal
    // "\x01" "d" is split because a hex escape would take the d as another digit.
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("导出配件入库单-202608-01.XML"), QStringLiteral("导出配件入库单-202608-01.XML")},
        {QStringLiteral("导出配件入库单-../../etc/passwd.XML"), QStringLiteral("导出配件入库单-.._.._etc_passwd.XML")},
        {QStringLiteral("..\\..\\boot.ini"), QStringLiteral("_.._boot.ini")},
        {QStringLiteral("../x"), QStringLiteral("_x")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral(" . .x"), QStringLiteral("x")},
        {QStringLiteral(".."), QStringLiteral("_")},
        {QString(), QStringLiteral("_")},
        {QStringLiteral("C:evil"), QStringLiteral("C_evil")},
        {QStringLiteral("a\nb\tc\x01" "d\x7f"), QStringLiteral("a_b_c_d_")},
        {QStringLiteral("a*b?c\"d<e>f|g"), QStringLiteral("a_b_c_d_e_f_g")},
        {QStringLiteral("/abs/path"), QStringLiteral("_abs_path")},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeExportFileName(c.in), c.out) << c.in.toStdString();
}

// A user who never saved options gets the kind's defaults; the frame's
// button stores them for that user and kind only; the next voucher of that
// user prints with them.
TEST_P(GoodsPrint, OptionsAreKeptPerUserAndKind)
{
    ComPtr<TInStoreRoomElement> first = bound();
    EXPECT_EQ(first->PrintOptions(), inbound().Defaults);
    const TGoodsPrintOptions& d = first->PrintOptions();
    EXPECT_TRUE(d.PrintCaption.isEmpty());
    EXPECT_EQ(d.GrideFontSize, 2);
    EXPECT_TRUE(d.bPrintComments && d.bPrintFoot && d.bCompactPageFoot);
    EXPECT_FALSE(d.bPrintSumPerPage || d.bPrintSign);

    // Through the frame: "默认标题" with text left in the edit stores no title.
    auto* frame = dynamic_cast<TFrmGoodsPrintLayer*>(first->GetPrintLayerFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->objectName(), QStringLiteral("FrmInStoreRoomPrintLayer"));
    EXPECT_EQ(frame->SpeedButton1->text(), QStringLiteral("设为入库单打印缺省值"));
    // Only a kind with an advertisement has this check box; for the inbound kind the pointer stays
    // null, so code that uses the frame must test it first.
    EXPECT_FALSE(frame->EbPrintExtAD);
    ComPtr<ISynchronizationAble> layer;
    ASSERT_TRUE(first->GetPrintLayer(layer));
    // This call comes before the controls are read: the frame then shows the voucher's options,
    // here the defaults with the signature off and the compact foot on.
    EXPECT_EQ(layer->Synchronize(0, nullptr), 0);
    EXPECT_FALSE(frame->EbPrintSign->isChecked());
    EXPECT_TRUE(frame->EbCompactPageFoot->isChecked());
    frame->EPrintCaption->setText(QStringLiteral("留下的字"));
    frame->EIsDefaultCaption->setChecked(true);
    frame->EbPrintSign->setChecked(true);
    frame->EbPrintFoot->setChecked(false);
    // The id of the button in its group is the stored index, so button 4 comes back as
    // GrideFontSize 4 in the next voucher.
    frame->EGridFontSize->button(4)->click();
    frame->SpeedButton1->click();
    EXPECT_EQ(layer->Synchronize(2, nullptr), 1);
    // Kept to the end of the test, where it must still equal the first user's value after the
    // second user has saved twice.
    const QString saved = stored(user->id, "In");
    EXPECT_TRUE(saved.startsWith(QStringLiteral("<TInStoreRoomElement_PrintLayer"))) << saved.toStdString();
    EXPECT_EQ(stored(user->id, "Out"), QStringLiteral("<none>"));

    ComPtr<TInStoreRoomElement> next = bound();
    EXPECT_TRUE(next->PrintOptions().PrintCaption.isEmpty());
    EXPECT_EQ(next->PrintOptions().GrideFontSize, 4);
    EXPECT_TRUE(next->PrintOptions().bPrintSign);
    EXPECT_FALSE(next->PrintOptions().bPrintFoot);

    // A second user of the book keeps the defaults and saves separately.
    const TGUID firstUser = user->id;
    ComPtr<TProductTestUser> other(new TProductTestUser);
    relogin(other);
    ComPtr<TInStoreRoomElement> theirs = bound();
    EXPECT_EQ(theirs->PrintOptions(), inbound().Defaults);
    // PrintOptions() gives the voucher's own options to change in place. Nothing reaches the book
    // until SavePrintLayer() is called.
    theirs->PrintOptions().PrintCaption = QStringLiteral("王五的标题");
    ASSERT_EQ(theirs->SavePrintLayer(), 0);
    EXPECT_TRUE(stored(other->id, "In").contains(QStringLiteral("王五的标题")));
    EXPECT_EQ(stored(firstUser, "In"), saved);
    // Saving again replaces the one stored value.
    theirs->PrintOptions().PrintCaption = QStringLiteral("新标题");
    ASSERT_EQ(theirs->SavePrintLayer(), 0);
    EXPECT_TRUE(stored(other->id, "In").contains(QStringLiteral("新标题")));
    EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from DbValue where FdName=%s"),
                           {conn->StrToSQL(other->id.toString() + QStringLiteral("\\In"))})),
              1);
}

// A stored value without attributes, or one that does not read, leaves the
// defaults.
TEST_P(GoodsPrint, BrokenStoredOptionsLeaveTheDefaults)
{
    // The three texts overwrite one another under the same key, and bound() reads each with a new
    // voucher. The empty text is a case of its own: the field exists but holds nothing, unlike
    // that of a user who never saved.
    for (const char* xml : {"<TInStoreRoomElement_PrintLayer/>", "not xml at all", ""}) {
        SCOPED_TRACE(xml);
        store(QString::fromUtf8(xml));
        EXPECT_EQ(bound()->PrintOptions(), inbound().Defaults);
    }
}

// The printout through the preview's printer into a PDF: title, header,
// lines, the amount line, comments; the signature row only when asked for;
// drafts and voided vouchers say so in the default title.
TEST_P(GoodsPrint, ThePrintoutHoldsTheVoucherAndItsLines)
{
    const TGUID a = addWare("A-1"), b = addWare("B-2");
    // The voucher holds only the provider's id. Registering the provider here is what lets the
    // printout show its name and phone number; the replies test below leaves this out and expects
    // no name.
    TTestProvider::known() << provider;
    ComPtr<TInStoreRoomElement> v = fresh({{a, "2", "10.5"}, {b, "3", "4"}}, kVoucherPosted);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    // The printout is taken from a voucher read back from the book, so it covers what was stored
    // and not just what was set in memory.
    ComPtr<TInStoreRoomElement> r = read(v->GetID());
    EXPECT_EQ(r->GetPrintTitle(), QStringLiteral("配件入库单"));

    QString text = printToPdf(r.get());
    for (const char* expected : {"配件入库单", "供货商:", "单位2", "02-555", "单号:", "202608-01", "入库类型:", "现款订购", "经办人:",
                                 "李四", "A-1", "B-2", "到货 O'Brien"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("入库验货:")));

    // These changes are made on this voucher only and are not saved. The comments are the one
    // place with "O'Brien", so its absence below proves that they are gone.
    r->PrintOptions().bPrintSign = true;
    r->PrintOptions().bPrintComments = false;
    r->PrintOptions().PrintCaption = QStringLiteral("自定义标题");
    text = printToPdf(r.get());
    for (const char* expected : {"自定义标题", "部门经理:", "入库验货:", "制单:", "收货:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("O'Brien")));

    // The title follows the status in memory, so these vouchers are not saved. Two different
    // negative statuses must both give the suffix for a voided voucher.
    for (const auto& [status, suffix] : {std::pair{kVoucherDraft, "草稿"}, std::pair{-2, "废单"}, std::pair{-5, "废单"}}) {
        ComPtr<TInStoreRoomElement> s = fresh({{a, "1", "1"}}, status);
        EXPECT_EQ(s->GetPrintTitle(), QStringLiteral("配件入库单") + QString::fromUtf8(suffix)) << status;
    }
}

// Per-page sums: every page's table ends in its sum row, and the totals
// line follows only when the voucher spans more than one page (or page sums
// are off); a voucher without discount prints no discount line.
TEST_P(GoodsPrint, PageSumsAndTheTotalsLine)
{
    const TGUID a = addWare("A-1");
    // Two lines fit on one page and eighty do not. The totals line is left out only for the short
    // voucher with page sums, where the single sum row already covers the whole voucher.
    const struct {
        int lines;
        bool sumPerPage;
        bool multiPage, totals;
    } cases[] = {{2, false, false, true}, {2, true, false, false}, {80, true, true, true}, {80, false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, page sums " << c.sumPerPage);
        QList<Line> lines;
        // All lines name the same ware on purpose: lines are printed one by one and not merged by
        // ware, so the number of lines decides the number of pages.
        for (int i = 0; i < c.lines; ++i) lines << Line{a, "1", "2"};
        ComPtr<TInStoreRoomElement> v = fresh(lines, kVoucherPosted);
        v->PrintOptions().bPrintSumPerPage = c.sumPerPage;
        // The returned text joins the pages, so it is not used here. The file is opened again to
        // check each page for its sum row.
        printToPdf(v.get());
        const QString file = dir.filePath(QStringLiteral("voucher.pdf"));
        const int pages = pdftest::PageCount(file);
        EXPECT_EQ(pages > 1, c.multiPage) << pages;
        QString all;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdftest::PageText(file, page);
            // The narrow serial column breaks "本页合计" over two lines.
            EXPECT_EQ(text.contains(QStringLiteral("本页")), c.sumPerPage) << page;
            all += text;
        }
        EXPECT_EQ(all.contains(QStringLiteral("合计(金额大写):")), c.totals);
        EXPECT_FALSE(all.contains(QStringLiteral("本单折扣")));
    }
}

// The page ends in the voucher's replies, their texts escaped as well; a
// provider the book cannot find leaves its place empty.
TEST_P(GoodsPrint, ThePageEndsInTheRepliesEscaped)
{
    const TGUID a = addWare("A-1");
    ComPtr<TInStoreRoomElement> v = fresh({{a, "1", "1"}}, kVoucherPosted);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    // The reply is written straight into the table, with markup in both the user name and the
    // title. The page must be made from a voucher read after this insert to hold it.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into LVReplyLog(IID,VIID,UserName,UserIID,EstablishTime,"
                                                  "HandlingStatus,Title,InfoTxt,InfoHtml) values "
                                                  "(%s,%s,%s,%s,%s,2,%s,'t','');"),
                                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(v->GetID()),
                                    conn->StrToSQL(QStringLiteral("<i>王</i>")), conn->GuidToSQL(user->id),
                                    conn->DateTimeToSQL(EncodeDate(2026, 8, 4)),
                                    conn->StrToSQL(QStringLiteral("<script>x()</script>"))})),
              S_OK);
    const QString page = read(v->GetID())->GetPageData().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;i&gt;王&lt;/i&gt;"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    // This test never registers the provider, so its name must not turn up although the voucher
    // carries its id.
    EXPECT_FALSE(page.contains(QStringLiteral("单位2")));
    EXPECT_LT(page.indexOf(QStringLiteral("A-1")), page.indexOf(QStringLiteral("&lt;i&gt;")));
}

// The export writes the voucher into the chosen folder under a safe name,
// whatever the voucher number holds; a cancelled wizard writes nothing.
TEST_P(GoodsPrint, TheExportWritesOnlyInTheChosenFolder)
{
    const TGUID a = addWare("A-1");
    TTestProvider::known() << provider;
    ComPtr<TInStoreRoomElement> v = fresh({{a, "2", "10.5"}}, kVoucherPosted);
    // The number holds two slashes and a control character. The save accepts it as it is; only the
    // proposed file name is changed.
    v->SetField(QStringLiteral("SN"), QStringLiteral("../../out\x01side"));
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    ComPtr<TInStoreRoomElement> r = read(v->GetID());
    const QString folder = dir.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(folder));

    QString proposed;
    bool accept = false;
    // The runner stands in for showing the dialog and steers the wizard directly. It holds
    // references to the locals above, so the same runner first cancels and then accepts once
    // accept is set. The previous runner must be put back before these locals go out of scope.
    TExportWizardRunner previous = SetExportWizardRunner([&](TFmExportToExcel& wizard) {
        proposed = wizard.findChild<QLineEdit*>(QStringLiteral("EFileName"))->text();
        // isHidden() tells whether the widget itself was hidden. isVisible() would not do, since
        // it is also false for every child of a dialog that has not been shown.
        EXPECT_TRUE(wizard.findChild<QRadioButton*>(QStringLiteral("EAll"))->isHidden());
        wizard.SetFilePath(folder + QLatin1Char('/'));
        wizard.findChild<QCheckBox*>(QStringLiteral("ESaveAndOpen"))->setChecked(false);
        // Next() does the export. With accept false the && stops before it, so the cancelled run
        // does not write.
        return accept && wizard.Next() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    EXPECT_EQ(r->SaveAsExcelXml(), 1);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    accept = true;
    EXPECT_EQ(r->SaveAsExcelXml(), S_OK);
    SetExportWizardRunner(previous);

    // The two slashes and the control character each became an underscore, while the dots stay
    // because the title stands before them.
    EXPECT_EQ(proposed, QStringLiteral("导出配件入库单-.._.._out_side.XML"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{proposed});
    // The folder above the chosen one must hold no files, which shows that the "../" in the number
    // did not lead the export upwards.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});
    QFile file(QDir(folder).filePath(proposed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    // The sheet itself carries the number with its slashes; only the file name needs them
    // replaced.
    for (const char* expected : {"配件入库单", "供货商:", "单位2", "02-555", "单号:", "../../out", "库房:", "入库方式:", "现款订购",
                                 "经办人:", "李四", "制单:", "A-1", "Sheet1"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(expected))) << expected;
    // The control character cannot be carried in the sheet.
    EXPECT_FALSE(xml.contains(QChar(1)));
}

// The outbound kind on the same engine: its own stored value beside the
// inbound one, its frame with the advertisement, its printout, page and
// export texts.
TEST_P(GoodsPrint, OutboundVouchersKeepTheirOwnOptionsAndTexts)
{
    ComPtr<TInStoreRoomElement> in = bound();
    in->PrintOptions().PrintCaption = QStringLiteral("入库标题");
    ASSERT_EQ(in->SavePrintLayer(), 0);
    ComPtr<TOutStoreRoomElement> v = outVoucher(kVoucherDraft);
    // The inbound caption was saved just before for the same user, so plain defaults here show
    // that the two kinds do not share a value.
    EXPECT_EQ(v->PrintOptions(), outbound().Defaults);
    EXPECT_EQ(v->GetPrintTitle(), QStringLiteral("配件出库单草稿"));

    auto* frame = dynamic_cast<TFrmGoodsPrintLayer*>(v->GetPrintLayerFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->SpeedButton1->text(), QStringLiteral("设为出库单打印缺省值"));
    frame->Synchronize(0, nullptr);
    ASSERT_TRUE(frame->EbPrintExtAD && frame->EExtAD);
    EXPECT_TRUE(frame->EExtAD->isHidden());
    // click() acts as a user would and emits clicked() as well as toggled(), whereas setChecked()
    // emits only toggled(). The edit for the text appears as a result.
    frame->EbPrintExtAD->click();
    EXPECT_FALSE(frame->EExtAD->isHidden());
    frame->EExtAD->setPlainText(QStringLiteral("欢迎再次光临"));
    frame->EbPrintSign->setChecked(true);
    frame->SpeedButton1->click();
    EXPECT_TRUE(stored(user->id, "Out").startsWith(QStringLiteral("<TOutStoreRoomElement_PrintLayer")));
    EXPECT_TRUE(stored(user->id, "In").contains(QStringLiteral("入库标题")));
    EXPECT_TRUE(outVoucher(kVoucherDraft)->PrintOptions().bPrintAD);
    EXPECT_TRUE(bound()->PrintOptions().PrintCaption == QStringLiteral("入库标题"));

    // The voucher was not loaded again, so the button must have put the frame's values into this
    // voucher's options as well as into the book.
    QString text = printToPdf(v.get());
    for (const char* expected : {"配件出库单草稿", "客户名称:", "单位0", "出库类型:", "王五", "O-1", "欢迎再次光临",
                                 "出库验货:", "领货:", "本单折扣90%"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The advertisement only while asked for.
    v->PrintOptions().bPrintAD = false;
    EXPECT_FALSE(printToPdf(v.get()).contains(QStringLiteral("欢迎再次光临")));

    // From here on the user lacks full rights; the page must still show the number, the customer
    // and the amounts.
    user->allRights = false;
    const QString page = v->GetPageData().toString();
    // The heading of the page is the plain name of the kind, without the draft suffix that the
    // print title has.
    EXPECT_TRUE(page.contains(QStringLiteral("<h2>配件出库单</h2>")));
    EXPECT_TRUE(page.contains(QStringLiteral("2026008-&lt;001&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("单位0")));
    // The factor is the amount over the amount before discount, 9.00 / 10.00 = 0.90.
    EXPECT_TRUE(page.contains(QStringLiteral("总金额9.00 =0.90 * 配件款(10.00)"))) << page.toStdString();

    const QString folder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TExportWizardRunner previous = SetExportWizardRunner([&](TFmExportToExcel& wizard) {
        wizard.SetFilePath(folder + QLatin1Char('/'));
        wizard.findChild<QCheckBox*>(QStringLiteral("ESaveAndOpen"))->setChecked(false);
        return wizard.Next() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    EXPECT_EQ(v->SaveAsExcelXml(), S_OK);
    SetExportWizardRunner(previous);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files, QStringList{QStringLiteral("导出配件出库单-2026008-_001_.XML")});
    QFile file(QDir(folder).filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    for (const char* expected : {"配件出库单", "客户:", "单位0", "出库方式:", "经办人:", "王五", "O-1"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(expected))) << expected;
}

// The page foot's second line, the company's slogan, lies on the page
// inside its margins at every font size of the lines: the foot's band grows
// with what it prints.
TEST_P(GoodsPrint, ThePageFootKeepsItsSloganOnThePage)
{
    // The book's own company, as the program makes it at log-in.
    RegisterZelvoElementClass(QStringLiteral("TMyCompanyElement"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<IHrefElement*>(new TMyCompanyElement));
    });
    // The company object is made at log-in, so the class registered above takes effect only after
    // logging out and in again.
    book->Logout();
    const int login = book->Login(user.get(), window.get());
    // The result of the log-in is checked only after this call, so that the program's
    // registrations are made again even when the log-in failed and the ASSERT ends the test.
    RegisterZelvoKinds();
    ASSERT_EQ(login, 0);
    ComPtr<IMyCompanyElement> company = book->GetMyCompanyElement();
    ASSERT_TRUE(company);
    const QString slogan = company->GetSlogan().simplified();
    ASSERT_FALSE(slogan.isEmpty());
    // The PDF is searched word by word, so the slogan is found by its first word; simplified()
    // makes sure that a single blank ends it.
    const QString first = slogan.section(QLatin1Char(' '), 0, 0);
    ComPtr<TInStoreRoomElement> v = fresh({{addWare("A-1"), "1", "2"}}, kVoucherPosted);
    for (int size = 0; size <= 4; ++size) {
        SCOPED_TRACE(size);
        v->PrintOptions().GrideFontSize = size;
        ASSERT_TRUE(v->PrintOptions().bPrintFoot);
        // The foot at the bottom of the page, not right under the lines.
        v->PrintOptions().bCompactPageFoot = false;
        printToPdf(v.get());
        const QString file = dir.filePath(QStringLiteral("voucher.pdf"));
        const QStringList size2 = pdftest::PageSize(file).split(QStringLiteral(" x "));
        ASSERT_EQ(size2.size(), 2);
        // The page size comes as "width x height" in points. The limit is the height less a bottom
        // margin of 15 mm: on a page 297 mm high the word must end at 282 mm from the top, with
        // 0.2 mm allowed for rounding.
        const double bottomMarginMM = pdftest::PointsToMM(size2[1].toDouble()) - 15;
        bool found = false;
        for (const pdftest::Word& w : pdftest::Words(file)) {
            if (w.text != first) continue;
            found = true;
            EXPECT_LE(pdftest::PointsToMM(w.yMax), bottomMarginMM + 0.2) << w.yMax;
        }
        // Without this the loop would pass on a page where the slogan is not printed at all.
        EXPECT_TRUE(found) << first.toStdString();
    }
}

// A stock transfer on the same engine: the printout holds its number, both
// rooms and its lines; the page shows the rooms as "giving -> receiving",
// every value escaped; the export names both rooms under a safe file name.
TEST_P(GoodsPrint, ATransferPrintsShowsAndExportsBothRooms)
{
    // The store rooms are the book's own.
    RegisterZelvoKinds();
    const TGUID a = addWare("A-1"), b = addWare("B-2");
    const TGUID from = TGUID::create(), to = TGUID::create();
    // The room names hold characters that mean something in markup, so the printout must show them
    // as they are, while the page and the sheet must show them escaped.
    for (const auto& [id, name] : {std::pair{from, "北<库>"}, std::pair{to, "南&库"}})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values (%s,%s,0,%s);"),
                                       {conn->GuidToSQL(id), conn->GuidToSQL(TGUID()), conn->StrToSQL(QString::fromUtf8(name))})),
                  S_OK);
    ComPtr<TMoveWareElement> v(new TMoveWareElement);
    v->SetAccountBook(book.get());
    v->Reset();
    v->SetField(QStringLiteral("SN"), QStringLiteral("2026-08-03-<1>/x"));
    v->SetField(QStringLiteral("Status"), kVoucherDraft);
    v->SetField(QStringLiteral("FromStoreRoomIID"), from.toString());
    v->SetField(QStringLiteral("ToStoreRoomIID"), to.toString());
    v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("<b>王五</b>"));
    v->SetField(QStringLiteral("Comments"), QStringLiteral("调 O'Brien"));
    v->SetField(QStringLiteral("WareSetXML"), linesXml({{a, "2", "10.5"}, {b, "3", "4"}}));
    // The sum of the two lines, 2 * 10.5 + 3 * 4 = 33, set by hand like the other fields.
    v->SetField(QStringLiteral("WareAmount"), cur("33"));
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    EXPECT_EQ(v->GetPrintTitle(), QStringLiteral("配件调拨单草稿"));
    // The kind's own defaults: ten points, page sums.
    EXPECT_TRUE(v->PrintOptions().bPrintSumPerPage);
    EXPECT_EQ(GoodsGridFontPoints(*MoveWareKind()->Print, v->PrintOptions().GrideFontSize), 10);

    const QString text = printToPdf(v.get());
    for (const char* expected : {"配件调拨单", "仓位:北<库>->南&库", "单号:2026-08-03-<1>/x", "A-1", "B-2", "调 O'Brien"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("本单折扣")));

    const QString page = v->GetPageData().toString();
    // Both rooms are links of the program's own (a link without its prefix opens nothing).
    EXPECT_TRUE(page.contains(QStringLiteral("北&lt;库&gt;</A> -> <A href=\"zizorur:"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("南&amp;库")));
    // The employee name is itself markup. It must appear as text, and the check for "<b>" below
    // makes sure that no raw copy is left elsewhere on the page.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;王五&lt;/b&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("2026-08-03-&lt;1&gt;/x")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(page.contains(QStringLiteral("状态: 草稿"))) << page.toStdString();

    const QString folder = dir.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString proposed;
    TExportWizardRunner previous = SetExportWizardRunner([&](TFmExportToExcel& wizard) {
        proposed = wizard.findChild<QLineEdit*>(QStringLiteral("EFileName"))->text();
        wizard.SetFilePath(folder + QLatin1Char('/'));
        wizard.findChild<QCheckBox*>(QStringLiteral("ESaveAndOpen"))->setChecked(false);
        return wizard.Next() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    EXPECT_EQ(v->SaveAsExcelXml(), S_OK);
    SetExportWizardRunner(previous);
    // In "<1>/x" the two brackets and the slash each become one underscore, which gives "_1__x".
    EXPECT_EQ(proposed, QStringLiteral("导出配件调拨单-2026-08-03-_1__x.XML"));
    QFile file(QDir(folder).filePath(proposed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    // The file is read as raw text and not parsed, so the room names are expected in their escaped
    // form.
    for (const char* expected : {"调出库房:", "北&lt;库&gt;", "调入库房:", "南&amp;库", "单号:", "日期:", "经办人:", "制单:", "B-2"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(expected))) << expected;
    // This voucher is not in outs, so TearDown() does not know it and it has to let go of the book
    // here.
    v->SetAccountBook(nullptr);
}

}  // namespace GoodsPrintTestFile
