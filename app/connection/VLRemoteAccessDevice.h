#pragma once

// A device the app reaches over the internet: an agent of the hosted
// remote-access service (type 0) or a device of the relay library (any
// other type), both read from a dictionary of the same keys. It knows the
// hosted service's pass-through for the device and whether the device is
// active now. It answers the extensions' device-access protocol too
// (VLRemoteAccessDevice+VLEZRVAccess.cpp), so the import screen lists and
// picks it beside the devices of the local network.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"

/// Appended to a hosted agent's base URL; the device's own web API answers under it.
inline constexpr char kVLVorrelPassthroughSuffix[] = "vorrel/passthrough/";
/// "FinishedGettingDevicesFor": a device-list attempt ended ({"key": "Vorrel" or "RA"}).
inline constexpr char kVLFinishedGettingDevicesForNotification[] = "FinishedGettingDevicesFor";
inline constexpr char kVLFinishedGettingDevicesForKey[] = "key";

/// The relay's status of a device: the relay connection manager, which the
/// composition installs (tests install a fake).
class VLRemoteAccessDeviceStatusSource {
public:
    virtual ~VLRemoteAccessDeviceStatusSource() = default;
    /// Asks the status of `ID`; the completion comes on the relay's queue.
    /// False when nothing was asked (relay unusable, device not listed): no completion then.
    virtual bool getDeviceStatus(const std::string& ID, std::function<void(long status)> completion) = 0;
};
using VLRemoteAccessDeviceStatusSourceProvider = VLServiceProvider<VLRemoteAccessDeviceStatusSource>;

/// The observable key of `status`.
inline constexpr char kVLRemoteAccessDeviceStatusKey[] = "status";

class VLRemoteAccessDevice : public pf::Observable,
                             public VLEZRVAccessProtocol,
                             public std::enable_shared_from_this<VLRemoteAccessDevice> {
public:
    /// A hosted agent reports at least this often while it is active.
    static constexpr double kAgentActivitySeconds = 300;
    /// A relay status younger than this is answered without asking again.
    static constexpr double kRelayStatusCacheSeconds = 180;
    static constexpr long long kUnknownStatus = -1;
    /// The format of "LastMessageTime", read as GMT in the POSIX locale.
    static constexpr char kLastMessageTimeFormat[] = "yyyy-MM-dd HH:mm:ss'Z'";

    VLRemoteAccessDevice() = default;
    static std::shared_ptr<VLRemoteAccessDevice> create() { return std::make_shared<VLRemoteAccessDevice>(); }
    /// `initWithDictionary:`; the JSON null marker counts as absent.
    static std::shared_ptr<VLRemoteAccessDevice> createWithDictionary(const pf::Dictionary& dictionary);

    /// Same class and the same ID; a descriptor without ID equals nothing.
    bool isEqual(const pf::Object& other) const override;
    std::string description() const override;

    std::optional<std::string> ID;
    /// The entry's name as the remote service lists it ("Name").
    std::optional<std::string> deviceName;
    std::optional<std::string> serialNumber;
    /// The device's own name ("DeviceName").
    std::optional<std::string> name;
    std::optional<pf::Date> lastMessageTime;
    long long remoteAccessType = 0;
    std::optional<std::string> deviceAddress;

    /// The base-URL rule: the development URL when the development flag is
    /// on, else the stored URL, else the production URL.
    std::optional<std::string> cloudServerBaseUrl() const;
    /// Stores the URL with the pass-through suffix (not doubled); none clears it.
    void setCloudServerBaseUrl(const std::optional<std::string>& url);
    /// The stored URL, without the settings' say.
    std::optional<std::string> storedCloudServerBaseUrl() const;

    long long status() const;
    double statusUpdateTimestamp() const;
    /// Tells the observers of "status" (and so of the reachability), on the calling thread.
    void setStatus(long long status, double timestamp);

    /// Whether the device is active now; the completion runs on the global
    /// default-priority queue, with false when the relay gives no answer.
    void isActiveWithCompletionBlock(std::function<void(bool active)> completion);
    /// A cellular data connection is up.
    bool isAvailableThroughCellular() const;

    /// Installs the relay status source the activity check asks (none: an
    /// empty slot, reported by name; a relay device then reads as not active).
    static void setStatusSource(std::shared_ptr<VLRemoteAccessDeviceStatusSource> source);

    /// "LastMessageTime" as written and read.
    static std::optional<pf::Date> dateFromLastMessageTime(const std::string& text);
    static std::string lastMessageTimeString(pf::Date date);

    // The device-access face (VLRemoteAccessDevice+VLEZRVAccess.cpp).
    std::optional<std::string> zrvDeviceName() const override { return name; }
    /// The base URL with the pass-through suffix once, then the encoded ID.
    std::optional<std::string> zrvDeviceAddress() const override;
    std::optional<std::string> zrvDeviceSerial() const override { return serialNumber; }
    std::optional<std::string> zrvDeviceSSID() const override { return deviceName; }
    /// 2 for a relay device, 1 for a hosted agent.
    unsigned long zrvDeviceNetworkType() const override;
    /// None for a relay device; for an agent the hosted service's stored
    /// user and password, and only when the device's address is an https
    /// address of the service's host or the selected agent's domain.
    std::shared_ptr<VLEZRVAuthenticationInfo> zrvAuthenticationInfo() const override;
    void saveItemToUserDefaults() override {}
    /// From `status`: 1 gives 0, -1 gives 2 (not tested yet), any other 1.
    unsigned long zrvDeviceReachability() const override;
    void setZrvDeviceReachability(unsigned long) override {}
    pf::Observable& zrvObservable() override { return *this; }
    pf::Value valueForKey(const std::string& key) const override;
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;

private:
    std::optional<std::string> cloudServerBaseUrl_;
    mutable std::mutex statusMutex_;
    long long status_ = kUnknownStatus;
    double statusUpdateTimestamp_ = 0;
};

using VLRemoteAccessDevicePtr = std::shared_ptr<VLRemoteAccessDevice>;
