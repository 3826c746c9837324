/*
 * Lets the connection code run without its real neighbours: the fixture installs the fakes as
 * current providers, then creates the managers that call them. A fake answers questions from
 * public fields the test sets and notes commands by name, so a test sets fields, acts, and reads
 * the record. Most commands have no further effect, and state changes only where a fake's method
 * says so. Derived fixtures call the base SetUp() first and the base TearDown() last, because the
 * managers exist only between the two.
 */
#pragma once

// Recording fakes of what the connection spine asks of its neighbours (the
// application delegate and its screens, the remote-access managers, the
// device work of later parts, discovery), a scriptable reachability model,
// and the fixture that installs them with a fresh home, a manual clock and
// fresh connection and network managers.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLFerrowynNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/system/CaptiveNetwork.h"
#include "platform/system/NetworkReachability.h"
#include "support/TestSupport.h"

namespace conntest {

/// Every call as its name, in order.
struct Calls {
    // Each fake has its own list, so the order of calls is known within one fake but not between
    // two.
    std::vector<std::string> calls;
    // Matches the whole name, so a name with a number in it, such as "select3", has to be given in
    // full.
    int count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }
    // Empties the names only. Records a fake keeps elsewhere, such as overlays, events or
    // lowBattery, stay.
    void clear() { calls.clear(); }
};

// Setters with a matching field store the value and leave no entry in `calls`; the commands are
// recorded. A test checks the first kind through the field and the second through count().
struct FakeApplication : VLConnectionApplication, Calls {
    // The defaults describe an active application past its first run, with no alert, video or
    // movie player showing.
    long state = Active;
    bool reestablishing = false, canClose = true, manuallySelected = false, lostTemporarily = false;
    bool askResume = false, dataPlanAllowed = false, videoPlaying = false, firstRunDone = true, moviePlayer = false;
    // Set by the test alone. Showing or dismissing the alert is recorded but does not change this
    // flag, so a test that needs the alert on screen sets it to true itself.
    bool alert1060 = false;
    // The text of each "overlay" entry in `calls`, in the same order, until clear() empties only
    // the names.
    std::vector<std::string> overlays;
    std::vector<std::string> events;

    long applicationState() const override { return state; }
    bool isReestablishingConnection() const override { return reestablishing; }
    void setIsReestablishingConnection(bool on) override { reestablishing = on; }
    bool canCloseReestablishingConnectionAlert() const override { return canClose; }
    void setCanCloseReestablishingConnectionAlert(bool on) override { canClose = on; }
    bool isServerManuallySelected() const override { return manuallySelected; }
    void setIsServerManuallySelected(bool on) override { manuallySelected = on; }
    bool lostConnectionTemporaryWithDevice() const override { return lostTemporarily; }
    void setLostConnectionTemporaryWithDevice(bool on) override { lostTemporarily = on; }
    bool shouldAskUserToResumeDownload() const override { return askResume; }
    void setShouldAskUserToResumeDownload(bool on) override { askResume = on; }
    // No field keeps this value, so it is recorded under one of two names and a test can tell on
    // from off.
    void setResetSkippedByMoviePlayer(bool on) override { calls.push_back(on ? "resetSkipped" : "resetNotSkipped"); }
    bool allowsCommunicationOverDataPlan() const override { return dataPlanAllowed; }
    bool isVideoMediaAssetPlaying() const override { return videoPlaying; }
    bool firstRunDoneForGettingStartedView() const override { return firstRunDone; }
    bool keyWindowPresentsMoviePlayer() const override { return moviePlayer; }
    void fetchPartitions() override { calls.push_back("fetchPartitions"); }
    void popToRootViewController(bool) override { calls.push_back("popToRoot"); }
    void showActivityOverayWithText(const std::string& text) override {
        calls.push_back("overlay");
        overlays.push_back(text);
    }
    void hideActivityOverlay() override { calls.push_back("hideOverlay"); }
    void startSignificantChangeUpdates() override { calls.push_back("startLocation"); }
    void stopSignificantLocationChangeUpdates() override { calls.push_back("stopLocation"); }
    // The tag becomes part of the name: tag 3 is recorded as "select3". The second argument is not
    // recorded.
    void handleSelectionWithTag(long long tag, bool) override { calls.push_back("select" + std::to_string(tag)); }
    bool isReestablishingConnectionAlertShown() const override { return alert1060; }
    void dismissReestablishingConnectionAlert() override { calls.push_back("dismiss1060"); }
    void showReestablishingConnectionAlert() override { calls.push_back("show1060"); }
    void showSwitchingBetweenWiFiAndDataPlanAlert() override { calls.push_back("dataPlanAlert"); }
    void showResumeDownloadAlert() override { calls.push_back("resumeAlert"); }
    // Joined with slashes, so "A", "b" and "c" give "A/b/c". Events do not appear in `calls`.
    void sendEvent(const std::string& c, const std::string& a, const std::string& l) override {
        events.push_back(c + "/" + a + "/" + l);
    }
};

// Holds two separate selections, the hosted agent and the relay device. The code under test can
// change the agent through this interface, while relayDevice changes only when the test sets it.
struct FakeRemote : VLConnectionRemoteAccess, Calls {
    std::optional<VLRemoteDevice> agent, relayDevice;
    // Independent of agentsListed and of `lan`: a test that wants a consistent picture has to set
    // all of them.
    long available = 0;
    std::vector<std::string> wanSerials;
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> lan;
    // Has to match the host in the addresses remoteDevice() builds, or isVorrelURL() would not
    // recognise them.
    std::string hostedDomain = "agents.example.test";

    std::optional<VLRemoteDevice> selectedAgent() const override { return agent; }
    // Stores the choice as well as recording it, so selectedAgent() returns the new value at once.
    // Passing no agent is recorded as "clearAgent".
    void setSelectedAgent(const std::optional<VLRemoteDevice>& a) override {
        agent = a;
        calls.push_back(a ? "selectAgent" : "clearAgent");
    }
    // Drops the agent too, but is recorded as "resetHosted" and not as "clearAgent", so the two
    // ways of losing an agent can be told apart.
    void resetHostedSession() override {
        agent.reset();
        calls.push_back("resetHosted");
    }
    long numberOfAvailableDevices() const override { return available; }
    bool agentsListed = false;
    bool hasAgents() const override { return agentsListed; }
    void selectPrefferedCommunication() override { calls.push_back("selectPreffered"); }
    void connectToTheOnlyDeviceIfAvailable() override { calls.push_back("connectToTheOnly"); }
    void getAgents() override { calls.push_back("getAgents"); }
    // Looks for the domain anywhere in the address, so the full pass-through address of an agent
    // matches.
    bool isVorrelURL(const std::string& url) const override { return url.find(hostedDomain) != std::string::npos; }
    std::optional<std::string> vorrelUsername() const override { return "anna"; }
    // Contains letters outside ASCII, so code that encodes the credentials has to cope with
    // characters of more than one byte.
    std::optional<std::string> vorrelPassword() const override { return "pässwörd"; }
    std::optional<VLRemoteDevice> selectedDevice() const override { return relayDevice; }
    // Only recorded: relayDevice stays set, and selectedDevice() goes on returning it.
    void disconnect() override { calls.push_back("disconnect"); }
    void startDiscovery() override { calls.push_back("startDiscovery"); }
    void stopDiscovery() override { calls.push_back("stopDiscovery"); }
    void logout() override { calls.push_back("logout"); }
    void autoLoginToRemoteAccess() override { calls.push_back("autoLogin"); }
    std::vector<std::string> filteredWANDeviceSerials() const override { return wanSerials; }
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> LANDevices() const override { return lan; }
};

// Stands for the work that follows a connection. Apart from the API list, its commands change no
// answer: flushing or removing partitions, for example, leaves `partitions` as the test set it.
struct FakeWork : VLConnectionDeviceWork, Calls {
    bool apis = false, scannerSupported = false, hostnameAPI = false, partitions = false, storedDownloads = false;
    bool autoNavigation = false;
    // The values passed with each low-battery notice. Removals go to `calls`, so the order of
    // notices and removals is not visible.
    std::vector<long> lowBattery;

    void getSSID() override { calls.push_back("getSSID"); }
    void getHDDStatistics() override { calls.push_back("getHDDStatistics"); }
    void getCategoryCount() override { calls.push_back("getCategoryCount"); }
    void getTelemetry() override { calls.push_back("getTelemetry"); }
    void getBatteryStatus() override { calls.push_back("getBatteryStatus"); }
    void handleClientDeviceRegistration() override { calls.push_back("registration"); }
    void performCloudCalls() override { calls.push_back("cloud"); }
    void startScannerStatusTimer() override { calls.push_back("startScanner"); }
    void stopScannerStatusTimer() override { calls.push_back("stopScanner"); }
    void cancelStatusRequests() override { calls.push_back("cancelStatusRequests"); }
    bool isAutoNavigationAllowed() const override { return autoNavigation; }
    bool hasAvailableAPIs() const override { return apis; }
    void clearAvailableAPIs() override {
        apis = false;
        calls.push_back("clearAPIs");
    }
    // The list counts as available as soon as it is asked for, without a reply to wait for, until
    // clearAvailableAPIs() takes it away again.
    void getAPIVersions() override {
        apis = true;
        calls.push_back("getAPIVersions");
    }
    bool isScannerStatusSupported() const override { return scannerSupported; }
    bool isGetHostnameAPIAvailable() const override { return hostnameAPI; }
    void resetFerrowynInfo() override { calls.push_back("resetFerrowyn"); }
    void isFerrowynAppInstalledRequest() override { calls.push_back("ferrowynInstalled"); }
    void getBrisolaFWVersionRequest() override { calls.push_back("brisolaFW"); }
    void addUpdateFirmwareNotificationIfNeeded() override { calls.push_back("firmwareNotice"); }
    void resumeUploadQueues() override { calls.push_back("resumeUploads"); }
    void restartUpload() override { calls.push_back("restartUpload"); }
    void cancelAllAutoUploads() override { calls.push_back("cancelAutoUploads"); }
    void restoreDownload() override { calls.push_back("restoreDownload"); }
    bool hasStoredDownloads() const override { return storedDownloads; }
    void restoreFileOperations() override { calls.push_back("restoreFileOperations"); }
    void cancelFileOperationsAndProgressWithoutRemovingDBEntry() override { calls.push_back("stopFileOperations"); }
    void cancelAllItemsAndSuspend(bool) override { calls.push_back("cancelItems"); }
    void cancelAllImageItemsAndSuspend(bool) override { calls.push_back("cancelImages"); }
    void flushPartitions() override { calls.push_back("flushPartitions"); }
    void removeAllPartitions() override { calls.push_back("removeAllPartitions"); }
    bool hasPartitions() const override { return partitions; }
    void setSelectedPartitionIndex(long) override { calls.push_back("partitionIndex0"); }
    void clearAllIndexes() override { calls.push_back("clearAllIndexes"); }
    void clearAllFiltersForAllTypes() override { calls.push_back("clearFilters"); }
    void setupTasks() override { calls.push_back("setupTasks"); }
    void addLowBatteryNotification(long p) override { lowBattery.push_back(p); }
    void removeLowBatteryNotification() override { calls.push_back("removeLowBattery"); }
    void isNetworkAccessPoint() override { calls.push_back("isNetworkAccessPoint"); }
    void getConnectedNetwork() override { calls.push_back("getConnectedNetwork"); }
    void getHostname() override { calls.push_back("getHostname"); }
};

// Returns `devices` as the test filled it; no filtering takes place here.
struct FakeDiscovery : VLDeviceDiscovery, Calls {
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> devices;
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> filteredZRVDevices() override { return devices; }
    void startListening() override { calls.push_back("startListening"); }
    void updateTheArrayOfStoredNetworkItems() override { calls.push_back("updateStored"); }
};

/// Flags per target address (or host name); "unreadable" answers none.
struct FakeReachabilityModel : pf::NetworkReachabilityModel {
    // Held while an answer is taken from the script and counted. A test that changes the script
    // during a running watch needs it as well.
    std::mutex mutex;
    // No value means the flags cannot be read, which is not the same as 0, flags that were read
    // with none set.
    std::optional<std::uint32_t> linkLocal;
    std::vector<std::optional<std::uint32_t>> script;  // answers for the link-local watch, in order, then `linkLocal`
    // Counts the link-local reads only, whether scripted, unreadable or answered from `linkLocal`.
    int reads = 0;
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget& target) override {
        std::lock_guard lock(mutex);
        // Any other target, including one without an address, gets 0 and is not counted. The
        // missing address is tested first because the comparison dereferences it.
        if (!target.address || target.address->text() != std::string("169.254.0.0")) return 0;
        ++reads;
        if (!script.empty()) {
            // Copied before the erase, which would leave a reference to the front element
            // dangling. With a script of {kWiFiFlags, nullopt} and linkLocal 0, the reads give
            // kWiFiFlags, then no value, then 0 from there on.
            auto answer = script.front();
            script.erase(script.begin());
            return answer;
        }
        return linkLocal;
    }
};

// Told apart from the cellular flags by the second bit alone: both are reachable, this one
// directly, the other over WWAN.
inline constexpr std::uint32_t kWiFiFlags =
    pf::kNetworkReachabilityFlagsReachable | pf::kNetworkReachabilityFlagsIsDirect;
inline constexpr std::uint32_t kCellularFlags =
    pf::kNetworkReachabilityFlagsReachable | pf::kNetworkReachabilityFlagsIsWWAN;

// Builds an item without announcing it. The test puts it into discovery->devices or remote->lan
// for the managers to find.
inline std::shared_ptr<VLPelloranNetworkItem> drive(const std::string& serial, const std::string& address,
                                                    bool wired = false) {
    auto item = VLPelloranNetworkItem::create();
    item->serial = serial;
    item->ipAddress = address;
    item->isHardwired = wired;
    return item;
}

// The ID goes into both the summary and the path, so the two agree. remoteDevice("NAS-1") has the
// names "NAS NAS-1" and "Remote NAS-1", the serial "NAS-1" and a path ending in /agent-1/.
inline VLRemoteDevice remoteDevice(const std::string& serial, const std::string& id = "agent-1") {
    return VLRemoteDevice{VLRemoteDeviceSummary{id, "NAS " + serial, "Remote " + serial, serial},
                          "https://agents.example.test/vorrel/passthrough/" + id + "/"};
}

/// Fresh managers over the fakes, in a home of their own, on a manual clock.
class ConnectionTest : public pftest::HomeTest {
protected:
    /// `manualClock` false: the real clock (for real multicast exchanges).
    explicit ConnectionTest(bool manualClock = true) {
        // Installed in the constructor, so it is in place before SetUp() creates the managers. As
        // the first member declared below, it also outlives the other members of this class.
        if (manualClock) clock = std::make_unique<pf::test::ManualClockScope>();
    }
    // The providers are set before the shared instances are first asked for, so a manager that
    // looks up a neighbour while it is being created finds the fake.
    void SetUp() override {
        VLConnectionApplicationProvider::setCurrent(application);
        VLConnectionRemoteAccessProvider::setCurrent(remote);
        VLConnectionDeviceWorkProvider::setCurrent(work);
        VLDeviceDiscoveryProvider::setCurrent(discovery);
        pf::NetworkReachability::setModel(reachability);
        pf::CaptiveNetwork::setCurrentSSID("HomeNet");
        manager = VLPelloranConnectionManager::sharedInstance();
        // Reads `gateway` at the time of the call, so a test may change it later. The lambda holds
        // `this`, so the manager must not outlive the fixture; TearDown() resets it.
        manager->setGatewayAddressProvider([this] { return gateway; });
        net = VLNetManager::sharedInstance();
    }
    // Works backwards: listening stops while the fakes are still installed, then the managers go,
    // then the providers. The check on `manager` covers a SetUp() that ended before creating it.
    void TearDown() override {
        if (manager) manager->stopWifiListen();
        // The fixture's own references go before the shared instances are reset; otherwise they
        // would keep the old managers alive beyond the reset.
        manager.reset();
        net.reset();
        VLNetManager::resetSharedInstance();
        VLPelloranConnectionManager::resetSharedInstance();
        VLConnectionApplicationProvider::setCurrent(nullptr);
        VLConnectionRemoteAccessProvider::setCurrent(nullptr);
        VLFerrowynServicesProvider::setCurrent(nullptr);
        VLConnectionDeviceWorkProvider::setCurrent(nullptr);
        VLDeviceDiscoveryProvider::setCurrent(nullptr);
        // This provider and the three after it are not set in SetUp() above. They are cleared here
        // because a derived fixture or the code under test may have set them, and they would carry
        // over into the next test.
        VLConnectionServicesProvider::setCurrent(nullptr);
        VLWebServiceConnectionProvider::setCurrent(nullptr);
        VLDeviceNetworkStateProvider::setCurrent(nullptr);
        VLRequestBuilderServicesProvider::setCurrent(nullptr);
        // The reachability model and the interfaces belong to the process, not to the fixture, so
        // they are put back for the next test.
        pf::NetworkReachability::setModel(nullptr);
        pf::CaptiveNetwork::setInterfaces({});
    }

    std::unique_ptr<pf::test::ManualClockScope> clock;
    std::string gateway = "192.168.7.1";
    // Kept by concrete type, while the providers get the same object through its interface: the
    // test reads the records of exactly the object the managers call.
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
    std::shared_ptr<FakeWork> work = std::make_shared<FakeWork>();
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    std::shared_ptr<FakeReachabilityModel> reachability = std::make_shared<FakeReachabilityModel>();
    std::shared_ptr<VLPelloranConnectionManager> manager;
    std::shared_ptr<VLNetManager> net;
};

}  // namespace conntest
