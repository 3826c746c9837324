// A descriptor found on the local network, as the extensions' device-access
// protocol sees it. These members live with the descriptor (on the services'
// floor): a virtual member defined above it would leave the class incomplete
// for every program of the services alone.
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/UserDefaults.h"

namespace {

bool startsWithScheme(const std::string& address, std::string_view scheme) {
    if (address.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = address[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) return false;
    }
    return true;
}

}  // namespace

void VLPelloranNetworkItem::setReachabilityStatus(long long status) {
    setValue(kVLPelloranNetworkItemReachabilityStatusProperty, reachabilityStatus, status);
}

std::optional<std::string> VLPelloranNetworkItem::zrvDeviceAddress() const {
    if (!ipAddress || ipAddress->empty()) return std::nullopt;
    // A leading scheme only: a host named "httpd.local" is still a bare host.
    if (startsWithScheme(*ipAddress, "http://") || startsWithScheme(*ipAddress, "https://")) return ipAddress;
    return "http://" + *ipAddress;
}

unsigned long VLPelloranNetworkItem::zrvDeviceNetworkType() const {
    switch (deviceNetworkType()) {
        case 1:
            return kVLEZRVDeviceNetworkTypeWireless;
        case 2:
            return kVLEZRVDeviceNetworkTypeWired;
        default:
            return kVLEZRVDeviceNetworkTypeNone;
    }
}

void VLPelloranNetworkItem::saveItemToUserDefaults() {
    const std::optional<std::string> serialNumber = zrvDeviceSerial();
    // Written at once, under the group's cross-process lock.
    sharedUserDefaults()->transaction([&serialNumber](pf::Dictionary& values) {
        if (serialNumber) {
            values.set(kUserDefaultsPrefferedZRVDevice, *serialNumber);
        } else {
            values.remove(kUserDefaultsPrefferedZRVDevice);
        }
    });
    storeNetworkItemToPersistentStack();
}

void VLPelloranNetworkItem::setZrvDeviceReachability(unsigned long reachability) {
    setReachabilityStatus(static_cast<long long>(reachability));
}

pf::Value VLPelloranNetworkItem::valueForKey(const std::string& key) const {
    if (key == kVLPelloranNetworkItemReachabilityStatusProperty) return pf::Value(reachabilityStatus);
    if (key == kVLEZRVDeviceReachabilityKey) return pf::Value(zrvDeviceReachability());
    return VLNetworkItem::valueForKey(key);
}

std::vector<std::string> VLPelloranNetworkItem::keyPathsForValuesAffectingValueForKey(const std::string& key) const {
    if (key == kVLEZRVDeviceReachabilityKey) return {kVLPelloranNetworkItemReachabilityStatusProperty};
    return VLNetworkItem::keyPathsForValuesAffectingValueForKey(key);
}
