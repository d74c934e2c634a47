// A long command chosen from a list's own context menu, in the real main
// window under the sanitizer build on both engines: the import of a few
// hundred customers, whose progress window lets events through while it
// saves. The command runs once the menu is done with the click that chose
// it, so the menu, freed when it closes, is never touched again; the heap
// stays clean, and the list goes on working afterwards. The list shows what
// the import added at once.

#include <QDeadlineTimer>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "basic/DialogScript.h"
#include "basic/ImportWizardScript.h"
#include "basic/cust/CustElement.h"
#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "interfaces/StepwiseRead.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "support/Waiting.h"

namespace ContextMenuImportWindowTestFile {

using namespace uitest;

namespace {

constexpr int kRows = 300;

class ContextMenuImport : public LoggedInBookWindow {
protected:
    // The list's own menu, by a right click below its rows, and the item of
    // that caption clicked by mouse; the captions the menu showed.
    QStringList chooseFromListMenu(TCellView* view, const QString& caption)
    {
        QStringList shown;
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                shown << a->text();
                if (a->text() == caption && !chosen) {
                    chosen = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            }
            menu->close();
        });
        const QPoint below(view->viewport()->width() / 2, view->viewport()->height() - 4);
        QContextMenuEvent event(QContextMenuEvent::Mouse, below, view->viewport()->mapToGlobal(below));
        QApplication::sendEvent(view->viewport(), &event);
        // The menu's click, then the command it queued.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_TRUE(chosen) << qPrintable(caption) << " not in " << qPrintable(shown.join(u'|'));
        return shown;
    }
};

TEST_P(ContextMenuImport, AnImportChosenFromTheListsMenuLeavesTheHeapCleanAndTheListWorking)
{
    const TGUID folder = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECustFolder(IID,PathIID,FolderName) values (%s,%s,'导入客户')"),
                                   {conn->GuidToSQL(folder), conn->GuidToSQL(kCustKindIID)})),
              S_OK);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("customers.xlsx"));
    ASSERT_TRUE(WriteCustomerSheet(xlsx, kRows));

    open(Admin());
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("导入客户")));
    TCellView* view = ShownList(*window);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetItemCount(), 0);

    DialogScriptOf<TFmBatchImportWizard> wizard({ImportAsProposed(xlsx, QStringLiteral("客户"))});
    chooseFromListMenu(view, QStringLiteral("批量数据导入...(&I)"));
    EXPECT_EQ(wizard.shown, 1);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(Format(QStringLiteral("导入完成：新增 %d 行"), {kRows})))
        << qPrintable(boxes.last().text);
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Count(1) from ECust where PathIID=%s"),
                                      {conn->GuidToSQL(folder)}))
                  .toInt(),
              kRows);

    // The list afterwards: read again (刷新), it shows the rows, and its
    // menu and rows answer.
    window->UpdateActions();
    window->Action(QStringLiteral("acRefresh"))->trigger();
    view = ShownList(*window);
    ASSERT_TRUE(view);
    // Its first rows show at once, the rest come while the window is in use.
    if (ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(view->GetCellSet()->GetSynchronization()))
        for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && reading->ReadingOn();) QApplication::processEvents();
    EXPECT_EQ(view->GetItemCount(), kRows);
    const int row = RowWithText(view, QStringLiteral("客户123"));
    ASSERT_GE(row, 0);
    const QStringList shown = ChooseFromRowMenu(view, row, QStringLiteral("禁用(&S)"));
    EXPECT_TRUE(shown.contains(QStringLiteral("禁用(&S)"))) << qPrintable(shown.join(u'|'));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Status from ECust where CustName='客户123'")).toInt(), -1);
}

// The customers' own list (the navigator's 客户) shows two; 20 more
// imported from its menu show at once, in its rows and its count, without
// 刷新.
TEST_P(ContextMenuImport, TheListShowsWhatItsImportAddedWithoutRefresh)
{
    for (const char* name : {"老客户甲", "老客户乙"})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,SerialCode,CustName) "
                                                      "values (%s,%s,0,%s,%s)"),
                                       {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kCustKindIID),
                                        conn->StrToSQL(QString::fromUtf8(name)), conn->StrToSQL(QString::fromUtf8(name))})),
                  S_OK);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("customers.xlsx"));
    ASSERT_TRUE(WriteCustomerSheet(xlsx, 20));

    open(Admin());
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("客户")));
    TCellView* view = ShownList(*window);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 2);
    EXPECT_EQ(window->SumText(), QStringLiteral("共 2 条"));

    DialogScriptOf<TFmBatchImportWizard> wizard({ImportAsProposed(xlsx, QStringLiteral("客户"))});
    chooseFromListMenu(view, QStringLiteral("批量数据导入...(&I)"));
    ASSERT_EQ(wizard.shown, 1);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("导入完成：新增 20 行"))) << qPrintable(boxes.last().text);

    EXPECT_EQ(ShownList(*window), view) << "the same list, not read again";
    EXPECT_EQ(view->GetItemCount(), 22);
    EXPECT_EQ(window->SumText(), QStringLiteral("共 22 条"));
    EXPECT_GE(RowWithText(view, QStringLiteral("客户020")), 0);
    // 刷新 reads the same rows from the book.
    window->UpdateActions();
    window->Action(QStringLiteral("acRefresh"))->trigger();
    EXPECT_EQ(ShownList(*window)->GetItemCount(), 22);
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(ContextMenuImport);

}  // namespace ContextMenuImportWindowTestFile
