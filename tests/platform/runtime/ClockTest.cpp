/*
 * Checks that a manual clock replaces the current one for the life of its scope, and that dates
 * and monotonic time convert into each other on both manual and real clocks. Tests on the manual
 * clock compare exact values, while those on the real clock allow for the time that passes between
 * readings.
 */
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/testing/ManualClockScope.h"

using pf::Clock;
using pf::Date;

TEST(Clock, ManualClockScopeInstallsItsClockAndPutsTheRealOneBack) {
    // Kept as an address, to show later that the very same clock object is back.
    Clock* real = &Clock::current();
    {
        pf::test::ManualClockScope scope(Date(1000.0));
        EXPECT_EQ(&Clock::current(), &scope.clock());
        EXPECT_EQ(Date::now(), Date(1000.0));
        const pf::TimeInterval start = Clock::current().now();
        scope.advance(2.5);
        EXPECT_DOUBLE_EQ(Clock::current().now() - start, 2.5);
        EXPECT_EQ(Date::now(), Date(1002.5));
    }
    EXPECT_EQ(&Clock::current(), real);
    // The tolerance covers the whole-second resolution of std::time and the gap between the two
    // readings.
    EXPECT_NEAR(Date::now().timeIntervalSince1970(), static_cast<double>(std::time(nullptr)), 5.0);
}

TEST(Clock, NestedScopesRestoreTheOuterManualClock) {
    pf::test::ManualClockScope outer;
    {
        // Destroyed before outer, so it has to put back the clock it found, not the real one.
        pf::test::ManualClockScope inner;
        EXPECT_EQ(&Clock::current(), &inner.clock());
    }
    EXPECT_EQ(&Clock::current(), &outer.clock());
}

TEST(Clock, ConvertsBetweenDatesAndMonotonicTime) {
    pf::test::ManualClockScope scope;
    const Clock& clock = Clock::current();
    // Moves the clock off its starting point, so a conversion that ignored elapsed time would be 7
    // seconds out.
    scope.advance(7);
    const Date inTenSeconds = Date::now().dateByAddingTimeInterval(10);
    EXPECT_DOUBLE_EQ(clock.timeOfDate(inTenSeconds), clock.now() + 10);
    EXPECT_EQ(clock.dateOfTime(clock.now() + 10), inTenSeconds);
}

TEST(Clock, RealClockIsMonotonic) {
    const Clock& clock = *Clock::real();
    const pf::TimeInterval a = clock.now();
    const pf::TimeInterval b = clock.now();
    // Two readings in a row may be equal, so this is not a strict comparison.
    EXPECT_LE(a, b);
}

TEST(ClockDeathTest, ManualClockOnlyMovesForward) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    pf::test::ManualClockScope scope;
    EXPECT_DEATH(scope.advance(-1), "only moves forward");
}

TEST(Clock, RealClockConvertsBetweenDatesAndMonotonicTime) {
    const Clock& clock = *Clock::real();
    const Date inTenSeconds = clock.date().dateByAddingTimeInterval(10);
    EXPECT_NEAR(clock.timeOfDate(inTenSeconds), clock.now() + 10, 1.0);
    EXPECT_NEAR(clock.dateOfTime(clock.now() - 5).timeIntervalSinceDate(clock.date()), -5, 1.0);
}
