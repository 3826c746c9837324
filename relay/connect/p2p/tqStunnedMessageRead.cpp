#include "relay/connect/p2p/tqStunnedMessageRead.h"

#include "relay/connect/p2p/tqStunnedUtils.h"
#include "relay/core/buffer/tqByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <openssl/crypto.h>

#include <cstring>
#include <string>
#include <vector>

namespace Kesp {

namespace {

uint32_t get16(const uint8_t* p) {
    return (uint32_t(p[0]) << 8) | p[1];
}

uint32_t get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool wellFormed(const tqByteBuffer& buffer) {
    const int size = buffer.size();
    const uint8_t* p = buffer.getPointer();
    if (size < STUN_HEADER_SIZE + 4 || p == nullptr) return false;
    if (get32(p + 4) != STUN_MAGIC_COOKIE) return false;
    return static_cast<int>(get16(p + 2)) + STUN_HEADER_SIZE == size;
}

}  // namespace

int tqStunnedMessageRead::peekMessageType(const tqByteBuffer& buffer) {
    if (!wellFormed(buffer)) return 0;
    const uint32_t type = get16(buffer.getPointer());
    if (type == STUN_BINDING_REQUEST) return 1;
    if (type == STUN_BINDING_SUCCESS) return 2;
    return 0;
}

bool tqStunnedMessageRead::analyzeMessage(const tqByteBuffer& buffer, uint8_t* transactionId, uint16_t* messageType,
                                          listOfStunAttributes& attributes) {
    attributes.clear();
    if (!wellFormed(buffer)) return false;
    const uint8_t* p = buffer.getPointer();
    const int end = buffer.size();
    std::memcpy(transactionId, p + 8, STUN_TRANSACTION_ID_SIZE);
    *messageType = static_cast<uint16_t>(get16(p));

    bool closingSeen = false;
    int at = STUN_HEADER_SIZE;
    for (;;) {
        if (at + 4 > end) return false;  // no room for an attribute header
        const uint16_t type = static_cast<uint16_t>(get16(p + at));
        const int valueLength = static_cast<int>(get16(p + at + 2));
        const int next = at + 4 + ((valueLength + 3) & ~3);
        if (next > end) return false;
        if (!processAttribute(buffer, type, p + at + 4, valueLength, attributes, closingSeen)) return false;
        if (next == end) return true;
        at = next;
    }
}

bool tqStunnedMessageRead::processAttribute(const tqByteBuffer& buffer, uint16_t type, const uint8_t* value,
                                            int valueLength, listOfStunAttributes& attributes, bool& closingSeen) {
    if (type == STUN_FINGERPRINT) {
        if (valueLength != 4) {
            Logger::Warning("processAttribute", "Wrong fingerprint size\n");
            return false;
        }
        const size_t before = static_cast<size_t>(value - 4 - buffer.getPointer());
        const uint32_t crc = freebsd_crc32(buffer.getPointer(), before) ^ STUN_FINGERPRINT_XOR;
        if (crc != get32(value)) {
            Logger::Warning("processAttribute", "Incorrect fingerprint CRC\n");
            return false;
        }
        closingSeen = true;
        return true;
    }
    if (!closingSeen) {
        tqStunAttribute attribute;
        attribute.type = type;
        attribute.value.assign(value, valueLength);
        attributes.push_back(std::move(attribute));
    }
    return true;
}

bool tqStunnedMessageRead::verifyIntegrity(const tqByteBuffer& buffer, const uint8_t* value, int valueLength,
                                           const std::string& password) {
    if (valueLength != 20) {
        Logger::Warning("processAttribute", "Incorrect SHA1 integrity hash size (%d)\n", valueLength);
        return false;
    }
    const size_t before = static_cast<size_t>(value - 4 - buffer.getPointer());
    std::vector<uint8_t> copy(buffer.getPointer(), buffer.getPointer() + before + 24);
    uint8_t expected[20];
    if (!tqComputeIntegrity(copy.data(), static_cast<int>(before + 24), password, expected)) {
        Logger::Warning("processAttribute", "Cannot verify message integrity\n");
        return false;
    }
    // Constant time, so the comparison does not tell how many bytes matched.
    if (CRYPTO_memcmp(expected, value, sizeof expected) != 0) {
        Logger::Warning("processAttribute", "integrity Hash mistmatch\n");
        return false;
    }
    return true;
}

bool tqStunnedMessageRead::splitUserName(const uint8_t* value, int valueLength, std::string* left, std::string* right) {
    std::vector<std::string> pieces;
    tqStunned_stringSplit(pieces, std::string(reinterpret_cast<const char*>(value), valueLength), ":");
    if (pieces.size() != 2) {
        Logger::Warning("processAttribute", "Invalid user name\n");
        return false;
    }
    *left = pieces[0];
    *right = pieces[1];
    return true;
}

}  // namespace Kesp
