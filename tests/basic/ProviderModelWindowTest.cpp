// Providers and host models by hand in the real main window on both
// engines: the navigator's product catalogue lists host models and wares; a
// host model typed into its form shows in its node and on its card; a
// provider typed into its form in a provider folder shows in that folder and
// on its card; a provider an inbound voucher names is refused when deleted
// from its row.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "basic/DialogScript.h"
#include "basic/host/FmModel.h"
#include "basic/provider/FmProvider.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "ui/WindowClicks.h"

namespace ProviderModelWindowTestFile {

using namespace uitest;

namespace {

class ProviderModelWindow : public LoggedInBookWindow {
protected:
    TCellView* shownList() { return ShownList(*window); }
    bool command(const QString& caption) { return ChooseCommand(*window, caption); }
    QString cardOf(TCellView* view, int row) { return CardOfRow(*window, view, row); }
    QString cell(TCellView* view, int column, int row)
    {
        Variant v;
        view->GetCellSet()->GetCellValue(column, row, v);
        return VarToStr(v);
    }
};

TEST_P(ProviderModelWindow, AModelAndAProviderMadeInTheirFormsShowInTheirNodesAndCards)
{
    const TGUID local = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProviderFolder(IID,PathIID,FolderName) values (%s,%s,'本地')"),
                                   {conn->GuidToSQL(local), conn->GuidToSQL(KindID(TKind::Providers))})),
              S_OK);
    open(Admin());

    // The product catalogue: host models first, then the wares.
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("产品目录")));
    TCellView* view = shownList();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 2);
    EXPECT_EQ(cell(view, 0, 0), QStringLiteral("主机型号"));
    EXPECT_EQ(cell(view, 0, 1), QStringLiteral("配件目录"));

    // A host model typed into its form.
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("主机型号")));
    DialogScriptOf<TFmmodel> model({[](TFmmodel* f) {
        QTest::keyClicks(f->EmodelName, QStringLiteral("PC200-8"));
        QTest::keyClick(f->EmodelName, Qt::Key_Return);
        EXPECT_EQ(f->focusWidget(), f->EProductName);
        // Chinese comes in through the input method, as a whole text.
        f->EProductName->insert(QStringLiteral("挖掘机<大>"));
        f->EFactory_Name->insert(QStringLiteral("小松"));
        f->EStandPrice->setFocus();
        QTest::keyClicks(f->EStandPrice, QStringLiteral("-2"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        f->EStandPrice->selectAll();
        QTest::keyClicks(f->EStandPrice, QStringLiteral("2.5"));
        f->EEngineModelList->setFocus();
        QTest::keyClicks(f->EEngineModelList, QStringLiteral("6D102"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ASSERT_TRUE(command(QStringLiteral("新建 主机型号 (&N)")));
    EXPECT_EQ(model.shown, 1);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("参考价格 不是合法的数值。\r\n\r\n提示:在本系统中,参考价格 需>0"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select ProductName from EModel where ModelName='PC200-8'")).toString(),
              QStringLiteral("挖掘机<大>"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select StandPrice from EModel where ModelName='PC200-8'")).toCurrency(),
              *Currency::fromString(QStringLiteral("25000")));
    view = shownList();
    ASSERT_TRUE(view);
    const int modelRow = RowWithText(view, QStringLiteral("PC200-8"));
    ASSERT_GE(modelRow, 0);
    QString card = cardOf(view, modelRow);
    EXPECT_TRUE(card.contains(QStringLiteral("挖掘机<大>"))) << qPrintable(card);
    EXPECT_TRUE(card.contains(QStringLiteral("小松"))) << qPrintable(card);

    // A provider typed into its form in the folder 本地.
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("本地")));
    DialogScriptOf<TFmProvider> provider({[](TFmProvider* f) {
        f->EProviderName->insert(QStringLiteral("东风<配件>"));
        QTest::keyClicks(f->EPhone, QStringLiteral("027-888"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ASSERT_TRUE(command(QStringLiteral("新建 供货商 (&N)")));
    EXPECT_EQ(provider.shown, 1);
    const QString id =
        conn->QueryValue(QStringLiteral("select IID from EProvider where ProviderName='东风<配件>'")).toString();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(ColumnGuid(conn->QueryValue(Format(QStringLiteral("select PathIID from EProvider where IID=%s"),
                                                 {conn->GuidToSQL(ColumnGuid(Variant(id)))}))),
              local);
    view = shownList();
    ASSERT_TRUE(view);
    int row = RowWithText(view, QStringLiteral("东风<配件>"));
    ASSERT_GE(row, 0);
    card = cardOf(view, row);
    EXPECT_TRUE(card.contains(QStringLiteral("东风<配件>"))) << qPrintable(card);
    EXPECT_TRUE(card.contains(QStringLiteral("027-888"))) << qPrintable(card);

    // Named by an inbound voucher: deleting it from its row is refused.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,Provider_IID) values (%s,0,'R1',%s)"),
                                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(ColumnGuid(Variant(id)))})),
              S_OK);
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("本地")));
    view = shownList();
    ASSERT_TRUE(view);
    row = RowWithText(view, QStringLiteral("东风<配件>"));
    ASSERT_GE(row, 0);
    boxes.clear();
    ChooseFromRowMenu(view, row, QStringLiteral("删除(&D)"));
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("被系统引用，建议使用禁用"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from EProvider")).toInt(), 1);
    (void)window->grab();
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(ProviderModelWindow);

}  // namespace ProviderModelWindowTestFile
