// The answers to the video handler's alerts: a movie the phone cannot play
// handed to an outside player with the device URL, the missing player and its
// store page, the download offer, and the plain answers that go back to idle.

#include "app/playback/PlayHandlerTestSupport.h"

#include <algorithm>

#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLCustomViewAlertView.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using playhandlertest::PlayHandlerTest;

class VideoAlertsTest : public PlayHandlerTest {
protected:
    void SetUp() override {
        PlayHandlerTest::SetUp();
        manager->setIsAPMode(true);
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsShowPlayerNotInstalledAlertKey);
    }
    void TearDown() override {
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsShowPlayerNotInstalledAlertKey);
        PlayHandlerTest::TearDown();
    }
    /// Plays a movie the player cannot read: the outside-player alert follows.
    std::shared_ptr<VLCustomViewAlertView> failMovie(const std::shared_ptr<VLVideoItem>& v) {
        EXPECT_TRUE(videos()->presentVideoItem(v));
        EXPECT_TRUE(untilStarted());
        advance(1);
        EXPECT_EQ(alertsTagged(kVLAlertTagUnsupportedVideoFormat), 1);
        return std::dynamic_pointer_cast<VLCustomViewAlertView>(delegate->customViewAlert());
    }
    /// Taps the button with this title, as the alert tells its delegate.
    static void tap(VLCustomViewAlertView& alert, const std::string& title) {
        for (long i = 0; i < alert.numberOfButtons(); ++i) {
            if (alert.buttonTitleAtIndex(i) != title) continue;
            ASSERT_NE(alert.delegate(), nullptr);
            alert.delegate()->clickedButtonAtIndex(alert, i);
            return;
        }
        ADD_FAILURE() << "no button " << title;
    }
    void answer(long tag, long button) const {
        auto alert = pf::AlertView::create("", "", nullptr, "Cancel", {"one", "two"});
        alert->setTag(tag);
        videos()->clickedButtonAtIndex(alert, button);
    }
    static std::string deviceURL(const std::string& file) {
        return quillonAbsoluteURLForRelativePath(pftest::musicPath(file))->absoluteString();
    }
};

TEST_F(VideoAlertsTest, AnInstalledPlayerGetsTheDeviceURLAndTheViewIsCounted) {
    auto v = video("cut.mp4");
    auto alert = failMovie(v);
    ASSERT_NE(alert, nullptr);
    const std::string device = deviceURL("cut.mp4");
    ASSERT_EQ(device.rfind("http://", 0), 0u);
    struct Case {
        const char* title;
        const char* scheme;
        std::string link;
    };
    const Case cases[] = {
        {kVLVLCPlayerButtonTitle, "vlc", "vlc://" + device},
        {kVLGoodPlayerButtonTitle, "goodplayer", "goodplayer://" + device},
        {kVLAcePlayerButtonTitle, "aceplayer", "aceplayer://" + device},
        // This one takes the address without its scheme.
        {kVLInfuse3PlayerButtonTitle, "infuse", "infuse://" + device.substr(7)},
    };
    long views = 0;
    watchAnalytics();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        app->registerURLScheme(c.scheme);
        videos()->currentVideoItem = v;
        tap(*alert, c.title);
        ASSERT_FALSE(app->openedURLs().empty());
        EXPECT_EQ(app->openedURLs().back(), c.link);
        EXPECT_EQ(videos()->currentVideoItem, nullptr);
        EXPECT_EQ(alertsTagged(kVLAlertTagPlayerNotInstalled), 0);
        ASSERT_FALSE(analyticsEvents().empty());
        EXPECT_EQ(analyticsEvents().back(), std::string("Video/Video Player/Tried to open .mp4 video file with ") +
                                                c.title + " player " + kVLPlayerInstalled);
        ++views;
        EXPECT_TRUE(wstest::runMainUntil(
            [&] { return fileRequests("views.psp") + fileRequests("addToRecentList.psp") >= views; }));
    }
    EXPECT_EQ(app->openedURLs().size(), 4u);
    EXPECT_TRUE(screen->calls.empty());
}

TEST_F(VideoAlertsTest, AMissingPlayerOffersItsStorePageUntilTheUserTurnsThatOff) {
    auto v = video("cut.mp4");
    auto alert = failMovie(v);
    ASSERT_NE(alert, nullptr);
    watchAnalytics();
    videos()->currentVideoItem = v;
    tap(*alert, kVLVLCPlayerButtonTitle);
    EXPECT_TRUE(app->openedURLs().empty());
    EXPECT_EQ(analyticsEvents(),
              (std::vector<std::string>{std::string("Video/Video Player/Tried to open .mp4 video file with ") +
                                        kVLVLCPlayerButtonTitle + " player " + kVLPlayerNoInstalled}));
    EXPECT_EQ(alertsTagged(kVLAlertTagPlayerNotInstalled), 1);
    EXPECT_EQ(delegate->thirdPartyPlayerLink, std::optional<std::string>(kVLITunesURLVLCPlayer));

    // "Continue" opens the store page.
    app->registerURLScheme("https");
    answer(kVLAlertTagPlayerNotInstalled, 1);
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{kVLITunesURLVLCPlayer}));
    // "Cancel" goes back to the screen's default display.
    answer(kVLAlertTagPlayerNotInstalled, 0);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"returnToDefaultDisplay"}));

    // "Do not display this again": later missing players say nothing.
    VLAlertManager::sharedManager()->discardAllAlerts();
    answer(kVLAlertTagPlayerNotInstalled, 2);
    EXPECT_FALSE(pf::UserDefaults::standardUserDefaults()->boolForKey(kUserDefaultsShowPlayerNotInstalledAlertKey));
    videos()->currentVideoItem = v;
    EXPECT_FALSE(videos()->openPlayer(kVLGoodPlayerButtonTitle, kVLURLSchemeGoodPlayer, kVLITunesURLGoodPlayer));
    EXPECT_EQ(alertsTagged(kVLAlertTagPlayerNotInstalled), 0);
    EXPECT_EQ(delegate->thirdPartyPlayerLink, std::optional<std::string>(kVLITunesURLVLCPlayer));
}

TEST_F(VideoAlertsTest, CancelGoesBackAndDownloadChecksTheFreeSpace) {
    auto alert = failMovie(video("cut.mp4"));
    ASSERT_NE(alert, nullptr);
    tap(*alert, "Cancel");
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"returnToDefaultDisplay"}));
    EXPECT_EQ(videos()->currentVideoItem, nullptr);

    // Larger than any disk: "Device is full" instead of a download.
    screen->calls.clear();
    videos()->currentVideoItem = video("cut.mp4", 1ULL << 62);
    tap(*alert, "Download");
    EXPECT_EQ(alertsTagged(kVLAlertTagDiskIsFull), 1);
    EXPECT_EQ(videos()->currentVideoItem, nullptr);
    EXPECT_TRUE(screen->calls.empty());

    // With room for it the video goes to the download queue and arrives on the phone.
    auto small = video("cut.mp4", 6000);
    ASSERT_FALSE(small->isCompletelyDownloaded());
    videos()->currentVideoItem = small;
    tap(*alert, "Download");
    EXPECT_EQ(alertsTagged(kVLAlertTagDiskIsFull), 1);
    EXPECT_TRUE(wstest::runMainUntil([&] { return small->isCompletelyDownloaded(); }));
}

TEST_F(VideoAlertsTest, PlainAnswersReturnToIdle) {
    // Tag 0 and an unknown tag, "Ok" on the stream-only alert and "Ok" on the download offer.
    for (const std::pair<long, long>& c : {std::pair<long, long>{0, 0},
                                           {4242, 1},
                                           {kVLAlertTagStreamOnlyRemoteFilesPlayLocally, 1},
                                           {kVLAlertTagUnsupportedMediaDownload, 0}}) {
        SCOPED_TRACE(c.first);
        videos()->currentVideoItem = video("movie.mp4");
        videos()->playlistPlay = true;
        answer(c.first, c.second);
        EXPECT_EQ(videos()->currentVideoItem, nullptr);
        EXPECT_FALSE(videos()->playlistPlay);
        EXPECT_EQ(videos()->movieplayerVC, nullptr);
    }
    // "Play Locally" with no video first in the selection plays nothing.
    select({song(playbacktest::songFile(0))});
    answer(kVLAlertTagStreamOnlyRemoteFilesPlayLocally, 0);
    EXPECT_EQ(videos()->temporaryVideoItem, nullptr);
    EXPECT_EQ(videos()->topSpinnerView, nullptr);
    EXPECT_TRUE(screen->calls.empty());
}

}  // namespace
