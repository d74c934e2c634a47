#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include "platform/PaintThreads.h"

namespace PaintThreadsTestFile {

namespace {

// The process's threads by their IDs: a thread of another test that ends
// meanwhile does not hide one made here, as a count would.
QSet<QString> threadsOfTheProcess()
{
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// A new pool has no thread: made ahead, it has as many as it may have, idle
// once made.
TEST(PaintThreads, APoolMakesAllItsThreadsAhead)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    pool.setExpiryTimeout(-1);  // made threads stay until they are counted
    const QSet<QString> before = threadsOfTheProcess();
    plat::MakePaintThreadsAhead(&pool);
    // The tasks end once they have met; their threads stay for the paints
    // (the pool's waitForDone would end them).
    QDeadlineTimer limit(10000);
    while (pool.activeThreadCount() > 0 && !limit.hasExpired()) QThread::msleep(1);
    EXPECT_EQ(pool.activeThreadCount(), 0) << "the tasks that make the threads did not end";
    EXPECT_GE((threadsOfTheProcess() - before).size(), 4);
}

// A pool thread busy with a task that waits for another of the pool's tasks
// (as a paint waits for its parts): the threads made ahead do not hold the
// pool until that task can never run.
TEST(PaintThreads, ABusyPoolIsNotHeld)
{
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    QSemaphore running, go, partDone, waitedForPart;
    pool.start([&] {
        running.release();
        // The part is asked for once the threads are being made ahead.
        go.tryAcquire(1, 10000);
        pool.start([&] { partDone.release(); });
        if (partDone.tryAcquire(1, 10000)) waitedForPart.release();
    });
    ASSERT_TRUE(running.tryAcquire(1, 10000));
    plat::MakePaintThreadsAhead(&pool);
    go.release();
    EXPECT_TRUE(waitedForPart.tryAcquire(1, 10000)) << "the busy task's part never ran";
    EXPECT_TRUE(pool.waitForDone(10000));
}

}  // namespace

}  // namespace PaintThreadsTestFile
