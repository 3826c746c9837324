#include "relay/connect/tunnel/RelayInitiator.h"

#include "relay/connect/deviceserver/NeltoDeviceID.h"
#include "relay/core/serialize/TlvTypes.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/serialize/tqSerialize.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <cinttypes>

namespace Kesp {
namespace {

constexpr const char* kRelayInitiatorTag = "RelayInitiator";
constexpr uint8_t kVersion = 1;
constexpr uint8_t kSessionRequest = 31;
constexpr uint8_t kSessionAnswer = 32;

}  // namespace

RelayInitiator::RelayInitiator(const DeviceID& device, uint64_t session) : device_(device), session_(session) {}

void RelayInitiator::negotiate() {
    const NeltoDeviceID id(device_);
    tqSerialize writer(buffer_ + 4, static_cast<uint32_t>(kBufferSize - 4));
    (void)writer.rawWrite(tqTag("SEND"), id.rawBytes(), static_cast<int32_t>(id.rawBytesSz()));
    (void)writer.writeAsInt64_t(tqTag("SESS"), static_cast<int64_t>(session_));
    KESP_ASSERT(writer.isValid());
    const int length = writer.used() + 1;
    buffer_[0] = kVersion;
    buffer_[1] = static_cast<uint8_t>(length >> 8);
    buffer_[2] = static_cast<uint8_t>(length);
    buffer_[3] = kSessionRequest;
    (void)stream_->writeData(buffer_, 3 + length);
    received_ = 0;
    stream_->asyncReadData(buffer_, kHeaderSize, this);
}

void RelayInitiator::readData(void* data, int64_t length) {
    const unsigned long long session = session_;
    if (data == nullptr || length < 0) {
        Logger::Warning(kRelayInitiatorTag, "There was a connection error: %d for session #%llu",
                        static_cast<int>(length), session);
        return rejectAndDelete();
    }
    if (length == 0) {
        Logger::Warning(kRelayInitiatorTag, "There was a connection error: %d for session #%llu", 0, session);
        return rejectAndDelete();
    }
    if (buffer_[0] != kVersion) {
        Logger::Warning(kRelayInitiatorTag, "Unknown protocol for session #%llu", session);
        return rejectAndDelete();
    }
    received_ += static_cast<size_t>(length);
    size_t needed = kHeaderSize;
    if (received_ >= kHeaderSize) {
        const size_t announced = static_cast<size_t>(buffer_[1]) << 8 | buffer_[2];
        if (announced > kBufferSize - kHeaderSize - 1) {
            Logger::Warning(kRelayInitiatorTag, "Relay server answer is too long (%zu) for session #%llu", announced,
                            session);
            return rejectAndDelete();
        }
        needed = kHeaderSize + announced;
    }
    if (received_ < needed) {
        stream_->asyncReadData(buffer_ + received_, static_cast<int64_t>(needed - received_), this);
        return;
    }
    if (needed < kHeaderSize + 1 || buffer_[3] != kSessionAnswer) {
        Logger::Warning(kRelayInitiatorTag, "Unknown protocol for session #%llu", session);
        return rejectAndDelete();
    }
    uint8_t error = 0;
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u8(tqTag("ERRO"), &error)};
    tqDeserialize reader(buffer_ + 4, static_cast<uint32_t>(needed - 4));
    if (!reader.multiRead(table)) {
        Logger::Warning(kRelayInitiatorTag, "Relay server answer is wrongly formatted for session #%llu", session);
        return rejectAndDelete();
    }
    switch (error) {
        case 0:
            Logger::Message(kRelayInitiatorTag, "Accepting relay session #%llu", session);
            return acceptAndDelete();
        case 1:
            Logger::Message(kRelayInitiatorTag, "There was a general error for session #%llu", session);
            return rejectAndDelete();
        case 2:
            Logger::Message(kRelayInitiatorTag, "There was a timeout for session #%llu", session);
            return rejectAndDelete();
        default:
            return rejectAndDelete();
    }
}

}  // namespace Kesp
