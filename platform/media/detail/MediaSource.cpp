/*
 * Feeds FFmpeg's demuxer through a custom I/O context from a file, a photo library asset held in
 * memory or an HTTP resource. openFormat prepares the source by its kind; FFmpeg then calls back
 * into read, seek and aborted. position_ is the byte the demuxer wants next, streamPosition_ the
 * byte the open HTTP answer delivers next, and readHTTP closes the gap between them. Stream
 * events, wake and abort touch just the shared Signal under its mutex, and the blocked reader
 * wakes and looks again. A format context must be closed before its source is destroyed, because
 * it reads through the source's io_.
 */
#include "platform/media/detail/MediaSource.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/Activity.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/URLAsset.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/net/URLErrors.h"

namespace pf::detail {

namespace {

constexpr int kMediaIOBufferSize = 64 * 1024;
/// A forward seek this short reads on through the open answer instead of asking again.
constexpr std::int64_t kMediaSkipLimit = 128 * 1024;
/// How long bytes on their way keep a reader counted as busy under a manual clock.
constexpr auto kMediaBytesGrace = std::chrono::seconds(2);

constexpr char kMediaAssetScheme[] = "assets-library";

// A null address counts as HTTP here; openFormat rejects it before the kind matters.
MediaSource::Kind mediaSourceKind(const URLPtr& url) {
    if (url && url->isFileURL()) return MediaSource::Kind::File;
    if (url && url->scheme().value_or("") == kMediaAssetScheme) return MediaSource::Kind::Asset;
    return MediaSource::Kind::HTTP;
}

bool mediaClockIsManual() {
    return Clock::currentShared() != Clock::real();
}

ErrorPtr mediaHTTPError(long status, const URLPtr& url) {
    // 404 and 410 say the resource is gone; another refused status, such as 500, counts as a bad
    // answer. The status itself stays in the error under "statusCode".
    const long code = (status == 404 || status == 410) ? kURLErrorFileDoesNotExist : kURLErrorBadServerResponse;
    Dictionary info{{kLocalizedDescriptionKey, "The server answered with status " + std::to_string(status) + "."},
                    {"statusCode", status}};
    if (url) info.set(kURLErrorKey, url->absoluteString());
    return Error::create(kURLErrorDomain, code, std::move(info));
}

/// "bytes FIRST-LAST/TOTAL" or "bytes */TOTAL"; -1 for what it does not say.
void mediaParseContentRange(const std::string& text, std::int64_t* first, std::int64_t* total) {
    *first = -1;
    *total = -1;
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) return;
    const std::string rest = text.substr(space + 1);
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return;
    if (rest[0] != '*') *first = std::strtoll(rest.c_str(), nullptr, 10);
    if (rest[slash + 1] != '*') *total = std::strtoll(rest.c_str() + slash + 1, nullptr, 10);
}

}  // namespace

ErrorPtr mediaErrorFromFFmpeg(int code, long fallback) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    // Invalid data gets its own code whatever the caller passes; other FFmpeg codes take the
    // fallback, and the raw number stays under "FFmpegError".
    const long mapped = code == AVERROR_INVALIDDATA ? kMediaErrorFileFormatNotRecognized : fallback;
    return Error::create(kMediaErrorDomain, mapped,
                         Dictionary{{kLocalizedDescriptionKey, std::string(text)}, {"FFmpegError", code}});
}

// Opens nothing yet. Missing counters are replaced by private ones, so the readers need no null
// check. The waiter is a plain pointer that may be null and must stay valid while reads can block.
MediaSource::MediaSource(URLPtr url, std::shared_ptr<MediaSourceCounters> counters, MediaSourceWaiter* waiter)
    : url_(std::move(url)),
      counters_(counters ? std::move(counters) : std::make_shared<MediaSourceCounters>()),
      waiter_(waiter),
      kind_(mediaSourceKind(url_)),
      signal_(std::make_shared<Signal>()) {}

MediaSource::~MediaSource() {
    closeStream();
    if (fd_ >= 0) ::close(fd_);
    if (io_) {
        // FFmpeg may have replaced the buffer it was given, so the current one is freed through
        // io_. Freeing the context does not free its buffer.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

// Returns a context that the caller must give back through closeFormat, or null with the reason in
// *error when error is given. It already reads from the source, so over HTTP it can block until
// bytes come or abort is called.
AVFormatContext* MediaSource::openFormat(ErrorPtr* error) {
    auto failWith = [&](ErrorPtr e) -> AVFormatContext* {
        if (error) *error = std::move(e);
        return nullptr;
    };
    if (!url_) return failWith(Error::create(kURLErrorDomain, kURLErrorBadURL));
    if (kind_ == Kind::Asset) {
        if (ErrorPtr e = openAsset()) return failWith(std::move(e));
    } else if (kind_ == Kind::File) {
        fd_ = ::open(url_->path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            return failWith(Error::create(kURLErrorDomain, kURLErrorFileDoesNotExist,
                                          Dictionary{{kURLErrorKey, url_->absoluteString()}}));
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        // A file that cannot seek, such as a pipe, leaves the size unknown at -1. Otherwise the
        // descriptor now stands at the end and must be rewound, since readFile reads from the
        // descriptor's own offset.
        size_ = end >= 0 ? end : -1;
        ::lseek(fd_, 0, SEEK_SET);
    } else {
        const auto scheme = url_->scheme();
        if (!scheme || (*scheme != "http" && *scheme != "https"))
            return failWith(Error::create(kURLErrorDomain, kURLErrorUnsupportedURL));
    }
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kMediaIOBufferSize));
    // The 0 makes the context read-only, and `this` comes back as the opaque pointer of the
    // callbacks, so the source must outlive the context's use.
    io_ = avio_alloc_context(buffer, kMediaIOBufferSize, 0, this, &MediaSource::readPacket, nullptr,
                             &MediaSource::seekTo);
    if (!io_) {
        // No context took the buffer over, so it is still ours to free.
        av_free(buffer);
        return failWith(mediaErrorFromFFmpeg(AVERROR(ENOMEM), kMediaErrorUnknown));
    }
    AVFormatContext* context = avformat_alloc_context();
    context->pb = io_;
    // Marks pb as the caller's, so closing the format context leaves io_ for the destructor.
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Lets abort end FFmpeg's own loops too, not just a read that is waiting here.
    context->interrupt_callback.callback = &MediaSource::interrupted;
    context->interrupt_callback.opaque = this;
    int r = avformat_open_input(&context, nullptr, nullptr, nullptr);
    if (r < 0) {
        // The context is freed on failure; the I/O context stays ours.
        ErrorPtr underlying = this->error();
        return failWith(underlying ? underlying : mediaErrorFromFFmpeg(r, kMediaErrorFileFormatNotRecognized));
    }
    // What the streams are shows in their first packets; reading seconds of
    // them before playing would only delay the start.
    context->max_analyze_duration = AV_TIME_BASE / 2;
    r = avformat_find_stream_info(context, nullptr);
    if (r < 0) {
        ErrorPtr underlying = this->error();
        // Unlike a failed open, a failed stream search leaves the context allocated.
        avformat_close_input(&context);
        return failWith(underlying ? underlying : mediaErrorFromFFmpeg(r, kMediaErrorFileFormatNotRecognized));
    }
    return context;
}

void MediaSource::closeFormat(AVFormatContext*& context) {
    // FFmpeg also sets the caller's pointer to null, so closing twice does no harm.
    if (context) avformat_close_input(&context);
}

void MediaSource::abort() {
    std::lock_guard lock(signal_->mutex);
    // The flag stays up until resume, so reads that start later give up as well, not just the one
    // waiting now.
    signal_->aborted = true;
    signal_->cv.notify_all();
}

void MediaSource::resume() {
    std::lock_guard lock(signal_->mutex);
    // Lowers just the flag. An error recorded earlier stays, and HTTP reads go on failing with it.
    signal_->aborted = false;
}

bool MediaSource::aborted() const {
    std::lock_guard lock(signal_->mutex);
    return signal_->aborted;
}

void MediaSource::wake() {
    std::lock_guard lock(signal_->mutex);
    // A count rather than a flag: the reader notes it before looking at the stream, so an event
    // that falls between the look and the wait still shows as a difference.
    ++signal_->events;
    signal_->cv.notify_all();
}

ErrorPtr MediaSource::error() const {
    std::lock_guard lock(signal_->mutex);
    return signal_->error;
}

std::int64_t MediaSource::size() const {
    return size_;
}

void MediaSource::fail(ErrorPtr error) {
    std::lock_guard lock(signal_->mutex);
    // The first error wins, as later ones tend to follow from it. A null error becomes an unknown
    // one, so a failure leaves something to report.
    if (!signal_->error) signal_->error = error ? std::move(error) : Error::create(kURLErrorDomain, kURLErrorUnknown);
}

int MediaSource::readPacket(void* opaque, std::uint8_t* buffer, int size) {
    return static_cast<MediaSource*>(opaque)->read(buffer, size);
}

std::int64_t MediaSource::seekTo(void* opaque, std::int64_t offset, int whence) {
    return static_cast<MediaSource*>(opaque)->seek(offset, whence);
}

int MediaSource::interrupted(void* opaque) {
    return static_cast<MediaSource*>(opaque)->aborted() ? 1 : 0;
}

int MediaSource::read(std::uint8_t* buffer, int size) {
    // Checked here for all three kinds; readHTTP checks again on each round because it can wait.
    if (aborted()) return AVERROR_EXIT;
    switch (kind_) {
        case Kind::File:
            return readFile(buffer, size);
        case Kind::Asset:
            return readAsset(buffer, size);
        case Kind::HTTP:
            break;
    }
    return readHTTP(buffer, size);
}

ErrorPtr MediaSource::openAsset() {
    ErrorPtr error;
    AssetPtr asset = AssetsLibrary::assetForURLNow(url_, &error);
    if (error) return error;
    // asset_ keeps the bytes alive for the reads that follow.
    if (asset) asset_ = asset->memoryRepresentation();
    if (!asset_)
        return Error::create(kURLErrorDomain, kURLErrorFileDoesNotExist,
                             Dictionary{{kLocalizedDescriptionKey, "The photo library has no asset at this address."},
                                        {kURLErrorKey, url_->absoluteString()}});
    size_ = static_cast<std::int64_t>(asset_->bytes().size());
    return nullptr;
}

int MediaSource::readAsset(std::uint8_t* buffer, int size) {
    const Data& bytes = asset_->bytes();
    // A seek may have gone past the end, and this check also keeps the subtraction below from
    // wrapping. With 1000 bytes, position 900 and a request for 200, 100 are copied.
    if (position_ >= static_cast<std::int64_t>(bytes.size())) return AVERROR_EOF;
    const std::size_t n = std::min(static_cast<std::size_t>(size), bytes.size() - static_cast<std::size_t>(position_));
    std::memcpy(buffer, bytes.data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    counters_->bytesRead += n;
    return static_cast<int>(n);
}

int MediaSource::readFile(std::uint8_t* buffer, int size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(size));
        if (n > 0) {
            position_ += n;
            counters_->bytesRead += static_cast<std::uint64_t>(n);
            return static_cast<int>(n);
        }
        // FFmpeg wants its own end code here, not a count of 0.
        if (n == 0) return AVERROR_EOF;
        // A signal arrived before any byte was read, so the same read is tried again.
        if (errno == EINTR) continue;
        fail(Error::posix(errno, url_->path()));
        return AVERROR(EIO);
    }
}

// Replaces the open stream with a request from offset to the end, such as "bytes=500-". True means
// that opening has begun; whether the server agrees shows later, in acceptHead.
bool MediaSource::openStreamAt(std::int64_t offset) {
    closeStream();
    auto request = HTTPMessage::createRequest("GET", url_, "HTTP/1.1");
    if (request) request->setHeaderFieldValue("Range", "bytes=" + std::to_string(offset) + "-");
    auto stream = request ? HTTPReadStream::createForHTTPRequest(request) : nullptr;
    if (!stream) {
        fail(Error::create(kURLErrorDomain, kURLErrorBadURL));
        return false;
    }
    // Held weakly, so an event that arrives after the source is gone finds no Signal and does
    // nothing.
    std::weak_ptr<Signal> weak = signal_;
    const int mask = static_cast<int>(StreamEvent::OpenCompleted) | static_cast<int>(StreamEvent::HasBytesAvailable) |
                     static_cast<int>(StreamEvent::ErrorOccurred) | static_cast<int>(StreamEvent::EndEncountered);
    stream->setClient(mask, [weak](HTTPReadStream&, StreamEvent) {
        if (auto s = weak.lock()) {
            std::lock_guard lock(s->mutex);
            ++s->events;
            s->cv.notify_all();
        }
    });
    // Events only wake the reading thread; it reads on its own. They are
    // told off the I/O thread: a task there may hold the stream last, and a
    // stream cannot go away on the thread that hands its events over.
    stream->scheduleWithTarget([](std::function<void()> task) { DispatchQueue::global().async(std::move(task)); });
    {
        // Noted before the open, so an attempt that fails is listed too.
        std::lock_guard lock(counters_->mutex);
        counters_->rangeStarts.push_back(offset);
    }
    if (!stream->open()) {
        fail(stream->copyError());
        return false;
    }
    // Stored once the open has succeeded; after a failure stream_ stays null.
    stream_ = std::move(stream);
    streamPosition_ = offset;
    headAccepted_ = false;
    return true;
}

void MediaSource::closeStream() {
    if (!stream_) return;
    // The client goes first, so closing does not send events to it.
    stream_->setClient(0, {});
    stream_->close();
    stream_.reset();
    headAccepted_ = false;
}

// Needs a response header to be there. It settles where the body's first byte lies in the resource
// and, if told, how long the resource is; on false the error is already recorded.
bool MediaSource::acceptHead() {
    auto head = stream_->responseHeader();
    const long status = head->responseStatusCode();
    if (status == 206) {
        std::int64_t first = -1, total = -1;
        mediaParseContentRange(head->headerFieldValue("Content-Range").value_or(""), &first, &total);
        if (total >= 0) size_ = total;
        if (first >= 0) streamPosition_ = first;
        // An answer that starts too early is fine, one that starts too late leaves a gap. With
        // byte 500 wanted, a start at 400 means 100 bytes to drop, while a start at 600 fails.
        if (streamPosition_ > position_) {
            fail(Error::create(kURLErrorDomain, kURLErrorBadServerResponse,
                               Dictionary{{kLocalizedDescriptionKey, "The server answered another range."}}));
            return false;
        }
    } else if (status == 200) {
        // The whole resource from its first byte: what comes before the wanted one is skipped.
        streamPosition_ = 0;
        if (auto length = head->headerFieldValue("Content-Length")) size_ = std::strtoll(length->c_str(), nullptr, 10);
    } else if (status == 416) {
        std::int64_t first = -1, total = -1;
        mediaParseContentRange(head->headerFieldValue("Content-Range").value_or(""), &first, &total);
        // The range lay past the end. If the server gives no total, the wanted position becomes
        // the size, and the next round of readHTTP reports the end.
        size_ = total >= 0 ? total : position_;
    } else {
        fail(mediaHTTPError(status, url_));
        return false;
    }
    headAccepted_ = true;
    return true;
}

// Called and left with the lock held, returning once the event count differs from seen or the
// source is aborted. The lock is let go around each call to the waiter, so the waiter may call
// wake or abort without a deadlock.
void MediaSource::waitForEvent(std::unique_lock<std::mutex>& lock, std::uint64_t seen) {
    Signal& s = *signal_;
    const auto ready = [&] { return s.events != seen || s.aborted; };
    if (ready()) return;
    // This grace runs in real time and applies just before starvation is reported, not again while
    // it lasts.
    if (!starving_ && mediaClockIsManual()) {
        // Bytes on their way: the test's clock waits for them.
        if (s.cv.wait_for(lock, kMediaBytesGrace, ready)) return;
    }
    if (!starving_) {
        // Starvation is reported once; noteBytesCame ends it.
        starving_ = true;
        if (waiter_) {
            lock.unlock();
            waiter_->readerStarving(true);
            lock.lock();
        }
    }
    while (!ready()) {
        TimeInterval deadline = Clock::kForever;
        if (waiter_) {
            lock.unlock();
            // Asked anew on each round, since the waiter may move its deadline. The state is then
            // checked again, as it may have changed while the lock was open.
            deadline = waiter_->waitDeadline();
            lock.lock();
            if (ready()) break;
        }
        const std::function<bool()> predicate = ready;
        // A wait that ends unsatisfied is passed to the waiter as its deadline reached, and the
        // loop goes on: a deadline alone does not end the read. Without a waiter the deadline is
        // forever.
        if (!Activity::wait(lock, s.cv, predicate, deadline) && waiter_) {
            lock.unlock();
            waiter_->waitDeadlineReached();
            lock.lock();
        }
    }
}

void MediaSource::noteBytesCame() {
    if (!starving_) return;
    starving_ = false;
    if (waiter_) waiter_->readerStarving(false);
}

// Each round looks at the stream afresh and either gets further or waits for the next event. It
// returns at least one wanted byte, the end, or an error, never 0.
int MediaSource::readHTTP(std::uint8_t* buffer, int size) {
    for (;;) {
        // Comes before the stream is needed, so a read at a known end sends no request.
        if (size_ >= 0 && position_ >= size_) return AVERROR_EOF;
        std::uint64_t seen;
        {
            std::lock_guard lock(signal_->mutex);
            if (signal_->aborted) return AVERROR_EXIT;
            if (signal_->error) return AVERROR(EIO);
            // Must be taken before the stream is looked at; taken later, an event in between would
            // be missed and the wait could hang.
            seen = signal_->events;
        }
        if (!stream_) {
            if (!openStreamAt(position_)) return AVERROR(EIO);
            continue;
        }
        const StreamStatus status = stream_->streamStatus();
        if (!headAccepted_) {
            // The head is settled before the body is read, because it decides which byte of the
            // resource the body starts with.
            if (stream_->responseHeader()) {
                if (!acceptHead()) return AVERROR(EIO);
                continue;
            }
            if (status == StreamStatus::Error || status == StreamStatus::Closed) {
                fail(stream_->copyError());
                return AVERROR(EIO);
            }
        } else if (stream_->hasBytesAvailable() || status == StreamStatus::AtEnd || status == StreamStatus::Error ||
                   status == StreamStatus::Closed) {
            // Called at the end and after errors too, since its result tells them apart: 0 is the
            // end of the answer, a negative count a failure.
            const long n = stream_->read(buffer, static_cast<std::size_t>(size));
            if (n > 0) {
                noteBytesCame();
                counters_->bytesRead += static_cast<std::uint64_t>(n);
                const std::int64_t start = streamPosition_;
                streamPosition_ += n;
                if (start >= position_) {
                    position_ += n;
                    return static_cast<int>(n);
                }
                // Bytes before the wanted one (an answer from byte 0, or a short seek forward).
                const std::int64_t drop = std::min<std::int64_t>(n, position_ - start);
                // The whole piece lies before the wanted byte, as with 400 bytes from 0 when byte
                // 1000 is wanted, so the next piece is read.
                if (drop == n) continue;
                // With byte 1000 wanted and 400 bytes read from 900, the first 100 are dropped,
                // 300 move to the front, and both positions end at 1300.
                std::memmove(buffer, buffer + drop, static_cast<std::size_t>(n - drop));
                position_ += n - drop;
                return static_cast<int>(n - drop);
            }
            if (n == 0) {
                closeStream();
                // An end short of the known size is a lost connection, not the end of the medium,
                // and must not pass for one.
                if (size_ >= 0 && position_ < size_) {
                    fail(Error::create(kURLErrorDomain, kURLErrorNetworkConnectionLost,
                                       Dictionary{{kLocalizedDescriptionKey, "The answer ended early."}}));
                    return AVERROR(EIO);
                }
                // With no size announced, the place where the answer ended becomes the size, and
                // later seeks from the end can use it.
                if (size_ < 0) size_ = position_;
                return AVERROR_EOF;
            }
            fail(stream_->copyError());
            closeStream();
            return AVERROR(EIO);
        }
        std::unique_lock lock(signal_->mutex);
        waitForEvent(lock, seen);
    }
}

std::int64_t MediaSource::seek(std::int64_t offset, int whence) {
    // FFmpeg asks for the size here and nothing moves; -1 means unknown.
    if (whence & AVSEEK_SIZE) {
        if (size_ < 0 && kind_ == Kind::HTTP) {
            // The size comes with the head of an answer.
            if (!stream_) openStreamAt(position_);
            // Ends as soon as a head is accepted, even one that gives no size. An abort or an
            // error also ends it, and the size is then returned as it stands.
            while (stream_ && !headAccepted_ && size_ < 0) {
                std::uint64_t seen;
                {
                    std::lock_guard lock(signal_->mutex);
                    if (signal_->aborted || signal_->error) break;
                    seen = signal_->events;
                }
                if (stream_->responseHeader()) {
                    if (!acceptHead()) break;
                    continue;
                }
                const StreamStatus status = stream_->streamStatus();
                if (status == StreamStatus::Error || status == StreamStatus::Closed) break;
                std::unique_lock lock(signal_->mutex);
                waitForEvent(lock, seen);
            }
        }
        return size_;
    }
    // This flag is a mere hint to seek at any cost and would hide the plain mode from the switch.
    whence &= ~AVSEEK_FORCE;
    std::int64_t target;
    switch (whence) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = position_ + offset;
            break;
        case SEEK_END:
            if (size_ < 0) return -1;
            target = size_ + offset;
            break;
        default:
            return -1;
    }
    if (target < 0) return -1;
    if (kind_ == Kind::File) {
        // The descriptor must move along, because readFile reads from there and not from
        // position_.
        if (::lseek(fd_, target, SEEK_SET) < 0) return -1;
        position_ = target;
        return target;
    }
    if (kind_ == Kind::Asset) {
        // Nothing else to move: readAsset copies from position_, and a target past the end makes
        // the next read report the end.
        position_ = target;
        return target;
    }
    // The open answer is kept for a target up to 131072 bytes ahead, and readHTTP drops what lies
    // between. From 1000000, a seek to 1100000 reads on, while one to 1200000 closes it. Bytes
    // behind are already consumed, and before the head is accepted the answer's true start is
    // unknown. The new request waits for the next read or size query, so several seeks in a row
    // cost one.
    if (stream_ && (!headAccepted_ || target < streamPosition_ || target - streamPosition_ > kMediaSkipLimit))
        closeStream();
    position_ = target;
    return target;
}

}  // namespace pf::detail
