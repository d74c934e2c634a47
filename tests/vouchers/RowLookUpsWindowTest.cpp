// The all-inbound list opened in the real main window by clicks, on both
// engines: its first screen shows each row's provider by name (nothing for
// one that is missing), and painting the rows asks the book nothing; a
// clerk who shows every column and scrolls a long list to its end and
// across by the keyboard and the scroll bars has the made-by and recheck
// columns read a few statements a screen, not two a row.

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <iostream>
#include <optional>

#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "data/SQLSVRADOConn.h"
#include "data/opclass/CollectionOP.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "support/Waiting.h"

namespace RowLookUpsWindowTestFile {

using namespace uitest;

constexpr int kVouchers = 600;

// The all-inbound list opened by clicks on the navigator node and its
// page's link; null (a failure) when either shows nothing.
TCellView* openAllInbound(TFmMain& w)
{
    if (!ClickNavigatorNode(w, QStringLiteral("配件入库单"))) {
        ADD_FAILURE() << "no navigator node";
        return nullptr;
    }
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    if (!html) {
        ADD_FAILURE() << "the node shows no page";
        return nullptr;
    }
    ClickLink(html->EmbedWB, QStringLiteral("所有配件入库单"));
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    if (!page) ADD_FAILURE() << "the link shows no list";
    return page ? page->LView : nullptr;
}

// Counts the statements the book's own connection runs while it lives.
class BookStatements {
public:
    explicit BookStatements(TFmMain& w) : m_ado(query<ISqlAdoConn>(w.GetAccountBook()->GetDataConn()))
    {
        EXPECT_TRUE(m_ado);
        if (m_ado) m_ado->GetConnection()->setExecuteCompleteHandler(this, [this](plat::db::EventStatus) { ++m_count; });
    }
    ~BookStatements()
    {
        if (!m_ado) return;
        m_ado->GetConnection()->releaseHandlers(this);
        if (auto* own = dynamic_cast<TAdoConn*>(m_ado.get())) own->HookConnectionEvents();
    }
    BookStatements(const BookStatements&) = delete;
    BookStatements& operator=(const BookStatements&) = delete;
    int count() const { return m_count; }

private:
    ComPtr<ISqlAdoConn> m_ado;
    int m_count = 0;
};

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
    TCellView* view = openAllInbound(w);
    ASSERT_TRUE(view);
    QApplication::processEvents();
    ASSERT_GT(view->GetItemCount(), 0);

    std::optional<BookStatements> painting(std::in_place, w);
    view->viewport()->repaint();
    const int sn = ColumnWithCaption(view, QStringLiteral("单据编号")), provider = ColumnWithCaption(view, QStringLiteral("供货商"));
    const int shown = qMin(view->GetItemCount(), 40);
    for (int row = 0; row < shown; ++row) {
        const QString number = view->model()->data(view->model()->index(row, sn)).toString();
        ASSERT_TRUE(expected.contains(number)) << qPrintable(number);
        EXPECT_EQ(view->model()->data(view->model()->index(row, provider)).toString(), expected[number]) << qPrintable(number);
    }
    const int statements = painting->count();
    painting.reset();
    EXPECT_EQ(statements, 0) << "painting the rows asked the book";

    // Scrolled to the end by the keyboard once all is read: those rows'
    // providers show as well.
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && view->GetItemCount() < kVouchers;) QApplication::processEvents();
    ASSERT_EQ(view->GetItemCount(), kVouchers);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    const int last = kVouchers - 1;
    const QString number = view->model()->data(view->model()->index(last, sn)).toString();
    ASSERT_TRUE(expected.contains(number)) << qPrintable(number);
    EXPECT_EQ(view->model()->data(view->model()->index(last, provider)).toString(), expected[number]);
}

class ScrolledListWindow : public LoggedInBookWindow {
protected:
    static constexpr int kRows = 1000;

    void SetUp() override
    {
        LoggedInBookWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const TGUID room = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,Status,StoreRoomName) values (%s,0,'一号库');"),
                                       {conn->GuidToSQL(room)})),
                  S_OK);
        // Made by 张三 (log-in clerk_a), every third rechecked by 李四, every
        // fifth without any log row.
        const TGUID makerID = TGUID::create(), checkerID = TGUID::create();
        for (int first = 0; first < kRows; first += 250) {
            QStringList rows, made, rechecked;
            for (int i = first; i < first + 250; ++i) {
                const TGUID id = TGUID::create();
                const QString sn = QStringLiteral("RK-%1").arg(i, 4, 10, QLatin1Char('0'));
                rows << Format(QStringLiteral("(%s,0,%s,%s,%s)"),
                               {conn->GuidToSQL(id), conn->StrToSQL(sn), conn->DateTimeToSQL(Now()), conn->GuidToSQL(room)});
                if (i % 5 == 4) {
                    expected[sn] = {QString(), QString()};
                    continue;
                }
                made << Format(QStringLiteral("(%s,'张三',%s)"), {conn->GuidToSQL(id), conn->GuidToSQL(makerID)});
                expected[sn] = {QStringLiteral("张三"), i % 3 == 0 ? QStringLiteral("李四") : QString()};
                if (i % 3 == 0) rechecked << Format(QStringLiteral("(%s,'李四',%s)"), {conn->GuidToSQL(id), conn->GuidToSQL(checkerID)});
            }
            ASSERT_EQ(conn->Execute(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,VrDate,StoreRoomIID) values ") +
                                    rows.join(u',')),
                      S_OK);
            ASSERT_EQ(conn->Execute(QStringLiteral("insert into LNewLog(VIID,UserName,UserIID) values ") + made.join(u',')), S_OK);
            ASSERT_EQ(conn->Execute(QStringLiteral("insert into LRecheckLog(VIID,UserName,UserIID) values ") + rechecked.join(u',')),
                      S_OK);
        }
    }

    // The made-by and recheck names of the rows on screen, against what the fixture wrote.
    void expectShownRowsLogs(TCellView* view, const char* where)
    {
        SCOPED_TRACE(where);
        const int sn = ColumnWithCaption(view, QStringLiteral("单据编号"));
        const int made = ColumnWithCaption(view, QStringLiteral("制单人"));
        const int rechecked = ColumnWithCaption(view, QStringLiteral("复核人"));
        const int top = view->rowAt(0), bottom = view->rowAt(view->viewport()->height() - 1);
        ASSERT_GE(top, 0);
        for (int row = top; row <= (bottom < 0 ? view->GetItemCount() - 1 : bottom); ++row) {
            const QString number = view->model()->data(view->model()->index(row, sn)).toString();
            ASSERT_TRUE(expected.contains(number)) << qPrintable(number);
            EXPECT_EQ(view->model()->data(view->model()->index(row, made)).toString(), expected[number].first) << qPrintable(number);
            EXPECT_EQ(view->model()->data(view->model()->index(row, rechecked)).toString(), expected[number].second)
                << qPrintable(number);
        }
    }

    QHash<QString, std::pair<QString, QString>> expected;
};

ZELVO_ON_BOTH_ENGINES(ScrolledListWindow);

TEST_P(ScrolledListWindow, ScrollingEveryColumnOfALongListAsksTheBookAFewStatementsAScreen)
{
    TFmMain& w = open(Admin());
    TCellView* view = openAllInbound(w);
    ASSERT_TRUE(view);
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && view->GetItemCount() < kRows;) QApplication::processEvents();
    ASSERT_EQ(view->GetItemCount(), kRows);
    // The made-by and recheck columns are hidden until chosen.
    ChooseFromHeaderMenu(view, QStringLiteral("显示所有列(&A)"));
    QApplication::processEvents();

    std::optional<BookStatements> scrolling(std::in_place, w);
    int screens = 0;
    auto shown = [&] {
        view->viewport()->repaint();
        QApplication::processEvents();
        ++screens;
    };
    // Across to the last column by the keyboard, then down a screen at a
    // time to the end.
    view->setFocus();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, 0));
    QTest::keyClick(view, Qt::Key_End);
    shown();
    expectShownRowsLogs(view, "the first screen, across");
    const int rowsOnScreen = view->rowAt(view->viewport()->height() - 1) - view->rowAt(0) + 1;
    ASSERT_GT(rowsOnScreen, 5);
    while (view->rowAt(view->viewport()->height() - 1) >= 0 &&
           view->rowAt(view->viewport()->height() - 1) < kRows - 1 && screens < kRows) {
        QTest::keyClick(view, Qt::Key_PageDown);
        shown();
    }
    expectShownRowsLogs(view, "the last screen by PageDown");
    const int byKeys = scrolling->count(), screensByKeys = screens;
    // Back to the top and the first column, and by the vertical scroll
    // bar's page area to the middle.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    shown();
    QScrollBar* bar = view->verticalScrollBar();
    for (int i = 0; i < 15; ++i) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 30));
        shown();
    }
    // To the last column by the horizontal scroll bar's end.
    QScrollBar* across = view->horizontalScrollBar();
    for (int i = 0; i < 20 && across->value() < across->maximum(); ++i) {
        QTest::mouseClick(across, Qt::LeftButton, {}, QPoint(across->width() - 30, across->height() / 2));
        shown();
    }
    expectShownRowsLogs(view, "the middle by the scroll bars");
    // Ctrl+End: the last row and column.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    shown();
    expectShownRowsLogs(view, "Ctrl+End");
    const int statements = scrolling->count();
    scrolling.reset();

    std::cout << "[ statements ] " << (postgres() ? "PostgreSQL" : "SQLite") << ": " << byKeys << " for " << screensByKeys
              << " screens of " << rowsOnScreen << " rows scrolled by the keyboard, " << statements << " for all "
              << screens << " screens" << std::endl;
    // Two a row before; now the log tables' two statements for the rows
    // about a row asked, 64 either way: a statement pair per two screens
    // and more, the bottom's and the middle's once more.
    EXPECT_LE(byKeys, 2 * (kRows / 64 + 2));
    EXPECT_LE(statements, 2 * (kRows / 64 + 6));
    EXPECT_GT(statements, 0) << "the log rows were not read at all";
}

}  // namespace RowLookUpsWindowTestFile
