/*
 * Checks two progress reporters that take the same calls: BeginTask opens a task, possibly inside
 * another, SetProgress, Step and StepText report on it, and EndTask closes it.
 * TProgressTaskCallback shows a window with the caption path, a time estimate and a stop button;
 * TCtrlPTaskCallback lays a bare bar over a host control. In both, the window or bar lives from
 * the first BeginTask to the last EndTask. Time comes from a ManualClock, so estimates and bar
 * steps can be checked to the millisecond.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "app/CtrlPTaskCallback.h"
#include "app/FmProgress.h"
#include "app/ProgressTaskCallback.h"
#include "core/Clock.h"

namespace ProgressTaskCallbackTestFile {

namespace {

class ProgressTest : public ::testing::Test {
protected:
    // Declared before cb, so the clock is in place when the callback is made and outlives it.
    plat::ManualClock clock{500'000};
    ComPtr<TProgressTaskCallback> cb{new TProgressTaskCallback};

    // These helpers go through Form(), which is null when no task is open, so they may only be
    // called between BeginTask and the last EndTask.
    QString info() const { return cb->Form()->Linfo->text(); }
    QString time() const { return cb->Form()->LTime->text(); }
    QProgressBar* bar() const { return cb->Form()->ProgressBar1; }
};

TEST_F(ProgressTest, NestedTasksShowTheirCaptionPath)
{
    cb->BeginTask("外");
    cb->BeginTask("内");
    cb->SetProgress(1, 10, "text");
    // The captions are joined from the outermost task inwards, and the text follows after a colon.
    EXPECT_EQ(info(), QString("外|内:text"));
    EXPECT_EQ(cb->GetCaptionPath(), QString("外|内"));
    cb->EndTask();
    cb->SetProgress(2, 10, "more");
    EXPECT_EQ(info(), QString("外:more"));
    cb->EndTask();
    EXPECT_EQ(cb->Form(), nullptr);
    EXPECT_EQ(cb->TaskCount(), 0);
}

TEST_F(ProgressTest, TheWindowAppearsAtTheFirstReportWithItsNamedControls)
{
    cb->BeginTask("连接");
    TFmProgress* form = cb->Form();
    ASSERT_NE(form, nullptr);
    // BeginTask makes the form but leaves it hidden; the first SetProgress shows it.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->size(), QSize(373, 120));
    EXPECT_EQ(form->LTime->text(), QString("时间："));
    EXPECT_EQ(form->Estop->text(), QString("中止(&T)"));
    for (const char* name : {"Linfo", "ProgressBar1", "LTime", "Estop"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
    cb->SetProgress(1, 100, "");
    EXPECT_TRUE(form->isVisible());
    cb->EndTask();
}

TEST_F(ProgressTest, OtherWindowsAreDisabledWhileATaskIsOpen)
{
    QWidget main;
    main.show();
    cb->BeginTask("a");
    cb->BeginTask("b");
    EXPECT_FALSE(main.isEnabled());
    cb->SetProgress(1, 2, "");
    // The progress window must be left out of the disabling, or its stop button could not be
    // clicked.
    EXPECT_TRUE(cb->Form()->isEnabled());
    cb->EndTask();
    // Ending the inner task must not release the windows; that waits for the outermost one.
    EXPECT_FALSE(main.isEnabled());
    cb->EndTask();
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(ProgressTest, WindowsComeBackWhenTheWorkThrows)
{
    QWidget main;
    main.show();
    // The loop's scope guard ends its task on the way out.
    try {
        TProgressTaskScope task(cb.get(), "读取");
        cb->SetProgress(1, 10, "");
        EXPECT_FALSE(main.isEnabled());
        throw std::runtime_error("read failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(cb->Form(), nullptr);

    // A caller that forgot its EndTask: the windows come back with the callback.
    try {
        // The local reference is the only one, so unwinding destroys the callback, and that has to
        // enable the windows again.
        ComPtr<IProgressTaskCallback> local(new TProgressTaskCallback);
        local->BeginTask("读取");
        EXPECT_FALSE(main.isEnabled());
        throw std::runtime_error("read failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(ProgressTest, StopHoldsUntilTheNextTaskBegins)
{
    EXPECT_FALSE(cb->IsStopped());  // no task open
    cb->BeginTask("外");
    cb->SetProgress(1, 10, "");
    cb->Form()->Estop->click();
    EXPECT_TRUE(cb->IsStopped());
    EXPECT_TRUE(cb->Form()->IsPaused());
    // Step does nothing within 50 ms of a report, so the clock moves on to make it really run;
    // neither it nor SetProgress may clear the stop.
    clock.advance(100);
    cb->Step("");
    cb->SetProgress(2, 10, "");
    EXPECT_TRUE(cb->IsStopped());
    // A new task starts unstopped, even an inner one, and the form's paused state is cleared along
    // with it.
    cb->BeginTask("内");
    EXPECT_FALSE(cb->IsStopped());
    EXPECT_FALSE(cb->Form()->IsPaused());
    cb->EndTask();
    cb->EndTask();
    EXPECT_FALSE(cb->IsStopped());
}

TEST_F(ProgressTest, NoEstimateInTheFirstSecondOfTheFirstFewPercent)
{
    cb->BeginTask("t");
    cb->SetProgress(1, 100, "");
    // A marker text: it tells a label that was emptied from one that was not touched.
    cb->Form()->LTime->setText("old");
    clock.advance(500);
    cb->SetProgress(3, 100, "");
    EXPECT_EQ(time(), QString());
    // A position of 0 leaves the label alone.
    cb->Form()->LTime->setText("old");
    cb->SetProgress(0, 100, "");
    EXPECT_EQ(time(), QString("old"));
    cb->EndTask();

    cb->BeginTask("t");
    // With the first second over, 3 percent is enough for an estimate: 2000 ms * 97 / 3 is about
    // 64,667 ms, shown as one minute.
    clock.advance(2000);
    cb->SetProgress(3, 100, "");  // about 65 s left
    EXPECT_EQ(time(), QString("估算剩余时间 1 分钟 "));
    cb->EndTask();
}

TEST_F(ProgressTest, AnEstimateIsMeasuredFromTheInnermostTask)
{
    cb->BeginTask("外");
    clock.advance(100000);
    cb->BeginTask("内");
    clock.advance(10000);
    cb->SetProgress(50, 100, "");
    // The inner task took 10,000 ms for half its work, so as much is left. Counted from the outer
    // task it would be 110,000 ms, which is over a minute.
    EXPECT_EQ(time(), QString("估算剩余时间 10秒 "));
    cb->EndTask();
    cb->EndTask();
}

TEST_F(ProgressTest, ASmallDropWithinTwoSecondsKeepsTheShownEstimate)
{
    cb->BeginTask("t");
    clock.advance(50000);
    cb->SetProgress(5000, 10000, "");  // 50,000 ms left
    EXPECT_EQ(time(), QString("估算剩余时间 50秒 "));
    clock.advance(1000);
    // 51,000 ms * 4925 / 5075 is about 49,493. The drop of 507 is below a sixtieth of 50,000,
    // about 833, so the label keeps its text and does not flicker.
    cb->SetProgress(5075, 10000, "");  // 49,493 ms: less than a sixtieth lower
    EXPECT_EQ(time(), QString("估算剩余时间 50秒 "));
    clock.advance(2500);
    cb->SetProgress(5184, 10000, "");  // 49,703 ms, but 50 s was shown 3.5 s ago
    EXPECT_EQ(time(), QString("估算剩余时间 49秒 "));
    cb->EndTask();

    cb->BeginTask("t");
    clock.advance(50000);
    cb->SetProgress(50, 100, "");  // 50,000
    clock.advance(1000);
    // 51,000 ms * 49 / 51 is 49,000; the drop of 1000 exceeds 833, so it shows although only a
    // second has passed.
    cb->SetProgress(51, 100, "");  // 49,000: a larger drop replaces it
    EXPECT_EQ(time(), QString("估算剩余时间 49秒 "));
    cb->EndTask();
}

TEST_F(ProgressTest, DurationTexts)
{
    // Parts are cut, not rounded: 59,999 ms is 59 seconds and 61,000 ms is one minute. Anything
    // below a second still reads as 1, and minutes are left out when they are zero.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "1 秒"},          {999, "1 秒"},         {59999, "59秒"},
        {61000, "1 分钟"},    {3599999, "59分钟"},   {3600000, "1 小时"},
        {5400000, "1 小时30分钟"}, {3660000, "1 小时 1分钟"}, {36000000, "10小时"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(TProgressTaskCallback::FormatDuration(ms), QString(text)) << ms;
}

TEST_F(ProgressTest, AMaximumBelowTwoGivesABarOfTenUnits)
{
    cb->BeginTask("t");
    cb->SetProgress(1, 1, "");
    // A maximum of 1 is replaced by 10 while the position stays as given; from 2 upwards the
    // maximum is used as it is.
    EXPECT_EQ(bar()->maximum(), 10);
    EXPECT_EQ(bar()->value(), 1);
    cb->SetProgress(30, 40, "");
    EXPECT_EQ(bar()->maximum(), 40);
    EXPECT_EQ(bar()->value(), 30);
    cb->EndTask();
}

TEST_F(ProgressTest, StepMovesOneUnitPer50msAndDoesNothingWithin50ms)
{
    cb->BeginTask("t");
    cb->SetProgress(8, 10, "start");
    // Exactly 50 ms still counts as too soon, so neither the text nor the bar changes.
    clock.advance(50);
    cb->Step("ignored");
    EXPECT_EQ(info(), QString("t:start"));
    EXPECT_EQ(bar()->value(), 8);
    clock.advance(100);  // 150 ms since the report: three units, wrapping
    cb->Step("step");
    EXPECT_EQ(info(), QString("t:step"));
    // 150 / 50 gives three units: 8 + 3 is 11, which wraps past 10 to 1. The ignored Step did not
    // restart the count, or there would be only two units.
    EXPECT_EQ(bar()->value(), 1);
    EXPECT_EQ(time(), QString());
    cb->EndTask();
}

TEST_F(ProgressTest, StepTextAlwaysShowsItsText)
{
    cb->BeginTask("t");
    cb->SetProgress(0, 100, "start");
    clock.advance(10);
    // Unlike Step, this shows its text even after 10 ms. The position passed, 99, does not move
    // the bar.
    cb->StepText(99, "a");
    EXPECT_EQ(info(), QString("t:a"));
    EXPECT_EQ(bar()->value(), 0);
    clock.advance(4100 - 10);  // 4100 ms since the report: counted modulo 4000
    cb->StepText(0, "b");
    EXPECT_EQ(info(), QString("t:b"));
    // 4100 modulo 4000 leaves 100 ms, which is two units. The time runs from SetProgress, not from
    // the StepText in between; 4090 would leave only one unit.
    EXPECT_EQ(bar()->value(), 2);
    cb->EndTask();
}

TEST_F(ProgressTest, AnUnpairedEndTaskIsHarmless)
{
    cb->EndTask();
    cb->BeginTask("t");
    cb->EndTask();
    cb->EndTask();
    EXPECT_EQ(cb->Form(), nullptr);
    // With no task open there is no form to write to, and the call must return 0 without making
    // one.
    EXPECT_EQ(cb->SetProgress(1, 2, "x"), 0);
    EXPECT_TRUE(cb->IsEnabled());
}

// --- the bar inside a control ---------------------------------------------

TEST(CtrlPTaskCallback, TheBarFillsTheHostFromFirstBeginToLastEnd)
{
    plat::ManualClock clock(1000);
    QWidget host;
    host.resize(200, 20);
    bool stop = false;
    int asked = 0;
    // The lambda refers to stop and asked, which are declared earlier and therefore outlive the
    // callback.
    ComPtr<TCtrlPTaskCallback> cb(new TCtrlPTaskCallback(&host, [&] {
        ++asked;
        return stop;
    }));
    EXPECT_EQ(cb->Bar(), nullptr);
    cb->BeginTask("a");
    cb->BeginTask("b");
    QProgressBar* bar = cb->Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &host);
    EXPECT_EQ(bar->geometry(), host.rect());
    EXPECT_EQ(cb->Captions(), QStringList({"a", "b"}));

    cb->SetProgress(1, 0, "not shown");
    // A maximum of 0 gives ten units here too, as in the window.
    EXPECT_EQ(bar->maximum(), 10);
    clock.advance(40);
    cb->Step("");
    // 40 ms is less than one unit, so the bar stays at the reported 1.
    EXPECT_EQ(bar->value(), 1);
    clock.advance(60);  // 100 ms: two units
    cb->StepText(0, "");
    // The 100 ms run from SetProgress, since the Step at 40 ms moved nothing: 1 + 2 is 3.
    EXPECT_EQ(bar->value(), 3);

    EXPECT_FALSE(cb->IsStopped());
    stop = true;
    EXPECT_TRUE(cb->IsStopped());
    // The host is asked anew on each IsStopped and the answer is not kept, so it can change at any
    // time.
    EXPECT_EQ(asked, 2);

    cb->EndTask();
    EXPECT_NE(cb->Bar(), nullptr);
    cb->EndTask();
    EXPECT_EQ(cb->Bar(), nullptr);
    cb->EndTask();  // unpaired: ignored
    EXPECT_EQ(cb->TaskCount(), 0);
}

}  // namespace

}  // namespace ProgressTaskCallbackTestFile
