#pragma once

// The two remote-access managers as the connection spine sees them
// (VLConnectionRemoteAccess): the hosted manager's agents and credential
// rule, the relay manager's devices and connection.

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLFerrowynNeighbours.h"
#include "app/connection/VLRemoteAccessDevice.h"

class VLRemoteAccessServices : public VLConnectionRemoteAccess {
public:
    std::optional<VLRemoteDevice> selectedAgent() const override;
    void setSelectedAgent(const std::optional<VLRemoteDevice>& agent) override;
    void resetHostedSession() override;
    long numberOfAvailableDevices() const override;
    bool hasAgents() const override;
    void selectPrefferedCommunication() override;
    void connectToTheOnlyDeviceIfAvailable() override;
    void getAgents() override;
    bool isVorrelURL(const std::string& url) const override;
    std::optional<std::string> vorrelUsername() const override;
    std::optional<std::string> vorrelPassword() const override;
    std::optional<VLRemoteDevice> selectedDevice() const override;
    void disconnect() override;
    void startDiscovery() override;
    void stopDiscovery() override;
    void logout() override;
    void autoLoginToRemoteAccess() override;
    std::vector<std::string> filteredWANDeviceSerials() const override;
    long numberOfWANDevices() const override;

    /// A descriptor as the spine reads it.
    static std::optional<VLRemoteDevice> remoteDevice(const VLRemoteAccessDevicePtr& device);
};

/// The web file manager's link from the relay manager: the ID of the relay's
/// device on the local network and the signature over the token.
class VLRemoteAccessFerrowynServices : public VLFerrowynServices {
public:
    std::optional<std::string> getUIDForLANRADeviceWithName(const std::string& name) const override;
    std::optional<std::string> didGenerateSignatureWithToken(const std::string& token,
                                                             const std::string& deviceUID) const override;
};

/// The relay manager as the relay devices' status source. It asks the manager
/// of the moment at each call, so the manager is made no earlier than before.
class VLRemoteAccessRelayStatusSource : public VLRemoteAccessDeviceStatusSource {
public:
    bool getDeviceStatus(const std::string& ID, std::function<void(long status)> completion) override;
};

/// Installs the remote-access managers as the connection spine's neighbour,
/// as the relay devices' status source, and as the web file manager's unless
/// a test put its own there.
void VLInstallRemoteAccessServices();
