#include "relay/connect/tunnel/IServiceClient.h"

#include "relay/connect/tunnel/IProtocolInitiator.h"

namespace Kesp {

void IServiceClient::handleStream(IStream* stream) {
    IProtocolInitiator* initiator = createInitiator();
    initiator->init(this, stream);
    initiator->negotiate();
}

}  // namespace Kesp
