#include "app/cloudsync/VLCloudSyncSettings.h"

#include "platform/foundation/UserDefaults.h"

namespace {

std::string cloudSetting(const char* key, const char* builtIn) {
    const std::optional<std::string> set = pf::UserDefaults::standardUserDefaults()->stringForKey(key);
    return set && !set->empty() ? *set : std::string(builtIn);
}

}  // namespace

std::string VLGoogleTokenEndpoint() {
    return cloudSetting(kVLGoogleTokenEndpointKey, kVLDefaultGoogleTokenEndpoint);
}

VLGoogleOAuthClient VLGoogleOAuthClientForDeviceKind(long deviceKind) {
    if (deviceKind == kVLTessalyDeviceKind) {
        return {cloudSetting(kVLGoogleTessalyClientIDKey, kVLDefaultGoogleClientID),
                cloudSetting(kVLGoogleTessalyClientSecretKey, kVLDefaultGoogleClientSecret)};
    }
    return {cloudSetting(kVLGoogleObrantClientIDKey, kVLDefaultGoogleClientID),
            cloudSetting(kVLGoogleObrantClientSecretKey, kVLDefaultGoogleClientSecret)};
}

double VLGoogleSetUpOverlayTimeout() {
    const double set = pf::UserDefaults::standardUserDefaults()->doubleForKey(kVLGoogleSetUpOverlayTimeoutKey);
    return set > 0 ? set : kVLDefaultGoogleSetUpOverlayTimeout;
}
