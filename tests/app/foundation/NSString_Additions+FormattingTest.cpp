#include "app/foundation/NSString_Additions+Formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "FoundationTestSupport.h"
#include "app/foundation/NSDate_PNXExtension.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/TimeZone.h"

namespace {

TEST(FormattingTest, ByteCountsTruncateToOneDecimalUpToGigabytes) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.0 B"},
        {1023, "1023.0 B"},
        {1024, "1.0 kB"},
        {1536, "1.5 kB"},
        {(1ull << 20) - 1, "1023.9 kB"},  // truncated, not rounded up to 1024.0
        {1ull << 20, "1.0 MB"},
        {1073741823, "1023.9 MB"},
        {1073741824, "1.0 GB"},
        {5ull << 40, "5120.0 GB"},
        {~0ull, "17179869183.9 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(humanReadableStringWithBytesValue(c.bytes), c.text) << c.bytes;
}

TEST(FormattingTest, PlayTimes) {
    struct Case {
        double seconds;
        long format;
        const char* text;
    } cases[] = {
        {5, 0, "0:05"},       {9.99, 1, "0:09"},      {59.99, 0, "0:59"},   {60, 0, "1:00"},
        {65, 2, "1:05"},      {600, 0, "10:00"},      {3599, 0, "59:59"},   {3600, 0, "1:00:00"},
        {3605, 0, "1:00:05"}, {3725.9, 0, "1:02:05"}, {4200, 0, "1:10:00"}, {36000, 0, "10:00:00"},
        {0, 0, "0:00"},       {0, 2, "0:00"},         {0, 3, ""},           {-4, 1, "0:00"},
        {-4, -1, ""},         {42, 7, "0:42"},  // positive durations do not depend on the code
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayFileDuration(c.seconds, c.format), c.text) << c.seconds << " code " << c.format;
    EXPECT_EQ(displayFileDuration(std::nan(""), 0), "0:00");
}

TEST(FormattingTest, PlayTimeTexts) {
    EXPECT_DOUBLE_EQ(hoursAndMinutesToSeconds("1:02:03.5"), 3723.5);
    EXPECT_DOUBLE_EQ(hoursAndMinutesToSeconds("4:05"), 245);
    EXPECT_DOUBLE_EQ(hoursAndMinutesToSeconds("90"), 90);
    EXPECT_DOUBLE_EQ(hoursAndMinutesToSeconds("::5"), 5);
    EXPECT_DOUBLE_EQ(hoursAndMinutesToSeconds("x:30"), 30);
    EXPECT_DOUBLE_EQ(hoursAndMinutesToSeconds(""), 0);
    // Round trip with the display form for whole seconds.
    for (double s : {5.0, 65.0, 3605.0, 36000.0})
        EXPECT_DOUBLE_EQ(hoursAndMinutesToSeconds(displayFileDuration(s, 0)), s);
}

TEST(FormattingTest, LeadingDigitRounding) {
    EXPECT_EQ(provess(0), 0);
    EXPECT_EQ(provess(7), 7);
    EXPECT_EQ(provess(19), 2);
    EXPECT_EQ(provess(2000), 2);
    EXPECT_EQ(provess(2500), 3);
    EXPECT_EQ(provess(2099), 2);  // only the first two digits count
    EXPECT_EQ(provess(95), 10);
}

class DeviceDatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Locale::setCurrent(pf::Locale("en_US"));
        pf::TimeZone::setDefaultTimeZone(pf::TimeZone::timeZoneWithName("Pacific/Auckland"));
    }
    void TearDown() override {
        pf::Locale::setCurrent(std::nullopt);
        pf::TimeZone::setDefaultTimeZone(std::nullopt);
    }
};

TEST_F(DeviceDatesTest, MonthNamesOfYearMonthTexts) {
    EXPECT_EQ(friendlyDateFormat("2016-07"), "July 2016");
    EXPECT_EQ(friendlyDateFormat("2016-1"), "January 2016");
    EXPECT_EQ(friendlyDateFormat("2016-12"), "December 2016");
    EXPECT_EQ(friendlyDateFormat("2016-00"), "00 2016");
    EXPECT_EQ(friendlyDateFormat("2016-xx"), "xx 2016");
    EXPECT_EQ(friendlyDateFormat("2016-13"), "13 2016");  // no month: kept as it is
    EXPECT_EQ(friendlyDateFormat("2016-07-14"), "2016-07-14");
    EXPECT_EQ(friendlyDateFormat("2016"), "2016");

    EXPECT_EQ(dateForFastScrollLabel("2016-07-14"), "JUL 2016");
    EXPECT_EQ(dateForFastScrollLabel("2016-12-01"), "DEC 2016");
    EXPECT_EQ(dateForFastScrollLabel("2016-00-01"), "00 2016");
    EXPECT_EQ(dateForFastScrollLabel("2016-07"), std::nullopt);

    // The user's locale names the month, not the in-app language.
    pf::Locale::setCurrent(pf::Locale("fr_FR"));
    EXPECT_EQ(friendlyDateFormat("2016-07"), "juillet 2016");
}

TEST(FormattingTest, BatteryBuckets) {
    struct Case {
        long percent;
        std::string bucket;
    } cases[] = {
        {-1, kNotAvailableString},
        {0, kNotAvailableString},
        {1, "<10%"},
        {10, "<10%"},
        {11, "11-20%"},
        {20, "11-20%"},
        {21, "21-30%"},
        {55, "51-60%"},
        {81, "81-90%"},
        {90, "81-90%"},
        {91, "91-100%"},
        {100, "91-100%"},
        {150, "91-100%"},
    };
    for (const Case& c : cases) EXPECT_EQ(stringWithBucketizedValueForBatteryCharge(c.percent), c.bucket) << c.percent;
}

class LocalizedCountsTest : public pftest::HomeTest {
protected:
    void TearDown() override { setSelectedLanguageTable(std::nullopt); }
};

TEST_F(LocalizedCountsTest, ItemCountsAndNumberWords) {
    apptest::TestBundle bundle(home_.path());
    bundle.addTable("de", {{"%d Item", "%d Element"}, {"%d Items", "%d Elemente"}, {"two", "zwei"}});
    EXPECT_EQ(localizedItemStringForCount(1), "1 Item");
    EXPECT_EQ(localizedItemStringForCount(0), "0 Items");
    EXPECT_EQ(localizedItemStringForCount(12), "12 Items");
    setSelectedLanguageTable("de");
    EXPECT_EQ(localizedItemStringForCount(1), "1 Element");
    EXPECT_EQ(localizedItemStringForCount(3), "3 Elemente");

    EXPECT_EQ(stringValueForInteger(2, false), "zwei");
    EXPECT_EQ(stringValueForInteger(2, true), "Zwei");
    setSelectedLanguageTable("en");
    EXPECT_EQ(stringValueForInteger(1, false), "one");
    EXPECT_EQ(stringValueForInteger(6, true), "Six");
    for (long other : {0L, 7L, -3L, 100L}) EXPECT_EQ(stringValueForInteger(other, false), "seven") << other;
}

TEST(FormattingTest, SortButtonTitles) {
    VLActionBarServicesProvider::setCurrent(std::make_shared<apptest::FakeActionBar>());
    const std::string ascending = pf::utf8(char32_t{0xF161});
    const std::string descending = pf::utf8(char32_t{0xF160});
    EXPECT_EQ(sortButtonTitleForOrderCriteria(2, apptest::FakeOrdering(2, 1)), "Criterion 102  " + ascending);
    EXPECT_EQ(sortButtonTitleForOrderCriteria(2, apptest::FakeOrdering(2, 2)), "Criterion 102  " + descending);
    EXPECT_EQ(sortButtonTitleForOrderCriteria(2, apptest::FakeOrdering(2, 0)), "");
    // Another criterion than the list's own always shows the descending mark.
    EXPECT_EQ(sortButtonTitleForOrderCriteria(3, apptest::FakeOrdering(2, 1)), "Criterion 103  " + descending);
    VLActionBarServicesProvider::setCurrent(nullptr);
}

// `date` of the C locale is the independent reference for the header form.
std::string referenceDate(long long secondsSince1970) {
    std::string command = "LC_ALL=C date -u -d @" + std::to_string(secondsSince1970) + " '+%a, %d %b %Y %H:%M:%S GMT'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    char buffer[128] = {};
    std::string out = fgets(buffer, sizeof buffer, pipe) ? buffer : "";
    pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(FormattingTest, HTTPDatesWhateverTheUsersLocaleAndZone) {
    pf::Locale::setCurrent(pf::Locale("de_DE"));
    pf::TimeZone::setDefaultTimeZone(pf::TimeZone::timeZoneWithName("America/New_York"));
    for (long long t : {0LL, 1468487103LL, 951782400LL, 4102444799LL, 1700000000LL}) {
        EXPECT_EQ(rfc1123String(pf::Date::dateWithTimeIntervalSince1970(static_cast<double>(t))), referenceDate(t))
            << t;
    }
    EXPECT_EQ(rfc1123String(pf::Date::dateWithTimeIntervalSince1970(1468487103)), "Thu, 14 Jul 2016 09:05:03 GMT");
    pf::Locale::setCurrent(std::nullopt);
    pf::TimeZone::setDefaultTimeZone(std::nullopt);
}

}  // namespace
