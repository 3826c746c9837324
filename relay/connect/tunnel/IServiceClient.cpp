#include "relay/connect/tunnel/IServiceClient.h"

#include "relay/connect/tunnel/IProtocolInitiator.h"

namespace Kesp {

void IServiceClient::handleStream(IStream* stream) {
    IProtocolInitiator* initiator = createInitiator();
    pending_ = initiator;
    initiator->init(this, stream);
    initiator->negotiate();
}

void IServiceClient::abandonHandshake() {
    IProtocolInitiator* pending = pending_;
    pending_ = nullptr;
    delete pending;
}

}  // namespace Kesp
