#pragma once

// What the music player asks of casting: whether a receiver is connected,
// casting one song, and handing the song list over. Casting installs its
// manager here when it lands; until then no receiver is ever connected.

#include <functional>
#include <memory>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Value.h"

class VLBaseItem;

class VLStreamingServices {
public:
    virtual ~VLStreamingServices() = default;
    /// A receiver or another streaming device is connected or selected.
    virtual bool isConnected() const = 0;
    /// Casts the song (a song dictionary) from `startTime` seconds.
    virtual void streamSong(const pf::Dictionary& song, double startTime) = 0;
    /// Appends the songs to the receiver's queue, or starts a new queue with them.
    virtual void enqueueItems(const std::vector<std::shared_ptr<VLBaseItem>>& items, std::function<void()> success,
                              std::function<void()> failure) = 0;

    // What the video and photo handlers ask.
    /// The receiver keeps a queue of items.
    virtual bool hasQueueCapabilities() const = 0;
    /// Starts a new queue with the items, at `index`.
    virtual void playItems(const std::vector<std::shared_ptr<VLBaseItem>>& items, long index,
                           std::function<void()> success, std::function<void()> failure) = 0;
    /// Casts one video; the remote screen follows it.
    virtual void streamVideo(const std::shared_ptr<VLBaseItem>& video) = 0;
    /// Casts one photo.
    virtual void streamPhoto(const std::shared_ptr<VLBaseItem>& photo) = 0;
    /// The most items one queue request may carry.
    virtual unsigned long long maxQueueLength() const = 0;
    virtual void disconnectFromDevice() = 0;
    /// The toast telling the user the receiver was let go.
    virtual void displayDisconnectedToastNotification() = 0;
};

using VLStreamingServicesProvider = VLServiceProvider<VLStreamingServices>;
