/*
 * Surrounds the getting-started screens with scripted answers and a known starting state. The
 * fixture makes its fake the current neighbours, so code under test reads its conditions from the
 * fake's fields and leaves a trace of its calls there. A test sets the fields, drives the UI
 * through the root or the present helper, then compares the trace, the stored notifications or the
 * analytics hits. TearDown puts the application's own neighbours back, since the provider is
 * shared by all tests.
 */
#pragma once

// Shared pieces of the getting-started cards, lessons and picker tests: the
// neighbours as a recording fake, and a fixture with the store, a fresh UI
// kit, a screen to present from and the analytics cleared.

#include <memory>
#include <string>
#include <vector>

#include "NotificationTestSupport.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLBaseItem.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/notifications/VLGettingStartedPageDelegate.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

namespace gstest {

/// Answers from fields and records each call in order.
class RecordingGettingStarted : public VLGettingStartedAppNeighbours {
public:
    bool tablet = false;
    bool flow = false;
    unsigned long wifiStatus = 0;
    std::string ssid = "Living room drive";
    std::string album = "Camera Roll";
    std::shared_ptr<pf::ViewController> root;
    std::vector<pf::ObjectPtr> items;
    bool redirectAnswer = true;
    pf::Rect buttonFrame{200, 500, 44, 44};
    // The texts are part of the contract with the tests, which match them literally, flags and
    // spaces included.
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<VLBaseItem>> uploaded;

    bool isTablet() const override { return tablet; }
    Controller currentViewController() const override { return root; }
    bool isDuringGettingStartedFlow() const override { return flow; }
    // Also changes the state, so code that asks again after ending the flow is told that it is
    // over.
    void endGettingStartedFlow() override {
        calls.push_back("end flow");
        flow = false;
    }
    void dismissGettingStartedController() override { calls.push_back("dismiss getting started"); }
    // The accompanying object is not recorded. Setting redirectAnswer to false plays an action
    // that could not be carried out.
    bool redirectForNotificationAction(long action, const pf::ObjectPtr&) override {
        calls.push_back("redirect " + std::to_string(action));
        return redirectAnswer;
    }
    void switchToLightStyle() override { calls.push_back("light style"); }
    unsigned long pelloranWifiStatus() const override { return wifiStatus; }
    std::string currentDeviceSSID() const override { return ssid; }
    void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) override {
        calls.push_back(std::string("on-device category ") + (autoNavigate ? "YES" : "NO"));
    }
    void loadVideoScreenForPlayAVideoLesson(bool lesson, bool autoNavigate) override {
        calls.push_back(std::string("video screen for lesson ") + (lesson ? "YES " : "NO ") +
                        (autoNavigate ? "YES" : "NO"));
    }
    // Compares the given controller with root by identity, so the trace tells whether the caller
    // passed the fixture's own root or some other screen.
    void loadVideoScreenOfRootForPlayAVideoLesson(const Controller& of, bool lesson, bool autoNavigate) override {
        calls.push_back(std::string(of == root ? "root's" : "another's") + " video screen for lesson " +
                        (lesson ? "YES " : "NO ") + (autoNavigate ? "YES" : "NO"));
    }
    void resetNavigationlayout(const Controller& of) override {
        calls.push_back(of == root ? "root's navigation reset" : "another's navigation reset");
    }
    pf::Rect notificationsButtonFrameInRoot(const Controller&, long buttonType) override {
        calls.push_back("button frame " + std::to_string(buttonType));
        return buttonFrame;
    }
    void showFerrowynCardsIfNeededAfterDelay(double seconds) override {
        // std::to_string writes six decimals and the first three characters are kept: 0.5 becomes
        // "0.500000" and is recorded as "0.5".
        calls.push_back("Ferrowyn cards after " + std::to_string(seconds).substr(0, 3));
    }
    void hideModalsAndMenues(const Controller&, bool force) override {
        calls.push_back(std::string("hide modals ") + (force ? "YES" : "NO"));
    }
    std::vector<pf::ObjectPtr> topScreenItems(const Controller&) override { return items; }
    void playThroughVorrelVideo(const Controller&, const pf::ObjectPtr& video) override {
        // An object of another type and an item without a title are both recorded as "?", so an
        // unexpected video leaves an entry instead of crashing.
        auto item = std::dynamic_pointer_cast<VLBaseItem>(video);
        calls.push_back("play " + (item ? item->title().value_or("?") : std::string("?")));
    }
    void openNotificationsPanel(const Controller&) override { calls.push_back("notifications panel"); }
    void checkHeadersForItem(const std::shared_ptr<VLBaseItem>& item) override {
        calls.push_back("check headers " + item->title().value_or("?"));
        // The item itself is kept besides the text, so tests can examine its type, size and
        // folder. It must not be null, as its title is read first.
        uploaded.push_back(item);
    }
    std::string currentAssetCollectionName() const override { return album; }
};

/// The page screen as its pages see it.
class RecordingPages : public pf::ViewController, public VLGettingStartedPageDelegate {
public:
    long jumps = 0;
    long closes = 0;
    void jumpToNextLessonInPageViewController() override { ++jumps; }
    // Counts the request whoever the sender is; nothing is really dismissed.
    void dismissModals(const pf::ObjectPtr&) override { ++closes; }
};

// Order matters in SetUp: the shared kits are reset and the fake installed before the first screen
// is shown, and the store is emptied before a test can add rows.
class GettingStartedFixture : public notiftest::NotificationStoreFixture {
protected:
    void SetUp() override {
        notiftest::NotificationStoreFixture::SetUp();
        pf::UITestDriver::reset();
        pf::Analytics::reset();
        VLGettingStartedNeighboursProvider::setCurrent(gs);
        // The shared manager seeds its own rows; the cases start from an empty store.
        VLNotificationsManager::sharedInstance();
        // Lets work already queued by the manager finish before the deletion; rows written after
        // it would stay in the store.
        pf::test::runUntilIdle();
        ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
        root = pf::ViewController::create();
        // The fake uses this reference to tell the root from other screens in its trace, so it has
        // to be the same object that is shown.
        gs->root = root;
        pf::UITestDriver::showRoot(root);
        pf::UITestDriver::runUntilIdle();
    }
    void TearDown() override {
        // The root can still be null here: GoogleTest runs TearDown even when the assertion in
        // SetUp failed before the root was made.
        if (root && root->presentedViewController()) root->dismissViewControllerAnimated(false);
        pf::UITestDriver::advance(1);
        // The fake and the fixture each hold a reference, so both let go before the UI kit is
        // reset.
        gs->root.reset();
        root.reset();
        pf::UITestDriver::reset();
        VLGettingStartedNeighboursProvider::setCurrent(std::make_shared<VLGettingStartedAppNeighbours>());
        pf::Analytics::reset();
        notiftest::NotificationStoreFixture::TearDown();
    }

    /// A stored message notification of the identifier type.
    void storeNotification(long identifierType) {
        // A failed assertion here only leaves this helper; the calling test carries on with its
        // next statement.
        ASSERT_TRUE(handler.insertMessageNotification(notiftest::messageData(identifierType), context(), true));
    }
    // False means either that no such row is stored or that it is not complete yet.
    bool completed(long identifierType) {
        auto n = storedOne(identifierType);
        return n && n->complete();
    }
    /// The screen names sent so far.
    std::vector<std::string> screenViews() const {
        std::vector<std::string> out;
        // Keeps the sending order and skips hits of other types. A screen view without a name
        // becomes an empty string, so the count stays true.
        for (const auto& hit : pf::Analytics::defaultTracker()->sentHits())
            if (hit.type == pf::AnalyticsHit::Type::ScreenView)
                out.push_back(hit.field(pf::kAnalyticsScreenName).value_or(""));
        return out;
    }
    /// The screen in a navigation stack presented over the root (animated: it appears once the animation ends).
    std::shared_ptr<pf::NavigationController> present(const std::shared_ptr<pf::ViewController>& screen,
                                                      bool animated = true) {
        auto nav = std::make_shared<pf::NavigationController>(screen);
        root->presentViewController(nav, animated, {});
        return nav;
    }

    std::shared_ptr<RecordingGettingStarted> gs = std::make_shared<RecordingGettingStarted>();
    std::shared_ptr<pf::ViewController> root;
};

}  // namespace gstest
