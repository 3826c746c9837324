// The cloud service screen on the simulated device: the switches marked from
// what the device syncs, the commits (5 seconds after each folder switch, at
// once when leaving) and what they send, the older API's labels, the Dropbox
// authorisation and the sign-out.

#include <gtest/gtest.h>

#include "app/cloudsync/VLCloudServiceViewController.h"
#include "app/cloudsync/VLCloudStorageCells.h"
#include "app/cloudsync/support/CloudTestSupport.h"
#include "app/connection/VLCloudServiceFolderItem.h"
#include "app/foundation/VLAlertView.h"
#include "app/http/InFlightTestSupport.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/foundation/JSON.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

using cloudtest::CloudScreenTest;

// Counts how often the screen says that a commit is on its way. The tests expect one call for each
// screen left with a changed list, and none when no commit was sent.
struct RecordingServiceDelegate : VLCloudServiceDelegate {
    long waits = 0;
    void waitForCloudSetSync() override { ++waits; }
};

// A test picks the API, links the accounts, opens the screen and waits for its folders, in that
// order. The helpers below read the member service, so they work only after openService. The table
// they address has section 0 for the information, 1 for the sign-out, 2 for the sync-all switch
// and 3 with one row per folder.
class CloudServiceScreenTest : public CloudScreenTest {
protected:
    /// The device's accounts as given, the manager's records filled by a status.
    void linkAccounts(const pf::Dictionary& accounts) {
        cloudFamily(pf::Dictionary{{"accounts", accounts}});
        const auto m = cloudManager();
        for (long type : {0L, 1L, 2L}) m->isCloudServiceSupported(type);
        // Both recorders exist before the status is asked, so an answer that comes early is still
        // seen.
        Posted status(kVLGetCloudStatusFinishedNotification);
        Posted roots(kVLGetCloudRootFoldersFinishedNotification);
        m->getCloudStatus();
        // The status is followed by the root folders; both answered before the screen opens.
        ASSERT_TRUE(until([&] { return !status.infos.empty() && !roots.infos.empty(); }));
        // From here the device's record holds only what the screen itself causes. Checks such as
        // "one getCloudFolders.psp" or "no request at all" depend on it.
        device.clearRequests();
    }
    // Type 0 is Dropbox, 1 Google Drive and 2 Dropbox through the older API. The type, the
    // delegate and the after-login flag are set before the push, so the screen has them when it
    // appears. A second call in one test replaces the member, while the delegate and its count
    // carry over.
    std::shared_ptr<VLCloudServiceViewController> openService(long type, bool afterLogin = false) {
        service = VLCloudServiceViewController::initWithNibName();
        service->setCloudStorageContentType(type);
        service->setCloudServiceDelegate(delegate);
        service->setIsPresentedAfterLogin(afterLogin);
        push(service);
        return service;
    }
    /// The folders show: the listing came and its 1.5 s have passed.
    bool foldersShown() {
        return until([&] {
            // The listing's answer in real time first: the clock moved while it comes could time it out.
            EXPECT_TRUE(rqetest::untilAnswered()) << "a request to the device stays unanswered";
            // Three rounds of 0.5 s cover the 1.5 s delay. The small step keeps the clock close to
            // the moment the folders appear.
            pf::UITestDriver::advance(0.5);
            // Both conditions are needed: the overlay can already be hidden while the folders are
            // still held back, and then section "3" is missing from the data source.
            return service->dataSourceDictionary().count("3") && service->activityOverlayView()->isHidden();
        });
    }
    /// The row's cell, scrolled into view first (the table makes only the cells it shows).
    std::shared_ptr<pf::TableViewCell> cell(long section, long row) {
        const auto table = service->tableView();
        // The scroll is not animated, so after runUntilIdle the row is in view and the table can
        // hand out its cell.
        table->scrollToRowAtIndexPath(pf::IndexPath{section, row}, pf::TableViewScrollPosition::Middle, false);
        pf::UITestDriver::runUntilIdle();
        return table->cellForRowAtIndexPath(pf::IndexPath{section, row});
    }
    /// The texts of the labels in a view, depth first.
    static std::vector<std::string> labelTexts(const std::shared_ptr<pf::View>& view) {
        // A view's own text comes before those of its subviews, so back() on the result is the
        // last label of the row, which the tests read as its name. A null view gives an empty
        // list.
        std::vector<std::string> out;
        if (!view) return out;
        if (auto label = std::dynamic_pointer_cast<pf::Label>(view)) out.push_back(label->text());
        for (const auto& sub : view->subviews())
            for (auto& text : labelTexts(sub)) out.push_back(std::move(text));
        return out;
    }
    std::shared_ptr<pf::Switch> syncAllSwitch() { return switchIn(cell(2, 0)); }
    std::shared_ptr<pf::Switch> folderSwitch(long row) { return switchIn(cell(3, row)); }
    // One entry per folder row, from top to bottom. A row without a switch counts as off, so a
    // missing switch fails a test that expects true but not one that expects false.
    std::vector<bool> folderSwitches() {
        std::vector<bool> out;
        for (long row = 0; row < service->tableView()->numberOfRowsInSection(3); ++row) {
            auto toggle = folderSwitch(row);
            out.push_back(toggle && toggle->isOn());
        }
        return out;
    }
    /// The folder lists the device got, in order.
    std::vector<pf::Value> commits(const std::string& endpoint = "setCloudSyncFolder.psp") {
        // The parameter carries JSON text, and the paths sit under data and then folders. A
        // request without the parameter adds a null value instead of being skipped, so the size
        // still equals the number of requests.
        std::vector<pf::Value> out;
        for (const auto& r : requestsOf(endpoint)) {
            const auto* folders = r.param("folders");
            out.push_back(folders ? pf::JSON::JSONObjectWithString(folders->value)["data"]["folders"] : pf::Value());
        }
        return out;
    }
    // The expected side of a comparison with commits(). It is an array, so the order of the paths
    // matters as well as their presence.
    static pf::Value paths(std::vector<std::string> list) {
        pf::Array out;
        for (auto& p : list) out.emplace_back(std::move(p));
        return pf::Value(out);
    }
    /// Leaves the screen (back to the plain root).
    void leave() {
        // The pop is what makes the screen send a pending change at once. The member service still
        // holds the screen afterwards, so it is not destroyed here.
        navigation->popViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
    }
    bool syncAllSetting(long type = 0) {
        // Only type 1 reads the Google Drive key. Types 0 and 2 share the Dropbox key, as both
        // stand for the same account.
        return pf::UserDefaults::standardUserDefaults()->boolForKey(type == 1 ? kVLGoogleDriveSyncAllFolderAndFilesKey
                                                                              : kVLDropboxSyncAllFolderAndFilesKey);
    }
    void setSyncAllSetting(bool on, long type = 0) {
        // Chooses the key just as syncAllSetting does; the two must stay in step or a test would
        // write one setting and read the other.
        pf::UserDefaults::standardUserDefaults()->setBool(
            on, type == 1 ? kVLGoogleDriveSyncAllFolderAndFilesKey : kVLDropboxSyncAllFolderAndFilesKey);
    }
    /// Waits out the device's answer to every commit sent so far: each in real time
    /// before the clock moves on, and what the answers start on the clock.
    void settle() {
        // Twenty steps of 0.1 s move the clock by 2 s in all. Tests call it before checking that
        // nothing was sent, so that a late request has had its chance to arrive.
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(rqetest::untilAnswered()) << "a request to the device stays unanswered";
            pf::UITestDriver::advance(0.1);
        }
    }

    using Posted = cloudtest::Posted;
    // Created with the fixture and kept for the whole test, so the count adds up over several
    // screens: 1 after the first is left, 2 after the second.
    std::shared_ptr<RecordingServiceDelegate> delegate = std::make_shared<RecordingServiceDelegate>();
    std::shared_ptr<VLCloudServiceViewController> service;
};

// The key is the service type as text. With no "sync" entry the device syncs no folder, so the
// setting alone decides how the switches start.
const pf::Dictionary kDropboxLinked{{"0", pf::Dictionary{{"linked", true}}}};

TEST_F(CloudServiceScreenTest, TheRowsOfALinkedDropbox) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    openService(0);
    ASSERT_TRUE(foldersShown());
    EXPECT_EQ(service->title(), "Dropbox");
    // Exactly one listing: neither showing the folders nor the 1.5 s wait may ask the device
    // again.
    EXPECT_EQ(requestsOf("getCloudFolders.psp").size(), 1u);
    EXPECT_EQ(service->tableView()->numberOfSections(), 4);
    auto info = std::dynamic_pointer_cast<VLCloudStorageInformationTableViewCell>(cell(0, 0));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->cloudStorageContentType(), 0);
    EXPECT_EQ(cell(1, 0)->textLabel()->text(), "Sign out - dropbox.user@example.com");
    EXPECT_EQ(cell(1, 0)->tag(), 6);
    EXPECT_EQ(service->heightForHeaderInSection(service->tableView(), 2), 40.0);
    EXPECT_EQ(service->heightForHeaderInSection(service->tableView(), 3), 40.0);
    EXPECT_EQ(service->heightForHeaderInSection(service->tableView(), 1), 1.0);
    EXPECT_FALSE(pf::UITestDriver::visibleRowsText(service->tableView()).empty());
    EXPECT_TRUE(onScreen("Synchronize account")) << pf::UITestDriver::screenText();
    EXPECT_EQ(service->tableView()->numberOfRowsInSection(3), 3);
    EXPECT_EQ(labelTexts(cell(2, 0)).back(), "Sync all files and folders");
    // The newer API puts "Sync" before the folder's name; the older one shows the bare name.
    EXPECT_TRUE(onScreen("Sync Camera Uploads"));
    EXPECT_EQ(folderSwitches(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(service->tableView()->separatorStyle(), pf::TableViewCellSeparatorStyle::None);
}

TEST_F(CloudServiceScreenTest, ASingleSlashTurnsEveryFolderOnAndTheSettingTrue) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    openService(0);
    // The listing came; before its folders show, the device's list is the single "/".
    ASSERT_TRUE(until([&] { return service->activityOverlayView()->isHidden(); }));
    // Written straight into the manager's record, in the gap between the listing's answer and the
    // folders' appearance. The switches are therefore marked from the list as it stands when the
    // folders show, not as it stood when the screen opened.
    cloudManager()->dropboxService()->setCloudSyncFoldersArray(pf::Array{"/"});
    ASSERT_TRUE(foldersShown());
    EXPECT_EQ(folderSwitches(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(syncAllSetting());
    // The single "/" means everything and is not kept as a path of its own, unlike "/Music" in the
    // test of the device's sync folders.
    EXPECT_TRUE(service->localPlaylists().empty());
}

TEST_F(CloudServiceScreenTest, NothingSyncedAndTheSettingTrueShowsEveryFolderOn) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    // Set before the screen opens. The device's list names no folder, so the stored setting is
    // what turns the switches on.
    setSyncAllSetting(true);
    openService(0);
    ASSERT_TRUE(foldersShown());
    EXPECT_EQ(folderSwitches(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(syncAllSwitch()->isOn());
}

TEST_F(CloudServiceScreenTest, TheDevicesSyncFoldersAreTheSwitchesOn) {
    useGenericCloudAPI();
    linkAccounts(pf::Dictionary{{"0", pf::Dictionary{{"linked", true}, {"sync", pf::Array{"/Music"}}}}});
    openService(0);
    ASSERT_TRUE(foldersShown());
    // The rows are Camera Uploads, Documents and Music, so "/Music" marks only the third.
    EXPECT_EQ(folderSwitches(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(service->localPlaylists(), std::vector<std::string>{"/Music"});
}

TEST_F(CloudServiceScreenTest, SyncAllOnOrOffThenLeavingSendsSlashOrNothing) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    openService(0);
    ASSERT_TRUE(foldersShown());
    // The sync-all switch moves the folder switches and the setting with it, but unlike a folder
    // switch it starts no 5-second commit. The 6 s below would have let one run.
    flip(syncAllSwitch());
    EXPECT_TRUE(syncAllSetting());
    EXPECT_EQ(folderSwitches(), (std::vector<bool>{true, true, true}));
    // No commit of its own.
    pf::UITestDriver::advance(6);
    EXPECT_TRUE(commits().empty());
    leave();
    ASSERT_TRUE(until([&] { return commits().size() == 1; }));
    EXPECT_EQ(commits()[0], paths({"/"}));
    EXPECT_EQ(delegate->waits, 1);

    // A second screen on the same device. Its sync-all switch starts on because of what the first
    // screen sent and stored.
    openService(0);
    ASSERT_TRUE(foldersShown());
    ASSERT_TRUE(syncAllSwitch()->isOn());
    flip(syncAllSwitch());
    EXPECT_FALSE(syncAllSetting());
    EXPECT_EQ(folderSwitches(), (std::vector<bool>{false, false, false}));
    leave();
    // The record is not cleared between the two screens, so the second commit is entry 1 of two.
    ASSERT_TRUE(until([&] { return commits().size() == 2; }));
    EXPECT_EQ(commits()[1], paths({""}));
    EXPECT_EQ(delegate->waits, 2);
}

TEST_F(CloudServiceScreenTest, SwitchingOffTheLastFolderSendsNothingToSync) {
    useGenericCloudAPI();
    linkAccounts(pf::Dictionary{{"0", pf::Dictionary{{"linked", true}, {"sync", pf::Array{"/Music"}}}}});
    openService(0);
    ASSERT_TRUE(foldersShown());
    flip(folderSwitch(2));
    // With "/Music" off no folder is left on. The screen notes that the user did this, which keeps
    // an empty selection apart from one never made.
    EXPECT_TRUE(service->allFoldersWereDeselectedByUser());
    EXPECT_FALSE(syncAllSetting());
    // The two steps bracket the delay: at 4.9 s nothing may have been sent, and at 5.1 s the
    // commit is due.
    pf::UITestDriver::advance(4.9);
    EXPECT_TRUE(commits().empty());
    pf::UITestDriver::advance(0.2);
    ASSERT_TRUE(until([&] { return commits().size() == 1; }));
    EXPECT_EQ(commits()[0], paths({""}));
}

TEST_F(CloudServiceScreenTest, OnAndOffWithinFiveSecondsSendsNothing) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    openService(0);
    ASSERT_TRUE(foldersShown());
    flip(folderSwitch(0));
    pf::UITestDriver::advance(1);
    flip(folderSwitch(0));
    // Each flip starts its own delay, so commits fall due 5 s and 6 s after the first flip, and 10
    // s more covers both. By then the list is again the one the device holds, so neither has
    // anything to send.
    pf::UITestDriver::advance(10);
    settle();
    EXPECT_TRUE(commits().empty());
    EXPECT_EQ(delegate->waits, 0);
}

TEST_F(CloudServiceScreenTest, EveryFolderOnOneByOneSendsTheirURLsNotSlash) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    openService(0);
    ASSERT_TRUE(foldersShown());
    // Three flips start three commits. The first one due already finds all three switches on and
    // sends the whole list, which leaves the other two nothing to change.
    for (long row = 0; row < 3; ++row) flip(folderSwitch(row));
    // Turning on the last folder makes the setting true, yet the commit still names each folder.
    // Only the sync-all switch sends "/".
    EXPECT_TRUE(syncAllSetting());
    pf::UITestDriver::advance(5);
    ASSERT_TRUE(until([&] { return commits().size() == 1; }));
    settle();
    // The later commits find the device holding the same list.
    ASSERT_EQ(commits().size(), 1u);
    EXPECT_EQ(commits()[0], paths({"/Camera Uploads", "/Documents", "/Music"}));
}

TEST_F(CloudServiceScreenTest, ACommitDueAfterTheScreenHasGoneSendsNothing) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    openService(0);
    ASSERT_TRUE(foldersShown());
    flip(folderSwitch(1));
    leave();
    ASSERT_TRUE(until([&] { return commits().size() == 1; }));
    EXPECT_EQ(commits()[0], paths({"/Documents"}));
    // Once the test drops its own pointer, the pending commit is what keeps the screen alive. The
    // weak pointer shows that it is released after the commit has run, so the delay does not leak
    // the screen.
    std::weak_ptr<VLCloudServiceViewController> gone = service;
    service.reset();
    // The screen lives on for its delayed commit, which finds nothing to send.
    EXPECT_FALSE(gone.expired());
    pf::UITestDriver::advance(5);
    settle();
    EXPECT_EQ(commits().size(), 1u);
    EXPECT_TRUE(gone.expired());
}

TEST_F(CloudServiceScreenTest, TheOlderAPIsLabelsAndItsSyncFolderListing) {
    useDropboxOnlyAPI();
    linkAccounts(pf::Dictionary{{"0", pf::Dictionary{{"linked", true}, {"sync", pf::Array{"/Documents"}}}}});
    openService(2);
    // The sync-folder listing follows the folder listing at once.
    ASSERT_TRUE(until([&] { return !requestsOf("getDropboxSyncFolders.psp").empty(); }));
    // No clock step is needed here: with the older API the folders show as soon as the sync-folder
    // listing is answered, without the 1.5 s wait.
    ASSERT_TRUE(until([&] {
        pf::UITestDriver::runUntilIdle();
        return service->dataSourceDictionary().count("3") > 0;
    }));
    // The parameters are compared as sent, still percent-encoded: %2F is "/", the root folder.
    EXPECT_EQ(requestsOf("getDropboxFolders.psp")[0].rawParams(), std::vector<std::string>{"parent=%2F"});
    EXPECT_EQ(labelTexts(cell(3, 0)).back(), "Camera Uploads");  // no "Sync" before the name
    EXPECT_EQ(labelTexts(cell(2, 0)).back(), "All folders on Dropbox account");
    EXPECT_EQ(folderSwitches(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(std::dynamic_pointer_cast<VLCloudStorageInformationTableViewCell>(cell(0, 0))
                  ->imageForCurrentCloudStorageContentType(),
              pf::Image::imageNamed("icon-cloud"));
    flip(folderSwitch(0));
    leave();
    ASSERT_TRUE(until([&] { return commits("setDropboxSyncFolder.psp").size() == 1; }));
    // The newly switched folder is added behind those the device already had, so the order is that
    // of the changes and not that of the rows, where Camera Uploads comes first.
    EXPECT_EQ(commits("setDropboxSyncFolder.psp")[0], paths({"/Documents", "/Camera Uploads"}));
}

TEST_F(CloudServiceScreenTest, AGoogleDriveScreenNotSignedInAsksForNothing) {
    useGenericCloudAPI();
    linkAccounts(pf::Dictionary{});
    openService(1);
    pf::UITestDriver::advance(2);
    settle();
    // The 2 s and the settling would have let a listing or an authorisation go out, but a Google
    // Drive screen without an account starts neither.
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(service->tableView()->numberOfSections(), 0);  // the overlay blanks the list until a status
    // The test posts this notification itself, since the screen has asked the device for nothing
    // that could bring one.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLGetCloudStatusFinishedNotification, nullptr,
                                                                  pf::Dictionary{{kVLSuccessKey, true}});
    service->getCloudStatus();
    ASSERT_TRUE(until([&] {
        pf::UITestDriver::runUntilIdle();
        return !service->dataSourceDictionary().empty();
    }));
    // The table has rows again but no folder section, as folders are listed only for a linked
    // account.
    EXPECT_FALSE(service->dataSourceDictionary().count("3"));
    EXPECT_TRUE(requestsOf("getCloudFolders.psp").empty());
}

TEST_F(CloudServiceScreenTest, SigningOutAsksTheDeviceToKeepTheFilesAndCloses) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    // Starts the setting at false, so the true found at the end can only come from the sign-out.
    setSyncAllSetting(false);
    openService(0);
    ASSERT_TRUE(foldersShown());
    ASSERT_TRUE(pf::UITestDriver::selectRow(service->tableView(), pf::IndexPath{1, 0}));
    auto confirmation = service->confirmatoinAlertView();
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->tag(), 1059);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{
                                "Sign out - Dropbox | The Dropbox will no longer sync with your cloud storage once "
                                "you sign out. To synchronize items between your Dropbox and your cloud "
                                "storage, you must be signed in."});
    ASSERT_TRUE(pf::UITestDriver::answerAlert("Sign out"));
    ASSERT_TRUE(until([&] {
        pf::UITestDriver::runUntilIdle();
        return top() == base;
    }));
    ASSERT_EQ(requestsOf("disableCloud.psp").size(), 1u);
    EXPECT_EQ(requestsOf("disableCloud.psp")[0].rawParams(),
              (std::vector<std::string>{"serviceID=0", "deleteFiles=0"}));
    EXPECT_TRUE(syncAllSetting());
    EXPECT_TRUE(neighbours->called("reload plain"));
    EXPECT_FALSE(cloudManager()->isLoggedIn(0));
}

TEST_F(CloudServiceScreenTest, CancellingTheSignOutKeepsTheAccount) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    openService(0);
    ASSERT_TRUE(foldersShown());
    ASSERT_TRUE(pf::UITestDriver::selectRow(service->tableView(), pf::IndexPath{1, 0}));
    ASSERT_TRUE(pf::UITestDriver::answerAlert("Cancel"));
    // Gives a sign-out request the time to reach the device; without it the empty check could pass
    // too early.
    settle();
    EXPECT_TRUE(requestsOf("disableCloud.psp").empty());
    EXPECT_EQ(top(), service);
}

TEST_F(CloudServiceScreenTest, AFailedUnlinkStillClosesAndSetsTheSettingTrue) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    setSyncAllSetting(false);
    device.refuse("disableCloud.psp", 1254, std::string("Busy"), -1);
    openService(0);
    ASSERT_TRUE(foldersShown());
    // Called directly, so the confirmation is not part of this test. false is the choice that
    // keeps the files.
    service->disableCloudByDeletingFiles(false);
    ASSERT_TRUE(until([&] {
        pf::UITestDriver::runUntilIdle();
        return top() == base;
    }));
    // One call and three repeats, all refused, before the failure counts as final.
    EXPECT_EQ(requestsOf("disableCloud.psp").size(), 4u);
    EXPECT_TRUE(syncAllSetting());
    EXPECT_FALSE(pf::internal::AlertBase::visibleAlerts().empty());
    // The device never unlinked, so the account stays signed in although the screen has closed and
    // the setting was changed.
    EXPECT_TRUE(cloudManager()->isLoggedIn(0));
}

TEST_F(CloudServiceScreenTest, AnUnlinkedDropboxRunsTheDevicesAuthorisation) {
    useGenericCloudAPI();
    linkAccounts(pf::Dictionary{});
    openService(0);
    ASSERT_TRUE(until([&] {
        pf::UITestDriver::runUntilIdle();
        // The page is the sign that the screen, finding no linked account, went on to the
        // authorisation by itself.
        return neighbours->lastWebPage != nullptr;
    }));
    auto page = std::dynamic_pointer_cast<VLWebStaticContentViewControlleriPhone>(neighbours->lastWebPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleString, "Cloud Service");
    EXPECT_TRUE(page->isModal);
    // rfind with position 0 gives 0 only when the text starts with this prefix, so further
    // parameters may follow.
    EXPECT_EQ(page->urlString.rfind("http://" + device.address() + "/__cloud/authorize?serviceID=0", 0), 0u);
    EXPECT_NE(page->urlString.find("&locale="), std::string::npos);
    // The page is embedded: its controller is a child of the service screen and its view lies in
    // that screen's view, so nothing is pushed on the navigation stack.
    EXPECT_EQ(page->parentViewController(), service);
    EXPECT_EQ(page->view()->superview(), service->view());
    // The page reached the device's answer page: the device links the account.
    const std::string answer = "http://" + device.address() + "/cloudServiceAuthorized.psp?serviceID=0&code=x";
    // Stands in for the web page, which would report this address on reaching it. Once the device
    // has linked the account, the same screen goes on to list the folders without being opened
    // again.
    cloudManager()->getCloudAuthorizedWithURL(answer, 0);
    ASSERT_TRUE(foldersShown());
    EXPECT_TRUE(cloudManager()->isLoggedIn(0));
    EXPECT_EQ(service->tableView()->numberOfRowsInSection(3), 3);
}

TEST_F(CloudServiceScreenTest, AFailedListingAlertsAndCloses) {
    useGenericCloudAPI();
    linkAccounts(kDropboxLinked);
    device.refuse("getCloudFolders.psp", 1254, std::string("Busy"), -1);
    openService(0);
    ASSERT_TRUE(until([&] {
        pf::UITestDriver::runUntilIdle();
        // The screen leaves by itself. The alert checked below is not answered first, so closing
        // does not wait for the user.
        return top() == base;
    }));
    EXPECT_FALSE(pf::internal::AlertBase::visibleAlerts().empty());
}

TEST_F(CloudServiceScreenTest, AfterASignInTheCurrentScreenIsRefreshed) {
    useGenericCloudAPI();
    linkAccounts(pf::Dictionary{{"1", pf::Dictionary{{"linked", true}}}});
    openService(1, true);
    ASSERT_TRUE(foldersShown());
    // The refresh belongs to a screen opened with the after-login flag, which openService leaves
    // false unless asked.
    EXPECT_TRUE(neighbours->called("refresh"));
    EXPECT_EQ(cell(1, 0)->textLabel()->text(), "Sign out - drive.user@example.com");
    // The tag tells the services apart on the sign-out row: 7 for Google Drive, 6 for Dropbox.
    EXPECT_EQ(cell(1, 0)->tag(), 7);
    EXPECT_EQ(service->tableView()->numberOfRowsInSection(3), 2);
}

}  // namespace
