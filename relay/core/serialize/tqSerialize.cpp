#include "relay/core/serialize/tqSerialize.h"

#include <cstring>

#include "relay/core/buffer/Buffer.h"
#include "relay/core/buffer/tqByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kSerializeTlvTag = "TLV";
constexpr size_t kSerializeTagBytes = 4;
constexpr size_t kListHeaderBytes = 7;  // tag + fixed 3-byte length

size_t lengthBytes(uint32_t length) {
    return length < 128 ? 1 : length < 16384 ? 2 : 3;
}

}  // namespace

tqSerialize::tqSerialize(uint8_t* buffer, uint32_t capacity)
    : start_(buffer), end_(buffer ? buffer + capacity : buffer), cursor_(buffer) {}

void tqSerialize::fail(uint32_t tag) {
    Logger::Warning(kSerializeTlvTag, "Trying to exceed buffer for tag=%x\n", tag);
    valid_ = false;
}

bool tqSerialize::rawWrite(uint32_t tag, const void* bytes, int32_t length) {
    if (!valid_) return false;
    if (length < 0 || (length > 0 && !bytes)) {
        valid_ = false;
        return false;
    }
    const auto n = static_cast<uint32_t>(length);
    if (n > kTlvMaxValueLength) {
        Logger::Warning(kSerializeTlvTag, "Size does not fit on 3 bytes\n");
        valid_ = false;
        return false;
    }
    const size_t k = lengthBytes(n);
    if (static_cast<size_t>(end_ - cursor_) < kSerializeTagBytes + k + n) {
        fail(tag);
        return false;
    }
    Buffer out(cursor_, kSerializeTagBytes + k + n);
    out.write32(0, tag);
    for (size_t i = 0; i < k; ++i) {
        const auto group = static_cast<uint8_t>((n >> (7 * (k - 1 - i))) & 0x7F);
        out.write8(kSerializeTagBytes + i, i + 1 < k ? static_cast<uint8_t>(0x80 | group) : group);
    }
    if (n > 0) memcpy(cursor_ + kSerializeTagBytes + k, bytes, n);
    cursor_ += kSerializeTagBytes + k + n;
    return true;
}

bool tqSerialize::writeAsUint8_t(uint32_t tag, uint8_t value) {
    return rawWrite(tag, &value, 1);
}

bool tqSerialize::writeAsUint16_t(uint32_t tag, uint16_t value) {
    uint8_t bytes[2];
    Buffer(bytes, sizeof bytes).write16(0, value);
    return rawWrite(tag, bytes, sizeof bytes);
}

bool tqSerialize::writeAsUint32_t(uint32_t tag, uint32_t value) {
    uint8_t bytes[4];
    Buffer(bytes, sizeof bytes).write32(0, value);
    return rawWrite(tag, bytes, sizeof bytes);
}

bool tqSerialize::writeAsInt64_t(uint32_t tag, int64_t value) {
    uint8_t bytes[8];
    Buffer(bytes, sizeof bytes).write64(0, static_cast<uint64_t>(value));
    return rawWrite(tag, bytes, sizeof bytes);
}

bool tqSerialize::writeAsString(uint32_t tag, const std::string& value) {
    if (value.size() > kTlvMaxValueLength)
        return rawWrite(tag, value.data(), static_cast<int32_t>(kTlvMaxValueLength + 1));
    return rawWrite(tag, value.data(), static_cast<int32_t>(value.size()));
}

bool tqSerialize::writeAsByteBuffer(uint32_t tag, const tqByteBuffer& value) {
    if (!valid_ || !value.getPointer()) return false;
    return rawWrite(tag, value.getPointer(), value.size());
}

bool tqSerialize::writeAsListOfItems(uint32_t tag, uint32_t itemTag, tqSerialize* const* items) {
    if (!valid_) return false;
    if (static_cast<size_t>(end_ - cursor_) < kListHeaderBytes) {
        fail(tag);
        return false;
    }
    Buffer header(cursor_, kListHeaderBytes);
    header.write32(0, tag);
    cursor_ += kListHeaderBytes;
    uint8_t* const content = cursor_;

    for (size_t i = 0; items && items[i]; ++i) {
        const tqSerialize& item = *items[i];
        if (!item.isValid()) {
            // An item that failed its own writes has no defined content.
            valid_ = false;
            break;
        }
        const auto itemBytes = static_cast<size_t>(item.used());
        if (static_cast<size_t>(end_ - cursor_) <= itemBytes) fail(tag);
        if (!rawWrite(itemTag, item.start(), static_cast<int32_t>(itemBytes))) break;
    }

    const auto m = static_cast<uint32_t>(cursor_ - content);
    if (m > kTlvMaxValueLength) {
        Logger::Warning(kSerializeTlvTag, "Size does not fit on 3 bytes\n");
        valid_ = false;
    }
    header.write8(4, static_cast<uint8_t>(0x80 | ((m >> 14) & 0x7F)));
    header.write8(5, static_cast<uint8_t>(0x80 | ((m >> 7) & 0x7F)));
    header.write8(6, static_cast<uint8_t>(m & 0x7F));
    return true;
}

}  // namespace Kesp
