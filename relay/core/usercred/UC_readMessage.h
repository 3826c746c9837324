#pragma once

#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesp {

class IStream;

/// Assembles one credentials message at a time from a stream: an 8-byte
/// header ('G', 24-bit length, code) then the body, reads in multiples of 16.
class UC_readMessage : public IStreamReadHandler {
public:
    static constexpr size_t kBufferSize = 131072;
    static constexpr uint32_t kMaxBodyLength = 65528;
    static constexpr size_t kHeaderSize = 8;
    enum State { kIdle = 0, kHeader = 1, kBody = 2, kComplete = 3 };

    explicit UC_readMessage(IStream* stream);
    ~UC_readMessage() override = default;

    void readData(void* data, int64_t length) override;
    virtual void messageComplete() = 0;
    virtual void disconnect() = 0;

protected:
    /// Prepares for the next message; on the stream's thread.
    void arm();
    /// The complete message (header included).
    uint8_t* messageStart() { return buffer_.data() + messageStart_; }
    size_t messageLength() const { return kHeaderSize + bodyLength_; }
    State state() const { return state_; }
    IStream* stream_;

private:
    void requestRead(uint32_t count);
    void handHeader(uint32_t k);
    void handBody(uint32_t k);

    std::vector<uint8_t> buffer_;
    uint32_t read_ = 0;
    uint32_t write_ = 0;
    uint32_t wanted_ = 0;
    uint32_t received_ = 0;
    uint32_t bodyLength_ = 0;
    uint32_t messageStart_ = 0;
    State state_ = kIdle;
};

}  // namespace Kesp
