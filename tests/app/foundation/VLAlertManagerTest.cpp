/*
 * Runs the shared alert manager against a fake application delegate and a simulated UI, checking
 * which alerts wait, which are on screen and what their delegates hear. Alerts enter through
 * addAlertToQueue and leave when they are answered or discarded, or when the application resigns
 * active; the discard calls return whether anything went. The manager is one object for the whole
 * process, so the fixture resets the UI before each test and empties the manager after it. The two
 * VLAlertView tests at the end work without the fixture and reset the UI themselves.
 */
#include "app/foundation/VLAlertManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeAppDelegate.h"
#include "app/foundation/VLAlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/UITestDriver.h"

namespace {

using pf::UITestDriver;

/// A screen that answers alerts and notes what it was told.
class AlertScreen : public pf::AlertViewDelegate {
public:
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>&, long index) override {
        log.push_back("clicked " + std::to_string(index));
    }
    void willPresentAlertView(const std::shared_ptr<pf::AlertView>&) override { log.push_back("will present"); }
    void willDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>&, long index) override {
        log.push_back("will dismiss " + std::to_string(index));
    }
    void didDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>&, long index) override {
        log.push_back("did dismiss " + std::to_string(index));
    }
    // An empty optional, the initial value, stands for a delegate that gives no answer;
    // VLAlertView then falls back to true.
    std::optional<bool> alertViewShouldEnableFirstOtherButton(const std::shared_ptr<pf::AlertView>&) override {
        return enableFirstOther;
    }
    // One list for all callbacks, so their relative order can be compared. Entries carry the
    // button index but not the alert, so alerts that share a screen cannot be told apart here.
    std::vector<std::string> log;
    std::optional<bool> enableFirstOther;
};

class VLAlertManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UITestDriver::reset();
        // Set before launch(), so the application already has its delegate when it starts.
        pf::Application::sharedApplication()->setDelegate(delegate_);
        pf::Application::sharedApplication()->launch();
    }
    void TearDown() override {
        // The manager lives as long as the process: leave its list empty for the next test.
        delegate_->canCloseReconnecting = true;
        // Depends on the flag set just before: while it is false, the reconnecting alert would
        // survive this call and still be queued in the next test.
        manager_->discardAllAlerts();
        UITestDriver::reset();
    }

    // Button 0 is "Cancel" and button 1 is "OK", so answering "OK" is logged with index 1. A null
    // delegate means screen_, so this helper cannot build an alert without a delegate.
    std::shared_ptr<VLAlertView> alert(long tag, const std::shared_ptr<pf::AlertViewDelegate>& delegate = nullptr) {
        auto a = VLAlertView::create("Title " + std::to_string(tag), "Message", delegate ? delegate : screen_, "Cancel",
                                     {"OK"});
        a->setTag(tag);
        return a;
    }

    std::shared_ptr<apptest::FakeAppDelegate> delegate_ = std::make_shared<apptest::FakeAppDelegate>();
    std::shared_ptr<AlertScreen> screen_ = std::make_shared<AlertScreen>();
    // A new fixture is built for each test, but this pointer leads to the same manager each time.
    // It is fetched before SetUp runs, hence before the application is launched.
    std::shared_ptr<VLAlertManager> manager_ = VLAlertManager::sharedManager();
};

TEST_F(VLAlertManagerTest, OneManagerPerProcess) {
    EXPECT_EQ(VLAlertManager::sharedManager(), manager_);
}

// The one-argument call answers whether the alert was new to the queue: true for the first add,
// false for the second. With an explicit false the answer is true even for an alert already
// queued, and the queue still holds it once.
TEST_F(VLAlertManagerTest, AddingTwiceOrNothing) {
    auto a = alert(7);
    EXPECT_FALSE(manager_->addAlertToQueue(nullptr));
    EXPECT_FALSE(manager_->addAlertToQueue(nullptr, true));
    EXPECT_TRUE(manager_->addAlertToQueue(a));
    EXPECT_FALSE(manager_->addAlertToQueue(a));
    EXPECT_TRUE(manager_->addAlertToQueue(a, false)) << "not showing answers yes";
    EXPECT_EQ(manager_->alertQueue().size(), 1u);
    EXPECT_TRUE(manager_->isQueuingAlertWithTag(7));
    EXPECT_FALSE(manager_->isDisplayingAlertWithTag(7)) << "the manager never shows a waiting alert by itself";
    EXPECT_FALSE(a->isVisible());
}

TEST_F(VLAlertManagerTest, AVisibleAlertIsNotShownAgain) {
    // No tag is set on this alert, so it is found under tag 0 at the end of the test.
    auto plain = pf::AlertView::create("Plain", "", screen_, "Cancel", {});
    EXPECT_TRUE(manager_->addAlertToQueue(plain, true));
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(manager_->addAlertToQueue(plain, true)) << "queued already, up already";
    EXPECT_EQ(std::count(screen_->log.begin(), screen_->log.end(), "will present"), 1);
    EXPECT_TRUE(manager_->isDisplayingAlert());
    EXPECT_TRUE(manager_->isDisplayingAlertWithTag(0));
}

TEST_F(VLAlertManagerTest, AnAnsweredAlertLeavesTheQueue) {
    auto a = alert(21);
    ASSERT_TRUE(manager_->addAlertToQueue(a, true));
    EXPECT_TRUE(a->isDisplayed());
    EXPECT_TRUE(manager_->isDisplayingAlertWithTag(21));
    ASSERT_TRUE(UITestDriver::answerAlert("OK"));
    // Moves simulated time on, so that dismissal steps which wait for time have run before the
    // state is checked.
    UITestDriver::advance(1);
    EXPECT_FALSE(a->isDisplayed());
    EXPECT_FALSE(manager_->isQueuingAlertWithTag(21));
    EXPECT_TRUE(manager_->alertQueue().empty());
    EXPECT_EQ(screen_->log, (std::vector<std::string>{"clicked 1", "will dismiss 1", "did dismiss 1"}))
        << "the real delegate hears every step";
    // An alert that has left the queue must not keep an observer registered on its display state,
    // or later changes would still be reported for it.
    EXPECT_EQ(a->displayState()->observationCount(), 0u) << "no longer observed";
}

// Covers three cases in one queue: an alert on screen, one only waiting, and the reconnecting one,
// which is recognised by its tag and goes only if the application delegate allows it. The first
// discard still returns true, because the other two went.
TEST_F(VLAlertManagerTest, DiscardingAllLeavesTheReconnectingAlertWhileItMayNotClose) {
    auto shown = alert(1);
    auto waiting = alert(2);
    auto reconnecting = alert(kVLReestablishingConnectionAlertTag);
    manager_->addAlertToQueue(shown, true);
    manager_->addAlertToQueue(waiting);
    manager_->addAlertToQueue(reconnecting, true);

    delegate_->canCloseReconnecting = false;
    EXPECT_TRUE(manager_->discardAllAlerts());
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(manager_->isQueuingAlertWithTag(1));
    EXPECT_FALSE(manager_->isQueuingAlertWithTag(2));
    EXPECT_TRUE(reconnecting->isVisible());
    EXPECT_TRUE(manager_->isDisplayingAlertWithTag(kVLReestablishingConnectionAlertTag));

    delegate_->canCloseReconnecting = true;
    EXPECT_TRUE(manager_->discardAllAlerts());
    EXPECT_FALSE(reconnecting->isVisible());
    EXPECT_TRUE(manager_->alertQueue().empty());
    EXPECT_FALSE(manager_->discardAllAlerts()) << "nothing left";
}

TEST_F(VLAlertManagerTest, DiscardingByTag) {
    auto a = alert(5);
    auto b = alert(6);
    manager_->addAlertToQueue(a, true);
    manager_->addAlertToQueue(b, true);
    EXPECT_TRUE(manager_->discardAlertWithTag(5));
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    // The tag is gone after the first call, so the same request now finds nothing and answers
    // false.
    EXPECT_FALSE(manager_->discardAlertWithTag(5));
    EXPECT_EQ(manager_->alertQueue(), std::vector<VLAlertManager::AlertPtr>{b});
}

// A VLAlertView is its own delegate, so it has to be matched by its real delegate, while a plain
// alert is matched by the delegate it was given. Both kinds belong to screen_ here, and the plain
// one is only waiting, so the discard must reach alerts that were never shown.
TEST_F(VLAlertManagerTest, DiscardingByDelegateKeepsOtherScreensAlerts) {
    auto other = std::make_shared<AlertScreen>();
    auto mine = alert(1, screen_);
    auto plainMine = pf::AlertView::create("Plain", "", screen_, "Cancel", {});
    auto theirs = alert(2, other);
    manager_->addAlertToQueue(mine, true);
    manager_->addAlertToQueue(plainMine);
    manager_->addAlertToQueue(theirs, true);

    EXPECT_EQ(mine->realDelegate(), screen_);
    EXPECT_TRUE(manager_->discardAlertsWithDelegate(screen_.get()));
    EXPECT_FALSE(mine->isVisible());
    EXPECT_TRUE(theirs->isVisible());
    EXPECT_EQ(manager_->alertQueue(), std::vector<VLAlertManager::AlertPtr>{theirs});
}

TEST_F(VLAlertManagerTest, ResigningActiveDismissesEveryShownAlertButTheReconnectingOne) {
    auto a = alert(1);
    auto b = alert(2);
    auto reconnecting = alert(kVLReestablishingConnectionAlertTag);
    for (auto& x : {a, b, reconnecting}) manager_->addAlertToQueue(x, true);
    // Only what follows from resigning active is compared below. The two ordinary alerts give two
    // entries each, in pairs, so one is fully dismissed before the next begins; the reconnecting
    // alert reports to the same screen and adds none.
    screen_->log.clear();

    pf::Application::sharedApplication()->resignActive();
    UITestDriver::runUntilIdle();
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(reconnecting->isVisible());
    EXPECT_EQ(manager_->alertQueue(), std::vector<VLAlertManager::AlertPtr>{reconnecting});
    // Dismissed with the cancel button, not clicked.
    EXPECT_EQ(screen_->log,
              (std::vector<std::string>{"will dismiss 0", "did dismiss 0", "will dismiss 0", "did dismiss 0"}));

    // Going on to the background must not take down the alert that outlived resigning active.
    pf::Application::sharedApplication()->enterBackground();
    EXPECT_TRUE(reconnecting->isVisible());
}

TEST_F(VLAlertManagerTest, AnAlertShownOutsideTheManagerIsTakenInByTheNextDiscard) {
    auto outside = pf::AlertView::create("Outside", "", screen_, "Cancel", {});
    outside->show();
    // The manager answers this from its own queue, not from the screen, so an alert shown directly
    // is unknown to it until a discard picks it up.
    EXPECT_FALSE(manager_->isDisplayingAlert());
    EXPECT_TRUE(manager_->discardAllAlerts());
    EXPECT_FALSE(outside->isVisible());
    EXPECT_TRUE(manager_->alertQueue().empty());
}

TEST_F(VLAlertManagerTest, ATextFieldAlertGetsTheKeyboard) {
    auto login = alert(3);
    login->setAlertViewStyle(pf::AlertViewStyle::LoginAndPasswordInput);
    ASSERT_TRUE(manager_->addAlertToQueue(login, true));
    // Stops the test if there is no field, since the next line dereferences it.
    ASSERT_TRUE(login->textFieldAtIndex(0));
    EXPECT_TRUE(login->textFieldAtIndex(0)->isFirstResponder());
}

// The custom alert is held by the application delegate and not by the queue, so each discard has
// to look there too. It goes when it belongs to the given screen or when all go, and the
// delegate's reference is then cleared.
TEST_F(VLAlertManagerTest, TheCustomViewAlertGoesWithDiscardAll) {
    auto custom = pf::AlertView::create("Custom", "", screen_, "Close", {});
    custom->show();
    delegate_->customAlert = custom;
    EXPECT_TRUE(manager_->discardAlertsWithDelegate(screen_.get()));
    EXPECT_FALSE(custom->isVisible());
    EXPECT_EQ(delegate_->customAlert, nullptr);
    EXPECT_EQ(screen_->log.front(), "will present");
    EXPECT_NE(std::find(screen_->log.begin(), screen_->log.end(), "clicked 0"), screen_->log.end());

    // Never shown: being referenced by the application delegate is enough for discardAllAlerts to
    // count it and answer true.
    auto another = pf::AlertView::create("Custom", "", std::make_shared<AlertScreen>(), "Close", {});
    delegate_->customAlert = another;
    EXPECT_FALSE(manager_->discardAlertsWithDelegate(screen_.get())) << "another screen's custom alert stays";
    EXPECT_EQ(delegate_->customAlert, another);
    EXPECT_TRUE(manager_->discardAllAlerts());
    EXPECT_EQ(delegate_->customAlert, nullptr);
}

/// An alert that is no alert view, as one shown in a window of its own.
class OwnWindowAlert : public pf::QueuedAlert {
public:
    long alertTag() const override { return tag; }
    bool isAlertVisible() const override { return visible; }
    void presentAlert() override { visible = true; }
    void dismissAlertWithButtonIndex(long index, bool) override {
        visible = false;
        log.push_back("dismissed " + std::to_string(index));
    }
    // Differs from the 0 that "Cancel" has in the alert views here, so a test can tell whether the
    // index was asked for or fixed.
    long alertCancelButtonIndex() const override { return 1; }
    // The identity is an address to compare with and is never dereferenced.
    bool isAlertDelegatedTo(const void* identity) const override { return identity == delegate; }
    pf::AlertViewStyle alertTextInputStyle() const override { return pf::AlertViewStyle::Default; }
    std::shared_ptr<pf::TextField> alertFirstTextField() const override { return nullptr; }
    void reportAlertButtonClicked(long index) override { log.push_back("clicked " + std::to_string(index)); }

    long tag = 0;
    bool visible = false;
    const void* delegate = nullptr;
    std::vector<std::string> log;
};

TEST_F(VLAlertManagerTest, TakesAnAlertThatIsNoAlertView) {
    auto own = std::make_shared<OwnWindowAlert>();
    own->tag = 42;
    own->delegate = screen_.get();
    ASSERT_TRUE(manager_->addAlertToQueue(own, true));
    EXPECT_TRUE(own->visible);
    EXPECT_TRUE(manager_->isDisplayingAlertWithTag(42));
    EXPECT_TRUE(manager_->discardAlertsWithDelegate(screen_.get()));
    EXPECT_EQ(own->log, std::vector<std::string>{"dismissed 1"}) << "dismissed with its cancel button";
    EXPECT_FALSE(manager_->isQueuingAlertWithTag(42));

    // As the application delegate's custom-view alert: button 0 reported, then gone.
    auto custom = std::make_shared<OwnWindowAlert>();
    custom->presentAlert();
    delegate_->customAlert = custom;
    EXPECT_TRUE(manager_->discardAllAlerts());
    // Index 0 is used although this alert names 1 as its cancel button: the custom alert is closed
    // with a fixed button, while queued alerts are closed with their own cancel index.
    EXPECT_EQ(custom->log, (std::vector<std::string>{"clicked 0", "dismissed 0"}));
    EXPECT_EQ(delegate_->customAlert, nullptr);
}

TEST(VLAlertView, IsItsOwnDelegateAndForwards) {
    pf::UITestDriver::reset();
    auto screen = std::make_shared<AlertScreen>();
    auto a = VLAlertView::create("T", "M", screen, "Cancel", {"One", "Two", "Three"});
    EXPECT_EQ(a->delegate().get(), static_cast<pf::AlertViewDelegate*>(a.get()));
    EXPECT_EQ(a->realDelegate(), screen);
    // "Cancel" takes index 0 and the others follow in order: "One" is 1, "Two" is 2, "Three" is 3.
    EXPECT_EQ(a->numberOfButtons(), 4);
    EXPECT_EQ(a->buttonTitleAtIndex(3), "Three");
    EXPECT_EQ(a->firstOtherButtonIndex(), 1);

    EXPECT_EQ(a->alertViewShouldEnableFirstOtherButton(a), true) << "the real delegate does not answer";
    screen->enableFirstOther = false;
    EXPECT_EQ(a->alertViewShouldEnableFirstOtherButton(a), false);
    // The screen would still answer false, so the true expected next can only come about if the
    // alert does not keep its real delegate alive.
    screen.reset();
    EXPECT_EQ(a->alertViewShouldEnableFirstOtherButton(a), true) << "no real delegate";

    auto framed = VLAlertView::createWithFrame(pf::Rect(0, 0, 100, 50));
    EXPECT_EQ(framed->realDelegate(), nullptr);
    EXPECT_EQ(framed->delegate().get(), static_cast<pf::AlertViewDelegate*>(framed.get()));
    pf::UITestDriver::reset();
}

// The first show() goes from false to true and counts 1, the second finds true already and counts
// nothing, and dismiss() goes back to false and counts 2.
TEST(VLAlertView, IsDisplayedIsAnnouncedOnRealChangesOnly) {
    pf::UITestDriver::reset();
    auto a = VLAlertView::create("T", "M", nullptr, "Cancel", {});
    int changes = 0;
    auto token = a->displayState()->observe(kVLAlertViewIsDisplayedKey, 0,
                                            [&](pf::Observable*, const pf::Dictionary&) { ++changes; });
    a->show();
    a->show();
    EXPECT_EQ(changes, 1);
    a->dismiss();
    EXPECT_FALSE(a->isDisplayed());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(changes, 2) << "the did-dismiss step changes nothing more";
    pf::UITestDriver::reset();
}

}  // namespace
