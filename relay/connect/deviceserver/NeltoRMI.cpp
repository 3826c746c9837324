#include "relay/connect/deviceserver/NeltoRMI.h"

#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/HashFunctions.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kNeltoRMITag = "NeltoRMI";

void putBE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t getBE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

}  // namespace

NeltoRMI::NeltoRMI(uint8_t service) : service_(service), buffer_(kInitialBufferSize, 0) {}

void NeltoRMI::growTo(size_t size) {
    size_t n = buffer_.size();
    while (n < size) n *= 2;
    if (n != buffer_.size()) buffer_.resize(n, 0);
}

void NeltoRMI::reserve(size_t capacity) {
    progress_ = 0;
    growTo(kHeaderSize + capacity);
}

size_t NeltoRMI::messageBufferSz() const {
    return progress_ != 0 ? progress_ - kHeaderSize : buffer_.size() - kHeaderSize;
}

void NeltoRMI::Write8(uint8_t* address, uint8_t value) {
    *address = value;
}

void NeltoRMI::beginWrite(uint8_t messageType, uint16_t sequenceNumber, uint8_t flags) {
    buffer_[0] = kMarker;
    buffer_[1] = flags;
    buffer_[2] = static_cast<uint8_t>(sequenceNumber >> 8);
    buffer_[3] = static_cast<uint8_t>(sequenceNumber);
    buffer_[4] = service_;
    buffer_[5] = 0;
    buffer_[6] = 0;
    buffer_[7] = messageType;
}

void NeltoRMI::finishWrite(uint32_t payloadLength) {
    KESP_ASSERT(kHeaderSize + payloadLength <= buffer_.size());
    putBE32(buffer_.data() + 8, payloadLength);
    progress_ = kHeaderSize + payloadLength;
    putBE32(buffer_.data() + 12, adler32(buffer_.data() + kHeaderSize, payloadLength));
    buffer_[16] = headerCheck();
}

void NeltoRMI::beginRead() {
    progress_ = 0;
}

uint32_t NeltoRMI::payloadLength() const {
    return getBE32(buffer_.data() + 8);
}

size_t NeltoRMI::readBufferSz() const {
    if (progress_ <= kHeaderSize - 1) return kHeaderSize - progress_;
    return kHeaderSize + payloadLength() - progress_;
}

bool NeltoRMI::receivedData(const uint8_t* address, size_t count) {
    const ptrdiff_t diff = address - buffer_.data();
    KESP_ASSERT(diff >= 0);
    KESP_ASSERT(static_cast<size_t>(diff) < buffer_.size());
    KESP_ASSERT(static_cast<size_t>(diff) + count <= buffer_.size());
    progress_ += count;
    if (progress_ == kHeaderSize) {
        if (payloadLength() > kMaxPayloadLength) {
            Logger::Warning(kNeltoRMITag, "Refusing a message of %u bytes (at most %u)", payloadLength(),
                            kMaxPayloadLength);
            return false;
        }
        growTo(kHeaderSize + payloadLength());
    }
    return true;
}

bool NeltoRMI::isComplete() const {
    return progress_ > kHeaderSize - 1 && progress_ == kHeaderSize + payloadLength();
}

uint8_t NeltoRMI::headerCheck() const {
    uint8_t check = OEMConfiguration::getFrameCheckConstant();
    for (size_t i = 0; i < kHeaderSize - 1; ++i) check ^= buffer_[i];
    return check;
}

bool NeltoRMI::checkHeaderIntegrity() const {
    if (buffer_[16] == headerCheck()) return true;
    Logger::Warning(kNeltoRMITag, "The header checksum did not verify !");
    return false;
}

bool NeltoRMI::checkDataIntegrity() const {
    if ((buffer_[1] & kFlagNoChecksum) != 0) {
        Logger::Message(kNeltoRMITag, "Ignoring message checksum !");
        return true;
    }
    const uint32_t length = payloadLength();
    if (kHeaderSize + length <= buffer_.size() &&
        adler32(buffer_.data() + kHeaderSize, length) == getBE32(buffer_.data() + 12)) {
        return true;
    }
    Logger::Warning(kNeltoRMITag, "The message checksum did not verify !");
    return false;
}

}  // namespace Kesp
