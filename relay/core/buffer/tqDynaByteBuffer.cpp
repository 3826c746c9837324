#include "relay/core/buffer/tqDynaByteBuffer.h"

#include <cstring>
#include <new>

#include <openssl/crypto.h>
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

tqDynaByteBuffer::tqDynaByteBuffer(const tqDynaByteBuffer& other) : tqByteBuffer(), secret_(other.secret_) {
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
        const bool secret = secret_;
        tqDynaByteBuffer copy(other);
        swap(copy);
        secret_ = secret_ || secret;
    }
    return *this;
}

tqDynaByteBuffer& tqDynaByteBuffer::operator=(tqDynaByteBuffer&& other) noexcept {
    if (this != &other) {
        const bool secret = secret_;
        tqDynaByteBuffer moved(std::move(other));
        swap(moved);
        secret_ = secret_ || secret;
    }
    return *this;
}

tqDynaByteBuffer::~tqDynaByteBuffer() {
    release();
}

void tqDynaByteBuffer::release() {
    if (!data_) return;
    const size_t length = static_cast<size_t>(capacity_) + 1;
    if (secret_) OPENSSL_cleanse(data_, length);
    uint8_t* block = data_;
    data_ = nullptr;
    freeBlock(block, length);
}

void tqDynaByteBuffer::freeBlock(uint8_t* block, size_t) {
    delete[] block;
}

void tqDynaByteBuffer::wipe() {
    if (data_) OPENSSL_cleanse(data_, static_cast<size_t>(capacity_) + 1);
    size_ = 0;
}

void tqDynaByteBuffer::swap(tqDynaByteBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(size_, other.size_);
    std::swap(secret_, other.secret_);
}

bool tqDynaByteBuffer::setCapacity(int capacity) {
    if (capacity <= capacity_) return true;
    if (capacity == INT32_MAX) return false;
    auto* block = new (std::nothrow) uint8_t[static_cast<size_t>(capacity) + 1];
    if (!block) return false;
    if (data_ && capacity_ > 0) memcpy(block, data_, capacity_);
    release();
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
