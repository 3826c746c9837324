/*
 * Gives screen tests a base fixture that installs the process-wide objects the screens look up and
 * drives a simulated receiver through the manager. A test calls connectReceiver first, since
 * playQueue and receiverState both go through the receiver it stores. Traffic with the receiver
 * waits in the shared model until it is released, so each step ends by pumping settleCast until
 * the model is quiet. connectReceiver and playQueue then clear the receiver's log, so what a test
 * reads afterwards comes from its own action.
 */
#pragma once

// The playback screens over the real streaming manager: a Cast receiver of
// the in-memory Cast model or a TV of the in-memory casting network, cover
// images from nginx on loopback, and the screens' image names registered.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/VLCacheManager.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLPlaybackScreens.h"
#include "platform/media/cast/CastSimulatedReceiver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"
#include "tests/app/casting/StreamingTestSupport.h"

namespace playscreenstest {

/// Every image name the screens show, registered so buttons can be read by name.
inline void registerPlaybackImages() {
    // Names that already resolve are skipped, so running this before each test registers a name
    // once. The images all have the same size; only their names tell them apart.
    for (const char* name : {"media-play",
                             "media-play_h",
                             "media-pauseIcon",
                             "media-pauseIcon_h",
                             "media-shuffle",
                             "media-shuffle_h",
                             "media-shuffle_tapped",
                             "media-repeat",
                             "media-repeat_h",
                             "media-repeat_one_h",
                             "media-repeat_tapped",
                             "media-repeat_one_tapped",
                             "media-previous",
                             "media-next",
                             "_control_repeat_off",
                             "_control_repeat_one",
                             "_control_repeat_all",
                             "_control_shuffle_off",
                             "_control_shuffle_on",
                             "_control_playlist",
                             "default-music-sq",
                             "default-video-sq",
                             "media-pause-white",
                             "media-play-white",
                             "media-rewind-white",
                             "media-forward-white",
                             "cast_on",
                             "cast_off",
                             "cast_on_white",
                             "cast_off_white",
                             "icon-airplay",
                             "icon-airplay-on",
                             "now_playing",
                             "more",
                             "iOS7StyleNavigation"})
        if (!pf::Image::imageNamed(name)) pf::Image::registerNamed(name, pf::Size{20, 20});
}

// A null button and a button without an image both give "", so a wrong state shows up as a failed
// comparison and not as a crash.
inline std::string imageName(const std::shared_ptr<pf::Button>& button, unsigned long state = pf::kControlStateNormal) {
    auto image = button ? button->imageForState(state) : nullptr;
    return image ? image->name() : "";
}

class PlaybackScreensTest : public streamingtest::StreamingTest {
protected:
    void SetUp() override {
        streamingtest::StreamingTest::SetUp();
        registerPlaybackImages();
        VLCacheManager::setSharedInstance(VLCacheManager::create());
        VLPlaybackStreamingManagerProvider::setCurrent(manager);
        // The names are dropped before registering, so the screens' registration starts from the
        // same point whatever an earlier test in this process left behind.
        for (const char* name :
             {kVLChromecastStreamingStoryboard, kVLRemoteStreamingStoryboardiPhone, kVLRemoteStreamingStoryboardiPad})
            pf::Storyboard::unregisterStoryboard(name);
        VLRegisterPlaybackScreens();
    }
    void TearDown() override {
        // A screen still presented is dismissed first and the loop settled, so work it has queued
        // runs while the manager and the cache below are still installed.
        if (auto root = window ? window->rootViewController() : nullptr)
            if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
        settle();
        VLPlaybackStreamingManagerProvider::setCurrent(nullptr);
        VLCacheManager::setSharedInstance(nullptr);
        streamingtest::StreamingTest::TearDown();
    }

    // ---- A Cast receiver with a queue
    void connectReceiver() {
        receiver = pf::CastReceiverModel::shared().addReceiver("Kitchen", "Chromecast Ultra");
        receiver->setFetchesMedia(false);
        discover();
        pf::CastReceiverModel::shared().release();
        settle();
        auto offered = manager->availableDevices();
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on
        // unless it checks for the failure itself.
        ASSERT_EQ(offered.size(), 1u);
        manager->connectToDevice(offered[0]);
        settleCast();
        ASSERT_TRUE(manager->hasQueueCapabilities());
        receiver->clearLog();
    }
    static void settleCast() {
        // Settling after a release can queue further messages, hence the repeated rounds. The
        // limit of 100 ends the loop even if the two sides keep answering each other, and the last
        // settle runs even when nothing was pending.
        for (int i = 0; i < 100 && pf::CastReceiverModel::shared().pendingCount(); ++i) {
            pf::CastReceiverModel::shared().release();
            settle();
        }
        settle();
    }
    // The index makes each song distinct: 3 gives "/m/3.mp3" and "Song 3". With an empty thumb the
    // cover is left unset, not set to "".
    std::shared_ptr<VLMusicSongItem> queueSong(int i, const std::string& thumb = "") {
        auto s = VLMusicSongItem::musicSongItem(main());
        s->setUrl("/m/" + std::to_string(i) + ".mp3");
        s->setTitle("Song " + std::to_string(i));
        s->setArtist(std::string("Artist"));
        s->setAlbum(std::string("Album"));
        if (!thumb.empty()) s->setThumbUrl(thumb);
        return s;
    }
    /// A queue of `count` songs playing from `start`.
    void playQueue(int count, long start = 0, const std::string& thumb = "") {
        VLStreamingManager::Items items;
        for (int i = 0; i < count; ++i) items.push_back(queueSong(i, thumb));
        // The start is cast to unsigned, so it must not be negative: -1 would become a huge index.
        manager->playItems(items, static_cast<unsigned long long>(start), nullptr, nullptr);
        settleCast();
        ASSERT_EQ(manager->queueItemsCount(), static_cast<unsigned long long>(count));
        receiver->clearLog();
    }
    void receiverState(long state) {
        // The state is set before the report, so that the status sent out already carries it.
        receiver->setPlayerState(state);
        receiver->reportStatus();
        settleCast();
    }

    // Null until connectReceiver has run.
    std::shared_ptr<pf::CastSimulatedReceiver> receiver;
};

}  // namespace playscreenstest
