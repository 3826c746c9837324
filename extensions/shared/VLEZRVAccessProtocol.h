#pragma once

// The extensions' one face of a storage device, whichever way it is reached:
// on the local network (a discovered descriptor), through the hosted
// pass-through service, or through the relay. Header only: devices of the
// application's services adopt it too.
//
// A device is an observable object: observers of `kVLEZRVDeviceReachabilityKey`
// register on `zrvObservable()` and are told whenever the field the
// reachability follows changes.

#include <memory>
#include <optional>
#include <string>

#include "extensions/shared/VLEZRVAuthenticationInfo.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"

/// The observable key of `zrvDeviceReachability`.
inline constexpr char kVLEZRVDeviceReachabilityKey[] = "zrvDeviceReachability";

/// How a device is reached (`zrvDeviceNetworkType`).
enum VLEZRVDeviceNetworkType : unsigned long {
    kVLEZRVDeviceNetworkTypeNone = 0,
    kVLEZRVDeviceNetworkTypePassThrough = 1,
    kVLEZRVDeviceNetworkTypeRelay = 2,
    kVLEZRVDeviceNetworkTypeWireless = 3,
    kVLEZRVDeviceNetworkTypeWired = 4,
};

class VLEZRVAccessProtocol {
public:
    virtual ~VLEZRVAccessProtocol() = default;

    virtual std::optional<std::string> zrvDeviceName() const = 0;
    /// Base address of the device's web service (scheme, host, and a
    /// pass-through device's service path); none when the device has none.
    virtual std::optional<std::string> zrvDeviceAddress() const = 0;
    /// The device's identity in every list and in the device history.
    virtual std::optional<std::string> zrvDeviceSerial() const = 0;
    /// The title lists show the device under.
    virtual std::optional<std::string> zrvDeviceSSID() const = 0;
    virtual unsigned long zrvDeviceNetworkType() const = 0;
    /// A new object each call, or none when the device needs no credentials.
    virtual std::shared_ptr<VLEZRVAuthenticationInfo> zrvAuthenticationInfo() const = 0;
    /// Remembers the device as the user's choice.
    virtual void saveItemToUserDefaults() = 0;
    /// 1 when the device counts as reachable, 0 when not.
    virtual unsigned long zrvDeviceReachability() const = 0;
    virtual void setZrvDeviceReachability(unsigned long reachability) = 0;

    /// The device itself, as the object observers register with.
    virtual pf::Observable& zrvObservable() = 0;
    const pf::Observable& zrvObservable() const { return const_cast<VLEZRVAccessProtocol*>(this)->zrvObservable(); }
};

using VLEZRVDevicePtr = std::shared_ptr<VLEZRVAccessProtocol>;

/// The device as a value (a key-value change, a notification's object); none for none.
inline pf::Value zrvDeviceValue(const VLEZRVDevicePtr& device) {
    if (!device) return pf::Value();
    return pf::Value(pf::ObjectPtr(device, &device->zrvObservable()));
}

/// The device a value holds, or none.
inline VLEZRVDevicePtr zrvDeviceFromValue(const pf::Value& value) {
    return std::dynamic_pointer_cast<VLEZRVAccessProtocol>(value.object());
}
