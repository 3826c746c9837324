/*
 * Checks locale identifiers, display names and separators, then time zone lookup, offsets and
 * defaults. Current locale and default time zone follow the same pattern: an injected value wins,
 * and passing nullopt falls back to what the environment gives. Those tests change process-wide
 * state, so their steps depend on running in the order written.
 */
#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/Strings.h"
#include "platform/foundation/TimeZone.h"

using namespace pf;

TEST(Locale, CodesOfAnIdentifier) {
    struct Case {
        std::string id, language, script, country;
    };
    // Hyphens and underscores both separate the parts, even mixed in one identifier. A part that
    // is missing gives an empty string, and in en_US_POSIX the trailing variant is reported
    // neither as script nor as country.
    const Case cases[] = {
        {"zh-Hans-CN", "zh", "Hans", "CN"},
        {"zh-Hans_CN", "zh", "Hans", "CN"},
        {"en_US_POSIX", "en", "", "US"},
        {"fr_FR", "fr", "", "FR"},
        {"de", "de", "", ""},
        {"zh_TW", "zh", "", "TW"},
        {"pt-BR", "pt", "", "BR"},
    };
    for (const auto& c : cases) {
        Locale l(c.id);
        EXPECT_EQ(l.identifier(), c.id);
        EXPECT_EQ(l.languageCode(), c.language) << c.id;
        EXPECT_EQ(l.scriptCode(), c.script) << c.id;
        EXPECT_EQ(l.countryCode(), c.country) << c.id;
    }
}

TEST(Locale, NamesInTheirOwnLanguage) {
    struct Case {
        std::string code, name;
    };
    // The French name is split into two literals because a hex escape takes in every hex digit
    // that follows, and the "a" of "ais" would be read as part of it.
    const Case cases[] = {
        {"fr",
         "Fran\xC3\xA7"
         "ais"},
        {"de", "Deutsch"},
        {"es", "Espa\xC3\xB1ol"},
        {"ja", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"pt_BR", "Portugu\xC3\xAAs (Brasil)"},
        {"en", "English"},
    };
    // Language names can come back in lower case, as "allemand" does below, so they are
    // capitalized before the comparison.
    for (const auto& c : cases)
        EXPECT_EQ(capitalizedString(Locale(c.code).displayNameForIdentifier(c.code)), c.name) << c.code;
    EXPECT_EQ(Locale("en").displayNameForIdentifier("fr_FR"), "French (France)");
    EXPECT_EQ(Locale("fr").displayNameForLanguageCode("de"), "allemand");
    EXPECT_EQ(Locale("en").displayNameForIdentifier(""), "");
}

TEST(Locale, CurrentIsInjectableAndReadFromTheEnvironment) {
    // The encoding suffix after the dot is dropped from the identifier.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(Locale::current().identifier(), "de_DE");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Locale::current().identifier(), "en_US_POSIX");
    // LC_ALL takes precedence over LANG, so it has to be removed before LANG can have an effect.
    unsetenv("LC_ALL");
    setenv("LANG", "fr_CA.UTF-8@euro", 1);
    EXPECT_EQ(Locale::current().identifier(), "fr_CA");
    Locale::setCurrent(Locale("ja_JP"));
    EXPECT_EQ(Locale::current().identifier(), "ja_JP");
    // With the injected locale gone, the value from LANG shows through again.
    Locale::setCurrent(std::nullopt);
    EXPECT_EQ(Locale::current().identifier(), "fr_CA");
}

TEST(Locale, Separators) {
    EXPECT_EQ(Locale("en_US").decimalSeparator(), ".");
    EXPECT_EQ(Locale("en_US").groupingSeparator(), ",");
    EXPECT_EQ(Locale("fr_FR").decimalSeparator(), ",");
    EXPECT_EQ(Locale("de_DE").groupingSeparator(), ".");
    EXPECT_EQ(Locale::posix().decimalSeparator(), ".");
}

TEST(TimeZone, NamedZonesAndOffsets) {
    auto paris = TimeZone::timeZoneWithName("Europe/Paris");
    ASSERT_TRUE(paris);
    EXPECT_EQ(paris->name(), "Europe/Paris");
    Date winter = Date::dateWithTimeIntervalSince1970(1704067200);  // 2024-01-01 00:00 UTC
    Date summer = Date::dateWithTimeIntervalSince1970(1720962000);  // 2024-07-14 13:00 UTC
    // Paris is one hour ahead of GMT in winter and two in summer, so the offset depends on the
    // date passed in.
    EXPECT_EQ(paris->secondsFromGMT(winter), 3600);
    EXPECT_EQ(paris->secondsFromGMT(summer), 7200);
    EXPECT_FALSE(paris->isDaylightSavingTimeForDate(winter));
    EXPECT_TRUE(paris->isDaylightSavingTimeForDate(summer));
    EXPECT_EQ(TimeZone::gmt().name(), "GMT");
    EXPECT_EQ(TimeZone::gmt().secondsFromGMT(summer), 0);
    EXPECT_TRUE(TimeZone::timeZoneWithName("UTC"));
    EXPECT_FALSE(TimeZone::timeZoneWithName("Mars/Olympus_Mons"));
    EXPECT_FALSE(TimeZone::timeZoneWithName(""));
    EXPECT_TRUE(*paris == *TimeZone::timeZoneWithName("Europe/Paris"));
    EXPECT_FALSE(*paris == TimeZone::gmt());
}

TEST(TimeZone, FixedOffsets) {
    struct Case {
        long seconds;
        std::string name;
    };
    // Names are built from hours and minutes: 19800 is 5 * 3600 + 30 * 60, giving +0530. For
    // negative offsets the split works on the magnitude, so -34200 is -0930 and not -1030.
    const Case cases[] = {{0, "GMT"}, {19800, "GMT+0530"}, {-3600, "GMT-0100"}, {-34200, "GMT-0930"}};
    for (const auto& c : cases) {
        TimeZone z = TimeZone::timeZoneForSecondsFromGMT(c.seconds);
        EXPECT_EQ(z.name(), c.name);
        EXPECT_EQ(z.secondsFromGMT(Date(0)), c.seconds);
    }
}

TEST(TimeZone, SystemFromTZAndInjectableDefault) {
    setenv("TZ", "Asia/Tokyo", 1);
    // Comes after the change to TZ, so that the system zone is determined from the new value.
    TimeZone::resetSystemTimeZone();
    EXPECT_EQ(TimeZone::systemTimeZone().name(), "Asia/Tokyo");
    // No default has been injected yet, so the default is the system zone.
    EXPECT_EQ(TimeZone::defaultTimeZone().secondsFromGMT(Date(0)), 9 * 3600);
    TimeZone::setDefaultTimeZone(TimeZone::timeZoneWithName("America/New_York"));
    EXPECT_EQ(TimeZone::defaultTimeZone().name(), "America/New_York");
    // The local zone follows the injected default, not the system zone.
    EXPECT_EQ(TimeZone::localTimeZone().name(), "America/New_York");
    TimeZone::setDefaultTimeZone(std::nullopt);
    EXPECT_EQ(TimeZone::defaultTimeZone().name(), "Asia/Tokyo");
}
