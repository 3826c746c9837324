#include "relay/connect/tunnel/IProtocolInitiator.h"

#include "relay/connect/tunnel/IServiceClient.h"

namespace Kesp {

void IProtocolInitiator::init(IServiceClient* client, IStream* stream) {
    client_ = client;
    stream_ = stream;
}

void IProtocolInitiator::acceptAndDelete() {
    acceptAndDelete(stream_);
}

void IProtocolInitiator::acceptAndDelete(IStream* stream) {
    IServiceClient* client = client_;
    if (client->pending_ == this) client->pending_ = nullptr;
    delete this;
    client->streamAccepted(stream);
}

void IProtocolInitiator::rejectAndDelete() {
    IServiceClient* client = client_;
    IStream* stream = stream_;
    if (client->pending_ == this) client->pending_ = nullptr;
    delete this;
    client->streamRejected(stream);
}

}  // namespace Kesp
