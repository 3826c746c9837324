#pragma once

// The location manager: whether location services are on, the user's
// authorisation, significant-change monitoring and the delegate that hears
// updates. Headless there is no position source: tests (or the entry point)
// deliver updates and failures through the trigger calls, which reach the
// delegate of every manager that is monitoring. Main thread.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace pf {

class LocationManager;

enum class AuthorizationStatus : long {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4
};

struct Location {
    double latitude = 0;
    double longitude = 0;
};

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) {
        (void)manager, (void)locations;
    }
    virtual void didFailWithError(LocationManager& manager, const ErrorPtr& error) { (void)manager, (void)error; }
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static std::shared_ptr<LocationManager> create();
    ~LocationManager();

    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();

    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LocationManagerDelegate>& delegate) { delegate_ = delegate; }
    /// Asks the user; the answer is what the test set with `setUserAnswer` (always by default).
    void requestAlwaysAuthorization();
    void startMonitoringSignificantLocationChanges();
    void stopMonitoringSignificantLocationChanges();
    bool isMonitoringSignificantLocationChanges() const { return monitoring_; }

    // The test's side.
    static void setLocationServicesEnabled(bool enabled);
    static void setAuthorizationStatus(AuthorizationStatus status);
    /// The status a permission request ends in.
    static void setUserAnswer(AuthorizationStatus status);
    /// How many permission requests were made.
    static long authorizationRequests();
    /// Delivers an update to every monitoring manager's delegate; dropped without permission.
    static void deliverSignificantChange(const Location& location);
    static void deliverFailure(const ErrorPtr& error);
    static void resetForTesting();

private:
    LocationManager() = default;
    std::weak_ptr<LocationManagerDelegate> delegate_;
    bool monitoring_ = false;
};

}  // namespace pf
