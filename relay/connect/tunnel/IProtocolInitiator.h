#pragma once

namespace Kesp {

class IServiceClient;
class IStream;

/// One handshake on one stream. It reports exactly once and deletes itself
/// when it does.
class IProtocolInitiator {
public:
    virtual ~IProtocolInitiator() = default;
    virtual void negotiate() = 0;

    void init(IServiceClient* client, IStream* stream);
    IStream* stream() const { return stream_; }

protected:
    IProtocolInitiator() = default;
    void acceptAndDelete();
    /// Accepts with another stream (the ciphered one made over ours).
    void acceptAndDelete(IStream* stream);
    void rejectAndDelete();

    IServiceClient* client_ = nullptr;
    IStream* stream_ = nullptr;
};

}  // namespace Kesp
