#include "app/foundation/NSString_Additions+SettingsKeys.h"

#include <algorithm>

#include "app/foundation/VLConstants.h"

namespace {

std::string withSuffix(std::string_view base, std::optional<std::string_view> suffix) {
    std::string key(base);
    if (suffix) key.append(*suffix);
    return key;
}

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

}  // namespace

std::string lastFreeSpaceAlertUserDefaultsKey(std::optional<std::string_view> deviceUID) {
    return withSuffix(kUserDefaultsLastShownFreeSpaceAlertKey, deviceUID);
}

std::string lastLowBatteryAlertUserDefaultsKey(std::optional<std::string_view> deviceUID) {
    return withSuffix(kUserDefaultsLastShownLowBatteryAlertKey, deviceUID);
}

std::string didAutoDisplayGettingStartedForFirstConnectionToInternetUserDefaultsKey(
    std::optional<std::string_view> deviceUID) {
    return withSuffix(kVLUserDefaultsDidAutoDisplayGettingStartedForFirstConnectionToInternetKey, deviceUID);
}

std::string userDefaultsAutoUploadCompletedDateKey(std::optional<std::string_view> deviceUID) {
    return withSuffix(kUserDefaultsAutoUploadCompletedDateKey, deviceUID);
}

std::string userDefaultsAutoUploadLargeFilesURLArrayKey(std::optional<std::string_view> deviceUID) {
    return withSuffix(kUserDefaultsAutoUploadLargeFilesURLArrayKey, deviceUID);
}

std::string userDefaultsAutoUploadEnabledKey(std::optional<std::string_view> deviceUID,
                                             std::optional<std::string_view> lastConnectedDeviceUID) {
    // While disconnected the setting of the last device stays the one shown.
    if (deviceUID && !isBlank(*deviceUID)) return withSuffix(kUserDefaultsAutoUploadEnabledKey, deviceUID);
    return withSuffix(kUserDefaultsAutoUploadEnabledKey, lastConnectedDeviceUID);
}

std::string userDefaultsAutoUploadEnabledKeyForUID(std::optional<std::string_view> uid) {
    return withSuffix(kUserDefaultsAutoUploadEnabledKey, uid);
}

std::string userDefaultsAutoUploadBackgroundKeyForUID(std::optional<std::string_view> uid) {
    return withSuffix(kUserDefaultsAutoUploadBackgroundKey, uid);
}

std::string userDefaultsAutoUploadDeleteLocalMediaKeyForUID(std::optional<std::string_view> uid) {
    return withSuffix(kUserDefaultsAutoUploadDeleteLocalMediaKey, uid);
}

std::string lastDownloadedVideoURLDefaultsKey(std::optional<std::string_view> selectedAgentID) {
    return withSuffix(kVLUserDefaultsLastDownloadedVideoURL, selectedAgentID);
}

std::string didAutoDisplayGettingStartedUserDefaultsKey(std::string_view bundleVersion) {
    return withSuffix(kUserDefaultsDidAutoDisplayGettingStartedKey, bundleVersion);
}

std::string firstUseDateUserDefaultsKey(std::string_view bundleVersion) {
    return withSuffix(kRatewellFirstUseDate, bundleVersion);
}

std::string useCountDefaultsKey(std::string_view bundleVersion) {
    return withSuffix(kRatewellUseCount, bundleVersion);
}

std::string significantEventCountDefaultsKey(std::string_view bundleVersion) {
    return withSuffix(kRatewellSignificantEventCount, bundleVersion);
}

std::string ratedCurrentVersionDefaultsKey(std::string_view bundleVersion) {
    return withSuffix(kRatewellRatedCurrentVersion, bundleVersion);
}

std::string declinedToRateDefaultsKey(std::string_view bundleVersion) {
    return withSuffix(kRatewellDeclinedToRate, bundleVersion);
}

std::string reminderRequestDateDefaultsKey(std::string_view bundleVersion) {
    return withSuffix(kRatewellReminderRequestDate, bundleVersion);
}

std::string trackingVersionDefaultsKey(std::string_view bundleVersion) {
    return withSuffix(kRatewellTrakingVersion, bundleVersion);
}
