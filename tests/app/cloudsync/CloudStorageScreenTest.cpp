// The cloud storage screen on the simulated device: its rows by the API
// table, the linked e-mails, the Google Drive sign-in with its set-up
// overlay and its outcomes, the router's pending service screen and the
// status failure.

#include <gtest/gtest.h>

#include "app/cloudsync/VLCloudServiceViewController.h"
#include "app/cloudsync/VLCloudStorageCells.h"
#include "app/cloudsync/VLCloudStorageViewController.h"
#include "app/cloudsync/VLCloudSyncSettings.h"
#include "app/http/InFlightTestSupport.h"
#include "app/cloudsync/support/CloudTestSupport.h"
#include "app/foundation/NSError_Additions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

using cloudtest::CloudScreenTest;
using cloudtest::TokenEndpoint;

// Tests choose the API and script the device first, then open the list and wait for its status.
// The member storage is the screen under test and the helpers need it set. A service screen opened
// from the list is found on top of the navigation stack, not through a member.
class CloudStorageScreenTest : public CloudScreenTest {
protected:
    // A pending type plays the part of the router, which names a service before the list appears.
    // It is handed over before the push because the first status may answer while the screen is
    // still appearing. The condition asks whether a type is present, not what it is, so
    // openStorage(0) does ask for Dropbox.
    std::shared_ptr<VLCloudStorageViewController> openStorage(std::optional<long> pending = std::nullopt) {
        storage = VLCloudStorageViewController::initWithStyle(pf::TableViewStyle::Plain);
        if (pending) storage->showCloudScreenForCloudType(*pending);
        push(storage);
        return storage;
    }
    /// The list shows once the status came.
    bool listShown() {
        // Does not step the clock itself. The overlay is tested for null before it is asked
        // whether it is hidden, so a screen that has not made one yet simply counts as not ready.
        return until([&] {
            pf::UITestDriver::runUntilIdle();
            return !storage->dataSourceDictionary().empty() && storage->activityOverlayView() &&
                   storage->activityOverlayView()->isHidden();
        });
    }
    std::vector<std::string> rows() { return pf::UITestDriver::visibleRowsText(storage->tableView()); }
    // Section 1 holds the services. The result is null when the row has no visible cell or one of
    // another type, so tests assert it before reading labels.
    std::shared_ptr<VLCloudStorageImageAndLabelTableViewCell> serviceCell(long row) {
        return std::dynamic_pointer_cast<VLCloudStorageImageAndLabelTableViewCell>(
            storage->tableView()->cellForRowAtIndexPath(pf::IndexPath{1, row}));
    }
    // Null while any other screen is on top, which lets the tests use it as the condition to wait
    // for.
    std::shared_ptr<VLCloudServiceViewController> serviceOnTop() {
        return std::dynamic_pointer_cast<VLCloudServiceViewController>(top());
    }
    // Scripts the next sign-in only, so it is called before the row is tapped, and again before
    // each further tap.
    void scriptSignIn(pf::GoogleSignIn::Outcome outcome) {
        pf::GoogleSignIn::sharedInstance().scriptNextSignIn(std::move(outcome));
    }
    /// Taps the Google Drive row and lets the library's flow run.
    void tapGoogleDrive() {
        ASSERT_TRUE(pf::UITestDriver::selectRow(storage->tableView(), pf::IndexPath{1, 1}));
        // The user's answer on the library's screen, then its dismissal.
        for (int i = 0; i < 8; ++i) pf::UITestDriver::advance(0.5);
    }
    // Sees only an alert controller presented by the list itself. Alerts shown through the alert
    // manager are read with alertTexts or visibleAlerts instead, and the sign-in outcomes differ
    // in which of the two they use.
    std::shared_ptr<pf::AlertController> presentedAlert() {
        return std::dynamic_pointer_cast<pf::AlertController>(storage->presentedViewController());
    }

    std::shared_ptr<VLCloudStorageViewController> storage;
};

TEST_F(CloudStorageScreenTest, TheGenericTableShowsBothServices) {
    useGenericCloudAPI();
    openStorage();
    ASSERT_TRUE(listShown());
    EXPECT_EQ(storage->tableView()->numberOfSections(), 2);
    EXPECT_EQ(storage->tableView()->numberOfRowsInSection(1), 2);
    ASSERT_TRUE(serviceCell(0) && serviceCell(1));
    EXPECT_EQ(serviceCell(0)->nameLabel()->text(), "Dropbox");
    EXPECT_EQ(serviceCell(0)->detailLabel()->text(), "Sign in");
    // The tags tell the rows apart: 2 for Dropbox and 3 for Google Drive.
    EXPECT_EQ(serviceCell(0)->tag(), 2);
    EXPECT_EQ(serviceCell(1)->nameLabel()->text(), "Google Drive");
    EXPECT_EQ(serviceCell(1)->tag(), 3);
    EXPECT_EQ(serviceCell(1)->accessoryType(), pf::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(storage->title(), "Cloud Storage");
    EXPECT_EQ(storage->googleAnalyticsScreenName(), "Popover Cloud Storage");
    // The heights and headers.
    EXPECT_EQ(storage->heightForRowAtIndexPath(storage->tableView(), pf::IndexPath{0, 0}), 277.0);
    EXPECT_EQ(storage->heightForRowAtIndexPath(storage->tableView(), pf::IndexPath{1, 0}), 60.0);
    EXPECT_EQ(storage->heightForHeaderInSection(storage->tableView(), 1), 1.0);
    // The information cell shows the cloud in general.
    auto info = std::dynamic_pointer_cast<VLCloudStorageInformationTableViewCell>(
        storage->tableView()->cellForRowAtIndexPath(pf::IndexPath{0, 0}));
    ASSERT_TRUE(info);
    // Type 3 stands for no particular service, beside 0, 1 and 2 for the services themselves. It
    // gets the general cloud picture.
    EXPECT_EQ(info->cloudStorageContentType(), 3);
    EXPECT_EQ(info->contentView()->alpha(), 0.0);
    ASSERT_TRUE(info->infoLabel());
    // The searched text runs across a paragraph break, so it checks that the two paragraphs are
    // joined by one blank line. The apostrophe is the curly one.
    EXPECT_NE(info->infoLabel()->text().find("don\u2019t have an Internet connection.\n\nYour device"),
              std::string::npos);
    EXPECT_EQ(info->imageForCurrentCloudStorageContentType(), pf::Image::imageNamed("icon-cloud"));
}

TEST_F(CloudStorageScreenTest, AnOlderDeviceShowsOneDropboxRowThatOpensType2) {
    useDropboxOnlyAPI();
    openStorage();
    ASSERT_TRUE(listShown());
    EXPECT_EQ(storage->tableView()->numberOfRowsInSection(1), 1);
    EXPECT_EQ(requestsOf("getDropboxStatus.psp").size(), 1u);
    ASSERT_TRUE(pf::UITestDriver::selectRow(storage->tableView(), pf::IndexPath{1, 0}));
    pf::UITestDriver::runUntilIdle();
    auto service = serviceOnTop();
    ASSERT_TRUE(service);
    // The single row opens the older type 2, not 0, so the service screen uses the older calls.
    EXPECT_EQ(service->cloudStorageContentType(), 2);
    EXPECT_FALSE(service->isPresentedAfterLogin());
    // The list is the delegate of the screen it opens; that is how it learns to wait for a
    // commit's answer. The cast gives both sides the same pointer type for the comparison.
    EXPECT_EQ(service->cloudServiceDelegate(), std::static_pointer_cast<VLCloudServiceDelegate>(storage));
}

TEST_F(CloudStorageScreenTest, ADeviceListingNoCloudCallShowsOnlyTheInformation) {
    listCalls({});
    openStorage();
    // No status can be asked: the overlay stays, the table is blank.
    pf::UITestDriver::runUntilIdle();
    // No section at all, not even the information: the table stays blank for as long as the
    // overlay is up.
    EXPECT_EQ(storage->tableView()->numberOfSections(), 0);
    // Once a status arrives, the information cell alone.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLGetCloudStatusFinishedNotification, nullptr,
                                                                  pf::Dictionary{{kVLSuccessKey, true}});
    pf::UITestDriver::runUntilIdle();
    // The posted status lifts the overlay. With no cloud call listed, no service is supported and
    // section 1 is left out entirely.
    EXPECT_EQ(storage->tableView()->numberOfSections(), 1);
    EXPECT_EQ(storage->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(CloudStorageScreenTest, ALinkedDropboxShowsItsEMailAlsoOnTheOlderRow) {
    useDropboxOnlyAPI();
    linkOnDevice(0);
    openStorage();
    ASSERT_TRUE(listShown());
    // The older row asks under type 2; the e-mail comes from type 0.
    ASSERT_TRUE(serviceCell(0));
    EXPECT_EQ(serviceCell(0)->detailLabel()->text(), "dropbox.user@example.com");
    // The device's account 0 is recorded under type 2 when only the older API is there, so asking
    // for type 0 finds nobody signed in, although the row shows that account's e-mail.
    EXPECT_FALSE(cloudManager()->isLoggedIn(0));
    EXPECT_TRUE(cloudManager()->isLoggedIn(2));
}

TEST_F(CloudStorageScreenTest, ALinkedGoogleDriveShowsItsEMailAndOpensItsScreen) {
    useGenericCloudAPI();
    linkOnDevice(1);
    openStorage();
    ASSERT_TRUE(listShown());
    EXPECT_EQ(serviceCell(1)->detailLabel()->text(), "drive.user@example.com");
    EXPECT_EQ(serviceCell(0)->detailLabel()->text(), "Sign in");
    ASSERT_TRUE(pf::UITestDriver::selectRow(storage->tableView(), pf::IndexPath{1, 1}));
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(serviceOnTop());
    EXPECT_EQ(serviceOnTop()->cloudStorageContentType(), 1);
    // For a linked account the row goes straight to the service screen, with the after-login flag
    // set. The count of 0 below shows that the sign-in library was not started.
    EXPECT_TRUE(serviceOnTop()->isPresentedAfterLogin());
    EXPECT_EQ(pf::GoogleSignIn::sharedInstance().signInCount(), 0);
}

TEST_F(CloudStorageScreenTest, TheSignInLibraryIsSetUpForTheConnectedDevice) {
    useGenericCloudAPI();
    openStorage();
    ASSERT_TRUE(listShown());
    pf::GoogleSignIn& library = pf::GoogleSignIn::sharedInstance();
    // Compared with the manager's own getter, so the test holds whichever ID the manager gives.
    EXPECT_EQ(library.serverClientID(), VLCloudServiceConnectionManager::getObrantClientID());
    EXPECT_EQ(library.scopes(),
              (std::vector<std::string>{"https://www.googleapis.com/auth/plus.login",
                                        "https://www.googleapis.com/auth/drive", "profile", "email"}));
    // The list is both delegates of the shared library object: one receives the sign-in's outcome,
    // the other presents the library's screen. The casts make the pointer types match.
    EXPECT_EQ(library.delegate(), std::static_pointer_cast<pf::GoogleSignInDelegate>(storage));
    EXPECT_EQ(library.uiDelegate(), std::static_pointer_cast<pf::GoogleSignInUIDelegate>(storage));
}

TEST_F(CloudStorageScreenTest, ACancelledOrDeniedSignInSaysAccessIsDenied) {
    useGenericCloudAPI();
    TokenEndpoint endpoint;
    openStorage();
    ASSERT_TRUE(listShown());
    // The failure carries code -1, the same code as the lost connection in the next test. It is
    // the text "access_denied" that makes it count as a refusal, like a cancelled sign-in.
    for (auto outcome :
         {pf::GoogleSignIn::Outcome::cancelled(), pf::GoogleSignIn::Outcome::failure(-1, "access_denied")}) {
        scriptSignIn(outcome);
        tapGoogleDrive();
        auto alert = presentedAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Google Drive");
        EXPECT_EQ(alert->message(), "Access to Google Drive is denied.");
        EXPECT_FALSE(storage->gDriveActivityOverlay());
        // The alert has to go before the next round, or presentedAlert could return the old one
        // and the second outcome would pass unchecked.
        storage->dismissViewControllerAnimated(false);
        // Back from the library's screen, the status was asked again.
        ASSERT_TRUE(listShown());
    }
    // Checked after both rounds: a refused sign-in reaches neither the token endpoint nor the
    // device.
    EXPECT_TRUE(endpoint.requests().empty());
    EXPECT_TRUE(requestsOf("authorizeCloudService.psp").empty());
}

TEST_F(CloudStorageScreenTest, AnyOtherSignInErrorOrAMissingCodeShowsTheDefaultErrorAndAsksForNoToken) {
    useGenericCloudAPI();
    TokenEndpoint endpoint;
    openStorage();
    ASSERT_TRUE(listShown());
    // The second outcome is a sign-in that succeeds but brings no code. There is nothing to
    // exchange for a token, so it is treated like an error.
    for (auto outcome : {pf::GoogleSignIn::Outcome::failure(-1, "The network connection was lost."),
                         pf::GoogleSignIn::Outcome::user("me@example.com", "")}) {
        scriptSignIn(outcome);
        tapGoogleDrive();
        EXPECT_FALSE(storage->gDriveActivityOverlay());
        // This error goes through the alert manager, unlike the refusal, which the list presents
        // itself.
        EXPECT_FALSE(presentedAlert());
        EXPECT_EQ(alertTexts(), std::vector<std::string>{"Cloud Service | An error has occured. Please try again."});
        // Clears the first round's alert, so the exact comparison above finds a single text in the
        // second round too.
        VLAlertManager::sharedManager()->discardAllAlerts();
        ASSERT_TRUE(listShown());
    }
    EXPECT_TRUE(endpoint.requests().empty());
}

TEST_F(CloudStorageScreenTest, ASignInLinksGoogleDriveUnderTheSetUpOverlayAndOpensItsScreen) {
    useGenericCloudAPI();
    TokenEndpoint endpoint;
    openStorage();
    ASSERT_TRUE(listShown());
    scriptSignIn(pf::GoogleSignIn::Outcome::user("me@example.com", "code-1"));
    bool overlaySeen = false;
    ASSERT_TRUE(pf::UITestDriver::selectRow(storage->tableView(), pf::IndexPath{1, 1}));
    // The clock moves only while nothing is on its way to the token endpoint or the device:
    // moved while an answer is coming, it could time the exchange or a device call out.
    ASSERT_TRUE(until([&] {
        // A code has gone to the token endpoint but the device has no token yet. Returning here
        // leaves the clock alone until the exchange is answered.
        if (!endpoint.requests().empty() && requestsOf("authorizeCloudService.psp").empty()) return false;
        EXPECT_TRUE(rqetest::untilAnswered()) << "a request to the device stays unanswered";
        // Steps of 0.25 s are short enough to catch the overlay while it is up.
        pf::UITestDriver::advance(0.25);
        if (auto overlay = storage->gDriveActivityOverlay()) {
            // Written anew in each round that finds an overlay, so it keeps the state last seen.
            // The overlay must lie on the window, above all screens, and offer no way to close it
            // yet.
            overlaySeen = overlay->superview() == window && !overlay->isHidden() &&
                          overlay->closeButton()->isHidden() &&
                          overlay->activityLabel()->text() == "Please wait while your account is being set up";
        }
        return serviceOnTop() != nullptr;
    }));
    EXPECT_TRUE(overlaySeen);
    // The overlay lies on the window and not in the list's view, so it would cover the service
    // screen if it were not taken down first.
    EXPECT_FALSE(storage->gDriveActivityOverlay());
    EXPECT_EQ(serviceOnTop()->cloudStorageContentType(), 1);
    EXPECT_TRUE(serviceOnTop()->isPresentedAfterLogin());
    ASSERT_TRUE(cloudManager()->googleDriveService());
    EXPECT_TRUE(cloudManager()->googleDriveService()->isLoggedIn());
    // The e-mail is the one of the scripted user, not the address the simulated device gives for
    // an account it had linked before.
    EXPECT_EQ(cloudManager()->googleDriveService()->email(), std::optional<std::string>("me@example.com"));
    ASSERT_EQ(endpoint.requests().size(), 1u);
    EXPECT_EQ(endpoint.requests()[0]["fields"]["code"].stringValue(), "code-1");
    ASSERT_EQ(requestsOf("authorizeCloudService.psp").size(), 1u);
    // The chain of values: the sign-in gives code-1, the endpoint turns it into access-code-1, and
    // only that token goes to the device.
    EXPECT_EQ(requestsOf("authorizeCloudService.psp")[0].param("token")->value, "access-code-1");
}

TEST_F(CloudStorageScreenTest, TheSetUpOverlayOffersItsCloseButtonAfterTheTimeOut) {
    useGenericCloudAPI();
    // Sets the time-out to 12 s, before the overlay is shown. The steps below stop at 11 s, where
    // the button is still hidden, and at 12 s, where it must show.
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(12.0), kVLGoogleSetUpOverlayTimeoutKey);
    openStorage();
    ASSERT_TRUE(listShown());
    storage->showGDriveActivityIndicator();
    auto overlay = storage->gDriveActivityOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), window);
    EXPECT_TRUE(overlay->closeButton()->isHidden());
    pf::UITestDriver::advance(11);
    EXPECT_TRUE(overlay->closeButton()->isHidden());
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(overlay->closeButton()->isHidden());
    ASSERT_TRUE(pf::UITestDriver::tap(overlay->closeButton()));
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(overlay->superview());
    // Closing takes the overlay off the window and also drops the list's pointer to it, so a later
    // sign-in starts with a new one.
    EXPECT_FALSE(storage->gDriveActivityOverlay());
}

TEST_F(CloudStorageScreenTest, ATokenHandOverRefusedWith605IsSilentAndOtherCodesAlert) {
    useGenericCloudAPI();
    openStorage();
    ASSERT_TRUE(listShown());
    // Posts the failed hand-over directly with a chosen code, so no sign-in or device call is
    // needed to reach the list's handling of it.
    auto post = [](long code) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLCloudServiceSetGoogleTokenFinishedNotification, nullptr,
            pf::Dictionary{
                {kVLSuccessKey, false},
                {kVLErrorKey, pf::Value(pf::Error::withDescription(kVLQuillonErrorDomain, code, "Refused"))}});
    };
    storage->showGDriveActivityIndicator();
    post(605);
    pf::UITestDriver::runUntilIdle();
    // Even the silent code takes the overlay down; only the alert is left out.
    EXPECT_FALSE(storage->gDriveActivityOverlay());
    EXPECT_TRUE(pf::internal::AlertBase::visibleAlerts().empty()) << pf::UITestDriver::screenText();
    EXPECT_EQ(top(), storage);
    post(VLErrorCodeDefaultCloudAPI);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(pf::internal::AlertBase::visibleAlerts().empty());
}

TEST_F(CloudStorageScreenTest, ARouterOpenedScreenForAnUnlinkedTypeStaysOnTheList) {
    useGenericCloudAPI();
    // openStorage is not used here, because the pending flag has to be checked between setting the
    // type and pushing the screen.
    storage = VLCloudStorageViewController::initWithStyle(pf::TableViewStyle::Plain);
    storage->showCloudScreenForCloudType(1);
    // Pending until a status answers, which may come while the screen appears.
    EXPECT_TRUE(storage->showCloudService());
    push(storage);
    ASSERT_TRUE(listShown());
    EXPECT_EQ(top(), storage);
    // The first status uses up the request although the service is not linked, so a later status
    // does not open a screen the user no longer expects.
    EXPECT_FALSE(storage->showCloudService());
    EXPECT_EQ(storage->tableView()->numberOfSections(), 2);
}

TEST_F(CloudStorageScreenTest, ARouterOpenedScreenForALinkedTypeOpensItsServiceScreen) {
    useGenericCloudAPI();
    linkOnDevice(0);
    openStorage(0);
    ASSERT_TRUE(until([&] {
        pf::UITestDriver::runUntilIdle();
        return serviceOnTop() != nullptr;
    }));
    EXPECT_EQ(serviceOnTop()->cloudStorageContentType(), 0);
    // A screen opened for the router also gets the after-login flag, just as when the row of a
    // linked account is tapped.
    EXPECT_TRUE(serviceOnTop()->isPresentedAfterLogin());
    EXPECT_FALSE(storage->showCloudService());
}

TEST_F(CloudStorageScreenTest, AFailedStatusAlertsAndCloses) {
    useGenericCloudAPI();
    device.refuse("getCloudsStatus.psp", 5, std::string("Busy"), -1);
    openStorage();
    ASSERT_TRUE(until([&] {
        pf::UITestDriver::runUntilIdle();
        return top() == base;
    }));
    // One call and three repeats before the list gives up, shows the alert and closes.
    EXPECT_EQ(requestsOf("getCloudsStatus.psp").size(), 4u);
    EXPECT_FALSE(pf::internal::AlertBase::visibleAlerts().empty());
}

TEST_F(CloudStorageScreenTest, AfterACommitTheStatusWaitsForItsAnswer) {
    useGenericCloudAPI();
    openStorage();
    ASSERT_TRUE(listShown());
    // The count so far, as opening the list has already asked for a status. The checks below
    // compare against it.
    const std::size_t asked = requestsOf("getCloudsStatus.psp").size();
    // Called as the service screen would call it on leaving with a commit under way. A status
    // asked now could still show the account as it was before that commit.
    storage->waitForCloudSetSync();
    EXPECT_TRUE(storage->waitForCloudSetSyncToComplete());
    // Back on the list: the overlay, no status yet.
    storage->viewWillDisappear(false);
    storage->viewWillAppear(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(storage->numberOfSectionsInTableView(storage->tableView()), 0);
    EXPECT_EQ(requestsOf("getCloudsStatus.psp").size(), asked);
    // The commit's answer ends the wait. It clears the flag and lets the list ask for the status
    // it held back, which is the one extra request counted below.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLSetDropboxSyncFolderFinishedNotification, nullptr,
                                                                  pf::Dictionary{{kVLSuccessKey, true}});
    EXPECT_FALSE(storage->waitForCloudSetSyncToComplete());
    ASSERT_TRUE(listShown());
    EXPECT_EQ(requestsOf("getCloudsStatus.psp").size(), asked + 1);
    EXPECT_EQ(storage->tableView()->numberOfSections(), 2);
}

}  // namespace
