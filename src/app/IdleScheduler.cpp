#include "app/IdleScheduler.h"

#include <exception>

#include <QTimer>

#include "core/Clock.h"
#include "core/Errors.h"
#include "platform/EventPump.h"

void TIdleAdviseSink::Execute()
{
    m_startTick = GetTickCount();
    m_state = DoStep(m_state);
    m_endTick = GetTickCount();
}

namespace {

enum class Turn {
    RunThenRequeue,  // order A: step first, then back to the end (or dropped)
    RequeueThenRun,  // order B: back to the end (or dropped) first, then step
    ToEnd,           // not now: to the end of the queue without a step
    Wait,            // not now: stays at the head, blocking the others
};

// The class table. d: how long the last step took; t: how long ago it ended.
// Slow steps are spaced out (a minute after one over a second, five minutes
// after one over ten seconds) and let the others go first meanwhile; quick
// ones keep the head for their short wait.
Turn decide(int priorityClass, uint32_t d, int32_t t, bool neverRan)
{
    // A task that never ran runs on its first turn. (Its end tick is 0, and
    // "now - 0" read as signed is negative once the machine has been up for
    // 24.8 days: without this a fresh class-0 task would then hold the head
    // for weeks.)
    auto waitedMoreThan = [&](int64_t ms) { return neverRan || int64_t(t) > ms; };
    if (priorityClass >= 4 && priorityClass <= 6) return Turn::RequeueThenRun;
    // Classes 0 to 3 (and, as the base class's default, any class outside 0-6).
    if (d > 10000) return waitedMoreThan(300000) ? Turn::RunThenRequeue : Turn::ToEnd;
    if (d > 1000) return waitedMoreThan(60000) ? Turn::RunThenRequeue : Turn::ToEnd;
    if (priorityClass == 0) return waitedMoreThan(1000) ? Turn::RequeueThenRun : Turn::Wait;
    if (d > 100) return waitedMoreThan(10 * int64_t(d)) ? Turn::RequeueThenRun : Turn::Wait;
    return Turn::RequeueThenRun;
}

}  // namespace

TIdleScheduler::TIdleScheduler(InputQuery inputWaiting) : m_inputWaiting(std::move(inputWaiting))
{
    if (!m_inputWaiting) {
        auto activity = std::make_shared<plat::InputActivity>();
        m_inputWaiting = [activity] { return activity->arrivedSinceLastLook(); };
    }
}

TIdleScheduler::~TIdleScheduler() { Clear(); }

void TIdleScheduler::AddIdleTask(IIdleAdviseSink* task)
{
    if (!task) return;
    if (!m_queue) {
        m_queue = NewInterfaceList();
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(kInterval);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { IdleTimerTimer(); });
    }
    m_queue->Add(task);
    setTimerEnabled(true);
}

void TIdleScheduler::RemoveIdleTask(IIdleAdviseSink* task)
{
    if (!m_queue || !task) return;
    if (m_running && SameObject(m_running, task) && m_queue->IndexOf(task) < 0) m_runningRemoved = true;
    m_queue->Remove(task);
    if (m_queue->Count() == 0) setTimerEnabled(false);
}

void TIdleScheduler::Clear()
{
    if (m_timer) m_timer->stop();
    if (m_queue) m_queue->Clear();
}

bool TIdleScheduler::IsTimerEnabled() const { return m_timer && m_timer->isActive(); }

void TIdleScheduler::setTimerEnabled(bool on)
{
    if (!m_timer) return;
    if (on && !m_timer->isActive()) m_timer->start();
    if (!on) m_timer->stop();
}

void TIdleScheduler::requeue(IIdleAdviseSink* task)
{
    if (m_runningRemoved) return;
    if (!task->IsFinished()) {
        m_queue->Add(task);
        return;
    }
    if (m_queue->Count() == 0) setTimerEnabled(false);
}

bool TIdleScheduler::execute(IIdleAdviseSink* task)
{
    try {
        task->Execute();
        return true;
    } catch (const Exception& e) {
        plat::reportDiagnostic(QStringLiteral("err"), e.message());
    } catch (const std::exception& e) {
        plat::reportDiagnostic(QStringLiteral("err"), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TIdleScheduler::IdleTimerTimer()
{
    // A step that pumps events (a message box, a progress window) lets the
    // timer fire inside it; one step at a time.
    if (m_inTick) return;
    if (!m_queue || m_queue->Count() == 0) return;
    if (m_inputWaiting()) return;

    m_inTick = true;
    struct Leave {
        TIdleScheduler* s;
        ~Leave() { s->m_inTick = false; s->m_running = nullptr; s->m_runningRemoved = false; }
    } leave{this};

    ComPtr<IInterface> head = m_queue->First();
    ComPtr<IIdleAdviseSink> task = query<IIdleAdviseSink>(head);
    if (!task) {
        m_queue->Delete(0);
        if (m_queue->Count() == 0) setTimerEnabled(false);
        return;
    }

    const uint32_t start = task->GetStartTick();
    const uint32_t end = task->GetEndTick();
    const Turn turn = decide(task->GetPriorityClass(), end - start, int32_t(GetTickCount() - end),
                             start == 0 && end == 0);
    switch (turn) {
    case Turn::Wait:
        return;
    case Turn::ToEnd:
        m_queue->Delete(0);
        m_queue->Add(task.get());
        return;
    case Turn::RunThenRequeue:
        m_queue->Delete(0);
        m_running = head.get();
        if (execute(task.get())) requeue(task.get());
        else if (m_queue->Count() == 0) setTimerEnabled(false);
        return;
    case Turn::RequeueThenRun:
        m_queue->Delete(0);
        requeue(task.get());
        if (!execute(task.get())) RemoveIdleTask(task.get());
        return;
    }
}
