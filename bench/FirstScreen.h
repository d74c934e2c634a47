#pragma once

// What the first-screen benchmarks share: the mark of the first paint with
// rows, the bare reads of a list's own statement (its first 40 rows and all
// of them), the rest of a list read while the window takes events, the
// outside timer with a list shown, clicked, dragged and paged under it as a
// hand does it, and the real main window of a program of its own, logged in
// to a benchmark book through the log-in dialog.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "BenchRow.h"
#include "BenchSession.h"
#include "controls/CellView/CellView.h"
#include "controls/FmLogin/FmLogin.h"
#include "data/RowMemory.h"
#include "core/Option.h"
#include "db/StatementTranslator.h"
#include "interfaces/StepwiseRead.h"
#include "platform/Registry.h"
#include "product/ZelvoStartup.h"
#include "ui/FmMain.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ZelvoServices.h"

namespace firstscreen {

// The end of the first paint with rows in it: the moment is taken when the
// paint ends, not when the event loop comes back, since the loop goes on to
// whatever else is due (the list's next read step, 50 ms) before it returns.
class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(TCellView* view) : m_view(view) { view->viewport()->installEventFilter(this); }
    bool painted = false;
    std::chrono::steady_clock::time_point at;
    int rows = 0;  // the view's rows at that paint

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_view->GetItemCount() > 0 && !painted) {
            // The paint itself first, then the mark.
            static_cast<QWidget*>(watched)->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            at = std::chrono::steady_clock::now();
            rows = m_view->GetItemCount();
            painted = true;
            return true;
        }
        return false;
    }

private:
    TCellView* m_view;
};

// The process's CPU time so far (every thread's) and its minor faults.
struct TProcessUse {
    double cpuMs = 0;
    qint64 minorFaults = 0;
    static TProcessUse now()
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
        return {ms(u.ru_utime) + ms(u.ru_stime), qint64(u.ru_minflt)};
    }
};
// The timer in the window whose longest gap between ticks is the longest
// the window waited for its events: 5 ms, as an outside observer measures.
inline constexpr int kGapTimerMs = 5;

// The window thread's own processor time so far (the caller's thread: the
// gap timer's ticks run on the window's).
inline double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The gaps between the gap timer's ticks, on the wall clock and in the
// window thread's own processor time. On a loaded machine the thread gets a
// share of its core, so a piece of work that keeps the window from its
// events for X ms of processor time becomes several times X of wall time:
// the longest processor-time piece is the figure the load does not change,
// the code's own to answer for.
struct TGapClock {
    double longestMs = 0, longestCpuMs = 0;
    std::chrono::steady_clock::time_point last{}, longestFrom{}, longestTo{}, cpuFrom{}, cpuTo{};
    double lastCpuMs = 0;
    void start()
    {
        last = std::chrono::steady_clock::now();
        lastCpuMs = ThreadCpuMs();
    }
    // A gap ends now; its wall milliseconds.
    double tick()
    {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = ThreadCpuMs();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        if (gap > longestMs) {
            longestMs = gap;
            longestFrom = last;
            longestTo = now;
        }
        if (cpu - lastCpuMs > longestCpuMs) {
            longestCpuMs = cpu - lastCpuMs;
            cpuFrom = last;
            cpuTo = now;
        }
        last = now;
        lastCpuMs = cpu;
        return gap;
    }
    // Where the longest gaps lay on the monotonic clock (steady_clock is
    // CLOCK_MONOTONIC on Linux, perf's --time takes seconds), for a profile
    // taken with `perf record -k CLOCK_MONOTONIC` to be cut to them.
    void print(const char* what) const
    {
        auto s = [](std::chrono::steady_clock::time_point t) {
            return std::chrono::duration<double>(t.time_since_epoch()).count();
        };
        std::fprintf(stderr, "%s longest gap %.1f ms: perf --time %.6f,%.6f\n", what, longestMs, s(longestFrom),
                     s(longestTo));
        std::fprintf(stderr, "%s longest cpu piece %.1f ms: perf --time %.6f,%.6f\n", what, longestCpuMs, s(cpuFrom),
                     s(cpuTo));
    }
};

// The list's viewport paints while it is installed, each timed on the
// window thread's processor time and on the wall clock: a paint is one
// piece of the window's work no event comes between, the longest of which
// the load multiplies into the window's longest wait.
class TPaintClock : public QObject {
public:
    explicit TPaintClock(TCellView* view) : m_viewport(view->viewport()) { m_viewport->installEventFilter(this); }
    ~TPaintClock() override { m_viewport->removeEventFilter(this); }
    std::vector<double> cpuMs;
    double longestMs = 0;
    double longestCpuMs() const { return cpuMs.empty() ? 0 : *std::max_element(cpuMs.begin(), cpuMs.end()); }
    double medianCpuMs() const
    {
        if (cpuMs.empty()) return 0;
        std::vector<double> sorted = cpuMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_inside) return false;
        // The paint itself here, between the two readings of the clocks.
        m_inside = true;
        const double cpu = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::sendEvent(watched, event);
        longestMs = qMax(longestMs, MsSince(start));
        cpuMs.push_back(ThreadCpuMs() - cpu);
        m_inside = false;
        return true;
    }

private:
    QWidget* m_viewport;
    bool m_inside = false;
};

struct TBare {
    double firstMs = 0, allMs = 0, allCpuMs = 0;
    qint64 rows = 0;
};

// The window's events taken until the lists' row reserve is touched whole,
// as it is while a clerk looks at the window between two lists: a bare read
// timed while its thread still touched them would share the core with it.
// The milliseconds waited (at most ten seconds).
inline double WaitForRowReserve()
{
    const auto start = std::chrono::steady_clock::now();
    while (rowmemory::ReadyChunks() < rowmemory::kReadyChunks && MsSince(start) < 10000) {
        QEventLoop idle;
        QTimer::singleShot(5, &idle, &QEventLoop::quit);
        idle.exec();
    }
    return MsSince(start);
}

// `whole`: all of the rows as well.
inline TBare bareSqlite(const BenchBookStore& store, const QString& listSql, bool whole = true)
{
    TBare b;
    const QByteArray sql = plat::db::StatementTranslator::translateSqlite(listSql).commands.last().sql;
    // Without a mutex, as the connection the list reads on apart.
    sqlite3* db = OpenBareSqlite(store.file, store.conn.get(), true);
    auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    qint64 bytes = 0;
    for (int i = 0; i < 40 && sqlite3_step(st) == SQLITE_ROW; ++i)
        for (int col = 0; col < sqlite3_column_count(st); ++col) bytes += sqlite3_column_bytes(st, col);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    b.firstMs = MsSince(start);
    if (whole) {
        const TProcessUse used = TProcessUse::now();
        start = std::chrono::steady_clock::now();
        b.rows = StepBareSqlite(db, sql);
        b.allMs = MsSince(start);
        if (qEnvironmentVariableIntValue("ZELVO_BENCH_READ_END_MARK") == 1)
            std::fprintf(stderr, "bare read %.1f ms: perf --time %.6f,%.6f\n", b.allMs,
                         std::chrono::duration<double>(start.time_since_epoch()).count(),
                         std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
        b.allCpuMs = TProcessUse::now().cpuMs - used.cpuMs;
    }
    sqlite3_close(db);
    return b;
}

inline TBare barePostgres(const BenchBookStore& store, const QString& listSql, bool whole = true)
{
    TBare b;
    const QByteArray sql = plat::db::StatementTranslator::translatePostgres(listSql).commands.last().sql;
    pg_conn* c = OpenBarePostgres(store.database);
    // Its first 40 rows through a cursor on the server, as a bare program
    // that shows rows before it has them all would read them (without the
    // JIT compile the cursor's cost over every row would bring).
    auto start = std::chrono::steady_clock::now();
    qint64 bytes = 0;
    PQclear(PQexec(c, "BEGIN READ ONLY; SET LOCAL jit = off"));
    PQclear(PQexec(c, ("DECLARE bare NO SCROLL CURSOR FOR " + sql).constData()));
    PGresult* r = PQexec(c, "FETCH 40 FROM bare");
    for (int row = 0; row < PQntuples(r); ++row)
        for (int col = 0; col < PQnfields(r); ++col) bytes += PQgetlength(r, row, col);
    PQclear(r);
    PQclear(PQexec(c, "ROLLBACK"));
    b.firstMs = MsSince(start);
    if (!whole) {
        PQfinish(c);
        return b;
    }
    // All of them streamed as a program that shows rows while it reads
    // them would read them: a cursor, 10,000 rows a fetch (one result of a
    // million rows first waits for the last row and holds them all).
    const TProcessUse used = TProcessUse::now();
    start = std::chrono::steady_clock::now();
    PQclear(PQexec(c, "BEGIN READ ONLY; SET LOCAL jit = off"));
    PQclear(PQexec(c, ("DECLARE whole NO SCROLL CURSOR FOR " + sql).constData()));
    for (;;) {
        r = PQexec(c, "FETCH 10000 FROM whole");
        const int got = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : 0;
        for (int row = 0; row < got; ++row)
            for (int col = 0; col < PQnfields(r); ++col) bytes += PQgetlength(r, row, col);
        PQclear(r);
        b.rows += got;
        if (got < 10000) break;
    }
    PQclear(PQexec(c, "ROLLBACK"));
    benchmark::DoNotOptimize(bytes);
    b.allMs = MsSince(start);
    b.allCpuMs = TProcessUse::now().cpuMs - used.cpuMs;
    PQfinish(c);
    return b;
}

// The rest of a list shown from its first rows read while the window takes
// its events: the milliseconds, and the longest the window went without
// taking the event of a 5 ms timer (a step may take the window's events itself, as
// the total at the end of the read does).
// Also the process's CPU time meanwhile (every thread's, as a machine
// whose cores are all busy pays it) and the pages it touched for the first
// time (minor faults: on a virtual machine each is a trip to the host, the
// dearest part of holding a long list's rows).
// The end of the read on its own: the longest gap that ended once the
// rows were all read (the gap holding the last step, the list's total and
// whatever the views do with the whole list), and where on the monotonic
// clock it and the longest gap of all lay (ZELVO_BENCH_READ_END_MARK=1 prints them, for a profile taken
// with `perf record -k CLOCK_MONOTONIC` to be cut to it).
struct TRestRead {
    double ms = 0, longestGapMs = 0, cpuMs = 0, endGapMs = 0;
    // The longest pieces of the window thread's processor time between
    // two ticks, in all and once the rows were all read.
    double longestCpuMs = 0, endCpuMs = 0;
    qint64 minorFaults = 0;
};
inline TRestRead ReadTheRest(IStepwiseRead* reading)
{
    TRestRead f;
    const TProcessUse used = TProcessUse::now();
    const auto start = std::chrono::steady_clock::now();
    TGapClock gaps, endGaps;
    gaps.start();
    auto gapEnds = [&] {
        const bool ended = !(reading && reading->ReadingOn());
        if (ended) {
            // The end's own clock takes the gap the whole one is in.
            endGaps.last = gaps.last;
            endGaps.lastCpuMs = gaps.lastCpuMs;
            endGaps.tick();
        }
        gaps.tick();
    };
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, gapEnds);
    // A timer of 5 ms, and the loop asleep between events as the window's
    // own is: a loop that spun while the read waits for the server's rows
    // would take a core from the server on a busy machine.
    ticks.start(kGapTimerMs);
    while (reading && reading->ReadingOn()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The step that ended the read and what it set off (the list's total).
    QApplication::processEvents();
    gapEnds();
    ticks.stop();
    f.longestGapMs = gaps.longestMs;
    f.longestCpuMs = gaps.longestCpuMs;
    f.endGapMs = endGaps.longestMs;
    f.endCpuMs = endGaps.longestCpuMs;
    if (qEnvironmentVariableIntValue("ZELVO_BENCH_READ_END_MARK") == 1) {
        auto s = [](std::chrono::steady_clock::time_point t) {
            return std::chrono::duration<double>(t.time_since_epoch()).count();
        };
        endGaps.print("read end");
        gaps.print("read");
        std::fprintf(stderr, "read whole %.1f ms: perf --time %.6f,%.6f\n", MsSince(start), s(start),
                     s(std::chrono::steady_clock::now()));
    }
    f.ms = MsSince(start);
    const TProcessUse after = TProcessUse::now();
    f.cpuMs = after.cpuMs - used.cpuMs;
    f.minorFaults = after.minorFaults - used.minorFaults;
    return f;
}

// The outside review's timer: one 5 ms timer in the window thread from
// before the list is shown to the end of its last scroll, never stopped nor
// set back while the clerk's steps run (the read, each header click with
// its sort and total, the drag of the scroll bar, the paging keys), and the
// longest gap between its ticks in each step, on the wall clock and in the
// window thread's processor time. A gap counts in the step it ends in: the
// one that spans two steps is the later one's, none is left out. Only the
// benchmark's own work between steps (reading the values its bare sorts
// take, a look at the heap) is off the clock.
class TOutsideTimer {
public:
    TOutsideTimer()
    {
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
    }
    void start(const std::string& first)
    {
        step(first);
        m_all.start();
        m_ticks.start(kGapTimerMs);
    }
    // The steps from now on are `name`'s.
    void step(const std::string& name)
    {
        if (!m_steps.count(name)) m_order.push_back(name);
        m_step = &m_steps[name];
    }
    // The gaps from now on counted in `name` as well as in the step, until
    // the first tick after endAlso (that tick's gap being the last counted).
    void alsoIn(const std::string& name)
    {
        if (!m_steps.count(name)) m_order.push_back(name);
        m_also = &m_steps[name];
        m_alsoEnding = false;
    }
    void endAlso() { m_alsoEnding = true; }
    // The benchmark's own work, not the program's: the clock set back after it.
    template <class Work>
    void offClock(Work work)
    {
        work();
        m_all.start();
    }
    void stop()
    {
        tick();
        m_ticks.stop();
    }
    const TGapClock& of(const std::string& name) const { return m_steps.at(name); }
    const TGapClock& all() const { return m_all; }
    const std::vector<std::string>& steps() const { return m_order; }
    // Each step's longest gap and processor-time piece as counters
    // (`<step>_outside_gap_ms`, `<step>_outside_cpu_ms`), and the longest of all.
    void report(benchmark::State& state, const std::string& prefix = {}) const
    {
        for (const std::string& s : m_order) {
            state.counters[prefix + s + "_outside_gap_ms"] = m_steps.at(s).longestMs;
            state.counters[prefix + s + "_outside_cpu_ms"] = m_steps.at(s).longestCpuMs;
            if (qEnvironmentVariableIntValue("ZELVO_BENCH_READ_END_MARK") == 1) m_steps.at(s).print((prefix + s).c_str());
        }
        state.counters[prefix + "outside_longest_gap_ms"] = m_all.longestMs;
    }

private:
    void tick()
    {
        // The step's own clock takes the gap the whole one is in.
        m_step->last = m_all.last;
        m_step->lastCpuMs = m_all.lastCpuMs;
        m_step->tick();
        if (m_also) {
            m_also->last = m_all.last;
            m_also->lastCpuMs = m_all.lastCpuMs;
            m_also->tick();
            if (m_alsoEnding) m_also = nullptr;
        }
        m_all.tick();
    }
    QTimer m_ticks;
    TGapClock m_all;
    std::map<std::string, TGapClock> m_steps;
    std::vector<std::string> m_order;
    TGapClock* m_step = nullptr;
    TGapClock* m_also = nullptr;
    bool m_alsoEnding = false;
};

// The window's loop left to itself for `ms`, asleep between events, as
// while a clerk looks at the screen or moves the mouse on.
inline void IdleFor(int ms)
{
    QEventLoop idle;
    QTimer::singleShot(ms, &idle, &QEventLoop::quit);
    idle.exec();
}

// A press and release of the left button at a point of a widget, the
// pointer moved there first, as the window system delivers them.
inline void ClickAt(QWidget* target, const QPoint& at)
{
    QWindow* window = target->window()->windowHandle();
    const QPoint p = target->mapTo(target->window(), at);
    QTest::mouseMove(window, p);
    QTest::mouseClick(window, Qt::LeftButton, {}, p);
}

// The first paint of a view's viewport with rows in it calls `painted`
// once, after the paint.
class TFirstRowsPainted : public QObject {
public:
    TFirstRowsPainted(TCellView* view, std::function<void()> painted) : m_view(view), m_painted(std::move(painted))
    {
        view->viewport()->installEventFilter(this);
    }
    ~TFirstRowsPainted() override
    {
        if (m_painted) m_view->viewport()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !m_painted || m_view->GetItemCount() == 0) return false;
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        const std::function<void()> painted = std::move(m_painted);
        m_painted = nullptr;
        painted();
        return true;
    }

private:
    TCellView* m_view;
    std::function<void()> m_painted;
};

// The list shown as a node or link shows it and read to its end with the
// outside timer running from before the showing: the step "read" to the last
// of its rows (within it "first_screen", from the showing to the first tick
// after the first paint with rows: the wait a clerk has for the list),
// "read_end" the clerk's next half second (what the read's end sets off:
// the last step, the total, the views' sync). The page (null when the list
// shows no cell view) and the milliseconds to the read's end.
// `shownNow` is given the page as soon as the window has made it, before
// its first paint; `atReadEnd`, when given, the process's use at the read's
// end (before the half second after it).
inline double ShowAndReadOutside(TFmMain* window, IInterface* shown, TOutsideTimer& timer, TFrmViewPage_CellView*& page,
                                 const std::function<void(TFrmViewPage_CellView*)>& shownNow = {},
                                 TProcessUse* atReadEnd = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    timer.start("read");
    timer.alsoIn("first_screen");
    window->ShowElement(shown);
    page = dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage());
    if (!page) {
        timer.endAlso();
        if (atReadEnd) *atReadEnd = TProcessUse::now();
        return MsSince(start);
    }
    TFirstRowsPainted firstRows(page->LView, [&] { timer.endAlso(); });
    if (shownNow) shownNow(page);
    ComPtr<ICellSet> set = page->LView->GetCellSet();
    ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(set ? set->GetSynchronization() : nullptr);
    while (reading && reading->ReadingOn()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    timer.endAlso();
    const double ms = MsSince(start);
    if (atReadEnd) *atReadEnd = TProcessUse::now();
    if (qEnvironmentVariableIntValue("ZELVO_BENCH_READ_END_MARK") == 1)
        std::fprintf(stderr, "shown and read %.1f ms: perf --time %.6f,%.6f\n", ms,
                     std::chrono::duration<double>(start.time_since_epoch()).count(),
                     std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    timer.step("read_end");
    IdleFor(500);
    return ms;
}

// A click on the header of the list's `column` as a clerk gives it (the
// pointer on the section), the step `step` of the outside timer, waited for
// until the status bar shows the total of the column captioned `caption`
// (ten minutes at most) and the clerk's next half second: the milliseconds
// from the press to the total shown, or -1 when it was not.
inline double ClickHeaderOutside(TFmMain* window, TCellView* view, int column, const QString& caption,
                                 TOutsideTimer& timer, const std::string& step)
{
    QHeaderView* header = view->horizontalHeader();
    // The column brought into sight first, as a clerk scrolls to it.
    const QModelIndex top = view->indexAt(QPoint(1, 1));
    if (top.isValid()) view->scrollTo(top.siblingAtColumn(column));
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    timer.step(step);
    const auto start = std::chrono::steady_clock::now();
    ClickAt(header->viewport(), at);
    const QString total = QStringLiteral("求和(") + caption;
    while (!window->SumText().contains(total) && MsSince(start) < 600000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double ms = window->SumText().contains(total) ? MsSince(start) : -1;
    IdleFor(500);
    return ms;
}

// The list's scroll bar dragged by its handle from the top to the end in
// `moves` moves of the pointer, 20 ms apart (a hand's pace: every move
// shows lines not shown before), then the list paged with the keys: to the
// start, twenty pages down, to the end. The steps "drag" and "page" of the
// outside timer.
inline void DragAndPageOutside(TCellView* view, TOutsideTimer& timer, int moves = 50)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    QApplication::processEvents();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    QWindow* window = view->window()->windowHandle();
    auto onWindow = [&](const QPoint& p) { return bar->mapTo(view->window(), p); };
    timer.step("drag");
    QTest::mouseMove(window, onWindow(handle.center()));
    QTest::mousePress(window, Qt::LeftButton, {}, onWindow(handle.center()));
    const int travel = groove.bottom() - handle.center().y() + handle.height();
    for (int i = 1; i <= moves; ++i) {
        QTest::mouseMove(window, onWindow(handle.center() + QPoint(0, travel * i / moves)));
        IdleFor(20);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, onWindow(handle.center() + QPoint(0, travel)));
    IdleFor(300);
    timer.step("page");
    view->setFocus();
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(view, k, m);
        IdleFor(20);
    };
    key(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 20; ++i) key(Qt::Key_PageDown);
    key(Qt::Key_End, Qt::ControlModifier);
    IdleFor(300);
}

// A program of its own on a scratch home, as a user's start, its main
// window at 1280x800 logged in as the administrator through the log-in
// dialog and left to itself for a moment; `error` when it did not log in.
class TBenchMainWindow {
public:
    explicit TBenchMainWindow(const BenchBookStore& book) : TBenchMainWindow(book.pg, book.address) {}
    // The book at an address of the benchmarks' (a server book of the
    // benchmarks' server when `pg`).
    TBenchMainWindow(bool pg, const QString& address)
    {
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("ZELVO_MACHINE_CONFIG", (m_home.path() + QStringLiteral("/machine")).toUtf8());
        InstallZelvoServices();
        m_program = NewProgram<TZelvoProgam>();
        m_scoped = std::make_unique<TScopedProgram>(m_program.get());
        SetOption(std::make_unique<TOption>(m_program->GetRegistryRoot()));
        // A server book opens with the machine's database login (its
        // password from the cluster's password file).
        if (pg) {
            plat::Registry machine(plat::RegistryHive::LocalMachine);
            if (!machine.openKey(m_program->GetRegistryRoot() + QStringLiteral("\\Database"), true) ||
                !machine.writeString(QStringLiteral("Login"), qEnvironmentVariable("ZELVO_TEST_PG_USER"))) {
                error = QStringLiteral("the database login cannot be set");
                return;
            }
        }
        window = std::make_unique<TFmMain>();
        window->resize(1280, 800);
        window->show();
        window->SetStartUp(nullptr, {address});
        QTimer login;
        QObject::connect(&login, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TFmLogin*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible()) return;
            form->EUserName->setCurrentText(QStringLiteral("Administrator"));
            form->EPassWrd->setText(QString());
            form->BtOk->click();
        });
        login.start(0);
        QCoreApplication::postEvent(window.get(), new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(window.get());
        login.stop();
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        if (!window->GetAccountBook()) error = QStringLiteral("the window did not log in");
        // A clerk's first click comes some time after the main window shows:
        // the window goes on taking events for that long (half a second;
        // ZELVO_BENCH_SETTLE_MS, 0 to open the list at once).
        const QByteArray settle = qgetenv("ZELVO_BENCH_SETTLE_MS");
        const int settleMs = settle.isEmpty() ? 500 : settle.toInt();
        if (error.isEmpty() && settleMs > 0) {
            QEventLoop idle;
            QTimer::singleShot(settleMs, &idle, &QEventLoop::quit);
            idle.exec();
        }
    }
    ~TBenchMainWindow()
    {
        if (window)
            if (ComPtr<ISqlAccountBookElement> b = window->GetAccountBook()) b->Logout();
        window.reset();
        m_program->EndRun();
        SetOption(nullptr);
    }

    // The window told to show the list, as every link and node tells it,
    // and the events run to the end of the first paint of the list's rows:
    // the milliseconds, and the page (null when the list shows no cell view).
    double ShowToFirstPaint(IInterface* list, TFrmViewPage_CellView*& page)
    {
        const auto start = std::chrono::steady_clock::now();
        window->ShowElement(list);
        page = dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage());
        if (!page) return MsSince(start);
        TFirstPaint paint(page->LView);
        while (!paint.painted && MsSince(start) < 600000) QApplication::processEvents();
        loopBackMs = MsSince(start);
        return paint.painted ? std::chrono::duration<double, std::milli>(paint.at - start).count() : loopBackMs;
    }

    QString error;
    // The last ShowToFirstPaint's time until the event loop came back after
    // the paint (what these benchmarks took for the first screen before).
    double loopBackMs = 0;
    std::unique_ptr<TFmMain> window;

private:
    QTemporaryDir m_home;
    ComPtr<TZelvoProgam> m_program;
    std::unique_ptr<TScopedProgram> m_scoped;
};

}  // namespace firstscreen
