#include "relay/connect/p2p/tqStunnedMessageWrite.h"

#include "relay/connect/p2p/tqStunnedUtils.h"
#include "relay/core/buffer/tqByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <cstring>

namespace Kesp {

namespace {

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace

tqStunnedMessageWrite::tqStunnedMessageWrite(uint16_t messageType, const uint8_t* transactionId) {
    std::memset(message_, 0, sizeof message_);
    put16(message_, messageType);
    put16(message_ + 2, 0);
    put32(message_ + 4, STUN_MAGIC_COOKIE);
    std::memcpy(message_ + 8, transactionId, STUN_TRANSACTION_ID_SIZE);
}

void tqStunnedMessageWrite::tooLarge() {
    Logger::Warning("addAttribute", "StunProtocol : Too large message to create\n");
    valid_ = false;
}

bool tqStunnedMessageWrite::addAttribute(uint16_t type, const uint8_t* value, int valueLength) {
    if (valueLength < 0 || valueLength > 0xFFFF || length_ + 4 + valueLength >= STUN_MAX_MESSAGE) {
        tooLarge();
        return false;
    }
    put16(message_ + length_, type);
    put16(message_ + length_ + 2, static_cast<uint32_t>(valueLength));
    if (valueLength > 0) std::memcpy(message_ + length_ + 4, value, valueLength);
    length_ += 4 + valueLength;
    const int padding = (4 - (valueLength % 4)) % 4;
    for (int i = 0; i < padding; ++i) message_[length_++] = static_cast<uint8_t>(padding);
    return true;
}

bool tqStunnedMessageWrite::addSoftware() {
    const int n = static_cast<int>(sizeof STUN_SOFTWARE_NAME) - 1;
    if (length_ + 10 >= STUN_MAX_MESSAGE) {
        tooLarge();
        return false;
    }
    return addAttribute(STUN_SOFTWARE, reinterpret_cast<const uint8_t*>(STUN_SOFTWARE_NAME), n);
}

bool tqStunnedMessageWrite::addIntegrity(const std::string& password) {
    uint8_t hmac[20];
    if (!tqComputeIntegrity(message_, length_ + 24, password, hmac)) {
        Logger::Warning("addIntegrity", "Cannot create message integrity\n");
        return false;
    }
    if (length_ + 24 >= STUN_MAX_MESSAGE) {
        tooLarge();
        return true;  // the message is invalid: getStunMessage refuses it
    }
    put16(message_ + length_, STUN_MESSAGE_INTEGRITY);
    put16(message_ + length_ + 2, 20);
    std::memcpy(message_ + length_ + 4, hmac, 20);
    length_ += 24;
    return true;
}

bool tqStunnedMessageWrite::addFingerPrint() {
    put16(message_ + 2, static_cast<uint32_t>(length_ - 12));
    const uint32_t crc = freebsd_crc32(message_, length_) ^ STUN_FINGERPRINT_XOR;
    if (length_ + 8 >= STUN_MAX_MESSAGE) {
        tooLarge();
        return false;
    }
    put16(message_ + length_, STUN_FINGERPRINT);
    put16(message_ + length_ + 2, 4);
    put32(message_ + length_ + 4, crc);
    length_ += 8;
    return true;
}

bool tqStunnedMessageWrite::getStunMessage(tqByteBuffer& output) {
    put16(message_ + 2, static_cast<uint32_t>(length_ - STUN_HEADER_SIZE));
    if (!valid_) {
        Logger::Warning("getStunMessage", "tqStunned: Invalid message created!\n");
        return false;
    }
    if (!output.setCapacity(length_) || !output.setSize(length_)) return false;
    std::memcpy(output.getPointer(), message_, length_);
    return true;
}

}  // namespace Kesp
