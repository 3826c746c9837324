#include "relay/core/buffer/tqDynaByteBuffer.h"

#include <cstring>
#include <new>
#include <utility>

namespace Kesp {

tqDynaByteBuffer::tqDynaByteBuffer() {
    // The block is always one byte larger than the capacity.
    data_ = new uint8_t[kInitialCapacity + 1];
    capacity_ = kInitialCapacity;
}

tqDynaByteBuffer::tqDynaByteBuffer(const void* bytes, int length) : tqByteBuffer() {
    if (length < 0 || (length > 0 && !bytes)) length = 0;
    data_ = new uint8_t[static_cast<size_t>(length) + 1];
    capacity_ = size_ = length;
    if (length > 0) memcpy(data_, bytes, length);
}

tqDynaByteBuffer::tqDynaByteBuffer(const tqDynaByteBuffer& other) : tqByteBuffer() {
    if (other.size_ > 0) {
        data_ = new uint8_t[other.size_ + 1];
        memcpy(data_, other.data_, other.size_);
        capacity_ = size_ = other.size_;
    }
}

tqDynaByteBuffer::tqDynaByteBuffer(tqDynaByteBuffer&& other) noexcept : tqByteBuffer() {
    swap(other);
}

tqDynaByteBuffer& tqDynaByteBuffer::operator=(const tqDynaByteBuffer& other) {
    if (this != &other) {
        tqDynaByteBuffer copy(other);
        swap(copy);
    }
    return *this;
}

tqDynaByteBuffer& tqDynaByteBuffer::operator=(tqDynaByteBuffer&& other) noexcept {
    if (this != &other) {
        tqDynaByteBuffer moved(std::move(other));
        swap(moved);
    }
    return *this;
}

tqDynaByteBuffer::~tqDynaByteBuffer() {
    delete[] data_;
}

void tqDynaByteBuffer::swap(tqDynaByteBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(size_, other.size_);
}

bool tqDynaByteBuffer::setCapacity(int capacity) {
    if (capacity <= capacity_) return true;
    if (capacity == INT32_MAX) return false;
    auto* block = new (std::nothrow) uint8_t[static_cast<size_t>(capacity) + 1];
    if (!block) return false;
    if (data_ && capacity_ > 0) memcpy(block, data_, capacity_);
    delete[] data_;
    data_ = block;
    capacity_ = capacity;
    return true;
}

bool tqDynaByteBuffer::setSize(int size) {
    if (size < 0) return false;
    if (size > capacity_ && (size == INT32_MAX || !setCapacity(size + 1))) return false;
    size_ = size;
    return true;
}

bool tqDynaByteBuffer::assign(const void* bytes, int length) {
    if (length < 0 || (length > 0 && !bytes)) return false;
    if (!setSize(length)) return false;
    if (length > 0) memcpy(data_, bytes, length);
    return true;
}

std::string tqDynaByteBuffer::toString() const {
    return size_ > 0 ? std::string(reinterpret_cast<const char*>(data_), size_) : std::string();
}

}  // namespace Kesp
