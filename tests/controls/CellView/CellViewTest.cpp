/*
 * Exercises a cell view over small in-memory lists: what it shows, how it sorts, selects, filters
 * and sizes its columns, and how often it paints. A typical view test builds rows, wraps them in a
 * list, binds the list's cell set with SetCellSet, and then acts through the selection model, the
 * header or a menu item. Results are read back from the view or from the fixture's recording
 * window, where status text, sum text and the two histories arrive. The set has to be bound before
 * row indexes, cell points or menu items are asked for, since they depend on its rows. Cell
 * formatting and the reading of typed filter conditions are plain functions, checked from tables
 * without a view.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTest>

#include "app/History.h"
#include "app/TestProgram.h"
#include "core/DateTime.h"
#include "controls/CellView/CellView.h"
#include "controls/CellView/ColumnFilters.h"
#include "controls/CellView/MenuItems.h"
#include "controls/FmSelect/SelectTestSupport.h"
#include "controls/CellView/CellViewTestSupport.h"

namespace CellViewTestFile {

using namespace seltest;

namespace {

using cvtest::TRecordingWindow;

// The view is sized but not shown here, since the fixture's second argument defaults to false.
// Tests that count paints use the shown fixture further down instead.
class CellViewTest : public cvtest::CellViewFixture {
protected:
    CellViewTest() : CellViewFixture(QSize(600, 300)) {}
};

// Replaces the selection instead of adding to it, as the old one is cleared first. The select
// calls leave the current index alone, so a test that also needs a focused row sets it separately.
// Callers here turn multi-selection on beforehand.
void selectRows(TCellView& view, const QList<int>& rows)
{
    view.ClearSelection();
    for (int r : rows)
        view.selectionModel()->select(view.model()->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Column 0 holds the row's name and column 1 its amount, so 1200 in row 0 must read "1,200" at
// index (0, 1).
TEST_F(CellViewTest, ShowsTheSetsRowsAndFormatsCells)
{
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲"), 1200));
    ComPtr<TSelRow> b(new TSelRow(QStringLiteral("乙"), 3));
    auto list = MakeList(QStringLiteral("列表"), {X(a), X(b)});
    view.SetCellSet(CellSetOf(list.get()).get());
    EXPECT_EQ(view.GetItemCount(), 2);
    EXPECT_EQ(view.model()->columnCount(), 2);
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("数量"));
    EXPECT_EQ(view.model()->index(0, 1).data().toString(), QStringLiteral("1,200"));
    EXPECT_TRUE(SameObject(view.GetElementAt(1).get(), X(b)));
    // With two rows the valid indexes are 0 and 1. Both one past the end and -1, the value
    // ItemIndex gives when no row has the focus, must yield null and not fail.
    EXPECT_EQ(view.GetElementAt(2), nullptr);
    EXPECT_EQ(view.GetElementAt(-1), nullptr);
    // Binding null is the way to empty the view: the count falls to 0 and even row 0 has no
    // element.
    view.SetCellSet(nullptr);
    EXPECT_EQ(view.GetItemCount(), 0);
    EXPECT_EQ(view.GetElementAt(0), nullptr);
}

// The flags pick the form of the text and the value fills it: 0.1234 under 0x40000008 is
// multiplied by 100 and becomes "12.34%", while 1234.5 under 0x40000000 gets a thousands
// separator. A text under a numeric form, such as "n/a", passes through unchanged. The zero date
// gives an empty text, and the six letters of "secret" give three asterisks, so the mask does not
// show the length.
TEST(CellViewFormat, CellTextsByFlags)
{
    struct Case {
        quint32 flags;
        Variant value;
        QString text;
    } cases[] = {
        {0x40000000u, Variant(1234.5), QStringLiteral("1,234.5")},
        {0x40000008u, Variant(0.1234), QStringLiteral("12.34%")},
        {0x40000004u, Variant(0.5), QStringLiteral("50.00%")},
        {0x40000000u, Variant(QStringLiteral("n/a")), QStringLiteral("n/a")},
        {0x20000000u, Variant(Currency::fromDouble(-3.5)), QStringLiteral("-3.50")},
        {0x10000100u, Variant(QStringLiteral("text")), QStringLiteral("text")},
        {0x80000000u, Variant(TDateTime(0.0)), QString()},
        {0x02000000u, Variant(QStringLiteral("secret")), QStringLiteral("***")},
        {0u, Variant(7), QStringLiteral("7")},
    };
    // The flags are streamed in decimal, so 0x40000000 shows as 1073741824. Two cases share that
    // value; the expected text in the failure message tells them apart.
    for (const Case& c : cases) EXPECT_EQ(TCellView::FormatCellValue(c.flags, c.value), c.text) << c.flags;
}

// The width is the measured content plus 5 and 20, with half the view's width added when only two
// columns are visible, and the sum capped at 260. For a content of 40 in this view of 100, two
// columns give 40 + 5 + 50 + 20 = 115 and three give 65.
TEST_F(CellViewTest, ColumnWidthsWidenTheFirstOfFewColumnsAndCapWideOnes)
{
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲"), 1));
    auto list = MakeList(QStringLiteral("列表"), {X(a)});
    ComPtr<ICellSet> set = CellSetOf(list.get());
    // The literal 50 in the expectation below is half of this width, so the two must be changed
    // together.
    view.resize(100, 300);
    view.SetCellSet(set.get());
    // Measured at run time with the view's own font, because text widths differ between machines
    // and a fixed number would not hold.
    const int content = set->GetCellsetFunc()->CalcColumnWidth(view.font(), 0);
    // Two visible columns: half the view's width is added before the cap.
    EXPECT_EQ(view.ComputeColumnWidth(0, 2), qMin(content + 5 + 50 + 20, 260));
    EXPECT_EQ(view.ComputeColumnWidth(0, 3), qMin(content + 5 + 20, 260));
}

// A row whose only column is wide (0x80000) and long.
class TWideRow : public TSelRow {
public:
    // Three hundred wide letters make the content far wider than either cap tested below, so the
    // cap alone decides the result.
    TWideRow() : TSelRow(QString(300, QLatin1Char('W'))) {}
    ZELVO_CLASS(TWideRow)
    int GetColumnCount() override { return 1; }
    // The column index is ignored; with a column count of 1, only column 0 is expected to be asked
    // for.
    quint32 GetColumnFlags(int) override { return 0x00080000u; }
};

// The cap for such a column is the larger of 560 and half the view's width. At 600 the half is
// 300, so 560 wins; at 1400 the half is 700 and replaces it. The width is computed anew from the
// current size, without binding the set again.
TEST_F(CellViewTest, AWideColumnIsCappedAtHalfTheViewButAtLeast560)
{
    ComPtr<TWideRow> a(new TWideRow);
    auto list = MakeList(QStringLiteral("列表"), {X(a)});
    view.resize(600, 300);
    view.SetCellSet(CellSetOf(list.get()).get());
    EXPECT_EQ(view.ComputeColumnWidth(0, 3), 560);
    view.resize(1400, 300);
    EXPECT_EQ(view.ComputeColumnWidth(0, 3), 700);
}

// The status has three forms: position and total for one row, number selected and total for
// several, and the total alone when nothing is selected.
TEST_F(CellViewTest, SelectionReportsStatusAndFeedsTheSecondHistory)
{
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲")));
    ComPtr<TSelRow> b(new TSelRow(QStringLiteral("乙")));
    ComPtr<TSelRow> c(new TSelRow(QStringLiteral("丙")));
    auto list = MakeList(QStringLiteral("列表"), {X(a), X(b), X(c)});
    view.SetCellSet(CellSetOf(list.get()).get());
    view.SetMultiSelect(true);

    // Row indexes count from 0 but the status counts from 1, so index 1 reads as the second of
    // three.
    view.SetItemIndex(1);
    EXPECT_EQ(window->status, QStringLiteral("第2条/共3条"));
    // Selecting a single row also makes its element the current entry of the auxiliary history.
    EXPECT_TRUE(SameObject(window->aux->GetCurrent().get(), X(b)));

    selectRows(view, {0, 2});
    EXPECT_EQ(window->status, QStringLiteral("2条纪录被选择/3"));
    ComPtr<IInterfaceList> selected = view.GetSelectedElements();
    // An assertion that stops the test, because the Get calls after it would otherwise read past
    // the end of a shorter list.
    ASSERT_EQ(selected->Count(), 2);
    EXPECT_TRUE(SameObject(selected->Get(0).get(), X(a)));
    EXPECT_TRUE(SameObject(selected->Get(1).get(), X(c)));
    ComPtr<IInterfaceList> unselected = view.GetUnselectedElements();
    ASSERT_EQ(unselected->Count(), 1);
    EXPECT_TRUE(SameObject(unselected->Get(0).get(), X(b)));

    view.ClearSelection();
    EXPECT_EQ(window->status, QStringLiteral("3条纪录"));
}

// Selection and focus are remembered for each set, not for each element. 丙 is in both lists and is
// selected and focused in the first, yet the second list must open with nothing selected.
TEST_F(CellViewTest, BindingASetAgainRestoresSelectionAndFocus)
{
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲")));
    ComPtr<TSelRow> b(new TSelRow(QStringLiteral("乙")));
    ComPtr<TSelRow> c(new TSelRow(QStringLiteral("丙")));
    auto first = MakeList(QStringLiteral("一"), {X(a), X(b), X(c)});
    auto second = MakeList(QStringLiteral("二"), {X(c)});
    view.SetMultiSelect(true);
    view.SetCellSet(CellSetOf(first.get()).get());
    selectRows(view, {1, 2});
    // NoUpdate moves the focus to row 2 without touching the selection of rows 1 and 2 made just
    // before.
    view.selectionModel()->setCurrentIndex(view.model()->index(2, 0), QItemSelectionModel::NoUpdate);

    view.SetCellSet(CellSetOf(second.get()).get());
    // A set shown for the first time starts without selection or focus.
    EXPECT_EQ(view.SelectedCount(), 0);
    EXPECT_EQ(view.ItemIndex(), -1);

    view.SetCellSet(CellSetOf(first.get()).get());
    ComPtr<IInterfaceList> selected = view.GetSelectedElements();
    ASSERT_EQ(selected->Count(), 2);
    EXPECT_TRUE(SameObject(selected->Get(0).get(), X(b)));
    EXPECT_TRUE(SameObject(selected->Get(1).get(), X(c)));
    EXPECT_EQ(view.ItemIndex(), 2);
}

// Binding registers the view as a sink on the list's connection point, and destroying the view
// must take it off again. A sink left behind would be a pointer to a dead view the next time the
// list notifies.
TEST_F(CellViewTest, FollowsTheSetsRowCountUntilItGoes)
{
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲")));
    auto list = MakeList(QStringLiteral("列表"), {X(a)});
    ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(AsIntf(list.get()));
    {
        // A view of its own in an inner scope, because the fixture's view lives until the test is
        // over and its destruction could not be observed.
        TCellView shortLived;
        shortLived.SetCellSet(CellSetOf(list.get()).get());
        ASSERT_EQ(point->GetSinks()->Count(), 1);
        ComPtr<TSelRow> b(new TSelRow(QStringLiteral("乙")));
        list->GetItems()->Add(X(b));
        // The row is added to the items directly, and the test then sends the notification by hand
        // through the registered sink. That also shows the sink is this view, since its count
        // becomes 2.
        query<ICellView>(point->GetSinks()->Get(0))->SyncItemCount();
        EXPECT_EQ(shortLived.GetItemCount(), 2);
    }
    // The view withdrew from the list when it went.
    EXPECT_EQ(point->GetSinks()->Count(), 0);
}

// A list being read tells its views after each step that rows were added
// after its last one: a screen the rows already fill is not painted again
// for rows below it (a paint of the whole screen each step took longer than
// the step), a screen with room shows the new rows in one paint, and a full
// sync paints.
class CellViewShownTest : public cvtest::CellViewFixture {
protected:
    // Passing true shows the view as the active window. A hidden widget gets no paint events, so
    // the counts below would stay at 0.
    CellViewShownTest() : CellViewFixture(QSize(600, 300), true) {}
    // The paints of the view's screen, once installed on it.
    struct PaintCount : QObject {
        int paints = 0;
        // Counts the event and returns false, so the viewport still gets it and really paints. The
        // counter belongs to the derived fixture and is destroyed before the view; Qt drops a
        // destroyed filter object by itself.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
};

// The list grows from 2 rows to 5, 105, 155 and 205 through appended syncs, then by one more
// through a full sync. Each stage relies on the state the one before left on the screen, so the
// order matters.
TEST_F(CellViewShownTest, RowsAddedBelowAFullScreenDoNotRepaintItRowsAddedIntoItShow)
{
    QList<ComPtr<TSelRow>> rows;
    // Keeps a reference to each row in rows and numbers rows by their position, so the caption and
    // amount of a row equal its index.
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i) rows << ComPtr<TSelRow>(new TSelRow(QStringLiteral("行%1").arg(rows.size()), rows.size()));
    };
    add(2);
    QList<IInterface*> items;
    for (const auto& r : rows) items << X(r);
    auto list = MakeList(QStringLiteral("列表"), items);
    view.SetCellSet(CellSetOf(list.get()).get());
    // The view is the first sink on the list. Going through the interface calls the same methods a
    // list calls while it is being read.
    ComPtr<ICellView> sink = query<ICellView>(query<IUIConnectionPoint>(AsIntf(list.get()))->GetSinks()->Get(0));
    ASSERT_TRUE(sink);
    view.viewport()->installEventFilter(&counter);
    // The view lays its rows out on a timer of its own after a change.
    auto settle = [] {
        // Several rounds, because what a timer does in one round may post a layout or paint event
        // that is only handled in the next.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    settle();
    // Adds n rows to the list, tells the view by one of the two syncs, and returns the paints that
    // followed. The row count is checked each time too, so a result of 0 paints cannot come from
    // rows the view never noticed.
    auto grow = [&](int n, bool appended) {
        const qsizetype from = rows.size();
        add(n);
        for (qsizetype i = from; i < rows.size(); ++i) list->GetItems()->Add(X(rows[i]));
        // Reset after the rows are added and before the view is told, so only paints caused by the
        // sync are counted.
        counter.paints = 0;
        if (appended) sink->SyncAppendedRows();
        else sink->SyncItemCount();
        settle();
        EXPECT_EQ(view.GetItemCount(), rows.size());
        return counter.paints;
    };
    // Room for more rows on the screen: the new ones are painted, once.
    EXPECT_EQ(grow(3, true), 1);
    // Row 4 is the last of the 2 + 3 rows. Looking up the row at its own centre proves it has a
    // place in the layout; rowAt gives -1 where there is no row.
    EXPECT_GE(view.rowAt(view.visualRect(view.model()->index(4, 0)).center().y()), 4);
    // The rows that fill it and the scroll bar that comes with them, which
    // narrows the stretching column: one paint.
    ASSERT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(grow(100, true), 1);
    ASSERT_TRUE(view.verticalScrollBar()->isVisible());
    // Filled, then rows below it: nothing on it changed.
    ASSERT_GE(view.rowAt(view.viewport()->height() - 1), 0) << "the screen is not full";
    // A row lies at the viewport's last pixel, as asserted just before, so all 50 new rows fall
    // below it. Without that assertion a blank strip could take some of them and rightly cause a
    // paint.
    EXPECT_EQ(grow(50, true), 0);
    // Scrolled to the last row read, the rows added below it are not on the
    // screen either; the keys reach them.
    view.setFocus();
    // Ctrl+End goes to the last row the view knows of, so it also shows that rows added without a
    // paint can be reached. The view needs the focus first.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    settle();
    EXPECT_EQ(grow(50, true), 0);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    // The total is now 205 rows, so the current row must be 204.
    EXPECT_EQ(view.currentIndex().row(), rows.size() - 1);
    // A sync that does not say so paints: rows may have changed anywhere.
    EXPECT_GT(grow(1, false), 0);
}

// A list shown in the view paints its screen once, with its scroll bar or
// without: the widths the view gives its columns, and the layout its rows
// ask for, are laid out before that paint, not on the view's timers after
// it (each of which painted the whole screen again).
TEST_F(CellViewShownTest, AListShownPaintsItsScreenOnce)
{
    // Installed once for the three lists; the same view is rebound each time, which is what makes
    // the scroll bar come and go.
    view.viewport()->installEventFilter(&counter);
    // Full, then a few rows (the scroll bar goes), then full again (it comes).
    for (int rows : {100, 3, 100}) {
        // Adds the row count to failure messages. The two rounds with 100 rows still read alike
        // there, though they start from different states: an empty view and one with 3 rows.
        SCOPED_TRACE(rows);
        QList<QList<Variant>> values;
        for (int i = 0; i < rows; ++i) values << QList<Variant>{Variant(QStringLiteral("行%1").arg(i)), Variant(i)};
        auto list = cvtest::MakeGrid({{QStringLiteral("名称"), CellFlags::MultiLine}, {QStringLiteral("数量"), CellFlags::Number}}, values);
        // Reset just before binding, so building the list and the paints of the previous round are
        // left out.
        counter.paints = 0;
        view.SetCellSet(CellSetOf(list.get()).get());
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(counter.paints, 1);
        // Laid out as on the timers: the text column takes up the room the
        // scroll bar leaves.
        EXPECT_EQ(view.columnViewportPosition(1) + view.columnWidth(1), view.viewport()->width());
        // The bar must be visible exactly when a row reaches the bottom pixel. With 3 rows rowAt
        // gives -1 there, so the bar has to be hidden.
        EXPECT_EQ(view.verticalScrollBar()->isVisible(), view.rowAt(view.viewport()->height() - 1) >= 0);
    }
}

// The first click on a column sorts ascending and the next on the same column descending: amounts
// 5, 1, 9 become 1, 5, 9 and then 9, 5, 1.
TEST_F(CellViewTest, HeaderClicksSortAndToggleTheDirection)
{
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲"), 5));
    ComPtr<TSelRow> b(new TSelRow(QStringLiteral("乙"), 1));
    ComPtr<TSelRow> c(new TSelRow(QStringLiteral("丙"), 9));
    auto list = MakeList(QStringLiteral("列表"), {X(a), X(b), X(c)});
    view.SetCellSet(CellSetOf(list.get()).get());
    view.SetItemIndex(0);  // 甲

    // The header's signal is emitted directly, so the view's handler runs without a simulated
    // mouse press and without the view being shown.
    Q_EMIT view.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(view.model()->index(0, 1).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(view.model()->index(2, 1).data().toString(), QStringLiteral("9"));
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorSection(), 1);
    // The sum text covers the numeric column over all rows: 5 + 1 + 9 = 15.
    EXPECT_EQ(window->sum, QStringLiteral("求和(数量)=15|共3条"));
    // The focused element moved with its row.
    EXPECT_TRUE(SameObject(view.GetFocusedElement().get(), X(a)));

    Q_EMIT view.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(view.model()->index(0, 1).data().toString(), QStringLiteral("9"));
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// Sorting moves rows, so selection and focus must follow the elements and not stay on row numbers.
// The focus is put on 丁, which is not selected, so that the two are checked independently.
TEST_F(CellViewTest, ASortKeepsTheSelectedElementsAndTheFocusedOne)
{
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲"), 5));
    ComPtr<TSelRow> b(new TSelRow(QStringLiteral("乙"), 1));
    ComPtr<TSelRow> c(new TSelRow(QStringLiteral("丙"), 9));
    ComPtr<TSelRow> d(new TSelRow(QStringLiteral("丁"), 3));
    ComPtr<TSelRow> e(new TSelRow(QStringLiteral("戊"), 7));
    auto list = MakeList(QStringLiteral("列表"), {X(a), X(b), X(c), X(d), X(e)});
    view.SetCellSet(CellSetOf(list.get()).get());
    view.SetMultiSelect(true);
    selectRows(view, {0, 1, 2});  // 甲 乙 丙
    view.selectionModel()->setCurrentIndex(view.model()->index(3, 0), QItemSelectionModel::NoUpdate);  // 丁

    // The count is compared first because the loop only looks at the rows named; a row wrongly
    // left selected would otherwise go unseen.
    auto expectSelected = [&](const QList<int>& rows, int focusRow) {
        EXPECT_EQ(view.SelectedCount(), rows.size());
        for (int r : rows) EXPECT_TRUE(view.selectionModel()->isRowSelected(r, QModelIndex())) << r;
        EXPECT_EQ(view.ItemIndex(), focusRow);
    };
    // 乙1 丁3 甲5 戊7 丙9: the first row, one inside and the last.
    Q_EMIT view.horizontalHeader()->sectionClicked(1);
    expectSelected({0, 2, 4}, 1);
    // 丙9 戊7 甲5 丁3 乙1
    Q_EMIT view.horizontalHeader()->sectionClicked(1);
    expectSelected({0, 2, 4}, 3);
    ComPtr<IInterfaceList> selected = view.GetSelectedElements();
    ASSERT_EQ(selected->Count(), 3);
    // The elements come in the order now on screen, 丙 甲 乙, and not in the order of the list or of
    // selecting them.
    EXPECT_TRUE(SameObject(selected->Get(0).get(), X(c)));
    EXPECT_TRUE(SameObject(selected->Get(1).get(), X(a)));
    EXPECT_TRUE(SameObject(selected->Get(2).get(), X(b)));
    EXPECT_TRUE(SameObject(view.GetFocusedElement().get(), X(d)));

    // Rows next to each other come back as one: 甲 戊 丙 are 5 7 9.
    selectRows(view, {0, 1, 2});  // 丙 戊 甲
    // The third click goes back to ascending. The selected block at rows 0 to 2 lands on rows 2 to
    // 4, and 丁 returns to row 1.
    Q_EMIT view.horizontalHeader()->sectionClicked(1);
    expectSelected({2, 3, 4}, 1);
}

// The menu depends on the number of selected rows: with one, its items are about the cell under
// the point; with two, they are about the selection. Clicking an item puts the filtered set into
// the window's history, where the test picks it up.
TEST_F(CellViewTest, ContextMenuOfSeveralRowsStartsWithTheSelectionItems)
{
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲"), 5));
    ComPtr<TSelRow> b(new TSelRow(QStringLiteral("乙"), 1));
    auto list = MakeList(QStringLiteral("列表"), {X(a), X(b)});
    view.SetCellSet(CellSetOf(list.get()).get());
    view.SetMultiSelect(true);
    // The point is in the view's coordinates. Row positions are relative to the viewport below the
    // header, so the header's height is added, and 2 pixels more keep the point off the cell's
    // edge.
    const QPoint onFirstCell(view.columnViewportPosition(1) + 2,
                             view.horizontalHeader()->height() + view.rowViewportPosition(0) + 2);

    // One row: the cell's filter items.
    view.SetItemIndex(0);
    TMenuItemDynArray items;
    // A result of 0 means a menu was offered; 1, as at the end of this test, means there is none.
    ASSERT_EQ(view.GetContextMenuItems(onFirstCell, items), 0);
    ASSERT_GE(items.size(), 5);
    EXPECT_EQ(items[0].Caption, QStringLiteral("按选定内容筛选(&S)"));
    EXPECT_EQ(items[2].Name, QLatin1String(kMenuEditItemName));
    EXPECT_EQ(items[3].Caption, QStringLiteral(">= 5"));
    EXPECT_EQ(items[4].Caption, QStringLiteral("<= 5"));
    // Choosing "equal" shows the rows with the same value.
    items[0].OnClick(items[0]);
    ComPtr<ICellSet> shown = query<ICellSet>(window->history->GetCurrent());
    ASSERT_TRUE(shown);
    // Only 甲 has the value 5. The steps after this select rows 0 and 1, so they rely on the view
    // still showing both rows after the click.
    EXPECT_EQ(shown->GetItems()->Count(), 1);

    // Two rows: the selection items, also when the point is on a cell.
    selectRows(view, {0, 1});
    items.clear();
    ASSERT_EQ(view.GetContextMenuItems(onFirstCell, items), 0);
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0].Caption, QStringLiteral("按选定内容筛选(&S)"));
    EXPECT_EQ(items[1].Caption, QStringLiteral("内容排除筛选(&X)"));
    EXPECT_TRUE(items[2].isSeparator());
    items[1].OnClick(items[1]);
    shown = query<ICellSet>(window->history->GetCurrent());
    ASSERT_TRUE(shown);
    // Both rows were selected, so excluding them leaves a set that exists but has no rows. An
    // empty result is still shown, not dropped.
    EXPECT_EQ(shown->GetItems()->Count(), 0);

    // Without a set there is no menu.
    view.SetCellSet(nullptr);
    items.clear();
    EXPECT_EQ(view.GetContextMenuItems(onFirstCell, items), 1);
}

// Selecting everything is recorded as one task for the whole run, not one for each row, and no
// task may still be counted as open afterwards.
TEST_F(CellViewTest, SelectAllReportsToTheProgress)
{
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲")));
    ComPtr<TSelRow> b(new TSelRow(QStringLiteral("乙")));
    auto list = MakeList(QStringLiteral("列表"), {X(a), X(b)});
    view.SetCellSet(CellSetOf(list.get()).get());
    view.SetMultiSelect(true);
    ComPtr<TRecordingProgress> progress(new TRecordingProgress);
    view.SelectAll(progress.get());
    EXPECT_EQ(view.SelectedCount(), 2);
    EXPECT_EQ(progress->tasks.size(), 1);
    EXPECT_EQ(progress->open, 0);
}

// A null program is refused at once by an exception, so a caller cannot leave the view without one
// unnoticed.
TEST_F(CellViewTest, ANullProgramFailsTheAssertion)
{
    EXPECT_THROW(view.SetProgram(nullptr), EAssertionFailed);
}

}  // namespace

namespace {

// An operator or word at the start decides the kind, in capitals or small letters: "NOT IN (1,2)"
// reads as fkNotIn, and "=>5" means the same as ">=5". List kinds keep the brackets in Text but
// not in Items, where blanks stay, as in " c". Without an operator the flags decide: "12 15 18"
// under 0x40000000 becomes a list of three, "red blue" under 0x10000000 a list of two to match by
// likeness.
TEST(ColumnFilters, TypedConditionsReadIntoOneFilter)
{
    struct Case {
        const char* text;
        quint32 flags;
        TCellsetFilterKind kind;
        QString operand;  // Text, or "low|high" for ranges
        // Expected parts for the list kinds; empty for the others, which checks that a single
        // value or a range leaves no items behind.
        QStringList items;
    } cases[] = {
        {"between 10 and 20", 0, fkBetween, QStringLiteral("10|20"), {}},
        {"10..20", 0x40000000u, fkBetween, QStringLiteral("10|20"), {}},
        {"in (a,b, c)", 0, fkIn, QStringLiteral("(a,b, c)"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" c")}},
        {"like (x,y)", 0, fkInLike, QStringLiteral("(x,y)"), {QStringLiteral("x"), QStringLiteral("y")}},
        {"unlike (x)", 0, fkNotInLike, QStringLiteral("(x)"), {QStringLiteral("x")}},
        {"like abc", 0, fkLike, QStringLiteral("abc"), {}},
        {"=>5", 0, fkGreaterEqual, QStringLiteral("5"), {}},
        {">=5", 0, fkGreaterEqual, QStringLiteral("5"), {}},
        {"=5", 0, fkEqual, QStringLiteral("5"), {}},
        {"=<5", 0, fkLessEqual, QStringLiteral("5"), {}},
        {"<=5", 0, fkLessEqual, QStringLiteral("5"), {}},
        {"<>5", 0, fkNotEqual, QStringLiteral("5"), {}},
        {"NOT IN (1,2)", 0, fkNotIn, QStringLiteral("(1,2)"), {QStringLiteral("1"), QStringLiteral("2")}},
        // A text that merely begins with a word is read as that word.
        {"intel", 0, fkIn, QStringLiteral("tel"), {QStringLiteral("tel")}},
        {"12 15 18", 0x40000000u, fkIn, QStringLiteral("12 15 18"),
         {QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("18")}},
        {"12", 0x20000000u, fkEqual, QStringLiteral("12"), {}},
        {"red blue", 0x10000000u, fkInLike, QStringLiteral("red blue"), {QStringLiteral("red"), QStringLiteral("blue")}},
        {" red ", 0x10000000u, fkLike, QStringLiteral("red"), {}},
    };
    for (const Case& c : cases) {
        // A fresh filter for each case, so items or texts parsed from one condition cannot satisfy
        // the next.
        TCellsetFilterData f;
        ParseFilterCondition(QString::fromUtf8(c.text), c.flags, f);
        EXPECT_TRUE(f.ByText) << c.text;
        EXPECT_EQ(f.Kind, c.kind) << c.text;
        // A range is stored in LowText and HighText and not in Text, so the two are joined here to
        // compare with the one operand of the table.
        if (c.kind == fkBetween) { EXPECT_EQ(f.LowText + QLatin1Char('|') + f.HighText, c.operand) << c.text; }
        else { EXPECT_EQ(f.Text, c.operand) << c.text; }
        EXPECT_EQ(f.Items, c.items) << c.text;
    }
}

// Splitting drops empty parts but keeps blanks and duplicates: "x;;y;x" gives x, y, x. Both
// bracket functions ignore blanks around the text; stripping trims them even when there are no
// brackets to remove.
TEST(ColumnFilters, SplitLinesAndBrackets)
{
    EXPECT_EQ(SplitLines(QStringLiteral("a\r\n\r\n b \r\nc"), QStringLiteral("\r\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral(" b "), QStringLiteral("c")}));
    EXPECT_EQ(SplitLines(QStringLiteral("x;;y;x"), QStringLiteral(";")),
              (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")}));
    EXPECT_TRUE(IsBracketed(QStringLiteral(" (a) ")));
    EXPECT_FALSE(IsBracketed(QStringLiteral("(a")));
    EXPECT_EQ(StripBrackets(QStringLiteral(" (a,b) ")), QStringLiteral("a,b"));
    EXPECT_EQ(StripBrackets(QStringLiteral(" a ")), QStringLiteral("a"));
}

// Follows a typed condition the whole way: from the menu's edit item through the parser to a
// filtered set in the history.
TEST_F(CellViewTest, TheTypedConditionOfACellFiltersTheList)
{
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲"), 5));
    ComPtr<TSelRow> b(new TSelRow(QStringLiteral("乙"), 12));
    ComPtr<TSelRow> c(new TSelRow(QStringLiteral("丙"), 20));
    auto list = MakeList(QStringLiteral("列表"), {X(a), X(b), X(c)});
    view.SetCellSet(CellSetOf(list.get()).get());
    const QPoint onCell(view.columnViewportPosition(1) + 2,
                        view.horizontalHeader()->height() + view.rowViewportPosition(0) + 2);
    TMenuItemDynArray items;
    ASSERT_EQ(view.GetContextMenuItems(onCell, items), 0);
    // Found by name, so the test does not depend on the item's position in the menu. The assertion
    // after it must come before the iterator is used.
    auto edit = std::find_if(items.begin(), items.end(),
                             [](const TMenuItem& i) { return i.Name == QLatin1String(kMenuEditItemName); });
    ASSERT_NE(edit, items.end());
    EXPECT_EQ(edit->Caption, QStringLiteral("数量"));
    EXPECT_EQ(edit->Hint, QStringLiteral("5"));
    // Hint works in both directions: it arrives holding the cell's text, "5", and the handler
    // reads the typed condition from it, so it must be set before the click.
    edit->Hint = QStringLiteral("10..20");
    edit->OnClick(*edit);
    ComPtr<ICellSet> shown = query<ICellSet>(window->history->GetCurrent());
    ASSERT_TRUE(shown);
    // Of 5, 12 and 20 the last two remain, which shows that the upper bound of the range is
    // included.
    EXPECT_EQ(shown->GetItems()->Count(), 2);
}

}  // namespace

namespace {

// A row with one date column.
class TDateRow : public TSelRow {
public:
    // The Qt date is converted once here; the view then gets the stored value for its single
    // column.
    explicit TDateRow(const QDateTime& when) : TSelRow(QStringLiteral("d")), m_when(fromQDateTime(when)) {}
    ZELVO_CLASS(TDateRow)
    int GetColumnCount() override { return 1; }
    QString GetColumnCaption(int) override { return QStringLiteral("日期"); }
    Variant GetColumnValue(int) override { return Variant(m_when); }
    quint32 GetColumnFlags(int) override { return CellFlags::DateTime; }

private:
    TDateTime m_when;
};

// The cell clicked is in the middle of February 2024, and the other rows sit at the month's edges.
// The year is a leap year, so the month has to run to the 29th.
TEST_F(CellViewTest, TheMonthItemsOfADateCellSpanTheWholeMonth)
{
    ComPtr<TDateRow> mid(new TDateRow(QDateTime(QDate(2024, 2, 15), QTime(9, 0))));
    ComPtr<TDateRow> first(new TDateRow(QDateTime(QDate(2024, 2, 1), QTime(0, 0))));
    // The last tenth of a second of the month. A range ending at midnight of the 29th, or at
    // 23:59:59 sharp, would lose this row.
    ComPtr<TDateRow> last(new TDateRow(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 900))));
    ComPtr<TDateRow> next(new TDateRow(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    auto list = MakeList(QStringLiteral("列表"), {X(mid), X(first), X(last), X(next)});
    view.SetCellSet(CellSetOf(list.get()).get());
    const QPoint onCell(2, view.horizontalHeader()->height() + view.rowViewportPosition(0) + 2);
    TMenuItemDynArray items;
    ASSERT_EQ(view.GetContextMenuItems(onCell, items), 0);
    ASSERT_GE(items.size(), 5);
    EXPECT_EQ(items[3].Caption, QStringLiteral("=  2024年2月"));
    EXPECT_EQ(items[4].Caption, QStringLiteral("<>2024年2月"));
    items[3].OnClick(items[3]);
    // The middle, first and last rows match, while midnight on 1 March is already outside.
    EXPECT_EQ(query<ICellSet>(window->history->GetCurrent())->GetItems()->Count(), 3);
    items[4].OnClick(items[4]);
    // Only the March row is left. The filter therefore works on the view's full list and not on
    // the result of the previous click, which held no March row and would have given 0.
    EXPECT_EQ(query<ICellSet>(window->history->GetCurrent())->GetItems()->Count(), 1);
}

}  // namespace

namespace {

// The picture path is kept only if the picture loads, and selecting a row clears it. An empty
// BKImgURL therefore stands for both a failed load and a picture that has been removed.
TEST_F(CellViewTest, ABackgroundPictureGoesWhenARowIsSelected)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("bk.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    // The file must really exist, or the successful load below would fail for a reason that has
    // nothing to do with the view.
    ASSERT_TRUE(image.save(picture));
    ComPtr<TSelRow> a(new TSelRow(QStringLiteral("甲")));
    auto list = MakeList(QStringLiteral("列表"), {X(a)});
    view.SetCellSet(CellSetOf(list.get()).get());

    // A picture the control cannot read is not kept.
    view.SetBKImgURL(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(view.BKImgURL(), QString());
    view.SetBKImgURL(picture);
    EXPECT_EQ(view.BKImgURL(), picture);
    view.SetItemIndex(0);
    EXPECT_EQ(view.BKImgURL(), QString());
}

}  // namespace

}  // namespace CellViewTestFile
