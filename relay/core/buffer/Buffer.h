#pragma once

#include <cstddef>
#include <cstdint>

namespace Kesp {

/// A 128-bit value as two unsigned 64-bit halves, high half first.
struct uint128_t {
    uint64_t high = 0;
    uint64_t low = 0;
    bool operator==(const uint128_t&) const = default;
};

/// Big-endian accessors over caller memory. The caller keeps every access
/// inside the length (offset + width <= length); the accessors do not check.
class Buffer {
public:
    Buffer(uint8_t* data, size_t length) : data_(data), length_(length) {}

    uint8_t* data() const { return data_; }
    size_t length() const { return length_; }

    uint8_t read8(size_t offset) const { return data_[offset]; }
    uint16_t read16(size_t offset) const { return static_cast<uint16_t>(data_[offset] << 8 | data_[offset + 1]); }
    uint32_t read32(size_t offset) const { return static_cast<uint32_t>(read16(offset)) << 16 | read16(offset + 2); }
    uint64_t read64(size_t offset) const { return static_cast<uint64_t>(read32(offset)) << 32 | read32(offset + 4); }

    void write8(size_t offset, uint8_t value) { data_[offset] = value; }
    void write16(size_t offset, uint16_t value) {
        data_[offset] = static_cast<uint8_t>(value >> 8);
        data_[offset + 1] = static_cast<uint8_t>(value);
    }
    void write32(size_t offset, uint32_t value) {
        write16(offset, static_cast<uint16_t>(value >> 16));
        write16(offset + 2, static_cast<uint16_t>(value));
    }
    void write64(size_t offset, uint64_t value) {
        write32(offset, static_cast<uint32_t>(value >> 32));
        write32(offset + 4, static_cast<uint32_t>(value));
    }
    void write128(size_t offset, const uint128_t& value) {
        write64(offset, value.high);
        write64(offset + 8, value.low);
    }

private:
    uint8_t* data_;
    size_t length_;
};

}  // namespace Kesp
