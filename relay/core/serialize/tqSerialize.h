#pragma once

#include <cstdint>
#include <string>

#include "relay/core/serialize/TlvTypes.h"

namespace Kesp {

class tqByteBuffer;

/// Writes TLV elements into caller memory, never allocating. The first failed
/// write makes the writer invalid for good; callers check isValid()/used() once
/// at the end.
class tqSerialize {
public:
    tqSerialize(uint8_t* buffer, uint32_t capacity);
    virtual ~tqSerialize() = default;

    bool writeAsUint8_t(uint32_t tag, uint8_t value);
    bool writeAsUint16_t(uint32_t tag, uint16_t value);
    bool writeAsUint32_t(uint32_t tag, uint32_t value);
    bool writeAsInt64_t(uint32_t tag, int64_t value);
    bool writeAsString(uint32_t tag, const std::string& value);
    /// False without invalidating the writer when the buffer has no memory.
    bool writeAsByteBuffer(uint32_t tag, const tqByteBuffer& value);
    bool rawWrite(uint32_t tag, const void* bytes, int32_t length);
    /// A list element whose content is one element per item (tag `itemTag`, the
    /// item's written bytes as value); `items` ends with null. True once the
    /// header fitted: check isValid() afterwards.
    bool writeAsListOfItems(uint32_t tag, uint32_t itemTag, tqSerialize* const* items);

    bool isValid() const { return valid_; }
    /// Bytes written, or -1 when the writer is invalid.
    int used() const { return valid_ ? static_cast<int>(cursor_ - start_) : -1; }
    const uint8_t* start() const { return start_; }

private:
    void fail(uint32_t tag);

    uint8_t* start_;
    uint8_t* end_;
    uint8_t* cursor_;
    bool valid_ = true;
};

}  // namespace Kesp
