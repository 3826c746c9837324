#include "relay/core/tqPlatformAbstractionLayer/tqTweaks.h"

#include <gtest/gtest.h>

#include <thread>

using Kesp::tqTweaks;

TEST(tqTweaks, UnsetNameLeavesTheOutputAlone) {
    int32_t v = 42;
    EXPECT_FALSE(tqTweaks::get("neverSet", &v));
    EXPECT_EQ(v, 42);
}

TEST(tqTweaks, SecondSetWinsAndNamesAreCaseSensitive) {
    EXPECT_TRUE(tqTweaks::set("connectCapabilities", 15));
    EXPECT_TRUE(tqTweaks::set("connectCapabilities", 11));
    int32_t v = 0;
    EXPECT_TRUE(tqTweaks::get("connectCapabilities", &v));
    EXPECT_EQ(v, 11);
    int32_t other = -1;
    EXPECT_FALSE(tqTweaks::get("ConnectCapabilities", &other));
    EXPECT_EQ(other, -1);
}

TEST(tqTweaks, AValueSetOnOneThreadIsSeenOnAnother) {
    std::thread([] { tqTweaks::set("fromThread", -7); }).join();
    int32_t v = 0;
    EXPECT_TRUE(tqTweaks::get("fromThread", &v));
    EXPECT_EQ(v, -7);
}
