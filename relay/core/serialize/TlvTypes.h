#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relay/core/buffer/Buffer.h"

namespace Kesp {

class tqByteBuffer;
class tqDynaByteBuffer;

/// A TLV tag from its four ASCII letters, read as a big-endian number: tqTag("LIST") == 0x4C495354.
consteval uint32_t tqTag(const char (&letters)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(letters[2])) << 8 | static_cast<uint8_t>(letters[3]);
}

/// Longest value a TLV length can describe (3 base-128 bytes).
inline constexpr uint32_t kTlvMaxValueLength = 2097151;

/// Most items a byte-buffer list value may hold: each item costs an object
/// beyond its bytes, so the count, not only the value's length, is bounded.
inline constexpr uint32_t kTlvMaxBufferListItems = 65536;

/// Type codes of a read table entry; even and odd codes of one width read alike.
enum TqParamType : uint32_t {
    TQ_TYPE_INT8 = 2,
    TQ_TYPE_UINT8 = 3,
    TQ_TYPE_INT16 = 4,
    TQ_TYPE_UINT16 = 5,
    TQ_TYPE_INT32 = 6,
    TQ_TYPE_UINT32 = 7,
    TQ_TYPE_INT64 = 8,
    TQ_TYPE_UINT64 = 9,
    TQ_TYPE_UINT128 = 11,
    TQ_TYPE_BYTES = 16,       // copied into caller memory of the capacity in `size`
    TQ_TYPE_POINTER = 17,     // pointer into the input, length in `size`
    TQ_TYPE_CHUNKS = 18,      // may repeat; one TQ_CHUNK per occurrence
    TQ_TYPE_STRING = 32,      // std::string
    TQ_TYPE_BYTEBUFFER = 33,  // tqByteBuffer
    TQ_TYPE_BUFFERLIST = 34,  // std::vector<tqDynaByteBuffer>
};

/// One element of a TLV sequence: its tag and its value inside the input.
struct TQ_CHUNK {
    uint32_t tag = 0;
    const uint8_t* value = nullptr;
    uint32_t length = 0;
};

/// One entry of a read table. A table ends at its last entry, or at the first
/// entry whose tag is 0 or whose destination is null. The factories pair each
/// type code with its destination's C++ type.
struct TQ_PARAM_DESC {
    uint32_t tag = 0;
    uint32_t type = 0;
    void* destination = nullptr;
    bool found = false;
    uint32_t* size = nullptr;

    static TQ_PARAM_DESC u8(uint32_t tag, uint8_t* d) { return {tag, TQ_TYPE_UINT8, d, false, nullptr}; }
    static TQ_PARAM_DESC u16(uint32_t tag, uint16_t* d) { return {tag, TQ_TYPE_UINT16, d, false, nullptr}; }
    static TQ_PARAM_DESC u32(uint32_t tag, uint32_t* d) { return {tag, TQ_TYPE_UINT32, d, false, nullptr}; }
    static TQ_PARAM_DESC u64(uint32_t tag, uint64_t* d) { return {tag, TQ_TYPE_UINT64, d, false, nullptr}; }
    static TQ_PARAM_DESC u128(uint32_t tag, uint128_t* d) { return {tag, TQ_TYPE_UINT128, d, false, nullptr}; }
    /// `size` holds the capacity of `d` on entry and the bytes copied afterwards.
    static TQ_PARAM_DESC bytes(uint32_t tag, uint8_t* d, uint32_t* size) {
        return {tag, TQ_TYPE_BYTES, d, false, size};
    }
    static TQ_PARAM_DESC pointer(uint32_t tag, const uint8_t** d, uint32_t* size) {
        return {tag, TQ_TYPE_POINTER, d, false, size};
    }
    static TQ_PARAM_DESC chunks(uint32_t tag, std::vector<TQ_CHUNK>* d) {
        return {tag, TQ_TYPE_CHUNKS, d, false, nullptr};
    }
    static TQ_PARAM_DESC string(uint32_t tag, std::string* d) { return {tag, TQ_TYPE_STRING, d, false, nullptr}; }
    static TQ_PARAM_DESC byteBuffer(uint32_t tag, tqByteBuffer* d) {
        return {tag, TQ_TYPE_BYTEBUFFER, d, false, nullptr};
    }
    static TQ_PARAM_DESC bufferList(uint32_t tag, std::vector<tqDynaByteBuffer>* d) {
        return {tag, TQ_TYPE_BUFFERLIST, d, false, nullptr};
    }
};

}  // namespace Kesp
