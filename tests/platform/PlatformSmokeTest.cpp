/*
 * Checks that the tests have a scratch folder and that HOME lies inside it.
 */
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "support/TestSupport.h"

namespace PlatformSmokeTestFile {

TEST(TestSupport, RunsInAPrivateHome)
{
    EXPECT_FALSE(testsupport::scratchRoot().isEmpty());
    EXPECT_TRUE(QString::fromUtf8(qgetenv("HOME")).startsWith(testsupport::scratchRoot()));
}

}  // namespace PlatformSmokeTestFile
