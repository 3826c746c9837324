#pragma once

// The playback engine the players share: one thread per playing item that
// demuxes the media (MediaSource), decodes its audio and resamples it for the
// sound device (AudioOutput: 44.1 kHz stereo, 16 bits) and decodes its video
// for a view that shows it (VideoOutput, scaled there to the view's size).
// Playback time follows pf::Clock: it is anchored at a clock time and moves
// with the rate; what is due at the clock's time is rendered from the decoded
// frames: counted, its samples handed to the sound device while anyone
// listens, the newest due picture to the view when one shows it. When the
// decoded frames run out while the reader starves, time stops where they
// ended and the item is told; it goes on once frames come again. The thread
// waits on its condition with the clock's next deadline (the end of the
// decoded frames, the next observer boundary), so a manual clock wakes it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/media/URLAsset.h"
#include "platform/media/VideoOutput.h"
#include "platform/media/detail/MediaSource.h"

struct AVFrame;
struct SwsContext;

namespace pf {
class DispatchQueue;
}

namespace pf::detail {

/// The periodic time observers of a player, shared with its item's core.
class TimeObserverList {
public:
    using Block = std::function<void(MediaTime)>;
    long add(double interval, std::shared_ptr<DispatchQueue> queue, Block block);
    /// After this returns, the observer's block is not called again.
    void remove(long id);
    /// The nearest boundary (a multiple of an observer's interval) after `position`; infinity: none.
    double nextBoundaryAfter(double position) const;
    /// Calls each observer whose interval was crossed since its last call
    /// (every observer with `force`), on its queue, with the time.
    void reached(double position, bool force);

private:
    struct Entry {
        long id;
        double interval;
        std::shared_ptr<DispatchQueue> queue;
        std::shared_ptr<Block> block;
        std::shared_ptr<std::atomic<bool>> alive;
        long lastIndex;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    long nextId_ = 1;
};

/// What a core tells its item, from its own thread.
struct PlaybackEvents {
    std::function<void(MediaTime duration)> ready;
    std::function<void(ErrorPtr error)> failed;
    std::function<void(bool empty)> bufferEmpty;
    std::function<void()> playedToEnd;
};

class PlaybackCore final : public MediaSourceWaiter {
public:
    /// Starts reading at once; plays from `start` seconds at `rate`.
    PlaybackCore(URLPtr url, PlaybackEvents events, std::shared_ptr<TimeObserverList> observers, double start,
                 double rate);
    ~PlaybackCore() override;
    PlaybackCore(const PlaybackCore&) = delete;
    PlaybackCore& operator=(const PlaybackCore&) = delete;

    void setRate(double rate);
    double rate() const;
    /// Where the pictures go from now on; none stops keeping them.
    void setVideoOutput(VideoOutputPtr output);
    /// The observers changed: their next boundary is looked at again.
    void observersChanged();
    /// Seeks to `seconds`; `done` (on the core's thread) hears whether the seek happened.
    void seek(double seconds, std::function<void(bool finished)> done);
    /// The playback time in seconds at the clock's now.
    double currentTime();
    bool isBufferEmpty() const;
    /// The media time decoded and held, from where reading last began (the
    /// start or a seek's target) to where the decoded frames end, in
    /// seconds; none before the media opened or while nothing is decoded.
    std::optional<std::pair<double, double>> loadedRange() const;

    // Test controls.
    std::uint64_t samplesRendered();
    std::uint64_t framesRendered();
    std::uint64_t bytesRead() const { return counters_->bytesRead.load(); }
    std::vector<std::int64_t> rangeStarts() const;
    /// Blocks (real time, at most `bound` seconds) until what is due at the
    /// clock's time is rendered, the reader starves, the media ended or failed.
    bool waitUntilRendered(double bound) const;
    /// Blocks (real time, at most `bound` seconds) until the reader does not starve, or the media ended or failed.
    bool waitUntilFed(double bound) const;

    // The source's waiter.
    TimeInterval waitDeadline() override;
    void waitDeadlineReached() override;
    void readerStarving(bool starving) override;

private:
    struct Chunk {
        double start;
        double end;
        std::uint64_t samples;  // output samples; 0 for a video frame
        std::uint64_t consumed = 0;
        bool video = false;
        /// The samples themselves, kept only while the sound device has listeners.
        std::shared_ptr<std::vector<std::int16_t>> pcm;
        /// The decoded picture, kept only while a view shows the video.
        std::shared_ptr<AVFrame> picture;
    };
    struct Decoder;

    void run();
    bool open(ErrorPtr* error);
    /// One packet read and decoded; false at the end of the media or on a failure.
    void decodeStep();
    void doSeek(double seconds);
    void append(const Chunk& chunk);
    /// The picture due last, scaled for the view and handed to it (outside the lock).
    void showPicture(const std::shared_ptr<AVFrame>& picture, double time, const VideoOutputPtr& output);
    /// Shows the picture due, if any, with the lock released meanwhile; whether there was one.
    bool showDuePicture(std::unique_lock<std::mutex>& lock);
    /// Whether enough pictures are held that decoding waits for the view.
    bool picturesFullLocked(double ahead) const;

    // With mutex_ held.
    double dueLocked(TimeInterval now) const;
    double positionLocked(TimeInterval now) const;
    void renderLocked(TimeInterval now, bool byCore);
    bool needsDecodeLocked(TimeInterval now) const;
    TimeInterval deadlineLocked(TimeInterval now) const;
    TimeInterval clockAtLocked(double position) const;
    bool caughtUpLocked(TimeInterval now) const;

    const URLPtr url_;
    const PlaybackEvents events_;
    const std::shared_ptr<TimeObserverList> observers_;
    const std::shared_ptr<MediaSourceCounters> counters_;
    std::unique_ptr<MediaSource> source_;
    std::unique_ptr<Decoder> decoder_;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    mutable std::condition_variable progress_;
    bool stop_ = false;
    bool wake_ = false;
    std::optional<double> pendingSeek_;
    std::vector<std::function<void(bool)>> seekDone_;

    double rate_;
    double anchorPosition_;
    TimeInterval anchorTime_ = 0;
    bool ready_ = false;
    bool failed_ = false;
    bool eof_ = false;
    bool ended_ = false;
    bool stalled_ = false;
    bool readerStarving_ = false;
    bool forceTick_ = true;
    double decodedEnd_;
    /// Where the decoded span began: the start, or the last seek's target.
    double loadedStart_;
    /// Frames that end before this (a seek's target) are dropped.
    double dropBefore_;
    double lastTick_;
    std::deque<Chunk> audio_;
    std::deque<Chunk> video_;
    std::uint64_t samplesRendered_ = 0;
    std::uint64_t framesRendered_ = 0;

    // The sound device's stream (0 before the first samples went to it) and the view's pictures.
    long audioStream_ = 0;
    /// Where the last render left the time: samples go out in slices from there.
    double renderedTo_ = 0;
    VideoOutputPtr videoOutput_;
    std::size_t heldPictures_ = 0;
    std::shared_ptr<AVFrame> duePicture_;
    double duePictureTime_ = 0;
    /// Scaling to the view's size, on the core's thread only.
    SwsContext* pictureScaler_ = nullptr;

    std::thread thread_;
};

}  // namespace pf::detail
