#include "app/connection/VLPelloranNetworkItem.h"

#include <mutex>

#include "app/core/VLBaseItem.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLSession.h"
#include "platform/system/CaptiveNetwork.h"

namespace {

constexpr double kProbeTimeOutSeconds = 60;

std::optional<std::string> networkTextOf(const pf::Dictionary& c, const char* key) {
    const pf::Value& v = c[key];
    if (v.isString()) return v.stringValue();
    return std::nullopt;
}

pf::ObjectPtr decodeItem(const pf::Dictionary& coder, pf::ErrorPtr*);

void registerArchiveClasses() {
    static std::once_flag once;
    std::call_once(once, [] { pf::KeyedUnarchiver::registerClass("VLPelloranNetworkItem", &decodeItem); });
}

pf::ObjectPtr decodeItem(const pf::Dictionary& c, pf::ErrorPtr*) {
    auto item = std::make_shared<VLPelloranNetworkItem>();
    item->decodeFromCoder(c);
    item->ipAddress = networkTextOf(c, kVLPelloranNetworkItemIPAddressKey);
    item->name = networkTextOf(c, kVLPelloranNetworkItemNameKey);
    item->serial = networkTextOf(c, kVLPelloranNetworkItemSerialKey);
    item->version = networkTextOf(c, kVLPelloranNetworkItemVersionKey);
    item->model = networkTextOf(c, kVLPelloranNetworkItemModelKey);
    item->isHardwired = c[kVLPelloranNetworkItemIsHardwiredKey].boolValue();
    item->netInterfaces = c[kVLPelloranNetworkItemNetInterfacesKey].integerValue();
    item->dataRate = networkTextOf(c, kVLPelloranNetworkItemDataRateKey);
    item->reachabilityStatus = c[kVLPelloranNetworkItemReachabilityStatusKey].integerValue();
    item->lastAccessedMainScreenType = c[kVLPelloranNetworkItemLastAccessedMainScreenTypeKey].integerValue();
    item->renameInProgressScreen = 0;
    item->navigationItemsStack.reset();
    if (const pf::Array* stack = c[kVLPelloranNetworkItemNavigationItemsStackKey].array()) {
        pf::Array kept;
        for (const pf::Value& entry : *stack) {
            if (entry.isDictionary()) kept.push_back(entry);
        }
        item->navigationItemsStack = std::move(kept);
    }
    return item;
}

std::string withSSID(const std::string& slotKey) {
    std::optional<std::string> ssid = VLPelloranNetworkItem::currentWifiSSID();
    return ssid ? slotKey + *ssid : slotKey;
}

void defaultProbe(const std::shared_ptr<VLPelloranNetworkItem>& item, std::function<void(long)> completion) {
    const std::string address = item->deviceAddress.value_or(item->ipAddress.value_or(""));
    pf::URLPtr url = address.empty() ? nullptr : pf::URL::URLWithString("http://" + address + "/serviceStatus.psp");
    if (!url) {
        completion(0);
        return;
    }
    pf::URLSessionConfiguration configuration = pf::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = kProbeTimeOutSeconds;
    auto session = pf::URLSession::sessionWithConfiguration(configuration);
    auto request = pf::URLRequest::requestWithURL(url);
    request->setTimeoutInterval(kProbeTimeOutSeconds);
    auto task = session->dataTaskWithRequest(
        request, [completion](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
            long reachable = 0;
            if (!error) {
                const pf::Value reply = pf::JSON::JSONObjectWithData(data);
                const bool ok = pf::lowercaseString(reply["stat"].stringValue()) == "ok";
                const pf::Value& uid = reply["data"]["info"]["UID"];
                reachable = ok && uid.isString() && !uid.stringValue().empty() ? 1 : 0;
            }
            completion(reachable);
        });
    task->resume();
}

std::mutex& probeMutex() {
    static std::mutex m;
    return m;
}

VLPelloranNetworkItem::ReachabilityProbe& probeSlot() {
    static VLPelloranNetworkItem::ReachabilityProbe probe = &defaultProbe;
    return probe;
}

}  // namespace

VLPelloranNetworkItem::VLPelloranNetworkItem() {
    encryption = 1;
}

std::shared_ptr<VLPelloranNetworkItem> VLPelloranNetworkItem::networkItemFromRemoteAccesDevice(
    const std::optional<VLRemoteDeviceSummary>& device) {
    if (!device) return nullptr;
    auto item = create();
    item->ssid = device->deviceName;
    item->name = device->name;
    item->serial = device->serialNumber;
    item->isHardwired = true;
    return item;
}

std::string VLPelloranNetworkItem::description() const {
    return pf::format(
        "ipAddress: %@\nname: %@\nserial: %@\nversion: %@\nmodel: %@\nisHardwired: %d\n"
        "netInterfaces: %ld\nlastAccessedMainScreenType: %ld",
        ipAddress.value_or("(null)"), name.value_or("(null)"), serial.value_or("(null)"), version.value_or("(null)"),
        model.value_or("(null)"), isHardwired ? 1 : 0, static_cast<long>(netInterfaces),
        static_cast<long>(lastAccessedMainScreenType));
}

void VLPelloranNetworkItem::encodeWithCoder(pf::Dictionary& c) const {
    VLNetworkItem::encodeWithCoder(c);
    if (ipAddress) c.set(kVLPelloranNetworkItemIPAddressKey, *ipAddress);
    if (name) c.set(kVLPelloranNetworkItemNameKey, *name);
    if (serial) c.set(kVLPelloranNetworkItemSerialKey, *serial);
    if (version) c.set(kVLPelloranNetworkItemVersionKey, *version);
    if (model) c.set(kVLPelloranNetworkItemModelKey, *model);
    c.set(kVLPelloranNetworkItemIsHardwiredKey, isHardwired);
    c.set(kVLPelloranNetworkItemNetInterfacesKey, netInterfaces);
    if (dataRate) c.set(kVLPelloranNetworkItemDataRateKey, *dataRate);
    c.set(kVLPelloranNetworkItemReachabilityStatusKey, reachabilityStatus);
    c.set(kVLPelloranNetworkItemLastAccessedMainScreenTypeKey, lastAccessedMainScreenType);
    if (navigationItemsStack) c.set(kVLPelloranNetworkItemNavigationItemsStackKey, *navigationItemsStack);
}

std::optional<pf::Data> VLPelloranNetworkItem::archive() const {
    // The archiver reads the descriptor during the call and keeps nothing of it.
    const pf::ObjectPtr self(pf::ObjectPtr(), const_cast<VLPelloranNetworkItem*>(this));
    return pf::KeyedArchiver::archivedDataWithRootObject(pf::Value(self));
}

std::shared_ptr<VLPelloranNetworkItem> VLPelloranNetworkItem::unarchive(const pf::Data& data) {
    if (data.empty() || data.size() > kMaximumArchiveBytes) return nullptr;
    registerArchiveClasses();
    const pf::Value root = pf::KeyedUnarchiver::unarchivedObjectOfClasses({"VLPelloranNetworkItem"}, data);
    return root.objectAs<VLPelloranNetworkItem>();
}

std::string VLPelloranNetworkItem::slotKey(unsigned long slot) {
    return pf::format("%@-%lu", std::string(kVLPelloranNetworkItemUserDefaultsKey), slot);
}

void VLPelloranNetworkItem::saveUnderFullKey(const std::string& fullKey) const {
    const std::optional<pf::Data> data = archive();
    if (!data) return;
    auto standard = pf::UserDefaults::standardUserDefaults();
    standard->setObject(pf::Value(*data), fullKey);
    standard->synchronize();
    auto shared = sharedUserDefaults();
    shared->setObject(pf::Value(*data), fullKey);
    shared->synchronize();
}

void VLPelloranNetworkItem::saveToUserDefaultsForKey(const std::string& slotKey) {
    saveUnderFullKey(withSSID(slotKey));
}

std::shared_ptr<VLPelloranNetworkItem> VLPelloranNetworkItem::loadUnderFullKey(const std::string& fullKey,
                                                                               bool shared) {
    auto defaults = shared ? sharedUserDefaults() : pf::UserDefaults::standardUserDefaults();
    const std::optional<pf::Data> data = defaults->dataForKey(fullKey);
    if (!data) return nullptr;
    // A foreign, cut or oversized archive counts as no value.
    return unarchive(*data);
}

std::shared_ptr<VLPelloranNetworkItem> VLPelloranNetworkItem::loadFromUserDefaultsForKey(const std::string& slotKey,
                                                                                         bool isSharedContainer,
                                                                                         bool checkIfReachable) {
    const std::string fullKey = withSSID(slotKey);
    std::shared_ptr<VLPelloranNetworkItem> item = loadUnderFullKey(fullKey, isSharedContainer);
    if (!item || !checkIfReachable) return item;
    const long long stored = item->reachabilityStatus;
    item->checkIfConnectionIsAvailablewithCompletion([item, stored, fullKey](long status) {
        // Saved on the main queue under the key of the network it was loaded
        // for, so a probe that ends after a network change overwrites nothing else.
        pf::DispatchQueue::main().async([item, stored, fullKey, status] {
            item->setReachabilityStatus(status);
            auto center = pf::NotificationCenter::defaultCenter();
            if (status != stored) {
                item->saveUnderFullKey(fullKey);
                center->postNotificationName(kVLZRVDeviceReachabilityStatusChangedNotification, item);
            }
            center->postNotificationName(kVLZRVDeviceReachabilityStatusCheckFinishedNotification, item);
        });
    });
    return item;
}

void VLPelloranNetworkItem::storeNetworkItemToPersistentStack() {
    std::optional<unsigned long> match, freeSlot;
    for (unsigned long slot = 1; slot <= kNumberOfSlots; ++slot) {
        std::shared_ptr<VLPelloranNetworkItem> stored = loadFromUserDefaultsForKey(slotKey(slot), false);
        if (!stored) {
            if (!freeSlot) freeSlot = slot;
            continue;
        }
        if (serial && stored->serial && *stored->serial == *serial) match = slot;
    }
    if (match) {
        saveToUserDefaultsForKey(slotKey(*match));
    } else if (freeSlot) {
        saveToUserDefaultsForKey(slotKey(*freeSlot));
    } else {
        shiftNetworkItemsPersistentStack();
        saveToUserDefaultsForKey(slotKey(kNumberOfSlots));
    }
}

void VLPelloranNetworkItem::shiftNetworkItemsPersistentStack() {
    for (unsigned long slot = 2; slot <= kNumberOfSlots; ++slot) {
        if (std::shared_ptr<VLPelloranNetworkItem> stored = loadFromUserDefaultsForKey(slotKey(slot), false))
            stored->saveToUserDefaultsForKey(slotKey(slot - 1));
    }
}

std::optional<std::vector<std::shared_ptr<VLPelloranNetworkItem>>>
VLPelloranNetworkItem::fetchItemsSavedToPersistentStackFromSharedContainer(bool sharedContainer,
                                                                           bool checkForReachability) {
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> items;
    for (unsigned long slot = 1; slot <= kNumberOfSlots; ++slot) {
        if (auto item = loadFromUserDefaultsForKey(slotKey(slot), sharedContainer, checkForReachability))
            items.push_back(std::move(item));
    }
    if (items.empty()) return std::nullopt;
    return items;
}

long long VLPelloranNetworkItem::retreiveLastAccsessedMainScreenType() {
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> bySerial, byAddress;
    if (auto stored = fetchItemsSavedToPersistentStackAndCheckForReachability(false)) {
        for (const auto& s : *stored) {
            if (serial && s->serial == serial) bySerial.push_back(s);
            if (ipAddress && s->ipAddress == ipAddress) byAddress.push_back(s);
        }
    }
    const auto& matches = bySerial.empty() ? byAddress : bySerial;
    if (matches.empty()) {
        lastAccessedMainScreenType = 0;
        return 0;
    }
    lastAccessedMainScreenType = matches.front()->lastAccessedMainScreenType;
    navigationItemsStack = matches.front()->navigationItemsStack;
    return lastAccessedMainScreenType;
}

void VLPelloranNetworkItem::addNavigationItemToTheStack(const std::shared_ptr<VLBaseItem>& item) {
    if (!item) return;
    pf::Dictionary entry = item->convertToDictionary();
    entry.set(kVLNavigationItemsClassTypeKey, item->className());
    addNavigationItemToTheStack(entry);
}

void VLPelloranNetworkItem::addNavigationItemToTheStack(const pf::Dictionary& item) {
    if (!navigationItemsStack) navigationItemsStack = pf::Array{};
    navigationItemsStack->push_back(item);
    storeNetworkItemToPersistentStack();
}

void VLPelloranNetworkItem::removeLastNavigationItemFromTheStack() {
    if (navigationItemsStack && !navigationItemsStack->empty()) navigationItemsStack->pop_back();
    storeNetworkItemToPersistentStack();
}

void VLPelloranNetworkItem::removeFirstNavigationItemFromTheStack() {
    if (navigationItemsStack && !navigationItemsStack->empty())
        navigationItemsStack->erase(navigationItemsStack->begin());
    storeNetworkItemToPersistentStack();
}

void VLPelloranNetworkItem::removeAllNavigationItemsFromTheStack() {
    navigationItemsStack = pf::Array{};
}

pf::Array VLPelloranNetworkItem::retrieveAllNavigationItemsFromTheStack() const {
    return navigationItemsStack.value_or(pf::Array{});
}

std::optional<pf::Dictionary> VLPelloranNetworkItem::itemDictionaryAtIndex(long index) const {
    if (!navigationItemsStack || index < 0 || static_cast<std::size_t>(index) >= navigationItemsStack->size())
        return std::nullopt;
    const pf::Dictionary* d = (*navigationItemsStack)[static_cast<std::size_t>(index)].dictionary();
    return d ? std::optional<pf::Dictionary>(*d) : std::nullopt;
}

std::optional<std::string> VLPelloranNetworkItem::currentWifiSSID() {
    return pf::CaptiveNetwork::currentSSID();
}

void VLPelloranNetworkItem::setReachabilityProbe(ReachabilityProbe probe) {
    std::lock_guard lock(probeMutex());
    probeSlot() = probe ? std::move(probe) : ReachabilityProbe(&defaultProbe);
}

void VLPelloranNetworkItem::checkIfConnectionIsAvailablewithCompletion(std::function<void(long)> completion) {
    ReachabilityProbe probe;
    {
        std::lock_guard lock(probeMutex());
        probe = probeSlot();
    }
    probe(shared_from_this(), std::move(completion));
}
