#include "platform/media/cast/CastChannel.h"

#include <atomic>

#include "platform/media/cast/CastDeviceManager.h"

namespace pf {

CastChannel::CastChannel(std::string protocolNamespace) : namespace_(std::move(protocolNamespace)) {}

CastChannel::~CastChannel() = default;

bool CastChannel::sendTextMessage(const std::string& message) {
    auto manager = deviceManager();
    if (!connected_ || !manager) return false;
    return manager->sendMessage(namespace_, message);
}

long CastChannel::nextRequestID() {
    // Process-wide, so that an id of an ended connection never answers a new one's.
    static std::atomic<long> next{0};
    return ++next;
}

}  // namespace pf
