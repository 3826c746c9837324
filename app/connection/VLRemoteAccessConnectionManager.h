#pragma once

// The application's side of the relay path: signs in to the relay account,
// offers its devices (with the hosted service's agents) as the remote
// devices, connects to a chosen one and hands the tunnel's local address to
// the connection manager. Main thread, except where said; the bridge works
// on its own queue.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLRemoteAccessBridge.h"
#include "app/connection/VLRemoteAccessDevice.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/URL.h"

class VLRADevice;
namespace pf {
class KeyValueObservation;
}

/// "RAUpdateIpAndPort": the relay's tunnel address ({"address": "address:port"}).
inline constexpr char kVLRAUpdateIpAndPortNotification[] = "RAUpdateIpAndPort";
inline constexpr char kVLRAUpdateIpAndPortAddressKey[] = "address";

class VLRemoteAccessConnectionManager : public pf::Observable,
                                        public VLRemoteAccessDeviceStatusSource,
                                        public std::enable_shared_from_this<VLRemoteAccessConnectionManager> {
public:
    enum State : long { SignedOut = 0, SigningIn = 1, SignedIn = 2, SignInFailed = 3 };
    using BridgeFactory = std::function<std::shared_ptr<VLRemoteAccessBridge>()>;

    static std::shared_ptr<VLRemoteAccessConnectionManager> sharedInstance();
    /// Tests: forget the instance; the next one gets its bridge from `factory` (none: the real bridge).
    static void resetSharedInstance(BridgeFactory factory = {});
    ~VLRemoteAccessConnectionManager() override;

    void logInWithUsernameAndPassowrd(const std::optional<std::string>& username,
                                      const std::optional<std::string>& password);
    void autoLoginToRemoteAccess();
    void logout();
    /// The completion (may be empty) runs on the main thread; with false at
    /// once (next turn) when the relay is not usable or the bridge does not list the device.
    void connectToDevice(const VLRemoteAccessDevicePtr& device, std::function<void(bool success)> completion);
    void reconnectWithCompletionHandler(std::function<void(bool success)> completion);
    void disconnect();
    bool getDeviceStatus(const std::string& ID, std::function<void(long status)> completion) override;
    std::vector<VLRemoteAccessDevicePtr> filteredWANDevices() const;
    long numberOfWANDevices();
    bool isCommunicatingWithRemoteNAS() const;
    static bool isExternalLibraryAddress(const pf::URL& url);
    std::optional<std::string> getUIDForLANRADeviceWithName(const std::string& name) const;
    std::optional<std::string> getDeviceName(const VLRemoteAccessDevicePtr& device, const std::string& ip) const;
    /// Base64 of the invite signature over user name + device UID + token; "" when it cannot be made.
    std::string didGenerateSignatureWithToken(const std::string& token, const std::string& deviceUID) const;
    std::shared_ptr<VLRADevice> findNewDeviceForOldDevice(const VLRemoteAccessDevicePtr& device) const;
    void startCommunicationWithSelectedDevice(const VLRemoteAccessDevicePtr& device);
    void appEntersBackground();
    void appPresented();
    void startDiscovery() {}
    void stopDiscovery() {}

    static VLRemoteAccessDevicePtr raDeviceTransformFromNew(const std::shared_ptr<VLRADevice>& device);
    static std::shared_ptr<VLRADevice> raDeviceTransformFromOld(const VLRemoteAccessDevicePtr& device);

    const std::shared_ptr<VLRemoteAccessBridge>& remoteIntegration() const { return remoteIntegration_; }
    bool remoteLibStarted() const { return remoteLibStarted_; }
    const std::shared_ptr<VLRADevice>& connectedDevice() const { return connectedDevice_; }
    bool loginSuccesfull() const { return loginSuccesfull_; }
    bool isRAUsable() const { return isRAUsable_; }
    long state() const { return state_; }
    void setState(long state) { setValue("state", state_, state); }
    const std::optional<std::string>& username() const { return username_; }
    void setUsername(const std::optional<std::string>& username) { username_ = username; }
    /// For the sign-in screen; the manager itself keeps no password.
    const std::optional<std::string>& password() const { return password_; }
    void setPassword(const std::optional<std::string>& password) { password_ = password; }
    const std::vector<VLRemoteAccessDevicePtr>& LANDevices() const { return LANDevices_; }
    const VLRemoteAccessDevicePtr& selectedDevice() const { return selectedDevice_; }
    const VLRemoteAccessDevicePtr& tryingToConnectToRADevice() const { return tryingToConnectToRADevice_; }
    std::optional<std::string> oemConfigurationName() const;

    explicit VLRemoteAccessConnectionManager(std::shared_ptr<VLRemoteAccessBridge> bridge);

private:
    void init();
    void signIn(const std::optional<std::string>& username, const std::optional<std::string>& password);

    std::shared_ptr<VLRemoteAccessBridge> remoteIntegration_;
    std::shared_ptr<pf::KeyValueObservation> listObservation_;
    bool remoteLibStarted_ = false;
    std::shared_ptr<VLRADevice> connectedDevice_;
    bool loginSuccesfull_ = false;
    bool isRAUsable_ = false;
    long state_ = SignedOut;
    std::optional<std::string> username_;
    std::optional<std::string> password_;
    std::vector<VLRemoteAccessDevicePtr> LANDevices_;
    VLRemoteAccessDevicePtr selectedDevice_;
    VLRemoteAccessDevicePtr tryingToConnectToRADevice_;
};
