#pragma once

// What the base screen controller drives of the app's music player (on the
// application delegate) and of casting. Installed through
// VLServiceProvider<VLBackgroundPlaybackServices>; until then nothing plays,
// nothing is cast and every call does nothing.

#include "app/foundation/VLServiceProvider.h"

class VLBackgroundPlaybackServices {
public:
    virtual ~VLBackgroundPlaybackServices() = default;

    // The music player.
    virtual bool isPlaying() const { return false; }
    virtual bool isPaused() const { return false; }
    virtual void play() {}
    virtual void pause() {}
    virtual void playNext() {}
    virtual void playPrev() {}
    virtual void seekToTime(double seconds) { (void)seconds; }
    virtual double mediaPlaytime() const { return 0; }
    virtual double mediaDuration() const { return 0; }
    /// The application delegate's wish to resume after an interruption.
    virtual bool shouldResumeMusic() const { return false; }

    // Casting.
    /// A cast receiver is connected and playing.
    virtual bool isStreamingContent() const { return false; }
    /// YES pauses the cast media, NO resumes it.
    virtual void pauseCastMedia(bool pause) { (void)pause; }
};

using VLBackgroundPlaybackServicesProvider = VLServiceProvider<VLBackgroundPlaybackServices>;
