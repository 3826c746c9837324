#include "app/foundation/NSString_Additions+SettingsKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/foundation/FoundationTestSupport.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using UIDKey = std::function<std::string(std::optional<std::string_view>)>;
using VersionKey = std::function<std::string(std::string_view)>;
// The argument forms, picked out of their overload sets.
using UIDForm = std::string (*)(std::optional<std::string_view>);
using VersionForm = std::string (*)(std::string_view);
using CurrentForm = std::string (*)();

struct UIDKeyCase {
    const char* name;
    UIDKey key;
    std::string base;
};

std::vector<UIDKeyCase> uidKeys() {
    return {
        {"lastFreeSpaceAlert", UIDForm(lastFreeSpaceAlertUserDefaultsKey), kUserDefaultsLastShownFreeSpaceAlertKey},
        {"lastLowBatteryAlert", UIDForm(lastLowBatteryAlertUserDefaultsKey), kUserDefaultsLastShownLowBatteryAlertKey},
        {"gettingStartedFirstInternet",
         UIDForm(didAutoDisplayGettingStartedForFirstConnectionToInternetUserDefaultsKey),
         kVLUserDefaultsDidAutoDisplayGettingStartedForFirstConnectionToInternetKey},
        {"autoUploadCompletedDate", UIDForm(userDefaultsAutoUploadCompletedDateKey),
         kUserDefaultsAutoUploadCompletedDateKey},
        {"autoUploadLargeFiles", UIDForm(userDefaultsAutoUploadLargeFilesURLArrayKey),
         kUserDefaultsAutoUploadLargeFilesURLArrayKey},
        {"autoUploadEnabledForUID", userDefaultsAutoUploadEnabledKeyForUID, kUserDefaultsAutoUploadEnabledKey},
        {"autoUploadBackgroundForUID", userDefaultsAutoUploadBackgroundKeyForUID, kUserDefaultsAutoUploadBackgroundKey},
        {"autoUploadDeleteLocalMediaForUID", userDefaultsAutoUploadDeleteLocalMediaKeyForUID,
         kUserDefaultsAutoUploadDeleteLocalMediaKey},
        {"lastDownloadedVideoURL", UIDForm(lastDownloadedVideoURLDefaultsKey), kVLUserDefaultsLastDownloadedVideoURL},
    };
}

struct VersionKeyCase {
    const char* name;
    VersionKey key;
    std::string base;
};

std::vector<VersionKeyCase> versionKeys() {
    return {
        {"didAutoDisplayGettingStarted", VersionForm(didAutoDisplayGettingStartedUserDefaultsKey),
         kUserDefaultsDidAutoDisplayGettingStartedKey},
        {"firstUseDate", VersionForm(firstUseDateUserDefaultsKey), kRatewellFirstUseDate},
        {"useCount", VersionForm(useCountDefaultsKey), kRatewellUseCount},
        {"significantEventCount", VersionForm(significantEventCountDefaultsKey), kRatewellSignificantEventCount},
        {"ratedCurrentVersion", VersionForm(ratedCurrentVersionDefaultsKey), kRatewellRatedCurrentVersion},
        {"declinedToRate", VersionForm(declinedToRateDefaultsKey), kRatewellDeclinedToRate},
        {"reminderRequestDate", VersionForm(reminderRequestDateDefaultsKey), kRatewellReminderRequestDate},
        {"trackingVersion", VersionForm(trackingVersionDefaultsKey), kRatewellTrakingVersion},
    };
}

TEST(SettingsKeysTest, DeviceKeysAppendTheUIDWithoutSeparator) {
    for (const auto& c : uidKeys()) {
        EXPECT_EQ(c.key("ABC123"), c.base + "ABC123") << c.name;
        EXPECT_EQ(c.key(std::nullopt), c.base) << c.name;
    }
}

TEST(SettingsKeysTest, EachDeviceHasItsOwnKey) {
    for (const auto& c : uidKeys()) {
        EXPECT_NE(c.key("ABC123"), c.key("ABC124")) << c.name;
        EXPECT_NE(c.key("ABC123"), c.key(std::nullopt)) << c.name;
    }
}

TEST(SettingsKeysTest, SettingsOfOneDeviceNeverShareAKey) {
    std::set<std::string> keys;
    for (const auto& c : uidKeys()) {
        // The enabled flag has one base for its two forms; the rest must differ.
        if (std::string(c.name) == "autoUploadEnabledForUID") continue;
        EXPECT_TRUE(keys.insert(c.key("ABC123")).second) << c.name;
    }
    EXPECT_TRUE(keys.insert(userDefaultsAutoUploadEnabledKey("ABC123", std::nullopt)).second);
}

TEST(SettingsKeysTest, AutoUploadEnabledKeyFallsBackToTheLastConnectedDevice) {
    const std::string base = kUserDefaultsAutoUploadEnabledKey;
    struct Case {
        std::optional<std::string_view> current;
        std::optional<std::string_view> lastConnected;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"ABC", "XYZ", base + "ABC"}, {"ABC", std::nullopt, base + "ABC"}, {std::nullopt, "XYZ", base + "XYZ"},
        {"", "XYZ", base + "XYZ"},    {" \t", "XYZ", base + "XYZ"},        {std::nullopt, std::nullopt, base},
        {"", std::nullopt, base},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(userDefaultsAutoUploadEnabledKey(c.current, c.lastConnected), c.expected)
            << (c.current ? std::string(*c.current) : "none") << " / "
            << (c.lastConnected ? std::string(*c.lastConnected) : "none");
    }
}

TEST(SettingsKeysTest, AutoUploadEnabledKeyOfTheConnectedDeviceMatchesItsPerUIDForm) {
    EXPECT_EQ(userDefaultsAutoUploadEnabledKey("ABC", "XYZ"), userDefaultsAutoUploadEnabledKeyForUID("ABC"));
    EXPECT_EQ(userDefaultsAutoUploadEnabledKey(std::nullopt, "XYZ"), userDefaultsAutoUploadEnabledKeyForUID("XYZ"));
}

TEST(SettingsKeysTest, VersionKeysAppendTheBundleVersion) {
    std::set<std::string> keys;
    for (const auto& c : versionKeys()) {
        EXPECT_EQ(c.key("1234"), c.base + "1234") << c.name;
        EXPECT_NE(c.key("1234"), c.key("1235")) << c.name;
        EXPECT_TRUE(keys.insert(c.key("1234")).second) << c.name;
    }
}

TEST(SettingsKeysTest, TheFormsWithoutArgumentsReadTheConnectionAndTheBundle) {
    pftest::TempHome home;
    auto connection = apptest::FakeConnection::install();
    const struct {
        const char* name;
        CurrentForm current;
        UIDForm given;
    } perDevice[] = {
        {"lastFreeSpaceAlert", lastFreeSpaceAlertUserDefaultsKey, lastFreeSpaceAlertUserDefaultsKey},
        {"lastLowBatteryAlert", lastLowBatteryAlertUserDefaultsKey, lastLowBatteryAlertUserDefaultsKey},
        {"gettingStartedFirstInternet", didAutoDisplayGettingStartedForFirstConnectionToInternetUserDefaultsKey,
         didAutoDisplayGettingStartedForFirstConnectionToInternetUserDefaultsKey},
        {"autoUploadCompletedDate", userDefaultsAutoUploadCompletedDateKey, userDefaultsAutoUploadCompletedDateKey},
        {"autoUploadLargeFiles", userDefaultsAutoUploadLargeFilesURLArrayKey,
         userDefaultsAutoUploadLargeFilesURLArrayKey},
    };
    for (const auto& c : perDevice) {
        connection->uid.reset();
        EXPECT_EQ(c.current(), c.given(std::nullopt)) << c.name;
        connection->uid = "ABC123";
        EXPECT_EQ(c.current(), c.given("ABC123")) << c.name;
    }
    // Disconnected: the last connected device's setting.
    connection->uid.reset();
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value("XYZ"), kUserDefaultsLastConnectedDeviceUIDKey);
    EXPECT_EQ(userDefaultsAutoUploadEnabledKey(), std::string(kUserDefaultsAutoUploadEnabledKey) + "XYZ");
    connection->uid = "ABC";
    EXPECT_EQ(userDefaultsAutoUploadEnabledKey(), std::string(kUserDefaultsAutoUploadEnabledKey) + "ABC");
    // The selected agent, when it has an identifier.
    EXPECT_EQ(lastDownloadedVideoURLDefaultsKey(), kVLUserDefaultsLastDownloadedVideoURL);
    connection->agent = VLHostedAgent{"agent-9", "https://agents.example.test/"};
    EXPECT_EQ(lastDownloadedVideoURLDefaultsKey(), std::string(kVLUserDefaultsLastDownloadedVideoURL) + "agent-9");
    // The bundle's version (the main bundle says 2.15).
    EXPECT_EQ(useCountDefaultsKey(), useCountDefaultsKey("2.15"));
    EXPECT_EQ(trackingVersionDefaultsKey(), std::string(kRatewellTrakingVersion) + "2.15");
    VLConnectionServicesProvider::setCurrent(nullptr);
}

}  // namespace
