/*
 * Turns one connected socket into an input and an output stream that report to delegates through
 * run loop sources. Both halves share a SocketStreamCore, whose mutex guards the buffer, the
 * statuses and the event queues. Incoming bytes are received on the I/O thread one block at a
 * time, and the next block is fetched only when read() has used up the last. Outgoing bytes are
 * sent directly on the caller's thread; a send that falls short makes the I/O thread wait for room
 * and then report it. The descriptor is let go once both halves are closed.
 */
#include "platform/net/SocketStream.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/net/detail/QuietPipe.h"
#include "platform/net/detail/Transport.h"

namespace pf {

namespace detail {

namespace {

// One read from the socket: what waits for the reader until it is consumed.
constexpr std::size_t kSocketReadBlock = 64 * 1024;

}  // namespace

// Pending I/O handlers hold a shared pointer to the core, so it can outlive both streams. Methods
// ending in Locked expect the mutex to be held; those ending in OnIO must run on the I/O thread.
struct SocketStreamCore : std::enable_shared_from_this<SocketStreamCore> {
    struct Side {
        StreamStatus status = StreamStatus::NotOpen;
        ErrorPtr error;
        std::weak_ptr<StreamDelegate> delegate;
        // Weak, because the stream owns the core; a strong pointer back would keep both alive.
        std::weak_ptr<SocketStream> owner;
        std::shared_ptr<RunLoopSource> source;
        std::deque<StreamEventCode> events;
    };

    std::mutex mutex;
    int fd = -1;
    bool shouldClose = false;
    bool released = false;  // the descriptor was closed or handed back
    Side in, out;
    std::vector<std::uint8_t> inBuffer;
    // The unread bytes run from inPos to the end of inBuffer: a block of 1000 bytes with inPos at
    // 300 has 700 left.
    std::size_t inPos = 0;
    bool inEnd = false;
    bool readArmed = false;
    // Starts true, so the first write is tried without waiting. A short or refused send clears it
    // and the next writable wake sets it again.
    bool spaceKnown = true;
    bool writeArmed = false;
    int restoreFlags = -1;          // the descriptor's flags before a splice made it non-blocking
    std::function<void()> ioSpace;  // whenSpaceOnIOThread's waiter
    std::unique_ptr<boost::asio::posix::stream_descriptor> descriptor;  // I/O thread

    Side& side(bool input) { return input ? in : out; }

    static bool isOpen(const Side& s) {
        return s.status == StreamStatus::Open || s.status == StreamStatus::Reading || s.status == StreamStatus::Writing;
    }

    // Events queue up even with no source yet; scheduleInRunLoop() signals for those already
    // waiting. A closed side takes no more.
    void tellLocked(Side& s, StreamEventCode event) {
        if (s.status == StreamStatus::Closed) return;
        s.events.push_back(event);
        if (s.source) s.source->signal();
    }

    void failLocked(Side& s, int error) {
        // The waiter is dropped without being called, since room will not be reported on a failed
        // stream.
        if (&s == &out) ioSpace = nullptr;
        s.status = StreamStatus::Error;
        s.error = Error::posix(error);
        tellLocked(s, StreamEventCode::ErrorOccurred);
    }

    boost::asio::posix::stream_descriptor& descriptorOnIO() {
        if (!descriptor)
            descriptor = std::make_unique<boost::asio::posix::stream_descriptor>(Transport::shared().io(), fd);
        return *descriptor;
    }

    void armRead() {
        // Only posts: the conditions are checked on the I/O thread, because the state can change
        // before the task runs.
        Transport::shared().post([self = shared_from_this()] { self->waitReadOnIO(); });
    }

    void waitReadOnIO() {
        std::lock_guard lock(mutex);
        // The last condition is the flow control. While bytes wait for the reader nothing more is
        // received, so at most one 64 KiB block is held here and the rest stays in the kernel,
        // where TCP slows the sender down.
        if (released || readArmed || inEnd || !isOpen(in) || inPos < inBuffer.size()) return;
        readArmed = true;
        descriptorOnIO().async_wait(
            boost::asio::posix::stream_descriptor::wait_read,
            [self = shared_from_this()](const boost::system::error_code& ec) { self->readableOnIO(ec); });
    }

    void readableOnIO(const boost::system::error_code& ec) {
        bool again = false;
        {
            std::lock_guard lock(mutex);
            readArmed = false;
            if (ec || released || !isOpen(in)) return;
            std::vector<std::uint8_t> block(kSocketReadBlock);
            // MSG_DONTWAIT is needed because the descriptor may be in blocking mode, and a
            // spurious wake would then hang the I/O thread with the mutex held.
            const ssize_t n = ::recv(fd, block.data(), block.size(), MSG_DONTWAIT);
            if (n > 0) {
                block.resize(static_cast<std::size_t>(n));
                inBuffer = std::move(block);
                inPos = 0;
                // No new wait is started here; read() does that once the block is used up.
                tellLocked(in, StreamEventCode::HasBytesAvailable);
            } else if (n == 0) {
                // Reached only with the buffer empty, so the end is reported after the last byte
                // has been read.
                inEnd = true;
                in.status = StreamStatus::AtEnd;
                tellLocked(in, StreamEventCode::EndEncountered);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                again = true;
            } else {
                failLocked(in, errno);
            }
        }
        // Called after the lock is gone, since waitReadOnIO() takes the same non-recursive mutex.
        if (again) waitReadOnIO();
    }

    void armWrite() {
        Transport::shared().post([self = shared_from_this()] {
            std::lock_guard lock(self->mutex);
            // Several short writes may each post this task; writeArmed lets only one wait through,
            // and spaceKnown drops a request that room has already answered.
            if (self->released || self->writeArmed || self->spaceKnown || !isOpen(self->out)) return;
            self->writeArmed = true;
            self->descriptorOnIO().async_wait(boost::asio::posix::stream_descriptor::wait_write,
                                              [self](const boost::system::error_code& ec) { self->writableOnIO(ec); });
        });
    }

    void writableOnIO(const boost::system::error_code& ec) {
        std::function<void()> waiter;
        {
            std::lock_guard lock(mutex);
            writeArmed = false;
            if (ec || released || !isOpen(out)) {
                ioSpace = nullptr;
                return;
            }
            spaceKnown = true;
            tellLocked(out, StreamEventCode::HasSpaceAvailable);
            // Moved out, so a waiter runs once per whenSpaceOnIOThread() call.
            waiter = std::move(ioSpace);
            ioSpace = nullptr;
        }
        // Unlocked: the waiter writes to this stream.
        if (waiter) waiter();
    }

    // Both directions closed: the descriptor goes, closed or handed back.
    void releaseLocked() {
        if (released) return;
        // Set at once, although the descriptor goes later: handlers and waits still in flight see
        // it under the mutex and leave the descriptor alone.
        released = true;
        ioSpace = nullptr;
        // A descriptor handed back keeps the blocking mode it came with.
        if (!shouldClose && restoreFlags >= 0) ::fcntl(fd, F_SETFL, restoreFlags);
        // Posted because the descriptor object belongs to the I/O thread. shouldClose is captured
        // now, so changing it later has no effect on this release.
        Transport::shared().post([self = shared_from_this(), close = shouldClose] {
            std::lock_guard lock(self->mutex);
            boost::system::error_code ignored;
            if (self->descriptor) {
                self->descriptor->cancel(ignored);
                if (close) {
                    self->descriptor->close(ignored);
                } else {
                    self->descriptor->release();
                }
                self->descriptor.reset();
            } else if (close) {
                ::close(self->fd);
            }
        });
    }

    void deliver(bool input) {
        // The lock is taken for each event and dropped before the delegate is called, so the
        // delegate may read, write or close. close() clears the queue, which ends the loop; an
        // event added during a call is delivered in the same pass.
        for (;;) {
            std::shared_ptr<StreamDelegate> delegate;
            std::shared_ptr<SocketStream> owner;
            StreamEventCode event;
            {
                std::lock_guard lock(mutex);
                Side& s = side(input);
                if (s.events.empty()) return;
                event = s.events.front();
                s.events.pop_front();
                delegate = s.delegate.lock();
                owner = s.owner.lock();
            }
            // The strong owner pointer keeps the stream alive through the call, even if the
            // delegate drops its last reference. With either one gone the event is discarded.
            if (delegate && owner) delegate->streamHandleEvent(*owner, event);
        }
    }
};

}  // namespace detail

SocketStream::SocketStream(std::shared_ptr<detail::SocketStreamCore> core, bool input)
    : core_(std::move(core)), input_(input) {}

SocketStream::~SocketStream() {
    close();
}

void SocketStream::setDelegate(std::weak_ptr<StreamDelegate> delegate) {
    std::lock_guard lock(core_->mutex);
    core_->side(input_).delegate = std::move(delegate);
}

std::shared_ptr<StreamDelegate> SocketStream::delegate() const {
    std::lock_guard lock(core_->mutex);
    return core_->side(input_).delegate.lock();
}

void SocketStream::scheduleInRunLoop(RunLoop& loop, const std::string& mode) {
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(core_->mutex);
        auto& s = core_->side(input_);
        if (s.status == StreamStatus::Closed) return;
        // One source per side serves every loop and mode it is scheduled in. Its handler holds the
        // core weakly, because the core owns the source.
        if (!s.source) {
            std::weak_ptr<detail::SocketStreamCore> weakCore = core_;
            const bool input = input_;
            s.source = RunLoopSource::create([weakCore, input] {
                if (auto core = weakCore.lock()) core->deliver(input);
            });
        }
        source = s.source;
        // Events told before the source existed had nothing to signal, as when open() comes before
        // scheduling.
        if (!s.events.empty()) source->signal();
    }
    loop.addSource(source, mode);
}

void SocketStream::removeFromRunLoop(RunLoop& loop, const std::string& mode) {
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(core_->mutex);
        source = core_->side(input_).source;
    }
    // The side keeps its source, so events go on queueing and the stream can be scheduled again.
    if (source) loop.removeSource(source, mode);
}

void SocketStream::open() {
    {
        std::lock_guard lock(core_->mutex);
        auto& s = core_->side(input_);
        if (s.status != StreamStatus::NotOpen) return;
        s.status = StreamStatus::Open;
        core_->tellLocked(s, StreamEventCode::OpenCompleted);
        // Room is reported straight after the open, without asking the kernel; a full socket shows
        // up in the first write, which then returns 0.
        if (!input_ && core_->spaceKnown) core_->tellLocked(s, StreamEventCode::HasSpaceAvailable);
    }
    // Starts the first wait for bytes; later ones come from read().
    if (input_) core_->armRead();
}

void SocketStream::close() {
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(core_->mutex);
        auto& s = core_->side(input_);
        if (s.status == StreamStatus::Closed) return;
        s.status = StreamStatus::Closed;
        // Events not yet delivered are lost. With the status already Closed, tellLocked() adds no
        // new ones.
        s.events.clear();
        source = std::move(s.source);
        // Closing one half does not shut down its direction of the connection; the socket is
        // touched only when the second half closes.
        if (core_->in.status == StreamStatus::Closed && core_->out.status == StreamStatus::Closed)
            core_->releaseLocked();
    }
    if (source) source->invalidate();
}

StreamStatus SocketStream::streamStatus() const {
    std::lock_guard lock(core_->mutex);
    return core_->side(input_).status;
}

ErrorPtr SocketStream::streamError() const {
    std::lock_guard lock(core_->mutex);
    return core_->side(input_).error;
}

bool SocketStream::shouldCloseNativeSocket() const {
    std::lock_guard lock(core_->mutex);
    return core_->shouldClose;
}

void SocketStream::setShouldCloseNativeSocket(bool close) {
    std::lock_guard lock(core_->mutex);
    // Shared by both halves, whichever one sets it, and it must be set before the second of them
    // closes. Left false, the descriptor stays open and remains the caller's.
    core_->shouldClose = close;
}

long SocketInputStream::read(std::uint8_t* buffer, std::size_t maxLength) {
    bool rearm = false;
    long n = 0;
    {
        std::lock_guard lock(core_->mutex);
        auto& s = core_->in;
        if (s.status == StreamStatus::Error || s.status == StreamStatus::NotOpen || s.status == StreamStatus::Closed)
            return -1;
        const std::size_t waiting = core_->inBuffer.size() - core_->inPos;
        // Zero means either nothing has arrived yet or the peer has finished; the status, AtEnd in
        // the second case, tells them apart.
        if (waiting == 0) return 0;
        const std::size_t count = std::min(waiting, maxLength);
        std::memcpy(buffer, core_->inBuffer.data() + core_->inPos, count);
        core_->inPos += count;
        if (core_->inPos == core_->inBuffer.size()) {
            core_->inBuffer.clear();
            core_->inPos = 0;
            // With a full 64 KiB block and reads of 16 KiB, the first three reads leave 48, 32 and
            // 16 KiB and queue another event each; the fourth empties the block and comes here to
            // ask for the next one.
            rearm = true;
        } else if (std::find(s.events.begin(), s.events.end(), StreamEventCode::HasBytesAvailable) == s.events.end()) {
            // Bytes are left: they are told again, as a reader that takes a part expects.
            core_->tellLocked(s, StreamEventCode::HasBytesAvailable);
        }
        n = static_cast<long>(count);
    }
    if (rearm) core_->armRead();
    return n;
}

// Consumes nothing. The pointer stays good after the lock is released because the block is
// replaced only once read() has taken all of it, so finish with the pointer before that read.
bool SocketInputStream::getBuffer(const std::uint8_t** buffer, std::size_t* length) {
    std::lock_guard lock(core_->mutex);
    if (core_->inPos >= core_->inBuffer.size()) return false;
    *buffer = core_->inBuffer.data() + core_->inPos;
    *length = core_->inBuffer.size() - core_->inPos;
    return true;
}

bool SocketInputStream::hasBytesAvailable() const {
    std::lock_guard lock(core_->mutex);
    return core_->inPos < core_->inBuffer.size();
}

namespace {

// What a send of `length` bytes that returned `n` (`error` when below 0) gives
// the writer: a real failure fails the stream; a full socket is 0 bytes; a short
// send asks for the next writable event.
long settleSendLocked(detail::SocketStreamCore& core, ssize_t n, int error, std::size_t length, bool& arm) {
    // For a length of 1000: n of 1000 returns 1000 and leaves spaceKnown as it was; n of 400
    // returns 400 and asks for a wait; EAGAIN returns 0 and asks too. The caller passes the
    // request to armWrite() after unlocking.
    if (n < 0) {
        if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR) {
            core.failLocked(core.out, error);
            return -1;
        }
        n = 0;
    }
    if (static_cast<std::size_t>(n) < length) {
        core.spaceKnown = false;
        arm = true;
    }
    return static_cast<long>(n);
}

}  // namespace

long SocketOutputStream::write(const std::uint8_t* buffer, std::size_t length) {
    bool arm = false;
    long result;
    {
        std::lock_guard lock(core_->mutex);
        auto& s = core_->out;
        if (!detail::SocketStreamCore::isOpen(s)) return -1;
        if (length == 0) return 0;
        // MSG_DONTWAIT keeps a full socket from blocking the caller's thread, and MSG_NOSIGNAL
        // turns a vanished peer into EPIPE instead of SIGPIPE.
        const ssize_t n = ::send(core_->fd, buffer, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        result = settleSendLocked(*core_, n, n < 0 ? errno : 0, length, arm);
    }
    if (arm) core_->armWrite();
    return result;
}

namespace {

// splice and sendfile wait on a blocking socket: they take what fits now
// only on a non-blocking one (the flags are given back with the descriptor).
bool socketNonBlockingLocked(detail::SocketStreamCore& core) {
    // Already switched by an earlier call. The mode belongs to the open socket, so duplicates of
    // the descriptor see the change too.
    if (core.restoreFlags >= 0) return true;
    const int flags = ::fcntl(core.fd, F_GETFL);
    if (flags < 0 || (!(flags & O_NONBLOCK) && ::fcntl(core.fd, F_SETFL, flags | O_NONBLOCK) < 0)) {
        core.failLocked(core.out, errno);
        return false;
    }
    // Holds the flags as they were before the change, for releaseLocked() to put back.
    core.restoreFlags = flags;
    return true;
}

// One kernel-side send (splice, sendfile) settled as `write` settles its
// send: on the socket made non-blocking, with SIGPIPE held back, since neither
// call takes MSG_NOSIGNAL. `send(socket)` answers the kernel's count, errno set.
// A file the kernel cannot send from (a file system without it) answers -2,
// the stream untouched: the caller writes its bytes.
template <class Send>
long sendThroughKernel(detail::SocketStreamCore& core, std::size_t length, bool fileSend, Send send) {
    bool arm = false;
    long result;
    {
        std::lock_guard lock(core.mutex);
        if (!detail::SocketStreamCore::isOpen(core.out)) return -1;
        if (length == 0) return 0;
        if (!socketNonBlockingLocked(core)) return -1;
        ssize_t n;
        int error = 0;
        {
            detail::QuietPipe quiet;
            do {
                n = send(core.fd);
            } while (n < 0 && errno == EINTR);
            // Saved before the guard is destroyed, as its clean-up could overwrite errno.
            if (n < 0) error = errno;
        }
        // Checked before settling, which would otherwise put the stream in the Error state. A pipe
        // send with the same codes does fail the stream.
        if (fileSend && n < 0 && (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)) return -2;
        result = settleSendLocked(core, n, error, length, arm);
    }
    if (arm) core.armWrite();
    return result;
}

}  // namespace

long SocketOutputStream::writeFromPipe(int pipe, std::size_t length) {
    return sendThroughKernel(*core_, length, false, [&](int socket) {
        // SPLICE_F_NONBLOCK makes an empty pipe answer EAGAIN as well, so a result of 0 can mean
        // no input as well as no room.
        return ::splice(pipe, nullptr, socket, nullptr, length, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    });
}

long SocketOutputStream::writeFromFile(int file, std::uint64_t offset, std::size_t length) {
    // sendfile reads from this offset and advances it, leaving the file descriptor's own position
    // alone.
    off_t at = static_cast<off_t>(offset);
    return sendThroughKernel(*core_, length, true, [&](int socket) { return ::sendfile(socket, file, &at, length); });
}

// False means `ready` will not be called. After true it runs on the I/O thread, unless the stream
// fails or closes while waiting for room.
bool SocketOutputStream::whenSpaceOnIOThread(std::function<void()> ready) {
    bool roomNow;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->released || !detail::SocketStreamCore::isOpen(core_->out)) return false;
        roomNow = core_->spaceKnown;
        // There is one slot: a second call before room appears replaces the first waiter.
        if (!roomNow) core_->ioSpace = std::move(ready);
    }
    if (roomNow) {
        detail::Transport::shared().post(std::move(ready));
    } else {
        // If room appeared since the unlock, writableOnIO() has already taken the waiter and the
        // posted task finds nothing to do.
        core_->armWrite();
    }
    return true;
}

bool SocketOutputStream::hasSpaceAvailable() const {
    std::lock_guard lock(core_->mutex);
    return detail::SocketStreamCore::isOpen(core_->out) && core_->spaceKnown;
}

SocketStreamPair streamPairWithSocket(NativeSocket handle) {
    struct stat info {};
    // On refusal the pair is empty and the handle is left as it was, still the caller's.
    if (handle < 0 || ::fstat(handle, &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
    auto core = std::make_shared<detail::SocketStreamCore>();
    core->fd = handle;
    SocketStreamPair pair;
    pair.input.reset(new SocketInputStream(core));
    pair.output.reset(new SocketOutputStream(core));
    // Without the owners deliver() would discard every event. They are set here because the core
    // exists before the streams do.
    core->in.owner = pair.input;
    core->out.owner = pair.output;
    return pair;
}

}  // namespace pf
