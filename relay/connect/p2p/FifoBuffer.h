#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesp {
namespace talk_base {

/// Results of the buffer operations.
enum StreamResult { SR_ERROR = 0, SR_SUCCESS = 1, SR_BLOCK = 2, SR_EOS = 3 };

/// A ring buffer of fixed capacity, safe to use from several threads. The
/// pseudo-TCP keeps each byte once here and reads it at offsets to resend it.
class FifoBuffer {
public:
    explicit FifoBuffer(size_t capacity);

    /// Moves up to `length` of the oldest bytes out; SR_BLOCK when empty.
    StreamResult Read(void* buffer, size_t length, size_t* read);
    /// Appends up to `length` bytes; SR_BLOCK when full.
    StreamResult Write(const void* data, size_t length, size_t* written);
    /// Copies bytes starting `offset` past the oldest without consuming them.
    StreamResult ReadOffset(void* buffer, size_t length, size_t offset, size_t* read);
    /// Places bytes `offset` past the end of the buffered data without counting
    /// them (out-of-order data); SR_BLOCK when the offset lies beyond the room.
    StreamResult WriteOffset(const void* data, size_t length, size_t offset, size_t* written);
    /// Counts bytes already placed by WriteOffset at offset 0.
    bool ConsumeWriteBuffer(size_t length);
    /// Drops the oldest bytes.
    bool ConsumeReadData(size_t length);
    /// Refused below the buffered count; keeps the data in order.
    bool SetCapacity(size_t capacity);
    size_t GetBuffered() const;
    size_t GetWriteRemaining() const;
    size_t capacity() const;
    /// Later writes answer SR_EOS; reads drain what is left, then SR_EOS.
    void Close();

private:
    void copyOut(size_t from, uint8_t* out, size_t length) const;
    void copyIn(size_t at, const uint8_t* in, size_t length);

    mutable Mutex mutex_;
    std::vector<uint8_t> buffer_;
    size_t readPosition_ = 0;
    size_t dataLength_ = 0;
    bool open_ = true;
};

}  // namespace talk_base
}  // namespace Kesp
