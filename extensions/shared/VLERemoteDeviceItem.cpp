#include "extensions/shared/VLERemoteDeviceItem.h"

#include "app/connection/VLRemoteAccessDevice.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSString_Additions.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/Strings.h"

namespace {

constexpr const char* kAgentTextKeys[] = {"AgentId", "DeviceName", "DeviceSerialNumber", "Name", "CloudServerBaseUrl"};

std::optional<std::string> agentText(const pf::Dictionary& agent, const char* key) {
    if (const std::string* text = agent[key].string()) return *text;
    return std::nullopt;
}

bool isSecureServiceBase(const std::string& base) {
    return pf::hasPrefix(pf::lowercaseString(base), "https://");
}

}  // namespace

std::shared_ptr<VLERemoteDeviceItem> VLERemoteDeviceItem::create(const pf::Dictionary& agent) {
    auto device = std::make_shared<VLERemoteDeviceItem>();
    device->ID = agentText(agent, "AgentId");
    device->deviceName = agentText(agent, "DeviceName");
    device->serialNumber = agentText(agent, "DeviceSerialNumber");
    device->name = agentText(agent, "Name");
    device->cloudServerBaseUrl = agentText(agent, "CloudServerBaseUrl");
    if (const std::optional<std::string> time = agentText(agent, "LastMessageTime"); !isNilOrEmpty(time)) {
        device->setLastMessageTime(VLRemoteAccessDevice::dateFromLastMessageTime(*time));
    }
    return device;
}

pf::Dictionary VLERemoteDeviceItem::toDictionary() const {
    const std::optional<std::string>* fields[] = {&ID, &deviceName, &serialNumber, &name, &cloudServerBaseUrl};
    pf::Dictionary dictionary;
    for (std::size_t i = 0; i < std::size(kAgentTextKeys); ++i) {
        dictionary.set(kAgentTextKeys[i], *fields[i] ? pf::Value(**fields[i]) : pf::Value::null());
    }
    return dictionary;
}

std::string VLERemoteDeviceItem::description() const {
    return pf::Value(toDictionary()).description();
}

std::optional<std::string> VLERemoteDeviceItem::zrvDeviceAddress() const {
    // Every request to this address carries the service's credentials.
    if (!cloudServerBaseUrl || !ID || !isSecureServiceBase(*cloudServerBaseUrl)) return std::nullopt;
    std::string address = *cloudServerBaseUrl;
    if (!pf::hasSuffix(address, kVLEVorrelPassThroughPath)) address += kVLEVorrelPassThroughPath;
    return address + encodedURLParameterString(*ID);
}

std::shared_ptr<VLEZRVAuthenticationInfo> VLERemoteDeviceItem::zrvAuthenticationInfo() const {
    auto info = std::make_shared<VLEZRVAuthenticationInfo>();
    info->setUser(user);
    info->setPassword(password);
    return info;
}

unsigned long VLERemoteDeviceItem::zrvDeviceReachability() const {
    if (!lastMessageTime_) return 1;
    return pf::Date::now().timeIntervalSinceDate(*lastMessageTime_) <= kReachableMessageAge ? 1 : 0;
}

pf::Value VLERemoteDeviceItem::valueForKey(const std::string& key) const {
    if (key == kVLEZRVDeviceReachabilityKey) return pf::Value(zrvDeviceReachability());
    if (key == kVLERemoteDeviceItemLastMessageTimeKey)
        return lastMessageTime_ ? pf::Value(*lastMessageTime_) : pf::Value();
    return pf::Observable::valueForKey(key);
}

std::vector<std::string> VLERemoteDeviceItem::keyPathsForValuesAffectingValueForKey(const std::string& key) const {
    if (key == kVLEZRVDeviceReachabilityKey) return {kVLERemoteDeviceItemLastMessageTimeKey};
    return pf::Observable::keyPathsForValuesAffectingValueForKey(key);
}
