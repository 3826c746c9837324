// Analytics: the client's set-up at launch, the session flow, and the
// battery, failed-request and screen descriptions.
#include "app/core/VLLogSink.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"

namespace {

// Falls back to an empty string, since `front()` on an empty list is undefined. The language field
// of a report then stays blank but keeps its place.
std::string firstPreferredLanguage() {
    const std::vector<std::string> languages = pf::Bundle::preferredLanguages();
    return languages.empty() ? std::string() : languages.front();
}

}  // namespace

// Creates the tracker that the senders in this category test for. The address anonymising and the
// version are set before the first event, so that event carries them too.
void VLPelloranAppDelegate::configureAnalytics() {
    pf::Analytics::setTrackUncaughtExceptions(true);
    pf::Analytics::setDispatchInterval(15);
    pf::Analytics::setLogLevel(0);
    tracker_ = pf::Analytics::trackerWithTrackingID(kGoogleAnalyticsDeveloperDataTrackingId());
    pf::Analytics::setOptOut(
        pf::UserDefaults::standardUserDefaults()->boolForKey(kUserDefaultsEnableGoogleAnalyticsKey));
    tracker_->set(pf::kAnalyticsAnonymizeIp, "1");
    tracker_->set(pf::kAnalyticsAppVersion, bundleVersion());
    // The session marker is set for the app-start event alone and cleared right after it; left in
    // place, it would go out with later events and start a new session each time.
    tracker_->set(pf::kAnalyticsSessionControl, "start");
    tracker_->sendEvent(kGoogleAnalyticsUXEventString, kGoogleAnalyticsAppStartActionString, "", std::nullopt);
    tracker_->set(pf::kAnalyticsSessionControl, std::nullopt);
}

// Before `configureAnalytics` has run there is no tracker, and the event is dropped without
// notice.
void VLPelloranAppDelegate::sendEvent(const std::string& category, const std::string& action,
                                      const std::string& label) {
    if (tracker_) tracker_->sendEvent(category, action, label, std::nullopt);
}

// Joins the recorded steps and closes with the background step. A flow holding just "App Resumed
// from background" gives "App Resumed from background -> App sent to background"; an empty flow
// gives the closing text alone.
std::string VLPelloranAppDelegate::sessionFlowText() const {
    std::string flow;
    for (const std::string& step : appFlow_) flow += step + " -> ";
    return flow + "App sent to background";
}

// Builds eight comma-separated values whose meaning lies in their position. An unsupported battery
// status is therefore written as the not-available text and not left out, which would shift
// whatever a caller appends.
std::string VLPelloranAppDelegate::deviceDescriptionFields() const {
    // D1 to D8 (D9, the connection type, is added by each caller where its report wants it).
    const std::shared_ptr<VLAppDelegateNeighbours> n = neighbours_;
    const std::string battery = n->isBatteryStatusSupported()
                                    ? stringWithBucketizedValueForBatteryCharge(n->deviceBatteryPercentage())
                                    : std::string(kNotAvailableString);
    return pf::format("%@,%@,%@,%@,%@,%@,%@,%@", bundleVersion(), nameOfVLLanguage(currentVLLanguage()), deviceModel(),
                      vlSysVersion(), firstPreferredLanguage(), n->deviceModelForAnalytics(), n->firmwareRevision(),
                      battery);
}

// Sends nine values. The first seven match `deviceDescriptionFields`, but the eighth is the
// connection type and the ninth the bucket of the given charge, so that helper cannot be reused
// here.
void VLPelloranAppDelegate::sendGoogleAnalyticsEventForBatteryCharge(long charge) {
    const std::shared_ptr<VLAppDelegateNeighbours> n = neighbours_;
    // The device's own battery field is left out here; the connection type comes before the bucket.
    const std::string label =
        pf::format("%@,%@,%@,%@,%@,%@,%@,%@,%@", bundleVersion(), nameOfVLLanguage(currentVLLanguage()), deviceModel(),
                   vlSysVersion(), firstPreferredLanguage(), n->deviceModelForAnalytics(), n->firmwareRevision(),
                   n->connectionTypeText(), stringWithBucketizedValueForBatteryCharge(charge));
    VLLogLine(1, 8, pf::format("Battery Event_Battery Charge Value_%@", label));
    if (tracker_) tracker_->sendEvent("Battery Event", "Battery Charge Value", label, std::nullopt);
}

// The label has ten values: the eight device fields, the connection type, then the failure text.
// It is logged even when there is no tracker to send it.
void VLPelloranAppDelegate::sendGoogleAnalyticsEventForAPIFailure(const std::string& failure) {
    const std::string label = pf::format("%@,%@,%@", deviceDescriptionFields(), neighbours_->connectionTypeText(),
                                         pf::format("Failure for API: %@", failure));
    VLLogLine(1, 8, pf::format("API Request_Failure_%@", label));
    if (tracker_) tracker_->sendEvent("API Request", "Failure", label, std::nullopt);
}

// Only builds the text and sends nothing. The layout is that of the failure label, with the screen
// in tenth place.
std::string VLPelloranAppDelegate::googleAnalyticsDescriptionForScreen(const std::string& screen) const {
    return pf::format("%@,%@,%@", deviceDescriptionFields(), neighbours_->connectionTypeText(), screen);
}
