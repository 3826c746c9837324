#pragma once

// What the import screens ask of their neighbours, behind narrow seams:
// - the extension core's new-folder alert (the default makes it) and the
//   rows, which are the platform's plain cells;
// - the application's devices and connection: the lists the import picks
//   from, and the steps that switch the application's connection to the
//   chosen device. The default answers from and acts on the landed managers;
//   tests install a recording fake.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/shared/VLEZRVAccessProtocol.h"

namespace pf {
class TableView;
class TableViewCell;
class ViewController;
}  // namespace pf
class VLEBaseItem;
class VLEServiceStatusDelegate;
class VLPelloranNetworkItem;
class VLRemoteAccessDevice;

/// The delegate of the new-folder alert.
class VLNewFolderAlertDelegate {
public:
    virtual ~VLNewFolderAlertDelegate() = default;
    virtual void controllerDidCancel() = 0;
    virtual void controllerDidSaveWithFolderName(const std::string& name) = 0;
};

/// The new-folder alert as the import screen drives it: the first object of
/// the interface file "VLNewFolderAlertControllerOrientation".
class VLImportNewFolderAlert {
public:
    virtual ~VLImportNewFolderAlert() = default;
    virtual std::shared_ptr<pf::ViewController> alertViewController() = 0;
    virtual void setAlertDelegate(const std::weak_ptr<VLNewFolderAlertDelegate>& delegate) = 0;
    /// Fills the field with the refused name and adds the notice under the message.
    virtual void setDuplicateFolderName(const std::optional<std::string>& name) = 0;
};

/// The extension core's widgets the import screens show.
class VLImportWidgets {
public:
    virtual ~VLImportWidgets() = default;
    static std::shared_ptr<VLImportWidgets> current();
    /// None installs the defaults.
    static void install(std::shared_ptr<VLImportWidgets> widgets);

    /// The alert of the interface file "VLNewFolderAlertControllerOrientation"; none: no alert can be shown.
    virtual std::shared_ptr<VLImportNewFolderAlert> makeNewFolderAlert();
    /// A listed entry's row: its title, type text, size (files) and thumbnail.
    virtual std::shared_ptr<pf::TableViewCell> contentCell(const std::shared_ptr<pf::TableView>& table,
                                                           const VLEBaseItem& item);
    /// The row that leads to the parent folder.
    virtual std::shared_ptr<pf::TableViewCell> parentCell(const std::shared_ptr<pf::TableView>& table,
                                                          const std::string& title);
    /// A device row of the device list, following the device's reachability.
    virtual std::shared_ptr<pf::TableViewCell> onlineDeviceCell(const std::shared_ptr<pf::TableView>& table,
                                                                const VLEZRVDevicePtr& device);
};

/// The application's devices and connection as the import sees them.
class VLImportEnvironment {
public:
    virtual ~VLImportEnvironment() = default;
    static std::shared_ptr<VLImportEnvironment> current();
    /// None installs the default (the landed managers).
    static void install(std::shared_ptr<VLImportEnvironment> environment);

    // ---- What the import picks from
    /// The preferred device's serial in the standard settings.
    virtual std::optional<std::string> preferredSerial();
    /// The application's current device (the connection manager's).
    virtual VLEZRVDevicePtr applicationCurrentDevice();
    /// 3 while the phone is on a drive's own access point.
    virtual long connectionType();
    /// The devices of the application's own discovery.
    virtual std::vector<VLEZRVDevicePtr> lanDevices();
    /// The relay devices and hosted agents the application knows.
    virtual std::vector<VLEZRVDevicePtr> wanDevices();
    /// The devices of the extension core's discovery.
    virtual std::vector<VLEZRVDevicePtr> extensionDiscoveredDevices();
    /// Starts the extension core's discovery, which asks `delegate` for the gateway's status first.
    virtual void startExtensionDiscovery(const std::shared_ptr<VLEServiceStatusDelegate>& delegate);
    virtual void restartExtensionDiscovery(double delay);
    virtual void stopExtensionDiscovery();

    // ---- The application's connection now
    virtual bool isCommunicatingWithRemoteNAS();
    virtual std::optional<std::string> pelloranIPAddress();
    virtual std::optional<std::string> selectedAgentID();
    virtual std::optional<std::string> selectedRelayDeviceID();

    // ---- The steps of a switch, in the order the switches take them
    /// In the standard settings, synchronised.
    virtual void storePreferredSerial(const std::optional<std::string>& serial);
    /// In the app group's settings, synchronised.
    virtual void storeSharedPreferredSerial(const std::optional<std::string>& serial);
    virtual void setServiceOK(long value);
    virtual void closeConnectionNotEstablishedAlertView(bool animated);
    virtual void setIsReestablishingConnection(bool on);
    virtual void setIsServerManuallySelected(bool on);
    virtual void setPelloranIPAddress(const std::string& address);
    virtual void setApplicationCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device);
    virtual void setSelectedAgent(const std::shared_ptr<VLRemoteAccessDevice>& agent);
    virtual void disconnectRelay();
    virtual void connectRelayDevice(const std::shared_ptr<VLRemoteAccessDevice>& device);
    virtual void wakeUpPingAsync(bool async);
    virtual void resetItemQueue();
};
