#pragma once

// What the base screen controller drives of the app's music player (on the
// application delegate) and of casting. The composition installs it through
// VLServiceProvider<VLBackgroundPlaybackServices>.

#include "app/foundation/VLServiceProvider.h"

class VLBackgroundPlaybackServices {
public:
    virtual ~VLBackgroundPlaybackServices() = default;

    // The music player.
    virtual bool isPlaying() const = 0;
    virtual bool isPaused() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playNext() = 0;
    virtual void playPrev() = 0;
    virtual void seekToTime(double seconds) = 0;
    virtual double mediaPlaytime() const = 0;
    virtual double mediaDuration() const = 0;
    /// The application delegate's wish to resume after an interruption.
    virtual bool shouldResumeMusic() const = 0;

    // Casting.
    /// A cast receiver is connected and playing.
    virtual bool isStreamingContent() const = 0;
    /// YES pauses the cast media, NO resumes it.
    virtual void pauseCastMedia(bool pause) = 0;
};

using VLBackgroundPlaybackServicesProvider = VLServiceProvider<VLBackgroundPlaybackServices>;
