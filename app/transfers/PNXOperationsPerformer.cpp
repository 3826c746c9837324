#include "app/transfers/PNXOperationsPerformer.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLRemoteAccessDevice.h"
#include "app/transfers/VLZRVOperationsPerformer.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFolderItem.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

/// Reads the device's calls and its top folder at the address it is reached at.
void listTopFolderOfDevice(const std::weak_ptr<VLEDeviceManager>& weak, const VLEZRVDevicePtr& device) {
    auto manager = weak.lock();
    if (!manager) return;
    std::string address;
    if (device->zrvDeviceNetworkType() == kVLEZRVDeviceNetworkTypeRelay)
        address = "http://" + VLPelloranConnectionManager::sharedInstance()->pelloranIPAddress().value_or("");
    else
        address = device->zrvDeviceAddress().value_or("");
    VLEAPIVersionsManager::sharedInstance()->getAPIVersionsForZRVWithAddress(address);
    const auto performer = VLZRVOperationsPerformer::create();
    performer->fetchFolderHierarchyForItem(
        nullptr, address, device->zrvAuthenticationInfo(),
        // The performer stays until its listing answered.
        [weak, device, performer](const std::string&, const std::optional<VLZRVOperationsPerformer::Items>& items,
                                  const pf::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self) return;
            // The listing of a device that is no longer the current one names no partition of the new one.
            if (self->currentDevice() != device) return;
            std::shared_ptr<VLEFolderItem> root;
            if (!error && items && items->size() == 1) root = std::dynamic_pointer_cast<VLEFolderItem>(items->front());
            self->setRootPartition(root);
            self->setRootListingError(error);
            self->setUploadDestination(root);
            pf::NotificationCenter::defaultCenter()->postNotificationName(
                kVLShareExtensionDeviceManagerRootPartitionChangeNotification);
        });
}

}  // namespace

void VLInstallPNXOperationsPerformer(VLEDeviceManager& manager) {
    manager.setCurrentDeviceReaction(&PNXOperationsPerformerCurrentDeviceChanged);
}

void PNXOperationsPerformerCurrentDeviceChanged(VLEDeviceManager& manager, const VLEZRVDevicePtr& old,
                                                const VLEZRVDevicePtr& device) {
    if (!device || device == old) return;
    const std::weak_ptr<VLEDeviceManager> weak = manager.weak_from_this();
    if (device->zrvDeviceNetworkType() != kVLEZRVDeviceNetworkTypeRelay) {
        listTopFolderOfDevice(weak, device);
        return;
    }
    const auto relayDevice = std::dynamic_pointer_cast<VLRemoteAccessDevice>(device);
    const auto connected = [weak, device](bool success) {
        auto self = weak.lock();
        if (!self || self->currentDevice() != device) return;
        if (!success) {
            self->setCurrentDevice(nullptr);
            return;
        }
        listTopFolderOfDevice(weak, device);
    };
    if (!relayDevice) {
        connected(false);
        return;
    }
    VLRemoteAccessConnectionManager::sharedInstance()->connectToDevice(relayDevice, connected);
}
