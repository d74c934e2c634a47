// A big list in the real main window, on both engines: its first rows show
// before the whole list is read, the rest is read while the window stays in
// use, and sorting with its total, selecting all and exporting act on every
// row, never on the rows read so far; a list closed while it is being read
// stops reading, and a window closed then leaves nothing touching its rows.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>

#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "core/Interfaces.h"
#include "data/opclass/CollectionOP.h"
#include "db/PostgresEngine.h"
#include "core/Clock.h"
#include "framework/opclass/ListSupport.h"
#include "platform/Registry.h"
#include "support/LogLines.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "support/ThreadNames.h"
#include "support/Waiting.h"

namespace ListReadInStepsWindowTestFile {

using namespace uitest;

constexpr int kVouchers = 3000;

class ListReadInSteps : public LoggedInBookWindow {
protected:
    void SetUp() override
    {
        LoggedInBookWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Amounts 1..N yuan, the largest first in the book's own order.
        for (int first = 0; first < kVouchers; first += 250) {
            QStringList rows;
            for (int i = first; i < qMin(first + 250, kVouchers); ++i)
                rows << Format(QStringLiteral("(%s,0,%s,%s,%s,%s)"),
                               {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(QStringLiteral("RK-%1").arg(i + 1, 5, 10, QChar(u'0'))),
                                conn->DateTimeToSQL(Now()), conn->GuidToSQL(TGUID::create()), QString::number(kVouchers - i)});
            ASSERT_EQ(conn->Execute(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,VrDate,StoreRoomIID,WareAmount) values ") +
                                    rows.join(u',')),
                      S_OK);
        }
        firstScreenOnly.emplace();
    }
    // The book's receipts, as many as its inbound vouchers, amounts 1..N
    // yuan: a list with a total (goods vouchers have none).
    void addReceipts()
    {
        for (int first = 0; first < kVouchers; first += 250) {
            QStringList rows;
            for (int i = first; i < qMin(first + 250, kVouchers); ++i)
                rows << Format(QStringLiteral("(%s,0,%s,%s,%s)"),
                               {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(QStringLiteral("SK-%1").arg(i + 1, 5, 10, QChar(u'0'))),
                                conn->DateTimeToSQL(Now()), QString::number(kVouchers - i)});
            ASSERT_EQ(conn->Execute(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN,VrDate,Amount) values ") +
                                    rows.join(u',')),
                      S_OK);
        }
    }
    TCellView* openList(const QString& node = QStringLiteral("配件入库单"), const QString& link = QStringLiteral("所有配件入库单"))
    {
        if (!ClickNavigatorNode(*window, node)) return nullptr;
        auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        EXPECT_TRUE(html) << "the node shows no page";
        if (!html) return nullptr;
        ClickLink(html->EmbedWB, link);
        auto* list = dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage());
        EXPECT_TRUE(list) << "the link shows no list";
        return list ? list->LView : nullptr;
    }
    // Opened and read to its last row, the window taking its events.
    TCellView* openReadWhole()
    {
        TCellView* view = openList();
        if (!view) return nullptr;
        for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && reader(view)->ReadingOn();) QApplication::processEvents();
        EXPECT_EQ(view->GetItemCount(), kVouchers);
        return view->GetItemCount() == kVouchers ? view : nullptr;
    }
    static IStepwiseRead* reader(TCellView* view)
    {
        ComPtr<ICellSet> set = view->GetCellSet();
        ComPtr<ISynchronizationAble> loader = set ? set->GetSynchronization() : nullptr;
        return query<IStepwiseRead>(loader).get();
    }
    // Opened (the navigator, expanded, may have read it whole) and read
    // again by 刷新: shown with its first rows only.
    TCellView* openHalfRead(const QString& node = QStringLiteral("配件入库单"),
                            const QString& link = QStringLiteral("所有配件入库单"))
    {
        TCellView* view = openList(node, link);
        if (!view) return nullptr;
        EXPECT_TRUE(ClickToolButton(*window, "acRefresh", false)) << "no 刷新 button";
        EXPECT_GT(view->GetItemCount(), 0);
        EXPECT_LT(view->GetItemCount(), kVouchers) << "the whole list was read before it showed";
        EXPECT_TRUE(reader(view) && reader(view)->ReadingOn());
        return view;
    }

    std::optional<FirstStepReadsFirstScreenOnly> firstScreenOnly;
};

void clickHeader(TCellView* view, int column)
{
    QHeaderView* header = view->horizontalHeader();
    view->scrollTo(view->model()->index(0, column));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
}

// What the window did while a header click ran: the progress texts it
// showed (each once), and how often it took a timer's event meanwhile.
// With `stopAt`, the Stop button is clicked once a progress text holds it.
// With a `clock`, the longest the window went without an event by it.
struct TWhileBusy {
    explicit TWhileBusy(TFmMain& w, QString stop = {}) : window(w), stopAt(std::move(stop)) {}
    TFmMain& window;
    QString stopAt;
    QStringList texts;
    int answered = 0;
    bool stopped = false;
    std::function<uint32_t()> clock;
    uint32_t longestWait = 0;
    void run(const std::function<void()>& work)
    {
        QTimer timer;
        bool inside = false;
        uint32_t last = clock ? clock() : 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (inside || !window.IsBusy()) return;
            inside = true;
            ++answered;
            if (clock) {
                longestWait = std::max(longestWait, clock() - last);
                last = clock();
            }
            const QString text = window.ProgressText();
            if (!texts.contains(text)) texts << text;
            if (!stopped && !stopAt.isEmpty() && text.contains(stopAt)) stopped = ClickToolButton(window, "acStop");
            inside = false;
        });
        timer.start(0);
        work();
        timer.stop();
        if (clock) longestWait = std::max(longestWait, clock() - last);
    }
};

TEST_P(ListReadInSteps, TheFirstRowsShowAtOnceAndTheRestIsReadWhileTheWindowIsInUse)
{
    TFmMain& w = open(Admin());
    TCellView* view = openHalfRead();
    ASSERT_TRUE(view);
    EXPECT_TRUE(w.SumText().startsWith(QStringLiteral("读取中|"))) << qPrintable(w.SumText());
    // The window answers while the rest is read: the rows grow step by step,
    // below the rows on screen, which are not painted again for them, nor
    // at the read's end, nor for the list's own layout after its first paint.
    const TPaintsOfTheRead read = ReadToItsEndCountingPaints(view, reader(view));
    EXPECT_FALSE(reader(view)->ReadingOn());
    EXPECT_TRUE(read.full) << "the first rows did not fill the screen";
    EXPECT_GE(read.steps, 1);
    EXPECT_LE(read.paints, read.allowed) << "the screen was painted again for rows read below it";
    EXPECT_EQ(view->GetItemCount(), kVouchers);
    EXPECT_EQ(w.SumText(), Format(QStringLiteral("共 %0:d 条"), {kVouchers}));
    // Shown again from the history, the list is not read again.
    EXPECT_EQ(reader(view)->ReadingOn(), false);
}

// The first step after the first screen waits for that screen's paint and
// comes a turn of the event loop after it: at the step the list has been
// painted once, and a timer started as that paint ended has run. (The
// step's latest time is put beyond the wait: only the paint lets it go.)
TEST_P(ListReadInSteps, TheFirstStepAfterTheFirstScreenComesATurnAfterItsPaint)
{
    open(Admin());
    TCellView* view = openList();
    ASSERT_TRUE(view);
    IStepwiseRead* reading = reader(view);
    ASSERT_TRUE(reading);
    // The list's opening done with: its read, and its paints.
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && reading->ReadingOn();) QApplication::processEvents();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const int savedAwait = TSqlListOPBase::FirstPaintAwaitedMs;
    TSqlListOPBase::FirstPaintAwaitedMs = testsupport::kWaitLimitMs;
    struct Watch : QObject {
        int paints = 0;
        bool inside = false;
        QTimer afterPaint;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() != QEvent::Paint || inside) return false;
            inside = true;
            QCoreApplication::sendEvent(o, e);
            inside = false;
            ++paints;
            afterPaint.start(0);
            return true;
        }
    } watch;
    watch.afterPaint.setSingleShot(true);
    bool turned = false;
    QObject::connect(&watch.afterPaint, &QTimer::timeout, [&] { turned = true; });
    int paintsAtStep = -1;
    bool turnedAtStep = false;
    reading->SetStepObserver({{}, [&] {
                                  if (paintsAtStep < 0) paintsAtStep = watch.paints, turnedAtStep = turned;
                                  return true;
                              }});
    view->viewport()->installEventFilter(&watch);
    // Read again by 刷新 and shown from its first rows.
    ASSERT_TRUE(ClickToolButton(*window, "acRefresh", false));
    ASSERT_TRUE(reading->ReadingOn());
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && paintsAtStep < 0;)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    view->viewport()->removeEventFilter(&watch);
    reading->SetStepObserver({});
    TSqlListOPBase::FirstPaintAwaitedMs = savedAwait;
    EXPECT_EQ(paintsAtStep, 1) << "the first step came before the first screen's paint, or after a second one";
    EXPECT_TRUE(turnedAtStep) << "the first step came in the same turn as the paint";
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && reading->ReadingOn();) QApplication::processEvents();
    EXPECT_EQ(view->GetItemCount(), kVouchers);
}

// The keys move through a list while the rest of it is read (on PostgreSQL
// the window takes them while the server sends the next rows): Page Down
// goes down the rows read so far, Ctrl+End to the last of them; once read,
// every voucher is there once and Ctrl+End reaches the last.
TEST_P(ListReadInSteps, KeysScrollAListWhileItIsReadAndEveryVoucherIsThereOnceWhenItEnds)
{
    open(Admin());
    TCellView* view = openHalfRead();
    ASSERT_TRUE(view);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_GT(view->currentIndex().row(), 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->currentIndex().row(), view->GetItemCount() - 1);
    EXPECT_TRUE(view->GetItemCount() == kVouchers || reader(view)->ReadingOn());
    QDeadlineTimer limit(testsupport::kWaitLimitMs);
    for (int round = 0; !limit.hasExpired() && reader(view)->ReadingOn(); ++round) {
        QApplication::processEvents();
        if (round % 64 == 0) QTest::keyClick(view, Qt::Key_PageDown);
    }
    ASSERT_FALSE(reader(view)->ReadingOn());
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->currentIndex().row(), kVouchers - 1);
    const int number = ColumnWithCaption(view, QStringLiteral("单据编号"));
    QSet<QString> numbers;
    for (int r = 0; r < view->GetItemCount(); ++r) numbers.insert(view->model()->index(r, number).data().toString());
    EXPECT_EQ(view->GetItemCount(), kVouchers);
    EXPECT_EQ(numbers.size(), kVouchers) << "a voucher read twice or not at all";
    EXPECT_TRUE(numbers.contains(QStringLiteral("RK-00001")) && numbers.contains(QStringLiteral("RK-03000")));
}

// A server with no connection to spare for the lists of a log-in (it
// keeps its last ones for other users' log-ins): the list still opens from
// the navigator, is read to its last row on the book's own connection, and
// the log says why. On SQLite the same clicks read it as ever.
TEST_P(ListReadInSteps, AListIsReadToItsEndWhenTheServerHasNoConnectionToSpareForIt)
{
    struct Reserve {
        Reserve() { plat::db::setApartConnectionReserve(1.0); }
        ~Reserve() { plat::db::setApartConnectionReserve(plat::db::kApartReserveShare); }
    } noneToSpare;
    testsupport::LogLines log;
    TFmMain& w = open(Admin());
    TCellView* view = openList();
    ASSERT_TRUE(view);
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && reader(view)->ReadingOn();) QApplication::processEvents();
    EXPECT_FALSE(reader(view)->ReadingOn());
    EXPECT_EQ(view->GetItemCount(), kVouchers);
    EXPECT_EQ(w.SumText(), Format(QStringLiteral("共 %0:d 条"), {kVouchers}));
    EXPECT_EQ(log.lines().filter(QStringLiteral("列表读取连接不可用")).size(), postgres() ? 1 : 0) << qPrintable(log.lines().join(u'\n'));
}

TEST_P(ListReadInSteps, SortingAndItsTotalSelectingAllAndExportingActOnEveryRow)
{
    TFmMain& w = open(Admin());
    // A header click while the list is being read sorts all of it, and the
    // column's total is of every row.
    TCellView* view = openHalfRead();
    ASSERT_TRUE(view);
    const int amount = ColumnWithCaption(view, QStringLiteral("配件金额"));
    QHeaderView* header = view->horizontalHeader();
    view->scrollTo(view->model()->index(0, amount));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(amount) + header->sectionSize(amount) / 2, header->height() / 2));
    ASSERT_EQ(view->GetItemCount(), kVouchers);
    EXPECT_FALSE(reader(view)->ReadingOn());
    const QString first = view->model()->index(0, amount).data().toString();
    EXPECT_TRUE(first.startsWith(QStringLiteral("1.00")) || first == QStringLiteral("1")) << qPrintable(first);
    // 1 + 2 + ... + 3000 yuan.
    EXPECT_TRUE(w.SumText().contains(QStringLiteral("=4,501,500.00|"))) << qPrintable(w.SumText());
    EXPECT_TRUE(w.SumText().endsWith(Format(QStringLiteral("共%d条"), {kVouchers}))) << qPrintable(w.SumText());

    // Ctrl+A on a list being read selects every row.
    view = openHalfRead();
    ASSERT_TRUE(view);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->GetItemCount(), kVouchers);
    EXPECT_EQ(view->SelectedCount(), kVouchers);

    // Exported while being read: the file holds every voucher.
    view = openHalfRead();
    ASSERT_TRUE(view);
    QTemporaryDir exports;
    {
        plat::Registry registry;
        ASSERT_TRUE(registry.openKey(program->GetRegistryRoot() + QStringLiteral("\\Export"), true));
        ASSERT_TRUE(registry.writeString(QStringLiteral("FilePath"), exports.path() + QStringLiteral("/")));
    }
    QStringList opened;
    TDocumentOpener previous =
        SetDocumentOpener({[&](const QString& path) { return opened << path, true; }, [](const QString&) { return true; }});
    QTest::mouseClick(w.TbarMain->widgetForAction(w.Action(QStringLiteral("AcExportExcel"))), Qt::LeftButton);
    SetDocumentOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    QFile file(opened[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_EQ(xml.count(QStringLiteral(">RK-")), kVouchers);
    EXPECT_TRUE(xml.contains(QStringLiteral(">RK-%1<").arg(kVouchers, 5, 10, QChar(u'0'))));
}

// A sort and its total take the window's events as they go, through every
// phase, show their progress and stop at Stop: a sort stopped while it reads
// its keys leaves the rows as they were. A column of texts is not read for
// its total.
TEST_P(ListReadInSteps, ASortAndItsTotalKeepTheWindowAnsweringShowTheirProgressAndStop)
{
    TFmMain& w = open(Admin());
    TCellView* view = openReadWhole();
    ASSERT_TRUE(view);
    // Time runs fast: every phase reports at its first look at the clock.
    struct FastClock {
        uint32_t now = 1000;
        FastClock() { plat::setTickSource([this] { return now += 250; }); }
        ~FastClock() { plat::setTickSource({}); }
    } fast;
    const int amount = ColumnWithCaption(view, QStringLiteral("配件金额"));
    const int number = ColumnWithCaption(view, QStringLiteral("单据编号"));
    ASSERT_GE(amount, 0);
    ASSERT_GE(number, 0);

    TWhileBusy sorting{w};
    sorting.run([&] { clickHeader(view, amount); });
    EXPECT_GT(sorting.answered, 1) << "the window took no events while it sorted";
    EXPECT_FALSE(sorting.texts.filter(QStringLiteral("读取数据中")).isEmpty()) << qPrintable(sorting.texts.join(u'/'));
    EXPECT_FALSE(sorting.texts.filter(QStringLiteral("排序中")).isEmpty()) << qPrintable(sorting.texts.join(u'/'));
    EXPECT_EQ(view->model()->index(0, number).data().toString(), QStringLiteral("RK-03000"));
    EXPECT_TRUE(w.SumText().contains(QStringLiteral("=4,501,500.00|"))) << qPrintable(w.SumText());

    // Descending next: stopped while the keys are read, the rows stay.
    TWhileBusy stopping{w, QStringLiteral("排序中")};
    stopping.run([&] { clickHeader(view, amount); });
    EXPECT_TRUE(stopping.stopped);
    EXPECT_EQ(view->model()->index(0, number).data().toString(), QStringLiteral("RK-03000"));
    EXPECT_FALSE(w.IsBusy());

    // A text column sorts, and its total is the 0 it starts from: its rows
    // are read once, for the sort, not for the total.
    TWhileBusy texts{w};
    texts.run([&] { clickHeader(view, number); });
    EXPECT_EQ(view->model()->index(0, number).data().toString(), QStringLiteral("RK-00001"));
    EXPECT_TRUE(texts.texts.filter(QStringLiteral("读取数据中")).isEmpty()) << qPrintable(texts.texts.join(u'/'));
    EXPECT_TRUE(w.SumText().startsWith(QStringLiteral("求和(单据编号)=0|"))) << qPrintable(w.SumText());
}

// The window takes its events more often than the progress is redrawn
// (every 100 ms): by a clock that finds 3 ms gone at each look, a header
// click on a list with every row selected (its total, the sort, the rows
// selected again) never lets the window wait 100 ms.
TEST_P(ListReadInSteps, AHeaderClickNeverLetsTheWindowWaitATenthOfASecond)
{
    TFmMain& w = open(Admin());
    TCellView* view = openReadWhole();
    ASSERT_TRUE(view);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(view->SelectedCount(), kVouchers);
    const int amount = ColumnWithCaption(view, QStringLiteral("配件金额"));
    const int number = ColumnWithCaption(view, QStringLiteral("单据编号"));
    ASSERT_GE(amount, 0);
    ASSERT_GE(number, 0);
    plat::ManualClock clock;
    plat::setTickSource([&] {
        clock.advance(3);
        return clock.now();
    });
    TWhileBusy sorting{w};
    sorting.clock = [&] { return clock.now(); };
    const uint32_t start = clock.now();
    sorting.run([&] { clickHeader(view, amount); });
    plat::setTickSource({});
    EXPECT_GT(clock.now() - start, 1000u) << "too short a sort to tell";
    EXPECT_LT(sorting.longestWait, 100u);
    EXPECT_EQ(view->model()->index(0, number).data().toString(), QStringLiteral("RK-03000"));
    EXPECT_TRUE(w.SumText().contains(QStringLiteral("=4,501,500.00|"))) << qPrintable(w.SumText());
    EXPECT_EQ(view->SelectedCount(), kVouchers);
}

TEST_P(ListReadInSteps, AListClosedWhileBeingReadStopsReadingAndTheWindowClosesCleanly)
{
    open(Admin());
    TCellView* view = openHalfRead();
    ASSERT_TRUE(view);
    ComPtr<ICellSet> set = view->GetCellSet();
    ComPtr<IStepwiseRead> stepwise = query<IStepwiseRead>(set->GetSynchronization());
    // Another page shown: the list is read no further.
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("配件入库单")));
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_FALSE(stepwise->ReadingOn());
    EXPECT_NE(set->GetSynchronization()->IsSynchronized(), kListRead) << "a list read in part passes for read";
    EXPECT_LT(set->GetItems()->Count(), kVouchers);
    set = nullptr;
    stepwise = nullptr;

    // The window closed with a list half read: the sanitizer build sees
    // whether anything reads on into freed rows.
    ASSERT_TRUE(openHalfRead());
    window.reset();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

// The item of that caption in the 文件 menu clicked as a clerk does: the
// menu button pressed, then the item in the menu it drops down. False when
// the menu offered no such item (enabled).
bool chooseFromFileMenu(TFmMain& w, const QString& caption)
{
    auto* file = w.findChild<QToolButton*>(QStringLiteral("TbN1File"));
    EXPECT_TRUE(file) << "no 文件 menu button";
    if (!file) return false;
    bool clicked = false;
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        pick.stop();
        for (QAction* a : menu->actions())
            if (a->text() == caption && a->isEnabled()) {
                clicked = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        menu->close();
    });
    pick.start(0);
    QTest::mouseClick(file, Qt::LeftButton);
    for (int round = 0; round < 10000 && pick.isActive(); ++round) QApplication::processEvents();
    EXPECT_FALSE(pick.isActive()) << "the 文件 menu never dropped down";
    // The command runs once the menu is done with the click.
    QApplication::processEvents();
    return clicked;
}

QStringList threadNames() { return testsupport::ThreadNamesButPool(); }
int threadCount() { return int(threadNames().size()); }

// Logged off while a list is being read, each way it happens, and the main
// window closed and deleted: a few times over, so that the sanitizer build
// sees anything that reads into what the log-off freed, and no thread the
// book started stays behind.
TEST_P(ListReadInSteps, LoggingOffWhileAListIsReadThenClosingTheWindowLeavesNothingBehind)
{
    struct Way {
        const char* name;
        std::function<void(TFmMain&)> logOff;
        // Closed as the clerk closes it (文件 → 退出) before it is deleted;
        // else deleted at once, as the program that holds it does.
        bool closed = true;
    };
    const Way ways[] = {
        // What a program that holds the window does before it deletes it.
        {"the book's own log-out, the window deleted at once",
         [](TFmMain& w) {
             if (ComPtr<ISqlAccountBookElement> book = w.GetAccountBook()) book->Logout();
         },
         false},
        {"the book's own log-out, the window taking its events before it goes",
         [](TFmMain& w) {
             if (ComPtr<ISqlAccountBookElement> book = w.GetAccountBook()) book->Logout();
             for (int i = 0; i < 50; ++i) QApplication::processEvents();
         }},
        {"文件 → 断开帐套连接",
         [](TFmMain& w) {
             EXPECT_TRUE(chooseFromFileMenu(w, QStringLiteral("断开帐套连接(&C)")));
             EXPECT_FALSE(w.GetAccountBook());
         }},
        {"文件 → 注销重新登陆",
         [](TFmMain& w) {
             LoginAnswers again({Admin()});
             EXPECT_TRUE(chooseFromFileMenu(w, QStringLiteral("注销重新登陆")));
             for (int round = 0; round < 10000 && again.shown == 0; ++round) QApplication::processEvents();
             EXPECT_EQ(again.shown, 1) << "the log-in dialog is offered";
             EXPECT_TRUE(logInEnded(w)) << "the log-in row's end was not known";
             EXPECT_TRUE(w.GetAccountBook());
         }},
    };
    const auto logOffAndClose = [&](const Way& way) {
        open(Admin());
        ASSERT_TRUE(openHalfRead());
        way.logOff(*window);
        if (HasFailure()) return;
        if (way.closed) {
            EXPECT_TRUE(chooseFromFileMenu(*window, QStringLiteral("退出(&X)")));
        }
        window.reset();
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    };
    // The threads the process keeps once a list was read (the rows' memory
    // kept ahead, Qt's own) start with the first.
    logOffAndClose(ways[0]);
    const int before = threadCount();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (int time = 0; time < 2 && !HasFailure(); ++time) logOffAndClose(way);
        if (HasFailure()) return;
        // The sessions the book opened for its lists end with it (a minute
        // at most: a loaded machine lets a thread end late, never not at all).
        EXPECT_TRUE(QTest::qWaitFor([&] { return threadCount() <= before; }, testsupport::kWaitLimitMs))
            << "threads the book started are left after five minutes: " << qPrintable(threadNames().join(u','));
    }
}

// Logged off as the last rows of a long list are read (the receipts: a list
// with a total): the list's total is added up then, the window taking its events as it goes, and the log-off
// comes from one of those events, each way it happens. Nothing the log-off
// or the window's deletion let go of is touched afterwards (the sanitizer
// build sees it), and no thread the book started stays behind.
TEST_P(ListReadInSteps, LoggingOffWhileTheTotalOfAListJustReadIsAddedUpLeavesNothingBehind)
{
    struct Way {
        const char* name;
        // From the event the window takes during the total: true when the
        // window is gone afterwards.
        std::function<bool(std::unique_ptr<TFmMain>&)> logOff;
    };
    const Way ways[] = {
        // As a program that holds the window lets it go.
        {"the book's own log-out, the window deleted at once",
         [](std::unique_ptr<TFmMain>& w) {
             if (ComPtr<ISqlAccountBookElement> book = w->GetAccountBook()) book->Logout();
             w.reset();
             return true;
         }},
        {"文件 → 断开帐套连接",
         [](std::unique_ptr<TFmMain>& w) {
             EXPECT_TRUE(chooseFromFileMenu(*w, QStringLiteral("断开帐套连接(&C)")));
             EXPECT_FALSE(w->GetAccountBook());
             return false;
         }},
        {"文件 → 退出",
         [](std::unique_ptr<TFmMain>& w) {
             EXPECT_TRUE(chooseFromFileMenu(*w, QStringLiteral("退出(&X)")));
             return false;
         }},
    };
    // Each look at the clock finds 50 ms gone: the total takes the window's
    // events from its first rows on, as a total of a million rows does.
    uint32_t ticks = 0;
    plat::setTickSource([&] { return ticks += 50; });
    struct RealClock {
        ~RealClock() { plat::setTickSource({}); }
    } realClock;
    ASSERT_NO_FATAL_FAILURE(addReceipts());
    int before = -1;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        open(Admin());
        TCellView* view = openHalfRead(QStringLiteral("配件收款单"), QStringLiteral("所有配件收款单"));
        ASSERT_TRUE(view);
        // A list without a total would be logged off from no total at all.
        ASSERT_TRUE(query<ISumAble>(view->GetCellSet())) << "the receipts list has no total";
        ComPtr<IStepwiseRead> reading(reader(view));
        bool done = false, duringTotal = false;
        QTimer lastRows;
        QObject::connect(&lastRows, &QTimer::timeout, [&] {
            if (reading->ReadingOn()) return;
            lastRows.stop();
            // The rows are all read; their total is not shown yet.
            duringTotal = !window->SumText().contains(QStringLiteral("合计"));
            reading = nullptr;
            if (!way.logOff(window)) window.reset();
            done = true;
        });
        lastRows.start(0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, testsupport::kWaitLimitMs))
            << "the list was not read to its end within five minutes";
        EXPECT_TRUE(duringTotal) << "the log-off came after the total was shown, not while it was added up";
        window.reset();
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        if (HasFailure()) return;
        // The threads the process keeps once a list was read (the rows'
        // memory kept ahead, Qt's own) start with the first.
        if (before < 0) before = threadCount();
        EXPECT_TRUE(QTest::qWaitFor([&] { return threadCount() <= before; }, testsupport::kWaitLimitMs))
            << "threads the book started are left after five minutes: " << qPrintable(threadNames().join(u','));
    }
}

ZELVO_ON_BOTH_ENGINES(ListReadInSteps);

}  // namespace ListReadInStepsWindowTestFile
