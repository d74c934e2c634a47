/*
 * Checks that a guard disables the visible, enabled windows other than the one it is given, and
 * enables just those again on destruction or restore. Each test creates its windows before the
 * guard, so the guard is destroyed first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <QWidget>

#include "platform/WindowDisabler.h"

namespace WindowDisablerTestFile {

namespace {

struct Windows {
    Windows()
    {
        for (auto* w : {&main, &other, &keep, &alreadyOff}) w->show();
        alreadyOff.setEnabled(false);
    }
    QWidget main, other, keep, alreadyOff, hidden;
};

TEST(WindowDisabler, DisablesOtherWindowsAndGivesThemBack)
{
    Windows w;
    {
        plat::WindowDisabler guard(&w.keep);
        EXPECT_FALSE(w.main.isEnabled());
        EXPECT_FALSE(w.other.isEnabled());
        EXPECT_TRUE(w.keep.isEnabled());
        EXPECT_TRUE(w.hidden.isEnabled());
        // Counts main and other: keep is the exception, alreadyOff was off beforehand and hidden
        // was never shown.
        EXPECT_EQ(guard.disabled().size(), 2);
    }
    EXPECT_TRUE(w.main.isEnabled());
    EXPECT_TRUE(w.other.isEnabled());
    // Disabled by someone else before: stays theirs.
    EXPECT_FALSE(w.alreadyOff.isEnabled());
}

TEST(WindowDisabler, WorkThatThrowsStillGivesTheWindowsBack)
{
    Windows w;
    try {
        plat::WindowDisabler guard(&w.keep);
        // Unwinding destroys the guard before the handler runs, so the checks below see its
        // destructor's work.
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(w.main.isEnabled());
    EXPECT_TRUE(w.other.isEnabled());
}

TEST(WindowDisabler, AWindowClosedMeanwhileIsSkipped)
{
    Windows w;
    auto extra = std::make_unique<QWidget>();
    extra->show();
    plat::WindowDisabler guard(&w.keep);
    // Deletes a window the guard disabled, so restore has to pass over it and still reach main.
    extra.reset();
    guard.restore();
    EXPECT_TRUE(w.main.isEnabled());
    guard.restore();  // a second restore has nothing left to do
    EXPECT_TRUE(guard.disabled().isEmpty());
}

}  // namespace

}  // namespace WindowDisablerTestFile
