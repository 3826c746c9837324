#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesp {
namespace talk_base {

/// Big-endian reader and writer over a byte array with a read position.
/// Reads past the end fail and leave the position where it was.
class ByteBuffer {
public:
    static constexpr size_t kDefaultCapacity = 4096;

    ByteBuffer();
    /// A copy of the bytes, to read.
    ByteBuffer(const void* bytes, size_t length);

    const uint8_t* Data() const { return bytes_.data() + start_; }
    /// Bytes left to read.
    size_t Length() const { return bytes_.size() - start_; }

    bool ReadUInt8(uint8_t* value);
    bool ReadUInt16(uint16_t* value);
    bool ReadUInt32(uint32_t* value);
    bool ReadBytes(void* out, size_t length);
    bool Consume(size_t length);

    void WriteUInt8(uint8_t value);
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteBytes(const void* bytes, size_t length);

private:
    void reserveFor(size_t more);

    std::vector<uint8_t> bytes_;
    size_t start_ = 0;
};

}  // namespace talk_base
}  // namespace Kesp
