#include "platform/system/LocationManager.h"

#include <algorithm>

namespace pf {

namespace {

struct State {
    bool enabled = true;
    AuthorizationStatus status = AuthorizationStatus::NotDetermined;
    AuthorizationStatus answer = AuthorizationStatus::AuthorizedAlways;
    long requests = 0;
    std::vector<std::weak_ptr<LocationManager>> monitoring;
};

State& state() {
    static State s;
    return s;
}

bool permitted() {
    const AuthorizationStatus s = state().status;
    return s == AuthorizationStatus::AuthorizedAlways || s == AuthorizationStatus::AuthorizedWhenInUse;
}

std::vector<std::shared_ptr<LocationManager>> monitoringManagers() {
    std::vector<std::shared_ptr<LocationManager>> out;
    for (auto& weak : state().monitoring)
        if (auto m = weak.lock()) out.push_back(std::move(m));
    return out;
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::create() { return std::shared_ptr<LocationManager>(new LocationManager); }

LocationManager::~LocationManager() = default;

bool LocationManager::locationServicesEnabled() { return state().enabled; }
AuthorizationStatus LocationManager::authorizationStatus() { return state().status; }

void LocationManager::requestAlwaysAuthorization() {
    ++state().requests;
    if (state().status == AuthorizationStatus::NotDetermined) state().status = state().answer;
}

void LocationManager::startMonitoringSignificantLocationChanges() {
    if (monitoring_) return;
    monitoring_ = true;
    state().monitoring.push_back(weak_from_this());
}

void LocationManager::stopMonitoringSignificantLocationChanges() {
    monitoring_ = false;
    auto& list = state().monitoring;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const std::weak_ptr<LocationManager>& w) {
                                  auto m = w.lock();
                                  return !m || m.get() == this;
                              }),
               list.end());
}

void LocationManager::setLocationServicesEnabled(bool enabled) { state().enabled = enabled; }
void LocationManager::setAuthorizationStatus(AuthorizationStatus status) { state().status = status; }
void LocationManager::setUserAnswer(AuthorizationStatus status) { state().answer = status; }
long LocationManager::authorizationRequests() { return state().requests; }

void LocationManager::deliverSignificantChange(const Location& location) {
    if (!state().enabled || !permitted()) return;
    for (auto& m : monitoringManagers())
        if (auto d = m->delegate()) d->didUpdateLocations(*m, {location});
}

void LocationManager::deliverFailure(const ErrorPtr& error) {
    for (auto& m : monitoringManagers())
        if (auto d = m->delegate()) d->didFailWithError(*m, error);
}

void LocationManager::resetForTesting() { state() = State{}; }

}  // namespace pf
