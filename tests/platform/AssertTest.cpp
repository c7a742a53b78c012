// SPDX-License-Identifier: MIT
// PELLEX_ASSERT: where checks are on, a false invariant stops the program and
// says where and what; where they are off, the condition is not even evaluated.
#include "platform/Assert.h"

#include <gtest/gtest.h>
#include <string>

namespace {

int evaluations = 0;

bool counted(bool value) {
    ++evaluations;
    return value;
}

} // namespace

TEST(Invariant, EvaluatedOnlyWhereChecksAreOn) {
    evaluations = 0;
    PELLEX_ASSERT(counted(true));
#ifdef PELLEX_CHECKS
    EXPECT_EQ(evaluations, 1);
#else
    EXPECT_EQ(evaluations, 0);
#endif
}

#ifdef PELLEX_CHECKS
TEST(InvariantDeathTest, FalseOneAbortsWithFileLineAndCondition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int line = __LINE__ + 1;
    auto broken = [] { PELLEX_ASSERT(counted(1 + 1 == 3)); };
    EXPECT_DEATH(broken(), "AssertTest\\.cpp:" + std::to_string(line) +
                               ": invariant failed: counted\\(1 \\+ 1 == 3\\)");
}
#endif
