// The getting-started cards over the store: when each completes its
// notification and reports its screen view, their button titles, one tap per
// appearance, the page turn inside the page screen against dismissal alone,
// their texts, the Ferrowyn -> shared folders -> video chain, the
// connect-to-drive card following "wifiUP" and the secure-wireless card.

#include <functional>

#include "GettingStartedTestSupport.h"
#include "app/notifications/VLAutoUploadController.h"
#include "app/notifications/VLGSConnectDeviceToDriveViewController.h"
#include "app/notifications/VLGSWelcomeViewController.h"
#include "app/notifications/VLGettingStartedDRMContentCard.h"
#include "app/notifications/VLGettingStartedFerrowynContentCard.h"
#include "app/notifications/VLGettingStartedSharedFoldersCard.h"
#include "app/notifications/VLSecureWirelessNetworkController.h"
#include "app/notifications/VLStreamingServiceController.h"
#include "app/notifications/VLConnectToInternetLessonsViewController.h"
#include "app/settings/VLSettingsDialogTableViewControlleriPhone.h"
#include "app/tablet/VLGettingStartedViewController.h"
#include "app/tablet/VLTabletAppNeighbours.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "support/app/ServiceSeamDoubles.h"

using pf::UITestDriver;

namespace gs_cards_test {

using Completion = VLGettingStartedCard::Completion;

// One row per card, read by the completion test and the button-title test below. A row holds a
// factory rather than a card, so each round starts with a fresh card that has not appeared yet.
struct CardCase {
    const char* name;
    std::function<std::shared_ptr<VLGettingStartedCard>()> make;
    // The type the card's notification is stored under. storeNotification, completed and
    // storedCount are all asked with this number, so a wrong value would check another card's
    // record.
    long identifierType;
    // OnAppear means complete as soon as the appearance begins, AfterAppear once the animation has
    // ended, and None that showing the card never completes it.
    Completion completion;
    const char* screenName;
    // When true, no screen view is logged until Next is tapped; when false, it is logged on
    // appearing and Next must not add a second one.
    bool reportsOnNext;
    // The Next button's title while gs->flow is true; outsideFlow is the title while it is false.
    const char* inFlow;
    const char* outsideFlow;
};

// Two rows carry the same screen name, those of types 5 and 6. That is why the chain test further
// down expects the same string twice, once from each card.
std::vector<CardCase> cardCases() {
    return {
        {"welcome", [] { return VLGSWelcomeViewController::create(); }, 1, Completion::OnAppear,
         "Getting Started: Welcome", false, "Next", "Next"},
        {"streaming", [] { return VLStreamingServiceController::create(); }, 2, Completion::OnAppear,
         "Getting Started: Streaming Service", false, "Next", "Close"},
        {"auto upload", [] { return VLAutoUploadController::create(); }, 3, Completion::None,
         "Getting Started: Auto Upload", false, "Next", "Close"},
        {"protected content", [] { return VLGettingStartedDRMContentCard::create(); }, 4, Completion::AfterAppear,
         "Getting Started: DRM Content warning", true, "Next", "Next"},
        {"Ferrowyn", [] { return VLGettingStartedFerrowynContentCard::create(); }, 5, Completion::AfterAppear,
         "Getting Started: Ferrowyn card info", true, "Next", "Next"},
        {"shared folders", [] { return VLGettingStartedSharedFoldersCard::create(); }, 6, Completion::AfterAppear,
         "Getting Started: Ferrowyn card info", true, "Ok", "Ok"},
        {"connect to drive", [] { return VLGSConnectDeviceToDriveViewController::create(); }, 7, Completion::OnAppear,
         "Getting Started: Connect To ZRV", false, "Browse the local content", "Browse the local content"},
    };
}

class GettingStartedCardsTest : public gstest::GettingStartedFixture {};

// Each row is checked at three moments: appearance begun, animation ended, and Next tapped.
// Completion is read at the first two, the screen views at the last two.
TEST_F(GettingStartedCardsTest, EachCardCompletesAndReportsWhenItsTableSays) {
    for (const auto& c : cardCases()) {
        SCOPED_TRACE(c.name);
        storeNotification(c.identifierType);
        // The checks compare the whole list of screen views, so a hit left from the previous row
        // would break them.
        pf::Analytics::defaultTracker()->clearSentHits();
        auto card = c.make();
        // Presented with animation, unlike in most tests here. Without it, OnAppear and
        // AfterAppear could not be told apart.
        present(card);
        // The appearance has begun; the animation has not ended.
        EXPECT_EQ(completed(c.identifierType), c.completion == Completion::OnAppear);
        // Time passes for the animation to end. A type 4 card turns from incomplete to complete
        // here, a type 1 card already was, and type 3 stays incomplete.
        UITestDriver::advance(1);
        EXPECT_EQ(completed(c.identifierType), c.completion != Completion::None);
        EXPECT_TRUE(card->isOnScreen());
        // For "welcome" the list already holds its one name; for "protected content" it is still
        // empty.
        EXPECT_EQ(screenViews(), c.reportsOnNext ? std::vector<std::string>{} : std::vector<std::string>{c.screenName});
        // Called directly instead of tapped, so the check does not depend on where the button lies
        // on the screen.
        card->nextButtonTapped(nullptr);
        UITestDriver::advance(1);
        EXPECT_EQ(screenViews(), std::vector<std::string>{c.screenName}) << "one report, on appear or on Next";
        // What Next leaves on the screen differs between cards, so the dismissal is made only if
        // something is still presented. The next row needs a root with nothing over it.
        if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
        UITestDriver::advance(1);
    }
}

// Seven cards in two states give fourteen presentations. The titles that differ are those of
// "streaming" and "auto upload", which read "Next" in the flow and "Close" outside it.
TEST_F(GettingStartedCardsTest, ButtonTitlesFollowTheGettingStartedFlow) {
    for (const bool flow : {true, false}) {
        for (const auto& c : cardCases()) {
            SCOPED_TRACE(std::string(c.name) + (flow ? " in the flow" : " outside it"));
            // Set before the card is made, so the title is right whether it is chosen on creation
            // or on appearing.
            gs->flow = flow;
            auto card = c.make();
            present(card, false);
            UITestDriver::runUntilIdle();
            EXPECT_EQ(card->nextButton()->titleForState(pf::kControlStateNormal), flow ? c.inFlow : c.outsideFlow);
            root->dismissViewControllerAnimated(false);
            UITestDriver::runUntilIdle();
        }
    }
}

// With a delegate, Next asks the page screen to move on instead of dismissing the card. The test
// also fixes the guard against double taps, which a new appearance lifts.
TEST_F(GettingStartedCardsTest, InsideThePageScreenOneTapPerAppearanceTurnsThePage) {
    auto pages = std::make_shared<gstest::RecordingPages>();
    auto card = VLGSWelcomeViewController::create();
    // The delegate has to be in place before the tap, since it decides between turning the page
    // and dismissing. The next test sets none and sees the card go away.
    card->setDelegate(pages);
    auto nav = present(card, false);
    UITestDriver::runUntilIdle();
    ASSERT_TRUE(UITestDriver::tap(card->nextButton()));
    // This tap must succeed as well, so the count of 1 below comes from the card ignoring it and
    // not from a tap that went nowhere.
    ASSERT_TRUE(UITestDriver::tap(card->nextButton()));
    EXPECT_EQ(pages->jumps, 1) << "a second tap in one appearance is swallowed";
    EXPECT_EQ(root->presentedViewController(), nav) << "the page screen turns the page; the card stays";
    // A new appearance takes one tap again.
    card->viewWillAppear(false);
    // The direct viewWillAppear call has armed the button again. Of these two calls only the first
    // counts, which takes jumps from 1 to 2 and not to 3.
    card->nextButtonTapped(nullptr);
    card->nextButtonTapped(nullptr);
    EXPECT_EQ(pages->jumps, 2);
    // The whole list is compared, so turning a page must not trigger any other recorded call, such
    // as one that dismisses the flow.
    EXPECT_EQ(gs->calls, std::vector<std::string>{"light style"});
}

// No delegate is set here, so Next falls back to dismissal. The cards of types 5, 6 and 7 are left
// out because their buttons lead further, as the chain and connect-to-drive tests show.
TEST_F(GettingStartedCardsTest, PresentedAloneTheCardDismissesItself) {
    for (const auto& make : std::vector<std::function<std::shared_ptr<VLGettingStartedCard>()>>{
             [] { return VLGSWelcomeViewController::create(); }, [] { return VLStreamingServiceController::create(); },
             [] { return VLAutoUploadController::create(); },
             [] { return VLGettingStartedDRMContentCard::create(); }}) {
        auto card = make();
        SCOPED_TRACE(card->className());
        present(card, false);
        UITestDriver::runUntilIdle();
        ASSERT_TRUE(UITestDriver::tap(card->nextButton()));
        // Running until idle without advancing the clock is enough only because the dismissal is
        // not animated; an animated one would still be under way here.
        UITestDriver::runUntilIdle();
        EXPECT_EQ(root->presentedViewController(), nullptr) << "dismissed without animation";
    }
}

TEST_F(GettingStartedCardsTest, TheTextsCarryTheNamesTheyAreMadeWith) {
    // Set before the card is made because the message is built around the model: "Your iPod touch
    // is not connected...".
    pf::Device::currentDevice()->setModel("iPod touch");
    auto connect = VLGSConnectDeviceToDriveViewController::create();
    present(connect, false);
    UITestDriver::runUntilIdle();
    EXPECT_EQ(connect->cardTitle()->text(), "Connect to your storage device");
    EXPECT_EQ(connect->messageLabel()->text(),
              "Your iPod touch is not connected to a WiFi Network. Go to Settings, then tap WiFi to connect to a "
              "device directly, or connect to a network which has a storage device connected to it.");
    EXPECT_EQ(connect->orLabel()->text(), "or");
    root->dismissViewControllerAnimated(false);

    // The album name goes into the middle of the upload text, giving "from your Holiday now." It
    // is set before the card that reads it is made.
    gs->album = "Holiday";
    auto upload = VLAutoUploadController::create();
    present(upload, false);
    UITestDriver::runUntilIdle();
    const std::string text = upload->bottomText()->text();
    EXPECT_NE(text.find("Sync your photos and videos from your Holiday now."), std::string::npos) << text;
    EXPECT_NE(text.find(" Requires more than 1 GB of free space on your iOS device"), std::string::npos) << text;
    // A "%@" still in the text would mean that a format placeholder was never filled in.
    EXPECT_EQ(text.find("%@"), std::string::npos) << text;
    EXPECT_EQ(upload->cardTitle()->text(), "Now supporting Auto Upload");
    root->dismissViewControllerAnimated(false);

    auto folders = VLGettingStartedSharedFoldersCard::create();
    present(folders, false);
    UITestDriver::runUntilIdle();
    EXPECT_EQ(folders->bottomText()->text(),
              "Log in to www.fenwold.com and open the Ferrowyn app, then select a private folder and choose Add to "
              "Halvorn Media");
}

// Follows two cards through their real buttons: the first removes its notification and brings up
// the second, which removes its own, dismisses itself and asks for the video screen.
TEST_F(GettingStartedCardsTest, FerrowynLeadsToSharedFoldersThenToTheVideoScreen) {
    // Both notifications are stored first, so that the later counts of 0 prove a removal and not
    // that there was nothing to find.
    storeNotification(5);
    storeNotification(6);
    // The router shows the second card only while it can.
    class UpRouter : public NullScreenRouterServices {
    public:
        long serviceOK() const override { return 1; }
        bool isBrisolaDevice() const override { return true; }
    };
    // Installed before the first card is shown, and reset to null on the last line because the
    // provider is shared beyond this test.
    VLScreenRouterServicesProvider::setCurrent(std::make_shared<UpRouter>());
    // Goes through the application's own display call, not the fixture's present, so the
    // presentation under test is the real one.
    ASSERT_TRUE(displayFerrowynCard(root, nullptr));
    UITestDriver::advance(1);
    auto ferrowyn = std::dynamic_pointer_cast<VLGettingStartedFerrowynContentCard>(
        std::dynamic_pointer_cast<pf::NavigationController>(root->presentedViewController())->topViewController());
    ASSERT_TRUE(ferrowyn);
    ASSERT_TRUE(UITestDriver::tap(ferrowyn->nextButton()));
    // Leaves time for the first card to go and the second to come up; the presented controller is
    // read afresh afterwards because it has been replaced.
    UITestDriver::advance(1);
    // The record is gone from the store, which is more than being marked complete as in the table
    // test.
    EXPECT_EQ(storedCount(5), 0u) << "the Ferrowyn notification is removed";
    auto nav = std::dynamic_pointer_cast<pf::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(modallyPresentedViewWithTagAlreadyOnScreen(root, 23)) << "under the shared-folders tag";
    auto folders = std::dynamic_pointer_cast<VLGettingStartedSharedFoldersCard>(nav->topViewController());
    ASSERT_TRUE(folders);
    ASSERT_TRUE(UITestDriver::tap(folders->nextButton()));
    UITestDriver::advance(1);
    EXPECT_EQ(storedCount(6), 0u);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(gs->calls, std::vector<std::string>{"video screen for lesson YES NO"});
    EXPECT_EQ(screenViews(),
              (std::vector<std::string>{"Getting Started: Ferrowyn card info", "Getting Started: Ferrowyn card info"}));
    VLScreenRouterServicesProvider::setCurrent(nullptr);
}

// Covers three things on one card: the spinner reacts only to a change from down to up, browsing
// differs between phone and tablet, and the card can be freed while it observes the connection.
TEST_F(GettingStartedCardsTest, TheConnectToDriveCardSpinsWhenWifiComesUpAndBrowsesLocally) {
    auto connection = VLPelloranConnectionManager::sharedInstance();
    // The connection manager is a shared instance, so its value is kept here and put back on the
    // last line.
    const bool savedWifi = connection->wifiUP();
    // Wi-Fi has to be down before the card exists; otherwise setting it to up later would not be a
    // change.
    connection->setWifiUP(false);
    auto card = VLGSConnectDeviceToDriveViewController::create();
    present(card, false);
    UITestDriver::runUntilIdle();
    EXPECT_FALSE(card->activityIndicator()->isAnimating());
    connection->setWifiUP(true);
    EXPECT_TRUE(card->activityIndicator()->isAnimating()) << "from down to up";
    // Stopped by hand, so that a restart caused by the repeated value would show.
    card->activityIndicator()->stopAnimating();
    connection->setWifiUP(true);
    EXPECT_FALSE(card->activityIndicator()->isAnimating()) << "up again is no change";

    for (const bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        gs->tablet = tablet;
        gs->calls.clear();
        // Arms the button again, since it takes one tap per appearance. The second browse call
        // below must therefore add nothing to the expected lists.
        card->viewWillAppear(false);
        card->browseLocalContentTapped(nullptr);
        card->browseLocalContentTapped(nullptr);
        UITestDriver::advance(1);
        // The tablet first selects the on-device category and then dismisses the flow; the phone
        // only dismisses. The order matters, as the vectors are compared element by element.
        const std::vector<std::string> expected =
            tablet ? std::vector<std::string>{"on-device category NO", "dismiss getting started"}
                   : std::vector<std::string>{"dismiss getting started"};
        EXPECT_EQ(gs->calls, expected);
    }
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the phone dismissed the card";
    // Freed, it stops observing: a later change reaches nothing.
    std::weak_ptr<VLGSConnectDeviceToDriveViewController> gone = card;
    // Drops the test's own strong reference. The card can expire only if neither the connection's
    // observation nor pending work still keeps it alive.
    card.reset();
    UITestDriver::advance(1);
    EXPECT_TRUE(gone.expired());
    // Both directions of change are sent after the card is gone. There is no expectation here: the
    // step passes if nothing calls into the freed card.
    connection->setWifiUP(false);
    connection->setWifiUP(true);
    connection->setWifiUP(savedWifi);
}

// Status 2 must open dialog type 6, while 0 and 1 must both open type 7. The card hides the
// navigation bar, and the dialog pushed over it shows the bar again.
TEST_F(GettingStartedCardsTest, TheSecureWirelessCardOpensTheDialogOfTheNetworksSecurity) {
    struct Case {
        unsigned long wifiStatus;
        long dialogType;
    };
    for (const Case c : {Case{2, 6}, Case{0, 7}, Case{1, 7}}) {
        SCOPED_TRACE(c.wifiStatus);
        // Set before the card is made, so that each round's card sees its own status.
        gs->wifiStatus = c.wifiStatus;
        auto card = VLSecureWirelessNetworkController::create();
        auto nav = present(card, false);
        UITestDriver::runUntilIdle();
        EXPECT_TRUE(nav->isNavigationBarHidden());
        EXPECT_EQ(card->supportedInterfaceOrientations(),
                  static_cast<unsigned long>(pf::kInterfaceOrientationMaskPortrait));
        EXPECT_FALSE(card->shouldAutorotate());
        ASSERT_TRUE(UITestDriver::tap(card->buttonSecure()));
        UITestDriver::advance(1);
        // The dialog is pushed on the navigation controller that holds the card, so it is found as
        // the top controller and not as a new presentation.
        auto dialog = std::dynamic_pointer_cast<VLSettingsDialogTableViewControlleriPhone>(nav->topViewController());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->dialogType(), c.dialogType);
        EXPECT_TRUE(dialog->presentedByUnprotectedWiFiDialogSetPassword());
        EXPECT_FALSE(nav->isNavigationBarHidden());
        root->dismissViewControllerAnimated(false);
        UITestDriver::advance(1);
    }
}

// With "Attic drive" the title is "Secure Your Attic drive"; with an empty name it falls back to
// "Secure Your Device" instead of ending in a blank.
TEST_F(GettingStartedCardsTest, TheSecureWirelessTitleNamesTheNetworkOrFallsBack) {
    for (const std::string ssid : {"Attic drive", ""}) {
        gs->ssid = ssid;
        auto card = VLSecureWirelessNetworkController::create();
        present(card, false);
        UITestDriver::runUntilIdle();
        EXPECT_EQ(card->labelSecureDeviceTitle()->text(), ssid.empty() ? "Secure Your Device" : "Secure Your " + ssid);
        EXPECT_EQ(card->buttonNotNow()->titleForState(pf::kControlStateNormal), "Not now");
        ASSERT_TRUE(UITestDriver::tap(card->buttonNotNow()));
        UITestDriver::advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
    // Read once after both rounds, so neither showing the card nor tapping "Not now" may log a
    // screen view.
    EXPECT_TRUE(screenViews().empty()) << "the secure card reports nothing";
}

// Checks which page is built for each step and that the page screen makes itself the delegate of
// every page except the connect-to-drive card.
TEST_F(GettingStartedCardsTest, ThePageScreenMakesTheRealPagesAndIsTheirDelegate) {
    // The due steps as the manager would give them; the pages are the application's own.
    class AllSteps : public VLTabletAppNeighbours {
    public:
        // Steps 5 and 6 are left out, so a position in the model is not the step number: step 7 is
        // at index 4 and step 8 at index 5.
        std::vector<long> gettingStartedSteps() override { return {1, 2, 3, 4, 7, 8}; }
    };
    // Has to come before the page screen is created and its view loaded, so that these steps are
    // the ones it is built from.
    VLTabletNeighboursProvider::setCurrent(std::make_shared<AllSteps>());
    auto pages = VLGettingStartedViewController::create();
    (void)pages->view();
    const auto& model = pages->modelArray();
    ASSERT_EQ(model.size(), 6u);
    std::shared_ptr<VLGettingStartedPageDelegate> asDelegate = pages;
    EXPECT_EQ(std::dynamic_pointer_cast<VLGSWelcomeViewController>(model[0])->delegate(), asDelegate);
    EXPECT_EQ(std::dynamic_pointer_cast<VLStreamingServiceController>(model[1])->delegate(), asDelegate);
    EXPECT_EQ(std::dynamic_pointer_cast<VLAutoUploadController>(model[2])->delegate(), asDelegate);
    EXPECT_EQ(std::dynamic_pointer_cast<VLGettingStartedDRMContentCard>(model[3])->delegate(), asDelegate);
    auto connect = std::dynamic_pointer_cast<VLGSConnectDeviceToDriveViewController>(model[4]);
    ASSERT_TRUE(connect);
    // Having no delegate fits that card's button, which browses local content and does not turn a
    // page.
    EXPECT_EQ(connect->delegate(), nullptr) << "the connect-to-drive card has no delegate";
    auto internet = std::dynamic_pointer_cast<VLConnectToInternetLessonsViewController>(model[5]);
    ASSERT_TRUE(internet);
    EXPECT_EQ(internet->delegate(), asDelegate);
    VLTabletNeighboursProvider::setCurrent(nullptr);
}

}  // namespace gs_cards_test
