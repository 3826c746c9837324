/*
 * Forwards one filter event to whichever tracker the application delegate holds at that moment,
 * with only the action text varying from call to call.
 */
#include "app/search/VLFiltersAnalytics.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/search/VLFiltersConstants.h"
#include "platform/system/Analytics.h"

void VLFiltersSendAnalyticsEvent(const std::string& action) {
    auto delegate = VLAppDelegateProvider::current();
    const std::shared_ptr<pf::AnalyticsTracker> tracker = delegate ? delegate->googleDataFormatTracker() : nullptr;
    if (!tracker) return;
    tracker->sendEvent(kVLFiltersAnalyticsCategory, action, kVLFiltersAnalyticsLabel, std::nullopt);
}
