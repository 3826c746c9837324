#pragma once

#include "relay/connect/tunnel/IProtocolInitiator.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"

#include <cstddef>
#include <cstdint>

namespace Kesp {

/// Asks a relay to join this connection to a relay session (request 31),
/// then reads its answer (32) and not one byte beyond it.
class RelayInitiator : public IProtocolInitiator, public IStreamReadHandler {
public:
    static constexpr size_t kBufferSize = 1024;
    static constexpr size_t kHeaderSize = 3;

    RelayInitiator(const DeviceID& device, uint64_t session);
    void negotiate() override;
    void readData(void* data, int64_t length) override;

private:
    DeviceID device_;
    uint64_t session_;
    uint8_t buffer_[kBufferSize];
    size_t received_ = 0;
};

}  // namespace Kesp
