#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Operation.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kesp {
struct tqDeviceItem;
}
class VLRADevice;
class VLRAUser;

/// What the discovery reports; every method is optional.
class VLRADiscoveryDelegate {
public:
    virtual ~VLRADiscoveryDelegate() = default;
    virtual void newDeviceDiscovered(const std::shared_ptr<VLRADevice>&) {}
    virtual void updateDeviceWithDevice(const std::string& /*name*/, const std::string& /*serial*/) {}
    virtual void removeDeviceForDevice(const std::string& /*serial*/) {}
    virtual void updateDeviceWithHost(const std::string& /*address*/, const std::string& /*serial*/) {}
};

/// Fetches the account's device list over the user's authenticated link and
/// turns its entries into devices.
class VLRADiscovery : public pf::Object, public std::enable_shared_from_this<VLRADiscovery> {
public:
    using Devices = std::optional<std::vector<std::shared_ptr<VLRADevice>>>;
    using Completion = std::function<void(Devices devices, bool ok)>;
    /// Runs a block on the main thread and waits for it (the link is opened there).
    using MainThreadRunner = std::function<void(const std::function<void()>&)>;

    // The callback names registered for the four change reports.
    static constexpr const char* kAddName = "addNASDevicesWithTheFollowingDeviceAndHost";
    static constexpr const char* kUpdateDeviceName = "updateNASDevicesWithTheFollowingFoundDevice";
    static constexpr const char* kRemoveName = "removeNASDevicesWithTheFollowingFoundDevice";
    static constexpr const char* kUpdateHostName = "updateNASDevicesWithTheFollowingFoundHost";

    /// `init` / `initWithRAUser:`.
    static std::shared_ptr<VLRADiscovery> create(std::shared_ptr<VLRAUser> user = nullptr);
    ~VLRADiscovery() override;

    std::shared_ptr<VLRAUser> user() const;
    void setUser(std::shared_ptr<VLRAUser> user);
    void setDelegate(std::weak_ptr<VLRADiscoveryDelegate> delegate) { delegate_ = std::move(delegate); }
    bool secureMode() const { return secureMode_.load(); }
    void setSecureMode(bool secure) { secureMode_.store(secure); }

    /// The fetch as an operation for the caller to queue; none without a user.
    std::shared_ptr<pf::Operation> getDeviceListFromRemoteAccess(Completion completion);
    /// None for an empty list.
    static Devices remoteDevicessFromVector(const std::vector<Kesp::tqDeviceItem>& items);

    // The change reports (nothing in this system raises them).
    void addRemoteDevice(const std::string& deviceId, const std::string& deviceName, const std::string& hostAddress);
    void updateDeviceWithDevice(const std::string& deviceId, const std::string& deviceName);
    void removeDevicesForDevice(const std::string& deviceId);
    void updateDevicesWithHost(const std::string& hostAddress, const std::string& deviceId);

    /// Where the link is opened; the default is the main dispatch queue, synchronously.
    static void setMainThreadRunner(MainThreadRunner runner);

private:
    VLRADiscovery() = default;
    void registerCallbacks();
    void fetch(const std::shared_ptr<pf::Operation>& operation, const std::shared_ptr<VLRAUser>& user,
               const Completion& completion);

    mutable std::mutex mutex_;
    std::shared_ptr<VLRAUser> user_;
    std::weak_ptr<VLRADiscoveryDelegate> delegate_;
    std::atomic<bool> secureMode_{false};
};
