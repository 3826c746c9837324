/*
 * Runs one image transfer as a queued operation, from connection to decoded image. start() borrows
 * a serial queue, and the connection's events and the cancellation of a started transfer run there
 * in order. mutex_ guards the state that callers on other threads can reach, and ended_ is the
 * switch that makes late events and repeated cancels do nothing. A normal end reports through
 * complete() and then calls done(), while a cancelled one goes through cancelInternal(), which
 * reports to the cancel block instead. Either way the thread is given back before the operation is
 * marked finished, because finishing lets the operation queue start the next one.
 */
#include "app/http/IMXWebImageDownloaderOperation.h"

#include <cmath>

#include "app/http/UIImage+ForceDecode.h"
#include "app/http/UIImage+GIF.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLErrors.h"
#include "platform/ui/Application.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/ImageSource.h"

namespace {

std::mutex& predicateMutex() {
    static std::mutex m;
    return m;
}

std::function<bool()>& keepPredicate() {
    static std::function<bool()> predicate;
    return predicate;
}

void postDownloaderNotification(const char* name, const pf::ObjectPtr& object) {
    // The default center is never destroyed: no reference count to pass
    // between the download threads on every post.
    static pf::NotificationCenter* const center = pf::NotificationCenter::defaultCenter().get();
    center->postNotificationName(name, object);
}

// The download threads. An operation occupies one from its start to its end
// and then gives it back; the operation its end starts (the queue's next one)
// takes that same thread, whose turn is still running, and begins at once
// instead of waking another thread for its first step.
class DownloadThreads {
public:
    static DownloadThreads& shared() {
        // Never destroyed: transfers may still end while the process exits.
        static auto* threads = new DownloadThreads;
        return *threads;
    }

    std::shared_ptr<pf::DispatchQueue> take() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                // Taken from the back, so the queue returned last is reused first; that is the one
                // whose turn is still running when an ending operation starts the next.
                auto queue = std::move(free_.back());
                free_.pop_back();
                return queue;
            }
        }
        return pf::DispatchQueue::create("IMXWebImageDownloaderOperation");
    }

    void giveBack(std::shared_ptr<pf::DispatchQueue> queue) {
        if (!queue) return;
        std::lock_guard lock(mutex_);
        // A queue returned while eight are already free is not kept, which bounds the idle ones
        // after a burst.
        if (free_.size() < kKept) free_.push_back(std::move(queue));
    }

private:
    // A few more than the transfers that run at once.
    static constexpr std::size_t kKept = 8;
    std::mutex mutex_;
    std::vector<std::shared_ptr<pf::DispatchQueue>> free_;
};

}  // namespace

// The blocks are wrapped in shared pointers so that a method can copy one under the lock and call
// it afterwards without copying the closure. A missing block stays a null pointer, which the
// callers test.
IMXWebImageDownloaderOperation::IMXWebImageDownloaderOperation(pf::URLRequestPtr request, IMXDownloaderOptions options,
                                                               IMXWebImageDownloaderProgressBlock progress,
                                                               IMXWebImageDownloaderCompletedBlock completed,
                                                               std::function<void()> cancelled)
    : request_(std::move(request)),
      options_(options),
      progressBlock_(progress ? std::make_shared<const IMXWebImageDownloaderProgressBlock>(std::move(progress))
                              : nullptr),
      completedBlock_(completed ? std::make_shared<const IMXWebImageDownloaderCompletedBlock>(std::move(completed))
                                : nullptr),
      cancelBlock_(std::move(cancelled)) {}

std::shared_ptr<IMXWebImageDownloaderOperation> IMXWebImageDownloaderOperation::create(
    pf::URLRequestPtr request, IMXDownloaderOptions options, IMXWebImageDownloaderProgressBlock progress,
    IMXWebImageDownloaderCompletedBlock completed, std::function<void()> cancelled) {
    return std::shared_ptr<IMXWebImageDownloaderOperation>(new IMXWebImageDownloaderOperation(
        std::move(request), options, std::move(progress), std::move(completed), std::move(cancelled)));
}

void IMXWebImageDownloaderOperation::setKeepsConnectionOnCancel(std::function<bool()> predicate) {
    std::lock_guard lock(predicateMutex());
    keepPredicate() = std::move(predicate);
}

bool IMXWebImageDownloaderOperation::keepsConnectionOnCancel() {
    // As the predicate is outside code, it is called on a copy, after the mutex is released.
    std::function<bool()> predicate;
    {
        std::lock_guard lock(predicateMutex());
        predicate = keepPredicate();
    }
    return predicate && predicate();
}

void IMXWebImageDownloaderOperation::start() {
    auto self = std::static_pointer_cast<IMXWebImageDownloaderOperation>(shared_from_this());
    std::shared_ptr<pf::URLConnection> connection;
    {
        std::lock_guard lock(mutex_);
        // An operation cancelled while it waited still gets started by the queue. It has to be
        // marked finished here, or it would go on holding its place; no thread or background task
        // has been taken yet.
        if (isCancelled() || ended_) {
            ended_ = true;
            setFinished(true);
            reset();
            return;
        }
        if (shouldContinueWhenAppEntersBackground()) {
            std::weak_ptr<IMXWebImageDownloaderOperation> weak = self;
            // cancel() only queues the work for a started transfer, so the handler ends the
            // background task itself instead of waiting for that turn. The later call from
            // cancelInternal() then finds no task to end. The weak pointer keeps the task from
            // holding the operation.
            backgroundTaskId_ = pf::Application::sharedApplication()->beginBackgroundTaskWithExpirationHandler([weak] {
                if (auto op = weak.lock()) {
                    op->cancel();
                    op->endBackgroundTask();
                }
            });
        }
        started_ = true;
        queue_ = DownloadThreads::shared().take();
        setExecuting(true);
        connection = pf::URLConnection::create(request_, self, false);
        // Image loads come many at a time from few servers: one connection serves many.
        connection->setReusesConnections(true);
        // Held weakly, so the connection does not keep the queue alive; a task offered after the
        // queue is gone is dropped.
        std::weak_ptr<pf::DispatchQueue> queue = queue_;
        connection->scheduleWithTarget([queue](std::function<void()> task) {
            if (auto q = queue.lock()) q->async(std::move(task));
        });
        connection_ = connection;
    }
    // The connection starts from the operation's queue: its first step goes
    // to that queue too, and runs there on the same turn.
    queue_->async([self, connection] {
        std::shared_ptr<const IMXWebImageDownloaderProgressBlock> progress;
        {
            std::lock_guard lock(self->mutex_);
            // The lock was released before this block was queued, so a cancel from another thread
            // can get its turn in first. The connection must then never start.
            if (self->ended_) return;
            progress = self->progressBlock_;
        }
        // Zero received and a size of -1 tell the caller that the transfer has begun and its
        // length is not known yet.
        if (progress) (*progress)(0, -1);
        postDownloaderNotification(IMXWebImageDownloadStartNotification, self);
        connection->start();
    });
}

void IMXWebImageDownloaderOperation::didReceiveResponse(pf::URLConnection& connection,
                                                        const pf::HTTPURLResponsePtr& response) {
    std::shared_ptr<const IMXWebImageDownloaderProgressBlock> progress;
    {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        // An HTTP error ends the transfer without reading the body: a 404 is reported as an error
        // with code 404 and the text "HTTP status 404". The report has to come before done(),
        // which clears the completion block.
        if (response->statusCode() >= 400) {
            connection.cancel();
            connection_.reset();
            postDownloaderNotification(IMXWebImageDownloadStopNotification, nullptr);
            complete(nullptr, std::nullopt,
                     pf::Error::withDescription(pf::kURLErrorDomain, response->statusCode(),
                                                "HTTP status " + std::to_string(response->statusCode())));
            done();
            return;
        }
        // An absent or negative length becomes 0, which progress blocks receive as the expected
        // size and which also turns partial images off.
        expectedSize_ = response->expectedContentLength() > 0 ? response->expectedContentLength() : 0;
        imageData_.clear();
        // Reserves for the announced size but at most 64 MiB, so a huge length in a header can't
        // claim memory up front. With 200 MiB announced, 64 MiB are reserved and the buffer grows
        // as data really arrives.
        imageData_.reserve(static_cast<std::size_t>(std::min<long long>(expectedSize_, 64 << 20)));
        progress = progressBlock_;
    }
    if (progress) (*progress)(0, expectedSize_);
}

void IMXWebImageDownloaderOperation::didReceiveData(pf::URLConnection&, const pf::Data& data) {
    std::shared_ptr<const IMXWebImageDownloaderProgressBlock> progress;
    std::shared_ptr<const IMXWebImageDownloaderCompletedBlock> completed;
    long long received;
    pf::Data soFar;
    {
        // Blocks and bytes are copied here so that decoding and the callbacks run unlocked. The
        // partial image is shown by waiting for the main thread, and if that thread were in
        // cancel() waiting for mutex_, holding it would lock up both.
        std::lock_guard lock(mutex_);
        if (ended_) return;
        imageData_.insert(imageData_.end(), data.begin(), data.end());
        received = static_cast<long long>(imageData_.size());
        progress = progressBlock_;
        if ((options_ & IMXDownloadProgressive) && expectedSize_ > 0 && completedBlock_) {
            completed = completedBlock_;
            soFar = imageData_;
        }
    }
    if (completed) {
        if (auto partial = partialImage(std::move(soFar), received)) {
            // Shown on the main thread while this transfer waits.
            if (pf::RunLoop::isMainThread())
                (*completed)(partial, std::nullopt, nullptr, false);
            else
                pf::DispatchQueue::main().sync([&] { (*completed)(partial, std::nullopt, nullptr, false); });
        }
    }
    if (progress) (*progress)(received, expectedSize_);
}

// Builds a picture from the bytes received so far, or returns null when there is nothing to show.
// It uses a new incremental source each time, so it needs all bytes from the beginning, not only
// the latest piece.
pf::ImagePtr IMXWebImageDownloaderOperation::partialImage(pf::Data soFar, long long received) {
    auto source = pf::ImageSource::createIncremental();
    source->updateData(std::move(soFar), received == expectedSize_);
    // The dimensions are read once, as soon as enough of the image header is there, and kept for
    // later pieces; until then both are 0 and no picture is made.
    if (width_ + height_ == 0) {
        if (auto properties = source->propertiesAtIndex(0)) {
            height_ = static_cast<unsigned long>(properties->pixelHeight);
            width_ = static_cast<unsigned long>(properties->pixelWidth);
        }
    }
    // With every byte in, the partial picture is skipped, since didFinishLoading delivers the full
    // image.
    if (width_ + height_ == 0 || received >= expectedSize_) return nullptr;
    auto partial = source->createImageAtIndex(0);
    auto pixels = partial ? partial->bitmap() : nullptr;
    if (!pixels) return nullptr;
    // The canvas has the final size however little has arrived: for an 800 by 600 image with 150
    // rows decoded, an 800 by 150 area is drawn on an 800 by 600 canvas, with 3200 bytes to a row.
    const long width = static_cast<long>(width_), height = static_cast<long>(height_);
    auto context = pf::BitmapContext::create(width, height, 8, width * 4, pf::ColorSpace::createDeviceRGB(),
                                             static_cast<pf::BitmapInfo>(pf::ImageAlphaInfo::PremultipliedFirst));
    if (!context) return nullptr;
    // The stored rows as they are, full width and as high as they came: a
    // bitmap drawing knows no orientation.
    context->drawImage(*pf::Image::imageWithBitmap(pixels, 1),
                       pf::Rect{{0, 0}, {static_cast<double>(width), static_cast<double>(pixels->height())}});
    auto image = pf::BitmapContext::makeImageAndRelease(std::move(context));
    if (image) image = IMXScaledImageForKey(request_->URL()->absoluteString(), image);
    return decodedImageWithImage(image);
}

pf::CachedURLResponsePtr IMXWebImageDownloaderOperation::willCacheResponse(pf::URLConnection&,
                                                                           pf::CachedURLResponsePtr cached) {
    std::lock_guard lock(mutex_);
    // Being asked whether to cache means the response was loaded, not read from the cache;
    // didFinishLoading relies on this flag for IMXDownloadIgnoreCachedResponse.
    responseFromCached_ = false;
    if (request_->cachePolicy() == pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData) return nullptr;
    return cached;
}

void IMXWebImageDownloaderOperation::didFinishLoading(pf::URLConnection&) {
    std::lock_guard lock(mutex_);
    // Released even when the operation has ended: cancelInternal() leaves connection_ set for a
    // kept connection, and the two would otherwise go on holding each other.
    connection_.reset();
    if (ended_) {
        // A transfer dropped while a relay device is selected runs to here with nobody waiting.
        return;
    }
    postDownloaderNotification(IMXWebImageDownloadStopNotification, nullptr);
    if (completedBlock_) {
        // A response that came from the cache is reported as finished with neither image nor
        // error, which is how the caller learns that nothing changed.
        if ((options_ & IMXDownloadIgnoreCachedResponse) && responseFromCached_) {
            complete(nullptr, std::nullopt, nullptr);
        } else {
            const std::string key = request_->URL()->absoluteString();
            // Example: a kept side of 100 at scale 2 gives 200 + 1 = 201, and 100.5 at scale 3
            // gives floor(301.5) + 1 = 302. Without a provider, or with a side of 0 or less, the
            // limit passed on is 0.
            const double kept = keptSide_ ? keptSide_(request_->URL()) : 0;
            // Decoded to more than the kept side, never to it: whoever keeps the image still fits it
            // (and so stores the fitted image, not these bytes).
            const long above = kept > 0 ? static_cast<long>(std::floor(kept * IMXScaleForKey(key))) + 1 : 0;
            auto image = imx_imageWithData(imageData_, above);
            if (image) image = IMXScaledImageForKey(key, image);
            if (image) image = decodedImageWithImage(image);
            if (!image || (image->size().width == 0 && image->size().height == 0))
                complete(nullptr, std::nullopt,
                         pf::Error::withDescription(IMXWebImageErrorDomain, 0, "Downloaded image has 0 pixels"));
            else
                complete(image, std::move(imageData_), nullptr);
        }
    }
    // Reached with or without a completion block, as the operation must finish in both cases to
    // free its place in the queue.
    done();
}

void IMXWebImageDownloaderOperation::didFailWithError(pf::URLConnection&, const pf::ErrorPtr& error) {
    std::lock_guard lock(mutex_);
    connection_.reset();
    if (ended_) return;
    postDownloaderNotification(IMXWebImageDownloadStopNotification, nullptr);
    complete(nullptr, std::nullopt, error);
    done();
}

// Makes the final report. Its callers hold mutex_ and must call done() afterwards, as nothing is
// ended here. The local copy keeps the closure alive for the whole call.
void IMXWebImageDownloaderOperation::complete(const pf::ImagePtr& image, std::optional<pf::Data> data,
                                              const pf::ErrorPtr& error) {
    auto completed = completedBlock_;
    if (completed) (*completed)(image, data, error, true);
}

void IMXWebImageDownloaderOperation::cancel() {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    if (started_) {
        auto self = std::static_pointer_cast<IMXWebImageDownloaderOperation>(shared_from_this());
        // Queued so that it falls between connection events, not in the middle of one; events
        // already waiting are still delivered first. The predicate is asked when this turn comes,
        // not when cancel() is called.
        queue_->async([self] { self->cancelInternal(!keepsConnectionOnCancel()); });
    } else {
        cancelInternal(true);
    }
}

// Differs from cancel() for a running transfer: the callers are dropped but the connection is left
// to run to its end, whatever the predicate says. One that has not started is cancelled outright.
void IMXWebImageDownloaderOperation::cancelIfRequestWasNotStarted() {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    if (started_ && isExecuting()) {
        auto self = std::static_pointer_cast<IMXWebImageDownloaderOperation>(shared_from_this());
        queue_->async([self] { self->cancelInternal(false); });
    } else {
        cancelInternal(true);
    }
}

void IMXWebImageDownloaderOperation::cancelInternal(bool closeConnection) {
    std::function<void()> cancelled;
    {
        std::lock_guard lock(mutex_);
        // Several cancels may be queued before the first one runs; the later ones stop here, so
        // the cancel block is called only once.
        if (ended_ || isFinished()) return;
        ended_ = true;
        // Names the base class on purpose: this class's own cancel() would return at once, as
        // ended_ is already set, and the operation would never be marked cancelled.
        pf::Operation::cancel();
        cancelled = cancelBlock_;
    }
    if (cancelled) cancelled();
    std::lock_guard lock(mutex_);
    bool running = started_;
    if (connection_) {
        if (closeConnection) connection_->cancel();
        postDownloaderNotification(IMXWebImageDownloadStopNotification, shared_from_this());
    }
    // An operation that has not started is left unfinished here; start() marks it finished when
    // the queue gets to it.
    if (running) {
        releaseThread();
        setExecuting(false);
        setFinished(true);
    }
    endBackgroundTask();
    // A kept connection still talks to this operation until it ends; it holds the operation alive till then.
    if (closeConnection) connection_.reset();
    progressBlock_ = nullptr;
    completedBlock_ = nullptr;
    cancelBlock_ = nullptr;
    imageData_.clear();
}

// Ends the operation normally, with mutex_ held by the caller. ended_ is set first so that later
// events are ignored, and the blocks are cleared last.
void IMXWebImageDownloaderOperation::done() {
    ended_ = true;
    endBackgroundTask();
    releaseThread();
    if (isExecuting()) setExecuting(false);
    if (!isFinished()) setFinished(true);
    reset();
}

void IMXWebImageDownloaderOperation::reset() {
    progressBlock_ = nullptr;
    completedBlock_ = nullptr;
    cancelBlock_ = nullptr;
    connection_.reset();
    imageData_.clear();
}

void IMXWebImageDownloaderOperation::releaseThread() {
    // Given back before the operation finishes, so that the next one, which
    // its finishing starts, finds it. Later events of a transfer left
    // running share it with that one, in order.
    if (!threadReleased_) {
        // The flag keeps the queue from being returned twice, which would hand one thread to two
        // running operations. queue_ itself stays set, because a kept connection still delivers
        // its events there.
        threadReleased_ = true;
        DownloadThreads::shared().giveBack(queue_);
    }
}

void IMXWebImageDownloaderOperation::endBackgroundTask() {
    // Called both by done(), with mutex_ already held, and by the expiration handler without it,
    // so mutex_ has to allow the same thread to lock it again. Resetting the identifier makes
    // repeated calls harmless.
    std::lock_guard lock(mutex_);
    if (backgroundTaskId_ == pf::kBackgroundTaskInvalid) return;
    pf::Application::sharedApplication()->endBackgroundTask(backgroundTaskId_);
    backgroundTaskId_ = pf::kBackgroundTaskInvalid;
}
