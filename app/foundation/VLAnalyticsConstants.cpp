/*
 * Keeps the tracking identifier in a function-local static behind a mutex; the getter returns a
 * copy, so a later set leaves earlier results unchanged.
 */
#include "app/foundation/VLAnalyticsConstants.h"

#include <mutex>
#include <utility>

namespace {

std::mutex trackingIdMutex;
std::string& trackingId() {
    static std::string value;
    return value;
}

}  // namespace

std::string kGoogleAnalyticsDeveloperDataTrackingId() {
    std::lock_guard lock(trackingIdMutex);
    return trackingId();
}

void setGoogleAnalyticsDeveloperDataTrackingId(std::string value) {
    std::lock_guard lock(trackingIdMutex);
    trackingId() = std::move(value);
}
