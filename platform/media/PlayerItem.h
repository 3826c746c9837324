#pragma once

// A player item: one asset as a player plays it. It is read and decoded for
// real (detail/PlaybackCore) once a player holds it; its status, buffering
// state and end are told on the main queue. Observable keys: "status",
// "error", "playbackBufferEmpty", "playbackLikelyToKeepUp", "duration".

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Observable.h"
#include "platform/media/URLAsset.h"
#include "platform/media/VideoOutput.h"

namespace pf {

namespace detail {
class PlaybackCore;
class TimeObserverList;
}  // namespace detail

/// Posted on the main queue when an item played to its end (object: the item).
inline constexpr char kPlayerItemDidPlayToEndTimeNotification[] = "AVPlayerItemDidPlayToEndTimeNotification";
/// Posted on the main queue when an item that was playing failed (object: the item).
inline constexpr char kPlayerItemFailedToPlayToEndTimeNotification[] = "AVPlayerItemFailedToPlayToEndTimeNotification";

enum class PlayerItemStatus : long { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

class PlayerItem : public Observable, public std::enable_shared_from_this<PlayerItem> {
public:
    static std::shared_ptr<PlayerItem> create(URLAssetPtr asset);
    static std::shared_ptr<PlayerItem> playerItemWithURL(URLPtr url);
    ~PlayerItem() override;

    const URLAssetPtr& asset() const { return asset_; }
    PlayerItemStatus status() const;
    /// The failure behind status failed.
    ErrorPtr error() const;
    /// Indefinite until the item is ready.
    MediaTime duration() const;
    MediaTime currentTime() const;
    /// Seeks; `completion` runs on the main queue with whether the seek happened.
    void seekToTime(MediaTime time, std::function<void(bool finished)> completion = {});
    /// Time stopped because the frames ran out while bytes were awaited.
    bool isPlaybackBufferEmpty() const;
    bool isPlaybackLikelyToKeepUp() const;
    /// The spans of media time read and decoded ahead; empty until the item
    /// is ready, and while no player holds it.
    std::vector<MediaTimeRange> loadedTimeRanges() const;

    /// Where its pictures are shown (a movie view, a player layer); none keeps no pictures.
    void setVideoOutput(VideoOutputPtr output);
    VideoOutputPtr videoOutput() const;

    Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "AVPlayerItem"; }

    // Test controls: what the sink has rendered and the reader has read.
    /// Blocks (real time, at most `bound` seconds) until what is due at the
    /// clock's time is rendered, or the reader starves, or the item ended or
    /// failed; false when the bound passed first (or no player holds it).
    bool waitUntilRendered(double bound = 30);
    /// Blocks (real time, at most `bound` seconds) until a starving reader
    /// got bytes again, or the item ended or failed.
    bool waitUntilFed(double bound = 30);
    /// Audio samples (44.1 kHz stereo frames) and video frames rendered.
    std::uint64_t samplesRendered();
    std::uint64_t framesRendered();
    std::uint64_t bytesRead();
    /// The first byte of every GET sent for the media, in order.
    std::vector<std::int64_t> rangeRequests();

private:
    friend class Player;
    explicit PlayerItem(URLAssetPtr asset);
    /// A player starts playing it (its observers, its rate) or lets it go.
    void attach(std::shared_ptr<detail::TimeObserverList> observers, double rate, std::function<void()> onEnd);
    void detach();
    void setRate(double rate);
    std::shared_ptr<detail::PlaybackCore> core() const;

    // On the main queue.
    void becameReady(MediaTime duration);
    void becameFailed(ErrorPtr error);
    void bufferChanged(bool empty);
    void playedToEnd();

    const URLAssetPtr asset_;
    mutable std::mutex mutex_;
    std::shared_ptr<detail::PlaybackCore> core_;
    VideoOutputPtr videoOutput_;
    std::function<void()> onEnd_;
    PlayerItemStatus status_ = PlayerItemStatus::Unknown;
    ErrorPtr error_;
    MediaTime duration_ = MediaTime::indefiniteTime();
    bool bufferEmpty_ = false;
    /// Where a detached item stopped, for the next player.
    double lastTime_ = 0;
    std::uint64_t generation_ = 0;
};

using PlayerItemPtr = std::shared_ptr<PlayerItem>;

}  // namespace pf
