#include "relay/core/rpc/RpcInitiator.h"

#include <cstring>

#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

namespace {
constexpr const char* kRpcInitiatorTag = "DummyInitiator";
constexpr uint8_t kVersionWord[4] = {0, 0, 0, DummyInitiator::kVersion};
}  // namespace

void RpcInitiator::accepted() {
    client_->streamAccepted(stream_);
    delete this;
}

void RpcInitiator::rejected() {
    client_->streamRejected(stream_);
    delete this;
}

void DummyInitiator::negotiate() {
    Logger::Message(kRpcInitiatorTag, "Negotiating V1 !");
    if (stream()->writeData(kVersionWord, sizeof kVersionWord) != static_cast<int64_t>(sizeof kVersionWord)) {
        Logger::Warning(kRpcInitiatorTag, "An error occurred !");
        rejected();
        return;
    }
    stream()->asyncReadData(version_, sizeof version_, this);
}

void DummyInitiator::readData(void* data, int64_t length) {
    if (data == nullptr || length <= 0) {
        Logger::Warning(kRpcInitiatorTag, "An error occurred !");
        rejected();
        return;
    }
    // The answer may come in pieces: read on until all four bytes are here.
    received_ += length;
    if (received_ < static_cast<int64_t>(sizeof version_)) {
        Logger::Debug(kRpcInitiatorTag, "Version answer incomplete: %lld of 4 bytes",
                      static_cast<long long>(received_));
        stream()->asyncReadData(version_ + received_, static_cast<int64_t>(sizeof version_) - received_, this);
        return;
    }
    if (std::memcmp(version_, kVersionWord, sizeof version_) == 0) {
        Logger::Message(kRpcInitiatorTag, "Version numbers match !");
        accepted();
    } else {
        Logger::Warning(kRpcInitiatorTag, "Version numbers do NOT match !");
        rejected();
    }
}

void RpcClient::streamRejected(RpcStream* stream) {
    stream->close();
    delete stream;
}

RpcInitiator* RpcClient::createInitiator() {
    return new DummyInitiator;
}

void RpcClient::handleStream(RpcStream* stream) {
    RpcInitiator* initiator = createInitiator();
    initiator->setClient(this);
    initiator->setStream(stream);
    initiator->negotiate();
}

}  // namespace Kesp
