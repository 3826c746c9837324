#pragma once

#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesp {

/// A stream that enciphers what goes through it onto an underlying stream.
class ICipheredStream : public IStream, public IStreamReadHandler {
public:
    static constexpr size_t kInitialBufferSize = 512;

    explicit ICipheredStream(IStream* underlying);
    void detachFromCurrentThread() override;
    void attachToThread(Thread* thread) override;

    IStream* underlyingStream() const { return underlying_; }
    uint8_t* rxBuffer() { return rx_.data(); }
    uint8_t* txBuffer() { return tx_.data(); }
    /// Both only grow.
    void resizeRxBuffer(size_t size);
    void resizeTxBuffer(size_t size);

protected:
    IStream* underlying_;
    std::vector<uint8_t> rx_;
    std::vector<uint8_t> tx_;
};

}  // namespace Kesp
