#pragma once

// What the media filters and the action bar read of the casting manager:
// whether a cast receiver is connected (a receiver plays formats the phone
// cannot), its queue and play state, the kind of the media it plays, its
// name and whether the cast button is to be shown. Installed through
// VLServiceProvider<VLCastingServices>.

#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLCastingServices {
public:
    virtual ~VLCastingServices() = default;
    /// A cast receiver is connected or a TV device is selected.
    virtual bool isConnected() const = 0;
    /// Only while a Google Cast receiver is connected.
    virtual bool hasQueueCapabilities() const { return false; }
    virtual bool hasQueueInfoCapabilities() const { return false; }
    /// The receiver's play state: 2 playing, 3 paused, 4 buffering.
    virtual long playState() const { return 0; }
    /// The cast media's content type begins with "audio" / "video"; NO without media info.
    virtual bool isStreamingMediaMusicContent() const { return false; }
    virtual bool isStreamingMediaVideoContent() const { return false; }
    virtual std::string getConnectedDeviceName() const { return {}; }
    virtual bool shoudDisplayStreamingButton() const { return false; }
    /// A Google Cast receiver is connected and has media.
    virtual bool isStreamingContent() const { return false; }
    /// YES pauses the cast media, NO resumes it.
    virtual void pauseCastMedia(bool pause) { (void)pause; }
    /// Looking for receivers, while the application is active.
    virtual void startDiscovery() {}
    virtual void stopDiscovery() {}
};

using VLCastingServicesProvider = VLServiceProvider<VLCastingServices>;
