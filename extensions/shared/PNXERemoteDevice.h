#pragma once

// A device of the signed-in relay account. It is reached through a tunnel
// that maps its web port to a loopback port (or, when the relay library
// finds it on the local network, at its own address), so its address is
// known only once a device connection gave it a port.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"

namespace Kesp {
struct tqDeviceItem;
}

/// The observable key of `status`.
inline constexpr char kPNXERemoteDeviceStatusKey[] = "status";

class PNXERemoteDevice : public pf::Observable,
                         public VLEZRVAccessProtocol,
                         public std::enable_shared_from_this<PNXERemoteDevice> {
public:
    /// A status this young is answered without asking the device server.
    static constexpr double kStatusCacheSeconds = 180.0;
    // `status` values.
    static constexpr long kStatusInactive = 0;
    static constexpr long kStatusActive = 1;
    static constexpr long kStatusUnknown = 2;
    static constexpr const char* kLoopbackAddress = "http://127.0.0.1";

    /// An account device (`initWtihRemoteDevice:`); its first status check is started.
    static std::shared_ptr<PNXERemoteDevice> createWithRemoteDevice(const Kesp::tqDeviceItem& item);
    /// A device of a hosted-service agent record (`initWithDictionary:`); no check is started.
    static std::shared_ptr<PNXERemoteDevice> createWithDictionary(const pf::Dictionary& record);

    std::string ID() const;
    std::string deviceName() const;
    std::string serialNumber() const;
    std::string name() const;
    std::optional<std::string> cloudServerBaseUrl() const;
    std::optional<pf::Date> lastMessageTime() const;
    long remoteAccessType() const;
    long status() const;
    double statusUpdateTimestamp() const;
    std::string address() const;
    void setIpAddress(const std::string& address);
    /// The port as a number; none: no port.
    pf::Value port() const;
    void setNewPort(const pf::Value& port);

    /// Runs `isActive` on the shared background queue (its thread registered
    /// with the library) and hands the answer to `completion` there.
    void deviceStatus(std::function<void(bool active)> completion);
    /// The status check: the cached answer when it is at most 180 s old,
    /// else the device server's (blocks the calling thread up to its time-out).
    bool isActive();

    std::optional<std::string> zrvDeviceName() const override { return deviceName(); }
    /// The address, a colon and the port.
    std::optional<std::string> zrvDeviceAddress() const override;
    std::optional<std::string> zrvDeviceSerial() const override { return serialNumber(); }
    std::optional<std::string> zrvDeviceSSID() const override { return deviceName(); }
    unsigned long zrvDeviceNetworkType() const override { return kVLEZRVDeviceNetworkTypeRelay; }
    /// The device's web service behind the tunnel needs no credentials.
    std::shared_ptr<VLEZRVAuthenticationInfo> zrvAuthenticationInfo() const override { return nullptr; }
    /// The account list records its devices itself.
    void saveItemToUserDefaults() override {}
    unsigned long zrvDeviceReachability() const override { return static_cast<unsigned long>(status()); }
    void setZrvDeviceReachability(unsigned long) override {}
    pf::Observable& zrvObservable() override { return *this; }

    pf::Value valueForKey(const std::string& key) const override;
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;
    std::string description() const override;
    std::string className() const override { return "PNXERemoteDevice"; }

private:
    PNXERemoteDevice() = default;
    void setStatus(long status);
    void setStatusUpdateTimestamp(double time);

    mutable std::mutex mutex_;
    std::string id_, deviceName_, serialNumber_, name_;
    std::optional<std::string> cloudServerBaseUrl_;
    std::optional<pf::Date> lastMessageTime_;
    long remoteAccessType_ = 0;
    long status_ = kStatusUnknown;
    double statusUpdateTimestamp_ = 0;
    std::string address_ = kLoopbackAddress;
    pf::Value port_;
};
