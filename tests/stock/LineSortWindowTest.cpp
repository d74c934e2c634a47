// The outbound lines sorted by a ware's text in the real main window, on
// both engines, on a book whose lines name wares the ware table no longer
// holds: each missing ware is asked of the book once (the sort asks
// nothing more), nothing is made and kept per row for it, the rows sort
// with the missing wares' empty texts first, and the text column's total is
// the 0 it starts from.

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QTest>

#include "core/Format.h"
#include "data/BookStatements.h"
#include "interfaces/StepwiseRead.h"
#include "stock/WareRows.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "vouchers/goods/MovementKinds.h"
#include "support/Waiting.h"

namespace LineSortWindowTestFile {

using namespace uitest;

namespace {

class LineSortWindow : public LoggedInBookWindow {};

constexpr int kLinesEach = 150;

}  // namespace

ZELVO_ON_BOTH_ENGINES(LineSortWindow);

TEST_P(LineSortWindow, SortingByAWareTextAsksEachMissingWareOnceAndHasNoTotal)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID present = TGUID::create();
    ASSERT_EQ(stockrows::InsertWare(conn.get(), present, QStringLiteral("HS-01"), QStringLiteral("火花塞")), S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update EWare set OtherDeploy='F7TC' where IID=%s;"), {conn->GuidToSQL(present)})),
              S_OK);
    // Lines of the ware there, and of two wares deleted since, mixed.
    const TGUID wares[] = {present, TGUID::create(), TGUID::create()};
    QStringList rows;
    for (int i = 0; i < 3 * kLinesEach; ++i) {
        const TGUID voucher = TGUID::create();
        rows << Format(QStringLiteral("(%s,%s,1,%d,%s,%s,0,%s,%s,%s,%s,1,'V',%s)"),
                       {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(wares[i % 3]), i + 1,
                        conn->GuidToSQL(TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}")), conn->GuidToSQL(TGUID()),
                        conn->GuidToSQL(movement::kCashSale), conn->DateTimeToSQL(book->GetBusinessDate()),
                        conn->GuidToSQL(voucher), conn->GuidToSQL(voucher), conn->DateTimeToSQL(Now())});
    }
    ASSERT_EQ(conn->Execute(QStringLiteral("insert into RWareOut(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,"
                                           "CatalogIID,VrDate,VIID,VTypeIID,VDiscount,VSN,EstablishTime) values ") +
                            rows.join(u',')),
              S_OK);

    if (!ClickToolButton(w, "acCurrOpen")) w.Action(QStringLiteral("acCurrOpen"))->trigger();
    for (const QString& link : {QStringLiteral("配件出库清单"), QStringLiteral("所有出库配件清单")}) {
        QApplication::processEvents();
        auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        ASSERT_TRUE(html) << qPrintable(link);
        ClickLink(html->EmbedWB, link);
        if (HasFatalFailure()) return;
    }
    TCellView* view = ShownList(w);
    ASSERT_TRUE(view);
    ComPtr<ICellSet> set = view->GetCellSet();
    ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(set->GetSynchronization());
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && reading && reading->ReadingOn();) QApplication::processEvents();
    ASSERT_EQ(view->GetItemCount(), 3 * kLinesEach);
    const int spec = ColumnWithCaption(view, QStringLiteral("规格型号"));

    const int attached = book->GetAttachedObjects()->Count();
    QHeaderView* header = view->horizontalHeader();
    view->scrollTo(view->model()->index(0, spec));
    EXPECT_EQ(testsupport::BookStatements(book.get(),
                         [&] {
                             QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                               QPoint(header->sectionViewportPosition(spec) + header->sectionSize(spec) / 2,
                                                      header->height() / 2));
                         }),
              0)
        << "a ware the book was asked for before was asked again";
    EXPECT_LT(book->GetAttachedObjects()->Count() - attached, 3) << "the sort made something for each row";
    EXPECT_EQ(view->model()->index(0, spec).data().toString(), QString());
    EXPECT_EQ(view->model()->index(2 * kLinesEach - 1, spec).data().toString(), QString());
    EXPECT_EQ(view->model()->index(2 * kLinesEach, spec).data().toString(), QStringLiteral("F7TC"));
    EXPECT_EQ(view->model()->index(3 * kLinesEach - 1, spec).data().toString(), QStringLiteral("F7TC"));
    EXPECT_TRUE(w.SumText().startsWith(QStringLiteral("求和(规格型号)=0|"))) << qPrintable(w.SumText());
}

}  // namespace LineSortWindowTestFile
