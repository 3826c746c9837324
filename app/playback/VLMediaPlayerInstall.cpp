/*
 * Passes the player hooks on to the application delegate, so that code calling the hooks needs no
 * link to the delegate itself. The adapter holds the delegate weakly: installing it doesn't
 * prolong the delegate's life, and once that has ended, commands do nothing and state queries
 * answer false.
 */
#include "app/playback/VLMediaPlayerInstall.h"

#include "app/core/VLMediaPlayerHooks.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/playback/VLPlaybackScreens.h"

namespace {

class DelegateMediaPlayerHooks final : public VLMediaPlayerHooks {
public:
    explicit DelegateMediaPlayerHooks(std::weak_ptr<VLPelloranAppDelegate> delegate) : delegate_(std::move(delegate)) {}

    void initMediaPlayer() override {
        tell([](VLPelloranAppDelegate& d) { d.initMediaPlayer(); });
    }
    void clearDataForPlayMode(long mode) override {
        tell([mode](VLPelloranAppDelegate& d) { d.clearDataForPlayMode(mode); });
    }
    void setupDefaultsForPlayMode(long mode) override {
        tell([mode](VLPelloranAppDelegate& d) { d.setupDefaultsForPlayMode(mode); });
    }
    // Not playing isn't the same as paused: with the delegate gone, both queries answer false.
    bool isPlaying() const override {
        auto d = delegate_.lock();
        return d && d->isPlaying();
    }
    bool isPaused() const override {
        auto d = delegate_.lock();
        return d && d->isPaused();
    }
    void play() override {
        tell([](VLPelloranAppDelegate& d) { d.play(); });
    }
    void pause() override {
        tell([](VLPelloranAppDelegate& d) { d.pause(); });
    }
    void playNext() override {
        tell([](VLPelloranAppDelegate& d) { d.playNext(); });
    }
    void playPrev() override {
        tell([](VLPelloranAppDelegate& d) { d.playPrev(); });
    }
    void seekToTime(double seconds) override {
        tell([seconds](VLPelloranAppDelegate& d) { d.seekToTime(seconds); });
    }
    void removeFromPlaylistSongWithPath(const std::string& path) override {
        tell([&path](VLPelloranAppDelegate& d) { d.removeFromPlaylistSongWithPath(path); });
    }

private:
    // The locked pointer keeps the delegate alive for the whole call. f runs before tell returns,
    // which is why removeFromPlaylistSongWithPath can capture its path by reference.
    template <class F>
    void tell(F f) const {
        if (auto d = delegate_.lock()) f(*d);
    }
    std::weak_ptr<VLPelloranAppDelegate> delegate_;
};

}  // namespace

void installMediaPlayer(const std::shared_ptr<VLPelloranAppDelegate>& delegate) {
    VLMediaPlayerHooksProvider::setCurrent(std::make_shared<DelegateMediaPlayerHooks>(delegate));
    // The playback screens' storyboards, for the screens that load them by name.
    VLRegisterPlaybackScreens();
}

// Clears the hooks only; the registration of the playback screens isn't undone here.
void uninstallMediaPlayer() {
    VLMediaPlayerHooksProvider::setCurrent(nullptr);
}
