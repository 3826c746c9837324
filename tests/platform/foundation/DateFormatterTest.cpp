/*
 * Checks DateFormatter in both directions, date to text and text to date, against fixed instants.
 * Pattern, locale and zone together decide the result, and several tests change one of them
 * between calls to show that the next call uses the new setting. Parsing is strict unless made
 * lenient: text that doesn't fit the pattern gives no date. One test changes the process-wide
 * locale and zone and restores them, and another shares a formatter between threads.
 */
#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/Strings.h"

using namespace pf;

namespace {

Date formatterAt1970(double seconds) {
    return Date::dateWithTimeIntervalSince1970(seconds);
}

const Date kJuly14 = formatterAt1970(1468487103);  // 2016-07-14 09:05:03 UTC, a Thursday

// Sets all three inputs, so results don't depend on the machine's settings. The zone name must be
// known, as the lookup is dereferenced unchecked.
DateFormatter& fixed(DateFormatter& f, const char* pattern, const char* locale, const char* zone) {
    f.setDateFormat(pattern);
    f.setLocale(Locale(locale));
    f.setTimeZone(*TimeZone::timeZoneWithName(zone));
    return f;
}

}  // namespace

TEST(DateFormatter, Rfc1123) {
    DateFormatter f;
    // Quoted parts are literal text. GMT here is no zone field, so the text is true only because
    // the formatter's zone is GMT as well.
    fixed(f, "EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'", "en_US", "GMT");
    EXPECT_EQ(f.stringFromDate(kJuly14), "Thu, 14 Jul 2016 09:05:03 GMT");
    EXPECT_EQ(f.dateFromString("Thu, 14 Jul 2016 09:05:03 GMT"), kJuly14);

    // The reading side: week day and seconds optional, zone named in the text.
    DateFormatter full, bare;
    // Tokyo is set on purpose: the zone in the text must win, or 09:05 would be read as 00:05 UTC.
    fixed(full, "EEE, dd MMM yyyy HH:mm:ss z", "en_US_POSIX", "Asia/Tokyo");
    fixed(bare, "dd MMM yyyy HH:mm z", "en_US_POSIX", "Asia/Tokyo");
    EXPECT_EQ(full.dateFromString("Thu, 14 Jul 2016 09:05:03 GMT"), kJuly14);
    // Without a seconds field the seconds are 0, three less than in kJuly14.
    EXPECT_EQ(bare.dateFromString("14 Jul 2016 09:05 GMT"), kJuly14.dateByAddingTimeInterval(-3));
    // One pattern doesn't make the week day optional; a reader of both forms needs both
    // formatters.
    EXPECT_EQ(full.dateFromString("14 Jul 2016 09:05:03 GMT"), std::nullopt);
    // The pattern must use up the whole text.
    EXPECT_EQ(full.dateFromString("Thu, 14 Jul 2016 09:05:03 GMT trailing"), std::nullopt);
    EXPECT_EQ(full.dateFromString(""), std::nullopt);
}

TEST(DateFormatter, FixedFormatsRoundTripInAZone) {
    DateFormatter f;
    fixed(f, "yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "Europe/Paris");
    Date taken = formatterAt1970(1433146830);  // 2015-06-01 08:20:30 UTC, 10:20:30 in Paris
    EXPECT_EQ(f.stringFromDate(taken), "2015-06-01 10:20:30");
    EXPECT_EQ(f.dateFromString("2015-06-01 10:20:30"), taken);
    EXPECT_EQ(f.dateFromString("2015-06-01"), std::nullopt);  // no time part
    EXPECT_EQ(f.dateFromString("2015-13-01 10:20:30"), std::nullopt);
    EXPECT_EQ(f.dateFromString("2015-06-01T10:20:30"), std::nullopt);
    f.setLenient(true);
    // Lenient parsing accepts month 13, which the strict call above refused.
    EXPECT_TRUE(f.dateFromString("2015-13-01 10:20:30"));

    DateFormatter z;
    fixed(z, "yyyy-MM-dd HH:mm:ss'Z'", "en_US_POSIX", "GMT");
    EXPECT_EQ(z.dateFromString("2016-07-14 09:05:03Z"), kJuly14);
    // Unquoted, Z is an offset field: 11:05:03 at +0200 is 09:05:03 UTC.
    fixed(z, "yyyy-MM-dd HH:mm:ss Z", "en_US_POSIX", "GMT");
    EXPECT_EQ(z.stringFromDate(kJuly14), "2016-07-14 09:05:03 +0000");
    EXPECT_EQ(z.dateFromString("2016-07-14 11:05:03 +0200"), kJuly14);
    fixed(z, "yyyy-MM-dd'T'HH:mm:ss'Z'", "en_US_POSIX", "UTC");
    EXPECT_EQ(z.stringFromDate(formatterAt1970(1735689599)), "2024-12-31T23:59:59Z");
}

TEST(DateFormatter, MonthNamesInTheLocale) {
    DateFormatter in, out;
    fixed(in, "MM", "en_US", "GMT");
    auto month = in.dateFromString("07");
    ASSERT_TRUE(month);
    // Uses the same zone as the parser, because an instant near a month's edge can fall in another
    // month elsewhere.
    fixed(out, "MMMM", "en_US", "GMT");
    EXPECT_EQ(out.stringFromDate(*month), "July");
    out.setLocale(Locale("fr_FR"));
    EXPECT_EQ(out.stringFromDate(*month), "juillet");
    out.setDateFormat("MMM");
    out.setLocale(Locale("en_US"));
    EXPECT_EQ(uppercaseString(out.stringFromDate(*month)), "JUL");
    EXPECT_EQ(in.dateFromString("7x"), std::nullopt);
}

TEST(DateFormatter, WeekYearDiffersFromCalendarYearAtNewYear) {
    DateFormatter f;
    fixed(f, "YYYY-MM-dd", "en_US", "GMT");
    Date lateDecember = formatterAt1970(1735560000);  // 2024-12-30
    // With US rules the week from Sunday 29 December holds 1 January, so it is week 1 of 2025.
    // YYYY prints that week's year, while MM and dd still print the calendar date.
    EXPECT_EQ(f.stringFromDate(lateDecember), "2025-12-30");
    f.setDateFormat("yyyy-MM-dd");
    EXPECT_EQ(f.stringFromDate(lateDecember), "2024-12-30");
}

TEST(DateFormatter, TwelveHourClockAndFractions) {
    DateFormatter f;
    fixed(f, "yyyy.MM.dd hh.mm.ss_SSSS", "en_US_POSIX", "GMT");
    Date afternoon = formatterAt1970(1720962000 + 5 * 60 + 7.25);  // 2024-07-14 13:05:07.25
    // The hour 13 becomes 01 under hh, and the fraction .25 fills four digits as 2500.
    EXPECT_EQ(f.stringFromDate(afternoon), "2024.07.14 01.05.07_2500");
    f.setDateFormat("yyyy.MM.dd HH.mm.ss");
    EXPECT_EQ(f.stringFromDate(afternoon), "2024.07.14 13.05.07");
}

TEST(DateFormatter, CalendarOfTheLocale) {
    DateFormatter f;
    fixed(f, "y", "ja_JP@calendar=japanese", "GMT");
    EXPECT_EQ(f.stringFromDate(kJuly14), "28");  // Heisei 28
    f.setLocale(Locale::posix());
    // Changing the locale also changes the calendar, here back to Gregorian.
    EXPECT_EQ(f.stringFromDate(kJuly14), "2016");
}

TEST(DateFormatter, StylesGiveTheLocalePattern) {
    DateFormatter f;
    f.setTimeZone(TimeZone::gmt());
    f.setLocale(Locale("en_US"));
    EXPECT_EQ(f.stringFromDate(kJuly14), "");  // neither pattern nor style
    f.setDateStyle(DateFormatterStyle::Medium);
    EXPECT_EQ(f.dateStyle(), DateFormatterStyle::Medium);
    EXPECT_EQ(f.stringFromDate(kJuly14), "Jul 14, 2016");
    // With styles set, the format getter returns the pattern derived for the locale.
    EXPECT_EQ(f.dateFormat(), "MMM d, y");
    f.setLocale(Locale("de_DE"));
    // The pattern is derived again for the new locale, with no need to set the style again.
    EXPECT_EQ(f.stringFromDate(kJuly14), "14.07.2016");
    f.setTimeStyle(DateFormatterStyle::Medium);
    EXPECT_EQ(f.stringFromDate(kJuly14), "14.07.2016, 09:05:03");
    EXPECT_EQ(f.dateFromString("14.07.2016, 09:05:03"), kJuly14);
    // A pattern replaces the styles' pattern.
    f.setDateFormat("yyyy");
    EXPECT_EQ(f.stringFromDate(kJuly14), "2016");
}

TEST(DateFormatter, DefaultsAreTheCurrentLocaleAndDefaultZone) {
    Locale::setCurrent(Locale("fr_FR"));
    TimeZone::setDefaultTimeZone(TimeZone::timeZoneWithName("Asia/Tokyo"));
    auto f = DateFormatter::create();
    EXPECT_EQ(f->locale().identifier(), "fr_FR");
    EXPECT_EQ(f->timeZone().name(), "Asia/Tokyo");
    f->setDateFormat("MMMM HH");
    // 09:05 UTC is 18:05 in Tokyo.
    EXPECT_EQ(f->stringFromDate(kJuly14), "juillet 18");
    // Both overrides are process-wide and would leak into later tests.
    Locale::setCurrent(std::nullopt);
    TimeZone::setDefaultTimeZone(std::nullopt);
}

TEST(DateFormatter, OneFormatterServesManyThreads) {
    DateFormatter f;
    fixed(f, "EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'", "en_US", "GMT");
    std::vector<std::thread> threads;
    // One slot per thread, so the counts need no lock; they are read after the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 200; ++k) {
                Date d = kJuly14.dateByAddingTimeInterval(86400.0 * k);
                // The text holds whole seconds, and so do these dates, so the round trip must be
                // exact.
                if (f.dateFromString(f.stringFromDate(d)) != d) ++wrong[t];
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
