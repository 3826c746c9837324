#pragma once

// The settings tests: the connection manager talking to the simulated
// device on loopback, device kinds made through the device's own controls
// (its API list by revision, its disks, its NAS pages), and the settings
// screens shown in a navigation controller of a test window, on a manual
// clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/support/ConnectionTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLFolderItem.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Device.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UITestDriver.h"
#include "support/SimDevice.h"

namespace settingstest {

/// A new API list starts nothing in these tests.
struct QuietFollowUps : VLAPIVersionsFollowUps {
    void handleClientDeviceRegistration() override {}
    void getHostname() override {}
    void setDeviceTime() override {}
    void econoModeStatus() override {}
    void getTelemetry() override {}
    void performCloudCalls() override {}
    void setupTasks() override {}
    void setDebugStatus(long) override {}
    void getConnectedNetwork() override {}
};

/// The kinds of device the settings tell apart.
enum class Kind { drive, marrowind, nas, brisola };

/// A call list entry of the simulated device: [name, revisionAPI].
inline pf::Array call(const std::string& name, const std::string& revision = "1") {
    return pf::Array{pf::Value(name), pf::Value(revision)};
}

/// The first screen of the class presented from `root` on, through presented
/// screens and the screens of navigation controllers.
template <class T>
std::shared_ptr<T> presentedOfClass(const std::shared_ptr<pf::ViewController>& root) {
    for (auto vc = root; vc; vc = vc->presentedViewController()) {
        if (auto found = std::dynamic_pointer_cast<T>(vc)) return found;
        if (auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(vc))
            for (const auto& child : navigation->viewControllers())
                if (auto found = std::dynamic_pointer_cast<T>(child)) return found;
    }
    return nullptr;
}

class SettingsTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        ASSERT_TRUE(device.running());
        pf::Device::resetCurrentDevice();
        pf::MailComposeViewController::resetForTesting();
        pf::UITestDriver::reset();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLAPIVersionsFollowUpsProvider::setCurrent(followUps);
        manager->installServices();
        VLAPIVersionsManager::sharedInstance()->installServices();
        manager->setWifiUP(true);
        manager->updateIP(device.address());
        net->cancelWakeUpPing();
        auto data = VLDataManager::sharedInstance();
        data->removeAllPartitions();
        data->setEconoModeOperationStatusItem(std::nullopt);
    }
    void TearDown() override {
        pf::UITestDriver::reset();
        VLDataManager::sharedInstance()->removeAllPartitions();
        VLDataManager::sharedInstance()->setEconoModeOperationStatusItem(std::nullopt);
        manager->cancelStatusRequests();
        net->cancelAllButPing();
        net->cancelWakeUpPing();
        device.reset();
        pf::test::runUntilIdle();
        VLAPIVersionsManager::resetSharedInstance();
        VLAPIVersionsFollowUpsProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        VLWebServiceFeatureGatesProvider::setCurrent(nullptr);
        VLAdministrationGatesProvider::setCurrent(nullptr);
        pf::Device::resetCurrentDevice();
        conntest::ConnectionTest::TearDown();
    }

    static std::string revisionOf(Kind kind) {
        switch (kind) {
            case Kind::drive: return "2.1.7";
            case Kind::marrowind: return "3.0.2";
            case Kind::nas: return "5.0";
            case Kind::brisola: return "6.0.0.0";
        }
        return "2.1.7";
    }

    /// The device of that kind, its service up (a good ping with its
    /// revision), named `ssid`, with `calls` added to the list its revision
    /// serves (the NAS kinds, and any kind without `base`, serve only
    /// `calls`), loaded from the device.
    void use(Kind kind, const std::vector<pf::Array>& calls = {}, const std::string& ssid = "MyNAS",
             bool base = true) {
        const std::string revision = revisionOf(kind);
        const bool nas = kind == Kind::nas || kind == Kind::brisola;
        pf::Array list;
        pf::Dictionary control{{"reset", true}, {"revision", revision}};
        if (nas || !calls.empty()) {
            if (!nas && base) {
                // The scripted list of the revision, then the extra calls.
                for (const auto& name : baseCalls(kind)) list.push_back(pf::Value(call(name)));
            }
            for (const auto& c : calls) list.push_back(pf::Value(c));
            control.set("lists", pf::Dictionary{{revision, pf::Value(list)}});
        }
        device.familyControl("apiversions", control);
        auto item = conntest::drive("S-" + revision, device.address(), nas);
        item->ssid = ssid;
        manager->setCurrentDevice(item);
        manager->startPingRequestFinishedWithResult(nettest::goodPing(revision));
        net->cancelPing();
        net->cancelWakeUpPing();
        ASSERT_EQ(manager->serviceOK(), 1);
        loadList();
    }
    /// The calls of the device's scripted list for a drive kind (what the
    /// extra calls are added to).
    static std::vector<std::string> baseCalls(Kind kind) {
        std::vector<std::string> names = {"getVideo", "getPhoto", "getDoc", "getSong", "upload", "getHDDStat",
                                          "batteryStatus", "scannerStatus", "getSSID"};
        if (kind == Kind::marrowind)
            for (const char* extra : {"setMiniDlnaStatus", "getMiniDlnaStatus", "setSambaStatus", "getSambaStatus",
                                      "econoModeStatus"})
                names.emplace_back(extra);
        return names;
    }
    void loadList() {
        auto apis = VLAPIVersionsManager::sharedInstance();
        device.clearRequests();
        apis->getAPIVersions();
        ASSERT_TRUE(wstest::runMainUntil([&] {
            std::size_t n = 0;
            for (const auto& r : device.requests()) n += r.endpoint == "getAPIVersions.psp" ? 1 : 0;
            return n >= 1 && !(apis->request() && !apis->request()->isFinished());
        }));
        pf::test::runUntilIdle();
    }
    /// Partitions named "Disk1", "Disk2", ... known to the data manager, without figures.
    void partitions(std::size_t count) {
        auto data = VLDataManager::sharedInstance();
        data->removeAllPartitions();
        std::vector<VLFolderItemPtr> items;
        for (std::size_t i = 1; i <= count; ++i) {
            auto p = VLFolderItem::folderWithName("Disk" + std::to_string(i), "/static/Data/Disk" + std::to_string(i));
            items.push_back(p);
        }
        data->addPartitionsFromArray(items);
    }
    /// Shows the screen as the root of a navigation controller in the key window.
    std::shared_ptr<pf::NavigationController> show(const std::shared_ptr<pf::ViewController>& screen) {
        auto navigation = pf::NavigationController::create(screen);
        pf::UITestDriver::showRoot(navigation);
        pf::UITestDriver::runUntilIdle();
        return navigation;
    }
    bool until(const std::function<bool()>& done) { return wstest::runMainUntil(done); }

    pftest::SimDevice device;
    std::shared_ptr<QuietFollowUps> followUps = std::make_shared<QuietFollowUps>();
};

}  // namespace settingstest
