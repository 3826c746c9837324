#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/Error.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/Object.h"
#include "platform/net/Socket.h"

namespace pf {

class RunLoop;

namespace detail {
struct SocketStreamCore;
}

/// Events of a socket stream, with the platform's numbers.
enum class StreamEventCode : unsigned {
    None = 0,
    OpenCompleted = 1,
    HasBytesAvailable = 2,
    HasSpaceAvailable = 4,
    ErrorOccurred = 8,
    EndEncountered = 16,
};

class SocketStream;
struct SocketStreamPair;
SocketStreamPair streamPairWithSocket(NativeSocket handle);

/// Hears a socket stream's events on the run loop it is scheduled on.
class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual void streamHandleEvent(SocketStream& stream, StreamEventCode event) = 0;
};

/// One direction of a connected socket. The socket work runs on the
/// transport's I/O thread; events are told on the loops the stream is
/// scheduled on, in the order they happened. Nothing blocks: a read gives
/// what has arrived, a write takes what the socket takes now, and the next
/// has-bytes or has-space event says when to try again.
class SocketStream : public Object {
public:
    ~SocketStream() override;

    void setDelegate(std::weak_ptr<StreamDelegate> delegate);
    std::shared_ptr<StreamDelegate> delegate() const;
    void scheduleInRunLoop(RunLoop& loop, const std::string& mode);
    void removeFromRunLoop(RunLoop& loop, const std::string& mode);

    void open();
    /// Closes this direction; the socket is closed once both are closed and
    /// the should-close-native-socket property is set.
    void close();
    StreamStatus streamStatus() const;
    /// The error behind the Error status (POSIX domain); none otherwise.
    ErrorPtr streamError() const;

    bool shouldCloseNativeSocket() const;
    void setShouldCloseNativeSocket(bool close);

protected:
    SocketStream(std::shared_ptr<detail::SocketStreamCore> core, bool input);
    std::shared_ptr<detail::SocketStreamCore> core_;
    const bool input_;
};

class SocketInputStream : public SocketStream {
public:
    /// Up to `maxLength` bytes: the count; 0 when none has arrived yet or at
    /// the end (the status tells which); -1 after an error.
    long read(std::uint8_t* buffer, std::size_t maxLength);
    /// The bytes that have arrived and are not read yet, without copying:
    /// false when there are none. Consume them with read().
    bool getBuffer(const std::uint8_t** buffer, std::size_t* length);
    bool hasBytesAvailable() const;

private:
    friend SocketStreamPair streamPairWithSocket(NativeSocket handle);
    SocketInputStream(std::shared_ptr<detail::SocketStreamCore> core) : SocketStream(std::move(core), true) {}
};

class SocketOutputStream : public SocketStream {
public:
    /// Writes what the socket takes now: the count (maybe fewer than
    /// `length`, maybe 0, then a has-space event follows), -1 after an error.
    long write(const std::uint8_t* buffer, std::size_t length);
    /// Moves up to `length` bytes from the pipe `pipe` to the socket without
    /// copying them through user space; counted as write counts. The pipe's
    /// bytes must be there: it is not waited for.
    long writeFromPipe(int pipe, std::size_t length);
    /// Sends up to `length` bytes of the file `file` from `offset` without
    /// copying them through user space; counted as write counts, and -2
    /// (the stream untouched) when this file cannot be sent so: write its
    /// bytes instead.
    long writeFromFile(int file, std::uint64_t offset, std::size_t length);
    bool hasSpaceAvailable() const;
    /// For a writer on the transport's I/O thread: `ready` runs there once
    /// the socket takes bytes again after a write that took fewer than asked
    /// (at once, posted, when it has room now), besides the has-space event.
    /// One waiter at a time (a later one replaces it); false, and it never
    /// runs, once the stream is closed or failed.
    bool whenSpaceOnIOThread(std::function<void()> ready);

private:
    friend SocketStreamPair streamPairWithSocket(NativeSocket handle);
    SocketOutputStream(std::shared_ptr<detail::SocketStreamCore> core) : SocketStream(std::move(core), false) {}
};

struct SocketStreamPair {
    std::shared_ptr<SocketInputStream> input;
    std::shared_ptr<SocketOutputStream> output;
};

/// streamPairWithSocket: the two streams of a connected socket; none of
/// them for a handle that is not a socket. The socket stays open after both
/// are closed unless should-close-native-socket is set (on either stream:
/// the property is the pair's).

}  // namespace pf
