#pragma once

// Settings keys derived per device and per application version: the base key
// immediately followed by the device UID, the hosted agent's identifier or the
// bundle version, with no separator. A key is built anew on every call, so a
// setting reads another stored value after the app connects to another device
// or is updated. The forms without arguments read the connected device's UID
// and the selected agent from the connection services (VLConnectionServices),
// the last connected UID from the standard settings and the version from the
// main bundle ("CFBundleVersion") themselves, so no caller builds its own key;
// the forms with arguments take them as given (none means not known).

#include <optional>
#include <string>
#include <string_view>

// Per device: + the connected device's UID when known.
std::string lastFreeSpaceAlertUserDefaultsKey(std::optional<std::string_view> deviceUID);
std::string lastLowBatteryAlertUserDefaultsKey(std::optional<std::string_view> deviceUID);
std::string didAutoDisplayGettingStartedForFirstConnectionToInternetUserDefaultsKey(
    std::optional<std::string_view> deviceUID);
std::string userDefaultsAutoUploadCompletedDateKey(std::optional<std::string_view> deviceUID);
std::string userDefaultsAutoUploadLargeFilesURLArrayKey(std::optional<std::string_view> deviceUID);

/// + the connected device's UID; when that is none or blank, + the UID stored
/// under kUserDefaultsLastConnectedDeviceUIDKey; the base alone when neither exists.
std::string userDefaultsAutoUploadEnabledKey(std::optional<std::string_view> deviceUID,
                                             std::optional<std::string_view> lastConnectedDeviceUID);

// + the given UID, or the base alone for none.
std::string userDefaultsAutoUploadEnabledKeyForUID(std::optional<std::string_view> uid);
std::string userDefaultsAutoUploadBackgroundKeyForUID(std::optional<std::string_view> uid);
std::string userDefaultsAutoUploadDeleteLocalMediaKeyForUID(std::optional<std::string_view> uid);

/// + the identifier of the selected hosted-service agent, when there is one.
std::string lastDownloadedVideoURLDefaultsKey(std::optional<std::string_view> selectedAgentID);

// Per version: + the application's bundle version.
std::string didAutoDisplayGettingStartedUserDefaultsKey(std::string_view bundleVersion);
std::string firstUseDateUserDefaultsKey(std::string_view bundleVersion);
std::string useCountDefaultsKey(std::string_view bundleVersion);
std::string significantEventCountDefaultsKey(std::string_view bundleVersion);
std::string ratedCurrentVersionDefaultsKey(std::string_view bundleVersion);
std::string declinedToRateDefaultsKey(std::string_view bundleVersion);
std::string reminderRequestDateDefaultsKey(std::string_view bundleVersion);
std::string trackingVersionDefaultsKey(std::string_view bundleVersion);

// The same keys from the current connection and bundle.
std::string lastFreeSpaceAlertUserDefaultsKey();
std::string lastLowBatteryAlertUserDefaultsKey();
std::string didAutoDisplayGettingStartedForFirstConnectionToInternetUserDefaultsKey();
std::string userDefaultsAutoUploadCompletedDateKey();
std::string userDefaultsAutoUploadLargeFilesURLArrayKey();
std::string userDefaultsAutoUploadEnabledKey();
std::string lastDownloadedVideoURLDefaultsKey();
std::string didAutoDisplayGettingStartedUserDefaultsKey();
std::string firstUseDateUserDefaultsKey();
std::string useCountDefaultsKey();
std::string significantEventCountDefaultsKey();
std::string ratedCurrentVersionDefaultsKey();
std::string declinedToRateDefaultsKey();
std::string reminderRequestDateDefaultsKey();
std::string trackingVersionDefaultsKey();
