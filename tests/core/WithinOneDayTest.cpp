// The tests' step that compares dates read at different moments on the real
// clocks: run again where a midnight fell during it, and no failure of a
// round within one day is lost.

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/DateTime.h"
#include "support/OneDay.h"

namespace WithinOneDayTestFile {

namespace {

struct Round {
    bool turnsTheDay;  // the clock passes midnight during the round
    bool fails;
};

struct Case {
    const char* name;
    QList<Round> rounds;
    int run;                // rounds the step ran
    QStringList reported;   // the failures the test sees
};

}  // namespace

TEST(WithinOneDay, AStepAcrossAMidnightRunsAgainAndTheFailuresOfItsDayCount)
{
    const Case cases[] = {
        {"a day's round that passes", {{false, false}}, 1, {}},
        {"a day's round that fails", {{false, true}}, 1, {QStringLiteral("round 1")}},
        {"across midnight, then a day's round that passes", {{true, true}, {false, false}}, 2, {}},
        {"across midnight, then a day's round that fails", {{true, true}, {false, true}}, 2, {QStringLiteral("round 2")}},
        // Not within a run's seconds; the second round is the last all the same.
        {"across two midnights", {{true, false}, {true, true}}, 2, {QStringLiteral("round 2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDateTime clock = EncodeDateTime(2026, 12, 31, 23, 59, 59, 999);
        plat::setNowSource([&] { return clock; });
        int run = 0;
        ::testing::TestPartResultArray seen;
        {
            const ::testing::ScopedFakeTestPartResultReporter held(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &seen);
            testsupport::withinOneDay([&] {
                const Round r = c.rounds.value(run++, Round{false, false});
                if (r.turnsTheDay) clock = IncDay(clock, 1);
                if (r.fails) ADD_FAILURE() << "round " << run;
            });
        }
        plat::setNowSource({});
        EXPECT_EQ(run, c.run);
        QStringList reported;
        for (int i = 0; i < seen.size(); ++i) {
            // The failure's own text, without the trace that follows it.
            const QString message = QString::fromUtf8(seen.GetTestPartResult(i).message());
            reported << QRegularExpression(QStringLiteral("round \\d")).match(message).captured();
        }
        EXPECT_EQ(reported, c.reported);
    }
}

}  // namespace WithinOneDayTestFile
