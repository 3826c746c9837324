#include "app/connection/VLRemoteAccessDevice.h"

#include "app/connection/VLRemoteAccessEnvironment.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UserDefaults.h"

namespace {

std::optional<std::string> text(const pf::Dictionary& d, std::string_view key) {
    const pf::Value& v = d[key];
    if (!v.isString()) return std::nullopt;
    return *v.string();
}

std::shared_ptr<pf::DateFormatter> lastMessageTimeFormatter() {
    auto formatter = pf::DateFormatter::create();
    formatter->setLocale(pf::Locale::posix());
    formatter->setTimeZone(pf::TimeZone::gmt());
    formatter->setDateFormat(VLRemoteAccessDevice::kLastMessageTimeFormat);
    return formatter;
}

bool endsWithText(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isActiveStatus(long long status) {
    return status == 0 || status == 2;
}

}  // namespace

std::shared_ptr<VLRemoteAccessDevice> VLRemoteAccessDevice::createWithDictionary(const pf::Dictionary& d) {
    auto device = create();
    device->ID = text(d, "AgentId");
    device->deviceName = text(d, "Name");
    device->serialNumber = text(d, "DeviceSerialNumber");
    device->name = text(d, "DeviceName");
    device->setCloudServerBaseUrl(text(d, "CloudServerBaseUrl"));
    if (const std::optional<std::string> time = text(d, "LastMessageTime"); !isNilOrEmpty(time)) {
        device->lastMessageTime = dateFromLastMessageTime(*time);
    }
    if (d["RemoteAccessType"].isNumber()) device->remoteAccessType = d["RemoteAccessType"].integerValue();
    device->deviceAddress = text(d, "deviceAddress");
    return device;
}

bool VLRemoteAccessDevice::isEqual(const pf::Object& other) const {
    const auto* device = dynamic_cast<const VLRemoteAccessDevice*>(&other);
    return device && ID && device->ID && *ID == *device->ID;
}

std::string VLRemoteAccessDevice::description() const {
    return pf::format("Remote Access device ID: %@ device name: %@ serial number: %@ name: %@", ID.value_or("(null)"),
                      deviceName.value_or("(null)"), serialNumber.value_or("(null)"), name.value_or("(null)"));
}

std::optional<std::string> VLRemoteAccessDevice::cloudServerBaseUrl() const {
    const auto defaults = pf::UserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kUserDefaultsTalmetDevelopementEnabled)) {
        return defaults->stringForKey(kUserDefaultsTalmetDevelopmentBaseURL);
    }
    if (!isNilOrEmpty(cloudServerBaseUrl_)) return cloudServerBaseUrl_;
    return defaults->stringForKey(kUserDefaultsTalmetProductionBaseURL);
}

void VLRemoteAccessDevice::setCloudServerBaseUrl(const std::optional<std::string>& url) {
    if (!url) {
        cloudServerBaseUrl_.reset();
        return;
    }
    cloudServerBaseUrl_ =
        endsWithText(*url, kVLVorrelPassthroughSuffix) ? *url : pf::format("%@vorrel/passthrough/", *url);
}

std::optional<std::string> VLRemoteAccessDevice::storedCloudServerBaseUrl() const {
    return cloudServerBaseUrl_;
}

long long VLRemoteAccessDevice::status() const {
    std::lock_guard lock(statusMutex_);
    return status_;
}

double VLRemoteAccessDevice::statusUpdateTimestamp() const {
    std::lock_guard lock(statusMutex_);
    return statusUpdateTimestamp_;
}

void VLRemoteAccessDevice::setStatus(long long status, double timestamp) {
    // Observers are told outside the lock: one may read the status back.
    willChangeValueForKey(kVLRemoteAccessDeviceStatusKey);
    {
        std::lock_guard lock(statusMutex_);
        status_ = status;
        statusUpdateTimestamp_ = timestamp;
    }
    didChangeValueForKey(kVLRemoteAccessDeviceStatusKey);
}

void VLRemoteAccessDevice::isActiveWithCompletionBlock(std::function<void(bool active)> completion) {
    auto answer = [completion](bool active) {
        pf::DispatchQueue::global().async([completion, active] {
            if (completion) completion(active);
        });
    };
    const double now = pf::Date::now().timeIntervalSince1970();
    if (remoteAccessType == 0) {
        answer(!lastMessageTime || now - lastMessageTime->timeIntervalSince1970() < kAgentActivitySeconds);
        return;
    }
    const long long cached = status();
    if (cached != kUnknownStatus && now - statusUpdateTimestamp() <= kRelayStatusCacheSeconds) {
        answer(isActiveStatus(cached));
        return;
    }
    std::weak_ptr<VLRemoteAccessDevice> weak = weak_from_this();
    const auto source = VLRemoteAccessDeviceStatusSourceProvider::required();
    const bool asked = ID && source && source->getDeviceStatus(*ID, [weak, answer](long status) {
        const auto self = weak.lock();
        if (self) self->setStatus(status, pf::Date::now().timeIntervalSince1970());
        if (isActiveStatus(status)) {
            pf::DispatchQueue::main().async([] {
                pf::NotificationCenter::defaultCenter()->postNotificationName(
                    kVLFinishedGettingDevicesForNotification, nullptr,
                    pf::Dictionary{{kVLFinishedGettingDevicesForKey, "RA"}});
            });
        }
        answer(isActiveStatus(status));
    });
    // No answer will come: the caller hears "not active" rather than waiting for ever.
    if (!asked) answer(false);
}

bool VLRemoteAccessDevice::isAvailableThroughCellular() const {
    return VLRemoteAccessEnvironmentCurrent()->dataPlanUP();
}

void VLRemoteAccessDevice::setStatusSource(std::shared_ptr<VLRemoteAccessDeviceStatusSource> source) {
    VLRemoteAccessDeviceStatusSourceProvider::setCurrent(std::move(source));
}

std::optional<pf::Date> VLRemoteAccessDevice::dateFromLastMessageTime(const std::string& text) {
    return lastMessageTimeFormatter()->dateFromString(text);
}

std::string VLRemoteAccessDevice::lastMessageTimeString(pf::Date date) {
    return lastMessageTimeFormatter()->stringFromDate(date);
}
