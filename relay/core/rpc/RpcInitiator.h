#pragma once

#include <cstdint>

#include "relay/core/rpc/RpcStream.h"

namespace Kesp {

class RpcClient;

/// Negotiates a protocol version on a stream for a client, tells it the
/// verdict, and then deletes itself.
class RpcInitiator : public RpcStreamReadHandler {
public:
    ~RpcInitiator() override = default;
    void readData(void* data, int64_t length) override = 0;
    virtual void negotiate() = 0;

    void setClient(RpcClient* client) { client_ = client; }
    void setStream(RpcStream* stream) { stream_ = stream; }
    RpcStream* stream() const { return stream_; }
    /// The client's streamAccepted, then delete this.
    void accepted();
    /// The client's streamRejected, then delete this.
    void rejected();

private:
    RpcClient* client_ = nullptr;
    RpcStream* stream_ = nullptr;
};

/// Version 1 as a big-endian 32-bit word each way; the stream is accepted
/// when the peer answers the same word.
class DummyInitiator : public RpcInitiator {
public:
    static constexpr uint32_t kVersion = 1;

    void readData(void* data, int64_t length) override;
    void negotiate() override;

private:
    uint8_t version_[4] = {0, 0, 0, 0};
    int64_t received_ = 0;
};

/// Takes streams, lets an initiator negotiate on them, and hears the verdict.
class RpcClient {
public:
    virtual ~RpcClient() = default;
    /// The stream is the client's from here on.
    virtual void streamAccepted(RpcStream* stream) = 0;
    /// By default closes and deletes the stream.
    virtual void streamRejected(RpcStream* stream);
    virtual RpcInitiator* createInitiator();
    void handleStream(RpcStream* stream);
};

}  // namespace Kesp
