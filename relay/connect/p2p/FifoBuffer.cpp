#include "relay/connect/p2p/FifoBuffer.h"

#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"

#include <algorithm>
#include <cstring>

namespace Kesp {
namespace talk_base {

FifoBuffer::FifoBuffer(size_t capacity) : buffer_(capacity) {}

void FifoBuffer::copyOut(size_t from, uint8_t* out, size_t length) const {
    const size_t size = buffer_.size();
    const size_t start = (readPosition_ + from) % size;
    const size_t first = std::min(length, size - start);
    std::memcpy(out, buffer_.data() + start, first);
    if (first < length) std::memcpy(out + first, buffer_.data(), length - first);
}

void FifoBuffer::copyIn(size_t at, const uint8_t* in, size_t length) {
    const size_t size = buffer_.size();
    const size_t start = (readPosition_ + at) % size;
    const size_t first = std::min(length, size - start);
    std::memcpy(buffer_.data() + start, in, first);
    if (first < length) std::memcpy(buffer_.data(), in + first, length - first);
}

StreamResult FifoBuffer::ReadOffset(void* buffer, size_t length, size_t offset, size_t* read) {
    MutexLocker lock(mutex_);
    if (offset >= dataLength_) {
        if (read != nullptr) *read = 0;
        return open_ ? SR_BLOCK : SR_EOS;
    }
    const size_t n = std::min(length, dataLength_ - offset);
    if (n > 0) copyOut(offset, static_cast<uint8_t*>(buffer), n);
    if (read != nullptr) *read = n;
    return SR_SUCCESS;
}

StreamResult FifoBuffer::Read(void* buffer, size_t length, size_t* read) {
    MutexLocker lock(mutex_);
    size_t n = 0;
    const StreamResult r = ReadOffset(buffer, length, 0, &n);
    if (r == SR_SUCCESS) {
        readPosition_ = (readPosition_ + n) % buffer_.size();
        dataLength_ -= n;
    }
    if (read != nullptr) *read = n;
    return r;
}

StreamResult FifoBuffer::WriteOffset(const void* data, size_t length, size_t offset, size_t* written) {
    MutexLocker lock(mutex_);
    if (!open_) return SR_EOS;
    const size_t room = buffer_.size() - dataLength_;
    if (offset >= room) {
        if (written != nullptr) *written = 0;
        return SR_BLOCK;
    }
    const size_t n = std::min(length, room - offset);
    if (n > 0) copyIn(dataLength_ + offset, static_cast<const uint8_t*>(data), n);
    if (written != nullptr) *written = n;
    return SR_SUCCESS;
}

StreamResult FifoBuffer::Write(const void* data, size_t length, size_t* written) {
    MutexLocker lock(mutex_);
    size_t n = 0;
    const StreamResult r = WriteOffset(data, length, 0, &n);
    if (r == SR_SUCCESS) dataLength_ += n;
    if (written != nullptr) *written = n;
    return r;
}

bool FifoBuffer::ConsumeWriteBuffer(size_t length) {
    MutexLocker lock(mutex_);
    if (length > buffer_.size() - dataLength_) return false;
    dataLength_ += length;
    return true;
}

bool FifoBuffer::ConsumeReadData(size_t length) {
    MutexLocker lock(mutex_);
    if (length > dataLength_) return false;
    if (buffer_.empty()) return length == 0;
    readPosition_ = (readPosition_ + length) % buffer_.size();
    dataLength_ -= length;
    return true;
}

bool FifoBuffer::SetCapacity(size_t capacity) {
    MutexLocker lock(mutex_);
    if (capacity < dataLength_) return false;
    if (capacity == buffer_.size()) return true;
    std::vector<uint8_t> next(capacity);
    if (dataLength_ > 0) copyOut(0, next.data(), dataLength_);
    buffer_.swap(next);
    readPosition_ = 0;
    return true;
}

size_t FifoBuffer::GetBuffered() const {
    MutexLocker lock(mutex_);
    return dataLength_;
}

size_t FifoBuffer::GetWriteRemaining() const {
    MutexLocker lock(mutex_);
    return buffer_.size() - dataLength_;
}

size_t FifoBuffer::capacity() const {
    MutexLocker lock(mutex_);
    return buffer_.size();
}

void FifoBuffer::Close() {
    MutexLocker lock(mutex_);
    open_ = false;
}

}  // namespace talk_base
}  // namespace Kesp
