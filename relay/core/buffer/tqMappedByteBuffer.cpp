#include "relay/core/buffer/tqMappedByteBuffer.h"

namespace Kesp {

tqMappedByteBuffer::tqMappedByteBuffer(uint8_t* pointer, int capacity) {
    data_ = pointer;
    capacity_ = capacity < 0 ? 0 : capacity;
}

bool tqMappedByteBuffer::setCapacity(int capacity) {
    return capacity >= 0 && capacity <= capacity_;
}

bool tqMappedByteBuffer::setSize(int size) {
    if (size < 0 || size > capacity_) return false;
    size_ = size;
    return true;
}

}  // namespace Kesp
