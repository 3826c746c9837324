#pragma once

#include "app/remoteaccess/VLRADeviceConnection.h"
#include "app/remoteaccess/VLRADiscovery.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class KespApplication;
class VLRAAuthentication;
class VLRADevice;
class VLRAUser;

/// A device found on the local network, as the connection manager hands it
/// over: it answers its serial number.
class VLRANetworkItem {
public:
    virtual ~VLRANetworkItem() = default;
    virtual std::string serial() const = 0;
};

/// The one object through which the app drives remote access: start, sign
/// in and out, the account's device list, status and connections. All
/// library work runs on one serial operation queue.
class VLRAIntegration : public pf::Observable,
                        public VLRADiscoveryDelegate,
                        public VLRADeviceConnectionDelegate,
                        public std::enable_shared_from_this<VLRAIntegration> {
public:
    using LoginCompletion = std::function<void(bool success, std::shared_ptr<pf::Error> error)>;
    using Devices = std::vector<std::shared_ptr<VLRADevice>>;
    using ListCompletion = std::function<void(std::optional<Devices> devices)>;

    static constexpr const char* kDeviceListKey = "currentRemoteDeviceList";
    static constexpr const char* kFinishedGettingDevicesNotification = "FinishedGettingDevicesFor";
    static constexpr int kBannerWidth = 94;

    /// `init`.
    static std::shared_ptr<VLRAIntegration> create();
    ~VLRAIntegration() override;

    void startRemoteAccessService();
    void stopRemoteAccessService();
    /// `loginWithUserName:password:completionBlock:`.
    void loginWithUserName(const std::optional<std::string>& userName, const std::optional<std::string>& password,
                           LoginCompletion completion);
    /// `loginWithUser:completion:`.
    void loginWithUser(const std::shared_ptr<VLRAUser>& user, LoginCompletion completion);
    void saveUserToFile(const std::string& path);
    void loginWithUserFromFile(const std::string& path, LoginCompletion completion);
    void logout();
    void getDeviceListWithCompletion(ListCompletion completion);
    /// Queues a refresh; the list as it is now, filtered when asked (local items first).
    std::vector<pf::ObjectPtr> getDeviceListShouldFilterOut(bool filter, const std::vector<pf::ObjectPtr>& lanDevices);
    std::vector<pf::ObjectPtr> filterWANDevices(const Devices& remote, const std::vector<pf::ObjectPtr>& lanDevices);
    void refreshCurrentDeviceWithNewlyDiscovered(const std::optional<Devices>& devices);
    void solveDeviceStatus(const std::shared_ptr<VLRADevice>& device, std::function<void(long status)> completion);
    void connectToDevice(const std::shared_ptr<VLRADevice>& device, std::function<void(bool success)> completion);
    void disconnect();
    void applicationLostForeground();
    std::shared_ptr<VLRAAuthentication> getAuthentication() const;
    std::optional<std::string> oemConfigurationName() const;

    Devices currentRemoteDeviceList() const;
    std::shared_ptr<pf::OperationQueue> operationQueueRa() const { return queue_; }
    std::shared_ptr<VLRAUser> user() const;
    std::shared_ptr<VLRADeviceConnection> remoteDeviceConnection() const;
    std::shared_ptr<KespApplication> remoteApp() const;

    // Change reports (the bridge is nobody's delegate here).
    void newDeviceDiscovered(const std::shared_ptr<VLRADevice>& device) override;
    void updateDeviceWithDevice(const std::string& name, const std::string& serial) override;
    void removeDeviceForDevice(const std::string& serial) override;
    void updateDeviceWithHost(const std::string& address, const std::string& serial) override;
    void deviceEncounteredConnectionError() override;

private:
    VLRAIntegration();
    static void banner(const char* title);
    void emptyDeviceList();
    void postOnMain(const std::string& name, const pf::Dictionary& userInfo = {});
    void queueDisconnectOfCurrentConnection();

    std::shared_ptr<pf::OperationQueue> queue_;
    mutable std::mutex mutex_;
    Devices list_;
    std::shared_ptr<KespApplication> remoteApp_;
    std::optional<std::string> oemConfigurationName_;
    std::shared_ptr<VLRAAuthentication> authentication_;
    std::shared_ptr<VLRADiscovery> remoteDiscovery_;
    std::shared_ptr<VLRADeviceConnection> remoteDeviceConnection_;
    std::shared_ptr<VLRAUser> user_;
    std::weak_ptr<pf::Operation> connectionToDeviceOp_;
};
