// How a video reaches a player: the route table over size, hosted agent,
// battery setting, access point and relay device; the busy refusal; casting;
// the protected-content check on real movies from the simulated device; the
// unsupported-format path and the stream-only answer.

#include "app/playback/PlayHandlerTestSupport.h"

#include <algorithm>

#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLLocalContentManager.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLRelayStreamingProxyInstall.h"
#include "app/transfers/streamingproxy/VLTCPServer.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"

namespace {

using playhandlertest::PlayHandlerTest;

// Tests present an item and then wait, since acceptance and the start of the player are separate
// steps: presentVideoItem() answers at once, while the protection check runs on a queue of its
// own.
class VideoRoutesTest : public PlayHandlerTest {
protected:
    void SetUp() override {
        PlayHandlerTest::SetUp();
        // Off the access point the player gets the device's AirPlay name,
        // which does not resolve here; the route table covers that form.
        manager->setIsAPMode(true);
    }
    // Looks at the queue of alerts by tag, so a test need not have the alert on the screen.
    static bool queued(long tag) { return VLAlertManager::sharedManager()->isQueuingAlertWithTag(tag); }
    /// Waits until the protection check queued so far has run its start step.
    void untilChecked() {
        // The marker is queued behind the check and relies on the queue running its blocks in
        // order. It writes to a local variable, so the function must not return before the block
        // has run.
        bool done = false;
        delegate->URLLoadingQueue()->async([&done] { done = true; });
        wstest::runMainUntil([&] {
            pf::test::runUntilIdle();
            return done;
        });
        // Once more, for whatever the check handed back to the main loop at its end.
        pf::test::runUntilIdle();
    }
    // The ID is filled in and the rest keeps its defaults; the routes tested here depend on
    // whether a device is set.
    static VLRemoteDevice remoteNamed(const std::string& id) {
        VLRemoteDevice d;
        d.summary.ID = id;
        return d;
    }
};

// Each row sets up its conditions, presents the same movie name and compares the player's URL and
// the calls recorded by the proxy, the relay and the remote access.
TEST_F(VideoRoutesTest, RouteTable) {
    struct Case {
        const char* name;
        // In bytes; also the length of the local copy where a row has one.
        unsigned long long size;
        bool agent, battery, ap, relay, localCopy;
        const char* route;  // "direct", "dnp", "relay", "file"
        bool cleanup;       // the proxy's thread starts and its other files go
    };
    // 30 * 1024 * 1024 = 31457280 still plays directly, so the limit is inclusive and one byte
    // more goes to download-and-play. An agent takes that route even with a single byte. A relay
    // device counts only with the battery setting on, and there the size decides just the cleanup.
    // The local copy comes before all of this: its row also has the access point and a relay
    // device.
    const Case cases[] = {
        {"exactly 30 MiB", 31457280, false, true, true, false, false, "direct", true},
        {"one byte more", 31457281, false, true, true, false, false, "dnp", false},
        {"any size with an agent", 1, true, true, false, false, false, "dnp", false},
        {"battery setting off", 31457281, false, false, true, false, false, "direct", true},
        {"neither AP nor remote", 31457281, false, true, false, false, false, "direct", true},
        {"big over a relay device", 31457281, false, true, true, true, false, "relay", false},
        {"small over a relay device", 1000, false, true, false, true, false, "relay", true},
        {"relay with the setting off", 31457281, false, false, false, true, false, "direct", true},
        {"a local copy wins", 2000, false, true, true, true, true, "file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Absent devices are cleared explicitly, because the objects live through the whole loop
        // and would carry the last row's device into the next.
        remote->agent = c.agent ? std::optional<VLRemoteDevice>(remoteNamed("agent")) : std::nullopt;
        remote->relayDevice = c.relay ? std::optional<VLRemoteDevice>(remoteNamed("relay")) : std::nullopt;
        manager->setIsAPMode(c.ap);
        pf::UserDefaults::standardUserDefaults()->setBool(c.battery, kVLExtendPelloranBatteryLifeKey);
        auto v = video("movie.mp4", c.size);
        std::string copy;
        // The folder may not exist yet. The content is filler, since the row checks which URL is
        // chosen and not that the file plays.
        if (c.localCopy) {
            pf::FileManager::defaultManager()->createDirectoryAtPath(VLLocalContentManager::moviePath(), true);
            copy = VLLocalContentManager::moviePath() + "/movie.mp4";
            pftest::writeFile(copy, std::string(c.size, 'm'));
        }
        // Cleared after the row's conditions are set, so the counts below belong to this
        // presentation alone.
        proxy->calls.clear();
        remote->calls.clear();
        // A dispatcher that still has a movie player refuses the next video, so each row starts
        // with a new one.
        dispatcher = VLPlayDispatcher::create();
        dispatcher->setPlayDispatcherDelegate(screen);
        ASSERT_TRUE(videos()->presentVideoItem(v));
        ASSERT_TRUE(untilStarted());
        ASSERT_NE(videos()->movieplayerVC, nullptr);
        // Off the access point a device that saves battery is reached by its AirPlay name.
        ASSERT_TRUE(manager->isEnhanceBatteryAvailable());
        // The expected URL is built with the same conversion the app uses. The check after it
        // makes sure the two forms really differ, by the loopback address that appears just on the
        // access point.
        auto device = quillonAbsoluteURLForRelativePath(pftest::musicPath("movie.mp4"));
        const std::string deviceURL = (c.ap ? device : convertURLForAirPlay(device))->absoluteString();
        EXPECT_EQ(c.ap, deviceURL.find("127.0.0.1") != std::string::npos);
        const std::string route = c.route;
        if (route == "dnp") {
            // The entry is put together from the row: with an agent it has one more word before
            // "playNow". Matching the whole text pins the URL and the options in one go.
            EXPECT_EQ(proxy->count("add " + deviceURL + " deleteOthers" + (c.agent ? " vorrel" : "") + " playNow"), 1);
            EXPECT_EQ(proxy->count("setPlayer alerts"), 1);
            // The player has no URL of its own at this point; the movie's URL went to the proxy,
            // which was given the player.
            EXPECT_EQ(playerURL(), "");
        } else if (route == "relay") {
            // Host and port are the relay proxy's, the path is still the device's.
            EXPECT_EQ(playerURL(), "http://127.0.0.1:50123" + pftest::musicPath("movie.mp4"));
            EXPECT_EQ(relay->player, videos()->movieplayerVC);
            EXPECT_EQ(proxy->count("add"), 0);
        } else if (route == "file") {
            EXPECT_EQ(playerURL(), pf::URL::fileURLWithPath(copy)->absoluteString());
        } else {
            EXPECT_EQ(playerURL(), deviceURL);
        }
        // Only download-and-play stops the relay manager's discovery, and not while remote access carries the movie.
        EXPECT_EQ(std::count(remote->calls.begin(), remote->calls.end(), "stopDiscovery"),
                  route == "dnp" && !c.agent ? 1 : 0);
        // Both calls go together. The two relay rows show that the route does not decide this: the
        // small movie cleans up, the big one does not.
        EXPECT_EQ(proxy->count("initPlayerAndThread"), c.cleanup ? 1 : 0);
        EXPECT_EQ(proxy->count("deleteExcept"), c.cleanup ? 1 : 0);
        // A local copy wins over the device, so one left behind could change the route of a later
        // video of the same name.
        if (!copy.empty()) pf::FileManager::defaultManager()->removeItemAtPath(copy);
        // Settings and autoplay the start step gives every player.
        EXPECT_TRUE(videos()->movieplayerVC->moviePlayer()->shouldAutoplay());
        EXPECT_EQ(videos()->movieplayerVC->moviePlayer()->controlStyle(), pf::MovieControlStyle::Fullscreen);
        EXPECT_TRUE(videos()->movieplayerVC->moviePlayer()->allowsAirPlay());
        // prepareToPlay follows one second later (the player then opens
        // the movie: a name that does not resolve here ends it at once).
        const auto player = videos()->movieplayerVC->moviePlayer();
        // Taken before the clock moves: no request yet shows that the later one comes from the
        // delay and not from the start step.
        EXPECT_EQ(player->prepareRequests(), 0);
        advance(1);
        EXPECT_EQ(player->prepareRequests(), 1);
    }
}

// A small item over a relay device, so the URL the player gets is the proxy's. What counts is that
// everything after the host arrives unchanged.
TEST_F(VideoRoutesTest, RelayProxyURLKeepsPathAndQuery) {
    remote->relayDevice = remoteNamed("relay");
    pf::UserDefaults::standardUserDefaults()->setBool(true, kVLExtendPelloranBatteryLifeKey);
    auto v = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", "/stream/play?id=7&f=mp4"}, {"size", 10}});
    ASSERT_TRUE(videos()->presentVideoItem(v));  // "=mp4" counts as a video
    ASSERT_TRUE(untilStarted());
    EXPECT_EQ(playerURL(), "http://127.0.0.1:50123/stream/play?id=7&f=mp4");
    // Counted from the start of the test, so the direct call below has to raise it to two.
    EXPECT_EQ(relay->starts, 1);
    // Without a query: the path alone, no question mark.
    videos()->playVideoUsingMiniProxyAtURL(pf::URL::URLWithString("http://h:8/a/b.mov"));
    EXPECT_EQ(playerURL(), "http://127.0.0.1:50123/a/b.mov");
    EXPECT_EQ(relay->starts, 2);  // started again, even when it ran
}

// Here the real proxy serves the movie, from the installed hook to the prepared player, while the
// other tests just compare addresses.
TEST_F(VideoRoutesTest, ARelayDevicesMovieIsPlayedThroughTheInstalledProxy) {
    VLInstallRelayStreamingProxy();
    remote->relayDevice = remoteNamed("relay");
    pf::UserDefaults::standardUserDefaults()->setBool(true, kVLExtendPelloranBatteryLifeKey);
    ASSERT_TRUE(videos()->presentVideoItem(video("movie.mp4")));
    ASSERT_TRUE(untilStarted());
    // The proxy's own address, its per-launch token first: without it the proxy answers 404.
    const std::string url = playerURL();
    const std::string prefix = "http://127.0.0.1:";
    // The URL is taken apart from both ends: a fixed beginning, then the port, then token and
    // path. The port is chosen at run time and cannot be written into the test.
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    const std::string tail = "/" + VLTCPServer::pathToken() + pftest::musicPath("movie.mp4");
    // Leaves at least one character for the port and keeps the subtractions below from going under
    // zero, as the sizes are unsigned.
    ASSERT_GT(url.size(), prefix.size() + tail.size());
    EXPECT_EQ(url.substr(url.size() - tail.size()), tail) << url;
    // Port 0 would mean that the URL was built before the proxy had a port to listen on.
    EXPECT_NE(url.substr(prefix.size(), url.size() - prefix.size() - tail.size()), "0");
    auto player = videos()->movieplayerVC->moviePlayer();
    advance(1);
    // The player reads the movie from the device through the proxy.
    ASSERT_TRUE(wstest::runMainUntil([&] {
        pf::test::runUntilIdle();
        return player->isPreparedToPlay();
    }));
    EXPECT_NEAR(player->duration(), playhandlertest::MovieFiles::kMovieSeconds, 0.1);
    // The player goes before the proxy it reads from. Uninstalling then keeps the real proxy out
    // of the tests that follow.
    videos()->movieplayerVC.reset();
    VLUninstallRelayStreamingProxy();
}

TEST_F(VideoRoutesTest, BusyRefusalAndPlaylistAcceptance) {
    ASSERT_TRUE(videos()->presentVideoItem(video("movie.mp4")));
    // Refused although no player exists yet: the first video has been accepted and its start is
    // still under way.
    EXPECT_FALSE(videos()->presentVideoItem(video("other.mp4")));
    ASSERT_TRUE(untilStarted());
    // A movie player exists: the next video of a playlist is not taken either.
    videos()->selectedPlaylistItems = {video("other.mp4")};
    EXPECT_FALSE(videos()->presentVideoItem(video("other.mp4")));
    // A refusal must leave the running video's item alone.
    EXPECT_EQ(videos()->currentVideoItem->url(), pftest::musicPath("movie.mp4"));
}

// On this screen an item's URL is a path on the phone, so neither the size nor the access point
// leads it to the proxy.
TEST_F(VideoRoutesTest, LocalContentScreen) {
    screen->local = true;
    auto downloading = video("movie.mp4");
    // The file is still incomplete, so it is refused before any player is made.
    downloading->setDownloading(true);
    EXPECT_FALSE(videos()->presentVideoItem(downloading));
    // One byte over the limit, and with the access point and battery setting below a device movie
    // would go to download-and-play. The file must still be opened directly.
    auto file = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", "/tmp/own/clip.m4v"}, {"size", 31457281ULL}});
    manager->setIsAPMode(true);
    pf::UserDefaults::standardUserDefaults()->setBool(true, kVLExtendPelloranBatteryLifeKey);
    ASSERT_TRUE(videos()->presentVideoItem(file));
    ASSERT_TRUE(untilStarted());
    EXPECT_EQ(playerURL(), "file:///tmp/own/clip.m4v");
    EXPECT_EQ(proxy->count("add"), 0);
}

TEST_F(VideoRoutesTest, CastQueueAndRemoteScreen) {
    cast->connected = true;
    // With a queue the receiver takes a list, here of one video starting at index 0. No player is
    // made and no current item is kept, so the next video is not refused as busy.
    cast->queue = true;
    EXPECT_TRUE(videos()->presentVideoItem(video("movie.mp4")));
    EXPECT_EQ(cast->videoCalls, (std::vector<std::string>{"playItems 1 at 0"}));
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    EXPECT_EQ(videos()->currentVideoItem, nullptr);

    // A receiver without a queue: the video is cast and the remote screen shown.
    cast->queue = false;
    cast->videoCalls.clear();
    // Registered under the storyboard's name, so the test can tell by identity that this very
    // screen was presented.
    auto remoteScreen = std::make_shared<pf::ViewController>();
    pf::Storyboard::registerStoryboard(
        kVLRemoteStreamingStoryboardiPhone,
        {"",
         {{kVLVideoRemoteStreamingViewControllerStoryboardID,
           [remoteScreen] { return std::static_pointer_cast<pf::ViewController>(remoteScreen); }}},
         {}});
    EXPECT_TRUE(videos()->presentVideoItem(video("movie.mp4")));
    EXPECT_EQ(cast->videoCalls, (std::vector<std::string>{"streamVideo " + pftest::musicPath("movie.mp4")}));
    EXPECT_EQ(screen->presenter->presentedViewController(), remoteScreen);
    // The registration is global and would otherwise reach the tests that follow.
    pf::Storyboard::unregisterStoryboard(kVLRemoteStreamingStoryboardiPhone);

    // A phone-local video cannot be cast: the stream-only alert, and "Play Locally".
    cast->videoCalls.clear();
    auto local = VLVideoItem::itemWithDictionary(
        pf::Dictionary{{"url", pftest::musicPath("movie.mp4")}, {"isLocalContentItem", true}, {"size", 10}});
    // Accepted without being played or cast: the item is put aside until the user has answered the
    // alert.
    EXPECT_TRUE(videos()->presentVideoItem(local));
    EXPECT_TRUE(queued(kVLAlertTagStreamOnlyRemoteFilesPlayLocally));
    EXPECT_EQ(videos()->temporaryVideoItem, local);
    select({local});
    // The handler is called directly with an alert of the same tag; the tag tells it which
    // question was answered, and index 0 is the "Play Locally" button.
    auto alert = pf::AlertView::create("", kVLStreamOnlyRemoteFiles, nullptr, "Play Locally", {"Ok"});
    alert->setTag(kVLAlertTagStreamOnlyRemoteFilesPlayLocally);
    videos()->clickedButtonAtIndex(alert, 0);
    // The order is part of the check: the receiver is let go before the movie starts on the phone.
    EXPECT_EQ(cast->videoCalls, (std::vector<std::string>{"disconnect", "toast"}));
    ASSERT_TRUE(untilStarted());
    EXPECT_NE(videos()->movieplayerVC, nullptr);
}

TEST_F(VideoRoutesTest, ProtectedContentGoesToTheSystem) {
    // Still true: the protection is found out only after the video was accepted, by the check on
    // the loading queue. The spinner covers the time until then.
    EXPECT_TRUE(videos()->presentVideoItem(video("locked.mp4")));
    EXPECT_NE(videos()->topSpinnerView, nullptr);
    untilChecked();
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    EXPECT_EQ(videos()->topSpinnerView, nullptr);
    EXPECT_TRUE(queued(kVLAlertTagMobileSafariDRM));
    // Forgetting the item lets the second half of the test present the same movie again without a
    // busy refusal.
    EXPECT_EQ(videos()->currentVideoItem, nullptr);

    // When the system takes the URL there is no alert.
    VLAlertManager::sharedManager()->discardAllAlerts();
    // Makes the system accept the movie's URL; before, nothing was registered for it and the alert
    // was the way out.
    app->registerURLScheme("http");
    EXPECT_TRUE(videos()->presentVideoItem(video("locked.mp4")));
    untilChecked();
    EXPECT_FALSE(queued(kVLAlertTagMobileSafariDRM));
    ASSERT_EQ(app->openedURLs().size(), 1u);
    EXPECT_NE(app->openedURLs()[0].find("locked.mp4"), std::string::npos);
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
}

TEST_F(VideoRoutesTest, OverlayClosedDuringTheCheckMakesNoPlayer) {
    EXPECT_TRUE(videos()->presentVideoItem(video("movie.mp4")));
    ASSERT_NE(videos()->topSpinnerView, nullptr);
    // The check is already queued and still runs to its end. It must notice that the overlay was
    // closed and not make a player.
    videos()->topSpinnerView->closeButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    untilChecked();
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
}

TEST_F(VideoRoutesTest, UnsupportedFormatTakesTheErrorPath) {
    // Refused at once from the item itself, without the protection check; the idle run after it
    // lets the alert reach the queue.
    EXPECT_FALSE(videos()->presentVideoItem(video("clip.avi")));
    pf::test::runUntilIdle();
    EXPECT_TRUE(queued(kVLAlertTagUnsupportedVideoFormat));
    // Exactly one reset, so a failed video restarts the rating count and does so once.
    EXPECT_EQ(std::count(rating->calls.begin(), rating->calls.end(), "reset"), 1);
    EXPECT_EQ(videos()->movieplayerVC, nullptr);

    // Over remote access the offer is the download (1021).
    VLAlertManager::sharedManager()->discardAllAlerts();
    remote->agent = remoteNamed("agent");
    // Puts the handler back to its idle state, so the second refusal comes from the format and not
    // from the first attempt.
    videos()->returnToDefault();
    EXPECT_FALSE(videos()->presentVideoItem(video("clip.avi")));
    pf::test::runUntilIdle();
    EXPECT_TRUE(queued(kVLAlertTagUnsupportedMediaDownload));
    EXPECT_FALSE(queued(kVLAlertTagUnsupportedVideoFormat));
}

TEST_F(VideoRoutesTest, MissingURLAlerts) {
    // Has a title but no URL. The alert is queued within the call, so nothing is waited for here.
    auto none = VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", "x"}});
    screen->local = true;
    EXPECT_FALSE(videos()->presentVideoItem(none));
    EXPECT_TRUE(queued(kVLAlertTagInvalidMediaUrl));
}

/// The tablet's main screen, as far as the video handler asks it for now-playing.
class NowPlayingMainScreen : public pf::ViewController, public VLRootScreen {
public:
    // The test needs to know that the request arrived, and how often; the sender is ignored.
    int shown = 0;
    void showNowPlaying(const pf::ObjectPtr&) override { ++shown; }
};

// The title and duration must arrive in each row; a cover that cannot be loaded or decoded leaves
// out the artwork and nothing else.
TEST_F(VideoRoutesTest, NowPlayingInfoCarriesTheThumbnailWhenOneDecodes) {
    const std::string folder = playbacktest::SongLibrary::shared().folder.path();
    const std::string thumb = pftest::musicFile(folder, "thumb.png");
    // The folder is shared, so the picture is made once. Its 16 by 12 size is what the artwork is
    // compared with below.
    if (!pf::FileManager::defaultManager()->fileExistsAtPath(thumb))
        pftest::runFFmpeg({"-f", "lavfi", "-i", "color=c=red:size=16x12", "-frames:v", "1", thumb});
    struct Case {
        const char* name;
        // A null pointer leaves the key out of the item, while an empty text sets it; the two are
        // separate rows.
        const char* thumbUrl;  // nullptr: none
        bool artwork;
    };
    const Case cases[] = {
        {"a thumbnail", "thumb.png", true},
        {"no thumbnail", nullptr, false},
        {"an empty thumbnail path", "", false},
        {"a thumbnail the device does not have", "missing.png", false},
        {"a thumbnail that is no image", "cut.mp4", false},
    };
    auto centre = pf::NowPlayingInfoCenter::defaultCenter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Dictionary d{{"url", pftest::musicPath("movie.mp4")}, {"title", "Movie"}, {"duration", 12.5}};
        if (c.thumbUrl) d.set("thumbUrl", *c.thumbUrl ? pftest::musicPath(c.thumbUrl) : std::string());
        // The info is published later, after the thumbnail was tried. The centre is shared and
        // still holds the last row's info, so the test waits for the count to rise instead of for
        // info to be there.
        const long sets = centre->setCount();
        videos()->updateCCInfoWithitem(VLVideoItem::itemWithDictionary(d));
        ASSERT_TRUE(wstest::runMainUntil([&] { return centre->setCount() > sets; }));
        const auto info = centre->nowPlayingInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ((*info)[pf::kMediaItemPropertyTitle].stringValue(), "Movie");
        EXPECT_DOUBLE_EQ((*info)[pf::kMediaItemPropertyPlaybackDuration].doubleValue(), 12.5);
        // The cast gives null both for a missing entry and for one of another type, so the
        // comparison covers the rows without artwork too.
        auto artwork = std::dynamic_pointer_cast<pf::MediaItemArtwork>((*info)[pf::kMediaItemPropertyArtwork].object());
        ASSERT_EQ(artwork != nullptr, c.artwork);
        if (artwork) {
            ASSERT_NE(artwork->image(), nullptr);
            EXPECT_EQ(artwork->image()->size().width, 16);
            EXPECT_EQ(artwork->image()->size().height, 12);
        }
    }
    // Empties the shared centre, so no later test finds this movie playing.
    centre->setNowPlayingInfo(std::nullopt);
}

TEST_F(VideoRoutesTest, NowPlayingIsTheCastScreenOnThePhoneAndTheMainScreensOnTheTablet) {
    auto castScreen = std::make_shared<pf::ViewController>();
    // Held weakly: the screen keeps its storyboard, and that its scenes.
    std::weak_ptr<pf::ViewController> weakCast = castScreen;
    pf::Storyboard::registerStoryboard(kVLChromecastStreamingStoryboard,
                                       {"initial", {{"initial", [weakCast] { return weakCast.lock(); }}}, {}});
    videos()->showNowPlaying();
    EXPECT_EQ(screen->presenter->presentedViewController(), castScreen);
    // Leaves the presenter empty, so that the tablet half can show that nothing was presented
    // there.
    screen->presenter->dismissViewControllerAnimated(false);

    // Changes the device for the whole process; the reset at the end of the test takes it back.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    auto main = std::make_shared<NowPlayingMainScreen>();
    delegate->setMainViewControllerScreen(main);
    videos()->showNowPlaying();
    EXPECT_EQ(main->shown, 1);
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
    // Main screen, device and storyboard are all shared beyond this test, so each is put back.
    delegate->setMainViewControllerScreen(nullptr);
    pf::Device::resetCurrentDevice();
    pf::Storyboard::unregisterStoryboard(kVLChromecastStreamingStoryboard);
}

}  // namespace
