#include "extensions/shared/VLEVorrelConnectivity.h"

#include "extensions/shared/NSURL+Additions.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLSession.h"

std::shared_ptr<VLEVorrelConnectivity> VLEVorrelConnectivity::create(std::string user, std::string password) {
    return std::make_shared<VLEVorrelConnectivity>(std::move(user), std::move(password));
}

VLEVorrelConnectivity::VLEVorrelConnectivity(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)), connectionAPIPath_(agentsEndpoint()) {}

VLEVorrelConnectivity::~VLEVorrelConnectivity() {
    std::shared_ptr<pf::URLSessionDataTask> task;
    {
        std::lock_guard lock(taskMutex_);
        task = std::move(fetchDevicesTask_);
    }
    if (task) task->cancel();
}

std::string VLEVorrelConnectivity::agentsEndpoint() {
    const std::optional<std::string> base = vle::vorrelServiceBaseURL();
    const pf::URLPtr url = base ? pf::URL::URLWithString(*base) : nullptr;
    if (!url || !url->host()) return {};
    std::string endpoint = "https://" + *url->host();
    if (const std::optional<long> port = url->port()) endpoint += ":" + std::to_string(*port);
    return endpoint + kVLEVorrelAgentsPath;
}

void VLEVorrelConnectivity::retrieveConnectionData() {
    connectionAPIPath_ = agentsEndpoint();
}

std::shared_ptr<pf::URLSessionDataTask> VLEVorrelConnectivity::fetchDevicesTask() const {
    std::lock_guard lock(taskMutex_);
    return fetchDevicesTask_;
}

void VLEVorrelConnectivity::setDevices(Devices devices) {
    willChangeValueForKey(kVLEVorrelConnectivityDevicesKey);
    devices_ = std::move(devices);
    didChangeValueForKey(kVLEVorrelConnectivityDevicesKey);
}

void VLEVorrelConnectivity::updateDevicesListWithCompletion(Completion completion) {
    std::shared_ptr<pf::URLSessionDataTask> running;
    unsigned long fetch = 0;
    {
        std::lock_guard lock(taskMutex_);
        running = std::move(fetchDevicesTask_);
        fetch = ++fetch_;
    }
    // The cancelled fetch reports its cancellation to its own block only.
    if (running) running->cancel();
    retrieving_ = true;
    setDevices({});

    const pf::URLPtr url = pf::URL::URLWithString(connectionAPIPath_);
    if (!url) {
        std::weak_ptr<VLEVorrelConnectivity> weak = weak_from_this();
        pf::DispatchQueue::main().async([weak, fetch, completion] {
            if (auto self = weak.lock())
                self->finishFetch(fetch, std::nullopt, pf::Error::create("NSURLErrorDomain", -1000), completion);
        });
        return;
    }
    auto request = pf::URLRequest::requestWithURL(url);
    request->setValueForHTTPHeaderField(VLEZRVOperationPerformer::authorizationStringForUser(user_, password_),
                                        "Authorization");
    auto session = pf::URLSession::sessionWithConfiguration(VLEZRVOperationPerformer::deviceCallConfiguration());
    std::weak_ptr<VLEVorrelConnectivity> weak = weak_from_this();
    const std::string user = user_, password = password_;
    auto task = session->dataTaskWithRequest(request, [weak, fetch, completion, user, password](
                                                          const pf::Data& body, const pf::HTTPURLResponsePtr&,
                                                          const pf::ErrorPtr& error) {
        std::optional<Devices> devices;
        pf::ErrorPtr failure = error;
        if (!error && !body.empty()) {
            pf::ErrorPtr parseError;
            const pf::Value reply = pf::JSON::JSONObjectWithData(body, pf::kJSONReadingMutableContainers, &parseError);
            if (const pf::Array* agents = reply.array()) {
                devices.emplace();
                for (const pf::Value& agent : *agents) {
                    const pf::Dictionary* fields = agent.dictionary();
                    if (fields == nullptr) continue;
                    auto device = VLERemoteDeviceItem::create(*fields);
                    device->user = user;
                    device->password = password;
                    devices->push_back(device);
                    saveAvailableDeviceInfoForDeviceId(device->zrvDeviceSerial(), std::nullopt, user,
                                                       device->zrvDeviceAddress(), false);
                }
            } else {
                failure = parseError;
            }
        }
        pf::DispatchQueue::main().async([weak, fetch, devices, failure, completion] {
            if (auto self = weak.lock()) self->finishFetch(fetch, devices, failure, completion);
        });
    });
    {
        std::lock_guard lock(taskMutex_);
        fetchDevicesTask_ = task;
    }
    task->resume();
    session->finishTasksAndInvalidate();
}

void VLEVorrelConnectivity::finishFetch(unsigned long fetch, std::optional<Devices> devices, pf::ErrorPtr error,
                                        Completion completion) {
    bool current = false;
    {
        std::lock_guard lock(taskMutex_);
        current = fetch == fetch_;
        if (current) fetchDevicesTask_.reset();
    }
    if (!current) {
        // Replaced by a newer fetch: only its own block hears of it.
        if (completion) completion(std::nullopt, error);
        return;
    }
    if (devices) setDevices(*devices);
    retrieving_ = false;
    if (completion) completion(devices ? std::optional<Devices>(devices_) : std::nullopt, error);
    if (devices)
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLEVorrelDevicesFetchFinishedNotification);
}

std::optional<VLEVorrelConnectivity::Devices> VLEVorrelConnectivity::retrievedDevices() const {
    if (retrieving_) return std::nullopt;
    return devices_;
}

std::optional<VLEVorrelConnectivity::Devices> VLEVorrelConnectivity::onlineDevices() const {
    if (retrieving_) return std::nullopt;
    Devices online;
    const pf::Date now = pf::Date::now();
    for (const auto& device : devices_) {
        const std::optional<pf::Date>& last = device->lastMessageTime();
        if (last && now.timeIntervalSinceDate(*last) <= VLERemoteDeviceItem::kReachableMessageAge)
            online.push_back(device);
    }
    return online;
}

std::optional<VLEVorrelConnectivity::Devices> VLEVorrelConnectivity::onlineFilteredDevicesWithLocalDevices(
    const std::vector<VLEZRVDevicePtr>& localDevices) const {
    std::optional<Devices> devices = retrievedDevices();
    if (!devices) return devices;
    std::erase_if(*devices, [&](const std::shared_ptr<VLERemoteDeviceItem>& device) {
        for (const VLEZRVDevicePtr& local : localDevices) {
            if (local && local->zrvDeviceSerial() == device->zrvDeviceSerial()) return true;
        }
        return false;
    });
    return devices;
}

pf::Value VLEVorrelConnectivity::valueForKey(const std::string& key) const {
    if (key == kVLEVorrelConnectivityDevicesKey || key == kVLEVorrelConnectivityRetrievedDevicesKey) {
        if (key == kVLEVorrelConnectivityRetrievedDevicesKey && retrieving_) return pf::Value();
        pf::Array list;
        for (const auto& device : devices_) list.emplace_back(pf::ObjectPtr(device));
        return list;
    }
    return pf::Observable::valueForKey(key);
}

std::vector<std::string> VLEVorrelConnectivity::keyPathsForValuesAffectingValueForKey(const std::string& key) const {
    if (key == kVLEVorrelConnectivityRetrievedDevicesKey) return {kVLEVorrelConnectivityDevicesKey};
    return pf::Observable::keyPathsForValuesAffectingValueForKey(key);
}

std::string VLEVorrelConnectivity::description() const {
    return "<VLEVorrelConnectivity user " + user_ + ", " + std::to_string(devices_.size()) + " devices>";
}
