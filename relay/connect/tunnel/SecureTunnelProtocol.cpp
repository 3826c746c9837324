#include "relay/connect/tunnel/SecureTunnelProtocol.h"

#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

SecureTunnelProtocol::SecureTunnelProtocol() : buffer_(kInitialBufferSize, 0) {}

void SecureTunnelProtocol::ensureBuffer(size_t size) {
    size_t n = buffer_.size();
    while (n < size) n *= 2;
    if (n != buffer_.size()) buffer_.resize(n, 0);
}

bool SecureTunnelProtocol::writeMessage(uint8_t code, size_t bodyLength) {
    KESP_ASSERT(tunnelStream_);
    KESP_ASSERT(bodyLength <= 0xFFFF && kHeaderSize + bodyLength <= buffer_.size());
    buffer_[0] = kMarker;
    buffer_[1] = static_cast<uint8_t>(bodyLength >> 8);
    buffer_[2] = static_cast<uint8_t>(bodyLength);
    buffer_[3] = code;
    size_t done = 0;
    const size_t total = kHeaderSize + bodyLength;
    while (done < total) {
        const int64_t n = tunnelStream_->writeData(buffer_.data() + done, static_cast<int64_t>(total - done));
        if (n < 0) {
            Logger::Warning("SecureTunnelProtocol", "Can't write on the stream !");
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void SecureTunnelProtocol::readMessage() {
    count_ = 0;
    tunnelStream_->asyncReadData(buffer_.data(), 1, this);
}

void SecureTunnelProtocol::readData(void* data, int64_t length) {
    if (data == nullptr || length <= 0) return readMessageFailed(1);
    count_ += static_cast<size_t>(length);
    if (buffer_[0] != kMarker) return readMessageFailed(0);
    if (count_ < kHeaderSize) {
        tunnelStream_->asyncReadData(buffer_.data() + count_, static_cast<int64_t>(kHeaderSize - count_), this);
        return;
    }
    const size_t bodyLength = static_cast<size_t>(buffer_[1]) << 8 | buffer_[2];
    if (count_ == kHeaderSize) ensureBuffer(kHeaderSize + bodyLength);
    if (count_ == kHeaderSize + bodyLength) return readMessageComplete(buffer_[3], body(), bodyLength);
    tunnelStream_->asyncReadData(buffer_.data() + count_, static_cast<int64_t>(kHeaderSize + bodyLength - count_),
                                 this);
}

}  // namespace Kesp
