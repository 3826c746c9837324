#pragma once

// The bytes of a media resource for the demuxer: a file read directly, a
// photo-library asset ("assets-library://" address) read from the bytes the
// library keeps for it, or an http resource read with ranged GETs over the
// platform's transport (a seek is a new Range request). The reading thread
// waits for http bytes on a condition, never polling; while bytes are merely
// on their way it stays counted as busy for a short real-time grace (under a
// manual clock, so that the test's clock does not move on meanwhile), then
// as blocked. An owner that keeps time while it waits (the playback core) is
// woken at its own deadlines through the waiter.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
struct AVIOContext;
struct AVFormatContext;
}

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

namespace pf {
class HTTPReadStream;
class MemoryAssetRepresentation;
}  // namespace pf

namespace pf::detail {

/// What a reading thread does while it waits for bytes.
class MediaSourceWaiter {
public:
    virtual ~MediaSourceWaiter() = default;
    /// The clock time at which the waiting thread must wake (Clock::kForever: none).
    virtual TimeInterval waitDeadline() = 0;
    /// The deadline passed while waiting (called without the source's lock).
    virtual void waitDeadlineReached() = 0;
    /// Whether the reader now waits beyond the grace (true) or got its bytes (false).
    virtual void readerStarving(bool starving) = 0;
};

/// Counts shared by a source and its owner's test controls.
struct MediaSourceCounters {
    std::atomic<std::uint64_t> bytesRead{0};
    mutable std::mutex mutex;
    /// The first byte of each GET sent, in order.
    std::vector<std::int64_t> rangeStarts;
};

class MediaSource {
public:
    /// Where the bytes come from, by the address's scheme.
    enum class Kind { File, Asset, HTTP };

    MediaSource(URLPtr url, std::shared_ptr<MediaSourceCounters> counters, MediaSourceWaiter* waiter = nullptr);
    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    /// Opens a demuxer over the source (probing the format); null with
    /// `error` set when the media cannot be opened.
    AVFormatContext* openFormat(ErrorPtr* error);
    /// Closes a demuxer `openFormat` made.
    void closeFormat(AVFormatContext*& context);

    /// Makes every wait end and every later read fail, until `resume`.
    void abort();
    void resume();
    bool aborted() const;
    /// Makes a waiting reader look at its waiter's deadline again.
    void wake();
    /// The transport's or the server's error behind a failed read, if any.
    ErrorPtr error() const;
    /// The resource's size in bytes (-1 until known).
    std::int64_t size() const;

private:
    static int readPacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seekTo(void* opaque, std::int64_t offset, int whence);
    static int interrupted(void* opaque);
    int read(std::uint8_t* buffer, int size);
    std::int64_t seek(std::int64_t offset, int whence);
    int readFile(std::uint8_t* buffer, int size);
    int readAsset(std::uint8_t* buffer, int size);
    /// Finds the library's asset behind the address; null with the error when there is none.
    ErrorPtr openAsset();
    int readHTTP(std::uint8_t* buffer, int size);
    bool openStreamAt(std::int64_t offset);
    void closeStream();
    /// Waits (lock held) until the stream reports something new or the source is aborted.
    void waitForEvent(std::unique_lock<std::mutex>& lock, std::uint64_t seen);
    /// Reads the response head once it is there: false when it refuses the request.
    bool acceptHead();
    void fail(ErrorPtr error);
    /// Bytes came after the reader had been starving.
    void noteBytesCame();

    URLPtr url_;
    std::shared_ptr<MediaSourceCounters> counters_;
    MediaSourceWaiter* waiter_;
    Kind kind_;
    int fd_ = -1;
    /// The library's bytes of an asset, held while it is read.
    std::shared_ptr<MemoryAssetRepresentation> asset_;
    AVIOContext* io_ = nullptr;
    std::int64_t position_ = 0;
    std::int64_t size_ = -1;

    // The http side.
    std::shared_ptr<HTTPReadStream> stream_;
    std::int64_t streamPosition_ = 0;
    bool headAccepted_ = false;
    /// The reader waited past the grace; reset when bytes come (reading thread only).
    bool starving_ = false;

    /// The wait's state, shared with the stream's callback, which may run
    /// after a stream closed here.
    struct Signal {
        std::mutex mutex;
        std::condition_variable cv;
        std::uint64_t events = 0;
        bool aborted = false;
        ErrorPtr error;
    };
    std::shared_ptr<Signal> signal_;
};

/// An FFmpeg error as the platform's media error.
ErrorPtr mediaErrorFromFFmpeg(int code, long fallback);

}  // namespace pf::detail
