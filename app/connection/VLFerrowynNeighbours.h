#pragma once

// What the web file-manager requests ask of the remote-access managers and
// the connection: the relay user name, the relay's device IDs and the signed
// link argument, whether the app talks to a NAS through the relay, and the
// current device's kind. The default answers from the connection manager and
// the remote-access neighbour; the relay's own answers (the LAN device ID
// and the signature) come from VLRemoteAccessFerrowynServices, installed with
// the remote-access managers, and are none without it.

#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLFerrowynServices {
public:
    virtual ~VLFerrowynServices() = default;

    /// The relay user name from the app-group settings.
    virtual std::optional<std::string> remoteAccessUsername() const;
    virtual bool isCommunicatingWithRemoteNAS() const;
    /// The ID of the relay's selected device.
    virtual std::optional<std::string> selectedRelayDeviceID() const;
    /// The ID of the relay's device of that name on the local network.
    virtual std::optional<std::string> getUIDForLANRADeviceWithName(const std::string& name) const {
        (void)name;
        return std::nullopt;
    }
    /// Base64 signature over the token and the device UID; empty when signing fails,
    /// none without the relay's signer (then no link is asked for).
    virtual std::optional<std::string> didGenerateSignatureWithToken(const std::string& token,
                                                                     const std::string& deviceUID) const {
        (void)token, (void)deviceUID;
        return std::nullopt;
    }
    /// The hosted remote-access service fetches its agents again.
    virtual void getAgents();

    virtual bool isConnectedToNASDevice() const;
    /// The connected device is a Brisola NAS.
    virtual bool isBrisolaDevice() const;
    virtual std::optional<std::string> currentDeviceSSID() const;
};

using VLFerrowynServicesProvider = VLServiceProvider<VLFerrowynServices>;
