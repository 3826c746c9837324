#pragma once

// What the status ping, the wake-up ping and the folder listing ask of
// neighbours beyond the connection manager (VLWebServiceConnection): the
// Bonjour discovery, the relay connection, the alert catalogue, the
// application delegate and the network manager. Each is a narrow interface
// its owner installs through VLServiceProvider at launch; tests install
// recording fakes. Until one is installed nothing is discovered, no alert
// shows and nothing is handed on; a missing relay is reported, and then no
// relay device is selected.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class VLWebServiceFolderItem;

/// The Bonjour manager.
class VLWebServiceDiscovery {
public:
    virtual ~VLWebServiceDiscovery() = default;
    /// The "ipAddress" of each discovered device, in its order; none for a device without one.
    virtual std::vector<std::optional<std::string>> filteredZRVDeviceAddresses() const { return {}; }
    virtual void startListening() {}
    virtual void stopListening() {}
};

/// The relay (remote-access) connection manager.
class VLWebServiceRelay {
public:
    virtual ~VLWebServiceRelay() = default;
    /// A relay device is selected: the app talks to the device through the relay.
    virtual bool hasSelectedDevice() const = 0;
    /// Re-establishes the relay connection and calls `completion` with the
    /// outcome, on the main thread.
    virtual void reconnectWithCompletionHandler(std::function<void(bool success)> completion) = 0;
};

/// The alert catalogue's connection alerts.
class VLWebServiceAlerts {
public:
    virtual ~VLWebServiceAlerts() = default;
    virtual void closeConnectionNotEstablishedAlertView(bool animated) { (void)animated; }
    virtual void showConnectionNotEstablishedAlertView() {}
    /// `delegate` is the root screen that hears the alert's answer.
    virtual void showReestablishingConnectionAlertWithDelegate(const pf::ObjectPtr& delegate) { (void)delegate; }
    virtual void showConnectionLostWithMediaServerAlertView() {}
};

/// The application delegate's state the wake-up ping reads.
class VLWebServiceApplication {
public:
    virtual ~VLWebServiceApplication() = default;
    /// The app is re-establishing its connection to the device after a loss.
    virtual bool isReestablishingConnection() const { return false; }
    /// The tablet's root screen.
    virtual pf::ObjectPtr mainViewController() const { return nullptr; }
    /// The phone's root screen.
    virtual pf::ObjectPtr browseTableViewController() const { return nullptr; }
};

/// The network manager's operations the request objects call back into.
class VLWebServiceNetManager {
public:
    virtual ~VLWebServiceNetManager() = default;
    /// Takes over a folder listing while the device scans: cancels the running
    /// folder object and starts a directory list in a new one.
    virtual void fetchDirectoryList(const std::shared_ptr<VLWebServiceFolderItem>& folder, bool folderOnly,
                                    const pf::Value& userInfo) {
        (void)folder, (void)folderOnly, (void)userInfo;
    }
    virtual void cancelAllAutoUploads() {}
};

using VLWebServiceDiscoveryProvider = VLServiceProvider<VLWebServiceDiscovery>;
using VLWebServiceRelayProvider = VLServiceProvider<VLWebServiceRelay>;
using VLWebServiceAlertsProvider = VLServiceProvider<VLWebServiceAlerts>;
using VLWebServiceApplicationProvider = VLServiceProvider<VLWebServiceApplication>;
using VLWebServiceNetManagerProvider = VLServiceProvider<VLWebServiceNetManager>;
