/*
 * Hands the newest picture from the playback thread to a view. present() replaces the picture,
 * wakes waiters and queues a main-queue call unless one is already pending; the handler then runs
 * with mutex_ released, so it can fetch the picture.
 */
#include "platform/media/VideoOutput.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Bitmap.h"

namespace pf {

void VideoOutput::setTargetSize(long width, long height) {
    std::lock_guard lock(mutex_);
    // One side that is not positive clears both: 640 by 0 is stored as 0 by 0.
    width_ = width > 0 && height > 0 ? width : 0;
    height_ = width > 0 && height > 0 ? height : 0;
}

void VideoOutput::targetSize(long* width, long* height) const {
    std::lock_guard lock(mutex_);
    *width = width_;
    *height = height_;
}

void VideoOutput::setPictureArrived(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    // Shared, so a queued call can run the handler unlocked even if it is replaced meanwhile.
    arrived_ = handler ? std::make_shared<std::function<void()>>(std::move(handler)) : nullptr;
}

void VideoOutput::present(std::shared_ptr<const Bitmap> picture, double time) {
    {
        std::lock_guard lock(mutex_);
        picture_ = std::move(picture);
        time_ = time;
        ++presented_;
        presentedChanged_.notify_all();
        // One announcement covers every picture until it runs.
        if (announcing_ || !arrived_) return;
        announcing_ = true;
    }
    DispatchQueue::main().async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<std::function<void()>> arrived;
        {
            std::lock_guard lock(self->mutex_);
            // Reset before the handler runs, so a picture arriving during it queues another call.
            self->announcing_ = false;
            arrived = self->arrived_;
        }
        if (arrived) (*arrived)();
    });
}

void VideoOutput::clear() {
    std::lock_guard lock(mutex_);
    picture_.reset();
    time_ = -1;
}

std::shared_ptr<const Bitmap> VideoOutput::picture() const {
    std::lock_guard lock(mutex_);
    return picture_;
}

double VideoOutput::pictureTime() const {
    std::lock_guard lock(mutex_);
    return time_;
}

bool VideoOutput::waitForPicture(double time, double bound) const {
    std::unique_lock lock(mutex_);
    // The slack absorbs rounding: waiting for 2.0 accepts a picture at 1.9999995.
    return presentedChanged_.wait_for(lock, std::chrono::duration<double>(bound),
                                      [&] { return picture_ && time_ >= time - 1e-6; });
}

std::uint64_t VideoOutput::presented() const {
    std::lock_guard lock(mutex_);
    return presented_;
}

}  // namespace pf
