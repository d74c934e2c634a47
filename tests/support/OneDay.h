#pragma once

// A step of a test that compares dates the program read at different moments
// (a session's business date set at its log-in, today's date read after it,
// rows the server stamps in between) on the real clocks, where a test cannot
// stop them: the server's clock and the machine's are what it looks at. A
// midnight that falls during the step makes the two reads differ by a day
// rightly, so the step is run again: its failures of that round are dropped,
// those of the round within one day are the test's. A step takes seconds,
// never a day, so the second round always falls within one.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/DateTime.h"

namespace testsupport {

template <class Step>
void withinOneDay(const Step& step)
{
    for (int round = 0;; ++round) {
        const TDateTime day = Date();
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter held(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            step();
        }
        if (round == 0 && Date() != day) continue;
        for (int i = 0; i < results.size(); ++i) {
            const ::testing::TestPartResult& r = results.GetTestPartResult(i);
            ::testing::internal::AssertHelper(r.type(), r.file_name() ? r.file_name() : "", r.line_number(),
                                              r.message()) = ::testing::Message();
        }
        return;
    }
}

}  // namespace testsupport
