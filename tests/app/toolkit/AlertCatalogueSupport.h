#pragma once

// Recording fakes of the alert catalogue's neighbours and a fixture that
// gives each test its own home, a headless screen on the manual clock and an
// empty alert queue.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLAlertView.h"
#include "app/foundation/VLApplicationDelegateServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLCustomViewAlertView.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"
#include "support/app/ServiceSeamDoubles.h"

namespace alerttest {

/// The connection manager: its facts settable, the consent answer recorded;
/// as the consent alert's delegate it answers as the real one does.
class FakeConnection : public NullAlertConnectionFacts,
                       public VLAlertViewDelegate,
                       public std::enable_shared_from_this<FakeConnection> {
public:
    long telemetryState() const override { return telemetry; }
    // The answer is recorded and also fed back into telemetryState(), so once the consent alert is
    // answered the state reads 1 or 0 instead of the -1 that stands for an open question in the
    // tests.
    void setTelemetry(bool allowed) override {
        answers.push_back(allowed);
        telemetry = allowed ? 1 : 0;
    }
    bool isGetTelemetrySupported() const override { return telemetrySupported; }
    // shared_from_this() needs an object already owned by a shared_ptr, as the fixture's
    // make_shared provides; otherwise it throws. The cast is needed because a const method gets a
    // pointer to const, while the delegate has to be mutable to take the click.
    std::shared_ptr<VLAlertViewDelegate> consentDelegate() const override {
        return std::const_pointer_cast<FakeConnection>(shared_from_this());
    }
    // Only the consent tag is acted on. The index goes to telemetryAlertAnswered(), through which
    // it comes back to setTelemetry(): button 0 arrives as true and button 1 as false.
    void clickedButtonAtIndex(VLCustomViewAlertView& alert, long index) override {
        if (alert.tag() == kVLAlertTagTelemetry) telemetryAlertAnswered(index);
    }
    long serviceOK() const override { return service; }
    std::string connectedZRVModelName() const override { return model; }
    std::optional<std::string> UID() const override { return uid; }
    bool isAPMode() const override { return apMode; }
    bool wifiUP() const override { return wifi; }
    bool dataPlanUP() const override { return dataPlan; }
    bool hasCurrentDevice() const override { return currentDevice; }
    std::optional<std::string> currentDeviceSSID() const override { return ssid; }
    bool currentDeviceIsHardwired() const override { return hardwired; }
    bool isMonitoringJoinNetwork() const override { return monitoringJoin; }
    bool firmwareIsEqualOrGreaterThanQiullon() const override { return newFirmware; }
    std::optional<std::string> failedToConnectNetwork() const override { return failed; }
    bool hasSelectedAgent() const override { return agent; }
    bool hasSelectedRelayDevice() const override { return relayDevice; }
    bool hasFilteredWANDevices() const override { return wanDevices; }

    // 1 means already answered, so alerts appear at once. A test sets -1 to start the consent
    // hold, under which alerts are queued unseen.
    long telemetry = 1;
    bool telemetrySupported = true;
    std::vector<bool> answers;
    // 0 stands for the service being down and 1 for up. Connection-lost notices need it up, the
    // not-responding alert needs it down.
    long service = 0;
    // This name is filled into the alert texts, as in "Skellan is taking longer than expected to
    // respond."
    std::string model = "Skellan";
    std::optional<std::string> uid = std::string("UID-1");
    // The defaults describe a device on ordinary WiFi, not on its own access point, so a test
    // changes just the facts it is about.
    bool apMode = false, wifi = true, dataPlan = false, currentDevice = false, hardwired = false;
    bool monitoringJoin = false, newFirmware = false, agent = false, relayDevice = false, wanDevices = true;
    std::optional<std::string> ssid = std::string("Skellan-AB12");
    // Empty until a test names a failed device; the not-responding alert stays away without one.
    std::optional<std::string> failed;
};

/// The application delegate's flags and screens, with a log of what it was told.
class FakeApplication : public NullAlertApplicationFacts {
public:
    std::shared_ptr<pf::AlertViewDelegate> alertDelegate() const override { return delegate; }
    bool isInBackground() const override { return background; }
    bool isReestablishingConnection() const override { return reestablishing; }
    bool isServerManuallySelected() const override { return manuallySelected; }
    // This only logs. It does not touch FakeAppDelegate::canCloseReconnecting, so a test that
    // wants the queue to keep the reconnecting alert sets that flag itself.
    void setCanCloseReestablishingConnectionAlert(bool on) override {
        log.push_back(std::string("canClose ") + (on ? "YES" : "NO"));
    }
    void setLostConnectionTemporaryWithDevice(bool on) override {
        log.push_back(std::string("lostConnection ") + (on ? "YES" : "NO"));
    }
    bool allowsCommunicationOverDataPlan() const override { return dataPlanAllowed; }
    bool isRemoteAccessLoginDisplayed() const override { return loginDisplayed; }
    bool isAnyPopoverVisible() const override { return popover; }
    bool isDuringGettingStartedFlow() const override { return gettingStarted; }
    void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) override {
        log.push_back(std::string("onDevice ") + (autoNavigate ? "YES" : "NO"));
    }
    void popCurrentNavigationControllerToRoot(bool animated) override {
        log.push_back(std::string("popToRoot ") + (animated ? "YES" : "NO"));
    }

    // A plain base-class delegate is enough, because tests only compare its address to see that an
    // alert is answered to the application and not to the caller.
    std::shared_ptr<pf::AlertViewDelegate> delegate = std::make_shared<pf::AlertViewDelegate>();
    bool background = false, reestablishing = false, manuallySelected = false, dataPlanAllowed = false;
    bool loginDisplayed = false, popover = false, gettingStarted = false;
    std::vector<std::string> log;
};

// The parameters are kept apart from the texts because a message arrives with its placeholders
// unfilled, for example "%@" twice with the parameters "Old" and "New".
struct Notice {
    std::string title, message;
    std::vector<std::string> titleParameters, messageParameters;
    long type, identifierType;
};

class FakeNotifications : public NullAlertNotifications {
public:
    void addNotification(const std::string& title, const std::string& message,
                         const std::vector<std::string>& titleParameters,
                         const std::vector<std::string>& messageParameters, long type, long identifierType) override {
        notices.push_back({title, message, titleParameters, messageParameters, type, identifierType});
    }
    std::vector<Notice> notices;
};

class FakeNetManager : public NullAlertNetManagerFacts {
public:
    std::vector<std::string> pathForCurrentFolderOnZRV() const override { return path; }
    std::vector<std::string> path;
};

/// The shared application's delegate as the alert queue sees it.
class FakeAppDelegate : public pf::ApplicationDelegate, public VLApplicationDelegateServices {
public:
    bool shouldLogToFile() const override { return false; }
    // While this is false, discardAllAlerts() leaves the reconnecting alert in the queue.
    bool canCloseReestablishingConnectionAlert() const override { return canCloseReconnecting; }
    std::shared_ptr<pf::QueuedAlert> customViewAlert() const override { return customAlert; }
    void setCustomViewAlert(std::shared_ptr<pf::QueuedAlert> alert) override { customAlert = std::move(alert); }
    std::shared_ptr<pf::OperationQueue> sharedOperationQueue() const override { return queue; }
    std::shared_ptr<VLRedirectionHandler> redirectionHandler() override { return nullptr; }

    bool canCloseReconnecting = true;
    std::shared_ptr<pf::QueuedAlert> customAlert;
    // A queue of its own for each test keeps operations of one test from sharing a queue object
    // with the next.
    std::shared_ptr<pf::OperationQueue> queue = pf::OperationQueue::create();
};

/// A caller's alert delegate that records the buttons chosen.
class RecordingDelegate : public pf::AlertViewDelegate {
public:
    // The tag is stored beside the index, so a click shows both which alert was answered and which
    // button was chosen: "Ok" on the clear-cache alert gives {1031, 1}.
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override {
        clicks.push_back({alertView->tag(), buttonIndex});
    }
    std::vector<std::pair<long, long>> clicks;
};

/// What the user sees of one queued alert.
struct Shown {
    long tag;
    std::string title, message;
    std::vector<std::string> buttons;
    bool visible;
    // Kept for comparing identity only. It does not own the delegate, and its type is erased so
    // that delegates of both alert classes fit.
    const void* delegate;
};

// Tag and visibility come from the interface that queued alerts share, but texts, buttons and
// delegate need the concrete class, hence the two casts. An alert of neither class keeps empty
// texts and a null delegate. The result is a snapshot in queue order and does not follow later
// changes.
inline std::vector<Shown> queued() {
    std::vector<Shown> out;
    for (const auto& alert : VLAlertManager::sharedManager()->alertQueue()) {
        Shown s{alert->alertTag(), "", "", {}, alert->isAlertVisible(), nullptr};
        if (auto view = std::dynamic_pointer_cast<VLAlertView>(alert)) {
            s.title = view->title();
            s.message = view->message();
            for (long i = 0; i < view->numberOfButtons(); ++i) s.buttons.push_back(view->buttonTitleAtIndex(i));
            // realDelegate() yields the object the caller passed in, which is what makes the
            // address comparable with the test's own delegate.
            s.delegate = view->realDelegate().get();
        } else if (auto own = std::dynamic_pointer_cast<VLCustomViewAlertView>(alert)) {
            s.title = own->title();
            s.message = own->message();
            for (long i = 0; i < own->numberOfButtons(); ++i) s.buttons.push_back(own->buttonTitleAtIndex(i));
            s.delegate = own->delegate().get();
        }
        out.push_back(std::move(s));
    }
    return out;
}
inline std::vector<long> queuedTags() {
    std::vector<long> tags;
    for (const auto& s : queued()) tags.push_back(s.tag);
    return tags;
}

class AlertCatalogueTest : public pftest::HomeTest {
protected:
    // The driver and the catalogue's remembered state are reset before anything is installed, so
    // neither an earlier alert nor a device already reported can suppress an alert in this test.
    void SetUp() override {
        pf::UITestDriver::reset();
        resetAlertCatalogueState();
        pf::Application::sharedApplication()->setDelegate(appDelegate);
        window = pf::Window::create(pf::Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        VLAlertConnectionFactsProvider::setCurrent(connection);
        VLAlertApplicationFactsProvider::setCurrent(application);
        VLAlertNotificationsProvider::setCurrent(notifications);
        VLAlertNetManagerFactsProvider::setCurrent(netManager);
    }
    // The order matters. The two fields written first are the ones that could hold alerts back: an
    // open consent question, and the flag that makes the queue keep the reconnecting alert. The
    // queue is emptied next, then a consent alert still on screen is dismissed separately, and
    // only after that are the fakes withdrawn.
    void TearDown() override {
        connection->telemetry = 1;
        appDelegate->canCloseReconnecting = true;
        VLAlertManager::sharedManager()->discardAllAlerts();
        if (auto consent = shownTelemetryAlertView()) consent->dismissAlertWithButtonIndex(0, false);
        // Without these four calls the providers would still hand out this test's fakes after it
        // has ended.
        VLAlertConnectionFactsProvider::setCurrent(nullptr);
        VLAlertApplicationFactsProvider::setCurrent(nullptr);
        VLAlertNotificationsProvider::setCurrent(nullptr);
        VLAlertNetManagerFactsProvider::setCurrent(nullptr);
        resetAlertCatalogueState();
        pf::UITestDriver::reset();
    }

    // The qualified call is required: inside the class the plain name finds this member first and
    // would recurse without end.
    static std::vector<Shown> queued() { return alerttest::queued(); }
    static std::vector<long> queuedTags() { return alerttest::queuedTags(); }

    // GoogleTest constructs a new fixture for each test, so these fakes start from their default
    // values every time.
    std::shared_ptr<FakeConnection> connection = std::make_shared<FakeConnection>();
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>();
    std::shared_ptr<FakeNetManager> netManager = std::make_shared<FakeNetManager>();
    std::shared_ptr<FakeAppDelegate> appDelegate = std::make_shared<FakeAppDelegate>();
    std::shared_ptr<RecordingDelegate> caller = std::make_shared<RecordingDelegate>();
    std::shared_ptr<pf::Window> window;
};

}  // namespace alerttest
