// The spreadsheet import in the real main window, by mouse and keys: a
// customer folder's command "批量数据导入...(&I)", the wizard's pages, the
// preview marking the rows that do not go in, "完成(&F)", the summary, and
// the good rows listed in the folder; a 200-row .xlsx and the .xls a
// spreadsheet program wrote, on both engines.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "basic/DialogScript.h"
#include "basic/ImportWizardScript.h"
#include "basic/FmBatchImportWizard.h"
#include "basic/cust/CustFolder.h"
#include "controls/CellView/CellView.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "support/FixedNow.h"
#include "support/MachineZone.h"
#include "support/XlsxWriter.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/WindowClicks.h"

namespace ImportWindowTestFile {

using namespace uitest;

namespace {

class ImportWindow : public LoggedInBookWindow {
protected:
    TCellView* shownList()
    {
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage());
        EXPECT_TRUE(page) << "no list shown";
        return page ? page->LView : nullptr;
    }
    // The window's command menu, popped up and the item clicked.
    bool clickCommand(const QString& caption)
    {
        QMenu* menu = window->ppmCmd;
        emit menu->aboutToShow();
        menu->popup(window->mapToGlobal(QPoint(40, 40)));
        (void)QTest::qWaitForWindowExposed(menu);
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                // The command runs once the menu is done with the click.
                QApplication::processEvents();
                return true;
            }
        menu->close();
        ADD_FAILURE() << "no command " << qPrintable(caption);
        return false;
    }
    QString cell(ICellSet* set, int column, int row)
    {
        Variant v;
        set->GetCellValue(column, row, v);
        return VarToStr(v);
    }
    // The wizard's pages done as a person does them: the file typed, the
    // sheet clicked, the pairing taken as proposed, the preview read.
    std::function<void(TFmBatchImportWizard*)> runWizard(const QString& file, const QString& sheet,
                                                         std::function<void(TFmBatchImportWizard*)> preview)
    {
        return [=](TFmBatchImportWizard* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("批量数据导入向导"));
            QTest::mouseClick(f->BtNext, Qt::LeftButton);
            ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kSelectDs);
            f->EFileName->setFocus();
            QTest::keyClicks(f->EFileName, file);
            QTest::mouseClick(f->BtNext, Qt::LeftButton);
            ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kAnasysExcel);
            const QList<QListWidgetItem*> items = f->LbSheets->findItems(sheet, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            QTest::mouseClick(f->LbSheets->viewport(), Qt::LeftButton, {}, f->LbSheets->visualItemRect(items[0]).center());
            EXPECT_GT(f->SheetGrid->rowCount(), 0);
            QTest::mouseClick(f->BtNext, Qt::LeftButton);
            ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kFdAlign);
            // The sheet's IID column was found and taken.
            EXPECT_TRUE(f->CbGuid->isChecked());
            QTest::mouseClick(f->BtNext, Qt::LeftButton);
            ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kRsToCellset);
            EXPECT_EQ(f->BtNext->text(), QStringLiteral("完成(&F)"));
            preview(f);
            QTest::mouseClick(f->BtNext, Qt::LeftButton);
        };
    }
};

TEST_P(ImportWindow, CustomersFromAnXlsxAndAnXlsGoIntoTheFolderAndTheBadRowsStayOut)
{
    const TGUID folder = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECustFolder(IID,PathIID,FolderName) values (%s,%s,'导入客户')"),
                                   {conn->GuidToSQL(folder), conn->GuidToSQL(kCustKindIID)})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,SerialCode,CustName) values (%s,%s,'K1','老客户')"),
                                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kCustKindIID)})),
              S_OK);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("customers.xlsx"));
    QList<QList<QVariant>> sheet{{"编号", "客户名称", "联系人", "电话", "期初应收", "备注", "IID"}};
    for (int i = 1; i <= 200; ++i) {
        QList<QVariant> row{QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')),
                            QStringLiteral("客户%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("联系人"),
                            13800000000.0 + i, 10.25, QStringLiteral("第%1行").arg(i), QVariant()};
        if (i == 50) row[6] = QStringLiteral("bad-guid");
        if (i == 100) row[1] = QStringLiteral("老客户");
        if (i == 150) row[4] = QStringLiteral("一百");
        sheet << row;
    }
    ASSERT_TRUE(testsupport::WriteXlsx(xlsx, {{QStringLiteral("客户清单"), sheet}}));

    open(Admin());
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("导入客户")));
    DialogScriptOf<TFmBatchImportWizard> wizard(
        {runWizard(xlsx, QStringLiteral("客户清单"),
                   [this](TFmBatchImportWizard* f) {
                       ComPtr<ICellSet> set = f->PreviewView->GetCellSet();
                       ASSERT_TRUE(set);
                       ASSERT_EQ(f->PreviewView->GetItemCount(), 200);
                       for (int row = 0; row < 200; ++row) {
                           const bool bad = row == 49 || row == 99 || row == 149;
                           EXPECT_EQ(cell(set.get(), 0, row), bad ? QStringLiteral("不导入") : QStringLiteral("新增")) << row;
                       }
                       // The money cell that failed shows what was there.
                       EXPECT_EQ(cell(set.get(), 10, 149), QStringLiteral("一百"));
                       EXPECT_EQ(cell(set.get(), 1, 149), QStringLiteral("期初应收 不是数字: 一百"));
                       EXPECT_EQ(cell(set.get(), 1, 99), QStringLiteral("客户名称重复"));
                       EXPECT_EQ(f->LbPreviewCounts->text(), QStringLiteral("新增 197 行，更新 0 行，不导入 3 行"));
                   }),
         runWizard(QStringLiteral(ZELVO_CUSTOMERS_XLS), QStringLiteral("客户"), [this](TFmBatchImportWizard* f) {
             ComPtr<ICellSet> set = f->PreviewView->GetCellSet();
             ASSERT_EQ(f->PreviewView->GetItemCount(), 6);
             QStringList results;
             for (int row = 0; row < 6; ++row) results << cell(set.get(), 0, row);
             EXPECT_EQ(results, (QStringList{"新增", "新增", "不导入", "不导入", "不导入", "新增"}));
         })});

    ASSERT_TRUE(clickCommand(QStringLiteral("批量数据导入...(&I)")));
    EXPECT_EQ(wizard.shown, 1);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("导入完成：新增 197 行，更新 0 行，拒绝 3 行。")))
        << qPrintable(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("第 51 行 客户050: 全球识别码(GUID)无效: bad-guid")))
        << qPrintable(boxes.last().text);
    TCellView* view = shownList();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetItemCount(), 197);
    EXPECT_GE(RowWithText(view, QStringLiteral("客户001")), 0);
    EXPECT_LT(RowWithText(view, QStringLiteral("客户150")), 0);

    ASSERT_TRUE(clickCommand(QStringLiteral("批量数据导入...(&I)")));
    EXPECT_EQ(wizard.shown, 2);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("导入完成：新增 3 行，更新 0 行，拒绝 3 行。")))
        << qPrintable(boxes.last().text);
    view = shownList();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetItemCount(), 200);

    // Read back from the book: the good rows, in the folder, as typed.
    const QString in = Format(QStringLiteral(" from ECust where PathIID=%s"), {conn->GuidToSQL(folder)});
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1)") + in).toInt(), 200);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Phone") + in + QStringLiteral(" and SerialCode='E007'")).toString(),
              QStringLiteral("13800000007"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select InitReceiveAble") + in + QStringLiteral(" and SerialCode='X001'"))
                  .toCurrency(),
              *Currency::fromString(QStringLiteral("100.5")));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select CustName") + in + QStringLiteral(" and SerialCode='X006'")).toString(),
              QStringLiteral("引号'客户\";--"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from ECust where CustName='老客户'")).toInt(), 1);
}

// A clerk's sheet as a spreadsheet program writes it: days in a comment
// column, one by mistake in the opening receivable, 29 February 1900, and a
// ware with opening stock; the machine a day ahead of UTC, the session's
// business date moved back and the clock at the last millisecond of
// another day. The days go in as the sheet shows them (the grid of the
// sheet page shows them so too), the day in the amount is refused naming
// it, and the opening stock is dated on the business date.
TEST_P(ImportWindow, DaysOfASheetGoInAsItShowsThemAndOpeningStockOnTheBusinessDate)
{
    using testsupport::TXlsxShown;
    const MachineZone zone(MachineZone::kDayAhead);
    const TGUID folder = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECustFolder(IID,PathIID,FolderName) values (%s,%s,'导入客户')"),
                                   {conn->GuidToSQL(folder), conn->GuidToSQL(kCustKindIID)})),
              S_OK);
    QTemporaryDir dir;
    const QString customers = dir.filePath(QStringLiteral("customers.xlsx"));
    const QVariant day = QVariant::fromValue(TXlsxShown{46374});
    ASSERT_TRUE(testsupport::WriteXlsx(
        customers, {{QStringLiteral("客户清单"),
                     {{"编号", "客户名称", "期初应收", "备注", "IID"},
                      {"D1", "客户甲", 10, day},
                      {"D2", "客户乙", 0, QVariant::fromValue(TXlsxShown{46374 + 86399.999 / 86400, 22})},
                      {"D3", "客户丙", day, "记错列"},
                      {"D4", "客户丁", 0, QVariant::fromValue(TXlsxShown{60})}}}}));

    TFmMain& w = open(Admin());
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    moveBusinessDate(EncodeDate(2026, 11, 30));
    const FixedNow now(EncodeDateTime(2026, 12, 18, 23, 59, 59, 999));

    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("导入客户")));
    QStringList grid;
    DialogScriptOf<TFmBatchImportWizard> wizard({runWizard(customers, QStringLiteral("客户清单"), [&](TFmBatchImportWizard* f) {
        for (int r = 0; r < f->SheetGrid->rowCount(); ++r)
            grid << (f->SheetGrid->item(r, 3) ? f->SheetGrid->item(r, 3)->text() : QString());
        ComPtr<ICellSet> set = f->PreviewView->GetCellSet();
        ASSERT_EQ(f->PreviewView->GetItemCount(), 4);
        EXPECT_EQ(ImportPreviewTexts(f).join(u'|').toStdString(), "新增|新增|不导入|新增");
        EXPECT_EQ(cell(set.get(), 1, 2).toStdString(), "期初应收 不是数字: 2026-12-18");
    })});
    ASSERT_TRUE(clickCommand(QStringLiteral("批量数据导入...(&I)")));
    EXPECT_EQ(wizard.shown, 1);
    EXPECT_EQ(grid.join(u'|').toStdString(), "2026-12-18|2026-12-18 23:59:59|记错列|1900-02-29");
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("导入完成：新增 3 行，更新 0 行，拒绝 1 行。")))
        << qPrintable(boxes.last().text);
    QStringList comments;
    for (const char* code : {"D1", "D2", "D4"})
        comments << conn->QueryValue(QStringLiteral("select Comments from ECust where SerialCode='%1'").arg(QLatin1String(code))).toString();
    EXPECT_EQ(comments.join(u'|').toStdString(), "2026-12-18|2026-12-18 23:59:59|1900-02-29");
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from ECust where SerialCode='D3'")).toInt(), 0);

    // A ware with its opening stock, the stock's day the business date.
    // The sheet's opening stock column: the first store room's name and 库存.
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ComPtr<IInterfaceList> rooms = zelvo ? zelvo->GetStoreRooms() : nullptr;
    ASSERT_TRUE(rooms && rooms->Count() >= 1);
    ComPtr<IElement> firstRoom = query<IElement>(rooms->Get(0));
    ASSERT_TRUE(firstRoom);
    const QString stockColumn = firstRoom->GetCaption() + QStringLiteral("库存");
    const QString wares = dir.filePath(QStringLiteral("wares.xlsx"));
    ASSERT_TRUE(testsupport::WriteXlsx(wares, {{QStringLiteral("配件"),
                                                {{"编号", "配件名称", "备注", stockColumn, "IID"},
                                                 {"W-D1", "刹车片", day, 5}}}}));
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("配件目录")));
    DialogScriptOf<TFmBatchImportWizard> wareWizard({runWizard(wares, QStringLiteral("配件"), [](TFmBatchImportWizard* f) {
        EXPECT_EQ(ImportPreviewTexts(f), (QStringList{"新增"}));
    })});
    ASSERT_TRUE(clickCommand(QStringLiteral("批量数据导入...(&I)")));
    EXPECT_EQ(wareWizard.shown, 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Comments from EWare where SerialCode='W-D1'")).toString().toStdString(),
              "2026-12-18");
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"),
                             conn->QueryValue(QStringLiteral("select VrDate from RWareIn where VSN='期初导入'")).toDateTime())
                  .toStdString(),
              "2026-11-30 00:00:00.000");
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(ImportWindow);

}  // namespace ImportWindowTestFile
