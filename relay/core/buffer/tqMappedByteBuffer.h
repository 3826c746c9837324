#pragma once

#include "relay/core/buffer/tqByteBuffer.h"

namespace Kesp {

/// A byte buffer over memory it does not own; it never grows.
class tqMappedByteBuffer : public tqByteBuffer {
public:
    tqMappedByteBuffer(uint8_t* pointer, int capacity);
    ~tqMappedByteBuffer() override = default;

    /// True (nothing changes) only for values within the mapped capacity.
    bool setCapacity(int capacity) override;
    /// Sets the size when it is within the mapped capacity; false otherwise.
    bool setSize(int size) override;
};

}  // namespace Kesp
