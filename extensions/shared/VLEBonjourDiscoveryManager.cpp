/*
 * Finds devices on the local network by browsing for a Bonjour service type and resolving what
 * turns up. A run first asks the gateway for its status, if a delegate is there to do so, then
 * browses; services are gathered until a batch is complete, resolved, and put by name into
 * `pellorans_`, whose changes are announced to observers. A run that finds nothing times out and
 * is repeated after a delay. The members have no lock of their own, so calls and callbacks must
 * share one thread: gateway answers and the time-out arrive on the main one.
 */
#include "extensions/shared/VLEBonjourDiscoveryManager.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "app/foundation/Reachability.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr char kVLEBonjourServiceType[] = "_pelloran_info._tcp.";
constexpr char kVLEListeningTimedOutSelector[] = "listeningTimedOut";
constexpr char kVLEStartListeningSelector[] = "startListening";
constexpr char kVLERestartSelector[] = "restartAfterSearchFailure";

std::mutex& discoveryInstanceMutex() {
    static std::mutex m;
    return m;
}
// The slot is allocated once and never freed, so no manager is destroyed during process exit, when
// things its destructor uses may already be gone.
std::shared_ptr<VLEBonjourDiscoveryManager>& discoveryInstanceSlot() {
    static auto* slot = new std::shared_ptr<VLEBonjourDiscoveryManager>();
    return *slot;
}

/// A TXT value as text, decoded from exactly its bytes; none when absent or empty.
std::optional<std::string> discoveryTXTText(const pf::Dictionary& txt, const char* key) {
    const pf::Data* data = txt[key].data();
    if (data == nullptr || data->empty()) return std::nullopt;
    return std::string(data->begin(), data->end());
}

// Follows nested keys and answers the shared null value as soon as a step is not a dictionary. The
// reference may point into `reply`, so it must not be used after that value changes or goes away.
const pf::Value& discoveryPath(const pf::Value& reply, std::initializer_list<const char*> keys) {
    static const pf::Value none;
    const pf::Value* at = &reply;
    for (const char* key : keys) {
        const pf::Dictionary* dictionary = at->dictionary();
        if (dictionary == nullptr) return none;
        at = &(*dictionary)[key];
    }
    return *at;
}

}  // namespace

VLEBonjourDiscoveryManager::VLEBonjourDiscoveryManager(int) {}

VLEBonjourDiscoveryManager::~VLEBonjourDiscoveryManager() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (serviceBrowser_) serviceBrowser_->stop();
    for (const auto& service : foundServices_) service->stop();
}

std::shared_ptr<VLEBonjourDiscoveryManager> VLEBonjourDiscoveryManager::sharedInstance() {
    std::lock_guard lock(discoveryInstanceMutex());
    if (!discoveryInstanceSlot()) discoveryInstanceSlot() = std::make_shared<VLEBonjourDiscoveryManager>(0);
    return discoveryInstanceSlot();
}

// The pointer is moved out under the lock and the manager stopped after its release:
// `stopListening` notifies observers, and one that calls `sharedInstance` would deadlock on the
// held mutex.
void VLEBonjourDiscoveryManager::resetSharedInstance() {
    std::shared_ptr<VLEBonjourDiscoveryManager> old;
    {
        std::lock_guard lock(discoveryInstanceMutex());
        old = std::move(discoveryInstanceSlot());
    }
    if (old) old->stopListening();
}

pf::Value VLEBonjourDiscoveryManager::valueForKey(const std::string& key) const {
    if (key == kVLPellorans) {
        pf::Dictionary table;
        for (const auto& [name, device] : pellorans_) table.set(name, pf::Value(pf::ObjectPtr(device)));
        return table;
    }
    return pf::Observable::valueForKey(key);
}

// MARK: - Runs

void VLEBonjourDiscoveryManager::startListening() {
    if (isListeningForServices_) return;
    stopListening();
    isListeningForServices_ = true;
    // Stopping and starting again takes the count from 1 to 2, and an answer still due for run 1
    // is then dropped in `probeAnswered`.
    const unsigned long run = ++run_;
    const std::string gateway = Reachability::getIPAddress();
    std::shared_ptr<VLEServiceStatusDelegate> delegate = serviceStatusDelegate_.lock();
    if (!delegate) {
        startBrowser();
        return;
    }
    std::weak_ptr<VLEBonjourDiscoveryManager> weak = weak_from_this();
    delegate->serviceStatusRequestWithIP("http://" + gateway, nullptr, [weak, run, gateway](const pf::Value& reply) {
        pf::DispatchQueue::main().async([weak, run, gateway, reply] {
            if (auto self = weak.lock()) self->probeAnswered(run, gateway, reply);
        });
    });
}

void VLEBonjourDiscoveryManager::probeAnswered(unsigned long run, const std::string& gateway, const pf::Value& reply) {
    // An answer for a run that was stopped or replaced starts nothing.
    if (!isListeningForServices_ || run != run_) return;
    // The serial is kept only when the gateway reports the address that was asked as its own
    // access point address. A reply that is not a dictionary leaves the earlier serial in place,
    // and browsing starts in either case.
    if (reply.dictionary() != nullptr) {
        const std::string* uid = discoveryPath(reply, {"data", "info", "UID"}).string();
        const std::string* apAddress = discoveryPath(reply, {"data", "status", "ap-interface-ip"}).string();
        if (uid != nullptr && apAddress != nullptr && *apAddress == gateway)
            apSerial_ = *uid;
        else
            apSerial_.reset();
    }
    startBrowser();
}

void VLEBonjourDiscoveryManager::startBrowser() {
    if (serviceBrowser_) {
        serviceBrowser_->stop();
        serviceBrowser_->setDelegate(nullptr);
        serviceBrowser_.reset();
    }
    serviceBrowser_ = pf::NetServiceBrowser::create();
    serviceBrowser_->setDelegate(std::static_pointer_cast<pf::NetServiceBrowserDelegate>(shared_from_this()));
    serviceBrowser_->searchForServicesOfType(kVLEBonjourServiceType, "");
    std::weak_ptr<VLEBonjourDiscoveryManager> weak = weak_from_this();
    // The time-out counts from the start of browsing, not from the gateway request. It is
    // cancelled elsewhere by the same target, selector and argument, so these have to stay
    // matched.
    pf::RunLoop::main().after(kListeningTimeOut, this, kVLEListeningTimedOutSelector, pf::Value(), [weak] {
        if (auto self = weak.lock()) self->listeningTimedOut();
    });
}

void VLEBonjourDiscoveryManager::startListeningAfterDelay(double seconds) {
    std::weak_ptr<VLEBonjourDiscoveryManager> weak = weak_from_this();
    pf::RunLoop::current().after(seconds, this, kVLEStartListeningSelector, pf::Value(), [weak] {
        if (auto self = weak.lock()) self->startListening();
    });
}

void VLEBonjourDiscoveryManager::listeningTimedOut() {
    if (!servicesBeingResolved_.empty()) return;
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification);
    // Stopping also clears the listening flag; with it still set, the delayed `startListening`
    // would return at once.
    stopListening();
    startListeningAfterDelay(kRestartDelay);
}

void VLEBonjourDiscoveryManager::stopListening() {
    isListeningForServices_ = false;
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kVLEListeningTimedOutSelector, pf::Value());
    if (serviceBrowser_) {
        serviceBrowser_->stop();
        serviceBrowser_->setDelegate(nullptr);
        serviceBrowser_.reset();
    }
    // A service stopped during its resolution leaves the list here: its stop
    // may report nothing, and a service kept there would hold back the
    // finished notice and the time-out of every later run.
    for (const auto& service : foundServices_) {
        // The delegate is detached before the stop, so that a stop reported at once cannot reach
        // `didStop` and post the finished notice for a run being given up.
        service->setDelegate(nullptr);
        service->stop();
    }
    foundServices_.clear();
    servicesBeingResolved_.clear();
    willChangeValueForKey(kVLPellorans);
    pellorans_.clear();
    didChangeValueForKey(kVLPellorans);
}

// MARK: - Browser

void VLEBonjourDiscoveryManager::didFindService(pf::NetServiceBrowser&, const std::shared_ptr<pf::NetService>& service,
                                                bool moreComing) {
    // One find is enough to call off the time-out. While `moreComing` is true services are only
    // collected; the last of the batch starts the resolution.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kVLEListeningTimedOutSelector, pf::Value());
    foundServices_.push_back(service);
    if (moreComing) return;
    for (const auto& found : foundServices_) {
        // Services of earlier batches are still in `foundServices_` and pass here again. One
        // already waiting is not listed twice, because `resolutionEnded` removes a single entry
        // and a leftover would hold back the finished notice.
        if (std::find(servicesBeingResolved_.begin(), servicesBeingResolved_.end(), found) ==
            servicesBeingResolved_.end())
            servicesBeingResolved_.push_back(found);
        found->setDelegate(std::static_pointer_cast<pf::NetServiceDelegate>(shared_from_this()));
        found->resolveWithTimeout(kResolveTimeOut);
    }
}

void VLEBonjourDiscoveryManager::didNotSearch(pf::NetServiceBrowser&, const pf::Dictionary&) {
    std::weak_ptr<VLEBonjourDiscoveryManager> weak = weak_from_this();
    pf::RunLoop::main().after(kSearchFailureRestartDelay, this, kVLERestartSelector, pf::Value(), [weak] {
        if (auto self = weak.lock()) {
            // The listening flag can still be set after a failed search, and `startListening`
            // would then do nothing, so the run is stopped first.
            self->stopListening();
            self->startListening();
        }
    });
}

// MARK: - Resolution

void VLEBonjourDiscoveryManager::didResolveAddress(pf::NetService& sender) {
    // A host "cam" on port 8080 becomes "cam:8080"; on port 80, or with no positive port, the name
    // stands alone.
    std::optional<std::string> host = sender.hostName();
    // A device that does not serve the usual port is reached on its own, as the application reaches it:
    // without it the history sends the file provider to a port the device does not serve.
    if (host && sender.port() > 0 && sender.port() != 80) *host += ":" + std::to_string(sender.port());
    // Without addresses no device is recorded, yet the service still counts as dealt with through
    // the call at the end.
    if (!sender.addresses().empty()) {
        const pf::Dictionary txt = sender.TXTRecordData()
                                       ? pf::NetService::dictionaryFromTXTRecordData(*sender.TXTRecordData())
                                       : pf::Dictionary();
        std::shared_ptr<VLPelloranNetworkItem> device;
        // A device resolved again under the same name keeps its object, so whoever holds it sees
        // the new values.
        if (auto it = pellorans_.find(sender.name()); it != pellorans_.end()) device = it->second;
        if (!device) device = VLPelloranNetworkItem::create();
        device->ipAddress = host;
        device->name = sender.name();
        device->ssid = discoveryTXTText(txt, kVLPelloranSSID);
        device->serial = discoveryTXTText(txt, "pelloranSerial");
        device->version = discoveryTXTText(txt, "pelloranVersion");
        device->model = discoveryTXTText(txt, "pelloranModel");
        const std::optional<std::string> hardwired = discoveryTXTText(txt, "hardwired");
        device->isHardwired = hardwired && pf::Value(*hardwired).boolValue();
        const std::optional<std::string> interfaces = discoveryTXTText(txt, "netInterfaces");
        device->netInterfaces = interfaces ? pf::Value(*interfaces).integerValue() : 0;
        device->setReachabilityStatus(1);
        willChangeValueForKey(kVLPellorans);
        pellorans_[sender.name()] = device;
        didChangeValueForKey(kVLPellorans);
        // The notice needs both host and serial; a device that lacks one is still in the table.
        if (host && device->serial) {
            const pf::Dictionary entry{{kVLPelloranIPAddress, *host}, {kVLPelloranSerial, *device->serial}};
            pf::NotificationCenter::defaultCenter()->postNotificationName(
                VLResolvedABonjourServicesNotification, nullptr,
                pf::Dictionary{{kVLPellorans, pf::Array{pf::Value(entry)}}});
        }
    }
    resolutionEnded(sender);
}

void VLEBonjourDiscoveryManager::didNotResolve(pf::NetService& sender, const pf::Dictionary&) {
    resolutionEnded(sender);
}

void VLEBonjourDiscoveryManager::didStop(pf::NetService& sender) {
    resolutionEnded(sender);
}

// Success, failure and stop all end here, and a service may report more than one of them. The
// later report finds no entry and returns, so with three services waiting the notice is posted
// once, when the third is removed.
void VLEBonjourDiscoveryManager::resolutionEnded(const pf::NetService& service) {
    const auto it = std::find_if(servicesBeingResolved_.begin(), servicesBeingResolved_.end(),
                                 [&](const auto& s) { return s.get() == &service; });
    if (it == servicesBeingResolved_.end()) return;
    servicesBeingResolved_.erase(it);
    if (servicesBeingResolved_.empty())
        pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification);
}

// MARK: - Devices to offer

std::vector<std::shared_ptr<VLPelloranNetworkItem>> VLEBonjourDiscoveryManager::filteredZRVDevices() const {
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> all;
    for (const auto& [name, device] : pellorans_) all.push_back(device);
    if (!apSerial_ || apSerial_->empty()) return all;
    const std::string gateway = Reachability::getIPAddress();
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> matches;
    for (const auto& device : all) {
        if (device->ipAddress == gateway && device->serial == apSerial_) matches.push_back(device);
    }
    // The gateway's device is offered alone only when exactly one matches. With three devices
    // found, one match gives a list of one, while none or two matches give all three.
    return matches.size() == 1 ? matches : all;
}
