// The grid view page in the real main window: a list whose page kind is 2
// shows in the grid, with the foot, row selection by row numbers, links,
// filters and the view state kept per list.

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "controls/AdvDrawGrid/AdvGridView.h"
#include "controls/CellView/CellViewTestSupport.h"
#include "core/UniqueElement.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_GridView.h"

namespace MainWindowGridViewTestFile {

using namespace uitest;

namespace {

// These tests drive the real window with mouse events and read the outcome back from the page's
// GView. Two ways of counting meet here: the grid's own calls take row 0 as the header and column
// 0 as the row numbers, so data starts at (1, 1), while Qt's model, header sections and
// columnWidth start at 0.
class MainWindowGridView : public MainWindowFixture {};

// Builds a list from plain values, one inner list of values to a row. When made is given, the row
// objects are also handed back through it.
ComPtr<TFilterViewByGridViewCollection> GridList(const QList<cvtest::TColumn>& columns,
                                                 const QList<QList<Variant>>& rows,
                                                 QList<ComPtr<cvtest::TGridRow>>* made = nullptr,
                                                 const QList<QList<Variant>>& rich = {})
{
    ComPtr<IInterfaceList> items = NewInterfaceList();
    for (int i = 0; i < rows.size(); ++i) {
        // rich.value(i) gives an empty list past the end, so the default empty rich works with any
        // number of rows.
        ComPtr<cvtest::TGridRow> row(new cvtest::TGridRow(columns, rows.at(i), rich.value(i)));
        items->Add(cvtest::RowOf(row.get()));
        if (made) *made << row;
    }
    ComPtr<TFilterViewByGridViewCollection> list =
        TLIstItemCollection::CreateWithItems<TFilterViewByGridViewCollection>(items.get());
    list->SetCaptionText(QStringLiteral("网格"));
    return list;
}

// The cast by way of ICollection settles which of the list's interfaces the window and the queries
// are handed.
IInterface* AsElement(TFilterViewByGridViewCollection* list) { return static_cast<ICollection*>(list); }

// A point inside grid cell (col, row) in the control's coordinates.
QPoint PointOf(TAdvGridView* grid, int col, int row, int dx = -1)
{
    const QRect r = grid->CellRect(col, row);
    // A negative dx means the cell's centre; otherwise the point lies dx pixels in from the left
    // edge. With the left edge at 40, a dx of 10 gives x 50.
    return dx < 0 ? r.center() : QPoint(r.left() + dx, r.center().y());
}

// The point is in the coordinates of the number header's viewport, so clicks on it must be sent
// there and not to the grid.
QPoint RowNumberPoint(TAdvGridView* grid, int row)
{
    QHeaderView* numbers = grid->verticalHeader();
    // Rows count from 1 and header sections from 0, hence row - 1. With unscrolled rows 20 high,
    // row 2 is section 1, which starts at 20, and the point is at y 30.
    return QPoint(numbers->width() / 2, numbers->sectionViewportPosition(row - 1) + numbers->sectionSize(row - 1) / 2);
}

// The element that the link cells lead to. Its page data is plain HTML text, so it can be shown
// without a book or a list behind it.
class TTarget : public Implements<TUniqueElement, IViewElement> {
public:
    ZELVO_CLASS(TTarget)
    TTarget() { SetID(NewID()); }
    int LoadData() override { return 0; }
    TGUID GetID() override { return TUniqueElement::GetID(); }
    QString GetCaption() override { return QStringLiteral("目标"); }
    QString GetDescription() override { return QStringLiteral("目标"); }
    QString GetTypeCaption() override { return QStringLiteral("测试页"); }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return nullptr; }
    int GetPageKind() override { return 0; }
    Variant GetPageData() override { return Variant(QStringLiteral("<p>目标</p>")); }
    TGUID GetTypeID() override { return TUniqueElement::GetTypeID(); }
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override { return nullptr; }
};

TEST_F(MainWindowGridView, AGridListShowsItsRowsCountAndSumsAndSelectsRowsByNumber)
{
    TFmMain& w = open();
    const QList<cvtest::TColumn> columns{{QStringLiteral("名称"), CellFlags::MultiLine},
                                         {QStringLiteral("金额"), CellFlags::Money | 0x04000000u}};
    // The raw amounts are in ten-thousandths: 1.25, -0.25, 10.00 and 0.00, which add up to the
    // 11.00 expected in the foot.
    ComPtr<TFilterViewByGridViewCollection> list =
        GridList(columns, {{Variant(QStringLiteral("甲")), Variant(Currency::fromRaw(12500))},
                           {Variant(QStringLiteral("乙")), Variant(Currency::fromRaw(-2500))},
                           {Variant(QStringLiteral("丙")), Variant(Currency::fromRaw(100000))},
                           {Variant(QStringLiteral("丁")), Variant(Currency::fromRaw(0))}});
    w.ShowElement(AsElement(list.get()));
    auto* page = dynamic_cast<TFrmViewPage_GridView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    TAdvGridView* grid = page->GView;
    EXPECT_EQ(grid->objectName(), QStringLiteral("GView"));
    EXPECT_EQ(w.SumText(), QStringLiteral("共 4 条"));
    EXPECT_EQ(grid->ColCount(), 3);
    // The header and the four rows: no empty numbered rows below them.
    EXPECT_EQ(grid->RowCount(), 5);
    // Model section 1 is the second data column, which the grid itself calls column 2.
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("金额"));
    // The money column is summed, so the foot shows.
    EXPECT_TRUE(grid->ShowFoot());
    EXPECT_TRUE(grid->Foot()->isVisible());
    // The foot uses the grid's columns: the row count stands under the row numbers, the sum under
    // column 2, and the unsummed name column stays empty.
    EXPECT_EQ(grid->FootText(0), QStringLiteral("计4项"));
    EXPECT_EQ(grid->FootText(2), QStringLiteral("11.00"));
    EXPECT_EQ(grid->FootText(1), QString());
    w.show();
    cvtest::TShot::Keep(w.grab().toImage(), QStringLiteral("grid-view-page"));

    // The three clicks build on each other: the plain one selects row 2 and sets the start, Shift
    // extends it to rows 2 to 4, and Ctrl takes row 3 out again, leaving two rows.
    QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, {}, RowNumberPoint(grid, 2));
    EXPECT_EQ(grid->SelectedRows(), QList<int>{2});
    EXPECT_EQ(grid->Row(), 2);
    QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowNumberPoint(grid, 4));
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{2, 3, 4}));
    QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      RowNumberPoint(grid, 3));
    EXPECT_FALSE(grid->IsRowSelected(3));
    EXPECT_TRUE(grid->IsRowSelected(4));
    ComPtr<IInterfaceList> selected = page->GetSelectedElements();
    ASSERT_EQ(selected->Count(), 2);

    // Two rows selected: a right click on one of them has an empty menu.
    TMenuItemDynArray items;
    // The result is 0 here and also below where items are filled in, so the items have to be
    // checked, not the returned number.
    EXPECT_EQ(grid->GetContextMenuItems(PointOf(grid, 1, 2), items), 0);
    EXPECT_TRUE(items.isEmpty());
    // A press on a data cell of another row clears the selection; its menu
    // holds the cell's filter items.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->viewport()->mapFrom(grid, PointOf(grid, 1, 1)));
    EXPECT_FALSE(grid->HasRowSelection());
    EXPECT_EQ(grid->GetContextMenuItems(PointOf(grid, 1, 1), items), 0);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first().Caption, QStringLiteral("按选定内容筛选(&S)"));
    // Picking it shows the filtered list on the same page.
    items.first().OnClick(items.first());
    EXPECT_EQ(w.GetCurrentViewPage(), page);
    ASSERT_TRUE(grid->GetCellSet());
    // The menu was opened on the cell holding 甲, a name one row has, so one row is left and the
    // foot counts it.
    EXPECT_EQ(grid->GetCellSet()->GetItems()->Count(), 1);
    EXPECT_EQ(grid->FootText(0), QStringLiteral("计1项"));
}

TEST_F(MainWindowGridView, ColumnWidthsFollowTheControlAndTheFootFollowsTheSumFlag)
{
    open();
    TAdvGridView grid;
    // The size is set before the list because the expected widths are worked out from the
    // control's width.
    grid.resize(700, 400);
    const QList<cvtest::TColumn> one{{QStringLiteral("名称"), CellFlags::MultiLine}};
    ComPtr<TFilterViewByGridViewCollection> narrow = GridList(one, {{Variant(QStringLiteral("短"))}});
    grid.SetCellSet(static_cast<ICellSet*>(query<ICellSet>(AsElement(narrow.get())).get()));
    const int measured = query<ICellSet>(AsElement(narrow.get()))->GetCellsetFunc()->CalcColumnWidth(grid.font(), 0);
    // With a width of 700, 350 is half of it and 560 four fifths. A measured 30 gives 30 + 5 + 350
    // + 20 = 405; from a measured 185 on, the limit of 560 decides.
    EXPECT_EQ(grid.columnWidth(0), qMin(measured + 5 + 350 + 20, 560));
    // Without a summed column the foot goes and the rows get its room.
    EXPECT_FALSE(grid.ShowFoot());
    EXPECT_FALSE(grid.Foot()->isVisible());

    TAdvGridView wide;
    wide.resize(1200, 400);
    const QList<cvtest::TColumn> two{{QStringLiteral("名称"), CellFlags::MultiLine},
                                     {QStringLiteral("备注"), CellFlags::MultiLine}};
    ComPtr<TFilterViewByGridViewCollection> both = GridList(two, {{Variant(QString(300, QChar(u'长'))), Variant(QStringLiteral("x"))}});
    wide.SetCellSet(query<ICellSet>(AsElement(both.get())).get());
    // The 300 characters would need far more room, yet the first of two columns gets exactly half
    // of the 1200.
    EXPECT_EQ(wide.columnWidth(0), 600);

    const QList<cvtest::TColumn> summed{{QStringLiteral("金额"), CellFlags::Money | 0x04000000u}};
    ComPtr<TFilterViewByGridViewCollection> money = GridList(summed, {{Variant(Currency::fromRaw(10000))}});
    grid.SetCellSet(query<ICellSet>(AsElement(money.get())).get());
    EXPECT_TRUE(grid.ShowFoot());
    // Taken while the summed list is shown. Going back to the unsummed one must make the viewport
    // taller by one default row height, the room the foot had.
    const int withFoot = grid.viewport()->height();
    grid.SetCellSet(query<ICellSet>(AsElement(narrow.get())).get());
    EXPECT_EQ(grid.viewport()->height(), withFoot + grid.DefaultRowHeight());
}

TEST_F(MainWindowGridView, LinksOpenTheirElementKeepTheirColourAndTheViewStateComesBack)
{
    TFmMain& w = open();
    ComPtr<TTarget> target(new TTarget);
    const QList<cvtest::TColumn> columns{{QStringLiteral("名称"), CellFlags::MultiLine | 0x00100000u}};
    QList<QList<Variant>> values, rich;
    for (int i = 0; i < 80; ++i) {
        values << QList<Variant>{Variant(QStringLiteral("链接%1").arg(i))};
        // Every row links to the same target, so it doesn't matter which row is clicked.
        rich << QList<Variant>{Variant(static_cast<IViewElement*>(target.get()))};
    }
    ComPtr<TFilterViewByGridViewCollection> list = GridList(columns, values, nullptr, rich);
    w.ShowElement(AsElement(list.get()));
    auto* page = dynamic_cast<TFrmViewPage_GridView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    TAdvGridView* grid = page->GView;
    grid->verticalScrollBar()->setValue(30);
    const int top = grid->TopRow();
    // The scroll bar moves by rows: 30 rows are scrolled away, and row 31 is the first in view.
    EXPECT_EQ(top, 31);
    ASSERT_TRUE(grid->SetCurrentCell(1, 40));
    EXPECT_EQ(grid->Row(), 40);

    // The link text is one dark blue, idle or hovered.
    auto hasLinkInk = [grid](int row) {
        // Just the cell is grabbed, and one pixel of the exact colour is enough, since smoothed
        // letter edges may have blended colours.
        const QImage shot = grid->grab(grid->CellRect(1, row)).toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == GridLinkColour) return true;
        return false;
    };
    EXPECT_TRUE(hasLinkInk(top));
    QWidget* vp = grid->viewport();
    // PointOf answers in the grid's coordinates while the events go to its viewport, hence
    // mapFrom. Ten pixels from the left lies on the text; the centre of a wide cell might not.
    const QPoint onText = vp->mapFrom(grid, PointOf(grid, 1, top, 10));
    QTest::mouseMove(vp, onText);
    EXPECT_TRUE(grid->HotActive());
    EXPECT_TRUE(hasLinkInk(top));
    QTest::mouseClick(vp, Qt::LeftButton, {}, onText);
    EXPECT_TRUE(SameObject(w.GetHistory()->GetCurrent().get(), static_cast<IViewElement*>(target.get())));

    // Back to the list: its top row and current cell (the clicked one) come back.
    w.Action(QStringLiteral("acprior"))->trigger();
    ASSERT_EQ(w.GetCurrentViewPage(), page);
    EXPECT_EQ(grid->TopRow(), top);
    // Row 31, not the 40 set earlier: the click on the link made its own cell current before the
    // target opened.
    EXPECT_EQ(grid->Row(), top);
    EXPECT_EQ(grid->Col(), 1);
}

}  // namespace

}  // namespace MainWindowGridViewTestFile
