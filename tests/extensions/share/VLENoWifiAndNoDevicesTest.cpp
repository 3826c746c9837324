// The share extension's two small modal screens: no devices, no Wi-Fi.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extensions/share/VLENoDevicesViewController.h"
#include "extensions/share/VLENoWifiViewController.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/UITestDriver.h"
#include "support/TestSupport.h"

namespace {

/// What the screens told, and whether the screen was still up at the time.
class SmallScreensDelegate final : public VLENoWifiControllerDelegate, public VLENoDevicesViewControllerDelegate {
public:
    void didDismissedNoWifiViewController() override { told("dismissed"); }
    void didChangeReachabilityStatusInNoWifiViewController() override { told("reachable"); }
    void noDevicesViewControllerDidAskedForRescanOption() override { told("rescan"); }
    void noDevicesViewControllerDidAskedForCancelOption() override { told("cancel"); }
    void told(const std::string& what) {
        calls.push_back(what);
        stillPresented.push_back(host && host->presentedViewController() != nullptr);
    }
    std::shared_ptr<pf::ViewController> host;
    std::vector<std::string> calls;
    std::vector<bool> stillPresented;
};

class SmallScreensTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        pf::UITestDriver::showRoot(host_);
        delegate_->host = host_;
    }
    void TearDown() override {
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
    }
    void present(const std::shared_ptr<pf::ViewController>& screen) {
        host_->presentViewController(screen, false);
        pf::UITestDriver::advance(1);
    }
    static void postReachability(const pf::Dictionary& userInfo) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLExtensionNetworkReachabilityChangedNotification, nullptr, userInfo);
        pf::test::runUntilIdle();
        pf::UITestDriver::advance(1);
    }

    std::shared_ptr<pf::ViewController> host_ = std::make_shared<pf::ViewController>();
    std::shared_ptr<SmallScreensDelegate> delegate_ = std::make_shared<SmallScreensDelegate>();
};

TEST_F(SmallScreensTest, TheNoWifiScreenClosesWhenTheConnectionReturnsTellingItsDelegateFirst) {
    auto screen = VLENoWifiViewController::create();
    screen->delegate = delegate_;
    present(screen);
    EXPECT_EQ(screen->cancelButton->titleForState(pf::kControlStateNormal), "Ok");
    EXPECT_EQ(screen->connectDeviceLabel->text(), "No internet connection");
    // No connection reported: the screen stays.
    postReachability({{kVLExtensionInternetStatusKey, false}});
    postReachability({});
    EXPECT_TRUE(delegate_->calls.empty());
    EXPECT_EQ(host_->presentedViewController(), screen);

    postReachability({{kVLExtensionInternetStatusKey, true}});
    EXPECT_EQ(delegate_->calls, std::vector<std::string>{"reachable"});
    EXPECT_EQ(delegate_->stillPresented, std::vector<bool>{true});
    EXPECT_EQ(host_->presentedViewController(), nullptr);
}

TEST_F(SmallScreensTest, OkOnTheNoWifiScreenTellsItWasDismissed) {
    auto screen = VLENoWifiViewController::create();
    screen->delegate = delegate_;
    present(screen);
    screen->cancelButton->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(delegate_->calls, std::vector<std::string>{"dismissed"});
    EXPECT_EQ(host_->presentedViewController(), nullptr);
}

TEST_F(SmallScreensTest, TheNoDevicesButtonsTellTheDelegateAndClose) {
    for (const char* button : {"rescan", "cancel"}) {
        SCOPED_TRACE(button);
        delegate_->calls.clear();
        auto screen = std::make_shared<VLENoDevicesViewController>();
        screen->delegate = delegate_;
        present(screen);
        EXPECT_EQ(screen->rescanButton->titleForState(pf::kControlStateNormal), "Rescan ");
        EXPECT_EQ(screen->cancelButton->titleForState(pf::kControlStateNormal), "Cancel");
        EXPECT_EQ(screen->connectDeviceTitleLabel->text(), "No internet connection");
        const auto& pressed = std::string(button) == "rescan" ? screen->rescanButton : screen->cancelButton;
        pressed->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
        pf::UITestDriver::advance(1);
        EXPECT_EQ(delegate_->calls, std::vector<std::string>{button});
        EXPECT_EQ(host_->presentedViewController(), nullptr);
    }
}

}  // namespace
