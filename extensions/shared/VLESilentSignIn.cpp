#include "extensions/shared/VLESilentSignIn.h"

#include <algorithm>

#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "extensions/shared/PNXERemoteConnection.h"
#include "extensions/shared/PNXERemoteConnectionLogin.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEDeviceManager+Relay.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEVorrelConnectivity.h"

void VLESignInToRemoteAccessIfPossible(VLEDeviceManager& manager) {
    auto relay = VLEDeviceManagerRelay::of(manager);
    if (!relay || relay->remoteConnection()) return;
    const auto user = remoteAccessUsername(*sharedUserDefaults());
    if (!user) return;
    const auto password = KeychainItemWrapper::passwordForService(kVLKeychainServiceNameSharedRemoteAccess, *user);
    if (!password || password->empty()) return;
    relay->remoteLogin()->loginWithCredentials(
        pf::Dictionary{{kPNXERemoteConnectionNameKey, *user}, {kPNXERemoteConnectionPasswordKey, *password}},
        [](auto&&...) {});
}

void VLESignInToVorrelIfPossible(VLEDeviceManager& manager) {
    if (manager.vorrelConnection()) return;
    const auto user = vorrelUsername(*sharedUserDefaults());
    if (!user) return;
    const auto password = KeychainItemWrapper::passwordForService(kVLKeychainServiceName, *user);
    if (!password || password->empty()) return;
    auto lister = VLEVorrelConnectivity::create(*user, *password);
    lister->updateDevicesListWithCompletion(nullptr);
    manager.setVorrelConnection(lister);
}

bool VLEChooseCurrentDeviceAfterDiscovery(VLEDeviceManager& manager) {
    const auto found = VLEBonjourDiscoveryManager::sharedInstance()->filteredZRVDevices();
    const auto current = manager.currentDevice();
    if (current && current->zrvDeviceNetworkType() != kVLEZRVDeviceNetworkTypeWireless &&
        current->zrvDeviceNetworkType() != kVLEZRVDeviceNetworkTypeWired)
        return false;
    const bool stillFound = current && std::any_of(found.begin(), found.end(), [&](const auto& device) {
                                return device->zrvDeviceSerial() == current->zrvDeviceSerial();
                            });
    if (stillFound) return false;
    manager.setCurrentDevice(found.empty() ? nullptr : VLEZRVDevicePtr(found.front()));
    return true;
}
