// The ware import and the contact import in the real main window, by mouse
// and keys: wares with opening stock from an .xlsx (the user lets a price
// that is no number go in as 0), wares from the catalogue service over
// https, a contact import that stays on its column page until an
// organisation is chosen, then is cancelled, and an import of 5,000 rows
// whose windows keep painting and which the user stops, reading and saving.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ZelvoKinds.h"
#include "app/FmProgress.h"
#include "app/WebSVRConnection.h"
#include "app/WebTestServers.h"
#include "basic/DialogScript.h"
#include "basic/FmBatchImportWizard.h"
#include "basic/ImportWizardScript.h"
#include "basic/ware/WareElement.h"
#include "controls/CellView/CellView.h"
#include "core/HtmlHelpers.h"
#include "stock/WareImport.h"
#include "support/XlsxWriter.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/WindowClicks.h"

namespace WareImportWindowTestFile {

using namespace uitest;

namespace {

// The product's program with a web client that trusts the test server and
// balloons recorded.
class TImportProgram : public TZelvoProgam {
public:
    ZELVO_CLASS(TImportProgram)
    ComPtr<IWebSVRConnection> GetWebConnection() override
    {
        // Created at the first request and then kept, so later callers share one connection.
        if (!m_web) m_web = new TWebSVRConnection(webtest::OnLineTrustingTestServers());
        return m_web;
    }
    bool ShowBalloon(QWidget* control, const QString& title, const QString& text) override
    {
        // Recorded as object name, title and text with bars between them; a null control leaves
        // the name empty. Returning true reports the balloon as shown, though nothing appears on
        // screen.
        balloons << (control ? control->objectName() : QString()) + QStringLiteral("|") + title + QStringLiteral("|") + text;
        return true;
    }
    QStringList balloons;

private:
    ComPtr<IWebSVRConnection> m_web;
};

// Starts the whole program for each test on an emptied data directory, with a local https server,
// scripted message boxes and the real main window. A test calls open() first, since the window
// does not exist before that.
class WareImportWindow : public ::testing::Test {
protected:
    WareImportWindow()
    {
        RegisterZelvoKinds();
        InstallZelvoServices();
        // Clears what an earlier run left in the data directory. The checks that count rows in
        // whole tables need a book without old data.
        QDir(program->GetDataDir()).removeRecursively();
        program->GetOption()->SetDefaultUNC(QString());
        SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
    }
    ~WareImportWindow() override
    {
        // The window goes first, while the program and the options are still there. Left to its
        // member destructor it would outlive both EndRun and the options.
        window.reset();
        program->EndRun();
        SetOption(nullptr);
    }
    TFmMain& open()
    {
        window = std::make_unique<TFmMain>();
        window->resize(1000, 680);
        window->show();
        window->SetStartUp(nullptr, {});
        // The answers have to exist before the start event is handled and stay alive until the
        // log-in is over. That is why the event is posted and then delivered at once, inside this
        // scope.
        LoginAnswers answers({Admin()});
        QCoreApplication::postEvent(window.get(), new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(window.get());
        QApplication::processEvents();
        // Expectations, not assertions, because a function that returns a reference cannot use
        // ASSERT; a test that needs the book checks it again.
        EXPECT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
        EXPECT_TRUE(window->GetAccountBook());
        return *window;
    }
    bool clickCommand(const QString& caption)
    {
        QMenu* menu = window->ppmCmd;
        // Emitted by hand so that handlers connected to the signal have prepared the menu's
        // actions before it pops up.
        emit menu->aboutToShow();
        menu->popup(window->mapToGlobal(QPoint(40, 40)));
        (void)QTest::qWaitForWindowExposed(menu);
        // The caption must match the action's text exactly, including the mnemonic, as in
        // "批量数据导入...(&I)".
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                // The command runs once the menu is done with the click.
                QApplication::processEvents();
                return true;
            }
        // Closes the menu before reporting, so that an open popup does not swallow the mouse input
        // of later steps.
        menu->close();
        ADD_FAILURE() << "no command " << qPrintable(caption);
        return false;
    }
    static QStringList results(TFmBatchImportWizard* f) { return ImportPreviewTexts(f); }
    // Tests read the wizard's page straight after this click, so they count on the step's work
    // being finished when it returns.
    static void next(TFmBatchImportWizard* f) { QTest::mouseClick(f->BtNext, Qt::LeftButton); }

    webtest::THttpServer server{webtest::THttpServer::TScheme::Https};
    ComPtr<TImportProgram> program = NewProgram<TImportProgram>();
    // Has to follow program, whose pointer it takes: members are initialised in the order of their
    // declaration.
    TScopedProgram scoped{program.get()};
    plat::ScriptedMessageBoxes boxes;
    std::unique_ptr<TFmMain> window;
};

TEST_F(WareImportWindow, WaresFromAWorkbookWithOpeningStockAndFromTheCatalogue)
{
    open();
    ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const QList<TImportCell> cells = WareImportKind()->Cells(book.get());
    // Cells 12 and 13, a store room's quantity and position, are used as captions below, so at
    // least 14 are needed.
    ASSERT_GE(cells.size(), 14);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wares.xlsx"));
    // W1 is complete, W2 has a price that is no number, and W3 has no name. Only the fault of W2
    // can be waived by the user.
    ASSERT_TRUE(testsupport::WriteXlsx(file, {{QStringLiteral("配件"),
                                               {{"编号", "配件名称", "参考购价", cells[12].Caption, cells[13].Caption},
                                                {"W1", "刹车片", 12.5, 5, "A-01"},
                                                {"W2", "机油", "abc", 3, QVariant()},
                                                {"W3", QVariant(), 1, 1, QVariant()}}}}));
    server.SetRoute("/WareList/WareList.Xml", 200, "text/xml",
                    "<WareList><Ware SerialCode=\"K-1\" WareName=\"滤芯\" InPrice=\"3\"/><Ware SerialCode=\"K-2\" "
                    "WareName=\"皮带\"/><Ware SerialCode=\"K-3\" WareName=\"油封\"/></WareList>");

    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("配件目录")));
    // One step for each time the wizard opens: the first imports the workbook, the second the
    // catalogue. The steps capture locals by reference, so those have to outlive the script.
    DialogScriptOf<TFmBatchImportWizard> wizard(
        {[&](TFmBatchImportWizard* f) {
             next(f);
             ASSERT_TRUE(f->RbExcel && f->RbExcel->isChecked());
             f->EFileName->setFocus();
             QTest::keyClicks(f->EFileName, file);
             next(f);
             QTest::mouseClick(f->LbSheets->viewport(), Qt::LeftButton, {},
                               f->LbSheets->visualItemRect(f->LbSheets->item(0)).center());
             next(f);
             ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kFdAlign);
             // The column page lists every cell the import knows, including those the workbook has
             // no column for.
             EXPECT_EQ(f->FieldGrid->rowCount(), cells.size());
             next(f);
             ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kRsToCellset);
             EXPECT_EQ(results(f), (QStringList{"新增", "不导入", "不导入"}));
             // The user lets the price that is no number go in as 0.
             QTest::mouseClick(f->CbAcceptBadNumbers, Qt::LeftButton, {}, QPoint(5, f->CbAcceptBadNumbers->height() / 2));
             // Accepting bad numbers frees W2 alone; W3 still lacks its name and stays out.
             EXPECT_EQ(results(f), (QStringList{"新增", "新增", "不导入"}));
             next(f);
         },
         [&](TFmBatchImportWizard* f) {
             next(f);
             // Clicked near the left edge because a radio button reacts only over its indicator
             // and text, and the middle of a wide one can lie outside them.
             QTest::mouseClick(f->RbCatalogue, Qt::LeftButton, {}, QPoint(5, f->RbCatalogue->height() / 2));
             EXPECT_FALSE(f->EFileName->isVisible());
             f->EServer->setFocus();
             // The host is typed without a scheme, and the server it reaches speaks https.
             QTest::keyClicks(f->EServer, QString::fromStdString(server.Host()));
             next(f);
             ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kCatalogue);
             // The download is already over when this page can be read, so the status is checked
             // without waiting.
             EXPECT_EQ(f->LbCatalogueStatus->text(), QStringLiteral("数据下载成功，点击下一步查看"));
             next(f);
             ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kRsToCellset);
             EXPECT_EQ(results(f), (QStringList{"新增", "新增", "新增"}));
             next(f);
         }});
    ASSERT_TRUE(clickCommand(QStringLiteral("批量数据导入...(&I)")));
    EXPECT_EQ(wizard.shown, 1);
    ASSERT_GE(boxes.count(), 1);
    // The closing message counts the waived row as added: W1 and W2 make 2, and W3 is the 1
    // refused.
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("导入完成：新增 2 行，更新 0 行，拒绝 1 行。")))
        << qPrintable(boxes.last().text);
    // One opening movement for each added ware, 5 for W1 and 3 for W2, which gives the sum of 8
    // below. The quantity 1 of the refused W3 is not booked.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from RWareIn where VSN='期初导入'")).toInt(), 2);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Sum(Amount) from RWareIn where VSN='期初导入'")).toCurrency(),
              Currency::fromInt(8));
    // The text "abc" was let in as a price of 0, which is what a default Currency holds.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select InPrice from EWare where SerialCode='W2'")).toCurrency(), Currency());

    // The same command again, which now plays the script's second step.
    ASSERT_TRUE(clickCommand(QStringLiteral("批量数据导入...(&I)")));
    EXPECT_EQ(wizard.shown, 2);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("导入完成：新增 3 行，更新 0 行，拒绝 0 行。")))
        << qPrintable(boxes.last().text);
    const std::vector<webtest::TRecordedRequest> asked = server.Requests();
    // A single request over both imports: the workbook run asked the server for nothing, and the
    // catalogue was not fetched again for the preview or the save.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(QString::fromStdString(asked[0].Body), QStringLiteral("PathIID=") + UrlEncodeAnsi(kWaresIID.toString()));
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage());
    ASSERT_TRUE(page);
    // One ware from each import has to be visible in the list on show, not merely stored.
    EXPECT_GE(RowWithText(page->LView, QStringLiteral("皮带")), 0);
    EXPECT_GE(RowWithText(page->LView, QStringLiteral("刹车片")), 0);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from EWare where SerialCode in ('W1','W2','K-1','K-2','K-3')")).toInt(),
              5);
}

TEST_F(WareImportWindow, AContactImportWaitsForItsOrganisationAndACancelSavesNothing)
{
    open();
    ComPtr<ISqlDataConn> conn = window->GetAccountBook()->GetDataConn();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("contacts.xlsx"));
    ASSERT_TRUE(testsupport::WriteXlsx(file, {{QStringLiteral("联系人"), {{"编号", "姓名"}, {"L1", "小王"}}}}));
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("通讯录")));
    // Queued before the wizard opens and used in this order, one for each press of the cancel
    // button.
    boxes.answer(IDCANCEL);
    boxes.answer(IDOK);
    DialogScriptOf<TFmBatchImportWizard> wizard({[&](TFmBatchImportWizard* f) {
        next(f);
        f->EFileName->setFocus();
        QTest::keyClicks(f->EFileName, file);
        next(f);
        QTest::mouseClick(f->LbSheets->viewport(), Qt::LeftButton, {},
                          f->LbSheets->visualItemRect(f->LbSheets->item(0)).center());
        next(f);
        // The organisation field has to exist on the column page before the test can show that
        // leaving it empty blocks the next step.
        ASSERT_TRUE(f->EOrganElement);
        next(f);
        EXPECT_EQ(f->CurrentPage(), TFmBatchImportWizard::kFdAlign);
        // Asserted first because last() on an empty list is not allowed. The expected text follows
        // the bar-separated form in which ShowBalloon records it.
        ASSERT_FALSE(program->balloons.isEmpty());
        EXPECT_EQ(program->balloons.last(), QStringLiteral("EOrganElement|必录项|[所属单位]不能为空。\r\n"
                                                           "点击 所属单位... 标签按钮可进行选择输入。"));
        // "取消" asks; the first answer keeps the wizard, the second ends it.
        QTest::mouseClick(f->BtCancel, Qt::LeftButton);
        // The question was answered with IDCANCEL, which cancels the cancelling, so the wizard
        // stays open.
        EXPECT_TRUE(f->isVisible());
        QTest::mouseClick(f->BtCancel, Qt::LeftButton);
    }});
    ASSERT_TRUE(clickCommand(QStringLiteral("批量数据导入...(&I)")));
    EXPECT_EQ(wizard.shown, 1);
    // Exactly the two questions: a third box would mean that the import had gone on to a closing
    // message.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确认取消本次数据导入?"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("数据导入"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from ELinkMan")).toInt(), 0);
}

// Presses Stop in the progress window once it has shown, and counts what
// the event loop did meanwhile: its own ticks and the progress window's
// paints.
class StopWhenShown : public QObject {
public:
    StopWhenShown()
    {
        // The timer fires only when the event loop runs, so each tick is proof that the long work
        // let events through. Ticks are counted whether or not the object is armed.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++ticks;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TFmProgress*>(w);
                if (!form || !form->isVisible() || form->Stopped || !armed) continue;
                // Waits for the third tick that finds the window visible: m_seen goes 1, 2, 3 and
                // only then is Stop pressed. At 20 ms a tick, this leaves the window time to
                // paint.
                if (++m_seen < 3) continue;
                // Disarmed before the click, so that a tick arriving while the click is handled
                // cannot press Stop a second time.
                armed = false;
                ++stops;
                QTest::mouseClick(form->Estop, Qt::LeftButton);
            }
        });
        m_timer.start(20);
        // Installed on the application, the filter sees events for widgets it holds no pointer to,
        // such as a progress window created later.
        qApp->installEventFilter(this);
    }
    ~StopWhenShown() override { qApp->removeEventFilter(this); }
    // Climbs from the painted object through its parents, so a paint of a label or button inside
    // the progress window counts too, and once at most because the climb ends there. It returns
    // false to let every event pass on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            for (QObject* o = watched; o; o = o->parent())
                if (qobject_cast<TFmProgress*>(o)) {
                    ++paints;
                    break;
                }
        return false;
    }
    // Starts a new measurement for the next long step. The stops are left alone and add up over
    // the test, 1 after the reading and 2 after the saving.
    void Arm()
    {
        armed = true;
        m_seen = 0;
        ticks = paints = 0;
    }
    bool armed = false;
    int ticks = 0;
    int paints = 0;
    int stops = 0;

private:
    QTimer m_timer;
    int m_seen = 0;
};

TEST_F(WareImportWindow, AnImportOfFiveThousandRowsKeepsPaintingAndCanBeStopped)
{
    open();
    ComPtr<ISqlDataConn> conn = window->GetAccountBook()->GetDataConn();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("many.xlsx"));
    QList<QList<QVariant>> rows{{"编号", "配件名称", "参考购价"}};
    // Codes run from M1 to M5000 with valid names and prices, so no row is refused and only a stop
    // can keep the count below 5000.
    for (int i = 1; i <= 5000; ++i) rows << QList<QVariant>{QStringLiteral("M%1").arg(i), QStringLiteral("件%1").arg(i), i};
    ASSERT_TRUE(testsupport::WriteXlsx(file, {{QStringLiteral("配件"), rows}}));
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("配件目录")));
    // Declared before the wizard's script, which refers to it and arms it twice.
    StopWhenShown stopper;
    DialogScriptOf<TFmBatchImportWizard> wizard({[&](TFmBatchImportWizard* f) {
        next(f);
        f->EFileName->setFocus();
        QTest::keyClicks(f->EFileName, file);
        next(f);
        QTest::mouseClick(f->LbSheets->viewport(), Qt::LeftButton, {},
                          f->LbSheets->visualItemRect(f->LbSheets->item(0)).center());
        // The sheet page shows only the first 20 lines of the 5,001 in the file.
        EXPECT_EQ(f->SheetGrid->rowCount(), 20);
        next(f);
        ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kFdAlign);
        // Checking the rows for the preview: the user stops it and stays.
        stopper.Arm();
        next(f);
        EXPECT_EQ(stopper.stops, 1);
        // Holds whenever Stop was pressed, as the press itself takes three ticks; the paint count
        // below is the independent sign that the window was drawn.
        EXPECT_GE(stopper.ticks, 3);
        EXPECT_GT(stopper.paints, 0);
        EXPECT_EQ(f->CurrentPage(), TFmBatchImportWizard::kFdAlign);
        // A stopped reading leaves no partly filled collection behind, and the wizard remains on
        // the column page.
        EXPECT_FALSE(f->Rows());
        // Not armed this time, so the same reading runs to its end and the preview counts all
        // 5,000 rows.
        next(f);
        ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kRsToCellset);
        EXPECT_EQ(f->LbPreviewCounts->text(), QStringLiteral("新增 5000 行，更新 0 行，不导入 0 行"));
        // Saving: stopped again, after the first rows.
        stopper.Arm();
        next(f);
    }});
    ASSERT_TRUE(clickCommand(QStringLiteral("批量数据导入...(&I)")));
    EXPECT_EQ(wizard.shown, 1);
    // One stop for the reading and one for the saving; a missing second stop would mean that the
    // save ran through unhindered.
    EXPECT_EQ(stopper.stops, 2);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("导入已停止"))) << qPrintable(boxes.last().text);
    // Rows saved before the stop stay in the book, unlike a cancel before saving, which stores
    // nothing. The exact number depends on timing, so only the bounds are checked: more than 0 and
    // fewer than 5000.
    const int saved = conn->QueryValue(QStringLiteral("select Count(1) from EWare where SerialCode like 'M%'")).toInt();
    EXPECT_GT(saved, 0);
    EXPECT_LT(saved, 5000);
}

}  // namespace

}  // namespace WareImportWindowTestFile
