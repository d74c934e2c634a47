#include <gtest/gtest.h>

#include <stdexcept>

#include "core/Clock.h"
#include "core/SmartBuff.h"

namespace SmartBuffTestFile {

namespace {
struct Owner {
    TSmartBuff* buff = nullptr;
    int calls = 0, otherCalls = 0;
    bool fail = false;
    int Value() { ++calls; if (fail) throw std::runtime_error("boom"); return 40 + calls; }
    int Other() { ++otherCalls; return 7; }
    // Asks the same cache for another key while computing its own value.
    int Nested() { return buff->GetInteger(&Owner::Other, this) * 10; }
    void Text(QString& s) { ++calls; s = QStringLiteral("t%1").arg(calls); }
    bool Flag() { ++calls; return calls % 2 == 1; }
};
}  // namespace

TEST(SmartBuff, PlainRequestsComputeOncePerMethodAndObject)
{
    TSmartBuff b;
    Owner a, c;
    EXPECT_EQ(b.GetInteger(&Owner::Value, &a), 41);
    EXPECT_EQ(b.GetInteger(&Owner::Value, &a), 41);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.GetInteger(&Owner::Value, &c), 41);  // same method, other object: own entry
    EXPECT_EQ(b.GetInteger(&Owner::Other, &a), 7);    // other method, same object: own entry
    EXPECT_EQ(b.EntryCount(), 3);

    b.Remove(&Owner::Value, &a);
    EXPECT_FALSE(b.Contains(TSmartKey::of(&Owner::Value, &a)));
    EXPECT_EQ(b.GetInteger(&Owner::Value, &a), 42);
    EXPECT_EQ(b.EntryCount(), 4);  // the disabled entry stays in the list
    b.Clear();
    EXPECT_EQ(b.EntryCount(), 0);
}

TEST(SmartBuff, NestedRequestsKeepEachValueInItsOwnEntry)
{
    TSmartBuff b;
    Owner a;
    a.buff = &b;
    EXPECT_EQ(b.GetInteger(&Owner::Nested, &a), 70);
    EXPECT_EQ(b.GetInteger(&Owner::Nested, &a), 70);
    EXPECT_EQ(b.GetInteger(&Owner::Other, &a), 7);
    EXPECT_EQ(a.otherCalls, 1);
    EXPECT_EQ(b.EntryCount(), 2);
}

TEST(SmartBuff, AgedRequestsRecomputeOnlyPastTheMaximumAge)
{
    struct Case {
        uint32_t start;
        uint32_t step;
        bool recomputed;
    };
    // The last two start just below the 32-bit wrap of the tick counter.
    const Case cases[] = {
        {1000, 5000, false}, {1000, 5001, true}, {0xFFFFF000u, 5000, false}, {0xFFFFF000u, 5001, true},
    };
    for (const Case& k : cases) {
        plat::ManualClock clock(k.start);
        TSmartBuff b;
        Owner a;
        const QString first = b.GetStringMaxAge(5000, &Owner::Text, &a);
        clock.advance(k.step);
        const QString second = b.GetStringMaxAge(5000, &Owner::Text, &a);
        EXPECT_EQ(first != second, k.recomputed) << k.start << "+" << k.step;
        EXPECT_EQ(a.calls, k.recomputed ? 2 : 1);
        // The plain form never recomputes, whatever the age.
        clock.advance(100000);
        EXPECT_EQ(b.GetString(&Owner::Text, &a), second);
    }
}

TEST(SmartBuff, RunCallsOnceAndRunMaxAgeAgainWhenOld)
{
    plat::ManualClock clock;
    TSmartBuff b;
    struct P {
        int n = 0;
        void Go() { ++n; }
    } p;
    b.Run(&P::Go, &p);
    b.Run(&P::Go, &p);
    EXPECT_EQ(p.n, 1);
    b.RunMaxAge(300000, &P::Go, &p);  // the key is the same: nothing to do yet
    EXPECT_EQ(p.n, 1);
    clock.advance(300001);
    b.RunMaxAge(300000, &P::Go, &p);
    EXPECT_EQ(p.n, 2);
}

TEST(SmartBuff, FailedComputationIsNotKept)
{
    TSmartBuff b;
    Owner a;
    a.fail = true;
    EXPECT_THROW(b.GetInteger(&Owner::Value, &a), std::runtime_error);
    a.fail = false;
    // The next request computes again instead of returning an empty value.
    EXPECT_EQ(b.GetInteger(&Owner::Value, &a), 42);
    EXPECT_EQ(b.GetInteger(&Owner::Value, &a), 42);
}

}  // namespace SmartBuffTestFile
