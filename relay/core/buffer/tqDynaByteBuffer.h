#pragma once

#include <string>

#include "relay/core/buffer/tqByteBuffer.h"

namespace Kesp {

/// A byte buffer that owns heap memory and grows on demand.
class tqDynaByteBuffer : public tqByteBuffer {
public:
    static constexpr int kInitialCapacity = 256;

    tqDynaByteBuffer();
    /// A buffer holding a copy of `length` bytes, with room for exactly those.
    tqDynaByteBuffer(const void* bytes, int length);
    /// Capacity and size equal the source's size; a copy of an empty buffer has no memory.
    tqDynaByteBuffer(const tqDynaByteBuffer& other);
    tqDynaByteBuffer(tqDynaByteBuffer&& other) noexcept;
    tqDynaByteBuffer& operator=(const tqDynaByteBuffer& other);
    tqDynaByteBuffer& operator=(tqDynaByteBuffer&& other) noexcept;
    ~tqDynaByteBuffer() override;

    bool setCapacity(int capacity) override;
    bool setSize(int size) override;

    /// Replaces the content with a copy of `length` bytes.
    bool assign(const void* bytes, int length);
    /// The bytes in use as a string (tests and text fields).
    std::string toString() const;

    /// A buffer that holds a secret overwrites every block it lets go (on
    /// growth and at the end) and passes that on to its copies.
    void setSecret(bool secret) { secret_ = secret; }
    bool isSecret() const { return secret_; }
    /// Overwrites the whole block with zeros and sets the size to 0.
    void wipe();

protected:
    /// Gives back a block of `length` bytes (already wiped when secret).
    virtual void freeBlock(uint8_t* block, size_t length);

private:
    void swap(tqDynaByteBuffer& other) noexcept;
    void release();

    bool secret_ = false;
};

}  // namespace Kesp
