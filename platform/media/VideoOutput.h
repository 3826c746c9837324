#pragma once

// Where a playing item's pictures go: the view that shows them says the size
// it draws at (in pixels); the playback thread scales each frame due at the
// clock's time to fit that size, aspect kept, and leaves it here. Only the
// newest picture is kept: a view that draws late skips to it. Any thread;
// `pictureArrived` runs on the main queue, once for however many pictures
// arrived since the last time it ran.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace pf {

class Bitmap;

class VideoOutput : public std::enable_shared_from_this<VideoOutput> {
public:
    static std::shared_ptr<VideoOutput> create() { return std::shared_ptr<VideoOutput>(new VideoOutput()); }

    /// The largest picture wanted, in pixels; 0 by 0 wants none.
    void setTargetSize(long width, long height);
    void targetSize(long* width, long* height) const;
    void setPictureArrived(std::function<void()> handler);

    /// From the playback thread: the picture for media time `time`.
    void present(std::shared_ptr<const Bitmap> picture, double time);
    /// Forgets the picture (another item, or none).
    void clear();
    std::shared_ptr<const Bitmap> picture() const;
    /// The media time of the picture held; negative without one.
    double pictureTime() const;
    /// Pictures presented so far.
    std::uint64_t presented() const;
    /// For tests: blocks (real time, at most `bound` seconds) until a picture
    /// of media time `time` or later is held; whether one came.
    bool waitForPicture(double time, double bound) const;

private:
    VideoOutput() = default;

    mutable std::mutex mutex_;
    mutable std::condition_variable presentedChanged_;
    long width_ = 0, height_ = 0;
    std::shared_ptr<const Bitmap> picture_;
    double time_ = -1;
    std::uint64_t presented_ = 0;
    bool announcing_ = false;
    std::shared_ptr<std::function<void()>> arrived_;
};

using VideoOutputPtr = std::shared_ptr<VideoOutput>;

}  // namespace pf
