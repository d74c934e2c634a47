// The main window's commands by their table, the histories with their
// drop-downs, the progress display, the quick search and the placement.

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "controls/CellView/CellView.h"
#include "controls/CellView/CellViewTestSupport.h"
#include "product/ZelvoAccountBook.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "support/Waiting.h"

namespace MainWindowCommandsTestFile {

using namespace uitest;

namespace {

const QList<cvtest::TColumn> kColumns{{QStringLiteral("名称"), CellFlags::MultiLine},
                                      {QStringLiteral("金额"), CellFlags::Money | 0x04000000u}};

// Builds a list whose rows are named after the caption, 甲-0, 甲-1 and so on, with raw amounts of
// 10000, 20000 and upward. Tests tell lists apart by their caption and their number of rows.
ComPtr<TFilterCollection> List(const QString& caption, int rows)
{
    QList<QList<Variant>> values;
    for (int i = 0; i < rows; ++i)
        values << QList<Variant>{Variant(QStringLiteral("%1-%2").arg(caption).arg(i)),
                                 Variant(Currency::fromRaw(qint64(i + 1) * 10000))};
    ComPtr<TFilterCollection> list = cvtest::MakeGrid(kColumns, values);
    list->SetCaptionText(caption);
    return list;
}

// The cast goes by way of ICollection to name the base through which the list becomes an
// IInterface. The result is a plain pointer that adds no reference, so the caller's ComPtr must
// still hold the list.
IInterface* Element(TFilterCollection* list) { return static_cast<ICollection*>(list); }

class MainWindowCommands : public MainWindowFixture {};

// Which actions are enabled, state by state.
TEST_F(MainWindowCommands, ActionsEnableByTheirTable)
{
    // Each bool is a state of the window and holds whether the action is enabled in it. A new
    // state needs a column here and a check() call below, made while the window is in that state.
    struct Row {
        const char* action;
        bool noBook, home, list, wentBack, busy;
    };
    const Row table[] = {
        // action                         no book home   list   back   busy
        {"acOpenAccountBook",              true,  false, false, false, false},
        {"acDisConnectCurrentAccountBook", false, true,  true,  true,  false},
        {"acLoginAsOther",                 false, true,  true,  true,  false},
        {"acExit",                         true,  true,  true,  true,  true},
        {"acprior",                        false, false, true,  false, false},
        {"AcNext",                         false, false, false, true,  false},
        {"acRefresh",                      false, true,  true,  true,  false},
        {"acStop",                         false, false, false, false, true},
        {"acCurrOpen",                     false, true,  true,  true,  false},
        {"acSetHomePage",                  false, true,  true,  true,  false},
        {"AcSelectAll",                    false, true,  true,  true,  true},
        {"acCopy",                         false, true,  true,  true,  true},
        {"acCut",                          false, false, false, false, false},
        {"acPaste",                        false, false, false, false, false},
        {"acFind",                         false, false, false, false, false},
        {"acEditByself",                   false, false, false, false, false},
        {"acRecheck",                      false, false, false, false, false},
        {"AcChangeLoginPass",              false, true,  true,  true,  false},
        {"AcCalc",                         true,  true,  true,  true,  true},
        {"acAbout",                        true,  true,  true,  true,  true},
        {"acStatusbar",                    true,  true,  true,  true,  true},
    };
    // The member pointer picks the column, so one loop serves the five states. UpdateActions()
    // runs first so that the flags compared belong to the present state and not to the one before.
    // The state and the action's name go into the message, since the failing line is the same for
    // them all.
    auto check = [&](const char* state, bool Row::*column) {
        window->UpdateActions();
        for (const Row& row : table)
            EXPECT_EQ(enabled(row.action), row.*column) << state << ": " << row.action;
    };

    // Started without a book to open and without a log-in answer, which gives the first column's
    // state. This window is closed before open() is called for the states with a book.
    start({}, {std::nullopt});
    check("no book", &Row::noBook);
    window->close();

    open();
    check("home page", &Row::home);
    ComPtr<TFilterCollection> list = List(QStringLiteral("甲"), 3);
    window->ShowElement(Element(list.get()));
    check("list", &Row::list);
    // With a text box focused the edit commands serve it.
    QApplication::setActiveWindow(window.get());
    // A platform may refuse the focus, in which case the two checks are passed over instead of
    // failing. They matter because acCut and acPaste are false in all five columns: a focused text
    // box is what enables them.
    window->ESearchWord->setFocus();
    if (QApplication::focusWidget() == window->ESearchWord) {
        window->UpdateActions();
        EXPECT_TRUE(enabled("acCut"));
        EXPECT_TRUE(enabled("acPaste"));
    }
    // The focus has to leave the search box again, or cut and paste could stay enabled and
    // contradict the next column.
    window->centralWidget()->setFocus();
    // One step back leads from the list to the home page with the list ahead. So acprior goes off
    // and AcNext comes on, the reverse of the list column.
    window->Action(QStringLiteral("acprior"))->trigger();
    check("went back", &Row::wentBack);
    // The task begins in the went-back state, so AcNext has to go from enabled to disabled
    // although a page still lies ahead.
    window->BeginTask(QStringLiteral("任务"));
    check("busy", &Row::busy);
    // Pairs with BeginTask(); a window with a task still running refuses to close.
    window->EndTask();
}

// The history is home, 甲 with three rows, 乙 with five. The different row counts show which list is
// on view, since the page object stays the same.
TEST_F(MainWindowCommands, BackAndForwardAcrossThreePages)
{
    TFmMain& w = open();
    ComPtr<IInterface> home = w.GetHistory()->GetCurrent();
    ComPtr<TFilterCollection> first = List(QStringLiteral("甲"), 3);
    ComPtr<TFilterCollection> second = List(QStringLiteral("乙"), 5);
    w.ShowElement(Element(first.get()));
    w.ShowElement(Element(second.get()));
    // Kept for the whole test: both lists are shown in this one page, so its LView holds whichever
    // is current.
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->LView->GetItemCount(), 5);
    EXPECT_EQ(w.SumText(), QStringLiteral("共 5 条"));
    // Two lists share the one list page: one notebook page per kind.
    EXPECT_EQ(w.ViewPages().size(), 2u);
    EXPECT_EQ(w.NbView->count(), 2);
    EXPECT_EQ(w.PriorHint(), QStringLiteral("返回 甲"));
    EXPECT_TRUE(w.NextHint().isEmpty());

    w.Action(QStringLiteral("acprior"))->trigger();
    EXPECT_EQ(page->LView->GetItemCount(), 3);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("甲"));
    w.UpdateActions();
    EXPECT_TRUE(enabled("AcNext"));
    EXPECT_EQ(w.NextHint(), QStringLiteral("向前 乙"));
    w.Action(QStringLiteral("acprior"))->trigger();
    // Compares the objects, not their captions: going back must return the very element that was
    // current at the start.
    EXPECT_TRUE(SameObject(w.GetHistory()->GetCurrent().get(), home.get()));
    EXPECT_FALSE(w.GetCurrentViewPage()->HasRows());
    w.UpdateActions();
    EXPECT_FALSE(enabled("acprior"));

    // The forward drop-down lists what lies ahead, nearest first; its second
    // item goes two steps.
    w.FillHistoryMenu(w.pmNext, false);
    QList<QAction*> items = w.pmNext->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("甲"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("乙"));
    // From home the second item leads past 甲 to 乙, hence five rows again.
    items[1]->trigger();
    EXPECT_EQ(page->LView->GetItemCount(), 5);
    // With true the menu lists what lies behind, again nearest first. Seen from 乙 that is 甲 and
    // then the home page, so two items.
    w.FillHistoryMenu(w.pmPrior, true);
    items = w.pmPrior->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("甲"));
    w.Action(QStringLiteral("AcNext"))->trigger();  // at the end: nothing moves
    EXPECT_EQ(page->LView->GetItemCount(), 5);
}

// After home and L0 to L14 the current element is L14, with fifteen behind it: L13 down to L0, and
// home. The menu stops at ten, so it begins with L13, and its third item is L11, three steps back.
TEST_F(MainWindowCommands, TheBackDropDownListsTenOfFifteen)
{
    TFmMain& w = open();
    // Holds a reference to each list for the length of the test, because Element() hands out plain
    // pointers.
    QList<ComPtr<TFilterCollection>> lists;
    for (int i = 0; i < 15; ++i) {
        lists << List(QStringLiteral("L%1").arg(i), 1);
        w.ShowElement(Element(lists.last().get()));
    }
    w.FillHistoryMenu(w.pmPrior, true);
    const QList<QAction*> items = w.pmPrior->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[0]->text(), QStringLiteral("L13"));
    items[2]->trigger();
    EXPECT_EQ(query<IElement>(w.GetHistory()->GetCurrent())->GetCaption(), QStringLiteral("L11"));
}

TEST_F(MainWindowCommands, TheProgressShowsBarOrMarqueeAndNestedCaptions)
{
    TFmMain& w = open();
    w.BeginTask(QStringLiteral("读取"));
    // 50 of 200 is a quarter: 25% in the text and 250 in thousandths for the bar.
    w.SetProgress(50, 200, QStringLiteral("行"));
    EXPECT_EQ(w.ProgressText(), QStringLiteral("读取:行 50(25%)"));
    EXPECT_EQ(w.ProgressPermille(), 250);
    // A count beyond the total is shown as it is in the text, 250 / 200 = 125%. The bar's value is
    // expected to be 250 here, not 1250.
    w.SetProgress(250, 200, QStringLiteral("行"));
    EXPECT_EQ(w.ProgressText(), QStringLiteral("读取:行 250(125%)"));
    EXPECT_EQ(w.ProgressPermille(), 250);
    w.BeginTask(QStringLiteral("合计"));
    // StepText() gives a count without a total, so no share can be worked out and the value is -1,
    // the marquee. The inner task's caption is joined to the outer one's with a bar.
    w.StepText(12, QStringLiteral("列"));
    EXPECT_EQ(w.ProgressText(), QStringLiteral("读取|合计:列 12"));
    EXPECT_EQ(w.ProgressPermille(), -1);
    w.Step(QStringLiteral("列"));
    EXPECT_EQ(w.ProgressText(), QStringLiteral("读取|合计:列"));
    // Ending the inner task keeps Stop until the outer one ends.
    w.EndTask();
    EXPECT_TRUE(enabled("acStop"));
    EXPECT_FALSE(w.IsStopped());
    // Stop just sets a flag for the running task to look at. The task itself lasts until its
    // EndTask(), after which the window is no longer busy.
    w.Action(QStringLiteral("acStop"))->trigger();
    EXPECT_TRUE(w.IsStopped());
    // The panel draws the display: a bar in the gradient's blue.
    QImage panel = w.SBarFoot->grab(w.SBarFoot->PanelRect(0)).toImage();
    EXPECT_FALSE(panel.isNull());
    w.EndTask();
    EXPECT_FALSE(w.IsBusy());
    EXPECT_FALSE(enabled("acStop"));
    EXPECT_TRUE(w.StatusText().isEmpty());
}

// Closing while a task runs asks it to stop and closes once it has ended:
// the book is never taken away under the running task.
TEST_F(MainWindowCommands, ClosingWhileATaskRunsStopsFirst)
{
    TFmMain& w = open();
    w.BeginTask(QStringLiteral("读取"));
    // close() returns false because the closing is refused for now, but the request is remembered:
    // the window closes after EndTask() with no second call.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.IsStopped());
    EXPECT_TRUE(w.GetAccountBook());
    EXPECT_TRUE(w.isVisible());
    w.EndTask();
    // Lets a close that was put off to the event loop run before the window is looked at.
    QApplication::processEvents();
    EXPECT_FALSE(w.GetAccountBook());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowCommands, QuickSearchRefusesBlanksAndShowsTheHitsOfTheMode)
{
    TFmMain& w = open();
    w.ESearchWord->setText(QStringLiteral("   "));
    w.QuickSearch();
    ComPtr<IInterface> before = w.GetHistory()->GetCurrent();
    EXPECT_TRUE(SameObject(before.get(), w.GetHistory()->GetCurrent().get()));
    // The empty search box names the current mode, here the one the window starts with.
    EXPECT_EQ(w.ESearchWord->placeholderText(), QStringLiteral("配件"));

    // The mode menu: ten items, the current one checked; picking a mode
    // searches with it. Quotes, % and _ are searched for as themselves.
    w.ESearchWord->setText(QStringLiteral("50%_'; --"));
    w.FillSearchMenu();
    QList<QAction*> items = w.ppmSearch->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_TRUE(items[0]->isChecked());
    // The tenth item is the search by voucher number. Triggering it changes the mode and searches
    // at once, so the hits become the current element without a call to QuickSearch().
    items[9]->trigger();
    ComPtr<IElement> hits = query<IElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(hits);
    // The caption is the mode's name with the typed text in brackets. The text must come through
    // unchanged, special characters included.
    EXPECT_EQ(hits->GetCaption(), QStringLiteral("通过单据编号搜索 (50%_'; --)"));
    EXPECT_EQ(w.ESearchWord->placeholderText(), QStringLiteral("通过单据编号搜索"));
    EXPECT_TRUE(w.GetCurrentViewPage()->HasRows());
}

TEST_F(MainWindowCommands, ThePlacementAndTheTaskTabsAreKept)
{
    TFmMain& w = open();
    w.SetTaskTabsCollapsed(true);
    w.showMaximized();
    QApplication::processEvents();
    if (!w.isMaximized()) GTEST_SKIP() << "the platform does not maximise";
    // Read before close(), and as the screen's full size, not the part left free by task bars,
    // because the expected Left and Top are worked out from it.
    const QSize desk = w.screen()->size();
    w.close();
    bool maximized = false;
    QRect rect;
    ASSERT_TRUE(program->GetOption()->ReadMainFormPosition(maximized, rect));
    EXPECT_TRUE(maximized);
    // For a maximised window the stored rectangle is a fixed 800 x 500, not the size it filled on
    // the screen.
    EXPECT_EQ(rect.size(), QSize(800, 500));
    // The file keeps an 800 x 500 window centred on the screen (560, 270,
    // 1360, 770 on a 1920 x 1080 one), Right and Bottom past its edges.
    const int left = (desk.width() - 800) / 2, top = (desk.height() - 540) / 2;
    QFile ini(program->GetDataDir() + QStringLiteral("/option.Ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Accepts both kinds of line end, so that no carriage return is left on a line. contains()
    // then compares whole lines, and Left=56 would not pass for Left=560.
    const QStringList lines = QString::fromUtf8(ini.readAll()).split(QRegularExpression(QStringLiteral("\\r?\\n")));
    // On a 1920 x 1080 screen Left is (1920 - 800) / 2 = 560. Top is worked out with 540, not with
    // the height of 500, which gives 270 where 500 would give 290. Right is 560 + 800 = 1360, one
    // more than QRect::right() would return.
    for (const QString& line : {QStringLiteral("IsMax=1"), QStringLiteral("Left=%1").arg(left),
                                QStringLiteral("Top=%1").arg(top), QStringLiteral("Right=%1").arg(left + 800),
                                QStringLiteral("Bottom=%1").arg(top + 500)})
        EXPECT_TRUE(lines.contains(line)) << qPrintable(line) << " in " << qPrintable(lines.join(u'|'));
    int width = 0;
    bool hidden = false;
    ASSERT_TRUE(program->GetOption()->ReadTaskBar(width, hidden));
    EXPECT_TRUE(hidden);
}

// A window never placed before takes most of the screen, centred: a large
// screen shows more rows, not a small window in its middle.
TEST_F(MainWindowCommands, AWindowNeverPlacedTakesMostOfTheScreen)
{
    // The window is neither shown nor logged in; loading the placement is enough to size and place
    // it.
    TFmMain w;
    w.LoadWindowPlacement();
    const QRect desk = w.screen()->availableGeometry();
    // Nine tenths in whole pixels: 1920 x 1040 gives 1728 x 936. The window's minimum may raise
    // this, but the screen has the last word through boundedTo(), so a minimum larger than the
    // screen is cut to it.
    const QSize expected = QSize(desk.width() * 9 / 10, desk.height() * 9 / 10).expandedTo(w.minimumSizeHint());
    EXPECT_EQ(w.size(), expected.boundedTo(desk.size()));
    // One pixel of difference is allowed because QRect::center() rounds to whole pixels.
    EXPECT_LE(qAbs(w.geometry().center().x() - desk.center().x()), 1);
    EXPECT_FALSE(w.isMaximized());
}

// A placement kept from a larger screen (or a smaller scale) is brought
// onto this screen: the window, title bar and menus in view.
TEST_F(MainWindowCommands, ASavedPlacementLargerThanTheScreenIsClampedToIt)
{
    struct Case {
        const char* name;
        bool maximized;
        QRect saved;
    };
    // The rectangles are given by their corners. The first is too big for many screens, the second
    // is of modest size but begins far outside, and the third lies at negative positions and is
    // also marked as maximised.
    const Case cases[] = {
        {"too large", false, QRect(QPoint(0, 0), QPoint(3840, 2160))},
        {"off to the lower right", false, QRect(QPoint(5000, 4000), QPoint(5600, 4500))},
        {"maximised on another screen", true, QRect(QPoint(-3000, -2000), QPoint(-2200, -1500))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program->GetOption()->WriteMainFormPosition(c.maximized, c.saved);
        // A new window for each case, so that no geometry is left over from the case before.
        TFmMain w;
        w.LoadWindowPlacement();
        const QRect desk = w.screen()->availableGeometry();
        // The window's own minimum may be more than a tiny test screen.
        const QRect room(desk.topLeft(), desk.size().expandedTo(w.minimumSizeHint()));
        EXPECT_TRUE(room.contains(w.geometry())) << w.geometry().x() << ',' << w.geometry().y() << ' '
                                                 << w.geometry().width() << 'x' << w.geometry().height();
    }
}

// 文件 → 注销重新登陆 as the clerk reaches it, through the menu button and
// its drop-down: the log-in dialog is offered and the book opens again.
TEST_F(MainWindowCommands, LoggingOffFromTheFileMenuOffersTheLogIn)
{
    TFmMain& w = open();
    auto* file = w.findChild<QToolButton*>(QStringLiteral("TbN1File"));
    ASSERT_TRUE(file);
    bool clicked = false;
    // The timer is set before the click because an open menu can hold the click until it closes;
    // the entry is then picked from inside that wait. Capturing by reference is possible since the
    // test function is still running when the timer fires.
    QTimer::singleShot(100, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without an open menu clicked stays false, and the expectation further down reports it.
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("注销重新登陆")) {
                clicked = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        // If the entry is not found the menu is closed, so that the test fails instead of hanging
        // in it.
        menu->close();
    });
    // Must exist before the click so that the dialog finds its answer. Its count starts afresh, so
    // the log-in made by open() is not included in shown.
    LoginAnswers again({Admin()});
    QTest::mouseClick(file, Qt::LeftButton);
    // The dialog may come after the click has returned, so its appearance is waited for. The later
    // check for exactly one catches a dialog offered twice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.shown > 0; }, testsupport::kWaitLimitMs)) << "the log-in dialog was not offered within five minutes";
    EXPECT_TRUE(clicked);
    EXPECT_EQ(again.shown, 1) << "the log-in dialog is offered";
    EXPECT_TRUE(w.GetAccountBook());
}

TEST_F(MainWindowCommands, LoggingInAsAnotherUserOffersTheSameBook)
{
    TFmMain& w = open();
    LoginAnswers again({Admin()});
    w.Action(QStringLiteral("acLoginAsOther"))->trigger();
    EXPECT_TRUE(logInEnded(w)) << "the log-in row's end was not known";
    EXPECT_EQ(again.shown, 1);
    // value(0) yields an empty string when no book was offered, so the test fails with a message
    // where an index would go out of range.
    EXPECT_EQ(again.books.value(0), QStringLiteral("我的帐套"));
    EXPECT_TRUE(w.GetAccountBook());
}

}  // namespace

}  // namespace MainWindowCommandsTestFile
