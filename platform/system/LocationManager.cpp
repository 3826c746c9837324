/*
 * Keeps one process-wide state (services switch, permission status, prepared answer, request
 * count, monitoring list) that the static calls read and change. An instance holds only its
 * delegate and a monitoring flag. Starting to monitor puts a weak reference in the shared list,
 * and deliveries walk that list to reach the delegates, so listing a manager does not keep it
 * alive.
 */
#include "platform/system/LocationManager.h"

#include <algorithm>

namespace pf {

namespace {

struct LocationState {
    bool enabled = true;
    AuthorizationStatus status = AuthorizationStatus::NotDetermined;
    AuthorizationStatus answer = AuthorizationStatus::AuthorizedAlways;
    long requests = 0;
    std::vector<std::weak_ptr<LocationManager>> monitoring;
};

LocationState& locationState() {
    static LocationState s;
    return s;
}

bool permitted() {
    const AuthorizationStatus s = locationState().status;
    return s == AuthorizationStatus::AuthorizedAlways || s == AuthorizationStatus::AuthorizedWhenInUse;
}

// Takes strong references before a delegate runs, so a delegate may stop monitoring or release a
// manager without disturbing the caller's loop. A manager stopped midway through a delivery is
// still in this copy and still hears it.
std::vector<std::shared_ptr<LocationManager>> monitoringManagers() {
    std::vector<std::shared_ptr<LocationManager>> out;
    for (auto& weak : locationState().monitoring)
        if (auto m = weak.lock()) out.push_back(std::move(m));
    return out;
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::create() {
    return std::shared_ptr<LocationManager>(new LocationManager);
}

LocationManager::~LocationManager() = default;

bool LocationManager::locationServicesEnabled() {
    return locationState().enabled;
}
AuthorizationStatus LocationManager::authorizationStatus() {
    return locationState().status;
}

void LocationManager::requestAlwaysAuthorization() {
    ++locationState().requests;
    // Only an undecided status changes: with Denied already set, a request is counted but the
    // status stays Denied.
    if (locationState().status == AuthorizationStatus::NotDetermined) locationState().status = locationState().answer;
}

void LocationManager::startMonitoringSignificantLocationChanges() {
    // A second entry in the list would call the delegate twice per delivery.
    if (monitoring_) return;
    monitoring_ = true;
    locationState().monitoring.push_back(weak_from_this());
}

void LocationManager::stopMonitoringSignificantLocationChanges() {
    monitoring_ = false;
    auto& list = locationState().monitoring;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const std::weak_ptr<LocationManager>& w) {
                                  auto m = w.lock();
                                  // Entries of destroyed managers are swept out here too.
                                  return !m || m.get() == this;
                              }),
               list.end());
}

void LocationManager::setLocationServicesEnabled(bool enabled) {
    locationState().enabled = enabled;
}
void LocationManager::setAuthorizationStatus(AuthorizationStatus status) {
    locationState().status = status;
}
void LocationManager::setUserAnswer(AuthorizationStatus status) {
    locationState().answer = status;
}
long LocationManager::authorizationRequests() {
    return locationState().requests;
}

void LocationManager::deliverSignificantChange(const Location& location) {
    if (!locationState().enabled || !permitted()) return;
    for (auto& m : monitoringManagers())
        if (auto d = m->delegate()) d->didUpdateLocations(*m, {location});
}

void LocationManager::deliverFailure(const ErrorPtr& error) {
    // Unlike updates, failures pass whatever the switch and permission say.
    for (auto& m : monitoringManagers())
        if (auto d = m->delegate()) d->didFailWithError(*m, error);
}

void LocationManager::resetForTesting() {
    locationState() = LocationState{};
}

}  // namespace pf
