// The notification actions that open the getting-started cards and the
// large-files picker: through the application's redirection handler they
// reach the real screens under their tags, from the display screen of the
// idiom, after the root screen cleared its menus and modals.

#include "GettingStartedTestSupport.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/notifications/VLAutoUploadFilePicker.h"
#include "app/notifications/VLGSConnectDeviceToDriveViewController.h"
#include "app/notifications/VLGettingStartedDRMContentCard.h"
#include "app/notifications/VLGettingStartedFerrowynContentCard.h"
#include "app/notifications/VLGettingStartedSharedFoldersCard.h"
#include "app/notifications/VLRedirectionHandler.h"
#include "app/notifications/VLSecureWirelessNetworkController.h"
#include "app/notifications/VLStreamingServiceController.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "support/app/ServiceSeamDoubles.h"

using pf::UITestDriver;

namespace gs_redirection_test {

/// A root screen that records being asked to clear the way.
class RecordingRoot : public pf::ViewController, public VLRootScreen {
public:
    // Tests compare the whole vector, so a missing call, a repeated one and a wrong animation flag
    // all show up as a difference.
    std::vector<std::string> calls;
    void hideModalsAndMenues(bool animated) override {
        calls.push_back(std::string("hide modals ") + (animated ? "YES" : "NO"));
    }
};

// The getters read plain fields on each call, so a test can change a condition after the router is
// installed and the next redirect sees it. The defaults (service 1, second kind present, no flow)
// let every row of kCases through.
class Router : public NullScreenRouterServices {
public:
    long service = 1;
    bool brisola = true;
    bool flow = false;
    // Created once per router, because isCaseScreen recognises this screen by pointer identity and
    // not by class.
    std::shared_ptr<pf::ViewController> welcome = pf::ViewController::create();
    long serviceOK() const override { return service; }
    bool isBrisolaDevice() const override { return brisola; }
    bool isDuringGettingStartedFlow() const override { return flow; }
    std::shared_ptr<pf::ViewController> gettingStartedViewController() const override { return welcome; }
};

// One row per action: the tag to look for over the root, the name used in failure traces, and the
// two conditions that can refuse it. A new row also needs a branch in isCaseScreen.
struct ActionCase {
    long action;
    long tag;
    const char* screen;
    bool needsService;
    bool needsSecondKind;
};

// Tag 18 for action 25 holds only outside the getting-started flow or on a phone; a tablet during
// the flow uses 9, which has its own test below. The four rows with a true flag are the ones that
// can be refused.
const ActionCase kCases[] = {
    {25, 18, "connect to drive", false, false},
    {26, 17, "streaming service", false, false},
    {27, 16, "welcome", false, false},
    {28, 21, "protected content", false, false},
    {29, 22, "Ferrowyn", true, true},
    {30, 23, "shared folders", true, true},
    {33, 20, "large-files picker", true, false},
    {34, 3, "secure wireless", true, false},
};

// Runs the handler against the real neighbours and a scriptable router, with a recording root
// registered in the application. The base SetUp has to run first, because it installs the
// recording fake that is then replaced here.
class GettingStartedRedirectionTest : public gstest::GettingStartedFixture {
protected:
    void SetUp() override {
        gstest::GettingStartedFixture::SetUp();
        // The current device is shared by all tests and several here switch its idiom, so TearDown
        // needs the starting value.
        savedIdiom = pf::Device::currentDevice()->userInterfaceIdiom();
        // The handler goes the application's way, not through the fake neighbours.
        VLGettingStartedNeighboursProvider::setCurrent(std::make_shared<VLGettingStartedAppNeighbours>());
        VLScreenRouterServicesProvider::setCurrent(router);
        VLInstallRedirectionHandler();
        showRoot();
    }
    void TearDown() override {
        // The base TearDown only dismisses from its own root, while the cards here hang from
        // rootScreen, so they are closed before the UI kit is reset.
        dismissAll();
        // Both slots are emptied, since showRoot fills one or the other depending on the idiom at
        // the time.
        app->setBrowseScreen(nullptr);
        app->setMainViewControllerScreen(nullptr);
        VLScreenRouterServicesProvider::setCurrent(nullptr);
        pf::Device::currentDevice()->setUserInterfaceIdiom(savedIdiom);
        gstest::GettingStartedFixture::TearDown();
    }

    // Makes a new root and registers it in the slot that matches the current idiom: the main
    // screen on a tablet, the browse screen otherwise. It leaves the other slot as it was, so a
    // test that changes the idiom clears both slots before calling it.
    void showRoot() {
        rootScreen = std::make_shared<RecordingRoot>();
        UITestDriver::showRoot(rootScreen);
        UITestDriver::runUntilIdle();
        if (pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad)
            app->setMainViewControllerScreen(rootScreen);
        else
            app->setBrowseScreen(rootScreen);
    }
    // Does nothing to the root when nothing is presented, so it can follow a refused action too.
    // The clock still advances, which lets a dismissal finish before the next case looks at the
    // root.
    void dismissAll() {
        if (rootScreen && rootScreen->presentedViewController()) rootScreen->dismissViewControllerAnimated(false);
        UITestDriver::advance(1);
    }
    // The result tells whether the action counts as done; false means that it stays open. The
    // handler gets no accompanying object.
    bool redirect(long action) { return app->redirectionHandler()->redirectForNotificationAction(action, nullptr); }
    // Gives null both when nothing is presented and when the presented screen is not a navigation
    // stack, so callers can cast the result without checking it. It needs showRoot to have run.
    std::shared_ptr<pf::ViewController> presentedTop() const {
        auto nav = std::dynamic_pointer_cast<pf::NavigationController>(rootScreen->presentedViewController());
        return nav ? nav->topViewController() : nullptr;
    }
    /// Whether the screen presented over the root is the one of the case.
    bool isCaseScreen(const ActionCase& c) const {
        auto top = presentedTop();
        switch (c.action) {
            case 25:
                return bool(std::dynamic_pointer_cast<VLGSConnectDeviceToDriveViewController>(top));
            case 26:
                return bool(std::dynamic_pointer_cast<VLStreamingServiceController>(top));
            // This screen is a plain view controller without a class of its own, so only the
            // router's very instance counts as a match.
            case 27:
                return top && top == router->welcome;
            case 28:
                return bool(std::dynamic_pointer_cast<VLGettingStartedDRMContentCard>(top));
            case 29:
                return bool(std::dynamic_pointer_cast<VLGettingStartedFerrowynContentCard>(top));
            case 30:
                return bool(std::dynamic_pointer_cast<VLGettingStartedSharedFoldersCard>(top));
            case 33:
                return bool(std::dynamic_pointer_cast<VLAutoUploadFilePicker>(top));
            case 34:
                return bool(std::dynamic_pointer_cast<VLSecureWirelessNetworkController>(top));
            default:
                // An action added to kCases without a branch above fails the screen check instead
                // of passing unnoticed.
                return false;
        }
    }

    // The provider and the tests share this object, which is how a field set in a test body
    // reaches the handler.
    std::shared_ptr<Router> router = std::make_shared<Router>();
    std::shared_ptr<RecordingRoot> rootScreen;
    pf::UserInterfaceIdiom savedIdiom = pf::UserInterfaceIdiom::Phone;
};

// Walks the eight rows on both idioms, sixteen passes in all, and taps twice in each: the first
// tap must clear the way and present, the second must report success and leave the presented
// screen untouched.
TEST_F(GettingStartedRedirectionTest, EachActionPresentsItsRealScreenUnderItsTagOnceOnBothIdioms) {
    for (const auto idiom : {pf::UserInterfaceIdiom::Phone, pf::UserInterfaceIdiom::Pad}) {
        pf::Device::currentDevice()->setUserInterfaceIdiom(idiom);
        // SetUp already registered a root under the starting idiom. Without clearing, that older
        // root could stay in the slot this idiom does not fill.
        app->setBrowseScreen(nullptr);
        app->setMainViewControllerScreen(nullptr);
        showRoot();
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.screen) +
                         (idiom == pf::UserInterfaceIdiom::Pad ? " on a tablet" : " on a phone"));
            // One root serves all rows of an idiom, so entries from the previous row would break
            // the exact comparison below.
            rootScreen->calls.clear();
            EXPECT_TRUE(redirect(c.action));
            UITestDriver::advance(1);
            // Read before the second tap, so the single expected entry belongs to the first one
            // alone.
            EXPECT_EQ(rootScreen->calls, std::vector<std::string>{"hide modals YES"}) << "the way cleared first";
            EXPECT_TRUE(modallyPresentedViewWithTagAlreadyOnScreen(rootScreen, c.tag));
            EXPECT_TRUE(isCaseScreen(c));
            // Kept to compare by identity: an equal-looking new screen after the second tap would
            // still be a failure.
            const auto shown = rootScreen->presentedViewController();
            // A second tap finds it there: nothing stacked, still done.
            EXPECT_TRUE(redirect(c.action));
            UITestDriver::advance(1);
            EXPECT_EQ(rootScreen->presentedViewController(), shown);
            // The conditional avoids dereferencing null when nothing was presented; the
            // expectations before it do not stop the test, and they report that case.
            EXPECT_EQ(shown ? shown->presentedViewController() : nullptr, nullptr);
            dismissAll();
        }
    }
}

TEST_F(GettingStartedRedirectionTest, WithoutTheServiceOrTheSecondNASKindTheGuardedActionsStayOpen) {
    struct Condition {
        long service;
        bool brisola;
    };
    // Each condition breaks one requirement and keeps the other. Service 0 refuses actions 29, 30,
    // 33 and 34; a missing second kind refuses only 29 and 30, so 33 and 34 must still open.
    for (const Condition condition : {Condition{0, true}, Condition{1, false}}) {
        router->service = condition.service;
        router->brisola = condition.brisola;
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.screen) + " service " + std::to_string(condition.service) +
                         (condition.brisola ? " second kind" : " first kind"));
            const bool refused =
                (c.needsService && condition.service != 1) || (c.needsSecondKind && !condition.brisola);
            EXPECT_EQ(redirect(c.action), !refused);
            UITestDriver::advance(1);
            // One comparison covers both directions: a refused action must present nothing, and an
            // accepted one must present something.
            EXPECT_EQ(rootScreen->presentedViewController() == nullptr, refused);
            dismissAll();
        }
    }
}

// Only the combination of tablet and flow gives 9; taking away either condition gives 18. A phone
// outside the flow is covered by the row for action 25 in kCases.
TEST_F(GettingStartedRedirectionTest, TheConnectToDriveCardTakesTheFlowTagOnlyOnATabletDuringTheFlow) {
    struct TagCase {
        pf::UserInterfaceIdiom idiom;
        bool flow;
        long tag;
    };
    for (const TagCase c :
         {TagCase{pf::UserInterfaceIdiom::Pad, true, 9}, TagCase{pf::UserInterfaceIdiom::Pad, false, 18},
          TagCase{pf::UserInterfaceIdiom::Phone, true, 18}}) {
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        app->setBrowseScreen(nullptr);
        app->setMainViewControllerScreen(nullptr);
        showRoot();
        // Set after showRoot and before the redirect, since the flow state is read from the router
        // when the tag is chosen.
        router->flow = c.flow;
        ASSERT_TRUE(redirect(25));
        UITestDriver::advance(1);
        EXPECT_TRUE(modallyPresentedViewWithTagAlreadyOnScreen(rootScreen, c.tag)) << c.tag;
        EXPECT_TRUE(std::dynamic_pointer_cast<VLGSConnectDeviceToDriveViewController>(presentedTop()));
        dismissAll();
    }
}

TEST_F(GettingStartedRedirectionTest, WithNoRootScreenNothingOpensAndTheActionStaysOpen) {
    // The root stays visible and only its registration goes, so the test shows that the handler
    // depends on the registered screen and not on what is displayed.
    app->setBrowseScreen(nullptr);
    for (const auto& c : kCases) EXPECT_FALSE(redirect(c.action)) << c.screen;
    UITestDriver::advance(1);
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
}

TEST_F(GettingStartedRedirectionTest, ThePanelsLargeFilesTaskOpensThePickerWithoutADismissButton) {
    ASSERT_TRUE(redirect(33));
    UITestDriver::advance(1);
    auto picker = presentedTop();
    ASSERT_TRUE(std::dynamic_pointer_cast<VLAutoUploadFilePicker>(picker));
    for (const auto& item : picker->navigationItem()->rightBarButtonItems()) EXPECT_FALSE(isDismissButton(item));
}

// Uses a real browse screen with a navigation stack already over it. For content types 5 and 6 the
// card must be presented from that stack, which therefore has to survive the redirect.
TEST_F(GettingStartedRedirectionTest, InMomentsModeTheCardOpensOverTheMomentsScreens) {
    auto browse = VLBrowseTableViewControlleriPhone::create();
    UITestDriver::showRoot(browse);
    UITestDriver::runUntilIdle();
    app->setBrowseScreen(browse);
    auto moments = std::make_shared<pf::NavigationController>(pf::ViewController::create());
    browse->presentViewController(moments, false, {});
    UITestDriver::runUntilIdle();
    for (const unsigned long type : {5ul, 6ul}) {
        SCOPED_TRACE(type);
        browse->setSearchContentType(type);
        ASSERT_TRUE(redirect(26));
        UITestDriver::advance(1);
        EXPECT_EQ(browse->presentedViewController(), moments) << "the moments screens stay";
        auto nav = std::dynamic_pointer_cast<pf::NavigationController>(moments->presentedViewController());
        ASSERT_TRUE(nav);
        EXPECT_TRUE(std::dynamic_pointer_cast<VLStreamingServiceController>(nav->topViewController()));
        // Dismissing through the moments stack closes just the card above it, so the second type
        // starts with the same stack still in place.
        moments->dismissViewControllerAnimated(false);
        UITestDriver::advance(1);
    }
    // The dismissal in TearDown works on rootScreen, not on this browse screen, so the test closes
    // its own screens and unregisters the browse screen itself.
    browse->setSearchContentType(0);
    browse->dismissViewControllerAnimated(false);
    UITestDriver::advance(1);
    app->setBrowseScreen(nullptr);
}

}  // namespace gs_redirection_test
