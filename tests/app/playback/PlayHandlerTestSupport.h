/*
 * Sets up a real play dispatcher whose surroundings are fakes that write down what they are asked.
 * The fixture installs the casting and relay fakes in their process-wide providers, puts the
 * screen's presenter into the engine's window, and then creates the dispatcher with that screen as
 * its delegate. A test fills the shared selection list, calls the dispatcher or one of its
 * handlers, and compares the recorded strings, the engine's state and what is left of the list.
 * Completions handed to the casting and screen fakes are stored and not run, so a test decides
 * when an answer arrives. Because the providers, the selection and the user defaults outlive a
 * test, set-up and tear-down both clean what they touch.
 */
#pragma once

// The play dispatcher and its handlers on the engine's fixture: a recording
// screen as the dispatcher's delegate, casting that may take a queue, a
// relay proxy fake, and movies made by ffmpeg that the simulated device serves.

#include <memory>
#include <string>
#include <vector>

#include "app/content/VLDataManager.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/playback/PlaybackTestSupport.h"
#include "app/playback/VLPlayDispatcher.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/system/Analytics.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace playhandlertest {

/// Casting with the video and photo calls recorded.
class VideoCasting : public playbacktest::FakeStreaming {
public:
    // What hasQueueCapabilities() answers. It is off unless a test turns it on.
    bool queue = false;
    std::vector<std::string> videoCalls;
    bool hasQueueCapabilities() const override { return queue; }
    // Records the number of items and the start index, so one video from the beginning reads
    // "playItems 1 at 0". The success callback is kept in the base class's member for the test to
    // call; the failure callback is dropped, so a failure cannot be played through this fake.
    void playItems(const std::vector<std::shared_ptr<VLBaseItem>>& items, long index, std::function<void()> ok,
                   std::function<void()>) override {
        videoCalls.push_back("playItems " + std::to_string(items.size()) + " at " + std::to_string(index));
        success = std::move(ok);
    }
    void streamVideo(const std::shared_ptr<VLBaseItem>& video) override {
        videoCalls.push_back("streamVideo " + video->url().value_or(""));
    }
    void disconnectFromDevice() override {
        videoCalls.push_back("disconnect");
        // Later questions about the connection have to see the receiver gone, as after a real
        // disconnect.
        connected = false;
    }
    // Goes into the same list as the disconnect, so a test can check the order of the two.
    void displayDisconnectedToastNotification() override { videoCalls.push_back("toast"); }
    void streamPhoto(const std::shared_ptr<VLBaseItem>& photo) override {
        videoCalls.push_back("streamPhoto " + photo->url().value_or(""));
    }
};

/// The screen that owns the dispatcher.
class RecordingScreen : public VLPlayDisplatcherDelegate {
public:
    bool local = false, showNowPlaying = true;
    // Also the root view controller of the engine's window, so whatever is presented from it has a
    // visible window behind it.
    std::shared_ptr<pf::ViewController> presenter = std::make_shared<pf::ViewController>();
    std::vector<std::string> calls;

    bool isLocalContent() override { return local; }
    bool searchContent() override { return false; }
    // Both type questions are answered with 0, so the types under test come from the arguments of
    // the dispatcher call and not from the screen.
    unsigned long contentType() override { return 0; }
    unsigned long filteringContentType() override { return 0; }
    std::shared_ptr<pf::ViewController> defaultPresentationController() override { return presenter; }
    /// The photos the screen shows, and the paging asked of it (its completion kept).
    std::vector<std::shared_ptr<VLBaseItem>> displayed;
    std::vector<bool> pagesAsked;
    // Empty until a page is asked for, and replaced by each new request. The test calls it to let
    // the page arrive.
    std::function<void()> pageArrived;
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo,
                                                   unsigned long index) override {
        // The index is echoed in the dictionary, so a test can tell which position was asked for.
        return pf::Dictionary{{"title", photo->title().value_or("")}, {"index", static_cast<long>(index)}};
    }
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() override { return displayed; }
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) override {
        calls.push_back("documentViewer " + url->path());
    }
    void refreshDataSourceWithNextPage(bool next, std::function<void()> completion) override {
        pagesAsked.push_back(next);
        pageArrived = std::move(completion);
    }
    /// The items the screen lists.
    std::vector<std::shared_ptr<VLBaseItem>> listed;
    std::vector<std::shared_ptr<VLBaseItem>> data() override { return listed; }
    bool shouldShowNowPlaying() override { return showNowPlaying; }
    void presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>&) override {
        calls.push_back("downloadFirst");
    }
    // Leaves no trace, unlike the download offer above, so a test cannot see this call in the
    // record.
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>&) override {}
    void returnToDefaultDisplay() override { calls.push_back("returnToDefaultDisplay"); }
};

// The relay proxy and its own factory in one object. Each create() hands out this same instance,
// so starts and stops add up over all the relays that a test causes.
class FakeRelayProxy : public VLRelayStreamingProxy, public VLRelayStreamingProxyFactory {
public:
    int starts = 0, stops = 0;
    std::shared_ptr<pf::MoviePlayerViewController> player;
    void start() override { ++starts; }
    void stop() override { ++stops; }
    int port() const override { return 50123; }
    void setMoviePlayerViewController(const std::shared_ptr<pf::MoviePlayerViewController>& p) override { player = p; }
    // Gives null unless self was set and the fixture still holds the object, which is why SetUp
    // fills in self before it installs the factory.
    std::shared_ptr<VLRelayStreamingProxy> create(const std::string&, int) override { return self.lock(); }
    // Weak, because an owning pointer to itself would keep the object alive for good.
    std::weak_ptr<FakeRelayProxy> self;
};

/// Movies for the device: a plain one, a protected one and a broken one.
struct MovieFiles {
    static constexpr double kMovieSeconds = 12;
    // movie.mp4 has to be made first, since the broken movie is cut from its first 6000 bytes. The
    // files go into the shared song folder, so the simulated device serves them under the same
    // paths as the songs.
    MovieFiles() {
        const std::string folder = playbacktest::SongLibrary::shared().folder.path();
        const std::string movie = pftest::musicFile(folder, "movie.mp4");
        pftest::makeMovie(movie, kMovieSeconds);
        pftest::makeEncryptedSong(pftest::musicFile(folder, "locked.mp4"), 1);
        // A movie cut short: the player fails on it.
        pftest::writeFile(pftest::musicFile(folder, "cut.mp4"), pftest::readFile(movie).substr(0, 6000));
        // Long movies for the keep-alive, kept small: one tiny frame a second.
        for (int seconds : {180, 181}) {
            const std::string length = std::to_string(seconds);
            // Two generated inputs, a test picture and a tone, each with its own format option in
            // front of it. The option +faststart moves the movie's index to the front, so a player
            // can begin before it has read the end. A length of 180 gives long180.mp4.
            pftest::runFFmpeg(
                {"-f",        "lavfi",     "-i",         "testsrc=duration=" + length + ":size=32x24:rate=1",
                 "-f",        "lavfi",     "-i",         "sine=frequency=440:sample_rate=8000:duration=" + length,
                 "-pix_fmt",  "yuv420p",   "-c:v",       "mpeg4",
                 "-c:a",      "aac",       "-b:a",       "16k",
                 "-shortest", "-movflags", "+faststart", pftest::musicFile(folder, "long" + length + ".mp4")});
        }
    }
    // The local static runs the constructor on the first call only, so the slow encoding is paid
    // once per test process and later tests reuse the files.
    static void ensure() { static MovieFiles files; }
};

class PlayHandlerTest : public playbacktest::EngineTest {
protected:
    // The base set-up comes first, since the engine's window is used below. The fakes are
    // installed before the dispatcher is created, so that anything it looks up while being built
    // finds them.
    void SetUp() override {
        playbacktest::EngineTest::SetUp();
        MovieFiles::ensure();
        // Device names under "local." (the battery-saving route's) find no one at once, on no real network.
        pf::setServiceDiscoveryBackend(pf::InMemoryServiceRegistry::create());
        VLStreamingServicesProvider::setCurrent(cast);
        relay->self = relay;
        VLRelayStreamingProxyFactoryProvider::setCurrent(relay);
        auto window = delegate->window();
        window->setRootViewController(screen->presenter);
        window->makeKeyAndVisible();
        dispatcher = VLPlayDispatcher::create();
        dispatcher->setPlayDispatcherDelegate(screen);
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    }
    void TearDown() override {
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLExtendPelloranBatteryLifeKey);
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        // The dispatcher and its handlers go while the fakes and the engine are still in place;
        // only then is the rest taken down.
        dispatcher.reset();
        VLRelayStreamingProxyFactoryProvider::setCurrent(nullptr);
        if (analyticsWatched) pf::Analytics::reset();
        playbacktest::EngineTest::TearDown();
        pf::setServiceDiscoveryBackend(nullptr);
    }

    /// Sets the delegate's analytics up as the launch does, with nothing sent yet.
    void watchAnalytics() {
        delegate->configureAnalytics();
        // Hits sent by the set-up itself are removed, so analyticsEvents() starts from nothing.
        // The order of these two calls must stay.
        delegate->googleDataFormatTracker()->clearSentHits();
        analyticsWatched = true;
    }
    /// The events sent since, as "category/action/label".
    std::vector<std::string> analyticsEvents() const {
        std::vector<std::string> events;
        for (const pf::AnalyticsHit& hit : delegate->googleDataFormatTracker()->sentHits())
            if (hit.type == pf::AnalyticsHit::Type::Event)
                events.push_back(hit.category + "/" + hit.action + "/" + hit.label);
        return events;
    }

    // The size is just what the item claims, 1000 by default, and has nothing to do with the
    // length of the file that the device serves.
    static std::shared_ptr<VLVideoItem> video(const std::string& file, unsigned long long size = 1000) {
        return VLVideoItem::itemWithDictionary(
            pf::Dictionary{{"url", pftest::musicPath(file)}, {"title", file}, {"size", size}});
    }
    static std::shared_ptr<VLMusicSongItem> song(const std::string& file) {
        return VLMusicSongItem::itemWithDictionary(playbacktest::songNamed(file));
    }
    // Adds without clearing first, so selecting twice in one test needs a flush or a removal in
    // between.
    static void select(const std::vector<std::shared_ptr<VLBaseItem>>& items) {
        VLDataManager::sharedInstance()->addLocalPlaylistsFromArray(items);
    }
    static std::size_t selectionCount() { return VLDataManager::sharedInstance()->localPlaylistsCount(); }
    const std::shared_ptr<VLVideoPlayHandler>& videos() const { return dispatcher->videoPlayHandler(); }
    /// Runs the main loop until the handler's protection check came back.
    bool untilStarted() {
        // Two ends count: a player was created, or the spinner is gone because the check finished
        // without one. A true result alone doesn't prove that a movie started, so look at
        // movieplayerVC or playerURL() next.
        return wstest::runMainUntil([this] {
            pf::test::runUntilIdle();
            return videos()->movieplayerVC != nullptr || !videos()->topSpinnerView;
        });
    }
    /// The movie player's content URL ("" when none).
    std::string playerURL() const {
        auto vc = videos()->movieplayerVC;
        return vc && vc->contentURL() ? vc->contentURL()->absoluteString() : "";
    }

    // The fakes exist as soon as the fixture object does, fresh for each test, while the
    // dispatcher stays null until SetUp.
    std::shared_ptr<VideoCasting> cast = std::make_shared<VideoCasting>();
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
    std::shared_ptr<FakeRelayProxy> relay = std::make_shared<FakeRelayProxy>();
    std::shared_ptr<VLPlayDispatcher> dispatcher;
    bool analyticsWatched = false;
};

}  // namespace playhandlertest
