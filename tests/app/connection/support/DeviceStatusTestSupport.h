/*
 * Brings the connection manager into the connected state on the simulated device without waiting
 * for a real ping reply, so a test starts with the service up and empty records. The test names
 * the calls the device offers through listCalls(), triggers a request, waits with until(), and
 * reads the result from the device's record, the fakes or a CapturedLog. The fakes only record and
 * call nothing back. SetUp() and TearDown() wrap those of the base fixture, whose managers they
 * use.
 */
#pragma once

// The device settings and status tests: recording fakes of the notices, the
// application's screens and analytics and the cloud-sync manager, and a
// fixture with the connection manager talking to the simulated device on
// loopback with a chosen API list.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/support/ConnectionTestSupport.h"
#include "app/foundation/VLFileLog.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/SystemLog.h"
#include "support/SimDevice.h"

namespace dstest {

struct FakeNotices : VLDeviceStatusNotices, conntest::Calls {
    void addLowDiskSpaceNotification() override { calls.push_back("addLowDisk"); }
    void removeLowDiskSpaceNotification() override { calls.push_back("removeLowDisk"); }
    void addDatabaseIndexingNotification() override { calls.push_back("addIndexing"); }
    void removeDatabaseIndexingNotification() override { calls.push_back("removeIndexing"); }
    void addUnsecuredWirelessRouterConnectionNotification() override { calls.push_back("addUnsecured"); }
    // The type becomes part of the name: type 4 is recorded as "remove4".
    void removeNotificationWithIdentifier(long type) override { calls.push_back("remove" + std::to_string(type)); }
};

struct FakeStatusApplication : VLDeviceStatusApplication, conntest::Calls {
    // A real tracker object, not a fake, so code that sends to it has something to work with.
    std::shared_ptr<pf::AnalyticsTracker> tracker = std::make_shared<pf::AnalyticsTracker>("test");
    // The charge values, kept apart from `calls` because there the number would be lost.
    std::vector<long> batteryEvents;
    void setShouldBounce(bool on) override { calls.push_back(on ? "bounce" : "noBounce"); }
    void displayHelp() override { calls.push_back("help"); }
    void showTelemetryAlertView() override { calls.push_back("telemetryAlert"); }
    void discardAllAlerts() override { calls.push_back("discardAlerts"); }
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override { return tracker; }
    void sendGoogleAnalyticsEventForBatteryCharge(long charge) override { batteryEvents.push_back(charge); }
    void showPleaseConnectToInternetForFWUpgradeAlertIfNeeded() override { calls.push_back("firmwarePrompt"); }
    void getAgents() override { calls.push_back("getAgents"); }
};

// The two login flags are independent, so a test can have either service, both or neither.
// Fetching folders or status leaves only a record.
struct FakeCloudConnection : VLCloudServiceConnection, conntest::Calls {
    bool dropbox = false, google = false;
    bool isDropboxLoggedIn() const override { return dropbox; }
    bool isGoogleDriveLoggedIn() const override { return google; }
    void startGetCloudSyncStatusTimer() override { calls.push_back("syncTimer"); }
    void getCloudRootFolders() override { calls.push_back("rootFolders"); }
    void getCloudStatus() override { calls.push_back("status"); }
};

/// Every line the system log and the file log would write, for the life of the object.
class CapturedLog {
public:
    CapturedLog() {
        // The sink holds `this`, so the object must stay in place while installed, and the
        // destructor has to take the sink away before lines_ is destroyed.
        pf::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            // Copied into a string, since a string_view does not own its text.
            lines_.emplace_back(line);
        });
    }
    ~CapturedLog() { pf::SystemLog::setSink({}); }
    // Returns a copy made under the lock, so the caller can go through it while further lines
    // arrive.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Searches within single lines; a text spread over two lines is not found.
    bool contains(const std::string& text) const {
        for (const std::string& l : lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Gives each name the revision "1". With no names the result is a list without entries, not a null
// pointer.
inline std::shared_ptr<const VLAPIVersionsManager::APIList> apiList(const std::vector<std::string>& calls) {
    auto list = std::make_shared<VLAPIVersionsManager::APIList>();
    for (const std::string& call : calls)
        list->push_back(VLAPIItem::itemWithDictionary(pf::Dictionary{{"name", call}, {"revisionAPI", "1"}}));
    return list;
}

/// The connection manager on the simulated device, the service up, with the named calls listed.
class DeviceStatusTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        ASSERT_TRUE(device.running());
        VLDeviceStatusNoticesProvider::setCurrent(notices);
        VLDeviceStatusApplicationProvider::setCurrent(statusApp);
        VLCloudServiceConnectionProvider::setCurrent(cloud);
        // The real engine link, so requests travel to the simulated device and appear in its
        // record.
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        manager->installServices();
        manager->setWifiUP(true);
        manager->updateIP(device.address());
        // The new address starts a wake-up ping; once the device has it, its cancel
        // below leaves nothing on the way that could land after the record is cleared.
        ASSERT_FALSE(device.waitForRequests(1).empty());
        // The ping result is handed in directly, which brings the service up with a known UID and
        // revision. The ASSERT on serviceOK() below confirms it before a test relies on it.
        manager->startPingRequestFinishedWithResult(pf::Dictionary{
            {kVLPingAPIResultKey, kAPI_PING_OK}, {kVLPingAPIUIDKey, "SIM-0001"}, {kVLPingAPIRevisionKey, "2.1.7"}});
        net->cancelPing();
        net->cancelWakeUpPing();
        ASSERT_EQ(manager->serviceOK(), 1);
        // Begins with no calls listed, so a test has to name the ones it needs.
        listCalls({});
        VLAPIVersionsManager::sharedInstance()->installServices();
        // Cleared last, so that what the setup itself caused on the device and in `work` is not
        // counted in the test.
        device.clearRequests();
        work->clear();
    }
    // Stops requests and timers first and drains the main loop while the providers are still set.
    // The base TearDown() follows at the end because it releases `manager` and `net`.
    void TearDown() override {
        manager->cancelStatusRequests();
        manager->stopScannerStatusTimer();
        net->cancelAllButPing();
        net->cancelWakeUpPing();
        pf::test::runUntilIdle();
        VLWebServiceFeatureGatesProvider::setCurrent(nullptr);
        VLAdministrationGatesProvider::setCurrent(nullptr);
        VLAPIVersionsManager::resetSharedInstance();
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        VLDeviceStatusNoticesProvider::setCurrent(nullptr);
        VLDeviceStatusApplicationProvider::setCurrent(nullptr);
        VLCloudServiceConnectionProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }
    // Replaces the whole list: after listCalls({"a"}) and listCalls({"b"}) only "b" is listed.
    void listCalls(const std::vector<std::string>& calls) {
        VLAPIVersionsManager::sharedInstance()->setAvailableAPIs(apiList(calls));
    }
    /// The device's requests of the endpoint so far.
    std::vector<pftest::SimDeviceRequest> requestsOf(const std::string& endpoint) {
        std::vector<pftest::SimDeviceRequest> out;
        for (const auto& r : device.requests())
            if (r.endpoint == endpoint) out.push_back(r);
        return out;
    }
    // Returns false when the condition was not met in time, so the result has to be checked.
    bool until(const std::function<bool()>& done) { return wstest::runMainUntil(done); }

    pftest::SimDevice device;
    std::shared_ptr<FakeNotices> notices = std::make_shared<FakeNotices>();
    std::shared_ptr<FakeStatusApplication> statusApp = std::make_shared<FakeStatusApplication>();
    std::shared_ptr<FakeCloudConnection> cloud = std::make_shared<FakeCloudConnection>();
};

}  // namespace dstest
