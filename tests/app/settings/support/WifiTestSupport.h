/*
 * Adds the Wi-Fi part to the admin fixture: drive() installs a drive whose API list the test
 * picks, networks() fills the fake's scan, presentList() puts the list on screen and listSettled()
 * waits for its queries to end. The connection manager, the state provider and the user defaults
 * outlive a single test, so SetUp and TearDown both clear them. drive() finishes by emptying the
 * request log, so endpoints() reports what was asked for after it.
 */
#pragma once

// The Wi-Fi screens' tests: the drive on loopback with its client-mode
// family reset, the seven client-mode gates chosen by the API list, and
// the networks list shown modally in a navigation controller over a root
// screen, as the router shows it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/settings/VLConnectToViewControlleriPhone.h"
#include "app/settings/VLConnectivityView.h"
#include "app/settings/VLNetworkReplies.h"
#include "app/settings/support/AdminTestSupport.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace wifitest {

/// The API list names of the seven gates.
inline const std::vector<std::string>& gateCalls(const std::string& gate) {
    // Built once on the first call and kept for the whole run, which is why a reference into it
    // can be returned. A gate may stand for more than one call: "details" opens both the getter
    // and the setter, "getSecure" just one.
    static const std::map<std::string, std::vector<std::string>> calls = {
        {"details", {"getNetworkDetails", "setNetworkDetails"}},
        {"status", {"networkSecurityStatus"}},
        {"getSecure", {"getSecure"}},
        {"setSecure", {"setSecure"}},
        {"change", {"changeNetworkSecurity"}},
        {"getPref", {"isPreferred"}},
        {"setPref", {"add-preferred", "forget-preferred"}},
    };
    // An unknown gate name throws std::out_of_range here, so a misspelt gate breaks the test
    // instead of leaving that gate quietly closed.
    return calls.at(gate);
}

// The manager, net, device, root and navigation used below are inherited; this class adds the list
// and the saved provider state.
class WifiTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        // Runs first because the lines after it already use net, device and manager.
        admintest::AdminTest::SetUp();
        // The access-point check reaches the network manager as the application installs it.
        stateBefore = VLNetworkManagerStateProvider::current();
        VLNetworkManagerStateProvider::setCurrent(net);
        device.familyControl("wireless", pf::Dictionary{{"reset", true}, {"transitionChecks", 0}});
        setNetworkListRetrievalEnabled(false);
        // The key is removed, not set to a default, so a screen meets it as absent and not with a
        // choice stored by an earlier test.
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsNetworkEncryptionKey);
        resetManagerNetworkState();
    }
    void TearDown() override {
        // The screens are released before anything they use is reset, and the loop then runs until
        // idle so that work they left queued ends while the fakes are still in place.
        navigation.reset();
        list.reset();
        root.reset();
        pf::test::runUntilIdle();
        VLJoinResultWatch::sharedInstance()->joinResultHandled();
        setNetworkListRetrievalEnabled(false);
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsNetworkEncryptionKey);
        resetManagerNetworkState();
        manager->stopJoinNetworkMonitoring();
        device.familyControl("wireless", pf::Dictionary{{"reset", true}});
        net->cancelAllButPing();
        // Delayed calls aimed at the network manager would otherwise fire on the main loop during
        // a later test.
        pf::RunLoop::main().cancelPreviousPerformRequests(net.get());
        VLNetworkManagerStateProvider::setCurrent(stateBefore);
        admintest::AdminTest::TearDown();
    }
    // The neutral state: no connected network, no join under way, access-point mode on. It is
    // applied in SetUp, in TearDown and again inside drive().
    void resetManagerNetworkState() {
        manager->setConnectedNetwork(std::nullopt);
        manager->setJoinNetworkName(std::nullopt);
        manager->setIsAPMode(true);
    }

    /// The drive at that firmware revision, its list holding the scan's own calls and the named gates.
    void drive(const std::vector<std::string>& gates = {}, const std::string& revision = "2.1.7") {
        std::vector<pf::Array> calls;
        for (const char* name : {"get-scanned-networks", "getConnectedNetwork", "get-password", "join-network",
                                 "forget-network", "switch-to-ap", "isAP"})
            calls.push_back(settingstest::call(name));
        // Each gate is expanded to its call names, so drive({"details", "status"}) lists three
        // calls on top of the seven above.
        for (const auto& gate : gates)
            for (const auto& name : gateCalls(gate)) calls.push_back(settingstest::call(name));
        pf::Array listed;
        for (const auto& name : baseCalls(settingstest::Kind::drive))
            listed.push_back(pf::Value(settingstest::call(name)));
        for (const auto& c : calls) listed.push_back(pf::Value(c));
        // The list is filed under the same revision that the ping below reports; with two
        // different values the manager would have no list for its drive.
        device.familyControl("apiversions", pf::Dictionary{{"reset", true},
                                                           {"revision", revision},
                                                           {"lists", pf::Dictionary{{revision, pf::Value(listed)}}}});
        auto item = conntest::drive("S-" + revision, device.address(), false);
        item->ssid = "MyDrive";
        manager->setCurrentDevice(item);
        // The ping's answer is handed over directly, so no real ping has to finish; the two
        // cancels below stop those still pending from changing the state later.
        manager->startPingRequestFinishedWithResult(nettest::goodPing(revision));
        net->cancelPing();
        net->cancelWakeUpPing();
        // A failed assertion in a helper returns from the helper alone, so the calling test goes
        // on unless it checks for a fatal failure itself.
        ASSERT_EQ(manager->serviceOK(), 1);
        loadList();
        // Repeated after the list is loaded so that a test starts from the neutral state whatever
        // the loading did; the request log is cleared last for the same reason.
        resetManagerNetworkState();
        device.clearRequests();
    }
    /// The drive's networks (each {ssid, encryption, password, hidden, rssi}).
    void networks(const pf::Array& list) { device.familyControl("wireless", pf::Dictionary{{"networks", list}}); }
    // With the defaults, network("Home") is a visible network with encryption 4, rssi 4 and the
    // password "pw-x".
    static pf::Value network(const std::string& ssid, long encryption = 4, long rssi = 4, bool hidden = false,
                             const std::string& password = "pw-" + std::string("x")) {
        return pf::Value(pf::Dictionary{
            {"ssid", ssid}, {"encryption", encryption}, {"rssi", rssi}, {"hidden", hidden}, {"password", password}});
    }

    /// The list presented modally in its own navigation controller over a root screen.
    std::shared_ptr<VLConnectToViewControlleriPhone> presentList() {
        root = VLTableViewControlleriPhone::initWithStyle(pf::TableViewStyle::Plain);
        pf::UITestDriver::showRoot(root);
        pf::UITestDriver::runUntilIdle();
        list = VLConnectToViewControlleriPhone::initWithNibName(VLConnectToViewControlleriPhone::kNibName);
        navigation = pf::NavigationController::create(list);
        // Presented without animation and only after the root is on a window and idle, so the list
        // is fully up when this method returns.
        root->presentViewController(navigation, false, nullptr);
        pf::UITestDriver::runUntilIdle();
        return list;
    }
    // A missing overlay and one without a superview both count as not shown, not just a hidden
    // one.
    bool overlayShown(const std::shared_ptr<VLActivityIOverlayView>& overlay) const {
        return overlay && overlay->superview() && !overlay->isHidden();
    }
    /// Until no scan or network query of the list is outstanding and the overlay is down.
    bool listSettled() {
        const bool ok = wstest::runMainUntil(
            [&] {
                // Idle work runs before each check, so a reply that has already arrived is handled
                // before the list is judged.
                pf::test::runUntilIdle();
                return list && !list->isUpdatingAvailableNetworks() && !overlayShown(list->activityOverlay());
            },
            5);
        if (!ok) {
            // On a timeout the requests made so far go into the failure text, which shows which
            // query the list was still waiting for.
            std::string seen;
            for (const auto& e : endpoints()) seen += e + " ";
            ADD_FAILURE() << "requests: " << seen << " updating " << list->isUpdatingAvailableNetworks();
        }
        return ok;
    }
    std::vector<std::string> endpoints() {
        std::vector<std::string> out;
        // The version and status queries belong to the connection, not to the list, so they are
        // left out and tests can compare exact sequences.
        for (const auto& r : device.requests())
            if (r.endpoint != "getAPIVersions.psp" && r.endpoint != "serviceStatus.psp") out.push_back(r.endpoint);
        return out;
    }
    std::shared_ptr<VLNetworkTableViewCelliPhone> rowCell(long row) {
        auto table = list->tableView();
        // Asks the controller for the cell directly, so the row need not be visible. The result is
        // null when the row is made of another cell class.
        return std::dynamic_pointer_cast<VLNetworkTableViewCelliPhone>(
            list->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(row, 0)));
    }
    long rows() { return list->numberOfRowsInSection(list->tableView(), 0); }

    std::shared_ptr<VLConnectToViewControlleriPhone> list;
    // Held from SetUp to TearDown so that the provider gets back exactly what it had before.
    std::shared_ptr<VLNetworkManagerState> stateBefore;
};

}  // namespace wifitest
