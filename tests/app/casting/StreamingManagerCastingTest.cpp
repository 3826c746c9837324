/*
 * Casts songs, photos and videos through a streaming manager to simulated receivers, then checks
 * what arrived, what was retried, and what reached the toasts, console and analytics. Most tests
 * connect a TV through the fixture and call a stream method, which leaves a pending call on the
 * simulated device until answer() completes it as a success or a failure. Retries run on simulated
 * time, so nothing is sent again until a test advances the clock. The Chromecast test works
 * through CastReceiverModel instead, which keeps a queue of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/URL.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastMediaMetadata.h"
#include "platform/media/cast/CastSimulatedReceiver.h"
#include "platform/system/SystemLog.h"
#include "tests/app/casting/StreamingTestSupport.h"

namespace {

using streamingtest::devices;
using streamingtest::StreamingTest;

// Adds a console capture, item builders and a one-step TV connection to the shared streaming
// fixture. The items hold bare paths, so the host seen in the expected addresses is put in front
// of them during the cast.
class StreamingCastingTest : public StreamingTest {
protected:
    void SetUp() override {
        StreamingTest::SetUp();
        // The sink holds a pointer to this fixture, so it must be taken out again before the
        // fixture is destroyed.
        pf::SystemLog::setSink([this](std::string_view line) { console.emplace_back(line); });
    }
    void TearDown() override {
        // Removed before the base teardown, so whatever that logs no longer reaches the console
        // vector.
        pf::SystemLog::setSink({});
        StreamingTest::TearDown();
    }

    // The extension name is png whatever the url ends in, and the thumbnail gets an address that
    // differs from the photo's.
    std::shared_ptr<VLPhotoItem> photo(const std::string& url) {
        auto p = VLPhotoItem::photoItem(main());
        p->setUrl(url);
        p->setThumbUrl(url + "?thumb");
        p->setTitle("Beach");
        p->setExtensionName("png");
        return p;
    }
    // The extension name stays m4v even for an mp4 url. A cast of /v/a.mp4 that is expected as
    // video/mp4 therefore shows the type following the address and not this field.
    std::shared_ptr<VLVideoItem> video(const std::string& url) {
        auto v = VLVideoItem::videoItem(main());
        v->setUrl(url);
        v->setThumbUrl(url + ".jpg");
        v->setTitle("Holiday");
        v->setExtensionName("m4v");
        return v;
    }
    // The TV has to be added before discovery and discovered before it can be connected. The log
    // is cleared last, so a test that expects an empty call log isn't upset by the calls made
    // while connecting.
    pf::SimulatedConnectableDevicePtr connectedTV(const std::string& name = "Den",
                                                  const std::string& model = "webOS TV",
                                                  std::vector<std::string> services = {pf::kWebOSTVService}) {
        auto tv = addTV(name, model, std::move(services));
        discover();
        connectTV(tv);
        devices().clearLog();
        return tv;
    }
    // Counts entries, not occurrences: an entry holding the text twice adds one. The match is a
    // plain substring, so a search for "#1" would also count "#10".
    long linesContaining(const std::string& text) const {
        long n = 0;
        for (const auto& l : console) n += l.find(text) != std::string::npos;
        return n;
    }

    // One entry per sink call, and an entry may itself contain line breaks.
    std::vector<std::string> console;
};

TEST_F(StreamingCastingTest, ASongIsDescribedWithItsSubtitleAndThumbnail) {
    struct Case {
        std::optional<std::string> artist, album;
        const char* subtitle;
    };
    // A blank artist counts as missing, so " " with "B" gives "B" and not " - B". With neither
    // part usable the subtitle is a single space, not an empty string.
    const Case cases[] = {{"A", "B", "A - B"}, {"A", std::nullopt, "A"}, {" ", "B", "B"}, {std::nullopt, "", " "}};
    auto tv = connectedTV();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtitle);
        manager->streamSong(song("/static/Data/Music/a.wav", c.artist, c.album, "/thumbs/a.png"), 0);
        answer("Den: playMedia", true);
        // The same TV serves all rows and keeps its earlier requests, so the newest one belongs to
        // this row.
        const auto& media = tv->mediaRequests().back();
        EXPECT_EQ(media->mediaDescription(), c.subtitle);
        EXPECT_EQ(media->title(), "Coastline");
        EXPECT_EQ(media->url()->absoluteString(), "http://10.0.0.5/static/Data/Music/a.wav");
        ASSERT_EQ(media->images().size(), 1u);
        EXPECT_EQ(media->images()[0]->url()->absoluteString(), "http://10.0.0.5/thumbs/a.png");
        ASSERT_TRUE(manager->streamingMediaInfo());
        EXPECT_EQ(manager->streamingMediaInfo()->mediaSubtitle, c.subtitle);
        EXPECT_TRUE(manager->streamingMediaInfo()->isStreamingMediaMusicContent());
    }
    // Without a thumbnail the request still carries one image entry, whose url is null, so code
    // reading images must check the url and not just the count.
    manager->streamSong(song("/static/Data/Music/b.wav"), 0);
    answer("Den: playMedia", true);
    ASSERT_EQ(tv->mediaRequests().back()->images().size(), 1u);
    EXPECT_FALSE(tv->mediaRequests().back()->images()[0]->url()) << "an image without an address";
}

TEST_F(StreamingCastingTest, MimeTypesChangeOnARokuOnly) {
    struct Case {
        const char* model;
        bool song;
        const char* path;
        const char* mime;
    };
    // The .m4v path separates the two receivers: video/m4v on the Roku, video/x-m4v on the webOS
    // TV. Likewise .wav goes out as audio/mp3 on one and audio/wav on the other.
    const Case cases[] = {
        {"Roku Ultra", true, "/m/a.wav", "audio/mp3"},  {"Roku Ultra", true, "/m/a.m4a", "audio/mp3"},
        {"Roku Ultra", false, "/v/a.m4v", "video/m4v"}, {"Roku Ultra", false, "/v/a.mp4", "video/mp4"},
        {"webOS TV", false, "/v/a.m4v", "video/x-m4v"}, {"webOS TV", true, "/m/a.wav", "audio/wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.path);
        // Each row starts with no devices and a new manager, so the TV's request list holds just
        // this row's cast and index 0 is the right one.
        devices().reset();
        pf::DiscoveryManager::shared()->reset();
        manager = VLStreamingManager::create(neighbours);
        auto tv = connectedTV("TV", c.model, {c.model[0] == 'R' ? pf::kRokuService : pf::kWebOSTVService});
        if (c.song)
            manager->streamSong(song(c.path), 0);
        else
            manager->streamVideo(video(c.path));
        // No answer is given here: the request is recorded when the cast is sent, before the
        // receiver replies.
        ASSERT_EQ(tv->mediaRequests().size(), 1u);
        EXPECT_EQ(tv->mediaRequests()[0]->mimeType(), c.mime);
    }
}

// Six sends in all: the first cast plus five retries. Failures one to five each raise the counter
// and start a one-second timer; the sixth finds the counter at 5 and gives up.
TEST_F(StreamingCastingTest, ASongIsTriedFiveTimesASecondApartThenReportedFinished) {
    connectedTV();
    manager->streamSong(song("/static/Data/Music/missing.wav"), 12);
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE(attempt);
        answer("Den: playMedia", false);
        // The counter rises when the failure arrives, not when the retry goes out, so it already
        // equals the attempt number while the timer is still running.
        EXPECT_EQ(VLStreamingManager::castRetryCount(VLCastMediaKind::Song), attempt);
        EXPECT_EQ(linesContaining("Try to stream song again: #" + std::to_string(attempt)), 1);
        EXPECT_TRUE(manager->retryTimer());
        pf::UITestDriver::advance(0.9);
        EXPECT_EQ(devices().pendingCount(), 0u) << "not before the second is up";
        pf::UITestDriver::advance(0.1);
        ASSERT_EQ(devices().pendingCount(), 1u);
        EXPECT_DOUBLE_EQ(manager->LGDeviceStreamPosition(), 12) << "the same start time";
    }
    // Giving up also sets the counter back to 0, so the next song gets its full five retries.
    answer("Den: playMedia", false);
    EXPECT_EQ(castToasts(), std::vector<std::string>{"Cast: The song could not be cast."}) << "the user hears so";
    EXPECT_EQ(VLStreamingManager::castRetryCount(VLCastMediaKind::Song), 0);
    EXPECT_EQ(manager->playState(), VLStreamingPlayStateFinished);
    ASSERT_EQ(playStates.size(), 1u);
    EXPECT_EQ(playStates[0].userInfo()[kVLStreamingDevicePlayState].integerValue(), VLStreamingPlayStateFinished);
    pf::UITestDriver::advance(5);
    EXPECT_EQ(devices().pendingCount(), 0u) << "given up";
    EXPECT_EQ(linesContaining("Try to stream song again: #6"), 0);
}

// The Parts give photos and videos up silently; the user hears of it here too.
TEST_F(StreamingCastingTest, PhotosAndVideosGiveUpWithTheCastToast) {
    connectedTV();
    for (const std::string kind : {"photo", "video"}) {
        SCOPED_TRACE(kind);
        const bool isPhoto = kind == "photo";
        if (isPhoto)
            manager->streamPhoto(photo("/p/a.png"));
        else
            manager->streamVideo(video("/v/a.mp4"));
        // Six failures, with the clock moved after the first five only, since no retry follows the
        // last. For a photo that is one cast at 0 seconds and retries at 1, 2, 3, 4 and 5.
        for (int attempt = 0; attempt < 6; ++attempt) {
            answer(isPhoto ? "Den: displayImage" : "Den: playMedia", false);
            if (attempt < 5) pf::UITestDriver::advance(1);
        }
        EXPECT_EQ(castToasts(), std::vector<std::string>{"Cast: The " + kind + " could not be cast."});
        // Needed before the next kind as well: the toast list is compared whole, so a photo toast
        // still showing would break the video pass.
        pf::UITestDriver::advance(5);  // the toast goes
        EXPECT_EQ(devices().pendingCount(), 0u) << pendingText();
        EXPECT_EQ(VLStreamingManager::castRetryCount(isPhoto ? VLCastMediaKind::Photo : VLCastMediaKind::Video), 0);
        EXPECT_EQ(linesContaining("Try to stream " + kind + " again: #5"), 1);
        EXPECT_EQ(linesContaining("Try to stream " + kind + " again: #6"), 0);
    }
    // Unlike a song, a photo or video that is given up posts no play state notification and leaves
    // the state untouched.
    EXPECT_TRUE(playStates.empty());
    EXPECT_EQ(manager->playState(), VLStreamingPlayStateUnknown);
}

// The song counter goes 1, 2 for one.wav, 3 for two.wav, stays 3 through the photo, and drops to 0
// when three.wav succeeds. A song cast after earlier failures thus has fewer retries left.
TEST_F(StreamingCastingTest, CountersAreSharedPerKindAndResetByAnySuccessOfThatKind) {
    auto tv = connectedTV();
    manager->streamSong(song("/m/one.wav"), 0);
    answer("Den: playMedia", false);
    pf::UITestDriver::advance(1);
    answer("Den: playMedia", false);
    EXPECT_EQ(VLStreamingManager::castRetryCount(VLCastMediaKind::Song), 2);

    // The second failure of one.wav has just started a timer. If this cast didn't cancel it, the
    // old song would be sent over the new one a second later.
    manager->streamSong(song("/m/two.wav"), 0);
    EXPECT_FALSE(manager->retryTimer()) << "the pending retry went with the new cast";
    answer("Den: playMedia", false);
    EXPECT_EQ(VLStreamingManager::castRetryCount(VLCastMediaKind::Song), 3) << "the other song continues the count";

    // A retry for two.wav is waiting now, and a cast of another kind has to cancel it too; the
    // final list shows two.wav once.
    manager->streamPhoto(photo("/p/a.png"));
    answer("Den: displayImage", true);
    EXPECT_EQ(VLStreamingManager::castRetryCount(VLCastMediaKind::Song), 3) << "a photo's success is not a song's";
    EXPECT_EQ(VLStreamingManager::castRetryCount(VLCastMediaKind::Photo), 0);

    manager->streamSong(song("/m/three.wav"), 0);
    answer("Den: playMedia", true);
    EXPECT_EQ(VLStreamingManager::castRetryCount(VLCastMediaKind::Song), 0);
    // Runs past the one-second delay so that a leftover retry would show up in the list below.
    pf::UITestDriver::advance(2);
    std::vector<std::string> played;
    for (const auto& m : tv->mediaRequests()) played.push_back(m->url()->path());
    EXPECT_EQ(played, (std::vector<std::string>{"/m/one.wav", "/m/one.wav", "/m/two.wav", "/p/a.png", "/m/three.wav"}));
}

TEST_F(StreamingCastingTest, LibraryAssetsAndLocalItemsAreNeitherCastNorCounted) {
    auto tv = connectedTV();
    auto asset = photo("/p/a.png");
    asset->setIsLibraryAsset(true);
    auto local = video("/v/a.mp4");
    local->setIsLocalContentItem(true);
    auto assetVideo = video("/v/b.mp4");
    assetVideo->setIsLibraryAsset(true);
    auto localSong = song("/m/a.wav");
    // Songs travel as dictionaries, so the local flag is set by key and not through a setter.
    localSong.set(kVLBaseItemIsLocalContent, true);
    manager->streamPhoto(asset);
    manager->streamVideo(local);
    manager->streamVideo(assetVideo);
    manager->streamSong(localSong, 0);
    manager->streamSong(std::nullopt, 0);
    manager->streamPhoto(nullptr);
    manager->streamMomentsPhoto(nullptr);
    // Lets queued work run first; otherwise the empty lists could merely mean that nothing had
    // happened yet.
    settle();
    EXPECT_TRUE(devices().callLog().empty());
    // Viewed items are recorded even with no receiver connected, so an empty list shows these
    // items being turned away before that step.
    EXPECT_TRUE(neighbours->viewed.empty());
    EXPECT_TRUE(neighbours->tracker->sentHits().empty());
}

TEST_F(StreamingCastingTest, SongsAndVideosAreCountedAsViewedEvenWithNoReceiver) {
    auto clip = video("/v/a.mp4");
    manager->streamVideo(clip);
    manager->streamSong(song("/m/a.wav"), 0);
    manager->streamPhoto(photo("/p/a.png"));
    ASSERT_EQ(neighbours->viewed.size(), 2u) << "photos are not counted";
    // A video is passed on as the very object given, while a song has to be turned from a
    // dictionary into an item first.
    EXPECT_EQ(neighbours->viewed[0].objectAs<VLBaseItem>(), clip);
    auto songItem = neighbours->viewed[1].objectAs<VLBaseItem>();
    ASSERT_TRUE(songItem) << "a plain item made from the dictionary";
    EXPECT_EQ(songItem->url(), "/m/a.wav");
    EXPECT_TRUE(neighbours->tracker->sentHits().empty()) << "nothing was cast";
}

TEST_F(StreamingCastingTest, ANetcastTVClosesWhatItShowsFirst) {
    auto tv = connectedTV("Lounge", "47LM6700", {pf::kDLNAService, pf::kNetcastTVService});
    manager->streamPhoto(photo("/p/a.png"));
    answer("Lounge: displayImage", true);
    // Kept before the second cast, because the close call must name the session of the photo now
    // on screen.
    const auto first = manager->launchSession();
    manager->streamPhoto(photo("/p/b.png"));
    // The close is the sole pending call: b.png waits until the close has been answered.
    ASSERT_EQ(devices().pendingCalls(), (std::vector<std::string>{"Lounge: closeMedia " + first->sessionID()}));
    answer("Lounge: closeMedia", true);
    answer("Lounge: displayImage", true);
    EXPECT_EQ(tv->mediaRequests().back()->url()->path(), "/p/b.png");

    manager->streamVideo(video("/v/c.mp4"));
    answer("Lounge: closeMedia", false);
    EXPECT_EQ(devices().pendingCount(), 0u) << "a failed close leaves the new item uncast";
    // The two requests are a.png and b.png; the video was not sent.
    EXPECT_EQ(tv->mediaRequests().size(), 2u);
}

TEST_F(StreamingCastingTest, MomentsPhotosAreCastAsPhotos) {
    auto tv = connectedTV();
    auto moment = VLMomentsDateItem::insertMomentDateItemFromDictionary(
        pf::Dictionary{{"UID", "m-1"}, {kVLBaseItemUrl, "/p/m.jpg"}, {kVLBaseItemTitle, "Moment"}}, "key", main());
    ASSERT_TRUE(moment);
    manager->streamMomentsPhoto(moment);
    answer("Den: displayImage", true);
    EXPECT_EQ(tv->mediaRequests().back()->url()->absoluteString(), "http://10.0.0.5/p/m.jpg");
    EXPECT_EQ(tv->mediaRequests().back()->mimeType(), "image/jpeg");
    ASSERT_TRUE(manager->streamingMediaInfo());
    EXPECT_TRUE(manager->streamingMediaInfo()->isStreamingMediaPhotoContent());
    // A successful photo cast does post one notification, but without a play state in it, so
    // observers must not assume the key is there.
    ASSERT_EQ(playStates.size(), 1u);
    EXPECT_FALSE(playStates[0].userInfo().contains(kVLStreamingDevicePlayState));

    // The call accepts a video item at compile time, so the kind has to be checked while running.
    manager->streamPhoto(video("/v/not-a-photo.mp4"));
    settle();
    EXPECT_EQ(devices().pendingCount(), 0u) << "only photo items go to a TV as photos";
}

TEST_F(StreamingCastingTest, EachCastIsReportedToAnalyticsAndTheLog) {
    struct Case {
        const char* kind;
        const char* label;
        const char* line;
    };
    // A plain photo is reported under the Moments Photos label as well.
    const Case cases[] = {
        {"photo", "[webOS TV,Moments Photos]", "Stream Moments Photos via Roku/LG"},
        {"song", "[webOS TV,Music]", "Stream Music via Roku/LG"},
        {"video", "[webOS TV,Video]", "Stream Video via Roku/LG"},
    };
    connectedTV();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        neighbours->tracker->clearSentHits();
        console.clear();
        const std::string kind = c.kind;
        if (kind == "photo") manager->streamPhoto(photo("/p/a.png"));
        if (kind == "song") manager->streamSong(song("/m/a.wav"), 0);
        if (kind == "video") manager->streamVideo(video("/v/a.mp4"));
        // The prefix "Den:" fits both displayImage and playMedia, so one line answers all three
        // kinds.
        answer("Den:", false);  // also for a receiver that then fails
        auto hits = neighbours->tracker->sentHits();
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].category, "Cast to");
        EXPECT_EQ(hits[0].action, "webOS TV");
        EXPECT_EQ(hits[0].label, c.label);
        EXPECT_FALSE(hits[0].value);
        // The text spans a line break, so heading and detail must arrive in a single sink call to
        // match.
        EXPECT_EQ(linesContaining(std::string("Google Analytics Event:\n") + c.line), 1);
        // The failure above left a retry due in one second. Firing it and answering with success
        // clears that kind's counter and leaves nothing pending for the next row.
        pf::UITestDriver::advance(1);
        while (devices().complete("Den:", true)) settle();
    }
}

TEST_F(StreamingCastingTest, AChromecastGetsTheCastAddressSongSubtitleAndVideoPosition) {
    auto receiver = pf::CastReceiverModel::shared().addReceiver("Kitchen", "Chromecast Ultra");
    receiver->setFetchesMedia(false);
    discover();
    pf::CastReceiverModel::shared().release();
    settle();
    auto offered = manager->availableDevices();
    ASSERT_EQ(offered.size(), 1u);
    manager->connectToDevice(offered[0]);
    // Connecting takes several exchanges, and a released message may queue another, so this
    // repeats until the queue is empty. The cap of 100 ends the test if it never empties.
    for (int i = 0; i < 100 && pf::CastReceiverModel::shared().pendingCount(); ++i) {
        pf::CastReceiverModel::shared().release();
        settle();
    }
    ASSERT_TRUE(manager->isConnected());
    ASSERT_EQ(manager->getConnectedDeviceName(), "Kitchen");

    // streamVideo takes no position, so the video's start time of 33 comes from here, while the
    // song's 7 is passed in the call.
    neighbours->videoProgress = 33;
    manager->streamSong(song("/m/a.wav"), 7);
    manager->streamVideo(video("/v/a.mp4"));
    auto loads = receiver->mediaRequests("LOAD");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0]["media"]["contentId"].stringValue(), "http://10.0.0.5/m/a.wav");
    // This differs from the TVs, where the same song would get a single space as its subtitle.
    EXPECT_TRUE(loads[0]["media"]["metadata"]["subtitle"].isNone())
        << "no subtitle on a Chromecast without artist and album";
    EXPECT_DOUBLE_EQ(loads[0]["currentTime"].doubleValue(), 7);
    EXPECT_DOUBLE_EQ(loads[1]["currentTime"].doubleValue(), 33);
    auto hits = neighbours->tracker->sentHits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].action, "Chromecast");
    EXPECT_EQ(hits[0].label, "[Chromecast,Music]");
    EXPECT_EQ(devices().pendingCount(), 0u) << "the casting library is not used";
}

}  // namespace
