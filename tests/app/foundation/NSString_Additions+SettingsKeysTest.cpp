#include "app/foundation/NSString_Additions+SettingsKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/foundation/VLConstants.h"

namespace {

using UIDKey = std::function<std::string(std::optional<std::string_view>)>;
using VersionKey = std::function<std::string(std::string_view)>;

struct UIDKeyCase {
    const char* name;
    UIDKey key;
    std::string base;
};

std::vector<UIDKeyCase> uidKeys() {
    return {
        {"lastFreeSpaceAlert", lastFreeSpaceAlertUserDefaultsKey, kUserDefaultsLastShownFreeSpaceAlertKey},
        {"lastLowBatteryAlert", lastLowBatteryAlertUserDefaultsKey, kUserDefaultsLastShownLowBatteryAlertKey},
        {"gettingStartedFirstInternet", didAutoDisplayGettingStartedForFirstConnectionToInternetUserDefaultsKey,
         kVLUserDefaultsDidAutoDisplayGettingStartedForFirstConnectionToInternetKey},
        {"autoUploadCompletedDate", userDefaultsAutoUploadCompletedDateKey, kUserDefaultsAutoUploadCompletedDateKey},
        {"autoUploadLargeFiles", userDefaultsAutoUploadLargeFilesURLArrayKey,
         kUserDefaultsAutoUploadLargeFilesURLArrayKey},
        {"autoUploadEnabledForUID", userDefaultsAutoUploadEnabledKeyForUID, kUserDefaultsAutoUploadEnabledKey},
        {"autoUploadBackgroundForUID", userDefaultsAutoUploadBackgroundKeyForUID, kUserDefaultsAutoUploadBackgroundKey},
        {"autoUploadDeleteLocalMediaForUID", userDefaultsAutoUploadDeleteLocalMediaKeyForUID,
         kUserDefaultsAutoUploadDeleteLocalMediaKey},
        {"lastDownloadedVideoURL", lastDownloadedVideoURLDefaultsKey, kVLUserDefaultsLastDownloadedVideoURL},
    };
}

struct VersionKeyCase {
    const char* name;
    VersionKey key;
    std::string base;
};

std::vector<VersionKeyCase> versionKeys() {
    return {
        {"didAutoDisplayGettingStarted", didAutoDisplayGettingStartedUserDefaultsKey,
         kUserDefaultsDidAutoDisplayGettingStartedKey},
        {"firstUseDate", firstUseDateUserDefaultsKey, kRatewellFirstUseDate},
        {"useCount", useCountDefaultsKey, kRatewellUseCount},
        {"significantEventCount", significantEventCountDefaultsKey, kRatewellSignificantEventCount},
        {"ratedCurrentVersion", ratedCurrentVersionDefaultsKey, kRatewellRatedCurrentVersion},
        {"declinedToRate", declinedToRateDefaultsKey, kRatewellDeclinedToRate},
        {"reminderRequestDate", reminderRequestDateDefaultsKey, kRatewellReminderRequestDate},
        {"trackingVersion", trackingVersionDefaultsKey, kRatewellTrakingVersion},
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

}  // namespace
