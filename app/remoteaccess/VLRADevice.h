#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Kesp {
struct tqDeviceItem;
}

/// The app's record of one remote device: what the account list says, its
/// status (asked from the device server, cached for three minutes) and the
/// address and port where a connection made it reachable. Observers of
/// "zrvDeviceReachability" (and "status") are told when the status changes.
class VLRADevice : public pf::Observable {
public:
    static constexpr double kStatusCacheSeconds = 180.0;
    static constexpr int64_t kUnknownStatus = -1;
    static constexpr const char* kLoopback = "127.0.0.1";
    // Device record keys.
    static constexpr const char* kAgentIdKey = "AgentId";
    static constexpr const char* kDeviceNameKey = "DeviceName";
    static constexpr const char* kDeviceSerialNumberKey = "DeviceSerialNumber";
    static constexpr const char* kNameKey = "Name";
    static constexpr const char* kCloudServerBaseUrlKey = "CloudServerBaseUrl";
    static constexpr const char* kLastMessageTimeKey = "LastMessageTime";
    static constexpr const char* kRemoteAccessTypeKey = "RemoteAccessType";

    /// `initWithDictionary:`.
    static std::shared_ptr<VLRADevice> createWithDictionary(const pf::Dictionary& record);
    /// `initWtihRemoteDevice:`.
    static std::shared_ptr<VLRADevice> createWithRemoteDevice(const Kesp::tqDeviceItem& item);

    std::string ID() const;
    std::string deviceName() const;
    void setDeviceName(const std::string& name);
    std::string serialNumber() const;
    std::string name() const;
    std::optional<std::string> cloudServerBaseUrl() const;
    std::optional<pf::Date> lastMessageTime() const;
    int64_t remoteAccessType() const;
    void setRemoteAccessType(int64_t type);
    int64_t status() const;
    void setStatus(int64_t status);
    double statusUpdateTimestamp() const;
    std::string IpAddress() const;
    void setIpAddress(const std::string& address);
    /// `setNewPort:`; the port as a number object (none: no port).
    void setNewPort(const pf::Value& port);
    pf::Value port() const;

    /// Calls the completion with getStatus, then renews the time stamp.
    void solveDeviceStatusCompletionBlock(const std::function<void(long status)>& completion);
    /// The cached status, or the device server's answer (blocks the calling thread).
    int64_t getStatus();
    /// "%@:%@" with the address and the port.
    std::string getIpAddressAndPort() const;
    std::string description() const override;

    // The uniform storage-device access protocol.
    std::string zrvDeviceName() const { return deviceName(); }
    std::string zrvDeviceAddress() const { return getIpAddressAndPort(); }
    std::string zrvDeviceSerial() const { return serialNumber(); }
    std::string zrvDeviceSSID() const { return deviceName(); }
    long zrvDeviceReachability() const { return static_cast<long>(status()); }
    void setZrvDeviceReachability(long) {}
    long zrvDeviceNetworkType() const { return 2; }
    pf::Value zrvAuthenticationInfo() const { return {}; }
    void saveItemToUserDefaults() {}

private:
    VLRADevice() = default;

    mutable std::mutex mutex_;
    std::string id_, deviceName_, serialNumber_, name_;
    std::optional<std::string> cloudServerBaseUrl_;
    std::optional<pf::Date> lastMessageTime_;
    int64_t remoteAccessType_ = 0;
    int64_t status_ = kUnknownStatus;
    double statusUpdateTimestamp_ = 0;
    std::string ipAddress_ = kLoopback;
    pf::Value port_;
};
