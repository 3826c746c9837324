#include "relay/core/ids/WhitelistDefault.h"

#include <string>

#include "relay/core/ids/GenericID.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kWhitelistDefaultTag = "tqWhitelist";

std::string describe(const GenericID& peer) {
    std::string text;
    if (!peer.toString(text)) text.clear();
    return text;
}

}  // namespace

int WhitelistDefault::isInList(const GenericID& peer, bool& inList) {
    inList = false;
    Logger::Message(kWhitelistDefaultTag, "%s is not in the whitelist", describe(peer).c_str());
    return kOk;
}

int WhitelistDefault::getMappingPort(const GenericID& peer, int port, int&) {
    Logger::Message(kWhitelistDefaultTag, "Refused port %d to %s: not in the whitelist", port, describe(peer).c_str());
    return kRefused;
}

}  // namespace Kesp
