// The one guard where events enter the program, in the real main window: a
// command chosen from a row's menu that throws, and a link cell whose list
// cannot be read, each end in an error box with the fault's text and a line
// in the log naming what failed; the window lives on and its list still
// answers. A link cell that holds text instead of a list says so in a box.

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest-spi.h>

#include "controls/CellView/CellView.h"
#include "controls/CellView/CellViewPainter.h"
#include "core/CellValues.h"
#include "core/Errors.h"
#include "core/InterfaceList.h"
#include "framework/opclass/LIstItemCollection.h"
#include "platform/EventGuard.h"
#include "platform/MsgBox.h"
#include "ui/EventGuardLog.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/WindowClicks.h"

namespace EventGuardWindowTestFile {

using namespace uitest;

namespace {

// A row whose link cell (column 2) gives its list by a function, and whose
// menu offers a command that throws and one that works.
class TFaultyRow : public Implements<TInterfacedObject, IRichListItem, IContextMenuAble> {
public:
    TFaultyRow(QString name, std::function<Variant()> link, int* worked)
        : m_name(std::move(name)), m_link(std::move(link)), m_worked(worked)
    {
    }
    ZELVO_CLASS(TFaultyRow)
    TGUID GetID() override { return m_id; }
    int GetColumnCount() override { return 3; }
    QString GetColumnCaption(int column) override
    {
        return QStringList{QStringLiteral("名称"), QStringLiteral("备注"), QStringLiteral("明细")}.value(column);
    }
    Variant GetColumnValue(int column) override
    {
        return column == 0 ? Variant(m_name) : column == 1 ? Variant(QStringLiteral("无")) : Variant(QStringLiteral("明细..."));
    }
    int GetColumnOption(int) override { return 0; }
    quint32 GetColumnFlags(int column) override
    {
        return column == 2 ? CellFlags::MultiLine | CellFlags::Link : CellFlags::MultiLine;
    }
    Variant GetColumnTitle(int column) override { return column == 2 ? m_link() : Variant(GetColumnCaption(column)); }
    int GetMenuItems(TMenuItemDynArray& items, const TGUID&, const TNotifyEvent&) override
    {
        TMenuItem bad;
        bad.Caption = QStringLiteral("结转(&J)");
        bad.OnClick = [](TMenuItem&) { throw Exception(QStringLiteral("结转的期间已关闭")); };
        TMenuItem good;
        good.Caption = QStringLiteral("计数(&C)");
        good.OnClick = [worked = m_worked](TMenuItem&) { ++*worked; };
        items << bad << good;
        return 0;
    }

private:
    QString m_name;
    std::function<Variant()> m_link;
    int* m_worked;
    TGUID m_id = TGUID::create();
};

class EventGuard : public MainWindowFixture {
protected:
    TCellView* showRows()
    {
        ComPtr<IInterfaceList> items = NewInterfaceList();
        const auto add = [&](const QString& name, std::function<Variant()> link) {
            ComPtr<TFaultyRow> row(new TFaultyRow(name, std::move(link), &worked));
            items->Add(static_cast<IRichListItem*>(row.get()));
        };
        add(QStringLiteral("读不出"), [] () -> Variant { throw Exception(QStringLiteral("明细读不出来")); });
        add(QStringLiteral("只有文字"), [] { return Variant(QStringLiteral("明细")); });
        m_list = TLIstItemCollection::CreateWithItems<TFilterCollection>(items.get());
        m_list->SetCaptionText(QStringLiteral("出错的列表"));
        window->ShowElement(static_cast<ICollection*>(m_list.get()));
        return ShownList(*window);
    }
    // A press and release on the cell's text, with the pointer moved there
    // first, as the window system delivers them.
    void clickLink(TCellView* view, int column, int row)
    {
        Variant value;
        view->GetCellSet()->GetCellValue(column, row, value);
        const QRect text = CellTextRect(view->fontMetrics(), view->visualRect(view->model()->index(row, column)),
                                        FormatCellValue(CellFlags::MultiLine, value), CellFlags::MultiLine);
        const QPoint at = view->viewport()->mapTo(view->window(), text.center());
        QTest::mouseMove(view->window()->windowHandle(), at);
        QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {}, at);
        // The box shows once the failed event is done.
        QApplication::processEvents();
    }

    int worked = 0;
    ComPtr<TFilterCollection> m_list;
};

TEST_F(EventGuard, AThrowingCommandOrLinkEndsInABoxAndTheWindowLivesOn)
{
    open();
    TCellView* view = showRows();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 2);
    EventGuardLog log;

    // The command, chosen from the row's menu.
    boxes.clear();
    ChooseFromRowMenu(view, 0, QStringLiteral("结转(&J)"));
    // The box shows once the failed command is done.
    QApplication::processEvents();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("结转的期间已关闭"));
    EXPECT_EQ(boxes.last().flags & 0xF0, MB_ICONERROR);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("结转(&J)"))) << qPrintable(log.lines[0]);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("结转的期间已关闭"))) << qPrintable(log.lines[0]);

    // The link whose list cannot be read.
    boxes.clear();
    clickLink(view, 2, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("明细读不出来"));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[1].contains(QStringLiteral("明细读不出来"))) << qPrintable(log.lines[1]);

    // A link cell holding text is the list's fault: told, not fatal, and
    // no business of the guard.
    boxes.clear();
    clickLink(view, 2, 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("“明细”没有可打开的内容。"));
    EXPECT_EQ(log.lines.size(), 2);

    // The window and its list go on.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ShownList(*window), view);
    ChooseFromRowMenu(view, 1, QStringLiteral("计数(&C)"));
    EXPECT_EQ(worked, 1);
}


// The test programs' own rule: a fault the guard catches fails the test it
// happens in, since the program goes on and only the log would tell; a
// test that provokes one on purpose records the guard's lines instead.
TEST(GuardedFaultInATest, FailsTheTestUnlessTheTestRecordsTheGuardsLines)
{
    // Hands a custom event to a menu (as a click on it would be handled),
    // during which the command is chosen: it runs queued, after the event.
    class TChoosesInMenu : public QObject {
    public:
        std::function<void()> command;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::User) return false;
            plat::RunCommand(nullptr, QStringLiteral("结转(&J)"), command);
            return true;
        }
    };
    struct Case {
        const char* name;
        // Throws a fault with the text given, the way the case names.
        std::function<void(const QString&)> provoke;
    };
    const QList<Case> cases = {
        {"a slot run by a queued call",
         [](const QString& text) {
             QObject receiver;
             QMetaObject::invokeMethod(&receiver, [text] { throw Exception(text); }, Qt::QueuedConnection);
             QApplication::processEvents();
         }},
        {"a command chosen in a menu, run after the menu's event",
         [](const QString& text) {
             QMenu menu;
             TChoosesInMenu chooser;
             chooser.command = [text] { throw Exception(text); };
             menu.installEventFilter(&chooser);
             QEvent choose(QEvent::User);
             QApplication::sendEvent(&menu, &choose);
             QApplication::processEvents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ScriptedMessageBoxes boxes;
        // Unexpected: the test fails, naming the fault.
        EXPECT_NONFATAL_FAILURE(c.provoke(QStringLiteral("期间已关闭")), "期间已关闭");
        QApplication::processEvents();
        EXPECT_EQ(boxes.count(), 1);
        // Expected: the guard's line is the test's to read, and no failure.
        {
            EventGuardLog log;
            c.provoke(QStringLiteral("明细读不出来"));
            QApplication::processEvents();
            ASSERT_EQ(log.lines.size(), 1);
            EXPECT_TRUE(log.lines[0].contains(QStringLiteral("明细读不出来"))) << qPrintable(log.lines[0]);
        }
        EXPECT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.last().text, QStringLiteral("明细读不出来"));
    }
}

}  // namespace

}  // namespace EventGuardWindowTestFile
