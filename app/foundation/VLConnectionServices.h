#pragma once

// What the URL, string and cloud-folder helpers read of the current
// connection: the connection manager's device state, the hosted service's
// selected agent and the device's API table. The connection subsystem
// installs an implementation through VLServiceProvider<VLConnectionServices>.

#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"

/// The hosted remote-access agent the user selected.
struct VLHostedAgent {
    /// The agent identifier.
    std::string ID;
    /// The agent's pass-through base URL (normally ending in "/").
    std::string cloudServerBaseUrl;
};

/// What the helpers need of the connection manager's current device.
struct VLCurrentDevice {
    /// The device's Wi-Fi network name, when known.
    std::optional<std::string> ssid;
    /// Network interfaces the device announced; 1: reachable only on its own.
    long netInterfaces = 0;
};

class VLConnectionServices {
public:
    virtual ~VLConnectionServices() = default;

    /// The address of the device the app talks to ("192.168.0.1", or a relay
    /// tunnel's "127.0.0.1:port"); none when no device is known.
    virtual std::optional<std::string> pelloranIPAddress() const = 0;
    virtual std::optional<VLCurrentDevice> currentDevice() const = 0;
    /// The device UID from the last status ping; none while none answered.
    virtual std::optional<std::string> UID() const = 0;
    /// The device kind (0 none, 2, 4, 6, ... as the connection manager tests them).
    virtual long connectedZRVType() const = 0;
    /// The device firmware revision; none when not connected.
    virtual std::optional<std::string> pelloranRevision() const = 0;
    /// The device host name; none when unknown.
    virtual std::optional<std::string> hostname() const = 0;
    /// The selected hosted-service agent; none when the app talks to a device directly.
    virtual std::optional<VLHostedAgent> selectedAgent() const = 0;
    /// Whether the device's API list names the cloud root-folder query.
    virtual bool isGetCloudRootFoldersSupported() const = 0;
};

using VLConnectionServicesProvider = VLServiceProvider<VLConnectionServices>;
