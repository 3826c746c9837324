#include "app/connection/VLDeviceStatusNeighbours.h"

namespace {

/// The answers once the missing application is reported.
class UnavailableDeviceStatusApplication final : public VLDeviceStatusApplication {
public:
    void setShouldBounce(bool) override {}
    void displayHelp() override {}
    void showTelemetryAlertView() override {}
    void discardAllAlerts() override {}
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override {
        return pf::Analytics::defaultTracker();
    }
    void sendGoogleAnalyticsEventForBatteryCharge(long) override {}
    void showPleaseConnectToInternetForFWUpgradeAlertIfNeeded() override {}
    void getAgents() override {}
};

}  // namespace

std::shared_ptr<VLDeviceStatusApplication> VLDeviceStatusApplicationRequired() {
    if (auto installed = VLDeviceStatusApplicationProvider::required()) return installed;
    static const auto unavailable = std::make_shared<UnavailableDeviceStatusApplication>();
    return unavailable;
}
