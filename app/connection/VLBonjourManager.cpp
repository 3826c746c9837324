/*
 * Discovery runs on the main thread with a detour through one worker queue. startListening() opens
 * a browse window, didFindService() gathers services and starts resolving them, and
 * didResolveAddress() copies the result for processResolved() on the discovery queue. That fills a
 * descriptor for the table and posts finishedResolving() to the main queue, which announces the
 * end once nothing is pending. The service lists have no lock and belong to the main thread;
 * tableMutex_ guards the device table and the stored list. The service name is the key that ties
 * these stages together.
 */
#include "app/connection/VLBonjourManager.h"

#include <algorithm>
#include <cctype>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/Reachability.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/SystemLog.h"

namespace {

std::mutex& bonjourInstanceMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<VLBonjourManager>& bonjourInstanceSlot() {
    static std::shared_ptr<VLBonjourManager> s;
    return s;
}

std::shared_ptr<VLConnectionApplication> app() {
    return VLNeighbour<VLConnectionApplication>();
}

/// A TXT value as text; none when absent or empty.
std::optional<std::string> txtText(const pf::Dictionary& txt, const char* key) {
    const pf::Data* data = txt[key].data();
    if (!data || data->empty()) return std::nullopt;
    return std::string(data->begin(), data->end());
}

bool isDottedIPv4(const std::string& host) {
    int parts = 0;
    std::size_t i = 0;
    // The bound includes host.size() so that an empty host or a trailing dot, as in "1.2.3.", gets
    // one more turn and fails there on an empty run.
    while (i <= host.size()) {
        std::size_t j = i;
        while (j < host.size() && std::isdigit(static_cast<unsigned char>(host[j]))) ++j;
        // The length test comes before std::stoi, which would throw on an empty or very long run
        // of digits.
        if (j == i || j - i > 3 || std::stoi(host.substr(i, j - i)) > 255) return false;
        ++parts;
        if (j == host.size()) break;
        if (host[j] != '.') return false;
        i = j + 1;
    }
    return parts == 4;
}

// Takes a copy because one trailing dot is dropped first: "zrv.local." is checked as "zrv.local".
// An empty label, as in "a..b", fails.
bool isLDHName(std::string host) {
    if (!host.empty() && host.back() == '.') host.pop_back();
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        const std::string label = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        }
        if (dot == std::string::npos) {
            // All digits at the end is an address, and that must be a whole dotted one.
            return !std::all_of(label.begin(), label.end(),
                                [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        }
        start = dot + 1;
    }
}

bool videoPlaying() {
    return app()->isVideoMediaAssetPlaying();
}

}  // namespace

VLBonjourManager::VLBonjourManager(int)
    : serviceDiscoveryQueue_(pf::DispatchQueue::create("Service discovery queue")),
      resolver_(&Reachability::addressesForHostname) {}

VLBonjourManager::~VLBonjourManager() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (serviceBrowser_) serviceBrowser_->stop();
    for (const auto& service : netServicesBeingResolved_) service->stop();
}

std::shared_ptr<VLBonjourManager> VLBonjourManager::sharedInstance() {
    std::lock_guard lock(bonjourInstanceMutex());
    if (!bonjourInstanceSlot()) bonjourInstanceSlot() = std::make_shared<VLBonjourManager>(0);
    return bonjourInstanceSlot();
}

void VLBonjourManager::resetSharedInstance() {
    // Declared before the lock, so it is destroyed after the mutex is released; if this was the
    // last reference, the destructor runs outside the lock.
    std::shared_ptr<VLBonjourManager> old;
    std::lock_guard lock(bonjourInstanceMutex());
    old = std::move(bonjourInstanceSlot());
}

// shared_from_this() needs an instance already owned by a shared_ptr, so this can't move into the
// constructor.
void VLBonjourManager::installServices() {
    VLDeviceDiscoveryProvider::setCurrent(shared_from_this());
    VLWebServiceDiscoveryProvider::setCurrent(shared_from_this());
}

// An empty resolver restores the default. Set it before services resolve, since processResolved()
// reads resolver_ on the discovery queue without a lock.
void VLBonjourManager::setHostResolver(Resolver resolver) {
    resolver_ = resolver ? std::move(resolver) : Resolver(&Reachability::addressesForHostname);
}

pf::Value VLBonjourManager::valueForKey(const std::string& key) const {
    if (key == kVLPellorans) {
        pf::Dictionary table;
        for (const auto& [name, device] : pellorans()) table.set(name, pf::Value(pf::ObjectPtr(device)));
        return table;
    }
    return pf::Observable::valueForKey(key);
}

bool VLBonjourManager::isAcceptableHostName(const std::string& host) {
    return isDottedIPv4(host) || isLDHName(host);
}

// MARK: - Browse windows

void VLBonjourManager::startListening() {
    const std::shared_ptr<VLMovieProxy> proxy = VLNetManager::sharedInstance()->movieProxyManager();
    if (proxy && proxy->isWorking() && videoPlaying()) return;
    if (app()->applicationState() != VLConnectionApplication::Active) return;
    // Runs even when a window is already open, so a repeated call still refreshes the stored list.
    updateTheArrayOfStoredNetworkItems();
    if (isListeningForServices_) return;
    // Clears what an earlier window left behind. It also resets the listening flag, so the flag
    // has to be set after this call.
    stopListening();
    // Decided once per window and read in finishedResolving(). On the router's network, automatic
    // selection waits until the getting-started screens are done.
    shouldAutoselectPreferedCommunication_ = VLPelloranConnectionManager::sharedInstance()->isConnectedToRouter()
                                                 ? app()->firstRunDoneForGettingStartedView()
                                                 : true;
    isListeningForServices_ = true;
    serviceBrowser_ = pf::NetServiceBrowser::create();
    serviceBrowser_->setDelegate(std::static_pointer_cast<pf::NetServiceBrowserDelegate>(shared_from_this()));
    serviceBrowser_->searchForServicesOfType(kVLBonjourServiceType, "");
    std::weak_ptr<VLBonjourManager> weak = weak_from_this();
    // The target and the name "listeningTimedOut" identify this delayed call; stopListening() and
    // didFindService() must use the same pair to cancel it. The weak pointer keeps a pending timer
    // from extending the manager's life.
    pf::RunLoop::main().after(kBrowseWindow, this, "listeningTimedOut", pf::Value(), [weak] {
        if (auto self = weak.lock()) self->listeningTimedOut();
    });
}

// The conditions in startListening() are tested when the delay ends, not now. If two delayed calls
// fire in a row, the second finds the window open and just refreshes the stored list.
void VLBonjourManager::startListeningAfterDelay(double seconds) {
    std::weak_ptr<VLBonjourManager> weak = weak_from_this();
    pf::RunLoop::current().after(seconds, this, "startListening", pf::Value(), [weak] {
        if (auto self = weak.lock()) self->startListening();
    });
}

// Reached when a window passes without a find, as didFindService() cancels the timer. The finished
// notice is posted here too, so observers also hear of an empty window. On Wi-Fi the next one
// opens after the pause, giving a cycle of 10 + 5 = 15 seconds.
void VLBonjourManager::listeningTimedOut() {
    if (!netServicesBeingResolved_.empty()) return;
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification);
    if (VLPelloranConnectionManager::sharedInstance()->wifiUP()) {
        stopListening();
        startListeningAfterDelay(kBrowsePause);
    }
}

void VLBonjourManager::stopListening() {
    isListeningForServices_ = false;
    // A timer left over from this window would otherwise cut a later one short.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, "listeningTimedOut", pf::Value());
    if (serviceBrowser_) {
        serviceBrowser_->stop();
        serviceBrowser_->setDelegate(nullptr);
        serviceBrowser_.reset();
    }
    for (const auto& service : netServices_) {
        service->stopMonitoring();
        service->stop();
    }
    netServices_.clear();
    // During playback the table keeps its devices, although browsing has stopped.
    if (!videoPlaying()) emptyTable();
}

void VLBonjourManager::emptyTable() {
    // The mutex stays held across both change notices. It is recursive, so code they run on this
    // thread can call pellorans() without deadlock.
    std::lock_guard lock(tableMutex_);
    willChangeValueForKey(kVLPellorans);
    pellorans_.clear();
    didChangeValueForKey(kVLPellorans);
}

// MARK: - Services

void VLBonjourManager::didFindService(pf::NetServiceBrowser&, const std::shared_ptr<pf::NetService>& service,
                                      bool moreComing) {
    // One find is enough to end the window's timeout; from here the browser runs until
    // stopListening() is called.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, "listeningTimedOut", pf::Value());
    // A service announced again under the same name replaces the earlier object, so netServices_
    // holds one entry per name.
    std::erase_if(netServices_, [&](const auto& s) { return s->name() == service->name(); });
    netServices_.push_back(service);
    updateTheArrayOfStoredNetworkItems();
    // Resolving waits for the last service of a burst, so that the whole burst is pending before
    // any result can end the batch.
    if (moreComing) return;
    // Services from earlier bursts are resolved again as well. If A is still pending when B
    // arrives, the pending list becomes A, A, B; finishedResolving() removes both A entries at
    // once.
    for (const auto& s : netServices_) {
        netServicesBeingResolved_.push_back(s);
        s->setDelegate(std::static_pointer_cast<pf::NetServiceDelegate>(shared_from_this()));
        s->resolveWithTimeout(kResolveTimeOut);
    }
}

void VLBonjourManager::didRemoveService(pf::NetServiceBrowser&, const std::shared_ptr<pf::NetService>&, bool) {
    // The device stays in the table until the next stop.
    updateTheArrayOfStoredNetworkItems();
}

void VLBonjourManager::didResolveAddress(pf::NetService& sender) {
    // Copies the fields here on the callback's thread, so the discovery queue never touches the
    // NetService object. Without a TXT record the dictionary stays empty.
    Resolved resolved{sender.name(), sender.hostName(), sender.port(), !sender.addresses().empty(), {}};
    if (const std::optional<pf::Data> txt = sender.TXTRecordData())
        resolved.txt = pf::NetService::dictionaryFromTXTRecordData(*txt);
    std::weak_ptr<VLBonjourManager> weak = weak_from_this();
    serviceDiscoveryQueue_->async([weak, resolved] {
        if (auto self = weak.lock()) self->processResolved(resolved);
    });
}

// A failed service adds no device but leaves the batch like a resolved one; otherwise the finished
// notice would never come.
void VLBonjourManager::didNotResolve(pf::NetService& sender, const pf::Dictionary&) {
    pf::SystemLog::log(pf::LogLevel::info, "Bonjour - not resolved: " + sender.name());
    const std::string name = sender.name();
    std::weak_ptr<VLBonjourManager> weak = weak_from_this();
    // Behind the resolutions still being read, so the batch ends after them.
    serviceDiscoveryQueue_->async([weak, name] {
        pf::DispatchQueue::main().async([weak, name] {
            if (auto self = weak.lock()) self->finishedResolving(name);
        });
    });
}

// Runs on the discovery queue, which keeps the host lookup off the main thread. Whatever happens
// to the service, the last step reports its name to finishedResolving().
void VLBonjourManager::processResolved(const Resolved& r) {
    std::weak_ptr<VLBonjourManager> weak = weak_from_this();
    // A missing host becomes an empty one, which the check below refuses.
    const std::string host = r.hostName.value_or("");
    // The announced host goes into the device URL: only an address or a plain host name.
    if (r.hasAddress && isAcceptableHostName(host)) {
        std::string address = host;
        if (!isDottedIPv4(host)) {
            if (const std::optional<std::vector<std::string>> found = resolver_(host)) {
                for (const std::string& a : *found) {
                    if (Reachability::addressTypeForAdress(a) == VLAddressTypeIPv4) address = a;
                }
            }
        }
        // A device that does not serve the usual port is reached on its own.
        if (r.port > 0 && r.port != 80) address += pf::format(":%ld", r.port);
        // The lock covers just the lookup. This shared pointer keeps the descriptor alive even if
        // the table is emptied before the update runs.
        std::shared_ptr<VLPelloranNetworkItem> known;
        {
            std::lock_guard lock(tableMutex_);
            auto it = pellorans_.find(r.name);
            if (it != pellorans_.end()) known = it->second;
        }
        // Copied for the closures below, which can run after r is gone.
        const pf::Dictionary txt = r.txt;
        const std::string name = r.name;
        // Rewrites the fields from the new record, so a key that is no longer announced clears its
        // old value.
        auto apply = [weak, address, txt, name](const std::shared_ptr<VLPelloranNetworkItem>& device) {
            device->ipAddress = address;
            device->name = name;
            device->ssid = txtText(txt, "pelloranSSID");
            device->serial = txtText(txt, "pelloranSerial");
            device->version = txtText(txt, "pelloranVersion");
            device->model = txtText(txt, "pelloranModel");
            const std::optional<std::string> hardwired = txtText(txt, "hardwired");
            device->isHardwired = hardwired && pf::Value(*hardwired).boolValue();
            const std::optional<std::string> interfaces = txtText(txt, "netInterfaces");
            device->netInterfaces = interfaces ? pf::Value(*interfaces).integerValue() : 0;
            const std::optional<std::string> phoneSSID = VLPelloranNetworkItem::currentWifiSSID();
            // An absent SSID never equals an absent SSID.
            const bool onPhonesNetwork = device->ssid && phoneSSID && *device->ssid == *phoneSSID;
            auto makeCurrent = [address, device] {
                const auto connection = VLPelloranConnectionManager::sharedInstance();
                connection->setPelloranIPAddress(address);
                connection->setCurrentDevice(device);
            };
            if (onPhonesNetwork) {
                // A known device is updated on the main thread and becomes current at once; a new
                // one is filled on the discovery queue and has to hop over.
                if (pf::RunLoop::isMainThread()) {
                    makeCurrent();
                } else {
                    pf::DispatchQueue::main().async(makeCurrent);
                }
            }
            // Comes last so that a new descriptor enters the table complete. For a known one it
            // triggers the change notices and restores the entry if the table was emptied
            // meanwhile.
            if (auto self = weak.lock()) self->putDevice(name, device);
        };
        if (known) {
            // A known descriptor is shared with the main thread's readers: it
            // changes there, in place.
            pf::DispatchQueue::main().async([apply, known] { apply(known); });
        } else {
            // Nobody else holds a new descriptor yet, so it can be filled on this queue.
            apply(VLPelloranNetworkItem::create());
        }
    } else if (r.hasAddress) {
        pf::SystemLog::log(pf::LogLevel::info, "Bonjour - skipped a service with an unusable host name: " + r.name);
    }
    const std::string name = r.name;
    // Posted after the update and makeCurrent, so on the main queue both have run before the batch
    // can be declared finished.
    pf::DispatchQueue::main().async([weak, name] {
        if (auto self = weak.lock()) self->finishedResolving(name);
    });
}

void VLBonjourManager::putDevice(const std::string& name, const std::shared_ptr<VLPelloranNetworkItem>& device) {
    std::lock_guard lock(tableMutex_);
    willChangeValueForKey(kVLPellorans);
    pellorans_[name] = device;
    didChangeValueForKey(kVLPellorans);
}

// A late result for a name already removed erases nothing, yet posts the notice again if the list
// is empty; observers must accept repeats.
void VLBonjourManager::finishedResolving(const std::string& serviceName) {
    std::erase_if(netServicesBeingResolved_, [&](const auto& s) { return s->name() == serviceName; });
    if (!netServicesBeingResolved_.empty()) return;
    if (shouldAutoselectPreferedCommunication_)
        VLPelloranConnectionManager::sharedInstance()->validateAvailabilityOfIPAddress();
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification);
}

// MARK: - Lists

std::map<std::string, std::shared_ptr<VLPelloranNetworkItem>> VLBonjourManager::pellorans() const {
    // The map is copied but the descriptors are shared, so a later update shows through an older
    // snapshot.
    std::lock_guard lock(tableMutex_);
    return pellorans_;
}

void VLBonjourManager::updateTheArrayOfStoredNetworkItems() {
    // Fetched before locking, so readers of the table don't wait for the store and the
    // reachability check. A failed fetch empties the list instead of keeping the old one.
    auto stored = VLPelloranNetworkItem::fetchItemsSavedToPersistentStackAndCheckForReachability(true);
    std::lock_guard lock(tableMutex_);
    arrayOfStoredNetworkItems_ = stored.value_or(std::vector<std::shared_ptr<VLPelloranNetworkItem>>{});
}

std::vector<std::shared_ptr<VLPelloranNetworkItem>> VLBonjourManager::arrayOfStoredNetworkItems() const {
    std::lock_guard lock(tableMutex_);
    return arrayOfStoredNetworkItems_;
}

std::vector<std::shared_ptr<VLPelloranNetworkItem>> VLBonjourManager::filteredZRVDevices() {
    const std::vector<std::shared_ptr<VLPelloranNetworkItem>> lan =
        VLNeighbour<VLConnectionRemoteAccess>()->LANDevices();
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> list;
    for (const auto& [name, device] : pellorans()) {
        bool relayTwin = false;
        for (const auto& l : lan) relayTwin = relayTwin || (l && l->ipAddress == device->ipAddress);
        if (!relayTwin) list.push_back(device);
    }
    for (const auto& stored : arrayOfStoredNetworkItems()) {
        if (!stored || stored->reachabilityStatus != 1) continue;
        bool known = false;
        // Compares with the list as it grows, so two stored items with one serial are added once.
        // Two absent serials count as equal.
        for (const auto& d : list) known = known || d->serial == stored->serial;
        if (known) continue;
        list.push_back(stored);
        // Building the list has this side effect: one event per stored item added, on each call.
        app()->sendEvent("Activity", "Operation Type: Add stored network item to the discovered devices list",
                         "BetterDiscovery");
    }
    for (const auto& l : lan) {
        if (l) list.push_back(l);
    }
    return list;
}

std::vector<std::optional<std::string>> VLBonjourManager::filteredZRVDeviceAddresses() const {
    std::vector<std::optional<std::string>> out;
    // The cast is needed because filteredZRVDevices() is not const. The order is kept and absent
    // addresses stay in, so positions match that list.
    for (const auto& d : const_cast<VLBonjourManager*>(this)->filteredZRVDevices()) out.push_back(d->ipAddress);
    return out;
}
