#pragma once

// The settings tests: the connection manager talking to the simulated
// device on loopback, device kinds made through the device's own controls
// (its API list by revision, its disks, its NAS pages), and the settings
// screens shown in a navigation controller of a test window, on a manual
// clock.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLFerrowynNeighbours.h"
#include "app/connection/support/ConnectionTestSupport.h"
#include "app/connection/support/RemoteAccessTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/core/AppDelegateTestSupport.h"
#include "app/core/ItemTestSupport.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLFolderItem.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/notifications/VLFerrowynNotificationsManager.h"
#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Device.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UITestDriver.h"
#include "support/Fixtures.h"
#include "support/Peers.h"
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

/// The relay account's side of the web file manager: the signed-in user,
/// its devices as the relay bridge lists them, a fixed signature.
struct RelayFerrowynServices : VLFerrowynServices {
    std::optional<std::string> user = std::string("anna+1@example.test");
    std::optional<std::string> remoteAccessUsername() const override { return user; }
    std::optional<std::string> getUIDForLANRADeviceWithName(const std::string& name) const override {
        return VLRemoteAccessConnectionManager::sharedInstance()->getUIDForLANRADeviceWithName(name);
    }
    std::optional<std::string> didGenerateSignatureWithToken(const std::string&, const std::string&) const override {
        return std::string("c2ln+/==");
    }
};

/// The web-access fake of the hosted service over TLS, with its record of requests.
class WebAccessServer {
public:
    WebAccessServer(const pftest::SelfSignedCertificate& certificate, const pftest::TempDir& dir,
                    const std::string& mode = "json", int tokenStatus = 200, int linkStatus = 302)
        : log_(dir.file("webaccess-" + mode + "-" + std::to_string(++count_) + ".log")),
          process_({"/usr/bin/python3", pftest::fixturePath("http/webaccess_server.py"), certificate.certificatePath,
                    certificate.keyPath, log_, std::to_string(tokenStatus), std::to_string(linkStatus), mode},
                   true) {
        port_ = std::stoi(process_.readLine());
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    /// {"path", "query", "cookie", "host"} per request, in order.
    std::vector<pf::Value> requests() const {
        std::vector<pf::Value> out;
        std::istringstream lines(pftest::readFile(log_));
        for (std::string line; std::getline(lines, line);) out.push_back(pf::JSON::JSONObjectWithString(line));
        return out;
    }
    std::size_t requestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : requests()) n += r["path"].stringValue() == path ? 1 : 0;
        return n;
    }

private:
    static inline int count_ = 0;
    std::string log_;
    pftest::ChildProcess process_;
    int port_ = 0;
};

/// The application delegate launched over recording neighbours (a fake root
/// screen), known to the screens as the current delegate and taking the
/// administration requests' mail.
struct LaunchedDelegate {
    void launch() {
        pf::Application::resetSharedApplication();
        app = pf::Application::sharedApplication();
        delegate = std::make_shared<VLPelloranAppDelegate>();
        neighbours = std::make_shared<delegatetest::TracingNeighbours>();
        delegate->setNeighbours(neighbours);
        delegate->setWindow(pf::Window::create());
        // The screens' services, as the composition installs them before the launch.
        delegate->installScreenServices();
        app->setDelegate(delegate);
        ASSERT_TRUE(app->launch({}));
        if (auto q = delegate->firstRunQueue()) q->sync([] {});
        if (auto q = delegate->videoProgressQueue()) q->sync([] {});
        pf::test::runUntilIdle();
        VLAppDelegateProvider::setCurrent(delegate);
        VLAdministrationAppServicesProvider::setCurrent(delegate);
    }
    void shutdown() {
        if (!delegate) return;
        if (auto q = delegate->firstRunQueue()) q->sync([] {});
        if (auto q = delegate->videoProgressQueue()) q->sync([] {});
        pf::test::runUntilIdle();
        VLAppDelegateProvider::setCurrent(nullptr);
        VLAdministrationAppServicesProvider::setCurrent(nullptr);
        VLBackgroundPlaybackServicesProvider::setCurrent(nullptr);
        VLScreenRouterServicesProvider::setCurrent(nullptr);
        app->setDelegate(nullptr);
        delegate.reset();
        pf::Application::resetSharedApplication();
    }
    std::shared_ptr<pf::Application> app;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::shared_ptr<delegatetest::TracingNeighbours> neighbours;
};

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
        // Signed out of the relay, which lists nothing.
        bridge = std::make_shared<ratest::FakeBridge>();
        auto made = bridge;
        VLRemoteAccessConnectionManager::resetSharedInstance([made] { return made; });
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
        VLFerrowynNotificationsManager::resetSharedInstance();
        TearDownRelay();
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
            case Kind::drive:
                return "2.1.7";
            case Kind::marrowind:
                return "3.0.2";
            case Kind::nas:
                return "5.0";
            case Kind::brisola:
                return "6.0.0.0";
        }
        return "2.1.7";
    }

    /// The device of that kind, its service up (a good ping with its
    /// revision), named `ssid`, with `calls` added to the list its revision
    /// serves (the NAS kinds, and any kind without `base`, serve only
    /// `calls`), loaded from the device.
    void use(Kind kind, const std::vector<pf::Array>& calls = {}, const std::string& ssid = "MyNAS", bool base = true) {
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
        std::vector<std::string> names = {"getVideo",   "getPhoto",      "getDoc",        "getSong", "upload",
                                          "getHDDStat", "batteryStatus", "scannerStatus", "getSSID"};
        if (kind == Kind::marrowind)
            for (const char* extra :
                 {"setMiniDlnaStatus", "getMiniDlnaStatus", "setSambaStatus", "getSambaStatus", "econoModeStatus"})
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
        if (!stack) stack.emplace();
        std::vector<VLFolderItemPtr> items;
        for (std::size_t i = 1; i <= count; ++i) {
            auto p = VLFolderItem::folderItem(stack->main);
            p->setFolderName("Disk" + std::to_string(i));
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

    /// The relay account signed in, listing devices of these names (each
    /// named "relay-N" by its position).
    void signIn(const std::vector<std::string>& deviceNames) {
        bridge = std::make_shared<ratest::FakeBridge>();
        ratest::FakeBridge::Devices list;
        for (std::size_t i = 0; i < deviceNames.size(); ++i)
            list.push_back(ratest::relayDevice("relay-" + std::to_string(i + 1), "SER" + std::to_string(i + 1), 57000,
                                               deviceNames[i]));
        bridge->list = list;
        auto made = bridge;
        VLRemoteAccessConnectionManager::resetSharedInstance([made] { return made; });
        VLRemoteAccessConnectionManager::sharedInstance()->setState(VLRemoteAccessConnectionManager::SignedIn);
        VLFerrowynServicesProvider::setCurrent(ferrowynServices);
    }
    /// The NAS's firmware version string from its information page ("" for a page without one).
    void nasFirmware(const std::string& version) {
        const std::string page =
            version.empty() ? "<info></info>" : "<info><soft_version>" + version + "</soft_version></info>";
        device.familyControl("external", pf::Dictionary{{"info", page}});
        auto apis = VLAPIVersionsManager::sharedInstance();
        device.clearRequests();
        apis->getBrisolaFWVersionRequest();
        ASSERT_TRUE(until([&] {
            for (const auto& r : device.requests())
                if (r.path == "/info") return version.empty() || apis->brisolaFWVersion().has_value();
            return false;
        }));
        device.get("/__marker");
        pf::test::runUntilIdle();
    }
    /// The web file manager's presence and mobile friendliness, read from the NAS.
    void ferrowynApp(bool installed, bool friendly) {
        pf::Dictionary settings{{"reset", true}, {"ferrowynStatus", installed ? 200 : 404}};
        if (installed)
            settings.set("ferrowynInfo", friendly ? "{\"is_mobilefriendly\": true}" : "{\"version\": \"2\"}");
        device.familyControl("external", settings);
        auto apis = VLAPIVersionsManager::sharedInstance();
        device.clearRequests();
        apis->isFerrowynAppInstalledRequest();
        ASSERT_TRUE(until([&] {
            for (const auto& r : device.requests())
                if (r.path == "/apps/ferrowyn") return !installed || apis->isFerrowynAppMobileFriendly() == friendly;
            return false;
        }));
        device.get("/__marker");
        pf::test::runUntilIdle();
        ASSERT_TRUE(until([&] { return apis->isFerrowynAppInstalled() == installed; }));
    }
    void TearDownRelay() {
        VLFerrowynServicesProvider::setCurrent(nullptr);
        VLRemoteAccessConnectionManager::resetSharedInstance();
    }

    pftest::SimDevice device;
    std::optional<itemtest::ItemStack> stack;
    std::shared_ptr<ratest::FakeBridge> bridge;
    std::shared_ptr<RelayFerrowynServices> ferrowynServices = std::make_shared<RelayFerrowynServices>();
    std::shared_ptr<QuietFollowUps> followUps = std::make_shared<QuietFollowUps>();
};

}  // namespace settingstest
