#include "relay/connect/p2p/ByteBuffer.h"

#include <cstring>

namespace Kesp {
namespace talk_base {

ByteBuffer::ByteBuffer() {
    bytes_.reserve(kDefaultCapacity);
}

ByteBuffer::ByteBuffer(const void* bytes, size_t length)
    : bytes_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length) {}

bool ByteBuffer::ReadBytes(void* out, size_t length) {
    if (length > Length()) return false;
    if (length > 0) std::memcpy(out, Data(), length);
    start_ += length;
    return true;
}

bool ByteBuffer::ReadUInt8(uint8_t* value) {
    return ReadBytes(value, 1);
}

bool ByteBuffer::ReadUInt16(uint16_t* value) {
    uint8_t b[2];
    if (!ReadBytes(b, sizeof b)) return false;
    *value = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool ByteBuffer::ReadUInt32(uint32_t* value) {
    uint8_t b[4];
    if (!ReadBytes(b, sizeof b)) return false;
    *value = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
             (static_cast<uint32_t>(b[2]) << 8) | b[3];
    return true;
}

bool ByteBuffer::Consume(size_t length) {
    if (length > Length()) return false;
    start_ += length;
    return true;
}

void ByteBuffer::reserveFor(size_t more) {
    // Grows by half when full, as a stream of small writes expects.
    if (bytes_.size() + more > bytes_.capacity()) {
        size_t next = bytes_.capacity() + bytes_.capacity() / 2;
        if (next < bytes_.size() + more) next = bytes_.size() + more;
        bytes_.reserve(next);
    }
}

void ByteBuffer::WriteBytes(const void* bytes, size_t length) {
    reserveFor(length);
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    bytes_.insert(bytes_.end(), p, p + length);
}

void ByteBuffer::WriteUInt8(uint8_t value) {
    WriteBytes(&value, 1);
}

void ByteBuffer::WriteUInt16(uint16_t value) {
    const uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    WriteBytes(b, sizeof b);
}

void ByteBuffer::WriteUInt32(uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    WriteBytes(b, sizeof b);
}

}  // namespace talk_base
}  // namespace Kesp
