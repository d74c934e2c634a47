// An expense heading dragged onto an income folder of the navigator, in the
// real main window on both engines: however the heading was reached (a row
// of the expense tree's list, or the heading as a link's path names it,
// which reads it through the income tree first), the drop is refused with
// a word and the heading stays where it was, listed by the expense tree. An
// income heading dropped there moves.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include "basic/heading/AccountHeading.h"
#include "controls/CellView/CellView.h"
#include "controls/FolderView/FolderView.h"
#include "core/Format.h"
#include "data/ColumnValues.h"
#include "framework/opclass/SelectedRange.h"
#include "core/InterfaceList.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"

namespace HeadingDropWindowTestFile {

using namespace uitest;

class HeadingDrop : public LoggedInBookWindow {
protected:
    TGUID insertHeading(const QString& name, bool income)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EAccountHeading(IID,PathIID,Status,SerialCode,HeadingName,Direction) "
                                                      "values (%s,%s,0,'00001',%s,%s)"),
                                       {conn->GuidToSQL(id), conn->GuidToSQL(income ? kIncomeHeadingKindIID : kChargeHeadingKindIID),
                                        conn->StrToSQL(name), conn->BoolToSQL(income)})),
                  S_OK);
        return id;
    }
    TGUID folderOf(const TGUID& heading)
    {
        return ColumnGuid(
            conn->QueryValue(Format(QStringLiteral("select PathIID from EAccountHeading where IID=%s"), {conn->GuidToSQL(heading)})));
    }
    // The drag data dropped on the navigator's node of that caption, with
    // the events a person's drag sends; whether the node took it as a move.
    bool dropOnNode(const QString& caption, QMimeData* data)
    {
        auto* tree = window->findChild<TFolderView*>();
        EXPECT_TRUE(tree);
        if (!tree) return false;
        window->ShowTaskBar(0);
        tree->expandAll();
        const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << qPrintable(caption);
        if (found.isEmpty()) return false;
        tree->scrollToItem(found.first());
        const QPoint at = tree->visualItemRect(found.first()).center();
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        if (!move.isAccepted() || move.dropAction() != Qt::MoveAction) return false;
        QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
        drop.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(tree->viewport(), &drop);
        QApplication::processEvents();
        return true;
    }
    // The list's row of the heading selected by a click, and the drag data
    // the list makes of its selection.
    std::unique_ptr<QMimeData> listDragData(const QString& node, const QString& name)
    {
        if (!ClickNavigatorNode(*window, node)) return nullptr;
        TCellView* view = ShownList(*window);
        if (!view) return nullptr;
        const int row = RowWithText(view, name);
        EXPECT_GE(row, 0) << qPrintable(name);
        if (row < 0) return nullptr;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, row));
        ComPtr<IInterface> range;
        SelectedRangeOfView(view->CellViewIntf(), range);
        ComPtr<IDataObject> object = query<IDataObject>(range);
        return std::unique_ptr<QMimeData>(object ? object->CreateMimeData() : nullptr);
    }
    // The drag data of the heading as its path names it.
    std::unique_ptr<QMimeData> pathDragData(const TGUID& heading)
    {
        ComPtr<IInterface> element = window->GetAccountBook()->ResolvePath(
            Format(QStringLiteral("%s.items[%s]"), {kAccountHeadingKindIID.toString(), heading.toString()}));
        EXPECT_TRUE(query<IAccountHeadingElement>(element));
        ComPtr<IInterfaceList> items = NewInterfaceList();
        items->Add(element.get());
        ComPtr<IDataObject> object = query<IDataObject>(NewSelectedRange(items.get(), nullptr));
        return std::unique_ptr<QMimeData>(object ? object->CreateMimeData() : nullptr);
    }
};

TEST_P(HeadingDrop, AnExpenseHeadingDroppedOnAnIncomeFolderIsRefusedOnEveryPath)
{
    const TGUID folder = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EIncomeHeardingFolder(IID,PathIID,FolderName) values (%s,%s,%s)"),
                                   {conn->GuidToSQL(folder), conn->GuidToSQL(kIncomeHeadingKindIID),
                                    conn->StrToSQL(QStringLiteral("其他收入"))})),
              S_OK);
    const TGUID power = insertHeading(QStringLiteral("水电费"), false);
    const TGUID rent = insertHeading(QStringLiteral("房租收入"), true);
    const TGUID expenseRoot = folderOf(power);
    open(Admin());

    struct Case {
        const char* name;
        std::function<std::unique_ptr<QMimeData>()> data;
    };
    const Case cases[] = {
        {"a row of the expense tree's list", [&] { return listDragData(QStringLiteral("支出科目"), QStringLiteral("水电费")); }},
        {"the heading as its path names it", [&] { return pathDragData(power); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMimeData> data = c.data();
        ASSERT_TRUE(data);
        const int before = boxes.count();
        dropOnNode(QStringLiteral("其他收入"), data.get());
        ASSERT_EQ(boxes.count(), before + 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("支出 - 水电费 不能移到收入科目的文件夹中,移动取消。"));
        EXPECT_EQ(folderOf(power), expenseRoot);
        // Still listed by the expense tree, and not by the income folder.
        ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("支出科目")));
        EXPECT_GE(RowWithText(ShownList(*window), QStringLiteral("水电费")), 0);
        ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("其他收入")));
        EXPECT_EQ(RowWithText(ShownList(*window), QStringLiteral("水电费")), -1);
    }

    // An income heading moves there.
    const std::unique_ptr<QMimeData> data = listDragData(QStringLiteral("收入科目"), QStringLiteral("房租收入"));
    ASSERT_TRUE(data);
    EXPECT_TRUE(dropOnNode(QStringLiteral("其他收入"), data.get()));
    EXPECT_EQ(folderOf(rent), folder);
}

ZELVO_ON_BOTH_ENGINES(HeadingDrop);

}  // namespace HeadingDropWindowTestFile
