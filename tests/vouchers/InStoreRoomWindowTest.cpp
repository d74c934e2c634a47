// The inbound voucher in the real main window: the make-voucher bar opens
// the entry form, its checks refuse in their order, the typed voucher is
// saved posted after the question, and the book holds it and its stock rows.

#include <QCheckBox>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "basic/provider/ProviderElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "ui/GridKeys.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "core/Option.h"
#include "data/opclass/SQLVoucherOP.h"
#include "framework/opclass/FmExportToExcel.h"
#include "printing/PageSetupDialogs.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "vouchers/goods/GoodsVoucherPrint.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "vouchers/goods/inbound/FmInStoreRoom.h"
#include "vouchers/SavedProvider.h"

namespace InStoreRoomWindowTestFile {

using namespace uitest;

namespace {

class InStoreRoomWindow : public MainWindowFixture {
protected:
    InStoreRoomWindow()
    {
        RegisterZelvoKinds();
    }
    // A ware row of the window's book.
    static TGUID addWare(ISqlDataConn* conn, const QString& serial, const QString& name)
    {
        const TGUID ware = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) values (%s,%s,'',%s);"),
                                       {conn->GuidToSQL(ware), conn->StrToSQL(serial), conn->StrToSQL(name)})),
                  S_OK);
        return ware;
    }
    // The form's first goods line takes the ware of the number, as the
    // look-up sets it.
    static void chooseFirstLinesWare(TFmInStoreRoom* f, ISqlAccountBookElement* book, const QString& serial)
    {
        ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
        ComPtr<IWareElement> found = zelvo->FindWareBySerialCode(serial);
        ASSERT_TRUE(found);
        ComPtr<IWareRow> line = query<IWareRow>(f->DrawGrid1->RowSet()->GetRow(0));
        ASSERT_TRUE(line);
        line->SetWare(found.get());
        f->DrawGrid1->setFocus();
    }
    // The text typed over a cell of the form's first goods line.
    static void typeIntoFirstLine(TFmInStoreRoom* f, int column, const char* text)
    {
        TypeIntoCell(f->DrawGrid1, column, 1, QString::fromLatin1(text));
    }
    // A provider stored in the window's book.
    static ComPtr<IProviderElement> addProvider(ISqlAccountBookElement* book, const QString& name)
    {
        return SaveProvider(book, name);
    }
    // A voucher of one line saved in the window's book.
    template <class V>
    static void fill(V* v, ISqlAccountBookElement* book, const QString& sn, int status, const TGUID& kind,
                     const TGUID& ware, int quantity, int price)
    {
        v->SetAccountBook(book);
        v->Reset();
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("Status"), status);
        v->SetField(QStringLiteral("CatalogIID"), kind.toString());
        v->SetField(QStringLiteral("WareSetXML"),
                    QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"%3\"/></Wareset>")
                        .arg(ware.toString())
                        .arg(quantity)
                        .arg(price));
        v->SetField(QStringLiteral("WareAmount"), Currency::fromInt(quantity * price));
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency::fromInt(quantity * price));
    }
    // The window's printer writes this PDF file.
    static QString printToPdf(TFmMain& w, const QTemporaryDir& dir)
    {
        const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
        QFile::remove(pdf);
        w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
        w.PrintPreview->Printer().setOutputFileName(pdf);
        return pdf;
    }
};

TEST_F(InStoreRoomWindow, TheBarsButtonEntersAVoucherThatIsPostedIntoTheStockJournal)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID ware = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) values (%s,%s,'',%s);"),
                                   {conn->GuidToSQL(ware), conn->StrToSQL(QStringLiteral("A-1")),
                                    conn->StrToSQL(QStringLiteral("滤清器"))})),
              S_OK);
    ComPtr<IProviderElement> provider = addProvider(book.get(), QStringLiteral("东风配件"));
    ASSERT_TRUE(provider);

    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);

    struct Refusal {
        QString title;
        QString textStart;
    };
    QList<Refusal> refusals;
    QWidget* lastControl = nullptr;
    boxes.answer(IDCANCEL);  // the first question is declined: the form stays
    boxes.answer(IDOK);
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        auto ok = [&] {
            f->LastBalloonTitle.clear();
            f->LastBalloonText.clear();
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals.append({f->LastBalloonTitle, f->LastBalloonText.section(QLatin1Char('\r'), 0, 0)});
            lastControl = f->LastBalloonControl;
        };
        EXPECT_FALSE(f->ESN->text().isEmpty()) << "a new voucher draws its number";
        EXPECT_GT(f->EStoreRoomElement->count(), 0);
        // Number and provider both missing: the number is refused first.
        f->ESN->clear();
        f->EProviderElement->Clear();
        ok();
        EXPECT_EQ(lastControl, f->ESN);
        QTest::mouseClick(f->Lsn, Qt::LeftButton);
        EXPECT_FALSE(f->ESN->text().isEmpty());
        ok();
        EXPECT_EQ(lastControl, f->EProviderElement);
        f->EProviderElement->SetElement(query<IElement>(provider).get());
        ok();  // no goods line yet
        EXPECT_EQ(lastControl, f->DrawGrid1);
        if (lastControl != f->DrawGrid1) {
            f->reject();
            return;
        }
        // One line in the grid: the ware (as the look-up sets it), then
        // quantity 3 and price 4 typed into their cells.
        chooseFirstLinesWare(f, book.get(), QStringLiteral("A-1"));
        for (const auto& [col, text] : {std::pair{5, "3"}, std::pair{6, "4"}}) typeIntoFirstLine(f, col, text);
        ok();  // the posting question declined: still open, focus on the draft box
        EXPECT_TRUE(f->isVisible());
        ok();  // asked again, confirmed
    }});
    button->click();
    ASSERT_EQ(script.shown, 1);
    

    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("必录项"), QStringLiteral("[单据编号]不能为空。")},
        {QStringLiteral("必录项"), QStringLiteral("[供货商]不能为空。")},
        {QStringLiteral("数据无效"), QStringLiteral("配件清单无条目或配件数量为0")},
        {QString(), QString()},
        {QString(), QString()},
    };
    ASSERT_EQ(refusals.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(refusals[i].title, expected[i].first) << i;
        EXPECT_EQ(refusals[i].textStart, expected[i].second) << i;
    }
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("入库录入"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("确认过账配件入库单。")));

    // The book: one posted voucher of the provider, and its one stock row.
    QStringList vouchers;
    ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select Status from V_InStoreRoom where Provider_IID=%s"),
                                        {conn->GuidToSQL(query<IUniqueObject>(provider)->GetID())}),
                                 vouchers),
              S_OK);
    ASSERT_EQ(vouchers, QStringList{QStringLiteral("0")});
    QStringList rows;
    ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select Amount from RWareIn where WareIID=%s"),
                                        {conn->GuidToSQL(ware)}),
                                 rows),
              S_OK);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toDouble(), 3.0);
}

// Another user stores the number the open form drew: the post draws the
// next one when it saves, and nothing fails.
TEST_F(InStoreRoomWindow, ANumberTakenWhileTheFormIsOpenIsDrawnAgainOnPosting)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID ware = addWare(conn.get(), QStringLiteral("A-1"), QStringLiteral("滤清器"));
    ComPtr<IProviderElement> provider = addProvider(book.get(), QStringLiteral("东风配件"));
    ASSERT_TRUE(provider);

    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    boxes.answer(IDOK);
    QString drawn;
    ComPtr<TInStoreRoomElement> theirs(new TInStoreRoomElement);
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        drawn = f->ESN->text();
        ASSERT_FALSE(drawn.isEmpty());
        fill(theirs.get(), book.get(), drawn, kVoucherPosted, movement::kCashPurchase, ware, 1, 1);
        ASSERT_EQ(theirs->SqlOp()->Save(true), 0);
        f->EProviderElement->SetElement(query<IElement>(provider).get());
        ComPtr<IWareRow> line = query<IWareRow>(f->DrawGrid1->RowSet()->GetRow(0));
        ASSERT_TRUE(line);
        line->SetWare(query<IZelvoAccountBookElement>(book)->FindWareBySerialCode(QStringLiteral("A-1")).get());
        f->DrawGrid1->setFocus();
        for (const auto& [col, text] : {std::pair{5, "3"}, std::pair{6, "4"}})
            TypeIntoCell(f->DrawGrid1, col, 1, QString::fromLatin1(text));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    button->click();
    theirs->SetAccountBook(nullptr);
    ASSERT_EQ(script.shown, 1);
    // The posting question only: no failure was shown.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("确认过账配件入库单。")));

    QStringList mine;
    ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select SN from V_InStoreRoom where Provider_IID=%s and Status=0"),
                                        {conn->GuidToSQL(query<IUniqueObject>(provider)->GetID())}),
                                 mine),
              S_OK);
    ASSERT_EQ(mine.size(), 1);
    // The next number of the same month.
    const QString prefix = drawn.section(QLatin1Char('-'), 0, 0);
    EXPECT_EQ(mine[0], Format(QStringLiteral("%s-%.2d"), {prefix, drawn.section(QLatin1Char('-'), 1).toInt() + 1}));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(distinct SN) from V_InStoreRoom")).toInt(), 2);
    QStringList rows;
    ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select VSN from RWareIn where Amount=3 and WareIID=%s"), {conn->GuidToSQL(ware)}),
                                 rows),
              S_OK);
    EXPECT_EQ(rows, QStringList{mine[0]}) << "the journal row carries the number the voucher was stored under";
}

// The form refuses what the book would not keep as typed: a number or a
// remark longer than its column, a quantity that is not an exact number
// ("1,5"), each with a balloon at its box; shortened and retyped, the
// voucher is stored as typed.
TEST_F(InStoreRoomWindow, OversizeTextsAndUnreadableQuantitiesAreRefusedAtTheForm)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID ware = addWare(conn.get(), QStringLiteral("A-1"), QStringLiteral("滤清器"));
    ComPtr<IProviderElement> provider = addProvider(book.get(), QStringLiteral("东风配件"));
    ASSERT_TRUE(provider);

    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    const QString number50 = QStringLiteral("N") + QString(49, QLatin1Char('7'));
    const QString remark4000(4000, QChar(u'备'));
    struct Refusal {
        QWidget* control;
        QString text;
    };
    QList<Refusal> refusals;
    boxes.answer(IDOK);  // the posting question
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        auto ok = [&] {
            f->LastBalloonControl = nullptr;
            f->LastBalloonText.clear();
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals.append({f->LastBalloonControl, f->LastBalloonText});
        };
        f->EProviderElement->SetElement(query<IElement>(provider).get());
        chooseFirstLinesWare(f, book.get(), QStringLiteral("A-1"));
        typeIntoFirstLine(f, 5, "1,5");
        ok();  // "1,5" is neither one and a half nor fifteen
        typeIntoFirstLine(f, 5, "3");

        // The number's box takes no more than its column holds.
        f->ESN->selectAll();
        QTest::keyClicks(f->ESN, number50 + QStringLiteral("8"));
        EXPECT_EQ(f->ESN->text(), number50);

        // A long remark pasted, then one more character typed.
        f->EComments->setFocus();
        f->EComments->insertPlainText(remark4000);
        QTest::keyClicks(f->EComments, QStringLiteral("x"));
        ok();
        QTest::keyClick(f->EComments, Qt::Key_Backspace);
        ok();  // stored
    }});
    button->click();
    ASSERT_EQ(script.shown, 1);

    ASSERT_EQ(refusals.size(), 3);
    // Refused as the quantity typed, with the figures a quantity takes and
    // why the comma is not one of them, not as a line without one.
    EXPECT_TRUE(refusals[0].text.startsWith(QStringLiteral("\r\n\r\n提示:在本系统中,数量 需在 ±")) &&
                refusals[0].text.endsWith(QStringLiteral(" 之内,小数最多 4 位,不能带逗号(千位分隔符)")))
        << refusals[0].text.toStdString();
    EXPECT_EQ(refusals[1].text, QStringLiteral("[备注]最多 4000 个字符,现有 4001 个。"));
    EXPECT_EQ(refusals[2].control, nullptr);
    QStringList stored;
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select SN from V_InStoreRoom"), stored), S_OK);
    EXPECT_EQ(stored, QStringList{number50});
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select Comments from V_InStoreRoom"), stored), S_OK);
    EXPECT_EQ(stored, QStringList{remark4000});
    ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select Amount from RWareIn where WareIID=%s"), {conn->GuidToSQL(ware)}),
                                 stored),
              S_OK);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toDouble(), 3.0);
}

// The form follows the user's stored hold options: without "自动编号" a new
// voucher comes without a number; the ">>" menu lists the kind's options as
// stored.
TEST_F(InStoreRoomWindow, TheFormFollowsTheStoredHoldOptions)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    const QString holdKey = QStringLiteral("TAdVInStoreRoomElement");
    Option()->WriteHoldParam(holdKey, 0x1A);
    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    QStringList menuSeen;
    QString sn = QStringLiteral("?");
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        sn = f->ESN->text();
        QTest::mouseClick(f->cbContinue, Qt::LeftButton);
        QTimer::singleShot(0, f, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            for (QAction* a : menu->actions()) menuSeen << Format(QStringLiteral("%s:%d"), {a->text(), int(a->isChecked())});
            menu->close();
        });
        QTest::mouseClick(f->BOption, Qt::LeftButton);
        QTest::mouseClick(f->BtCancel, Qt::LeftButton);
    }});
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(sn, QString());
    EXPECT_EQ(menuSeen, (QStringList{QStringLiteral("自动编号:0"), QStringLiteral("保持入库时间:1"),
                                     QStringLiteral("保持供货商:0"), QStringLiteral("保持经办人:1"),
                                     QStringLiteral("保持库房:1")}));
    Option()->WriteHoldParam(holdKey, 0x1B);
}

// A posted voucher's page in the window: its print command prints it to the
// (PDF) printer, the preview's layout panel changes and keeps the options,
// and the page's menu exports it into the chosen folder.
TEST_F(InStoreRoomWindow, APostedVouchersPagePrintsAndExports)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    const TGUID ware = addWare(book->GetDataConn().get(), QStringLiteral("A-7"), QStringLiteral("滤清器"));
    ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
    fill(v.get(), book.get(), QStringLiteral("202612-<77>"), kVoucherPosted, movement::kCashPurchase, ware, 3, 4);
    v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("赵六"));
    // The provider's telephone comes from its record.
    const TGUID provider = TGUID::create();
    ISqlDataConn* c = book->GetDataConn().get();
    ASSERT_EQ(c->Execute(Format(QStringLiteral("insert into EProvider(IID,SerialCode,ProviderName,Phone) "
                                               "values (%s,'P-9','华东配件','0571-8866');"),
                                {c->GuidToSQL(provider)})),
              S_OK);
    v->SetField(QStringLiteral("Provider_IID"), provider.toString());
    ASSERT_EQ(v->SqlOp()->Save(true), 0);

    w.ShowElement(static_cast<IVoucherElement*>(v.get()));
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    EXPECT_TRUE(html->EmbedWB->toPlainText().contains(QStringLiteral("202612-<77>")));
    EXPECT_TRUE(html->EmbedWB->toPlainText().contains(QStringLiteral("A-7")));
    // The lines' table: light rules, not black ones; the amounts' captions
    // stand right over their figures, the others left.
    QStringList looks;
    for (QTextFrame* frame : html->EmbedWB->document()->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame); table && table->columns() >= 6)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(0, c);
                const QTextCursor at = cell.firstCursorPosition();
                QTextCursor text = at;
                text.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                const int rule = cell.format().toTableCellFormat().leftBorderBrush().color().lightness();
                looks << Format(QStringLiteral("%s:%s:%s"), {text.selectedText().trimmed(),
                                                             at.blockFormat().alignment() & Qt::AlignRight ? QStringLiteral("right") : QStringLiteral("left"),
                                                             rule > 160 ? QStringLiteral("light") : QStringLiteral("dark")});
            }
    EXPECT_EQ(looks, (QStringList{QStringLiteral("配件编号:left:light"), QStringLiteral("名称:left:light"),
                                  QStringLiteral("车型:left:light"), QStringLiteral("单位:left:light"),
                                  QStringLiteral("数量:right:light"), QStringLiteral("单价:right:light"),
                                  QStringLiteral("合计:right:light")}))
        << looks.join(u'|').toStdString();

    // The window's print command: straight to the printer, a PDF here.
    QTemporaryDir dir;
    const QString pdf = printToPdf(w, dir);
    w.Action(QStringLiteral("acPrint"))->trigger();
    ASSERT_EQ(pdftest::PageCount(pdf), 1);
    QString text = pdftest::PageText(pdf, 1);
    for (const char* expected : {"配件入库单", "202612-<77>", "A-7", "赵六", "现款订购", "华东配件", "0571-8866"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("入库验货:")));
    // The page foot's slogan is printed too.
    if (ComPtr<IMyCompanyElement> company = query<IZelvoAccountBookElement>(book)->GetMyCompanyElement()) {
        EXPECT_TRUE(text.simplified().contains(company->GetSlogan().simplified())) << text.toStdString();
    }

    // The preview with its layout panel: the signature row asked for and
    // made the user's default by the frame's button.
    w.Action(QStringLiteral("AcViewByDesignPrintLayer"))->setChecked(true);
    w.Action(QStringLiteral("acPrintPreview"))->trigger();
    ASSERT_TRUE(w.PreviewShown());
    auto* frame = w.PlDocLayer->findChild<TFrmGoodsPrintLayer*>();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    QTest::mouseClick(frame->EbPrintSign, Qt::LeftButton, {}, QPoint(4, frame->EbPrintSign->height() / 2));
    QTest::mouseClick(w.BtPrintLayerApply, Qt::LeftButton);
    EXPECT_GE(w.PrintPreview->PageCount(), 1);
    QTest::mouseClick(frame->SpeedButton1, Qt::LeftButton);
    const QString user = query<IUniqueObject>(book->GetCurrentUser())->GetID().toString();
    ComPtr<IVarField> stored = book->GetVarFieldByName(user + QStringLiteral("\\In"), false);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->GetXmlValue().contains(QStringLiteral("bPrintSign=\"True\"")));
    QFile::remove(pdf);
    w.Action(QStringLiteral("acPrint"))->trigger();
    EXPECT_TRUE(pdftest::PageText(pdf, 1).contains(QStringLiteral("入库验货:")));
    w.Action(QStringLiteral("acClosePreview"))->trigger();
    w.Action(QStringLiteral("AcViewByDesignPrintLayer"))->setChecked(false);

    // The page's menu: the export into the folder the wizard was given.
    auto* page = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    QMenu* menu = page->MakeContextMenu(QPoint(5, 5));
    QAction* save = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("保存为Excel Xml电子表格(&X)")) save = a;
    ASSERT_TRUE(save);
    const QString folder = dir.filePath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TExportWizardRunner previous = SetExportWizardRunner([&](TFmExportToExcel& wizard) {
        wizard.SetFilePath(folder + QLatin1Char('/'));
        wizard.findChild<QCheckBox*>(QStringLiteral("ESaveAndOpen"))->setChecked(false);
        return wizard.Next() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    save->trigger();
    SetExportWizardRunner(previous);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files, QStringList{QStringLiteral("导出配件入库单-202612-_77_.XML")});
    QFile file(QDir(folder).filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("202612-&lt;77&gt;")));
    EXPECT_TRUE(xml.contains(QStringLiteral("A-7")));
}

// An outbound voucher's page in the window prints with its own texts and
// offers the same export.
TEST_F(InStoreRoomWindow, AnOutboundVouchersPagePrintsWithItsOwnTexts)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID cust = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,%s)"),
                                   {conn->GuidToSQL(cust), conn->GuidToSQL(kCustKindIID),
                                    conn->StrToSQL(QStringLiteral("东风机械"))})),
              S_OK);
    const TGUID ware = addWare(conn.get(), QStringLiteral("B-9"), QStringLiteral("机油"));
    ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
    fill(v.get(), book.get(), QStringLiteral("2026012-001"), kVoucherDraft, movement::kCreditSale, ware, 2, 5);
    v->SetField(QStringLiteral("Cust_IID"), cust.toString());
    ASSERT_EQ(v->SqlOp()->Save(true), 0);

    w.ShowElement(static_cast<IVoucherElement*>(v.get()));
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    EXPECT_TRUE(html->EmbedWB->toPlainText().contains(QStringLiteral("东风机械")));
    QTemporaryDir dir;
    const QString pdf = printToPdf(w, dir);
    w.Action(QStringLiteral("acPrint"))->trigger();
    const QString text = pdftest::PageText(pdf, 1);
    for (const char* expected : {"配件出库单草稿", "客户名称:", "东风机械", "2026012-001", "出库类型:", "B-9"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    QMenu* menu = html->MakeContextMenu(QPoint(5, 5));
    QStringList captions;
    for (QAction* a : menu->actions()) captions << a->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("保存为Excel Xml电子表格(&X)"))) << captions.join(u'|').toStdString();
}

// The window's page setup on a voucher's page edits the voucher's own page
// record (A4, 15 mm margins to begin with); its next printout uses it.
TEST_F(InStoreRoomWindow, AVouchersPageSetupIsUsedByItsPrintout)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    const TGUID ware = addWare(book->GetDataConn().get(), QStringLiteral("A-8"), QStringLiteral("皮带"));
    ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
    fill(v.get(), book.get(), QStringLiteral("202612-08"), kVoucherDraft, movement::kCashPurchase, ware, 1, 1);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    w.ShowElement(static_cast<IVoucherElement*>(v.get()));
    QTemporaryDir dir;
    const QString pdf = printToPdf(w, dir);
    w.Action(QStringLiteral("acPrint"))->trigger();
    EXPECT_EQ(pdftest::PageSize(pdf), QStringLiteral("595 x 842"));

    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TFmCommPageSetup*>(QApplication::activeModalWidget());
        if (!dialog) {
            // Another window would keep the test waiting.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        shown = true;
        EXPECT_EQ(dialog->EMarginLeft->text(), QStringLiteral("1.5"));
        dialog->ELandscape->click();
        dialog->findChild<QPushButton*>(QStringLiteral("BtOk"))->click();
    });
    w.Action(QStringLiteral("acPageSetup"))->trigger();
    ASSERT_TRUE(shown);
    QFile::remove(pdf);
    w.Action(QStringLiteral("acPrint"))->trigger();
    EXPECT_EQ(pdftest::PageSize(pdf), QStringLiteral("842 x 595"));
    EXPECT_TRUE(pdftest::PageText(pdf, 1).contains(QStringLiteral("配件入库单草稿")));
}

}  // namespace

}  // namespace InStoreRoomWindowTestFile
