#include "relay/core/serialize/tqDeserialize.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "relay/core/buffer/tqByteBuffer.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kSerializeTag = "Serialize";
constexpr const char* kTlvTag = "TLV";
constexpr size_t kTagBytes = 4;
constexpr size_t kMaxLengthBytes = 3;
constexpr size_t kListFieldBytes = 3;

uint32_t readTag(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// A fixed 3-byte base-128 field of a byte-buffer list; false when all three bytes continue.
bool readListField(const uint8_t* p, uint32_t& value) {
    value = 0;
    for (size_t i = 0; i < kListFieldBytes; ++i) {
        value = value << 7 | (p[i] & 0x7F);
        if (!(p[i] & 0x80)) return true;
    }
    return false;
}

// Decodes a byte-buffer list value; every field and item must lie inside it.
bool readBufferList(const uint8_t* value, uint32_t length, std::vector<tqDynaByteBuffer>& out) {
    std::vector<tqDynaByteBuffer> items;
    if (length < kListFieldBytes) return false;
    uint32_t count = 0;
    if (!readListField(value, count) || count > kTlvMaxBufferListItems) return false;
    size_t position = kListFieldBytes;
    // Each item takes at least its 3-byte length field, so the value bounds the count.
    items.reserve(std::min<size_t>(count, (length - position) / kListFieldBytes));
    for (uint32_t i = 0; i < count; ++i) {
        if (position + kListFieldBytes > length) return false;
        uint32_t itemLength = 0;
        if (!readListField(value + position, itemLength)) return false;
        position += kListFieldBytes;
        if (itemLength > length - position) return false;
        items.emplace_back(value + position, static_cast<int>(itemLength));
        position += itemLength;
    }
    out = std::move(items);
    return true;
}

size_t fixedWidth(uint32_t type) {
    switch (type) {
        case TQ_TYPE_INT8:
        case TQ_TYPE_UINT8:
            return 1;
        case TQ_TYPE_INT16:
        case TQ_TYPE_UINT16:
            return 2;
        case TQ_TYPE_INT32:
        case TQ_TYPE_UINT32:
            return 4;
        case TQ_TYPE_INT64:
        case TQ_TYPE_UINT64:
            return 8;
        case TQ_TYPE_UINT128:
            return 16;
        default:
            return 0;
    }
}

uint64_t readBigEndian(const uint8_t* p, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = v << 8 | p[i];
    return v;
}

}  // namespace

tqDeserialize::tqDeserialize(const uint8_t* data, uint32_t length)
    : start_(data), end_(data ? data + length : data), cursor_(data) {}

bool tqDeserialize::readElement(Element& element) {
    if (broken_) {
        Logger::Warning(kSerializeTag, "Trying to go after an invalid tlv\n");
        return false;
    }
    const size_t available = static_cast<size_t>(end_ - cursor_);
    if (available < kTagBytes + 1) {
        Logger::Warning(kSerializeTag, "Next is trying to go out of bound\n");
        broken_ = true;
        return false;
    }
    element.tag = readTag(cursor_);
    const uint8_t* p = cursor_ + kTagBytes;
    uint32_t length = 0;
    size_t k = 0;
    for (;;) {
        if (p >= end_) {
            Logger::Warning(kSerializeTag, "Next is trying to go out of bound\n");
            broken_ = true;
            return false;
        }
        const uint8_t byte = *p++;
        length = length << 7 | (byte & 0x7F);
        ++k;
        if (!(byte & 0x80)) break;
        if (k == kMaxLengthBytes) {
            Logger::Warning(kSerializeTag, "tag=%x size coded on too much bytes\n", element.tag);
            broken_ = true;
            return false;
        }
    }
    const size_t remaining = static_cast<size_t>(end_ - p);
    if (length > remaining) {
        Logger::Warning(kSerializeTag, "tag=%x payload does not fit in tlv (size=%d,available %d)\n", element.tag,
                        static_cast<int>(length), static_cast<int>(remaining));
        broken_ = true;
        return false;
    }
    element.value = p;
    element.length = length;
    element.next = p + length;
    return true;
}

bool tqDeserialize::stepFrom(const Element& element) {
    if (element.next >= end_) return false;
    cursor_ = element.next;
    return true;
}

template <typename Visit>
bool tqDeserialize::forEach(Visit&& visit) {
    cursor_ = start_;
    broken_ = false;
    if (!start_ || start_ == end_) return false;
    for (;;) {
        Element element;
        if (!readElement(element)) return false;
        if (!visit(element)) return true;
        if (!stepFrom(element)) return true;
    }
}

bool tqDeserialize::check() {
    return forEach([](const Element&) { return true; });
}

bool tqDeserialize::split(std::vector<TQ_CHUNK>& chunks) {
    chunks.clear();
    if (!check()) return false;
    forEach([&](const Element& e) {
        chunks.push_back({e.tag, e.value, e.length});
        return true;
    });
    return true;
}

const uint8_t* tqDeserialize::lookupTlv(uint32_t tag) {
    const uint8_t* found = nullptr;
    forEach([&](const Element& e) {
        if (e.tag != tag) return true;
        found = cursor_;
        return false;
    });
    return found;
}

bool tqDeserialize::store(TQ_PARAM_DESC& entry, const Element& e) {
    if (const size_t width = fixedWidth(entry.type)) {
        if (e.length != width) {
            Logger::Warning(kTlvTag, "Mismatch type vs size (tag=%x)\n", e.tag);
            return false;
        }
        const uint64_t v = readBigEndian(e.value, std::min<size_t>(width, 8));
        switch (width) {
            case 1:
                *static_cast<uint8_t*>(entry.destination) = static_cast<uint8_t>(v);
                break;
            case 2:
                *static_cast<uint16_t*>(entry.destination) = static_cast<uint16_t>(v);
                break;
            case 4:
                *static_cast<uint32_t*>(entry.destination) = static_cast<uint32_t>(v);
                break;
            case 8:
                *static_cast<uint64_t*>(entry.destination) = v;
                break;
            default:
                *static_cast<uint128_t*>(entry.destination) = {v, readBigEndian(e.value + 8, 8)};
                break;
        }
        return true;
    }
    switch (entry.type) {
        case TQ_TYPE_BYTES: {
            if (!entry.size) return false;
            const uint32_t capacity = *entry.size;
            if (e.length > capacity) {
                Logger::Warning(kSerializeTag, "Buffer too short (%d) to contain tlv (size=%d)\n",
                                static_cast<int>(capacity), static_cast<int>(e.length));
                return false;
            }
            if (e.length > 0) memcpy(entry.destination, e.value, e.length);
            *entry.size = e.length;
            return true;
        }
        case TQ_TYPE_POINTER:
            *static_cast<const uint8_t**>(entry.destination) = e.value;
            if (entry.size) *entry.size = e.length;
            return true;
        case TQ_TYPE_CHUNKS:
            static_cast<std::vector<TQ_CHUNK>*>(entry.destination)->push_back({e.tag, e.value, e.length});
            return true;
        case TQ_TYPE_STRING:
            static_cast<std::string*>(entry.destination)->assign(reinterpret_cast<const char*>(e.value), e.length);
            return true;
        case TQ_TYPE_BYTEBUFFER: {
            auto* buffer = static_cast<tqByteBuffer*>(entry.destination);
            if (!buffer->setSize(static_cast<int>(e.length))) return false;
            if (e.length > 0) memcpy(buffer->getPointer(), e.value, e.length);
            return true;
        }
        case TQ_TYPE_BUFFERLIST:
            return readBufferList(e.value, e.length, *static_cast<std::vector<tqDynaByteBuffer>*>(entry.destination));
        default:
            Logger::Warning(kSerializeTag, "Type %d unknown\n", static_cast<int>(entry.type));
            return false;
    }
}

bool tqDeserialize::readTable(std::span<TQ_PARAM_DESC> table, int& numberRead, size_t& entries) {
    entries = 0;
    while (entries < table.size() && table[entries].tag != 0 && table[entries].destination) ++entries;
    const std::span<TQ_PARAM_DESC> rows = table.first(entries);
    for (TQ_PARAM_DESC& row : rows) {
        row.found = false;
        if (row.type == TQ_TYPE_CHUNKS) static_cast<std::vector<TQ_CHUNK>*>(row.destination)->clear();
    }
    numberRead = 0;
    bool ok = true;
    const bool parsed = forEach([&](const Element& e) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const TQ_PARAM_DESC& r) {
            return r.tag == e.tag && (!r.found || r.type == TQ_TYPE_CHUNKS);
        });
        if (row == rows.end() || !store(*row, e)) {
            ok = false;
            return false;
        }
        if (!row->found) {
            row->found = true;
            ++numberRead;
        }
        return true;
    });
    if (!parsed || !ok) {
        numberRead = 0;
        return false;
    }
    return true;
}

bool tqDeserialize::multiRead(std::span<TQ_PARAM_DESC> table) {
    int numberRead = 0;
    size_t entries = 0;
    return readTable(table, numberRead, entries) && entries > 0 && static_cast<size_t>(numberRead) == entries;
}

bool tqDeserialize::multiReadOptional(std::span<TQ_PARAM_DESC> table, int& numberRead) {
    size_t entries = 0;
    if (!readTable(table, numberRead, entries) || numberRead == 0) {
        numberRead = 0;
        return false;
    }
    return true;
}

}  // namespace Kesp
