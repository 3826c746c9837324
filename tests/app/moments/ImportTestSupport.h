#pragma once

// The "Open File" import under test: a recording stand-in for the
// application's devices and connection (what the import reads of them and
// every step of a switch, in order), the extension widgets' new-folder alert
// as a recording fake, and devices of both kinds.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/connection/VLRemoteAccessDevice.h"
#include "app/moments/VLDocumentPickerUploaderViewController.h"
#include "app/moments/VLImportNeighbours.h"
#include "extensions/shared/VLEContentTableViewCell.h"
#include "platform/foundation/Format.h"
#include "platform/system/NetworkReachability.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

namespace importtest {

class RecordingImportEnvironment : public VLImportAppEnvironment {
public:
    std::optional<std::string> preferred;
    VLEZRVDevicePtr applicationDevice;
    long type = 1;
    std::vector<VLEZRVDevicePtr> lan;
    std::vector<VLEZRVDevicePtr> wan;
    std::vector<VLEZRVDevicePtr> discovered;
    bool remoteNAS = false;
    std::optional<std::string> ipAddress;
    std::optional<std::string> agentID;
    std::optional<std::string> relayID;
    std::vector<std::string> calls;
    std::shared_ptr<VLEServiceStatusDelegate> statusDelegate;

    std::optional<std::string> preferredSerial() override { return preferred; }
    VLEZRVDevicePtr applicationCurrentDevice() override { return applicationDevice; }
    long connectionType() override { return type; }
    std::vector<VLEZRVDevicePtr> lanDevices() override { return lan; }
    std::vector<VLEZRVDevicePtr> wanDevices() override { return wan; }
    std::vector<VLEZRVDevicePtr> extensionDiscoveredDevices() override { return discovered; }
    void startExtensionDiscovery(const std::shared_ptr<VLEServiceStatusDelegate>& delegate) override {
        statusDelegate = delegate;
        note("startDiscovery");
    }
    void restartExtensionDiscovery(double delay) override { note(pf::format("restartDiscovery %.0f", delay)); }
    void stopExtensionDiscovery() override { note("stopDiscovery"); }
    bool isCommunicatingWithRemoteNAS() override { return remoteNAS; }
    std::optional<std::string> pelloranIPAddress() override { return ipAddress; }
    std::optional<std::string> selectedAgentID() override { return agentID; }
    std::optional<std::string> selectedRelayDeviceID() override { return relayID; }
    void storePreferredSerial(const std::optional<std::string>& serial) override {
        note("storePreferredSerial " + serial.value_or("nil"));
    }
    void storeSharedPreferredSerial(const std::optional<std::string>& serial) override {
        note("storeSharedPreferredSerial " + serial.value_or("nil"));
    }
    void setServiceOK(long value) override { note("setServiceOK " + std::to_string(value)); }
    void closeConnectionNotEstablishedAlertView(bool animated) override {
        note(std::string("closeConnectionNotEstablishedAlertView ") + (animated ? "YES" : "NO"));
    }
    void setIsReestablishingConnection(bool on) override {
        note(std::string("setIsReestablishingConnection ") + (on ? "YES" : "NO"));
    }
    void setIsServerManuallySelected(bool on) override {
        note(std::string("setIsServerManuallySelected ") + (on ? "YES" : "NO"));
    }
    void setPelloranIPAddress(const std::string& address) override { note("setPelloranIPAddress '" + address + "'"); }
    void setApplicationCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) override {
        note("setCurrentDevice " + (device ? device->serial.value_or("?") : std::string("nil")));
    }
    void setSelectedAgent(const std::shared_ptr<VLRemoteAccessDevice>& agent) override {
        note("setSelectedAgent " + (agent ? agent->ID.value_or("?") : std::string("nil")));
    }
    void disconnectRelay() override { note("disconnect"); }
    void connectRelayDevice(const std::shared_ptr<VLRemoteAccessDevice>& device) override {
        note("connectToDevice " + (device ? device->ID.value_or("?") : std::string("nil")));
    }
    void wakeUpPingAsync(bool async) override { note(std::string("wakeUpPingAsync ") + (async ? "YES" : "NO")); }
    void resetItemQueue() override { note("resetItemQueue"); }

private:
    void note(std::string call) { calls.push_back(std::move(call)); }
};

/// The new-folder alert as the screen drives it: presented, its delegate
/// and duplicate name recorded.
class RecordingNewFolderAlert : public VLImportNewFolderAlert {
public:
    std::shared_ptr<pf::ViewController> controller = std::make_shared<pf::ViewController>();
    std::weak_ptr<VLNewFolderAlertDelegate> delegate;
    std::optional<std::string> duplicate;

    std::shared_ptr<pf::ViewController> alertViewController() override { return controller; }
    void setAlertDelegate(const std::weak_ptr<VLNewFolderAlertDelegate>& d) override { delegate = d; }
    void setDuplicateFolderName(const std::optional<std::string>& name) override { duplicate = name; }
};

class RecordingImportWidgets : public VLImportAppWidgets {
public:
    std::vector<std::shared_ptr<RecordingNewFolderAlert>> alerts;
    std::shared_ptr<VLImportNewFolderAlert> makeNewFolderAlert() override {
        alerts.push_back(std::make_shared<RecordingNewFolderAlert>());
        return alerts.back();
    }
};

/// What the browse screen heard of the import.
class RecordingUploaderDelegate : public VLDocumentPickerUploaderViewControllerDelegate {
public:
    std::vector<std::string> calls;
    std::shared_ptr<pf::AlertController> alert;
    void didChooseAFolder() override { calls.push_back("didChooseAFolder"); }
    void didFinishActivity() override { calls.push_back("didFinishActivity"); }
    void didEncounterSpaceProblemWithAlert(const std::shared_ptr<pf::AlertController>& a) override {
        calls.push_back("didEncounterSpaceProblemWithAlert");
        alert = a;
    }
};

/// Every target reachable: the device manager sees the internet.
class ReachableModel final : public pf::NetworkReachabilityModel {
public:
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        return pf::kNetworkReachabilityFlagsReachable | pf::kNetworkReachabilityFlagsIsDirect;
    }
};

inline std::shared_ptr<VLPelloranNetworkItem> lanDevice(const std::string& serial,
                                                        std::optional<std::string> address = std::nullopt,
                                                        bool wired = false) {
    auto device = VLPelloranNetworkItem::create();
    device->serial = serial;
    device->ssid = "Drive " + serial;
    device->ipAddress = std::move(address);
    device->isHardwired = wired;
    device->reachabilityStatus = 1;
    return device;
}

inline std::shared_ptr<VLRemoteAccessDevice> remoteDevice(const std::string& serial, const std::string& ID,
                                                          long long type) {
    auto device = VLRemoteAccessDevice::create();
    device->serialNumber = serial;
    device->ID = ID;
    device->deviceName = "Remote " + serial;
    device->remoteAccessType = type;
    device->setCloudServerBaseUrl("https://cloud.example.test/");
    return device;
}

/// The rows of a table as its data source makes them: each row's label text.
inline std::vector<std::string> rowTexts(pf::TableViewDataSource& source, const std::shared_ptr<pf::TableView>& table,
                                         long section) {
    std::vector<std::string> out;
    if (section >= source.numberOfSectionsInTableView(table)) return out;
    for (long row = 0; row < source.numberOfRowsInSection(table, section); ++row) {
        auto cell = source.cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(row, section));
        // A content row shows its name in its own label.
        auto content = std::dynamic_pointer_cast<VLEContentTableViewCell>(cell);
        auto name = content ? content->contentNameLabel.lock() : nullptr;
        if (name)
            out.push_back(name->text());
        else
            out.push_back(cell && cell->textLabel() ? cell->textLabel()->text() : std::string("?"));
    }
    return out;
}

}  // namespace importtest
