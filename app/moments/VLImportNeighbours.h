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

#include "app/foundation/VLServiceProvider.h"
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
    virtual std::shared_ptr<VLImportNewFolderAlert> makeNewFolderAlert() = 0;
    /// A listed entry's row: its title, type text, size (files) and thumbnail.
    virtual std::shared_ptr<pf::TableViewCell> contentCell(const std::shared_ptr<pf::TableView>& table,
                                                           const VLEBaseItem& item) = 0;
    /// The row that leads to the parent folder.
    virtual std::shared_ptr<pf::TableViewCell> parentCell(const std::shared_ptr<pf::TableView>& table,
                                                          const std::string& title) = 0;
    /// A device row of the device list, following the device's reachability.
    virtual std::shared_ptr<pf::TableViewCell> onlineDeviceCell(const std::shared_ptr<pf::TableView>& table,
                                                                const VLEZRVDevicePtr& device) = 0;
};

/// The application's own ImportWidgets, installed by the composition.
class VLImportAppWidgets : public VLImportWidgets {
public:
    std::shared_ptr<VLImportNewFolderAlert> makeNewFolderAlert() override;
    std::shared_ptr<pf::TableViewCell> contentCell(const std::shared_ptr<pf::TableView>& table,
                                                   const VLEBaseItem& item) override;
    std::shared_ptr<pf::TableViewCell> parentCell(const std::shared_ptr<pf::TableView>& table,
                                                  const std::string& title) override;
    std::shared_ptr<pf::TableViewCell> onlineDeviceCell(const std::shared_ptr<pf::TableView>& table,
                                                        const VLEZRVDevicePtr& device) override;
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
    virtual std::optional<std::string> preferredSerial() = 0;
    /// The application's current device (the connection manager's).
    virtual VLEZRVDevicePtr applicationCurrentDevice() = 0;
    /// 3 while the phone is on a drive's own access point.
    virtual long connectionType() = 0;
    /// The devices of the application's own discovery.
    virtual std::vector<VLEZRVDevicePtr> lanDevices() = 0;
    /// The relay devices and hosted agents the application knows.
    virtual std::vector<VLEZRVDevicePtr> wanDevices() = 0;
    /// The devices of the extension core's discovery.
    virtual std::vector<VLEZRVDevicePtr> extensionDiscoveredDevices() = 0;
    /// Starts the extension core's discovery, which asks `delegate` for the gateway's status first.
    virtual void startExtensionDiscovery(const std::shared_ptr<VLEServiceStatusDelegate>& delegate) = 0;
    virtual void restartExtensionDiscovery(double delay) = 0;
    virtual void stopExtensionDiscovery() = 0;

    // ---- The application's connection now
    virtual bool isCommunicatingWithRemoteNAS() = 0;
    virtual std::optional<std::string> pelloranIPAddress() = 0;
    virtual std::optional<std::string> selectedAgentID() = 0;
    virtual std::optional<std::string> selectedRelayDeviceID() = 0;

    // ---- The steps of a switch, in the order the switches take them
    /// In the standard settings, synchronised.
    virtual void storePreferredSerial(const std::optional<std::string>& serial) = 0;
    /// In the app group's settings, synchronised.
    virtual void storeSharedPreferredSerial(const std::optional<std::string>& serial) = 0;
    virtual void setServiceOK(long value) = 0;
    virtual void closeConnectionNotEstablishedAlertView(bool animated) = 0;
    virtual void setIsReestablishingConnection(bool on) = 0;
    virtual void setIsServerManuallySelected(bool on) = 0;
    virtual void setPelloranIPAddress(const std::string& address) = 0;
    virtual void setApplicationCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) = 0;
    virtual void setSelectedAgent(const std::shared_ptr<VLRemoteAccessDevice>& agent) = 0;
    virtual void disconnectRelay() = 0;
    virtual void connectRelayDevice(const std::shared_ptr<VLRemoteAccessDevice>& device) = 0;
    virtual void wakeUpPingAsync(bool async) = 0;
    virtual void resetItemQueue() = 0;
};

/// The application's own ImportEnvironment, installed by the composition.
class VLImportAppEnvironment : public VLImportEnvironment {
public:
    std::optional<std::string> preferredSerial() override;
    VLEZRVDevicePtr applicationCurrentDevice() override;
    long connectionType() override;
    std::vector<VLEZRVDevicePtr> lanDevices() override;
    std::vector<VLEZRVDevicePtr> wanDevices() override;
    std::vector<VLEZRVDevicePtr> extensionDiscoveredDevices() override;
    void startExtensionDiscovery(const std::shared_ptr<VLEServiceStatusDelegate>& delegate) override;
    void restartExtensionDiscovery(double delay) override;
    void stopExtensionDiscovery() override;
    bool isCommunicatingWithRemoteNAS() override;
    std::optional<std::string> pelloranIPAddress() override;
    std::optional<std::string> selectedAgentID() override;
    std::optional<std::string> selectedRelayDeviceID() override;
    void storePreferredSerial(const std::optional<std::string>& serial) override;
    void storeSharedPreferredSerial(const std::optional<std::string>& serial) override;
    void setServiceOK(long value) override;
    void closeConnectionNotEstablishedAlertView(bool animated) override;
    void setIsReestablishingConnection(bool on) override;
    void setIsServerManuallySelected(bool on) override;
    void setPelloranIPAddress(const std::string& address) override;
    void setApplicationCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) override;
    void setSelectedAgent(const std::shared_ptr<VLRemoteAccessDevice>& agent) override;
    void disconnectRelay() override;
    void connectRelayDevice(const std::shared_ptr<VLRemoteAccessDevice>& device) override;
    void wakeUpPingAsync(bool async) override;
    void resetItemQueue() override;
};

using VLImportWidgetsProvider = VLServiceProvider<VLImportWidgets>;
using VLImportEnvironmentProvider = VLServiceProvider<VLImportEnvironment>;
