#pragma once

// Background work in small steps while the user is idle: the idle task base
// and the program's scheduler (a 500 ms timer over a queue of tasks).

#include <cstdint>
#include <functional>
#include <memory>

#include "interfaces/AppInterfaces.h"
#include "core/InterfaceList.h"

class QTimer;

// The base of every idle task. Counted through the object it works for (its
// controller), so a queued task keeps that object alive until it is removed;
// it answers IIdleAdviseSink itself, so the scheduler finds it in its queue.
// Whoever makes it (usually the controller) deletes it, after taking it out
// of the queue.
class TIdleAdviseSink : public Implements<TContainedObject, IIdleAdviseSink> {
public:
    explicit TIdleAdviseSink(IInterface* controller) : Implements(controller) {}

    // One step: start tick, state := DoStep(state), end tick.
    void Execute() override;
    QString GetCaption() override { return QString(); }
    uint32_t GetStartTick() override { return m_startTick; }
    uint32_t GetEndTick() override { return m_endTick; }
    uint8_t GetPriorityClass() override { return 3; }
    bool IsFinished() override { return m_state < 0; }

    int32_t State() const { return m_state; }

protected:
    // The step itself; answers the next state, negative (-1) to end the task.
    virtual int32_t DoStep(int32_t state) = 0;

private:
    int32_t m_state = 0;
    uint32_t m_startTick = 0;
    uint32_t m_endTick = 0;
};

// The program's idle scheduler. On every 500 ms tick that finds no user input
// waiting it considers the head task only: its priority class and the length
// of its last step decide whether it runs now or waits, and whether it goes
// to the end of the queue before or after its step (see IdleTimerTimer).
// Queue and timer are made by the first AddIdleTask.
class TIdleScheduler {
public:
    static constexpr int kInterval = 500;

    // inputWaiting answers whether user input is waiting; by default the
    // platform's input watch (input arrived since the previous tick).
    using InputQuery = std::function<bool()>;
    explicit TIdleScheduler(InputQuery inputWaiting = {});
    ~TIdleScheduler();
    TIdleScheduler(const TIdleScheduler&) = delete;
    TIdleScheduler& operator=(const TIdleScheduler&) = delete;

    // Appends the task (twice added, twice served per round) and starts the timer.
    void AddIdleTask(IIdleAdviseSink* task);
    // Takes the task's first occurrence out; the timer stops with the last one.
    void RemoveIdleTask(IIdleAdviseSink* task);
    // One timer tick: at most one step of one task.
    void IdleTimerTimer();
    // Lets every queued task go (and with it its controller) and stops the
    // timer: the program object calls it when it is being torn down, since
    // its own tasks hold it.
    void Clear();

    bool IsTimerEnabled() const;
    // The queue, head first; null before the first AddIdleTask.
    ComPtr<IInterfaceList> Queue() const { return m_queue; }
    // The underlying timer (tests check it runs); null before the first AddIdleTask.
    QTimer* Timer() const { return m_timer.get(); }

private:
    void setTimerEnabled(bool on);
    // Puts a task that is not finished back at the end; a finished one is
    // dropped (the timer stops when the queue is then empty).
    void requeue(IIdleAdviseSink* task);
    // Runs a step; a step that throws ends its task (reported once) instead
    // of crossing into the event loop.
    bool execute(IIdleAdviseSink* task);

    InputQuery m_inputWaiting;
    ComPtr<IInterfaceList> m_queue;
    std::unique_ptr<QTimer> m_timer;
    bool m_inTick = false;
    // The task whose step is running, taken out of the queue for it; when it
    // is removed meanwhile (its book logged out from inside the step) it must
    // not be put back afterwards.
    IInterface* m_running = nullptr;
    bool m_runningRemoved = false;
};
