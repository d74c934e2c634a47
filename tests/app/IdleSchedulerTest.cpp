/*
 * Tests the scheduler that runs one background step per timer tick while no input waits, and the
 * task classes it serves. A tick looks at the head of the queue; its priority class, how long its
 * last step took and how long ago that ended decide whether it runs, waits or goes to the end. A
 * manual clock and directly set tick counts make these times exact, and most tests call the tick
 * themselves instead of waiting for the timer. The last tests use real task bases, which record
 * their own ticks and carry a step state.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "app/IdleScheduler.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "app/IdleTasks.h"

namespace IdleSchedulerTestFile {

namespace {

// A task whose tick counts and class the test sets directly.
class FakeTask : public Implements<TInterfacedObject, IIdleAdviseSink> {
public:
    ZELVO_CLASS(FakeTask)
    explicit FakeTask(uint8_t cls = 3) : cls(cls) {}
    void Execute() override
    {
        ++runs;
        // The hook lets a test look at or change the queue in the middle of a step. It is
        // optional, and calling an empty std::function would throw.
        if (onExecute) onExecute();
    }
    QString GetCaption() override { return QString(); }
    // Execute does not touch the two ticks, so a fake task keeps the timing its test gave it,
    // however often it runs.
    uint32_t GetStartTick() override { return start; }
    uint32_t GetEndTick() override { return end; }
    uint8_t GetPriorityClass() override { return cls; }
    bool IsFinished() override { return finished; }

    uint8_t cls;
    uint32_t start = 0, end = 0;
    bool finished = false;
    int runs = 0;
    std::function<void()> onExecute;
};

class IdleSchedulerTest : public ::testing::Test {
protected:
    bool inputWaiting = false;
    // Ticks are unsigned, so the clock starts far enough from 0 that taking off the 420000 ms used
    // below does not wrap.
    plat::ManualClock clock{10'000'000};
    TIdleScheduler scheduler{[this] { return inputWaiting; }};

    ComPtr<FakeTask> task(uint8_t cls) { return ComPtr<FakeTask>(new FakeTask(cls)); }
    // The queue as task pointers, head first.
    QList<IInterface*> queue() const
    {
        // Queue() is null until the first task is added, hence the check in the loop.
        QList<IInterface*> r;
        auto q = scheduler.Queue();
        for (int i = 0; q && i < q->Count(); ++i) r << q->Get(i).get();
        return r;
    }
    static IInterface* id(const ComPtr<FakeTask>& t) { return static_cast<IIdleAdviseSink*>(t.get()); }
};

// The four outcomes a single tick can have for the head task. The first two run it and differ in
// whether it is back in the queue during the step; ToEnd moves it without running, and Wait leaves
// it where it is.
enum class Seen { RunFirst, RequeueFirst, ToEnd, Wait };

struct TurnCase {
    uint8_t cls;
    uint32_t d;  // last step's duration
    int32_t t;   // since it ended
    Seen expected;
};

TEST_F(IdleSchedulerTest, ClassTableDecidesTheHeadTasksTurn)
{
    // The limits are strict, so the rows sit on both sides of them. In class 1 a step of 101 ms
    // waits for ten times its length: at 1010 ms it still waits, at 1011 ms it runs.
    const TurnCase cases[] = {
        // class 0: slow steps go to the end until their back-off is over
        {0, 20000, 200000, Seen::ToEnd},
        {0, 20000, 300001, Seen::RunFirst},
        {0, 2000, 30000, Seen::ToEnd},  // took 2 s, ended 30 s ago: not yet
        {0, 2000, 60001, Seen::RunFirst},
        {0, 1000, 1000, Seen::Wait},  // quick step: holds the head for a second
        {0, 500, 1001, Seen::RequeueFirst},
        {0, 0, 0, Seen::Wait},
        // classes 1-3
        {3, 10001, 300000, Seen::ToEnd},
        {3, 10001, 300001, Seen::RunFirst},
        {2, 5000, 59000, Seen::ToEnd},
        {1, 1001, 60001, Seen::RunFirst},
        {3, 500, 4999, Seen::Wait},  // a 500 ms step waits at least 5 s at the head
        {3, 500, 5001, Seen::RequeueFirst},
        {1, 101, 1010, Seen::Wait},
        {1, 101, 1011, Seen::RequeueFirst},
        {3, 100, 0, Seen::RequeueFirst},  // quick steps always run
        {2, 0, 0, Seen::RequeueFirst},
        // classes 4-6: always, whatever the last step took
        {4, 50000, 0, Seen::RequeueFirst},
        {5, 2000, 10, Seen::RequeueFirst},
        {6, 500, 0, Seen::RequeueFirst},
        // outside 0-6: treated as the default class 3
        {9, 500, 1000, Seen::Wait},
        {9, 50, 0, Seen::RequeueFirst},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << int(c.cls) << " d " << c.d << " t " << c.t);
        // A scheduler of its own for each row, so no queue entry carries over from the row before.
        TIdleScheduler s([] { return false; });
        auto head = task(c.cls);
        auto other = task(3);
        // Works back from now: with d 2000 and t 30000 the step ended at 9970000 and began at
        // 9968000.
        head->end = clock.now() - uint32_t(c.t);
        head->start = head->end - c.d;
        // IndexOf gives -1 for an absent task, so -2 shows that the step never ran.
        int indexDuringStep = -2;
        head->onExecute = [&] { indexDuringStep = s.Queue()->IndexOf(id(head)); };
        s.AddIdleTask(head.get());
        s.AddIdleTask(other.get());

        s.IdleTimerTimer();

        EXPECT_EQ(other->runs, 0);  // one step per tick, and only the head's
        // With two tasks queued, index 0 is still the head and index 1 is the end.
        const int headIndex = s.Queue()->IndexOf(id(head));
        switch (c.expected) {
        case Seen::RunFirst:
            EXPECT_EQ(head->runs, 1);
            EXPECT_EQ(indexDuringStep, -1);  // out of the queue while it runs
            EXPECT_EQ(headIndex, 1);
            break;
        case Seen::RequeueFirst:
            EXPECT_EQ(head->runs, 1);
            EXPECT_EQ(indexDuringStep, 1);  // already back at the end
            EXPECT_EQ(headIndex, 1);
            break;
        case Seen::ToEnd:
            EXPECT_EQ(head->runs, 0);
            EXPECT_EQ(headIndex, 1);
            break;
        case Seen::Wait:
            EXPECT_EQ(head->runs, 0);
            EXPECT_EQ(headIndex, 0);
            break;
        }
    }
}

TEST_F(IdleSchedulerTest, AWaitingHeadBlocksTheOthersUntilItsWaitIsOver)
{
    auto head = task(0);
    auto other = task(3);
    head->start = clock.now() - 200;
    head->end = clock.now();  // a quick step that just ended
    scheduler.AddIdleTask(head.get());
    scheduler.AddIdleTask(other.get());
    for (int i = 0; i < 2; ++i) {
        // The two ticks come 500 and 1000 ms after the step ended; a wait of exactly 1000 ms is
        // not yet over.
        clock.advance(500);
        scheduler.IdleTimerTimer();
    }
    EXPECT_EQ(head->runs, 0);
    EXPECT_EQ(other->runs, 0);
    clock.advance(1);  // now more than a second since it ended
    scheduler.IdleTimerTimer();
    EXPECT_EQ(head->runs, 1);
    // The head went to the end of the queue when it ran, so this tick finds the other task in
    // front.
    scheduler.IdleTimerTimer();
    EXPECT_EQ(other->runs, 1);
}

TEST_F(IdleSchedulerTest, ATaskThatNeverRanRunsAtOnceEvenAfterLongUptime)
{
    // Past 2^31 ms of uptime "now - 0" is negative as a signed number.
    clock.set(0x90000000u);
    // Class 0 makes the elapsed time matter: even a step of zero length waits a second there. The
    // fresh task has both ticks at 0, so a signed comparison would see a negative time and keep it
    // waiting.
    auto online = task(0);
    scheduler.AddIdleTask(online.get());
    scheduler.IdleTimerTimer();
    EXPECT_EQ(online->runs, 1);
}

TEST_F(IdleSchedulerTest, NothingRunsWhileInputIsWaiting)
{
    // Class 5 runs whatever its last step took, so only the input flag can hold it back here.
    auto t = task(5);
    scheduler.AddIdleTask(t.get());
    inputWaiting = true;
    for (int i = 0; i < 3; ++i) scheduler.IdleTimerTimer();
    EXPECT_EQ(t->runs, 0);
    inputWaiting = false;
    scheduler.IdleTimerTimer();
    EXPECT_EQ(t->runs, 1);
}

TEST_F(IdleSchedulerTest, ByDefaultInputSinceTheLastTickHoldsTheStepBack)
{
    TIdleScheduler watching;  // the platform's input watch
    auto t = task(5);
    watching.AddIdleTask(t.get());
    QWidget window;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // sendEvent delivers at once, so the key press has been seen before the tick that follows.
    QCoreApplication::sendEvent(&window, &key);
    watching.IdleTimerTimer();
    EXPECT_EQ(t->runs, 0);
    watching.IdleTimerTimer();  // quiet since the last tick
    EXPECT_EQ(t->runs, 1);
}

TEST_F(IdleSchedulerTest, TimerRunsExactlyWhileTheQueueHoldsTasks)
{
    EXPECT_EQ(scheduler.Queue(), nullptr);
    EXPECT_FALSE(scheduler.IsTimerEnabled());
    auto a = task(3), b = task(3), stranger = task(3);
    // The queue does not exist yet, and removing must cope with that.
    scheduler.RemoveIdleTask(a.get());  // before the first add: nothing
    scheduler.AddIdleTask(a.get());
    ASSERT_NE(scheduler.Timer(), nullptr);
    EXPECT_EQ(scheduler.Timer()->interval(), 500);
    EXPECT_TRUE(scheduler.IsTimerEnabled());
    scheduler.AddIdleTask(b.get());
    scheduler.RemoveIdleTask(stranger.get());  // not queued: nothing
    EXPECT_EQ(queue().size(), 2);
    scheduler.RemoveIdleTask(a.get());
    EXPECT_TRUE(scheduler.IsTimerEnabled());
    // Taking out the last task stops the timer; the next add has to start it again.
    scheduler.RemoveIdleTask(b.get());
    EXPECT_FALSE(scheduler.IsTimerEnabled());
    scheduler.AddIdleTask(a.get());
    EXPECT_TRUE(scheduler.IsTimerEnabled());
}

TEST_F(IdleSchedulerTest, TheTimersTickRunsAStep)
{
    auto t = task(5);
    scheduler.AddIdleTask(t.get());
    // Emits the timer's signal by name with a direct call, so the connected tick runs here without
    // an event loop or a wait of 500 ms.
    ASSERT_TRUE(QMetaObject::invokeMethod(scheduler.Timer(), "timeout", Qt::DirectConnection));
    EXPECT_EQ(t->runs, 1);
}

TEST_F(IdleSchedulerTest, AFinishedTaskIsDroppedAndTheTimerStops)
{
    // Quick class: back to the queue before its step, dropped on its next turn
    // with one more step.
    auto quick = task(5);
    quick->onExecute = [&] { quick->finished = true; };
    scheduler.AddIdleTask(quick.get());
    scheduler.IdleTimerTimer();
    EXPECT_EQ(queue(), QList<IInterface*>{id(quick)});
    scheduler.IdleTimerTimer();
    EXPECT_EQ(quick->runs, 2);
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_FALSE(scheduler.IsTimerEnabled());

    // Slow class: the step first, then dropped at once.
    auto slow = task(3);
    // A step of 20 s needs a back-off of more than 300 s; 400 s have passed, so the task runs
    // first and is queued afterwards.
    slow->end = clock.now() - 400000;
    slow->start = slow->end - 20000;
    slow->onExecute = [&] { slow->finished = true; };
    scheduler.AddIdleTask(slow.get());
    scheduler.IdleTimerTimer();
    EXPECT_EQ(slow->runs, 1);
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_FALSE(scheduler.IsTimerEnabled());
}

TEST_F(IdleSchedulerTest, TwiceAddedIsServedTwicePerRound)
{
    auto a = task(5), b = task(5);
    scheduler.AddIdleTask(a.get());
    scheduler.AddIdleTask(b.get());
    scheduler.AddIdleTask(a.get());
    // The queue is a, b, a, and three ticks serve each entry once.
    for (int i = 0; i < 3; ++i) scheduler.IdleTimerTimer();
    EXPECT_EQ(a->runs, 2);
    EXPECT_EQ(b->runs, 1);
}

TEST_F(IdleSchedulerTest, AnEntryThatIsNoIdleTaskIsRemoved)
{
    auto a = task(5);
    scheduler.AddIdleTask(a.get());
    // An interface list is no idle task. It is put straight into the queue, ahead of the real one,
    // to be met by the next tick.
    scheduler.Queue()->Insert(0, NewInterfaceList().get());
    scheduler.IdleTimerTimer();
    EXPECT_EQ(queue(), QList<IInterface*>{id(a)});
    // Dropping the foreign entry used up the tick, so the real task has to wait for the next one.
    EXPECT_EQ(a->runs, 0);
}

TEST_F(IdleSchedulerTest, ATaskRemovedDuringItsOwnStepStaysRemoved)
{
    auto slow = task(3);
    slow->end = clock.now() - 400000;
    slow->start = slow->end - 20000;  // runs before it is requeued
    // The task is out of the queue at this moment, so there is no entry to delete; the scheduler
    // must still remember the removal and not queue the task again when the step returns.
    slow->onExecute = [&] { scheduler.RemoveIdleTask(slow.get()); };
    auto other = task(3);
    scheduler.AddIdleTask(slow.get());
    scheduler.AddIdleTask(other.get());
    scheduler.IdleTimerTimer();
    EXPECT_EQ(queue(), QList<IInterface*>{id(other)});
}

TEST_F(IdleSchedulerTest, AStepThatPumpsEventsStartsNoOtherStep)
{
    auto first = task(5), second = task(5);
    // Calls the tick from inside a step, as a timer would if the step pumped events. The first
    // task is already back at the end, so without a guard the nested tick would run the second
    // one.
    first->onExecute = [&] { scheduler.IdleTimerTimer(); };
    scheduler.AddIdleTask(first.get());
    scheduler.AddIdleTask(second.get());
    scheduler.IdleTimerTimer();
    EXPECT_EQ(first->runs, 1);
    EXPECT_EQ(second->runs, 0);
}

// Global because the recorder is a plain function and cannot capture anything from the test.
QStringList g_diagnostics;
void recordDiagnostic(const QString& caption, const QString& text) { g_diagnostics << caption + ":" + text; }

TEST_F(IdleSchedulerTest, AStepThatThrowsEndsItsTaskInsteadOfReachingTheEventLoop)
{
    g_diagnostics.clear();
    plat::setDiagnosticSink(&recordDiagnostic);
    // Covers both orders: class 5 is already back in the queue when its step throws and has to be
    // taken out, while class 3 is out and must not be put back.
    for (uint8_t cls : {uint8_t(5), uint8_t(3)}) {
        auto bad = task(cls);
        if (cls == 3) {  // the run-first order
            bad->end = clock.now() - 400000;
            bad->start = bad->end - 20000;
        }
        bad->onExecute = [] { throw Exception("连接失败"); };
        scheduler.AddIdleTask(bad.get());
        EXPECT_NO_THROW(scheduler.IdleTimerTimer());
        EXPECT_TRUE(queue().isEmpty());
        EXPECT_FALSE(scheduler.IsTimerEnabled());
    }
    // Taken out before the check, so later diagnostics no longer end up in this list.
    plat::setDiagnosticSink(nullptr);
    EXPECT_EQ(g_diagnostics, QStringList({"err:连接失败", "err:连接失败"}));
}

// --- TIdleAdviseSink ---------------------------------------------------------

class Controller : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(Controller)
    TGUID GetID() override { return TGUID(); }
    // The controller owns its task through a raw pointer, so the task must not be deleted by
    // anyone else and is gone once the last reference to the controller is.
    ~Controller() override { delete sink; }
    TIdleAdviseSink* sink = nullptr;
};

class CountingTask : public TIdleAdviseSink {
public:
    ZELVO_CLASS(CountingTask)
    CountingTask(IInterface* controller, plat::ManualClock& clock) : TIdleAdviseSink(controller), m_clock(clock) {}
    // Returns the state for the next step: 0 becomes 1, 1 becomes 2, and from 2 on, or below 0,
    // the answer is -1, which marks the task as finished.
    int32_t DoStep(int32_t state) override
    {
        // Moves the clock during the step, so the start and end ticks recorded around it differ by
        // this amount.
        m_clock.advance(stepMs);
        return (state < 0 || state >= 2) ? -1 : state + 1;
    }
    uint32_t stepMs = 300;

private:
    plat::ManualClock& m_clock;
};

TEST_F(IdleSchedulerTest, AnIdleTaskRecordsItsStepAndKeepsItsControllerWhileQueued)
{
    ComPtr<Controller> owner(new Controller);
    auto* t = new CountingTask(static_cast<IUniqueObject*>(owner.get()), clock);
    owner->sink = t;
    EXPECT_EQ(t->GetPriorityClass(), 3);
    EXPECT_EQ(t->GetCaption(), QString());
    // Both ticks at 0 mean a last step of no length, so the first tick below may run the task at
    // once.
    EXPECT_EQ(t->GetStartTick(), 0u);
    EXPECT_EQ(t->GetEndTick(), 0u);

    const int before = owner->RefCount();
    scheduler.AddIdleTask(t);
    EXPECT_EQ(owner->RefCount(), before + 1);  // the queue holds the controller

    const uint32_t began = clock.now();
    scheduler.IdleTimerTimer();
    EXPECT_EQ(t->GetStartTick(), began);
    EXPECT_EQ(t->GetEndTick(), began + 300);
    EXPECT_EQ(t->State(), 1);

    // d = 300 ms: the next step only after 3 s.
    clock.advance(3000);
    scheduler.IdleTimerTimer();
    EXPECT_EQ(t->State(), 1);
    clock.advance(1);
    scheduler.IdleTimerTimer();
    EXPECT_EQ(t->State(), 2);
    clock.advance(3001);
    scheduler.IdleTimerTimer();
    // The third step started from state 2 and returned -1.
    EXPECT_TRUE(t->IsFinished());
    // Finished under the requeue-first order: dropped at its next turn.
    clock.advance(3001);
    scheduler.IdleTimerTimer();
    EXPECT_TRUE(queue().isEmpty());
    // Leaving the queue gives back the reference it held on the controller; otherwise controller
    // and task would stay alive for good.
    EXPECT_EQ(owner->RefCount(), before);
}

}  // namespace

namespace {

TEST(SaveAbleIdleTask, WalksThePendingSaveListThenIdles)
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
    // The entries only need to be there: the test follows the walk along the list, and an entry
    // with nothing to save is passed over like any other.
    list->Add(NewInterfaceList().get());
    list->Add(NewInterfaceList().get());
    auto* task = new TSaveAble_IdleAdviseSink_AD(list.get());
    // Deletes the task at the end of the test, also on an early exit. Being declared after the
    // list, it does so while the list still exists.
    struct Free {
        TSaveAble_IdleAdviseSink_AD* t;
        ~Free() { delete t; }
    } free{task};

    EXPECT_EQ(task->GetPriorityClass(), 5);
    EXPECT_EQ(task->GetCaption(), QString("正在保存数据"));
    task->Execute();
    // The state is the index of the next entry. With two entries, states 0 and 1 run at the urgent
    // class 5; state 2 equals the count and drops to class 3 with no caption.
    EXPECT_EQ(task->State(), 1);
    EXPECT_EQ(task->GetPriorityClass(), 5);
    task->Execute();
    EXPECT_EQ(task->State(), 2);  // past the end
    EXPECT_EQ(task->GetPriorityClass(), 3);
    EXPECT_EQ(task->GetCaption(), QString());
    task->Execute();
    EXPECT_EQ(task->State(), 2);  // idles: the state stays
    // A task at the end of its list does not count as finished, so a scheduler would keep it
    // queued.
    EXPECT_FALSE(task->IsFinished());

    // One entry: it is walked at the default class.
    list->Delete(1);
    list->Delete(0);
    list->Add(NewInterfaceList().get());
    auto* single = new TSaveAble_IdleAdviseSink_AD(list.get());
    Free freeSingle{single};
    EXPECT_EQ(single->GetPriorityClass(), 3);
    EXPECT_EQ(single->GetCaption(), QString("正在保存数据"));
}

}  // namespace

}  // namespace IdleSchedulerTestFile
