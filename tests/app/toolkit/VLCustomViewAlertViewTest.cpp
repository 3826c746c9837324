#include "app/toolkit/VLCustomViewAlertView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/VLAlertManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/UITestDriver.h"

namespace {

using pf::Rect;
using pf::UITestDriver;

class Listener : public VLAlertViewDelegate {
public:
    void clickedButtonAtIndex(VLCustomViewAlertView&, long i) override {
        log.push_back("clicked " + std::to_string(i));
    }
    void alertViewCancel(VLCustomViewAlertView&) override { log.push_back("cancel"); }
    void willDismissWithButtonIndex(VLCustomViewAlertView&, long i) override {
        log.push_back("will dismiss " + std::to_string(i));
    }
    void didDismissWithButtonIndex(VLCustomViewAlertView&, long i) override {
        log.push_back("did dismiss " + std::to_string(i));
    }
    std::vector<std::string> log;
};

class VLCustomViewAlertViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UITestDriver::reset();
        main = pf::Window::create(Rect(0, 0, 320, 568));
        main->makeKeyAndVisible();
    }
    void TearDown() override {
        VLAlertManager::sharedManager()->discardAllAlerts();
        UITestDriver::reset();
    }
    std::shared_ptr<pf::Window> main;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(VLCustomViewAlertViewTest, ButtonsAndTheirTitles) {
    auto alert =
        VLCustomViewAlertView::create("Unsupported media", "Pick a player", listener, "Cancel", {"Download", "VLC"});
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "VLC");
    EXPECT_EQ(alert->buttonTitleAtIndex(-1), "");
    EXPECT_EQ(alert->buttonTitleAtIndex(3), "");
    alert->setCancelButtonIndex(9);
    EXPECT_EQ(alert->cancelButtonIndex(), 0) << "out of range: ignored";
}

TEST_F(VLCustomViewAlertViewTest, ShowsInItsOwnWindowAndGivesTheKeyBack) {
    auto alert = VLCustomViewAlertView::create("Title", "Message", listener, "Cancel", {"OK"});
    alert->setTag(77);
    auto manager = VLAlertManager::sharedManager();
    ASSERT_TRUE(manager->addAlertToQueue(alert, true));
    ASSERT_TRUE(alert->overlayWindow());
    EXPECT_TRUE(alert->overlayWindow()->isKeyWindow());
    EXPECT_TRUE(manager->isDisplayingAlertWithTag(77));

    EXPECT_TRUE(UITestDriver::tap(alert->buttons()[1]));
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 1", "will dismiss 1", "did dismiss 1"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(main->isKeyWindow()) << "key window restored";
    EXPECT_FALSE(manager->isDisplayingAlertWithTag(77));
    EXPECT_TRUE(manager->discardAlertWithTag(77)) << "still queued until taken away";
}

TEST_F(VLCustomViewAlertViewTest, CancelAndTheCustomDismissReportTheirIndices) {
    auto alert = VLCustomViewAlertView::create("Title", "", listener, "Cancel", {"OK"});
    alert->show();
    alert->cancelBySystem();
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 0", "cancel", "will dismiss 0", "did dismiss 0"}));
    listener->log.clear();
    auto other = VLCustomViewAlertView::create("Title", "", listener, "", {"A", "B"});
    other->show();
    other->dismissCustomAlertWithAnimation(false);
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 0", "will dismiss 0", "did dismiss 0"}));
}

}  // namespace
