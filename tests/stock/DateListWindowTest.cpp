// Last year's outbound lines in the real main window, under the sanitizer
// build, on both engines: the home page's link 去年配件出库清单 clicked shows
// the lines dated last year by the user's business date, newest posted
// first (one entered late, this year, at the top), and none of this year's
// lines nor of the year before, whenever they were posted.

#include <QDeadlineTimer>
#include <QTest>

#include "core/DateTime.h"
#include "core/Format.h"
#include "stock/WareRows.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "vouchers/goods/MovementKinds.h"
#include "support/Waiting.h"

namespace DateListWindowTestFile {

using namespace uitest;

namespace {

class DateListWindow : public LoggedInBookWindow {};

// The prices of the rows the window shows once they are all in, top first.
QStringList shownPrices(TFmMain& w)
{
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired();) {
        QApplication::processEvents();
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        ComPtr<ICellSet> set = page ? page->LView->GetCellSet() : nullptr;
        ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(set);
        if (set && !(reading && reading->ReadingOn()) && set->GetCaption() == QStringLiteral("去年配件出库清单")) {
            QAbstractItemModel* model = page->LView->model();
            int price = -1;
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("单价")) price = c;
            EXPECT_GE(price, 0);
            QStringList prices;
            for (int r = 0; r < page->LView->GetItemCount(); ++r) {
                Variant v;
                set->GetCellValue(price, r, v);
                prices << VarToStr(v);
            }
            return prices;
        }
        QTest::qWait(10);
    }
    ADD_FAILURE() << "last year's lines not shown";
    return {};
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(DateListWindow);

TEST_P(DateListWindow, LastYearsLinesShowTheLinesDatedLastYearNewestPostedFirst)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    int year = 0, month = 0, day = 0;
    DecodeDate(book->GetBusinessDate(), year, month, day);
    const TGUID ware = TGUID::create();
    ASSERT_EQ(stockrows::InsertWare(conn.get(), ware, QStringLiteral("HS-01"), QStringLiteral("火花塞")), S_OK);
    // Each line by its price: its voucher date and when it was posted.
    const struct {
        const char* price;
        TDateTime date, posted;
    } lines[] = {
        {"11.11", EncodeDate(year - 1, 3, 1), EncodeDateTime(year - 1, 3, 1, 10, 0, 0, 0)},
        // Entered late, early this year: the newest posted of last year's.
        {"22.22", EncodeDate(year - 1, 11, 20), EncodeDateTime(year, 1, 5, 9, 0, 0, 0)},
        {"33.33", EncodeDate(year, 1, 2), EncodeDateTime(year, 1, 2, 9, 0, 0, 0)},
        // Dated the year before, posted last year.
        {"44.44", EncodeDate(year - 2, 12, 31), EncodeDateTime(year - 1, 1, 3, 9, 0, 0, 0)},
        {"55.55", EncodeDate(year - 1, 7, 1), EncodeDateTime(year - 1, 7, 1, 9, 0, 0, 0)},
    };
    for (const auto& l : lines) {
        const TGUID voucher = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(
                      QStringLiteral("insert into RWareOut(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,"
                                     "CatalogIID,VrDate,VIID,VTypeIID,VDiscount,VSN,EstablishTime) values "
                                     "(%s,%s,1,%s,%s,%s,0,%s,%s,%s,%s,1,'V',%s);"),
                      {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(ware), QString::fromLatin1(l.price),
                       conn->GuidToSQL(TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}")),
                       conn->GuidToSQL(TGUID()), conn->GuidToSQL(movement::kCashSale), conn->DateTimeToSQL(l.date),
                       conn->GuidToSQL(voucher), conn->GuidToSQL(voucher), conn->DateTimeToSQL(l.posted)})),
                  S_OK);
    }

    // From the home page: the outbound lines' page, then last year's link.
    if (!ClickToolButton(w, "acCurrOpen")) w.Action(QStringLiteral("acCurrOpen"))->trigger();
    for (const QString& link : {QStringLiteral("配件出库清单"), QStringLiteral("去年配件出库清单")}) {
        QApplication::processEvents();
        auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        ASSERT_TRUE(html) << qPrintable(link);
        ClickLink(html->EmbedWB, link);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(shownPrices(w), (QStringList{"22.22", "55.55", "11.11"}));
    (void)w.grab();
}

}  // namespace DateListWindowTestFile
