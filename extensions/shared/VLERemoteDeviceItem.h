#pragma once

// A device of the hosted remote-access service: one agent of its agents
// list, reached through the service's pass-through address for it, with the
// service's user name and password.

#include <memory>
#include <optional>
#include <string>

#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Observable.h"

/// The observable key of `lastMessageTime`.
inline constexpr char kVLERemoteDeviceItemLastMessageTimeKey[] = "lastMessageTime";

class VLERemoteDeviceItem : public pf::Observable, public VLEZRVAccessProtocol {
public:
    /// An agent reporting at most this long ago counts as reachable.
    static constexpr pf::TimeInterval kReachableMessageAge = 300;

    /// Reads one agent: "AgentId", "DeviceName", "DeviceSerialNumber",
    /// "Name", "CloudServerBaseUrl" (strings only) and "LastMessageTime"
    /// ("yyyy-MM-dd HH:mm:ss'Z'" in GMT). User and password stay empty.
    static std::shared_ptr<VLERemoteDeviceItem> create(const pf::Dictionary& agent);

    std::optional<std::string> ID;
    std::optional<std::string> deviceName;
    std::optional<std::string> serialNumber;
    std::optional<std::string> name;
    std::optional<std::string> cloudServerBaseUrl;
    /// When the agent last reported; set when it is read. Observable.
    const std::optional<pf::Date>& lastMessageTime() const { return lastMessageTime_; }
    void setLastMessageTime(std::optional<pf::Date> time) {
        setValue(kVLERemoteDeviceItemLastMessageTimeKey, lastMessageTime_, std::move(time));
    }
    /// The service's credentials, set by the lister.
    std::optional<std::string> user;
    std::optional<std::string> password;

    /// The five text fields of the agent, a missing one as null; no time, no credentials.
    pf::Dictionary toDictionary() const;
    std::string description() const override;

    std::optional<std::string> zrvDeviceName() const override { return deviceName; }
    /// The base URL, "vorrel/passthrough/" unless it ends so, and the encoded
    /// agent identifier; none without both, or for a base that is not https
    /// (the credentials go to it).
    std::optional<std::string> zrvDeviceAddress() const override;
    std::optional<std::string> zrvDeviceSerial() const override { return serialNumber; }
    std::optional<std::string> zrvDeviceSSID() const override { return name; }
    unsigned long zrvDeviceNetworkType() const override { return kVLEZRVDeviceNetworkTypePassThrough; }
    /// The service's user and password.
    std::shared_ptr<VLEZRVAuthenticationInfo> zrvAuthenticationInfo() const override;
    void saveItemToUserDefaults() override {}
    /// 1 without a last-message time or when it is at most 300 s old.
    unsigned long zrvDeviceReachability() const override;
    void setZrvDeviceReachability(unsigned long) override {}
    pf::Observable& zrvObservable() override { return *this; }

    pf::Value valueForKey(const std::string& key) const override;
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;
    std::string className() const override { return "VLERemoteDeviceItem"; }

private:
    std::optional<pf::Date> lastMessageTime_;
};
