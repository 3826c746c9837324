// Linked into the test programs of the application and the extensions: at
// the start of each test, every screen seam the services' floor declares,
// and every required seam of the floor's own, that nothing has installed
// answers as nothing is known (no root screen, the service down, nothing
// playing, no current device), as it would for a part tested alone.
// A test installs its own fake to say otherwise; the composition's tests,
// which must see what the application installs, do without this.

#include <gtest/gtest.h>

#include "app/connection/VLRemoteAccessServices.h"
#include "support/app/ServiceFloorSeamDoubles.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

template <class Interface, class Double>
void fillServiceSeam() {
    if (!VLServiceProvider<Interface>::current()) VLServiceProvider<Interface>::setCurrent(std::make_shared<Double>());
}

class ServiceSeamDefaults final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        fillServiceSeam<VLControllerQueryServices, NullControllerQueryServices>();
        fillServiceSeam<VLScreenRouterServices, NullScreenRouterServices>();
        fillServiceSeam<VLAlertApplicationFacts, NullAlertApplicationFacts>();
        fillServiceSeam<VLAlertConnectionFacts, NullAlertConnectionFacts>();
        fillServiceSeam<VLAlertNetManagerFacts, NullAlertNetManagerFacts>();
        fillServiceSeam<VLAlertNotifications, NullAlertNotifications>();
        fillServiceSeam<VLBackgroundPlaybackServices, NullBackgroundPlaybackServices>();
        fillServiceSeam<VLBaseScreenRouting, NullBaseScreenRouting>();
        // The application's own: the relay manager of the moment, which tests reset and steer.
        fillServiceSeam<VLRemoteAccessDeviceStatusSource, VLRemoteAccessRelayStatusSource>();
        // The floor's own required seams.
        fillServiceSeam<VLContentServices, NullContentServices>();
        fillServiceSeam<VLDeviceOwnership, NullDeviceOwnership>();
        fillServiceSeam<VLRenameServices, NullRenameServices>();
        fillServiceSeam<VLWebServiceRelay, NullWebServiceRelay>();
        fillServiceSeam<VLAPIVersionsFollowUps, DeviceWorkFollowUps>();
        fillServiceSeam<VLDataManagerServices, NullDataManagerServices>();
        fillServiceSeam<VLDeviceStatusApplication, NullDeviceStatusApplication>();
        fillServiceSeam<VLFirmwareUpgradeServices, DeviceOnlyFirmwareUpgradeServices>();
        fillServiceSeam<VLRemoteAccessEnvironment, DeviceOnlyRemoteAccessEnvironment>();
        fillServiceSeam<VLLocalStoreServices, NullLocalStoreServices>();
    }
};

[[maybe_unused]] const bool serviceSeamDefaultsListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ServiceSeamDefaults);
    return true;
}();

}  // namespace
