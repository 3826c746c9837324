#pragma once

// The music player as the application delegate's launch and the base
// screens reach it: the player is built on the screens' floor (app/playback),
// which installs these hooks at launch. Until then the delegate's neighbours
// answer as they always did (nothing plays).

#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLMediaPlayerHooks {
public:
    virtual ~VLMediaPlayerHooks() = default;
    virtual void initMediaPlayer() = 0;
    virtual void clearDataForPlayMode(long mode) = 0;
    virtual void setupDefaultsForPlayMode(long mode) = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isPaused() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playNext() = 0;
    virtual void playPrev() = 0;
    virtual void seekToTime(double seconds) = 0;
    /// Drops the song at the path from the playing list.
    virtual void removeFromPlaylistSongWithPath(const std::string& path) = 0;
};

using VLMediaPlayerHooksProvider = VLServiceProvider<VLMediaPlayerHooks>;
