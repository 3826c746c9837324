#pragma once

#include <cstdint>

namespace Kesp {

/// A block of bytes with a capacity (bytes available) and a size (bytes in use).
class tqByteBuffer {
public:
    /// Makes at least `capacity` bytes available; false when the buffer cannot.
    virtual bool setCapacity(int capacity) = 0;
    /// Sets the bytes in use; false when the buffer cannot hold that many.
    virtual bool setSize(int size) = 0;
    virtual int size() const { return size_; }
    virtual uint8_t* getPointer() const { return data_; }
    virtual ~tqByteBuffer() = default;

    int capacity() const { return capacity_; }

protected:
    tqByteBuffer() = default;
    tqByteBuffer(const tqByteBuffer&) = default;
    tqByteBuffer& operator=(const tqByteBuffer&) = default;

    uint8_t* data_ = nullptr;
    int capacity_ = 0;
    int size_ = 0;
};

}  // namespace Kesp
