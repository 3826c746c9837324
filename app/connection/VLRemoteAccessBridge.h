#pragma once

// The relay bridge as the relay connection manager drives it: the library's
// service, sign-in, the account's device list, status, the tunnel and the
// signed-in user's key. VLRAIntegrationBridge carries it to the real bridge;
// tests drive the manager over a recording fake. Changes of the device list
// are announced under "currentRemoteDeviceList" (from the bridge's queue).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Observable.h"

class VLRADevice;
namespace Kesp {
class RSAKey;
}

class VLRemoteAccessBridge : public pf::Observable {
public:
    using Devices = std::vector<std::shared_ptr<VLRADevice>>;
    using LoginCompletion = std::function<void(bool success, pf::ErrorPtr error)>;
    static constexpr char kCurrentRemoteDeviceListKey[] = "currentRemoteDeviceList";

    virtual void startRemoteAccessService() = 0;
    virtual void stopRemoteAccessService() = 0;
    /// Answers on the bridge's queue (or at once).
    virtual void loginWithUserName(const std::optional<std::string>& userName,
                                   const std::optional<std::string>& password, LoginCompletion completion) = 0;
    virtual void logout() = 0;
    /// Queues a refresh and gives the list as it is now.
    virtual std::size_t getDeviceListShouldFilterOut(bool filter) = 0;
    virtual Devices currentRemoteDeviceList() const = 0;
    virtual void solveDeviceStatus(const std::shared_ptr<VLRADevice>& device,
                                   std::function<void(long status)> completion) = 0;
    virtual void connectToDevice(const std::shared_ptr<VLRADevice>& device,
                                 std::function<void(bool success)> completion) = 0;
    virtual void disconnect() = 0;
    virtual void applicationLostForeground() = 0;
    /// The signed-in user's private key; none without one.
    virtual std::shared_ptr<const Kesp::RSAKey> userPrivateKey() const = 0;
    virtual std::optional<std::string> oemConfigurationName() const = 0;
};
