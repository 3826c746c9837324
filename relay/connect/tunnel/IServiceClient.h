#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Object.h"

namespace Kesp {

class IProtocolInitiator;
class IStream;

/// A client whose streams go through a handshake before use: the initiator
/// it makes reports the outcome once, with streamAccepted or streamRejected.
class IServiceClient : public Object {
public:
    virtual void streamAccepted(IStream* stream) = 0;
    virtual void streamRejected(IStream* stream) = 0;
    /// A new initiator for the client's current kind of connection.
    virtual IProtocolInitiator* createInitiator() = 0;
    /// Starts the handshake on the stream; it runs on the stream's thread.
    void handleStream(IStream* stream);

protected:
    /// Deletes a handshake still running (its stream is going away): it
    /// reports nothing then.
    void abandonHandshake();

private:
    friend class IProtocolInitiator;
    IProtocolInitiator* pending_ = nullptr;
};

}  // namespace Kesp
