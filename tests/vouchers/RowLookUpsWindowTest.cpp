// The all-inbound list opened in the real main window by clicks, on both
// engines: its first screen shows each row's provider by name (nothing for
// one that is missing), and painting the rows asks the book nothing.

#include <QTest>
#include <optional>

#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "data/SQLSVRADOConn.h"
#include "data/opclass/CollectionOP.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

namespace RowLookUpsWindowTestFile {

using namespace uitest;

constexpr int kVouchers = 600;

class RowLookUpsWindow : public LoggedInBookWindow {
protected:
    void SetUp() override
    {
        LoggedInBookWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QString names[] = {QStringLiteral("东风配件"), QStringLiteral("O'Neil \"老王\""), QStringLiteral("玉柴机器")};
        QList<TGUID> providers;
        for (const QString& name : names) {
            providers << TGUID::create();
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,Status,ProviderName) values (%s,0,%s);"),
                                           {conn->GuidToSQL(providers.last()), conn->StrToSQL(name)})),
                      S_OK);
        }
        // Every fourth voucher names a provider the book does not have.
        providers << TGUID::create();
        for (int first = 0; first < kVouchers; first += 200) {
            QStringList rows;
            for (int i = first; i < first + 200; ++i) {
                const QString sn = QStringLiteral("RK-%1").arg(i, 4, 10, QLatin1Char('0'));
                expected[sn] = i % 4 < 3 ? names[i % 4] : QString();
                rows << Format(QStringLiteral("(%s,0,%s,%s,%s,%s)"),
                               {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(sn), conn->DateTimeToSQL(Now()),
                                conn->GuidToSQL(providers[i % 4]), conn->GuidToSQL(TGUID::create())});
            }
            ASSERT_EQ(conn->Execute(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,VrDate,Provider_IID,StoreRoomIID) values ") +
                                    rows.join(u',')),
                      S_OK);
        }
        firstScreenOnly.emplace();
    }

    QHash<QString, QString> expected;
    std::optional<FirstStepReadsFirstScreenOnly> firstScreenOnly;
};

ZELVO_ON_BOTH_ENGINES(RowLookUpsWindow);

TEST_P(RowLookUpsWindow, TheFirstScreenShowsTheProvidersAndItsPaintAsksTheBookNothing)
{
    TFmMain& w = open(Admin());
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("配件入库单")));
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html) << "the node shows no page";
    ClickLink(html->EmbedWB, QStringLiteral("所有配件入库单"));
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page) << "the link shows no list";
    TCellView* view = page->LView;
    QApplication::processEvents();
    ASSERT_GT(view->GetItemCount(), 0);

    ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(w.GetAccountBook()->GetDataConn());
    ASSERT_TRUE(ado);
    int statements = 0;
    int owner = 0;
    ado->GetConnection()->setExecuteCompleteHandler(&owner, [&](plat::db::EventStatus) { ++statements; });
    view->viewport()->repaint();
    const int sn = ColumnWithCaption(view, QStringLiteral("单据编号")), provider = ColumnWithCaption(view, QStringLiteral("供货商"));
    const int shown = qMin(view->GetItemCount(), 40);
    for (int row = 0; row < shown; ++row) {
        const QString number = view->model()->data(view->model()->index(row, sn)).toString();
        ASSERT_TRUE(expected.contains(number)) << qPrintable(number);
        EXPECT_EQ(view->model()->data(view->model()->index(row, provider)).toString(), expected[number]) << qPrintable(number);
    }
    ado->GetConnection()->releaseHandlers(&owner);
    if (auto* own = dynamic_cast<TAdoConn*>(ado.get())) own->HookConnectionEvents();
    EXPECT_EQ(statements, 0) << "painting the rows asked the book";

    // Scrolled to the end by the keyboard once all is read: those rows'
    // providers show as well.
    for (int round = 0; round < 100000 && view->GetItemCount() < kVouchers; ++round) QApplication::processEvents();
    ASSERT_EQ(view->GetItemCount(), kVouchers);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    const int last = kVouchers - 1;
    const QString number = view->model()->data(view->model()->index(last, sn)).toString();
    ASSERT_TRUE(expected.contains(number)) << qPrintable(number);
    EXPECT_EQ(view->model()->data(view->model()->index(last, provider)).toString(), expected[number]);
}

}  // namespace RowLookUpsWindowTestFile
