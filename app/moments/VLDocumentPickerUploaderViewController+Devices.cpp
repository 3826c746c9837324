// Which device the import works with: the remembered devices, the
// preferred one among them (or an online stand-in for one without an
// address), the first one discovery finds; and, on Import, the switch of the
// application's own connection to that device.
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/connection/VLRemoteAccessDevice.h"
#include "app/moments/VLDocumentPickerUploaderViewController.h"
#include "app/moments/VLImportNeighbours.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/View.h"

namespace {

/// The connection type while the phone is on a drive's own access point.
constexpr long kImportDriveAccessPointConnection = 3;

// Walks the list in order, so with duplicate serials the earliest entry wins; callers put the form
// they prefer first. Null entries are skipped, and no match gives null.
VLEZRVDevicePtr importFirstWithSerial(const std::vector<VLEZRVDevicePtr>& devices,
                                      const std::optional<std::string>& serial) {
    for (const auto& device : devices)
        if (device && device->zrvDeviceSerial() == serial) return device;
    return nullptr;
}

}  // namespace

// Fills storageDeviceArray_ from the remembered devices at once, then lets each reachability
// result replace its own entry. The block holds the screen weakly, so a check that ends after the
// screen is gone does nothing.
void VLDocumentPickerUploaderViewController::fetchSharedDeviceList() {
    std::weak_ptr<VLDocumentPickerUploaderViewController> weak = self<VLDocumentPickerUploaderViewController>();
    const auto remembered = deviceManager()->fetchSharedDeviceListWithReachabilityCompletionBlock(
        [weak](const std::shared_ptr<VLPelloranNetworkItem>& checked) {
            auto s = weak.lock();
            if (!s || !checked) return;
            auto& list = s->storageDeviceArray_;
            const auto at = std::find_if(list.begin(), list.end(), [&](const VLEZRVDevicePtr& device) {
                return device && device->zrvDeviceSerial() == checked->zrvDeviceSerial();
            });
            // A result for a device that is not in the list changes nothing.
            if (at == list.end()) return;
            *at = checked;
            // The checked entry took the old one's place, so the list keeps its order. The choice
            // is made again because the new entry may carry an address the old one lacked, or the
            // reverse.
            s->chooseCurrentDeviceFromDevices(list);
            // The table is touched on the main queue only. The weak pointer is captured again
            // rather than the locked one, so a waiting reload does not prolong the screen's life.
            pf::DispatchQueue::main().async([weak] {
                if (auto screen = weak.lock()) screen->reloadSection(0);
            });
        });
    storageDeviceArray_.clear();
    // No remembered list leaves the array empty. Null entries are dropped here, which is why
    // chooseCurrentDeviceFromDevices can take the front of this list without a further check.
    if (remembered)
        for (const auto& device : *remembered)
            if (device) storageDeviceArray_.push_back(device);
}

// Picks by falling back: the preferred serial, then the first device, then the application's own
// current device. With devices A and B, a preferred B gives B; a preferred C, which is not listed,
// gives A; an empty list gives the application's device. If that is missing too, the manager's
// current device stays as it was.
void VLDocumentPickerUploaderViewController::chooseCurrentDeviceFromDevices(
    const std::vector<VLEZRVDevicePtr>& devices) {
    const auto environment = VLImportEnvironment::current();
    VLEZRVDevicePtr chosen = importFirstWithSerial(devices, environment->preferredSerial());
    if (!chosen && !devices.empty()) chosen = devices.front();
    if (!chosen) chosen = environment->applicationCurrentDevice();
    if (!chosen) return;
    if (chosen->zrvDeviceAddress()) {
        deviceManager()->setCurrentDevice(chosen);
        return;
    }
    // A remembered device without an address: its online form, when there is one.
    std::vector<VLEZRVDevicePtr> candidates = environment->lanDevices();
    // Local devices are already in front, so a device found both locally and remotely resolves to
    // its local form. On the drive's own access point the remote devices are left out and the
    // application's current device is the only addition.
    if (environment->connectionType() == kImportDriveAccessPointConnection) {
        if (auto current = environment->applicationCurrentDevice()) candidates.push_back(current);
    } else {
        for (const auto& device : environment->wanDevices()) candidates.push_back(device);
    }
    const VLEZRVDevicePtr online = importFirstWithSerial(candidates, chosen->zrvDeviceSerial());
    // Without an online form the addressless device is still made current, so the screen shows a
    // selection even though the device was not found online.
    deviceManager()->setCurrentDevice(online ? online : chosen);
}

// Discovery only fills a gap: a device that is already current is never replaced. When nothing was
// found the current device is set to null and the overlay is hidden; the first section is reloaded
// in both cases.
void VLDocumentPickerUploaderViewController::bonjourDiscoveryFinishedNotification() {
    if (deviceManager()->currentDevice()) return;
    const std::vector<VLEZRVDevicePtr> found = VLImportEnvironment::current()->extensionDiscoveredDevices();
    deviceManager()->setCurrentDevice(found.empty() ? nullptr : found.front());
    if (found.empty() && activityOverlayView) activityOverlayView->setHidden(true);
    reloadSection(0);
}

// Cancel in the device list ends the whole import, just as this screen's own Cancel does.
void VLDocumentPickerUploaderViewController::didCancel() {
    onCancel();
}

// The network type decides which kind of connection is made and which class the device must have;
// a device of another class, or of an unlisted type, changes nothing. A connection that already
// leads to the device is left alone, since each connect method resets the service state and drops
// the relay.
void VLDocumentPickerUploaderViewController::connectToSelectedDevice(const VLEZRVDevicePtr& device) {
    if (!device) return;
    const auto environment = VLImportEnvironment::current();
    switch (device->zrvDeviceNetworkType()) {
        case kVLEZRVDeviceNetworkTypeWireless:
        case kVLEZRVDeviceNetworkTypeWired: {
            auto lan = std::dynamic_pointer_cast<VLPelloranNetworkItem>(device);
            if (!lan) return;
            // The application already talks to this address on the local network: nothing to switch.
            if (!environment->isCommunicatingWithRemoteNAS() && environment->pelloranIPAddress() == lan->ipAddress)
                return;
            connectToPelloarn(lan);
            return;
        }
        case kVLEZRVDeviceNetworkTypePassThrough: {
            auto agent = std::dynamic_pointer_cast<VLRemoteAccessDevice>(device);
            if (!agent || environment->selectedAgentID() == agent->ID) return;
            connectToRemoteTalmet(agent);
            return;
        }
        case kVLEZRVDeviceNetworkTypeRelay: {
            auto relay = std::dynamic_pointer_cast<VLRemoteAccessDevice>(device);
            if (!relay || environment->selectedRelayDeviceID() == relay->ID) return;
            connectToRemoteBrisola(relay);
            return;
        }
        default:
            return;
    }
}

// Switches to the local network. Both remote routes, agent and relay, are cleared so that only the
// address remains. This is the only one of the three switches that also stores the shared
// preferred serial; a device without an address sets an empty one.
void VLDocumentPickerUploaderViewController::connectToPelloarn(const std::shared_ptr<VLPelloranNetworkItem>& device) {
    const auto environment = VLImportEnvironment::current();
    environment->storePreferredSerial(device->serial);
    environment->storeSharedPreferredSerial(device->serial);
    environment->setServiceOK(0);
    environment->closeConnectionNotEstablishedAlertView(true);
    environment->setIsReestablishingConnection(false);
    environment->setIsServerManuallySelected(true);
    environment->setPelloranIPAddress(device->ipAddress.value_or(""));
    environment->setApplicationCurrentDevice(device);
    environment->setSelectedAgent(nullptr);
    environment->disconnectRelay();
}

// Switches to a relay: the local address and the agent are cleared first.
void VLDocumentPickerUploaderViewController::connectToRemoteBrisola(
    const std::shared_ptr<VLRemoteAccessDevice>& device) {
    const auto environment = VLImportEnvironment::current();
    environment->setServiceOK(0);
    environment->closeConnectionNotEstablishedAlertView(true);
    environment->setPelloranIPAddress("");
    environment->setSelectedAgent(nullptr);
    // Must come before connectRelayDevice: the call names no device, so in the reverse order it
    // would be aimed at the relay just connected.
    environment->disconnectRelay();
    environment->connectRelayDevice(device);
    environment->storePreferredSerial(device->serialNumber);
    environment->resetItemQueue();
}

// Switches to an agent: the local address is emptied and the relay dropped, leaving the agent as
// the only route. The agent is selected before the ping is started.
void VLDocumentPickerUploaderViewController::connectToRemoteTalmet(
    const std::shared_ptr<VLRemoteAccessDevice>& device) {
    const auto environment = VLImportEnvironment::current();
    environment->setPelloranIPAddress("");
    environment->setSelectedAgent(device);
    environment->storePreferredSerial(device->serialNumber);
    environment->setServiceOK(0);
    environment->closeConnectionNotEstablishedAlertView(true);
    environment->disconnectRelay();
    environment->wakeUpPingAsync(true);
    environment->resetItemQueue();
}
