#include "app/foundation/NSString_Additions+SettingsKeys.h"

#include <algorithm>

#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

namespace {

std::string withSuffix(std::string_view base, std::optional<std::string_view> suffix) {
    std::string key(base);
    if (suffix) key.append(*suffix);
    return key;
}

bool isBlankKey(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

std::optional<std::string> settingsConnectedUID() {
    const std::shared_ptr<VLConnectionServices> services = VLConnectionServicesProvider::current();
    return services ? services->UID() : std::nullopt;
}

std::optional<std::string_view> view(const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

std::string bundleVersion() {
    const pf::Value v = pf::Bundle::mainBundle()->objectForInfoDictionaryKey(kBundleVersion);
    return v.isString() || v.isNumber() ? v.stringValue() : std::string();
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
    if (deviceUID && !isBlankKey(*deviceUID)) return withSuffix(kUserDefaultsAutoUploadEnabledKey, deviceUID);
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

std::string lastFreeSpaceAlertUserDefaultsKey() {
    return lastFreeSpaceAlertUserDefaultsKey(view(settingsConnectedUID()));
}
std::string lastLowBatteryAlertUserDefaultsKey() {
    return lastLowBatteryAlertUserDefaultsKey(view(settingsConnectedUID()));
}
std::string didAutoDisplayGettingStartedForFirstConnectionToInternetUserDefaultsKey() {
    return didAutoDisplayGettingStartedForFirstConnectionToInternetUserDefaultsKey(view(settingsConnectedUID()));
}
std::string userDefaultsAutoUploadCompletedDateKey() {
    return userDefaultsAutoUploadCompletedDateKey(view(settingsConnectedUID()));
}
std::string userDefaultsAutoUploadLargeFilesURLArrayKey() {
    return userDefaultsAutoUploadLargeFilesURLArrayKey(view(settingsConnectedUID()));
}
std::string userDefaultsAutoUploadEnabledKey() {
    const std::optional<std::string> last =
        pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsLastConnectedDeviceUIDKey);
    return userDefaultsAutoUploadEnabledKey(view(settingsConnectedUID()), view(last));
}
std::string lastDownloadedVideoURLDefaultsKey() {
    const std::shared_ptr<VLConnectionServices> services = VLConnectionServicesProvider::current();
    const std::optional<VLHostedAgent> agent = services ? services->selectedAgent() : std::nullopt;
    return lastDownloadedVideoURLDefaultsKey(agent && !agent->ID.empty() ? std::optional<std::string_view>(agent->ID)
                                                                         : std::nullopt);
}
std::string didAutoDisplayGettingStartedUserDefaultsKey() {
    return didAutoDisplayGettingStartedUserDefaultsKey(bundleVersion());
}
std::string firstUseDateUserDefaultsKey() {
    return firstUseDateUserDefaultsKey(bundleVersion());
}
std::string useCountDefaultsKey() {
    return useCountDefaultsKey(bundleVersion());
}
std::string significantEventCountDefaultsKey() {
    return significantEventCountDefaultsKey(bundleVersion());
}
std::string ratedCurrentVersionDefaultsKey() {
    return ratedCurrentVersionDefaultsKey(bundleVersion());
}
std::string declinedToRateDefaultsKey() {
    return declinedToRateDefaultsKey(bundleVersion());
}
std::string reminderRequestDateDefaultsKey() {
    return reminderRequestDateDefaultsKey(bundleVersion());
}
std::string trackingVersionDefaultsKey() {
    return trackingVersionDefaultsKey(bundleVersion());
}
