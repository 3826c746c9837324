#pragma once

#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesp {

class IStream;

/// Messages of the secure-tunnel handshake: '^', a 16-bit body length, a
/// code, then the body's records.
class SecureTunnelProtocol : public IStreamReadHandler {
public:
    static constexpr uint8_t kMarker = '^';
    static constexpr size_t kHeaderSize = 4;
    static constexpr size_t kInitialBufferSize = 4096;

    SecureTunnelProtocol();
    ~SecureTunnelProtocol() override = default;

    void readData(void* data, int64_t length) override;
    virtual void readMessageComplete(uint8_t code, const uint8_t* body, size_t length) = 0;
    /// 1: the stream failed or ended; 0: not a message of this protocol.
    virtual void readMessageFailed(int error) = 0;

protected:
    /// The body is at body(); sends header and body.
    bool writeMessage(uint8_t code, size_t bodyLength);
    uint8_t* body() { return buffer_.data() + kHeaderSize; }
    size_t bodyCapacity() const { return buffer_.size() - kHeaderSize; }
    void ensureBuffer(size_t size);
    /// Starts reading the next message.
    void readMessage();

    std::vector<uint8_t> buffer_;
    size_t count_ = 0;
    IStream* tunnelStream_ = nullptr;
};

}  // namespace Kesp
