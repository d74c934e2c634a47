// The cell view driven as a person drives it: header clicks, the context
// menus with their typed and picked filters, the column menu, the pointer
// over hot cells, going back to a list shown before, and a list of 100,000
// rows.

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

#include "app/TestProgram.h"
#include "core/CellValues.h"
#include "core/Clock.h"
#include "controls/CellView/CellViewTestSupport.h"
#include "controls/CellView/ColumnFilters.h"

namespace CellViewGuiTestFile {

using namespace cvtest;

namespace {

// A progress display whose user has pressed Stop.
class TStoppedProgress : public TRecordingProgress {
public:
    ZELVO_CLASS(TStoppedProgress)
    bool IsStopped() override { return true; }
};

// The helpers take a cell as column, then row, while the model's index takes row, then column;
// each helper swaps them, so keep to its order when calling. The points they make are viewport
// coordinates.
class CellViewGuiTest : public CellViewFixture {
protected:
    CellViewGuiTest() : CellViewFixture(QSize(500, 300), true) {}

    void clickHeader(int section)
    {
        // The header's viewport is what receives its mouse events. The point is the middle of the
        // section, away from the edges, where a press would start a resize instead of a sort.
        QHeaderView* header = view.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
    }

    // Right-clicks a point of the rows (viewport coordinates) and returns
    // the menu that opened.
    QMenu* rightClick(QWidget* target, const QPoint& pos)
    {
        // sendEvent delivers at once, so the menu can be looked for on the next line without
        // running the event loop.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
        QMenu* menu = QApplication::activePopupWidget() ? qobject_cast<QMenu*>(QApplication::activePopupWidget())
                                                        : nullptr;
        // When no popup is active, the menu is looked up among the view's children by its object
        // name. The result may still be null, so callers assert on it before use.
        if (!menu) menu = view.findChild<QMenu*>(QStringLiteral("PpmCellView"));
        return menu;
    }

    // The point is only useful for a cell that is scrolled into view, since visualRect of a row
    // further down lies outside the viewport.
    QPoint cellCentre(int column, int row) const
    {
        return view.visualRect(view.model()->index(row, column)).center();
    }

    // The pointer moved over the rows, and a click, as the window system
    // delivers them (with the entering and leaving that go with them).
    static void moveTo(QWidget* target, const QPoint& pos)
    {
        // The window handle belongs to the top-level widget, so the position is mapped from the
        // target to that window first. The window must already have been created, or there is no
        // handle to send to.
        QTest::mouseMove(target->window()->windowHandle(), target->mapTo(target->window(), pos));
    }
    static void clickAt(QWidget* target, const QPoint& pos)
    {
        QTest::mouseClick(target->window()->windowHandle(), Qt::LeftButton, {}, target->mapTo(target->window(), pos));
    }

    // Reads the display text at the row's present place in the model, so after a sort row 0 is the
    // new top row.
    QString cellText(int column, int row) const { return view.model()->index(row, column).data().toString(); }

    // The list is taken from the window's history and not from the view: a filter leaves its
    // result there, and a test that wants to see it in the view hands it over with SetCellSet.
    ComPtr<ICellSet> shown() const { return query<ICellSet>(window->history->GetCurrent()); }

    // The text must match exactly, including the "&" of the mnemonic, and the first match wins.
    // Null means that the menu has no such item, which some tests expect.
    static QAction* actionNamed(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
};

// Column 0 is the text and column 1 the amount in the tests that use these columns; their cell
// positions and sum captions depend on that order.
const QList<TColumn> kMoneyColumns{{QStringLiteral("名称"), CellFlags::MultiLine},
                                   {QStringLiteral("金额"), CellFlags::Money}};

// The amounts 12.5, 1000 and 0.25 are in neither ascending nor descending order, so a sort in
// either direction visibly moves rows. They add up to 1,012.75.
QList<QList<Variant>> moneyRows()
{
    return {{Variant(QStringLiteral("甲")), Variant(Currency::fromDouble(12.5))},
            {Variant(QStringLiteral("乙")), Variant(Currency::fromDouble(1000))},
            {Variant(QStringLiteral("丙")), Variant(Currency::fromDouble(0.25))}};
}

TEST_F(CellViewGuiTest, ClickingAHeaderSortsAndShowsTheColumnSum)
{
    auto list = MakeGrid(kMoneyColumns, moneyRows());
    view.SetCellSet(CellSetOf(list.get()).get());
    // Money's header is right-aligned as its amounts are.
    EXPECT_TRUE(view.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    EXPECT_TRUE(view.model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignLeft);

    // The first click sorts ascending: 0.25, 12.50, 1,000.00.
    clickHeader(1);
    EXPECT_EQ(cellText(1, 0), QStringLiteral("0.25"));
    EXPECT_EQ(cellText(1, 2), QStringLiteral("1,000.00"));
    // The caption names the sorted column, then gives 12.5 + 1000 + 0.25 = 1,012.75 and the count
    // of rows.
    EXPECT_EQ(window->sum, QStringLiteral("求和(金额)=1,012.75|共3条"));
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorSection(), 1);

    // A second click on the same section turns the order round, so the largest amount comes to the
    // top.
    clickHeader(1);
    EXPECT_EQ(cellText(1, 0), QStringLiteral("1,000.00"));
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Sorting by the text column: its sum has no numbers, so it is 0.
    clickHeader(0);
    EXPECT_EQ(window->sum, QStringLiteral("求和(名称)=0|共3条"));
}

TEST_F(CellViewGuiTest, AStopDuringTheSumLeavesTheRowsAndShowsTheCount)
{
    auto list = MakeGrid(kMoneyColumns, moneyRows());
    view.SetCellSet(CellSetOf(list.get()).get());
    // The display has to be in place before the click, because it is asked while the click is
    // being handled.
    window->progress = new TStoppedProgress;
    // Time runs fast, so the sum asks the progress display after each row.
    uint32_t now = 1000;
    // Each reading moves the clock on by 250, so the first gives 1250 and the second 1500,
    // whatever the real time.
    plat::setTickSource([&now] { return now += 250; });
    clickHeader(1);
    // The tick source holds a reference to the local variable, so it must be taken out before the
    // test returns; later tests would otherwise read a dead variable.
    plat::setTickSource({});
    // A sum that was stopped gives no partial total: only the count is shown, in a wording of its
    // own.
    EXPECT_EQ(window->sum, QStringLiteral("共 3 条"));
    // The rows keep the order they were given in. A finished ascending sort would have put 丙, with
    // 0.25, on top.
    EXPECT_EQ(cellText(0, 0), QStringLiteral("甲"));
    EXPECT_EQ(cellText(0, 2), QStringLiteral("丙"));
    // The arrow shows the new sort all the same.
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorSection(), 1);
}

TEST_F(CellViewGuiTest, AFilterTypedUnderTheColumnShowsTheRowsThatPass)
{
    auto list = MakeGrid(kMoneyColumns, moneyRows());
    view.SetCellSet(CellSetOf(list.get()).get());
    // The cell clicked decides both the column that is filtered and the text the edit starts with,
    // here 12.5 of the first row.
    QMenu* menu = rightClick(view.viewport(), cellCentre(1, 0));
    ASSERT_NE(menu, nullptr);
    auto* edit = menu->findChild<QLineEdit*>(QStringLiteral("MenuEdit"));
    ASSERT_NE(edit, nullptr);
    // The edit starts with the cell's value.
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
    // Selecting everything makes the typed condition replace the starting value; otherwise the
    // keys would be added to "12.5".
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral(">=12"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The filter runs once the menu is done with the key.
    QApplication::processEvents();
    ComPtr<ICellSet> result = shown();
    ASSERT_TRUE(result);
    // Of 12.5, 1000 and 0.25 the first two are at least 12.
    EXPECT_EQ(result->GetItems()->Count(), 2);

    // The result is a list of its own that the view shows as any other.
    view.SetCellSet(result.get());
    EXPECT_EQ(view.GetItemCount(), 2);
}

TEST_F(CellViewGuiTest, AFilterPickedFromTheMenuShowsTheRowsThatPass)
{
    auto list = MakeGrid(kMoneyColumns, moneyRows());
    view.SetCellSet(CellSetOf(list.get()).get());
    // All cases start from the amount 12.50. Equal to it is one row; the exclusion leaves 1000 and
    // 0.25; ">=" keeps 12.50 and 1000; "<=" keeps 12.50 and 0.25. Both comparisons include the
    // value itself.
    struct Case {
        QString item;
        int rows;
    } cases[] = {
        {QStringLiteral("按选定内容筛选(&S)"), 1},
        {QStringLiteral("内容排除筛选(&X)"), 2},
        {QStringLiteral(">= 12.50"), 2},
        {QStringLiteral("<= 12.50"), 2},
    };
    // The results are only read from the history and never handed to the view, so every round
    // clicks the same first row of the full list.
    for (const Case& c : cases) {
        QMenu* menu = rightClick(view.viewport(), cellCentre(1, 0));
        ASSERT_NE(menu, nullptr);
        QAction* action = actionNamed(menu, c.item);
        ASSERT_NE(action, nullptr) << c.item.toStdString();
        action->trigger();
        // Triggering an action from code does not close its menu. Left open, it would still be the
        // active popup when the next round looks for one.
        menu->close();
        ComPtr<ICellSet> result = shown();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetItems()->Count(), c.rows) << c.item.toStdString();
    }
}

TEST_F(CellViewGuiTest, TheColumnMenuOfTheHeaderTogglesAColumn)
{
    auto list = MakeGrid(kMoneyColumns, moneyRows());
    view.SetCellSet(CellSetOf(list.get()).get());
    QHeaderView* header = view.horizontalHeader();
    // The loop variable is the state wanted after the click: the first round hides the amount
    // column, the second brings it back. Before the trigger the item's check mark is therefore the
    // opposite.
    for (bool visible : {false, true}) {
        // Ten pixels from the left is inside the first column, which stays shown in both rounds,
        // so the click lands on a section even while the amount column is hidden.
        QMenu* menu = rightClick(header->viewport(), QPoint(10, header->height() / 2));
        ASSERT_NE(menu, nullptr);
        QAction* money = actionNamed(menu, QStringLiteral("金额"));
        ASSERT_NE(money, nullptr);
        EXPECT_TRUE(money->isCheckable());
        EXPECT_EQ(money->isChecked(), !visible);
        money->trigger();
        menu->close();
        // A hidden column leaves the model itself, so the column count drops to 1 and column
        // numbers after it would shift.
        EXPECT_EQ(view.model()->columnCount(), visible ? 2 : 1);
    }
}

TEST_F(CellViewGuiTest, HotCellsReactToThePointerAndReachTheirHandlers)
{
    // The first two columns carry the same flags, so the different behaviour checked below comes
    // from their position alone.
    const QList<TColumn> columns{{QStringLiteral("名称"), CellFlags::MultiLine | 0x00100000u},
                                 {QStringLiteral("明细"), CellFlags::MultiLine | 0x00100000u},
                                 {QStringLiteral("操作"), CellFlags::MultiLine | 0x00400000u}};
    auto list = MakeGrid(columns, {{Variant(QStringLiteral("甲")), Variant(QStringLiteral("查看明细")),
                                    Variant(QStringLiteral("执行"))}});
    view.SetCellSet(CellSetOf(list.get()).get());
    // The cell is made much wider than its text, which leaves an empty stretch inside it for the
    // second pointer position.
    view.setColumnWidth(1, 200);
    // Lets the layout settle before the rectangles below are read from it.
    QApplication::processEvents();
    QSignalSpy links(&view, &TCellView::linkCellClicked);
    QSignalSpy buttons(&view, &TCellView::buttonCellClicked);
    QWidget* rows = view.viewport();
    const QRect link = view.visualRect(view.model()->index(0, 1));
    // Ten pixels in is past the cell's 6-pixel margin and on the first character.
    const QPoint onText(link.left() + 10, link.center().y());
    const QPoint pastText(link.right() - 5, link.center().y());

    // Over the link's text: hot, a hand, blue and underlined.
    moveTo(rows, onText);
    EXPECT_TRUE(view.HotActive());
    EXPECT_EQ(rows->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(view.HotStateOf(1, 0, CellFlags::MultiLine | 0x00100000u), hsLinkHover);
    EXPECT_TRUE(TShot(view).hasBlue(link.adjusted(6, 0, -6, 0)));
    clickAt(rows, onText);
    // Asserted and not just expected, because the next lines read the first recorded signal. Its
    // arguments are the column, then the row.
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0).at(0).toInt(), 1);
    EXPECT_EQ(links.at(0).at(1).toInt(), 0);

    // In the same cell away from the text nothing happens.
    moveTo(rows, pastText);
    EXPECT_FALSE(view.HotActive());
    EXPECT_NE(rows->cursor().shape(), Qt::PointingHandCursor);
    clickAt(rows, pastText);
    EXPECT_EQ(links.count(), 1);

    // A link in the first column never turns hot.
    const QRect first = view.visualRect(view.model()->index(0, 0));
    moveTo(rows, QPoint(first.left() + 8, first.center().y()));
    EXPECT_FALSE(view.HotActive());

    // A button cell is hot over its body and runs on a click.
    const QRect button = view.visualRect(view.model()->index(0, 2));
    moveTo(rows, button.center());
    EXPECT_TRUE(view.HotActive());
    clickAt(rows, button.center());
    EXPECT_EQ(buttons.count(), 1);
    // The button's click went to its own signal only; the link count is still the one from before.
    EXPECT_EQ(links.count(), 1);
}

// One red picture for every element.
class TOnePicture : public Implements<TInterfacedObject, IImageListManager> {
public:
    ZELVO_CLASS(TOnePicture)
    QList<QImage> GetImageList() override
    {
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        return {red};
    }
    // Must stay a valid position in the list above, which holds a single picture.
    int GetImageIndex(IInterface*) override { return 0; }
};

// A row with commands of its own.
class TCommandRow : public Implements<TGridRow, IContextMenuAble> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TCommandRow)
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent&) override
    {
        TMenuItem edit;
        // The real caption is given only when the view asks for the menu of this kind. Any other
        // kind yields "?", and the test then fails to find its item.
        edit.Caption = kind == IPriorityListItem::IID ? QStringLiteral("编辑(&E)") : QStringLiteral("?");
        items << edit;
        return 0;
    }
};

TEST_F(CellViewGuiTest, TheRowsPictureHasTheRowsOwnMenu)
{
    // The list is put together by hand because its row must be a TCommandRow, the class that
    // supplies the extra menu item.
    ComPtr<TCommandRow> row(new TCommandRow(kMoneyColumns, {Variant(QStringLiteral("甲")), Variant(Currency())}));
    ComPtr<IInterfaceList> items = NewInterfaceList();
    items->Add(RowOf(row.get()));
    auto list = TLIstItemCollection::CreateWithItems<TFilterCollection>(items.get());
    ComPtr<TOnePicture> pictures(new TOnePicture);
    view.SetImageListManager(pictures.get());
    view.SetCellSet(CellSetOf(list.get()).get());
    const QRect cell = view.visualRect(view.model()->index(0, 0));
    const QRect icon = view.IconRect(cell);
    // Proves that the picture is painted where IconRect says, so that the right click on the same
    // point below really hits it.
    EXPECT_EQ(TShot(view).at(icon.center()), QColor(Qt::red));

    QMenu* menu = rightClick(view.viewport(), icon.center());
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(actionNamed(menu, QStringLiteral("编辑(&E)")), nullptr);
    menu->close();
    // Beside the picture the cell's filters.
    menu = rightClick(view.viewport(), QPoint(icon.right() + 12, cell.center().y()));
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(actionNamed(menu, QStringLiteral("按选定内容筛选(&S)")), nullptr);
    // The row's own command must not leak into the filter menu: which menu opens depends on the
    // point clicked within one cell.
    EXPECT_EQ(actionNamed(menu, QStringLiteral("编辑(&E)")), nullptr);
    menu->close();
}

TEST_F(CellViewGuiTest, GoingBackToAListFindsItAsItWasLeft)
{
    QList<QList<Variant>> values;
    // 300 rows are far more than the view can show at once, so it can be scrolled to row 120 and
    // still have rows 130 and 131 below the top.
    for (int i = 0; i < 300; ++i) values << QList<Variant>{Variant(QStringLiteral("行%1").arg(i)), Variant(i)};
    const QList<TColumn> columns{{QStringLiteral("名称"), CellFlags::MultiLine}, {QStringLiteral("数量"), CellFlags::Number}};
    auto first = MakeGrid(columns, values);
    auto second = MakeGrid(columns, {{Variant(QStringLiteral("别的")), Variant(1)}});
    view.SetMultiSelect(true);
    view.SetCellSet(CellSetOf(first.get()).get());
    QApplication::processEvents();
    view.verticalScrollBar()->setValue(120);
    view.selectionModel()->select(view.model()->index(130, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(view.model()->index(131, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection, so both selected rows remain
    // and the focus is on the second.
    view.selectionModel()->setCurrentIndex(view.model()->index(131, 0), QItemSelectionModel::NoUpdate);
    view.setColumnWidth(1, 90);
    // Makes sure the scroll bar counts in rows and the position was really reached; otherwise the
    // comparison after the return would prove nothing.
    ASSERT_EQ(view.rowAt(0), 120);
    ComPtr<IInterface> focused = view.GetFocusedElement();

    // A list not shown before starts at the top with nothing selected, so nothing of the first
    // list's state carries over.
    view.SetCellSet(CellSetOf(second.get()).get());
    EXPECT_EQ(view.rowAt(0), 0);
    EXPECT_EQ(view.SelectedCount(), 0);

    view.SetCellSet(CellSetOf(first.get()).get());
    EXPECT_EQ(view.rowAt(0), 120);
    EXPECT_EQ(view.SelectedCount(), 2);
    EXPECT_EQ(view.ItemIndex(), 131);
    // Compares the objects themselves, since the same row number alone would not show that the
    // same element has the focus.
    EXPECT_TRUE(SameObject(view.GetFocusedElement().get(), focused.get()));
    EXPECT_EQ(view.columnWidth(1), 90);
}

TEST_F(CellViewGuiTest, RememberedWidthsOfAnotherColumnCountAreComputedAfresh)
{
    const QList<TColumn> two{{QStringLiteral("名称"), CellFlags::MultiLine}, {QStringLiteral("数量"), CellFlags::Number}};
    const QList<TColumn> three{{QStringLiteral("名称"), CellFlags::MultiLine},
                               {QStringLiteral("数量"), CellFlags::Number},
                               {QStringLiteral("金额"), CellFlags::Money}};
    // Both lists keep their widths under one key, the class of their list.
    auto narrow = MakeGrid(two, {{Variant(QStringLiteral("甲")), Variant(1)}});
    auto wide = MakeGrid(three, {{Variant(QStringLiteral("甲")), Variant(1), Variant(Currency())}});
    view.SetCellSet(CellSetOf(narrow.get()).get());
    // An unusual width, so that it could not be mistaken for the computed one if it were wrongly
    // carried over to the three-column list.
    view.setColumnWidth(1, 33);
    view.SetCellSet(CellSetOf(wide.get()).get());
    EXPECT_EQ(view.columnWidth(1), view.ComputeColumnWidth(1, 3));
    view.setColumnWidth(1, 44);
    // The same count: the remembered widths stand.
    auto another = MakeGrid(three, {{Variant(QStringLiteral("乙")), Variant(2), Variant(Currency())}});
    // This is a different list object with three columns, so the width of 44 can only come from
    // what was remembered for the previous list.
    view.SetCellSet(CellSetOf(another.get()).get());
    EXPECT_EQ(view.columnWidth(1), 44);
}

TEST_F(CellViewGuiTest, ListsFitTheirWindowWithTheMoneyInView)
{
    const QList<TColumn> columns{{QStringLiteral("编号"), CellFlags::MultiLine},
                                 {QStringLiteral("摘要"), CellFlags::MultiLine},
                                 {QStringLiteral("金额"), CellFlags::Money}};
    auto list = MakeGrid(columns, {{Variant(QStringLiteral("A-1")),
                                    Variant(QStringLiteral("一段相当长的摘要文字，说明这张单据的来龙去脉")),
                                    Variant(Currency::fromDouble(123456.78))}});
    view.SetCellSet(CellSetOf(list.get()).get());
    // The second column, with the long text, has to be the stretching one, or the width checks
    // below would not measure what they are meant to.
    ASSERT_EQ(view.StretchColumn(), 1);
    for (int width : {900, 420}) {
        view.resize(width, 300);
        QApplication::processEvents();
        // The right edge of the last column. It may not pass the viewport's edge at either width,
        // and at 900 it must meet it exactly.
        const int money = view.columnViewportPosition(2) + view.columnWidth(2);
        EXPECT_LE(money, view.viewport()->width()) << width;
        // Wide enough: the text column takes up the rest, no gap is left.
        if (width == 900) { EXPECT_EQ(money, view.viewport()->width()); }
    }
    // Shown again with its widths remembered, the same text column stretches.
    auto again = MakeGrid(columns, {{Variant(QStringLiteral("A-2")), Variant(QStringLiteral("另一段相当长的摘要文字")),
                                     Variant(Currency::fromDouble(1.5))}});
    view.SetCellSet(CellSetOf(again.get()).get());
    EXPECT_EQ(view.StretchColumn(), 1);
}

TEST_F(CellViewGuiTest, AHundredThousandRowsSortAndFilter)
{
    // 7919 shares no factor with 100000, so i * 7919 % kRows hits each remainder once; another
    // count must keep that true. The product is computed as int: its largest value here is
    // 791,892,081, and it would overflow for i above 271,181.
    constexpr int kRows = 100000;
    QList<QList<Variant>> values;
    values.reserve(kRows);
    // Amounts in a scrambled order: 0.00 .. 999.99, each once.
    for (int i = 0; i < kRows; ++i)
        values << QList<Variant>{Variant(QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'))),
                                 Variant(Currency::fromRaw(qint64((i * 7919) % kRows) * 100))};
    auto list = MakeGrid(kMoneyColumns, values);
    view.SetCellSet(CellSetOf(list.get()).get());
    ASSERT_EQ(view.GetItemCount(), kRows);
    (void)view.grab();

    clickHeader(1);
    EXPECT_EQ(cellText(1, 0), QStringLiteral("0.00"));
    EXPECT_EQ(cellText(1, kRows - 1), QStringLiteral("999.99"));
    // The amounts are 0.01 times the numbers 0 to 99,999, whose sum is 4,999,950,000, hence
    // 49,999,500.00.
    EXPECT_EQ(window->sum, QStringLiteral("求和(金额)=49,999,500.00|共100000条"));

    TCellsetFilterData filter;
    filter.Column = 1;
    filter.CellFlags = CellFlags::Money;
    // The column's flags are set first because they are passed to the parser along with the text.
    ParseFilterCondition(QStringLiteral("between 100 and 199.99"), filter.CellFlags, filter);
    view.Filter(filter);
    ComPtr<ICellSet> result = shown();
    ASSERT_TRUE(result);
    view.SetCellSet(result.get());
    // 100.00 to 199.99 in steps of 0.01, both ends included, makes 10,000 amounts, each held by
    // one row.
    EXPECT_EQ(view.GetItemCount(), 10000);
    (void)view.grab();
    // Whether sorting and summing stay interactive is the list sort
    // benchmark's question, against a bare sort.
}

}  // namespace

}  // namespace CellViewGuiTestFile
