/*
 * Builds the tracker in one call: the shared settings are read first, the tracker is asked for by
 * the chosen property, and its fields are set before the caller gets it.
 */
#include "extensions/shared/VLEExtensionAnalytics.h"

#include <optional>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"

std::shared_ptr<pf::AnalyticsTracker> VLEExtensionStartTracker(const char* propertyKey,
                                                               const std::string& defaultProperty) {
    std::string property = defaultProperty;
    // A value that is not text leaves the default in place.
    if (const pf::Value setting = sharedUserDefaults()->objectForKey(propertyKey);
        setting.isString() && !setting.string()->empty())
        property = *setting.string();
    auto tracker = pf::Analytics::trackerWithTrackingID(property);
    tracker->set(pf::kAnalyticsAnonymizeIp, "1");
    const pf::Value version = pf::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion");
    // Without a text version the field is set to nullopt.
    tracker->set(pf::kAnalyticsAppVersion, version.isString() ? std::optional(*version.string()) : std::nullopt);
    return tracker;
}
