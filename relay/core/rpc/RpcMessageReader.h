#pragma once

#include <msgpack.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace msgpack {
namespace myrpc {

/// The session's stream decoder: bytes from the peer go straight into its
/// buffer, and whole messages come out with the zone that holds them. The
/// peer cannot make it hold more than kMaxBufferedBytes or decode past the
/// limits below; either is a protocol error after which it reads no more.
class RpcMessageReader {
public:
    static constexpr std::size_t kInitialBufferBytes = 65536;
    static constexpr std::size_t kReadChunkBytes = 32768;
    /// Bytes of one unfinished message the reader keeps at most.
    static constexpr std::size_t kMaxBufferedBytes = 16 * 1024 * 1024;
    // An array or map header makes room for all its elements at once (16
    // bytes each), so these bound what a few header bytes can allocate.
    static constexpr std::size_t kMaxContainerElements = 16384;
    static constexpr std::size_t kMaxDepth = 32;

    enum class Status { Message, NeedMore, ProtocolError };

    RpcMessageReader();

    /// Room for the next read, at least kReadChunkBytes; false (a protocol
    /// error) when growing would pass kMaxBufferedBytes.
    bool reserve();
    char* buffer() { return unpacker_.buffer(); }
    std::size_t capacity() const { return unpacker_.buffer_capacity(); }
    /// `bytes` were read into buffer().
    void consumed(std::size_t bytes) {
        unpacker_.buffer_consumed(bytes);
        pending_ += bytes;
    }
    /// The next whole message and its zone, when there is one.
    Status next(msgpack::object& message, std::shared_ptr<msgpack::zone>& zone);
    /// Why the last ProtocolError happened.
    const std::string& error() const { return error_; }
    /// Bytes of the message not yet complete.
    std::size_t buffered() const { return pending_; }

private:
    msgpack::unpacker unpacker_;
    std::string error_;
    bool failed_ = false;
    // Bytes since the last whole message. The decoder's own count leaves out
    // what it has parsed already, and raw bytes stay in its buffers.
    std::size_t pending_ = 0;
};

}  // namespace myrpc
}  // namespace msgpack
