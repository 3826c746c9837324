#include <gtest/gtest.h>

#include <csignal>

#include "relay/core/init/LibraryStartup.h"

using namespace Kesp;

TEST(LibraryStartup, ReportsNoHybridBuildAndIgnoresBrokenPipes) {
    signal(SIGPIPE, SIG_DFL);
    int32_t hybrid = 0;
    ios_hybrid_global_init_libraries(&hybrid);
    EXPECT_EQ(hybrid, -1);
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
    ios_hybrid_global_init_libraries(nullptr);
}
