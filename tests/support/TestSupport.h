#pragma once

#include <QString>

namespace testsupport {
// The private folder that stands in for the user's home during this test run.
QString scratchRoot();
}  // namespace testsupport
