#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Fatal lines go to standard output; death tests read standard error.
void stdoutToStderr() {
    dup2(STDERR_FILENO, STDOUT_FILENO);
}
}  // namespace

TEST(FatalDeathTest, AssertionPrintsConditionFileAndLineAndExitsWithTheLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int line = __LINE__ + 3;
    auto fail = [] {
        stdoutToStderr();
        KESP_ASSERT(1 + 1 == 3);
    };
    EXPECT_EXIT(fail(), testing::ExitedWithCode(Kesp::fatalExitStatus(line) & 0xFF),
                "FATAL ERROR 1 \\+ 1 == 3 File: .*FatalTest\\.cpp line " + std::to_string(line) + "\n");
}

TEST(FatalDeathTest, PlatformResultFormShowsGotAndExpected) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int line = __LINE__ + 3;
    auto fail = [] {
        stdoutToStderr();
        KESP_CHECK_ZERO(22);
    };
    EXPECT_EXIT(fail(), testing::ExitedWithCode(Kesp::fatalExitStatus(line) & 0xFF),
                "FATAL ERROR \\(got 22, expected 0\\) File: .*FatalTest\\.cpp line " + std::to_string(line) + "\n");
}

TEST(Fatal, ExitStatusIsTheLineButNeverReadsAsSuccess) {
    const std::pair<int, int> cases[] = {{1, 1}, {100, 100}, {255, 255}, {256, 255}, {512, 255}, {300, 300}};
    for (auto [line, status] : cases) {
        EXPECT_EQ(Kesp::fatalExitStatus(line), status) << line;
        EXPECT_NE(Kesp::fatalExitStatus(line) & 0xFF, 0) << line;
    }
}
