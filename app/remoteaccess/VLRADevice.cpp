/*
 * Builds device records from an account-list dictionary or a relay device item and keeps their
 * status current. Getters and setters share one mutex, which is released while observers are told
 * of a status change. solveDeviceStatusCompletionBlock runs getStatus, which answers from the
 * cached status or asks the device server, and then stamps the time from which the next getStatus
 * measures the age of the cache.
 */
#include "app/remoteaccess/VLRADevice.h"

#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "relay/connect/deviceserver/DeviceClient.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/usercred/tqDeviceItem.h"

#include <cctype>
#include <vector>

namespace {

// Gives nullopt when the entry holds no string, so each caller decides whether that becomes an
// empty text or stays absent.
std::optional<std::string> raText(const pf::Dictionary& record, const char* key) {
    const std::string* s = record[key].string();
    return s != nullptr ? std::optional<std::string>(*s) : std::nullopt;
}

bool blank(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isspace(c)) return false;
    return true;
}

std::optional<pf::Date> lastMessageTimeOf(const pf::Dictionary& record) {
    const auto t = raText(record, VLRADevice::kLastMessageTimeKey);
    if (!t || blank(*t)) return std::nullopt;
    auto formatter = pf::DateFormatter::create();
    formatter->setLocale(pf::Locale::posix());
    formatter->setTimeZone(pf::TimeZone::gmt());
    // The quoted Z is matched as a literal and sets no zone, so GMT has to come from setTimeZone
    // above. A time of "08:30:00Z" is read as 08:30 GMT whatever the device's own settings are.
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss'Z'");
    return formatter->dateFromString(*t);
}

}  // namespace

std::shared_ptr<VLRADevice> VLRADevice::createWithDictionary(const pf::Dictionary& record) {
    std::shared_ptr<VLRADevice> d(new VLRADevice());
    d->id_ = raText(record, kAgentIdKey).value_or("");
    d->deviceName_ = raText(record, kDeviceNameKey).value_or("");
    d->serialNumber_ = raText(record, kDeviceSerialNumberKey).value_or("");
    d->name_ = raText(record, kNameKey).value_or("");
    // Stays optional, unlike the four texts above, so a record without a base URL can be told from
    // one with an empty URL.
    d->cloudServerBaseUrl_ = raText(record, kCloudServerBaseUrlKey);
    d->lastMessageTime_ = lastMessageTimeOf(record);
    d->remoteAccessType_ = record[kRemoteAccessTypeKey].integerValue();
    return d;
}

std::shared_ptr<VLRADevice> VLRADevice::createWithRemoteDevice(const Kesp::tqDeviceItem& item) {
    std::shared_ptr<VLRADevice> d(new VLRADevice());
    d->id_ = item.deviceIdAsString;
    d->deviceName_ = item.deviceFriendlyName;
    // The item's device ID serves as both ID and serial number. The address stays at loopback and
    // the status at unknown until a setter changes them.
    d->serialNumber_ = item.deviceIdAsString;
    d->name_ = item.deviceCommercialName;
    d->remoteAccessType_ = 1;
    return d;
}

// Each getter returns a copy made under the lock. The mutex is not recursive, so code that already
// holds it must read the fields directly, as description() does.
#define VLRA_GETTER(type, getter, field)       \
    type VLRADevice::getter() const {          \
        std::lock_guard<std::mutex> l(mutex_); \
        return field;                          \
    }
VLRA_GETTER(std::string, ID, id_)
VLRA_GETTER(std::string, deviceName, deviceName_)
VLRA_GETTER(std::string, serialNumber, serialNumber_)
VLRA_GETTER(std::string, name, name_)
VLRA_GETTER(std::optional<std::string>, cloudServerBaseUrl, cloudServerBaseUrl_)
VLRA_GETTER(std::optional<pf::Date>, lastMessageTime, lastMessageTime_)
VLRA_GETTER(int64_t, remoteAccessType, remoteAccessType_)
VLRA_GETTER(int64_t, status, status_)
VLRA_GETTER(double, statusUpdateTimestamp, statusUpdateTimestamp_)
VLRA_GETTER(std::string, IpAddress, ipAddress_)
VLRA_GETTER(pf::Value, port, port_)
#undef VLRA_GETTER

void VLRADevice::setDeviceName(const std::string& v) {
    std::lock_guard<std::mutex> l(mutex_);
    deviceName_ = v;
}

void VLRADevice::setRemoteAccessType(int64_t v) {
    std::lock_guard<std::mutex> l(mutex_);
    remoteAccessType_ = v;
}

void VLRADevice::setIpAddress(const std::string& v) {
    std::lock_guard<std::mutex> l(mutex_);
    ipAddress_ = v;
}

void VLRADevice::setNewPort(const pf::Value& v) {
    std::lock_guard<std::mutex> l(mutex_);
    port_ = v;
}

void VLRADevice::setStatus(int64_t s) {
    {
        std::lock_guard<std::mutex> l(mutex_);
        if (status_ == s) return;
    }
    // Observers are called without the lock, because one that reads status() would otherwise block
    // on the mutex. Both keys are announced since zrvDeviceReachability is computed from the
    // status.
    willChangeValueForKey("zrvDeviceReachability");
    willChangeValueForKey("status");
    {
        std::lock_guard<std::mutex> l(mutex_);
        status_ = s;
    }
    didChangeValueForKey("status");
    didChangeValueForKey("zrvDeviceReachability");
}

void VLRADevice::solveDeviceStatusCompletionBlock(const std::function<void(long)>& completion) {
    const int64_t s = getStatus();
    if (completion) completion(static_cast<long>(s));
    // The stamp is renewed after the completion has run, whatever the status was. getStatus leaves
    // the stamp alone, so calling it directly does not prolong the cache.
    std::lock_guard<std::mutex> l(mutex_);
    statusUpdateTimestamp_ = pf::Date::now().timeIntervalSince1970();
}

int64_t VLRADevice::getStatus() {
    const double age = pf::Date::now().timeIntervalSince1970() - statusUpdateTimestamp();
    VLRAThreadRegistration registration;
    // A stamp at 1000 s still serves the cache at 1180 s, but not at 1181 s. An unknown status is
    // not served from the cache, so it is asked for again on the next call.
    if (age <= kStatusCacheSeconds && status() != kUnknownStatus) return status();
    Kesp::DeviceID device;
    if (!device.fromString(ID())) {
        setStatus(kUnknownStatus);
        return status();
    }
    Kesp::DeviceClient server;
    std::vector<Kesp::DeviceClient::DeviceStatus> statuses;
    const int r = server.getStatus({device}, statuses);
    // Checked before the list, because an empty list would otherwise turn this failure into status
    // 1. A first entry above 2 matches no branch and leaves the earlier status in place.
    if (r == Kesp::DeviceClient::kBadReplyType) {
        setStatus(kUnknownStatus);
    } else if (statuses.empty()) {
        setStatus(1);
    } else if (statuses[0] <= 2) {
        setStatus(statuses[0]);
    }
    return status();
}

std::string VLRADevice::getIpAddressAndPort() const {
    std::lock_guard<std::mutex> l(mutex_);
    return pf::format("%@:%@", ipAddress_, port_);
}

std::string VLRADevice::description() const {
    std::lock_guard<std::mutex> l(mutex_);
    return pf::format("Remote Access device ID: %@ device name: %@ serial number: %@ name: %@", id_, deviceName_,
                      serialNumber_, name_);
}
