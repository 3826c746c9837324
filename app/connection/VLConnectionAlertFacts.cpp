/*
 * Answers the alert catalogue's questions by forwarding them to the connection managers. The facts
 * object holds the connection manager weakly and locks it anew for each question, so an alert can
 * still ask after the manager is gone and gets a neutral answer. Consent travels the other way,
 * from the alert's button through ConsentAnswer to the manager.
 */
#include "app/connection/VLConnectionAlertFacts.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLCustomViewAlertView.h"

namespace {

// The consent alert's answer goes to the manager, which tells the device.
class ConsentAnswer : public VLAlertViewDelegate {
public:
    explicit ConsentAnswer(std::weak_ptr<VLPelloranConnectionManager> manager) : manager_(std::move(manager)) {}
    // The alert's tag goes along with the button index, so the manager can tell which alert was
    // answered. Once the manager is gone, the click is dropped.
    void clickedButtonAtIndex(VLCustomViewAlertView& alert, long index) override {
        if (auto manager = manager_.lock()) manager->alertViewClickedButtonAtIndex(alert.tag(), index);
    }

private:
    std::weak_ptr<VLPelloranConnectionManager> manager_;
};

// The lock in each getter keeps the manager alive for the length of that call. A new getter should
// follow the pattern and choose a fallback for a manager that no longer exists.
class ConnectionAlertFacts : public VLAlertConnectionFacts {
public:
    // The consent delegate is made once and owned here, so consentDelegate() returns the same
    // object each time.
    explicit ConnectionAlertFacts(const std::shared_ptr<VLPelloranConnectionManager>& manager)
        : manager_(manager), consent_(std::make_shared<ConsentAnswer>(manager)) {}

    long telemetryState() const override {
        auto m = manager_.lock();
        // The fallback is 1 here, unlike the 0 of serviceOK().
        return m ? m->telemetryState() : 1;
    }
    void setTelemetry(bool allowed) override {
        // The manager takes a number: true is passed as 1, false as 0.
        if (auto m = manager_.lock()) m->setTelemetry(allowed ? 1 : 0);
    }
    bool isGetTelemetrySupported() const override {
        return VLAPIVersionsManager::sharedInstance()->isGetTelemetrySupported();
    }
    std::shared_ptr<VLAlertViewDelegate> consentDelegate() const override { return consent_; }

    long serviceOK() const override {
        auto m = manager_.lock();
        return m ? m->serviceOK() : 0;
    }
    std::string connectedZRVModelName() const override {
        auto m = manager_.lock();
        return m ? m->connectedZRVModelName() : std::string();
    }
    std::optional<std::string> UID() const override {
        auto m = manager_.lock();
        return m ? m->UID() : std::nullopt;
    }
    bool isAPMode() const override {
        auto m = manager_.lock();
        return m && m->isAPMode();
    }
    bool wifiUP() const override {
        auto m = manager_.lock();
        return m && m->wifiUP();
    }
    bool dataPlanUP() const override {
        auto m = manager_.lock();
        return m && m->dataPlanUP();
    }
    bool hasCurrentDevice() const override {
        auto m = manager_.lock();
        return m && m->storedCurrentDevice();
    }
    // No manager, no current device and a device without an SSID all give the same empty answer.
    std::optional<std::string> currentDeviceSSID() const override {
        auto m = manager_.lock();
        auto device = m ? m->storedCurrentDevice() : nullptr;
        return device ? device->ssid : std::nullopt;
    }
    // False also covers the case of no device, so ask hasCurrentDevice() where the difference
    // matters.
    bool currentDeviceIsHardwired() const override {
        auto m = manager_.lock();
        auto device = m ? m->storedCurrentDevice() : nullptr;
        return device && device->isHardwired;
    }
    bool isMonitoringJoinNetwork() const override {
        auto m = manager_.lock();
        return m && m->isMonitoringJoinNetwork();
    }
    bool firmwareIsEqualOrGreaterThanQiullon() const override {
        auto m = manager_.lock();
        return m && m->firmwareIsEqualOrGreaterThanQiullon();
    }
    std::optional<std::string> failedToConnectNetwork() const override {
        auto m = manager_.lock();
        return m ? m->failedToConnectNetwork() : std::nullopt;
    }

    // This and the two getters below ask shared instances directly, so their answers don't depend
    // on manager_ being alive.
    bool hasSelectedAgent() const override {
        return VLVorrelConnectionManager::sharedInstance()->selectedAgent() != nullptr;
    }
    bool hasSelectedRelayDevice() const override {
        return VLRemoteAccessConnectionManager::sharedInstance()->selectedDevice() != nullptr;
    }
    bool hasFilteredWANDevices() const override {
        return !VLRemoteAccessConnectionManager::sharedInstance()->filteredWANDevices().empty();
    }

private:
    std::weak_ptr<VLPelloranConnectionManager> manager_;
    std::shared_ptr<ConsentAnswer> consent_;
};

}  // namespace

// Installing does not keep the manager alive; the caller must hold it for as long as the facts
// should give real answers.
void installConnectionAlertFacts(const std::shared_ptr<VLPelloranConnectionManager>& manager) {
    VLAlertConnectionFactsProvider::setCurrent(manager ? std::make_shared<ConnectionAlertFacts>(manager) : nullptr);
}
