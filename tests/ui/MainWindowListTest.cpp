// A list of 100,000 rows shown in the main window's list page: sorted by a
// header click with the column's sum, filtered, the filtered list shown in
// the same page.

#include <QHeaderView>
#include <QTest>
#include <QTimer>

#include "core/CellsetFilter.h"
#include "controls/CellView/CellView.h"
#include "controls/CellView/CellViewTestSupport.h"
#include "controls/CellView/ColumnFilters.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"

namespace MainWindowListTestFile {

using namespace uitest;

namespace {

class MainWindowList : public MainWindowFixture {};

TEST_F(MainWindowList, AHundredThousandRowsSortAndFilterInTheListPage)
{
    TFmMain& w = open();
    constexpr int kRows = 100000;
    QList<QList<Variant>> values;
    values.reserve(kRows);
    // Amounts in a scrambled order: 0.00 .. 999.99, each once.
    for (int i = 0; i < kRows; ++i)
        values << QList<Variant>{Variant(QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'))),
                                 Variant(Currency::fromRaw(qint64((i * 7919) % kRows) * 100))};
    const QList<cvtest::TColumn> columns{{QStringLiteral("名称"), CellFlags::MultiLine},
                                         {QStringLiteral("金额"), CellFlags::Money | 0x04000000u}};
    ComPtr<TFilterCollection> list = cvtest::MakeGrid(columns, values);
    w.ShowElement(static_cast<ICollection*>(list.get()));
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    TCellView* view = page->LView;
    ASSERT_EQ(view->GetItemCount(), kRows);
    EXPECT_EQ(w.SumText(), QStringLiteral("共 100000 条"));
    (void)w.grab();

    QHeaderView* header = view->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
    ComPtr<ICellSet> set = view->GetCellSet();
    Variant first, last;
    set->GetCellValue(1, 0, first);
    set->GetCellValue(1, kRows - 1, last);
    EXPECT_EQ(first.toCurrency(), Currency::fromRaw(0));
    EXPECT_EQ(last.toCurrency(), Currency::fromRaw(9999900));
    EXPECT_EQ(w.SumText(), QStringLiteral("求和(金额)=49,999,500.00|共100000条"));

    TCellsetFilterData filter;
    filter.Column = 1;
    filter.CellFlags = CellFlags::Money;
    ParseFilterCondition(QStringLiteral("between 100 and 199.99"), filter.CellFlags, filter);
    view->Filter(filter);
    // The filtered list is the window's current element, in the same page.
    EXPECT_FALSE(SameObject(w.GetHistory()->GetCurrent().get(), static_cast<ICollection*>(list.get())));
    EXPECT_EQ(w.GetCurrentViewPage(), page);
    EXPECT_EQ(view->GetItemCount(), 10000);
    (void)w.grab();
    // Back shows the whole list again.
    w.Action(QStringLiteral("acprior"))->trigger();
    EXPECT_EQ(view->GetItemCount(), kRows);
    // How fast, against a bare sort: the list sort benchmark.
}

// 全选(&A) on the list: the status panel says how many rows it
// took, after the selection's task ended (its end once blanked the panel).
TEST_F(MainWindowList, SelectingAllRowsSaysHowManyInTheStatusPanel)
{
    TFmMain& w = open();
    QList<QList<Variant>> values;
    for (int i = 0; i < 25; ++i) values << QList<Variant>{Variant(QStringLiteral("W%1").arg(i)), Variant(Currency::fromInt(i))};
    ComPtr<TFilterCollection> list =
        cvtest::MakeGrid({{QStringLiteral("名称"), CellFlags::MultiLine}, {QStringLiteral("金额"), CellFlags::Money}}, values);
    w.ShowElement(static_cast<ICollection*>(list.get()));
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    QTest::mouseClick(page->LView->viewport(), Qt::LeftButton, {}, page->LView->visualRect(page->LView->model()->index(0, 0)).center());
    EXPECT_EQ(w.StatusText(), QStringLiteral("第1条/共25条"));
    w.UpdateActions();
    // The edit menu's item, as its click triggers it.
    QAction* all = w.Action(QStringLiteral("AcSelectAll"));
    ASSERT_TRUE(all->isEnabled());
    all->trigger();
    QApplication::processEvents();
    EXPECT_EQ(page->LView->SelectedCount(), 25);
    EXPECT_EQ(w.StatusText(), QStringLiteral("25条纪录被选择/25"));
}

// A list shown does its work (its first rows, its columns measured, its
// model reset) in the turn that shows it and paints in a later one: a timer
// due meanwhile fires between the two, and the list paints its screen once.
TEST_F(MainWindowList, AListShownPaintsAfterTheTimersDueMeanwhile)
{
    TFmMain& w = open();
    QList<QList<Variant>> values;
    for (int i = 0; i < 200; ++i) values << QList<Variant>{Variant(QStringLiteral("W%1").arg(i)), Variant(i)};
    ComPtr<TFilterCollection> list = cvtest::MakeGrid(
        {{QStringLiteral("名称"), CellFlags::MultiLine}, {QStringLiteral("数量"), CellFlags::Number}}, values);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // The paints of the list's screen, and the timer's turn among them.
    struct Watch : QObject {
        int paints = 0;
        int paintsBeforeTimer = -1;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("qt_scrollarea_viewport") &&
                o->parent() && o->parent()->objectName() == QLatin1String("LView"))
                ++paints;
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [&] { watch.paintsBeforeTimer = watch.paints; });
    due.start(0);
    w.ShowElement(static_cast<ICollection*>(list.get()));
    for (int i = 0; i < 20 && (watch.paints == 0 || watch.paintsBeforeTimer < 0); ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(watch.paintsBeforeTimer, 0) << "the timer came after the list's paint";
    EXPECT_EQ(watch.paints, 1);
}

}  // namespace

}  // namespace MainWindowListTestFile
