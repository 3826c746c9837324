/*
 * Builds the app's cloud sync up in layers for a test and takes it down again in a fixed order.
 * CloudTest puts a recording link factory in the provider, so a call started through it passes
 * through a wrapper to the real engine link and is then noted, and startedFor reads those notes
 * back. CloudScreenTest adds a window with a navigation stack and swaps in recorded neighbours.
 * The delegate and notification recorders are created by a test as it needs them. TokenEndpoint
 * stands apart: it acts through the process environment and the user defaults, which
 * clearCloudDefaults also wipes, so the order of the two matters.
 */
#pragma once

// The cloud-sync tests: the connection manager on the simulated device with
// the generic cloud API or the older Dropbox-only one listed, the cloud sync
// installed behind its seams, every engine request the calls start kept for
// their tags and time-outs, a recording delegate for the request classes and
// a recording stand-in for the neighbours the screens reach.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cloudsync/VLCloudServiceAPI.h"
#include "app/cloudsync/VLCloudServiceConnectionManager.h"
#include "app/cloudsync/VLCloudSyncInstall.h"
#include "app/cloudsync/VLCloudSyncNeighbours.h"
#include "app/cloudsync/VLCloudSyncSettings.h"
#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/support/DeviceStatusTestSupport.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/VLWebServiceLink.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPCookie.h"
#include "platform/system/GoogleSignIn.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/AlertBase.h"
#include "support/Fixtures.h"
#include "support/Peers.h"

namespace cloudtest {

/// The calls of a device with the generic cloud API, as the device lists them (without ".psp").
inline const std::vector<std::string>& genericCloudCalls() {
    // Built once on first use and handed out by reference for the rest of the process. Three names
    // also stand in the Dropbox-only list: getDropboxSyncFolders, dropboxStartSync and
    // getCloudServicesRootFolder. A request for one of those does not tell which API was chosen.
    static const std::vector<std::string> calls{
        "getCloudsStatus", "getCloudAuthUrl",     "authorizeCloudService",     "disableCloud",
        "getCloudFolders", "setCloudSyncFolder",  "getDropboxSyncFolders",     "dropboxStartSync",
        "cloudStopSync",   "getCloudsSyncStatus", "getCloudServicesRootFolder"};
    return calls;
}

/// The calls of a device with the older Dropbox-only API.
inline const std::vector<std::string>& dropboxOnlyCalls() {
    // Some names differ from the generic list by little: getCloudSyncStatus here,
    // getCloudsSyncStatus there. A test that looks for the wrong one finds no request at all.
    static const std::vector<std::string> calls{
        "getDropboxStatus",     "getDropboxAuthUrl",         "disableDropbox",   "getDropboxFolders",
        "setDropboxSyncFolder", "getDropboxSyncFolders",     "dropboxStartSync", "dropboxStopSync",
        "getCloudSyncStatus",   "getCloudServicesRootFolder"};
    return calls;
}

/// One started call and the engine request of its first attempt.
struct StartedCall {
    VLWebServiceCall call;
    std::shared_ptr<RQEHTTPRequest> request;
};

/// The engine's links, each start kept.
class RecordingLinkFactory : public VLWebServiceLinkFactory {
public:
    // The wrapper keeps a plain pointer to this factory, so the factory has to outlive every link
    // it makes.
    std::unique_ptr<VLWebServiceLink> makeLink(std::weak_ptr<VLBaseWebServiceAPI> owner) override {
        return std::make_unique<Link>(engine_.makeLink(std::move(owner)), this);
    }
    // Returns a copy taken under the lock, so a test can walk it while further calls start.
    std::vector<StartedCall> started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        started_.clear();
    }

private:
    // Passes everything on to the engine's link and adds only the note in start. As a nested class
    // it may reach the factory's private mutex and list.
    class Link : public VLWebServiceLink {
    public:
        Link(std::unique_ptr<VLWebServiceLink> inner, RecordingLinkFactory* owner)
            : inner_(std::move(inner)), owner_(owner) {}
        // The inner link starts first because its request is read only afterwards. The lock is
        // taken after that start too, so it isn't held while the engine works, and a start made
        // from within this one would not block on it; that inner call would then be listed first.
        void start(const VLWebServiceCall& call) override {
            inner_->start(call);
            std::lock_guard lock(owner_->mutex_);
            owner_->started_.push_back({call, inner_->request()});
        }
        // Not recorded: a call that is retried twice still has one entry, with the request of its
        // first attempt.
        void retry() override { inner_->retry(); }
        void cancel() override { inner_->cancel(); }
        void cancelKeepingDelegate() override { inner_->cancelKeepingDelegate(); }
        std::string urlDescription() const override { return inner_->urlDescription(); }
        std::string bodyDescription() const override { return inner_->bodyDescription(); }
        std::shared_ptr<RQEHTTPRequest> request() const override { return inner_->request(); }

    private:
        std::unique_ptr<VLWebServiceLink> inner_;
        RecordingLinkFactory* owner_;
    };

    VLWebServiceEngineLinkFactory engine_;
    // Mutable so that the const started() can lock it.
    mutable std::mutex mutex_;
    std::vector<StartedCall> started_;
};

/// The network manager's side of the request classes, recorded.
struct CloudCallback {
    // The callback's name with its closing colon, such as "cloudAuthFinished:"; a comparison
    // without the colon fails.
    std::string selector;
    pf::Dictionary result;
};

// Turns each callback into an entry of one list, so a test can check the order across different
// callbacks as well as their results. The list has no lock, unlike the link factory's, so
// callbacks and reads have to happen on the same thread.
class RecordingCloudDelegate : public VLCloudServiceAPIDelegate {
public:
    void getCloudStatusFinished(const pf::Dictionary& r) override { add("getCloudStatusFinished:", r); }
    void cloudAuthFinished(const pf::Dictionary& r) override { add("cloudAuthFinished:", r); }
    void cloudAuthorizeFinished(const pf::Dictionary& r) override { add("cloudAuthorizeFinished:", r); }
    void disableCloudFinished(const pf::Dictionary& r) override { add("disableCloudFinished:", r); }
    void getCloudFoldersFinished(const pf::Dictionary& r) override { add("getCloudFoldersFinished:", r); }
    void getCloudSyncFoldersFinished(const pf::Dictionary& r) override { add("getCloudSyncFoldersFinished:", r); }
    void setCloudSyncFoldersFinished(const pf::Dictionary& r) override { add("setCloudSyncFoldersFinished:", r); }
    void startCloudSyncFinished(const pf::Dictionary& r) override { add("startCloudSyncFinished:", r); }
    void stopCloudSyncFinished(const pf::Dictionary& r) override { add("stopCloudSyncFinished:", r); }
    void getCloudSyncStatusFinished(const pf::Dictionary& r) override { add("getCloudSyncStatusFinished:", r); }
    void getCloudRootFoldersFinished(const pf::Dictionary& r) override { add("getCloudRootFoldersFinished:", r); }

    std::vector<CloudCallback> calls;

private:
    void add(const char* selector, const pf::Dictionary& result) { calls.push_back({selector, result}); }
};

/// What the screens asked of their neighbours, with the answers a test sets.
class RecordingNeighbours : public VLCloudSyncAppNeighbours {
public:
    // Each request becomes one line of text: type 7 gives "complete 7", and the reload below gives
    // "reload animated" or "reload plain".
    void markNotificationAsCompleteForIdentifier(long type) override {
        calls.push_back("complete " + std::to_string(type));
    }
    void reloadDataForCurrentController(bool animated) override {
        calls.push_back(std::string("reload ") + (animated ? "animated" : "plain"));
    }
    void refreshCurrentController() override { calls.push_back("refresh"); }
    // Null until someone sets window; the screen fixture does so before it installs the recorder.
    std::shared_ptr<pf::Window> applicationWindow() const override { return window; }
    // Records the request as "webPage url | title", with " | modal" added for a modal one, then
    // has the base class build the real screen. The qualified call is needed, as a plain one would
    // come back here without end. The screen is also kept in lastWebPage, so a test can inspect it
    // after the caller has let go.
    std::shared_ptr<pf::ViewController> makeWebPageScreen(const std::string& url, const std::string& title,
                                                          bool isModal) override {
        calls.push_back("webPage " + url + " | " + title + (isModal ? " | modal" : ""));
        lastWebPage = VLCloudSyncAppNeighbours::makeWebPageScreen(url, title, isModal);
        return lastWebPage;
    }
    // Compares whole entries, so "reload" alone does not find "reload plain".
    bool called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    std::vector<std::string> calls;
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<pf::ViewController> lastWebPage;
};

/// The notifications of one name, as posted.
class Posted {
public:
    // The observer holds this object's address, so a Posted must stay where it was built and must
    // not be copied or moved.
    explicit Posted(const std::string& name)
        : token_(pf::NotificationCenter::defaultCenter()->addObserverForName(
              name, nullptr, [this](const pf::Notification& n) { infos.push_back(n.userInfo()); })) {}
    // Declared before the token, so the list exists before the observer is registered and is
    // destroyed only after the token is released.
    std::vector<pf::Dictionary> infos;

private:
    std::shared_ptr<pf::NotificationToken> token_;
};

/// The user defaults the cloud sync reads and writes.
inline void clearCloudDefaults() {
    // Run before and after each CloudTest. The keys include the token endpoint's, which
    // TokenEndpoint sets in its constructor, so a CloudTest has to create its TokenEndpoint in the
    // test body: one held as a fixture member would be built before SetUp and lose its setting
    // there.
    const auto defaults = pf::UserDefaults::standardUserDefaults();
    for (const char* key :
         {kVLDropboxSyncAllFolderAndFilesKey, kVLGoogleDriveSyncAllFolderAndFilesKey, kVLSetGoogleTokenKey,
          kVLGoogleTokenEndpointKey, kVLGoogleSetUpOverlayTimeoutKey, kVLGoogleObrantClientIDKey,
          kVLGoogleObrantClientSecretKey, kVLGoogleTessalyClientIDKey, kVLGoogleTessalyClientSecretKey})
        defaults->removeObjectForKey(key);
}

/// tests/fixtures/cloud/token_endpoint.py on 127.0.0.1 under a certificate trusted through
/// SSL_CERT_FILE, set as the token endpoint.
class TokenEndpoint {
public:
    // Writes the mode and log files before the child starts, since it is given their paths. The
    // environment and the defaults are touched only once the port is known, so a failed start,
    // which throws and skips the destructor, leaves neither changed.
    TokenEndpoint() : certificate_(dir_, "token") {
        pftest::writeFile(modePath(), "{}");
        pftest::writeFile(logPath(), "");
        process_ = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", pftest::fixturePath("cloud/token_endpoint.py"),
                                     certificate_.certificatePath, certificate_.keyPath, modePath(), logPath()},
            true);
        // The child's first output line is its port. Waiting for it also means that no test goes
        // on before the fake has got that far; an empty line counts as a failed start.
        const std::string line = process_->readLine();
        if (line.empty()) throw std::runtime_error("the token endpoint fake did not start");
        port_ = std::stoi(line);
        ::setenv("SSL_CERT_FILE", certificate_.certificatePath.c_str(), 1);
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(url()), kVLGoogleTokenEndpointKey);
    }
    // Removes the two settings and does not bring back earlier values, so keep only one endpoint
    // alive at a time: the first to go would take the other's settings with it.
    ~TokenEndpoint() {
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLGoogleTokenEndpointKey);
        ::unsetenv("SSL_CERT_FILE");
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/token"; }
    /// {"answer": "tokens"|"error"|"nothing"|"raw", ...}: see the fixture.
    void setMode(const std::string& json) { pftest::writeFile(modePath(), json); }
    /// Every request: method, path, contentType, body, fields (null when not strictly form-encoded).
    std::vector<pf::Value> requests() const {
        // Reads the log anew on each call, one JSON object per line, counted from construction on.
        // A closing newline adds no empty entry: for "{}\n" the line ends at 2, start becomes 3,
        // the size of the log, and the loop stops. A last line without a newline is still taken.
        std::vector<pf::Value> out;
        const std::string log = pftest::readFile(logPath());
        std::size_t start = 0;
        while (start < log.size()) {
            std::size_t end = log.find('\n', start);
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(start, end - start);
            start = end + 1;
            if (!line.empty()) out.push_back(pf::JSON::JSONObjectWithString(line));
        }
        return out;
    }

private:
    std::string modePath() const { return dir_.file("mode.json"); }
    std::string logPath() const { return dir_.file("requests.log"); }

    // The order of these members matters. The certificate is made in the directory, so the
    // directory comes first; on destruction the child process goes before the files it was given.
    pftest::TempDir dir_;
    pftest::SelfSignedCertificate certificate_;
    std::unique_ptr<pftest::ChildProcess> process_;
    int port_ = 0;
};

/// The connection manager on the simulated device, the cloud sync installed, no cloud call listed yet.
class CloudTest : public dstest::DeviceStatusTest {
protected:
    // The link factory is in the provider before the cloud sync is installed, so a call made
    // during the installation would be recorded too.
    void SetUp() override {
        dstest::DeviceStatusTest::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so it has to be
        // checked before going on without a working device.
        if (HasFatalFailure()) return;
        clearCloudDefaults();
        VLWebServiceLinkFactoryProvider::setCurrent(links);
        VLInstallCloudSync();
        pf::GoogleSignIn::sharedInstance().resetForTesting();
    }
    // Works from the outside in: the shared manager goes first, then the running calls are
    // cancelled, and work still queued runs out while the cloud sync is installed. Only then are
    // the services removed. The base comes last because the network manager and the device belong
    // to it.
    void TearDown() override {
        VLCloudServiceConnectionManager::resetSharedInstance();
        net->cancelAllButPing();
        pf::test::runUntilIdle();
        VLUninstallCloudSync();
        // Puts the plain neighbours back, so a recorder set by a screen test does not stay in the
        // provider for the next test.
        VLCloudSyncNeighboursProvider::setCurrent(std::make_shared<VLCloudSyncAppNeighbours>());
        pf::GoogleSignIn::sharedInstance().resetForTesting();
        clearCloudDefaults();
        dstest::DeviceStatusTest::TearDown();
    }
    void useGenericCloudAPI() { listCalls(genericCloudCalls()); }
    void useDropboxOnlyAPI() { listCalls(dropboxOnlyCalls()); }
    /// The device's cloud family control: {"accounts": {"0": {...}}}, {"reset": true}.
    pf::Value cloudFamily(const pf::Dictionary& settings) { return device.familyControl("cloud", settings); }
    // Changes the device's record directly, with no request from the app. linkOnDevice(1) sends
    // {"accounts": {"1": {"linked": true}}}.
    void linkOnDevice(long service, bool linked = true) {
        cloudFamily(pf::Dictionary{
            {"accounts", pf::Dictionary{{std::to_string(service), pf::Dictionary{{"linked", linked}}}}}});
    }
    std::shared_ptr<VLCloudServiceConnectionManager> cloudManager() {
        return VLCloudServiceConnectionManager::sharedInstance();
    }
    /// The engine requests started for the endpoint, in order.
    std::vector<StartedCall> startedFor(const std::string& endpoint) const {
        // An endpoint has to match in full, but an absolute URL only has to contain the text. That
        // is how calls to a full address are found: "/token" matches the token endpoint's URL.
        std::vector<StartedCall> out;
        for (const StartedCall& s : links->started())
            if (s.call.endpoint == endpoint ||
                (s.call.absoluteURL && s.call.absoluteURL->find(endpoint) != std::string::npos))
                out.push_back(s);
        return out;
    }

    std::shared_ptr<RecordingLinkFactory> links = std::make_shared<RecordingLinkFactory>();
};

/// The screens on a window: a navigation controller over a plain root, the neighbours recorded.
class CloudScreenTest : public CloudTest {
protected:
    // Adds the screens on top of a finished CloudTest set-up. The recorder is given the window
    // before it becomes current, so a screen that asks for the application window gets the real
    // one.
    void SetUp() override {
        CloudTest::SetUp();
        if (HasFatalFailure()) return;
        pf::UITestDriver::reset();
        base = pf::ViewController::create();
        navigation = pf::NavigationController::create(base);
        window = pf::UITestDriver::showRoot(navigation);
        neighbours->window = window;
        VLCloudSyncNeighboursProvider::setCurrent(neighbours);
    }
    // Alerts are discarded first, then the fixture lets go of its screens, and only then does
    // CloudTest remove the manager and services that those screens use.
    void TearDown() override {
        VLAlertManager::sharedManager()->discardAllAlerts();
        pf::internal::AlertBase::removeAllVisible();
        navigation.reset();
        base.reset();
        window.reset();
        pf::UITestDriver::reset();
        CloudTest::TearDown();
    }
    /// Pushes the screen without animation and lets it appear.
    void push(const std::shared_ptr<pf::ViewController>& screen) {
        navigation->pushViewController(screen, false);
        pf::UITestDriver::runUntilIdle();
    }
    std::shared_ptr<pf::ViewController> top() const { return navigation->topViewController(); }
    /// The screen's whole text (alerts included).
    static bool onScreen(const std::string& text) {
        return pf::UITestDriver::screenText().find(text) != std::string::npos;
    }
    /// The texts of the alert views up, title and message.
    static std::vector<std::string> alertTexts() {
        // Gives "title | message" for each alert. Visible alerts of another kind than AlertView
        // are left out, so an empty result does not prove that nothing is up.
        std::vector<std::string> out;
        for (const auto& alert : pf::internal::AlertBase::visibleAlerts())
            if (auto view = std::dynamic_pointer_cast<pf::AlertView>(alert))
                out.push_back(view->title() + " | " + view->message());
        return out;
    }
    /// The switch in a cell, if any.
    static std::shared_ptr<pf::Switch> switchIn(const std::shared_ptr<pf::View>& view) {
        // Searches depth first, the view itself before its subviews, and returns the first switch
        // it meets. A null view gives null, so a missing cell can be passed straight in.
        if (!view) return nullptr;
        if (auto toggle = std::dynamic_pointer_cast<pf::Switch>(view)) return toggle;
        for (const auto& sub : view->subviews())
            if (auto found = switchIn(sub)) return found;
        return nullptr;
    }
    /// The user flips the switch.
    static void flip(const std::shared_ptr<pf::Switch>& toggle) {
        // The value changes before the event is sent, so a handler that reads isOn sees the new
        // state.
        toggle->setOn(!toggle->isOn(), true);
        toggle->sendActionsForControlEvents(pf::kControlEventValueChanged);
    }

    std::shared_ptr<RecordingNeighbours> neighbours = std::make_shared<RecordingNeighbours>();
    std::shared_ptr<pf::ViewController> base;
    std::shared_ptr<pf::NavigationController> navigation;
    std::shared_ptr<pf::Window> window;
};

}  // namespace cloudtest
