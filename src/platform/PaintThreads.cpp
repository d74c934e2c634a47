#include "platform/PaintThreads.h"

#include <atomic>
#include <memory>

#include <QApplication>
#include <QEvent>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

namespace plat {

void MakePaintThreadsAhead(QThreadPool* pool)
{
    if (!pool) pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    if (threads < 2) return;
    // Each task holds its thread until all have one, so that the pool makes
    // as many threads as it may have rather than run the tasks one after
    // another on the first.
    struct Meeting {
        std::atomic<int> arrived{0};
        QSemaphore allThere;
    };
    auto meeting = std::make_shared<Meeting>();
    for (int i = 0; i < threads; ++i)
        pool->start([meeting, threads] {
            if (meeting->arrived.fetch_add(1) + 1 == threads) meeting->allThere.release(threads - 1);
            else meeting->allThere.tryAcquire(1, 100);
        });
}

namespace {

// Watches the application's events for the next paint; once the pass it
// belongs to is over (the call is queued behind it), makes the threads.
class AfterNextPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                MakePaintThreadsAhead();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

}  // namespace

void MakePaintThreadsAfterNextPaint()
{
    if (!qApp) return;
    auto* watch = new AfterNextPaint;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
}

}  // namespace plat
