#include "extensions/shared/PNXERemoteDevice.h"

#include <cctype>
#include <vector>

#include "app/connection/VLRemoteAccessDevice.h"
#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "relay/connect/deviceserver/DeviceClient.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/usercred/tqDeviceItem.h"

namespace {

std::optional<std::string> remoteRecordText(const pf::Dictionary& record, const char* key) {
    if (const std::string* text = record[key].string()) return *text;
    return std::nullopt;
}

bool remoteRecordBlank(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isspace(c)) return false;
    return true;
}

double remoteDeviceNow() {
    return pf::Date::now().timeIntervalSince1970();
}

}  // namespace

std::shared_ptr<PNXERemoteDevice> PNXERemoteDevice::createWithRemoteDevice(const Kesp::tqDeviceItem& item) {
    std::shared_ptr<PNXERemoteDevice> device(new PNXERemoteDevice());
    device->id_ = item.deviceIdAsString;
    device->deviceName_ = item.deviceFriendlyName;
    device->serialNumber_ = item.deviceIdAsString;
    device->name_ = item.deviceCommercialName;
    device->remoteAccessType_ = 1;
    // The check holds the device until it has finished.
    device->deviceStatus([device](bool) { device->setStatusUpdateTimestamp(remoteDeviceNow()); });
    return device;
}

std::shared_ptr<PNXERemoteDevice> PNXERemoteDevice::createWithDictionary(const pf::Dictionary& record) {
    std::shared_ptr<PNXERemoteDevice> device(new PNXERemoteDevice());
    device->id_ = remoteRecordText(record, "AgentId").value_or("");
    device->deviceName_ = remoteRecordText(record, "DeviceName").value_or("");
    device->serialNumber_ = remoteRecordText(record, "DeviceSerialNumber").value_or("");
    device->name_ = remoteRecordText(record, "Name").value_or("");
    device->cloudServerBaseUrl_ = remoteRecordText(record, "CloudServerBaseUrl");
    if (const auto time = remoteRecordText(record, "LastMessageTime"); time && !remoteRecordBlank(*time))
        device->lastMessageTime_ = VLRemoteAccessDevice::dateFromLastMessageTime(*time);
    return device;
}

#define PNXE_DEVICE_GETTER(type, getter, field) \
    type PNXERemoteDevice::getter() const {     \
        std::lock_guard lock(mutex_);           \
        return field;                           \
    }
PNXE_DEVICE_GETTER(std::string, ID, id_)
PNXE_DEVICE_GETTER(std::string, deviceName, deviceName_)
PNXE_DEVICE_GETTER(std::string, serialNumber, serialNumber_)
PNXE_DEVICE_GETTER(std::string, name, name_)
PNXE_DEVICE_GETTER(std::optional<std::string>, cloudServerBaseUrl, cloudServerBaseUrl_)
PNXE_DEVICE_GETTER(std::optional<pf::Date>, lastMessageTime, lastMessageTime_)
PNXE_DEVICE_GETTER(long, remoteAccessType, remoteAccessType_)
PNXE_DEVICE_GETTER(long, status, status_)
PNXE_DEVICE_GETTER(double, statusUpdateTimestamp, statusUpdateTimestamp_)
PNXE_DEVICE_GETTER(std::string, address, address_)
PNXE_DEVICE_GETTER(pf::Value, port, port_)
#undef PNXE_DEVICE_GETTER

void PNXERemoteDevice::setIpAddress(const std::string& address) {
    std::lock_guard lock(mutex_);
    address_ = address;
}

void PNXERemoteDevice::setNewPort(const pf::Value& port) {
    std::lock_guard lock(mutex_);
    port_ = port;
}

void PNXERemoteDevice::setStatusUpdateTimestamp(double time) {
    std::lock_guard lock(mutex_);
    statusUpdateTimestamp_ = time;
}

void PNXERemoteDevice::setStatus(long status) {
    // Announced (status, and the reachability that follows it) on the checking thread.
    willChangeValueForKey(kPNXERemoteDeviceStatusKey);
    {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    didChangeValueForKey(kPNXERemoteDeviceStatusKey);
}

void PNXERemoteDevice::deviceStatus(std::function<void(bool active)> completion) {
    auto self = shared_from_this();
    pf::DispatchQueue::global().async([self, completion = std::move(completion)] {
        VLRAThreadRegistration registration;
        const bool active = self->isActive();
        if (completion) completion(active);
        registration.release();
    });
}

bool PNXERemoteDevice::isActive() {
    {
        std::lock_guard lock(mutex_);
        if (remoteDeviceNow() - statusUpdateTimestamp_ <= kStatusCacheSeconds && status_ != kStatusUnknown)
            return status_ == kStatusActive;
    }
    Kesp::DeviceID device;
    if (!device.fromString(ID())) {
        setStatus(kStatusUnknown);
        return false;
    }
    Kesp::DeviceClient server;
    std::vector<Kesp::DeviceClient::DeviceStatus> statuses;
    const int result = server.getStatus({device}, statuses);
    // No server, or its error reply: what was known stays.
    if (result == Kesp::DeviceClient::kNoConnection || result == Kesp::DeviceClient::kBadReplyType) return false;
    setStatus(!statuses.empty() && statuses.front() == 0 ? kStatusActive : kStatusInactive);
    setStatusUpdateTimestamp(remoteDeviceNow());
    return status() == kStatusActive;
}

std::optional<std::string> PNXERemoteDevice::zrvDeviceAddress() const {
    std::lock_guard lock(mutex_);
    return pf::format("%@:%@", address_, port_);
}

pf::Value PNXERemoteDevice::valueForKey(const std::string& key) const {
    if (key == kPNXERemoteDeviceStatusKey || key == kVLEZRVDeviceReachabilityKey) return pf::Value(status());
    return pf::Observable::valueForKey(key);
}

std::vector<std::string> PNXERemoteDevice::keyPathsForValuesAffectingValueForKey(const std::string& key) const {
    if (key == kVLEZRVDeviceReachabilityKey) return {kPNXERemoteDeviceStatusKey};
    return pf::Observable::keyPathsForValuesAffectingValueForKey(key);
}

std::string PNXERemoteDevice::description() const {
    std::lock_guard lock(mutex_);
    return pf::format("Remote Access device ID: %@ device name: %@ serial number: %@ name: %@", id_, deviceName_,
                      serialNumber_, name_);
}
