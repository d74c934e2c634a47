#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/EventPump.h"

namespace EventPumpTestFile {

namespace {

void typeKey(QWidget& w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&w, &press);
}

TEST(EventPump, InputCountsOncePerLookAndPerConsumer)
{
    QWidget w;
    plat::InputActivity scheduler;
    plat::InputActivity loop;
    EXPECT_FALSE(scheduler.arrivedSinceLastLook());
    typeKey(w);
    EXPECT_TRUE(scheduler.arrivedSinceLastLook());
    EXPECT_FALSE(scheduler.arrivedSinceLastLook());
    // The other consumer's look did not use the input up.
    EXPECT_TRUE(loop.arrivedSinceLastLook());

    // Events that are not user input do not count.
    QEvent paint(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&w, &paint);
    EXPECT_FALSE(scheduler.arrivedSinceLastLook());
}

TEST(EventPump, PumpRunsPendingEventsButNotFromInsideItself)
{
    QObject ctx;
    bool bRan = false, bRanInsideA = true, aRan = false;
    QMetaObject::invokeMethod(&ctx, [&] {
        plat::processOneMessage();  // nested: must return without pumping
        bRanInsideA = bRan;
        aRan = true;
    }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&ctx, [&] { bRan = true; }, Qt::QueuedConnection);
    plat::processOneMessage();
    EXPECT_TRUE(aRan);
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(bRanInsideA);
}

}  // namespace

}  // namespace EventPumpTestFile
