// The catalogue's content alerts and the text-field alert view.

#include <gtest/gtest.h>

#include <functional>

#include "app/core/ItemTestSupport.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/toolkit/VLTextfieldAlertView.h"
#include "platform/ui/TextField.h"
#include "tests/app/toolkit/AlertCatalogueSupport.h"

namespace alerttest {
namespace {

using pf::UITestDriver;

// One row of the content table: call runs a single catalogue function and the other fields say
// what must then be in the alert queue. Rows are filled by position, so a new or moved field has
// to be matched in each row.
struct ContentCase {
    const char* name;
    // Takes the test's delegate. Catalogue functions with just that parameter are named directly
    // in the table; those with other arguments, or none, are wrapped in a lambda.
    std::function<void(const VLAlertDelegatePtr&)> call;
    long tag;
    std::string title, message;
    std::vector<std::string> buttons;
    // True means the queued alert must carry the test's own delegate object; false means its
    // delegate must be null, not merely a different one.
    bool callersDelegate;
};

class ContentAlertsTest : public AlertCatalogueTest {
protected:
    // Uses EXPECT because the ASSERT macros need a function returning void. An empty queue or an
    // alert of another class therefore gives null, and callers must assert the result before using
    // it.
    std::shared_ptr<VLTextfieldAlertView> onlyTextfieldAlert() {
        auto& q = VLAlertManager::sharedManager()->alertQueue();
        EXPECT_EQ(q.size(), 1u);
        return q.empty() ? nullptr : std::dynamic_pointer_cast<VLTextfieldAlertView>(q.front());
    }
};

// Runs every row against the same manager, so each row must start from an emptied queue.
TEST_F(ContentAlertsTest, EachOperationQueuesItsKindWithItsTextsAndButtons) {
    // Joined into the expected message of the playlist symbols row, where the double quote stands
    // between ? and <.
    const std::string quote = "\"";
    // Some rows fix more than wording. The unsupported media row passes 4242 and expects it back
    // as the tag. The delete row passes the name "Road %@" and expects those characters unchanged
    // in title and message, so a name must not be read as a format. The player row expects its
    // name twice in the message.
    const ContentCase cases[] = {
        {"disk full",
         [](auto&) { showDiskIsFullAlertView(); },
         1035,
         "Device is full",
         "In order to download the file, please free up some space.",
         {"Ok"},
         false},
        {"player missing",
         [](auto& d) { showPlayerNotInstalledAlertViewForPlayer("VLC", d); },
         1025,
         "Missing Application",
         "This requires VLC to be installed. For playback issues, please work with VLC developer.",
         {"Cancel", "Continue", "Do not display this again"},
         true},
        {"unsupported media with tag",
         [](auto& d) { showUnsupportedMediaAlertViewWithDelegate(d, 4242); },
         4242,
         "Unsupported media",
         "This file is not supported by native player and needs to be downloaded in order to open it with 3rd party "
         "players.",
         {"Ok", "Download"},
         true},
        {"play locally",
         showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate,
         1061,
         "",
         "You can only stream files stored on your storage device.",
         {"Play Locally", "Ok"},
         true},
        {"stream only",
         showStreamOnlyRemoteFilesAlertViewWithDelegate,
         1062,
         "",
         "You can only stream files stored on your storage device.",
         {"Don't show again", "Ok"},
         true},
        {"no external app",
         [](auto&) { showNoExternalAppAlertView(); },
         1043,
         "Unable to find the app",
         "\nFormat not supported by currently installed applications.",
         {"Ok"},
         false},
        {"music options",
         showMusicPlaylistOptionsMenuAlertViewWithDelegate,
         1009,
         "Music playlist",
         "",
         {"Cancel", "Add to existing Playlist", "Save as New Playlist"},
         true},
        {"delete named",
         [](auto& d) { showPlaylistDeletionConfirmationAlertViewWithDelegate(d, "Road %@"); },
         1017,
         "Delete Road %@",
         "Are you sure you want to delete album Road %@? The songs will not be deleted",
         {"Cancel", "Delete"},
         true},
        {"slideshow name",
         showIncorectSlideshowNameAlertViewWithDelegate,
         1071,
         "Not Enough Characters",
         "A slideshow name must have at least one character.",
         {"Ok"},
         true},
        {"playlist symbols",
         showNotAllowedSymbolsInMusicPlaylistNameAlertViewWithDelegate,
         1023,
         "Invalid Characters",
         "The following characters are not allowed in a playlist name: / \\ : * ? " + quote +
             " < > | Please enter a new one and try again.",
         {"Ok"},
         true},
        {"copy to itself",
         [](auto&) { showUnableToCopyOrMoveToMyselfAlert(); },
         1004,
         "Error occured",
         "File with the same name already exist at the destination location",
         {"Ok"},
         false},
        {"upload",
         showAutoUploadFailedForLargeFilesAlertWithDelegate,
         1070,
         "",
         "Please keep the app in foreground and retry.",
         {"Cancel", "Ok"},
         true},
        {"can't mail",
         [](auto&) { showCantSendEmailError(); },
         1073,
         "Mail unavailable",
         "This device cannot send mail. Set up a mail account in the device's settings and try again.",
         {"Ok"},
         false},
    };
    for (const ContentCase& c : cases) {
        // Without this the previous row's alert would still be queued and the count of one below
        // would not hold.
        VLAlertManager::sharedManager()->discardAllAlerts();
        c.call(caller);
        auto shown = queued();
        // Guards the shown[0] reads that follow. A failure here ends the whole test, so later rows
        // do not run; the row's name tells which one stopped it.
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].tag, c.tag) << c.name;
        EXPECT_EQ(shown[0].title, c.title) << c.name;
        EXPECT_EQ(shown[0].message, c.message) << c.name;
        EXPECT_EQ(shown[0].buttons, c.buttons) << c.name;
        // Compares object identity, so an equivalent but separate delegate would fail.
        EXPECT_EQ(shown[0].delegate, c.callersDelegate ? caller.get() : nullptr) << c.name;
    }
}

// While one alert of this family is queued, further ones are dropped, so the first call decides
// title, message and delegate: of music, documents and albums just Music remains.
TEST_F(ContentAlertsTest, TheUnableToShowFamilySharesOneTag) {
    showUnableToFetchMusic();
    showUnableToFetchDocuments();
    showUnableToFetchAlbums();
    auto shown = queued();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Music");
    EXPECT_EQ(shown[0].delegate, application->delegate.get());
    // Repeats the calls in another order on an empty queue. Now the documents alert wins, and it
    // has no delegate, whereas the music one carried the application's delegate.
    VLAlertManager::sharedManager()->discardAllAlerts();
    showUnableToFetchDocuments();
    showUnableToFetchMusic();
    shown = queued();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Unable to show documents. Please try again.");
    EXPECT_EQ(shown[0].delegate, nullptr);
}

// Zero takes the plural: 1 gives "1 item", 0 gives "0 items" and 2 gives "2 items".
TEST_F(ContentAlertsTest, UnableToDeleteIsSingularOnlyForOne) {
    // The first pair spells out the element type; the bare braces after it convert to that type.
    for (auto [count, text] : {std::pair<long, const char*>{1, "You do not have permission to delete 1 item."},
                               {0, "You do not have permission to delete 0 items."},
                               {2, "You do not have permission to delete 2 items."}}) {
        // Each round reads the front of the queue, which would otherwise still be the alert of the
        // previous count.
        VLAlertManager::sharedManager()->discardAllAlerts();
        showUnableToDeleteItems(count);
        ASSERT_EQ(queued().size(), 1u);
        EXPECT_EQ(queued()[0].message, text);
        EXPECT_EQ(queued()[0].title, "Delete failed");
    }
}

TEST_F(ContentAlertsTest, PhotoLibraryDenialOnlyOnceWhenAsked) {
    showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(true);
    // Empties the queue so that the silence of the next call can come just from the remembered
    // first showing, not from an alert of the same tag still waiting.
    VLAlertManager::sharedManager()->discardAllAlerts();
    showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(true);
    EXPECT_TRUE(queued().empty()) << "once per run";
    // With false the remembered showing is ignored and the alert appears again. The second call
    // adds nothing because one with tag 1066 is already queued.
    showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(false);
    showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(false);
    EXPECT_EQ(queuedTags(), std::vector<long>{1066});
    EXPECT_EQ(queued()[0].title, "Access Denied");
}

TEST_F(ContentAlertsTest, PlayerChoiceListsItsPlayersEachWithItsTagOnce) {
    auto listener = std::make_shared<VLAlertViewDelegate>();
    showUnsupportedVideoFormatAlertViewWithDelegate(listener);
    // The repeated request must not add a second choice while the first is queued.
    showUnsupportedVideoFormatAlertViewWithDelegate(listener);
    auto shown = queued();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].tag, 1020);
    EXPECT_EQ(shown[0].buttons,
              (std::vector<std::string>{"Cancel", "Download", "AcePlayer", "GoodPlayer", "Infuse 3", "VLC"}));
    // The button tags are read from the concrete alert class, hence the cast of the queue's entry
    // and the check that it succeeded.
    auto own = std::dynamic_pointer_cast<VLCustomViewAlertView>(VLAlertManager::sharedManager()->alertQueue()[0]);
    ASSERT_TRUE(own);
    std::vector<long> tags;
    for (const auto& b : own->buttons()) tags.push_back(b->tag());
    // A button's tag is not its index. Cancel and Download both have 0, AcePlayer 1 and GoodPlayer
    // 2, but Infuse 3 at index 4 has tag 4 and VLC at index 5 has tag 3.
    EXPECT_EQ(tags, (std::vector<long>{0, 0, 1, 2, 4, 3}));
    EXPECT_EQ(appDelegate->customAlert, own) << "kept as the application delegate's custom-view alert";
}

TEST_F(ContentAlertsTest, RenameAlertsPresetTheNameAndTagTheFieldWithTheParentPathLength) {
    itemtest::ItemStack stack;
    auto playlist = VLMusicPlaylistItem::playlistItem(stack.main);
    playlist->setFriendlyName("Road");
    playlist->setUrl("/a/b/List");
    showMusicPlaylistRenameAlertViewWithDelegate(caller, playlist);
    auto alert = onlyTextfieldAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), 1011);
    EXPECT_EQ(alert->textField()->text(), "Road");
    EXPECT_EQ(alert->textField()->placeholder(), "Road");
    // The parent of /a/b/List is /a/b, which is four characters long.
    EXPECT_EQ(alert->textField()->tag(), 4);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Rename");

    VLAlertManager::sharedManager()->discardAllAlerts();
    // A bare name has an empty parent path, so the expected tag falls to 0.
    playlist->setUrl("List");
    showMusicPlaylistRenameAlertViewWithDelegate(caller, playlist);
    alert = onlyTextfieldAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->textField()->tag(), 0) << "one component";

    VLAlertManager::sharedManager()->discardAllAlerts();
    // Passes the music playlist to the slideshow variant on purpose: the name "Road" must not leak
    // into its text or placeholder.
    showPhotoPlaylistRenameAlertViewWithDelegate(caller, playlist);
    alert = onlyTextfieldAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->textField()->text(), "") << "not a slideshow";
    EXPECT_EQ(alert->textField()->placeholder(), "");
}

TEST_F(ContentAlertsTest, TheTextFieldAlertReportsReturnAsOkAndAnswersItsPresetText) {
    showMusicPlaylistCreateAlertViewWithDelegate(caller, "Summer");
    // The alert is given driver time to appear before its focus is checked and text is typed into
    // it.
    UITestDriver::advance(1);
    auto alert = onlyTextfieldAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "New Playlist");
    EXPECT_EQ(alert->enteredText(), "Summer");
    EXPECT_TRUE(alert->textField()->isFirstResponder());
    // Typing continues after the preset text, so "Summer" followed by " 2" reads "Summer 2";
    // enteredText follows the field as it changes.
    ASSERT_TRUE(UITestDriver::typeText(alert->textField(), " 2"));
    EXPECT_EQ(alert->enteredText(), "Summer 2");
    alert->textField()->pressReturn();
    UITestDriver::advance(1);
    // A click is recorded as alert tag and button index. Return must count as exactly one press of
    // button 1 on alert 1010.
    EXPECT_EQ(caller->clicks, (std::vector<std::pair<long, long>>{{1010, 1}}));
    EXPECT_FALSE(alert->isDisplayed());
    EXPECT_TRUE(queued().empty());

    showPhotoPlaylistCreateAlertViewWithDelegate(caller);
    UITestDriver::advance(1);
    ASSERT_TRUE(UITestDriver::answerAlert("Save"));
    // Looks at the last click because the list still holds the one from alert 1010. The L suffixes
    // make the pair's type equal to the recorded pair of longs.
    EXPECT_EQ(caller->clicks.back(), std::make_pair(1013L, 1L));
}

}  // namespace
}  // namespace alerttest
