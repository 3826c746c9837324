/*
 * Checks Calendar by comparing split dates, differences and built dates with fixed Unix
 * timestamps. The zone is set on the calendar before its results are read, because the same
 * instant gives other fields in Paris, Tokyo or GMT. Expected values are worked out by hand around
 * awkward points: clock changes, year ends and spans just short of a whole unit. The last test
 * changes the process-wide current locale and so has to reset it at the end.
 */
#include "platform/foundation/Calendar.h"

#include <gtest/gtest.h>

#include "platform/foundation/Locale.h"

using namespace pf;

namespace {
Date at1970(double seconds) {
    return Date::dateWithTimeIntervalSince1970(seconds);
}
TimeZone zone(const char* name) {
    // The name must be a known zone, since the lookup result is dereferenced unchecked.
    return *TimeZone::timeZoneWithName(name);
}
constexpr unsigned kAll = CalendarUnitYear | CalendarUnitMonth | CalendarUnitDay | CalendarUnitHour |
                          CalendarUnitMinute | CalendarUnitSecond | CalendarUnitWeekday;
}  // namespace

TEST(Calendar, ComponentsOfADateInAZone) {
    Calendar c;
    c.setTimeZone(zone("Europe/Paris"));
    DateComponents got = c.components(kAll, at1970(1709971507));  // 2024-03-09 08:05:07 UTC
    DateComponents expected;
    expected.year = 2024;
    expected.month = 3;
    expected.day = 9;
    expected.hour = 9;
    expected.minute = 5;
    expected.second = 7;
    expected.weekday = 7;  // Saturday
    // Compares whole structs, so fields outside kAll, such as the nanosecond, must stay unset in
    // the result.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(c.components(CalendarUnitHour, at1970(1709971507)).year, std::nullopt);
    // A half second is exact in a double, so the nanoseconds can be compared for equality.
    EXPECT_EQ(c.components(CalendarUnitNanosecond, at1970(1709971507.5)).nanosecond, 500000000);
    c.setTimeZone(TimeZone::gmt());
    EXPECT_EQ(c.components(CalendarUnitHour, at1970(1709971507)).hour, 8);
}

TEST(Calendar, DifferencesInWholeUnits) {
    Calendar c;
    c.setTimeZone(zone("Europe/Paris"));
    Date ten = at1970(1720944000);  // 2024-07-14 08:00 UTC
    auto d = c.components(CalendarUnitHour | CalendarUnitMinute, ten, ten.dateByAddingTimeInterval(2 * 3600 + 59 * 60));
    EXPECT_EQ(d.hour, 2);
    EXPECT_EQ(d.minute, 59);
    // Minus 5400 seconds is minus 1.5 hours and gives -1: differences round toward zero, not down
    // to -2.
    EXPECT_EQ(c.components(CalendarUnitHour, ten, ten.dateByAddingTimeInterval(-5400)).hour, -1);
    // 23:00 to 01:00 the next day is not a whole day.
    Date late = at1970(1711839600);  // 2024-03-30 23:00 UTC
    EXPECT_EQ(c.components(CalendarUnitDay, late, late.dateByAddingTimeInterval(2 * 3600)).day, 0);
    EXPECT_EQ(c.components(CalendarUnitDay, late, late.dateByAddingTimeInterval(25 * 3600)).day, 1);
    // Across the spring change, midnight to 04:00 local time is three real hours.
    Date midnight = at1970(1711839600);  // 2024-03-31 00:00 in Paris
    EXPECT_EQ(c.components(CalendarUnitHour, midnight, midnight.dateByAddingTimeInterval(3 * 3600)).hour, 3);
    auto ymd =
        c.components(CalendarUnitYear | CalendarUnitMonth | CalendarUnitDay, at1970(1704067200), at1970(1735689599));
    // In Paris the span runs from 01:00 on 1 January 2024 to 00:59:59 on 1 January 2025, one
    // second short of a year. That leaves 0 years, 11 months up to 1 December, then 30 days.
    EXPECT_EQ(ymd.year, 0);
    EXPECT_EQ(ymd.month, 11);
    EXPECT_EQ(ymd.day, 30);
}

TEST(Calendar, DatesFromComponents) {
    Calendar c;
    c.setTimeZone(TimeZone::gmt());
    DateComponents last;
    last.year = 2024;
    last.month = 12;
    last.day = 31;
    last.hour = 23;
    last.minute = 59;
    last.second = 59;
    EXPECT_EQ(c.dateFromComponents(last), at1970(1735689599));
    last.month = 13;  // carries into the next year
    last.day = 1;
    last.hour = last.minute = last.second = 0;
    EXPECT_EQ(c.dateFromComponents(last), at1970(1735689600));  // 2025-01-01
    DateComponents yearOnly;
    yearOnly.year = 2024;
    // Unset fields take their first value, so a lone year means 1 January at midnight.
    EXPECT_EQ(c.dateFromComponents(yearOnly), at1970(1704067200));
    c.setTimeZone(zone("Asia/Tokyo"));
    EXPECT_EQ(c.dateFromComponents(yearOnly), at1970(1704067200 - 9 * 3600));
}

TEST(Calendar, StartOfDayAndAdding) {
    Calendar c;
    c.setTimeZone(zone("Europe/Paris"));
    Date afternoon = at1970(1720962000);  // 2024-07-14 15:00 in Paris
    EXPECT_EQ(c.startOfDayForDate(afternoon), at1970(1720962000 - 15 * 3600));
    // A day later keeps the wall time across the autumn change.
    Date before = at1970(1729936800);  // 2024-10-26 12:00 in Paris (UTC+2)
    DateComponents oneDay;
    oneDay.day = 1;
    auto after = c.dateByAddingComponents(oneDay, before);
    ASSERT_TRUE(after);
    // Noon at UTC+2 to noon at UTC+1 is 25 real hours; adding 86400 seconds would land on 11:00.
    EXPECT_EQ(after->timeIntervalSinceDate(before), 25 * 3600);
    EXPECT_EQ(c.components(CalendarUnitHour, *after).hour, 12);
}

TEST(Calendar, CurrentCalendarFollowsTheLocale) {
    Locale::setCurrent(Locale("ja_JP@calendar=japanese"));
    EXPECT_EQ(Calendar::currentCalendar().calendarIdentifier(), "japanese");
    Calendar japanese = Calendar::currentCalendar();
    japanese.setTimeZone(TimeZone::gmt());
    // Heisei 1 was 1989, so 2016 is year 2016 - 1988 = 28.
    EXPECT_EQ(japanese.components(CalendarUnitYear, at1970(1468487103)).year, 28);
    Locale::setCurrent(Locale("th_TH"));
    EXPECT_EQ(Calendar::currentCalendar().calendarIdentifier(), "buddhist");
    Locale::setCurrent(Locale("en_US"));
    EXPECT_EQ(Calendar::currentCalendar().calendarIdentifier(), Calendar::kGregorian);
    EXPECT_EQ(Calendar("no-such-calendar").calendarIdentifier(), Calendar::kGregorian);
    // Drops the override so that later tests in the process don't inherit it.
    Locale::setCurrent(std::nullopt);
}
