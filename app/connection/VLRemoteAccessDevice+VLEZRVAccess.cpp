// A device reached over the internet, as the extensions' device-access
// protocol sees it: the hosted agents and the relay devices the import
// screen lists beside those of the local network.
#include "app/connection/VLRemoteAccessDevice.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/URL.h"

namespace {

constexpr long long kRemoteAccessRelayType = 1;
constexpr long long kRemoteDeviceStatusOffline = 1;

bool endsWithPassthrough(const std::string& text) {
    const std::string_view suffix = kVLVorrelPassthroughSuffix;
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::optional<std::string> VLRemoteAccessDevice::zrvDeviceAddress() const {
    std::optional<std::string> base = cloudServerBaseUrl();
    if (!base) return std::nullopt;
    if (!endsWithPassthrough(*base)) *base += kVLVorrelPassthroughSuffix;
    return *base + encodedURLParameterString(ID.value_or(""));
}

unsigned long VLRemoteAccessDevice::zrvDeviceNetworkType() const {
    return remoteAccessType == kRemoteAccessRelayType ? kVLEZRVDeviceNetworkTypeRelay
                                                      : kVLEZRVDeviceNetworkTypePassThrough;
}

std::shared_ptr<VLEZRVAuthenticationInfo> VLRemoteAccessDevice::zrvAuthenticationInfo() const {
    if (remoteAccessType == kRemoteAccessRelayType) return nullptr;
    // The password goes only where the hosted service itself answers, over
    // TLS: an agent list naming another host, or plain http, gets none.
    const std::optional<std::string> address = zrvDeviceAddress();
    const pf::URLPtr url = address ? pf::URL::URLWithString(*address) : nullptr;
    if (!url || !pf::isEqualIgnoringCase(url->scheme().value_or(""), "https") ||
        !VLVorrelConnectionManager::sharedInstance()->isVorrelURL(*url))
        return nullptr;
    const std::optional<std::string> user = vorrelUsername(*sharedUserDefaults());
    if (!user) return nullptr;
    const std::optional<std::string> password = KeychainItemWrapper::passwordForService(kVLKeychainServiceName, *user);
    if (!password || password->empty()) return nullptr;
    auto info = std::make_shared<VLEZRVAuthenticationInfo>();
    info->setUser(*user);
    info->setPassword(*password);
    return info;
}

unsigned long VLRemoteAccessDevice::zrvDeviceReachability() const {
    const long long current = status();
    if (current == kRemoteDeviceStatusOffline) return 0;
    if (current == kUnknownStatus) return 2;
    return 1;
}

pf::Value VLRemoteAccessDevice::valueForKey(const std::string& key) const {
    if (key == kVLRemoteAccessDeviceStatusKey) return pf::Value(status());
    if (key == kVLEZRVDeviceReachabilityKey) return pf::Value(static_cast<long long>(zrvDeviceReachability()));
    return pf::Observable::valueForKey(key);
}

std::vector<std::string> VLRemoteAccessDevice::keyPathsForValuesAffectingValueForKey(const std::string& key) const {
    if (key == kVLEZRVDeviceReachabilityKey) return {kVLRemoteAccessDeviceStatusKey};
    return pf::Observable::keyPathsForValuesAffectingValueForKey(key);
}
