/*
 * Turns reachability flags, notifications and device selections into observable connection state,
 * and clears that state when the path to the device goes. The Wi-Fi watch feeds its first flags
 * through setWifiUP, readWifiFlags and evaluateConnectivity; later flags arrive by callback and
 * skip that last step. Clearing has two depths: switchToNotConnectedState drops identity and the
 * remote session, while clearAllForNewPelloranCommunication resets per-device status after an
 * address change. Setters announce each change by key, so the order of assignments inside a method
 * is what observers see. Blocks that run later hold weak pointers, so the instance has to be owned
 * by a shared_ptr before init runs.
 */
#include "app/connection/VLPelloranConnectionManager.h"

#include <mutex>

#include "app/connection/VLConnectionAlertFacts.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/Reachability.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/NetworkReachability.h"
#include "platform/system/SystemLog.h"

namespace {

// Both bits must be set: callers compare the masked flags with the whole mask, so an address that
// is reachable but not direct counts as Wi-Fi down.
constexpr std::uint32_t kWifiMask = pf::kNetworkReachabilityFlagsReachable | pf::kNetworkReachabilityFlagsIsDirect;

// A function-local static is built on first use, so callers do not depend on the order in which
// globals are constructed.
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
// Read or replace the slot only with instanceMutex held; this accessor does not lock.
std::shared_ptr<VLPelloranConnectionManager>& instanceSlot() {
    static std::shared_ptr<VLPelloranConnectionManager> s;
    return s;
}

// The neighbour is looked up on each use instead of being cached. Callers use the result without a
// null test, so it has to be available before state changes arrive.
std::shared_ptr<VLConnectionApplication> app() {
    return VLNeighbour<VLConnectionApplication>();
}
std::shared_ptr<VLConnectionRemoteAccess> remote() {
    return VLNeighbour<VLConnectionRemoteAccess>();
}
std::shared_ptr<VLConnectionDeviceWork> work() {
    return VLNeighbour<VLConnectionDeviceWork>();
}
std::shared_ptr<VLDeviceDiscovery> discovery() {
    return VLNeighbour<VLDeviceDiscovery>();
}

// An absent string becomes a null value, which readers can tell apart from a string that is
// present but empty.
pf::Value optionalValue(const std::optional<std::string>& s) {
    return s ? pf::Value(*s) : pf::Value();
}

}  // namespace

// The argument is ignored. Setup lives in init because weak_from_this yields nothing until
// make_shared has finished constructing the object.
VLPelloranConnectionManager::VLPelloranConnectionManager(int) {}

// Delayed calls are registered under the raw this pointer, so they are withdrawn here, before
// another object can get the same address.
VLPelloranConnectionManager::~VLPelloranConnectionManager() {
    if (hostReachable_) hostReachable_->stopNotifier();
    if (joinNetworkTimer_) joinNetworkTimer_->invalidate();
    if (reachabilityRef_) reachabilityRef_->unscheduleFromRunLoop(pf::RunLoop::main(), pf::RunLoop::kDefaultMode);
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
}

// The lock is held through init, and the mutex is not recursive: nothing that init calls directly
// may call sharedInstance again, or the thread deadlocks.
std::shared_ptr<VLPelloranConnectionManager> VLPelloranConnectionManager::sharedInstance() {
    std::lock_guard lock(instanceMutex());
    if (!instanceSlot()) {
        instanceSlot() = std::make_shared<VLPelloranConnectionManager>(0);
        instanceSlot()->init();
    }
    return instanceSlot();
}

void VLPelloranConnectionManager::resetSharedInstance() {
    // Declared before the lock, hence destroyed after it: if this was the last reference, the
    // destructor runs with the mutex already released.
    std::shared_ptr<VLPelloranConnectionManager> old;
    std::lock_guard lock(instanceMutex());
    old = std::move(instanceSlot());
}

void VLPelloranConnectionManager::init() {
    pelloranIPAddress_ = gatewayAddress();
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const std::string host =
        defaults->stringForKey(kVLUserDefaultsInternetWatchHostKey).value_or(kVLDefaultInternetWatchHost);
    hostReachable_ = Reachability::reachabilityWithHostName(host);
    if (hostReachable_) hostReachable_->startNotifier();
    // A strong capture would make the stored blocks keep the instance alive, and the destructor
    // would not run while they are registered.
    std::weak_ptr<VLPelloranConnectionManager> weak = weak_from_this();
    auto center = pf::NotificationCenter::defaultCenter();
    tokens_.push_back(
        center->addObserverForName(kVLReachabilityChangedNotification, nullptr, [weak](const pf::Notification&) {
            if (auto self = weak.lock()) self->checkNetworkStatus();
        }));
    // Empty user info is handed on as a null pointer, so the handler has a single "no result" case
    // to test.
    tokens_.push_back(
        center->addObserverForName(kVLGetNetworkSecureFinishedNotification, nullptr, [weak](const pf::Notification& n) {
            if (auto self = weak.lock())
                self->getNetworkSecurityFinishedNotification(n.userInfo().empty() ? nullptr : &n.userInfo());
        }));
    tokens_.push_back(center->addObserverForName("RAUpdateIpAndPort", nullptr, [weak](const pf::Notification& n) {
        if (auto self = weak.lock()) self->gotRAUpdateIpAndPort(n.userInfo()["address"].stringValue());
    }));
}

// shared_from_this throws if no shared_ptr owns the object. sharedInstance does not call this
// method, so creating the instance alone leaves the providers as they were.
void VLPelloranConnectionManager::installServices() {
    auto self = shared_from_this();
    VLConnectionServicesProvider::setCurrent(self);
    VLWebServiceConnectionProvider::setCurrent(self);
    VLDeviceNetworkStateProvider::setCurrent(self);
    VLRequestBuilderServicesProvider::setCurrent(self);
    installConnectionAlertFacts(self);
}

// Asked anew on each call, so a change of the phone's network shows up without any cache to reset.
std::string VLPelloranConnectionManager::gatewayAddress() const {
    return gatewayProvider_ ? gatewayProvider_() : Reachability::getIPAddress();
}

// init has already stored its first address by the time sharedInstance returns, so a provider set
// on that instance affects only later gateway lookups.
void VLPelloranConnectionManager::setGatewayAddressProvider(std::function<std::string()> provider) {
    gatewayProvider_ = std::move(provider);
}

// Each key has to match the one its setter announces. A new observable field needs a line here
// too, or a lookup by its key goes to the base class.
pf::Value VLPelloranConnectionManager::valueForKey(const std::string& key) const {
    if (key == kVLServiceOK) return serviceOK_;
    if (key == kVLWiFiUP) return wifiUP_;
    if (key == kVLUID) return optionalValue(UID_);
    if (key == kVLPelloranSSID) return optionalValue(pelloranSSID_);
    if (key == kVLPelloranClients) return optionalValue(pelloranClients_);
    if (key == "connectedNetwork") return optionalValue(connectedNetwork_);
    if (key == "pelloranIPAddress") return optionalValue(pelloranIPAddress_);
    if (key == "pelloranRevision") return optionalValue(pelloranRevision_);
    if (key == "hardwareVersion") return optionalValue(hardwareVersion_);
    if (key == "isAPMode") return isAPMode_;
    if (key == "isScanning") return isScanning_;
    if (key == "hostname") return optionalValue(hostname_);
    if (key == "batteryStatusChargedPercentage") return batteryStatusChargedPercentage_;
    if (key == "batteryStatusCharging") return batteryStatusCharging_;
    return pf::Observable::valueForKey(key);
}

// MARK: - State

void VLPelloranConnectionManager::setServiceOK(long value) {
    // Stored first, so the access-point question is asked with the flag already up. Setting 1
    // twice outside the background asks twice; setting 0 asks nothing.
    setValue(kVLServiceOK, serviceOK_, value);
    // Every assignment is a change notice, also when the value stays.
    if (serviceOK_ == 1 && app()->applicationState() != VLConnectionApplication::Background)
        askIfNetworkIsAccessPoint();
}

void VLPelloranConnectionManager::askIfNetworkIsAccessPoint() {
    work()->isNetworkAccessPoint();
}

void VLPelloranConnectionManager::setWifiUP(bool value) {
    const std::shared_ptr<VLConnectionApplication> application = app();
    // A loss reported while the app is not Active is dropped and wifiUP_ keeps its old value,
    // whereas a gain is accepted in any state. Callers therefore cannot assume that wifiUP_ equals
    // what they passed.
    if (!value && application->applicationState() != VLConnectionApplication::Active) return;
    // Has to run before the assignment, because it looks for the change from up to down while a
    // movie plays over a working service.
    if (!value && wifiUP_ && serviceOK_ == 1 && application->keyWindowPresentsMoviePlayer())
        application->setResetSkippedByMoviePlayer(true);
    setValue(kVLWiFiUP, wifiUP_, value);
}

void VLPelloranConnectionManager::setConnectedNetwork(const std::optional<std::string>& network) {
    // Copied before the assignment so the two can be compared: going from no name to "A" reads the
    // telemetry state, going from "A" to "B" does not.
    const std::optional<std::string> old = connectedNetwork_;
    setValue("connectedNetwork", connectedNetwork_, network);
    if (!isAPMode_ && isNilOrEmpty(old) && !isNilOrEmpty(network)) work()->getTelemetry();
}

void VLPelloranConnectionManager::setPelloranSSID(const std::optional<std::string>& ssid) {
    setValue(kVLPelloranSSID, pelloranSSID_, ssid);
}

void VLPelloranConnectionManager::setUID(const std::optional<std::string>& uid) {
    // UID() may be read from other threads, so the field is changed under the state lock;
    // observers are told after it is released.
    setLocked(kVLUID, UID_, uid);
}

std::shared_ptr<VLPelloranNetworkItem> VLPelloranConnectionManager::currentDeviceItem() {
    // Held across the remote lookups as well. The mutex is recursive, so a getter that locks it
    // again on this thread does not block.
    std::lock_guard lock(stateMutex_);
    if (!currentDevice_) {
        const std::shared_ptr<VLConnectionRemoteAccess> r = remote();
        // A stored device wins, then the selected agent, then the selected device. The last is
        // tried also when an agent exists but yields no item.
        std::optional<VLRemoteDevice> device = r->selectedAgent();
        std::shared_ptr<VLPelloranNetworkItem> derived = VLPelloranNetworkItem::networkItemFromRemoteAccesDevice(
            device ? std::optional(device->summary) : std::nullopt);
        if (!derived) {
            device = r->selectedDevice();
            derived = VLPelloranNetworkItem::networkItemFromRemoteAccesDevice(device ? std::optional(device->summary)
                                                                                     : std::nullopt);
        }
        // Kept only by the main thread, the one writer; other readers get it unkept.
        if (!pf::RunLoop::isMainThread()) return derived;
        // Kept without a change notice and without starting backup-status support, unlike
        // setCurrentDevice. If nothing was derived this stays null and the next call tries again.
        currentDevice_ = derived;
    }
    return currentDevice_;
}

void VLPelloranConnectionManager::setCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) {
    // Equal serials leave the stored object in place, so other fields of the new object, such as
    // its address, are not taken over. A null device passes this test and clears the current one.
    if (device && currentDevice_ && device->serial == currentDevice_->serial) return;
    // Clearing the device skips this block, so the remembered serial outlives it. A new serial
    // goes to both the standard and the shared defaults, and the two have to stay in step.
    if (device) {
        const pf::Value serial = optionalValue(device->serial);
        auto standard = pf::UserDefaults::standardUserDefaults();
        standard->setObject(serial, kUserDefaultsPrefferedZRVDevice);
        standard->synchronize();
        auto shared = sharedUserDefaults();
        shared->setObject(serial, kUserDefaultsPrefferedZRVDevice);
        shared->synchronize();
    }
    // The backup-status support of the old device stops, the new one's starts.
    const std::shared_ptr<VLPelloranNetworkItem> previous = currentDevice_;
    // The copy in previous keeps the old device alive past this assignment, so its support can
    // still be stopped, before the new one's is started.
    setLocked("currentDevice", currentDevice_, device);
    if (previous && previous != device) VLNeighbour<VLConnectionDeviceWork>()->stopBackupStatusSupport(previous);
    if (device) VLNeighbour<VLConnectionDeviceWork>()->startBackupStatusSupport(device);
}

void VLPelloranConnectionManager::setPelloranIPAddress(const std::string& address) {
    const std::shared_ptr<VLConnectionApplication> application = app();
    // While a connection is being re-established, or its alert is showing, a new address is
    // dropped entirely, not queued.
    if (application->isReestablishingConnection() || application->isReestablishingConnectionAlertShown()) return;
    const auto net = VLNetManager::sharedInstance();
    // An unchanged address keeps all status and pings only when a remote agent is selected.
    if (pelloranIPAddress_ == address) {
        if (remote()->selectedAgent()) net->wakeUpPing();
    } else {
        std::shared_ptr<VLPelloranNetworkItem> match;
        for (const auto& device : discovery()->filteredZRVDevices()) {
            if (device && device->ipAddress == address) {
                match = device;
                break;
            }
        }
        // The device goes first, so observers told of the new address already find the matching
        // device. With no match the current device is cleared. Status is reset before the ping, so
        // that its results land on fresh state.
        setCurrentDevice(match);
        setLocked("pelloranIPAddress", pelloranIPAddress_, std::optional<std::string>(address));
        clearAllForNewPelloranCommunication();
        net->wakeUpPing();
    }
    // Reached for an unchanged address too, so naming any non-empty address forgets the earlier
    // failure.
    if (!isNilOrEmpty(pelloranIPAddress_)) failedToConnectNetwork_.reset();
}

void VLPelloranConnectionManager::updateIP(const std::string& address) {
    // The current device, its status and the recorded failed network stay as they are, so this
    // fits only a new address for the same device.
    setLocked("pelloranIPAddress", pelloranIPAddress_, std::optional<std::string>(address));
    VLNetManager::sharedInstance()->wakeUpPing();
}

void VLPelloranConnectionManager::gotRAUpdateIpAndPort(const std::string& addressAndPort) {
    if (!currentDevice_) return;
    // Changes the shared item in place: other holders of the same pointer see the new address, and
    // no change notice is sent. Only a stored device is updated; none is derived here.
    currentDevice_->deviceAddress = addressAndPort;
    // A new relay address: the backup-status support is asked for again.
    VLNeighbour<VLConnectionDeviceWork>()->startBackupStatusSupport(currentDevice_);
}

void VLPelloranConnectionManager::selectedAgentChanged(bool differentObject) {
    // Switching from one agent to another leaves SSID and UID alone; they are cleared only when
    // the change ends with no agent.
    if (!differentObject || remote()->selectedAgent()) return;
    // The SSID has to be emptied first, because clearForNewSSID compares pelloranSSID_ with the
    // remembered name.
    setPelloranSSID(std::nullopt);
    clearForNewSSID();
    setUID(std::nullopt);
}

void VLPelloranConnectionManager::setBatteryStatusChargedPercentage(long p) {
    setValue("batteryStatusChargedPercentage", batteryStatusChargedPercentage_, p);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const std::string key =
        lastLowBatteryAlertUserDefaultsKey(UID_ ? std::optional<std::string_view>(*UID_) : std::nullopt);
    const std::shared_ptr<VLConnectionDeviceWork> w = work();
    if (batteryStatusCharging_) {
        const bool stored = defaults->objectForKey(key).hasValue();
        // With no warning raised and no percentage stored there is nothing to withdraw, so
        // repeated charging reports cost no notification call and no defaults write.
        if (!firstBatteryWarning_ && !secondBatteryWarning_ && !stored) return;
        w->removeLowBatteryNotification();
        firstBatteryWarning_ = secondBatteryWarning_ = false;
        if (stored) {
            defaults->removeObjectForKey(key);
            defaults->synchronize();
        }
        return;
    }
    // New warnings need a working service, while the charging branch above withdraws old ones even
    // without it.
    if (serviceOK_ != 1) return;
    // With nothing raised or stored, a battery falling through 20, 19, 15, 14, 10, 10, 9 alerts at
    // 20, 15, 10 and 9. The two upper bands alert once on entry; from 10 down each new percentage
    // alerts.
    if (p >= 16 && p <= 20) {
        if (!firstBatteryWarning_) w->addLowBatteryNotification(p);
        firstBatteryWarning_ = true;
        // Rearms the lower band: a climb from 15 to 16 and a fall back to 15 alerts again.
        secondBatteryWarning_ = false;
    } else if (p >= 11 && p <= 15) {
        if (!secondBatteryWarning_) w->addLowBatteryNotification(p);
        secondBatteryWarning_ = true;
    } else if (p > 20 || p < 0) {
        // The unknown value -1 lands here as well as levels above 20. A stored percentage is left
        // alone; only charging removes it.
        w->removeLowBatteryNotification();
        firstBatteryWarning_ = secondBatteryWarning_ = false;
    } else {
        // Kept in the defaults, so a restart of the app does not repeat the alert for the same
        // percentage. The -1 for "nothing stored" cannot equal p, which is 0 to 10 here.
        const pf::Value stored = defaults->objectForKey(key);
        const long last = stored.hasValue() ? static_cast<long>(stored.integerValue()) : -1;
        if (last != p) {
            w->addLowBatteryNotification(p);
            defaults->setInteger(p, key);
            defaults->synchronize();
        }
    }
}

// MARK: - Wi-Fi watch

void VLPelloranConnectionManager::startWifiListen() {
    // A live reference means the watch is running, so repeated calls are harmless.
    if (reachabilityRef_) return;
    const std::optional<pf::SocketAddress> linkLocal = pf::SocketAddress::fromText(kLinkLocalAddress);
    reachabilityRef_ = linkLocal ? pf::NetworkReachability::createWithAddress(*linkLocal) : nullptr;
    if (!reachabilityRef_) return;
    // Without flags the Wi-Fi state is left as it was, but the callback is still installed and can
    // report later.
    if (const std::optional<std::uint32_t> flags = reachabilityRef_->flags()) {
        // With two retries 3 seconds apart, the first and second "down" only raise the counter to
        // 1 and 2; the third look, about 6 seconds after the first, reports the loss. The counter
        // returns to 0 on either outcome.
        if ((*flags & kWifiMask) == kWifiMask) {
            wifiStateDectectionRetryCount_ = 0;
            setWifiUP(true);
        } else if (wifiStateDectectionRetryCount_ < kWifiRetries) {
            // A first "down" can be the interface still coming up: look again.
            ++wifiStateDectectionRetryCount_;
            // Must be dropped before the retry, or the guard at the top would take the watch for
            // running and return.
            reachabilityRef_.reset();
            pf::RunLoop::main().cancelPreviousPerformRequests(this, "startWifiListen", pf::Value());
            std::weak_ptr<VLPelloranConnectionManager> weak = weak_from_this();
            pf::RunLoop::main().after(kWifiRetryDelay, this, "startWifiListen", pf::Value(), [weak] {
                if (auto self = weak.lock()) self->startWifiListen();
            });
            return;
        } else {
            wifiStateDectectionRetryCount_ = 0;
            setWifiUP(false);
        }
        // Follows setWifiUP because the evaluation reads wifiUP_.
        readWifiFlags(*flags, true);
    }
    std::weak_ptr<VLPelloranConnectionManager> weak = weak_from_this();
    reachabilityRef_->setCallback([weak](std::uint32_t flags) {
        if (auto self = weak.lock()) self->reachabilityChanged(flags);
    });
    const bool scheduled = reachabilityRef_->scheduleWithRunLoop(pf::RunLoop::main(), pf::RunLoop::kDefaultMode);
    pf::SystemLog::log(pf::LogLevel::info, scheduled ? "Net Manager - wifi reachability started"
                                                     : "Net Manager - wifi reachability failed");
    app()->showSwitchingBetweenWiFiAndDataPlanAlert();
    evaluateWIFIConnectionChanges();
}

void VLPelloranConnectionManager::readWifiFlags(std::uint32_t flags, bool evaluate) {
    const std::shared_ptr<VLConnectionApplication> application = app();
    if (flags & pf::kNetworkReachabilityFlagsIsWWAN) {
        dataPlanUP_ = true;
        application->setShouldAskUserToResumeDownload(true);
        // On the first look without Wi-Fi the pending ping is cancelled; evaluateConnectivity,
        // which runs afterwards, may start one again for a remote session. Callback reports pass
        // evaluate as false and ping on cellular whatever the Wi-Fi state.
        if (wifiUP_ || !evaluate) {
            VLNetManager::sharedInstance()->wakeUpPing();
        } else {
            VLNetManager::sharedInstance()->cancelWakeUpPing();
        }
    } else {
        dataPlanUP_ = false;
        application->setShouldAskUserToResumeDownload(false);
    }
    if (evaluate) evaluateConnectivity();
}

void VLPelloranConnectionManager::reachabilityChanged(std::uint32_t flags) {
    // There are no retries here: a reported loss is passed on at once, though setWifiUP drops it
    // unless the app is Active.
    setWifiUP((flags & kWifiMask) == kWifiMask);
    // Evaluation is off, so a loss reported by the callback does not itself clear the connection
    // state.
    readWifiFlags(flags, false);
    app()->showSwitchingBetweenWiFiAndDataPlanAlert();
}

void VLPelloranConnectionManager::stopWifiListen() {
    if (!reachabilityRef_) return;
    reachabilityRef_->unscheduleFromRunLoop(pf::RunLoop::main(), pf::RunLoop::kDefaultMode);
    // Emptied before the release, so another holder of the reference cannot report into this
    // object. With the reference gone, startWifiListen can begin a new watch.
    reachabilityRef_->setCallback({});
    reachabilityRef_.reset();
}

void VLPelloranConnectionManager::checkNetworkStatus() {
    // The observer is registered without a sender, so the status is read from this object's own
    // watch and not from the notification.
    if (!hostReachable_) return;
    switch (hostReachable_->currentReachabilityStatus()) {
        case ReachableViaWWAN:
        case ReachableViaWiFi:
            internetReachable_ = true;
            pf::SystemLog::log(pf::LogLevel::info, "Net Manager - internet reachable");
            break;
        case NotReachable:
            internetReachable_ = false;
            pf::SystemLog::log(pf::LogLevel::info, "Net Manager - internet not reachable");
            break;
        // An unlisted status keeps the last known answer.
        default:
            break;
    }
}

bool VLPelloranConnectionManager::evaluateWIFIConnectionChanges() {
    const std::optional<std::string> ssid = VLPelloranNetworkItem::currentWifiSSID();
    // The same name counts as no change only on a router or on the device's own network; otherwise
    // the state is cleared although the name stayed. Two unreadable names compare as equal.
    if (ssid == currentWIFIname_ && (isConnectedToRouter() || ssid == pelloranSSID_)) return false;
    currentWIFIname_ = ssid;
    switchToNotConnectedState();
    // A router whose name cannot be read is recorded by its gateway address.
    if (isConnectedToRouter()) setConnectedNetwork(isNilOrEmpty(ssid) ? gatewayAddress() : *ssid);
    return true;
}

void VLPelloranConnectionManager::evaluateConnectivity() {
    // Wi-Fi is considered first, and cellular counts only for a remote session. With neither, the
    // state is cleared unless a reconnect is under way or its alert is showing, since clearing
    // would disconnect the remote session.
    if (wifiUP_) {
        pf::SystemLog::log(pf::LogLevel::info, "Net Manager - Wifi available");
        VLNetManager::sharedInstance()->wakeUpPing();
    } else if (remote()->isCommunicatingWithRemoteNAS() && dataPlanUP_) {
        VLNetManager::sharedInstance()->wakeUpPing();
    } else if (!app()->isReestablishingConnectionAlertShown() && !app()->isReestablishingConnection()) {
        switchToNotConnectedState();
    }
}

void VLPelloranConnectionManager::switchToNotConnectedState() {
    // Remote connections survive a change of the phone's network; the
    // keep-alive clears the state when the device stops answering.
    if (currentDeviceItem()) return;
    // The service flag falls first, so observers of the later changes already see the service as
    // down.
    setServiceOK(0);
    pf::SystemLog::log(pf::LogLevel::info, "Net Manager - WiFi unavailable");
    setPelloranSSID(std::nullopt);
    clearForNewSSID();
    setUID(std::nullopt);
    setValue(kVLPelloranClients, pelloranClients_, std::optional<std::string>());
    isEnhanceBatteryAvailable_ = isQuillonDevice_ = isMarrowindDevice_ = isTessalyDevice_ = false;
    isMarrowind2Device_ = isBrisolaDevice_ = false;
    const std::shared_ptr<VLConnectionRemoteAccess> r = remote();
    r->disconnect();
    r->resetHostedSession();
    const std::shared_ptr<VLConnectionDeviceWork> w = work();
    // The list is emptied and the index set back to 0 before the fetch, so no old index is applied
    // to the new partitions.
    w->removeAllPartitions();
    w->setSelectedPartitionIndex(0);
    app()->fetchPartitions();
}

void VLPelloranConnectionManager::clearAllForNewPelloranCommunication() {
    const std::shared_ptr<VLConnectionDeviceWork> w = work();
    w->clearAvailableAPIs();
    // The poll timer stops before cancelStatusRequests, so it cannot start another scanner request
    // once the running one is cancelled.
    stopScannerStatusTimer();
    setValue("scanningProgress", scanningProgress_, 0.0);
    setIsScanning(false);
    w->removeDatabaseIndexingNotification();
    if (isConnectedToNASDevice() || isConnectedToRouter()) setIsAPMode(false);
    w->clearCloudForNewPelloranCommunication();
    cancelStatusRequests();
    setBatteryStatusCharging(false);
    // Written directly instead of through setBatteryStatusChargedPercentage, which would treat -1
    // as a reading, withdraw the battery notification and rearm the warnings.
    setValue("batteryStatusChargedPercentage", batteryStatusChargedPercentage_, -1L);
    batteryStatusFullCharged_ = true;
    resetBatteryDrainParameters();
    w->setSelectedPartitionIndex(0);
}

void VLPelloranConnectionManager::clearForNewSSID() {
    work()->setupTasks();
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // The defaults hold the last device's name across launches. With "A" stored and "B" current,
    // "B" is stored, the indexes are cleared and the change is posted; with nothing stored, "B" is
    // only remembered.
    const std::optional<std::string> stored = defaults->stringForKey(kUserDefaultsSSID);
    const std::optional<std::string>& ssid = pelloranSSID_;
    if (stored) {
        if (stored != ssid) {
            if (ssid) {
                defaults->setObject(*ssid, kUserDefaultsSSID);
            } else {
                defaults->removeObjectForKey(kUserDefaultsSSID);
            }
            work()->clearAllIndexes();
            // A missing name is posted with oldName alone, while a name that is present but empty
            // posts nothing. The stored name has already changed by now, so observers reading it
            // see the new one.
            if (!(ssid && isNilOrEmpty(ssid))) {
                pf::Dictionary info{{"oldName", *stored}};
                if (ssid) info.set("newName", *ssid);
                pf::NotificationCenter::defaultCenter()->postNotificationName(
                    kConnectedToADifferentPelloranNotification, nullptr, info);
            }
            pf::SystemLog::log(pf::LogLevel::info, "Net Manager - firmware " + revisionVersionWithPicVersion());
        }
    } else if (ssid) {
        defaults->setObject(*ssid, kUserDefaultsSSID);
    }
    defaults->synchronize();
    // Happens on each call, even when the name did not change.
    app()->setIsServerManuallySelected(false);
}

// MARK: - Join-network watch

void VLPelloranConnectionManager::startJoinNetworkMonitoring() {
    // Calling again while waiting replaces the timer, so the full 60 seconds start over.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, "startJoinNetworkMonitoring", pf::Value());
    isMonitoringJoinNetwork_ = true;
    if (joinNetworkTimer_) joinNetworkTimer_->invalidate();
    std::weak_ptr<VLPelloranConnectionManager> weak = weak_from_this();
    joinNetworkTimer_ = pf::Timer::scheduledTimer(kJoinNetworkTimeOut, false, [weak](pf::Timer&) {
        if (auto self = weak.lock()) self->handleJoinNetworkTimeout();
    });
}

void VLPelloranConnectionManager::handleJoinNetworkTimeout() {
    // A timeout arriving after monitoring was stopped must not bring up the overlay.
    if (!isMonitoringJoinNetwork_) return;
    isMonitoringJoinNetwork_ = false;
    if (joinNetworkTimer_) joinNetworkTimer_->invalidate();
    joinNetworkTimer_.reset();
    // Only the stored device is consulted; without one, or without its SSID, the message is shown
    // with an empty name.
    const std::string ssid = currentDevice_ && currentDevice_->ssid ? *currentDevice_->ssid : std::string();
    app()->showActivityOverayWithText(pf::format(
        VLLocalizedString("Connection is lost. Open the Wi-Fi settings on your device and connect to %@."), ssid));
    std::weak_ptr<VLPelloranConnectionManager> weak = weak_from_this();
    // The overlay stays for 5 seconds unless stopJoinNetworkMonitoring is called sooner.
    pf::RunLoop::main().after(kJoinNetworkOverlayTime, this, "stopJoinNetworkMonitoring", pf::Value(), [weak] {
        if (auto self = weak.lock()) self->stopJoinNetworkMonitoring();
    });
}

void VLPelloranConnectionManager::stopJoinNetworkMonitoring() {
    // Withdraws the pending delayed call, which could otherwise hide an overlay that something
    // else shows later.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, "stopJoinNetworkMonitoring", pf::Value());
    isMonitoringJoinNetwork_ = false;
    if (joinNetworkTimer_) joinNetworkTimer_->invalidate();
    joinNetworkTimer_.reset();
    app()->hideActivityOverlay();
}

// MARK: - Seams

std::optional<VLCurrentDevice> VLPelloranConnectionManager::currentDevice() const {
    // The cast is needed because the lookup may keep a derived item when it runs on the main
    // thread. On other threads it stores nothing.
    const std::shared_ptr<VLPelloranNetworkItem> device =
        const_cast<VLPelloranConnectionManager*>(this)->currentDeviceItem();
    if (!device) return std::nullopt;
    return VLCurrentDevice{device->ssid, static_cast<long>(device->netInterfaces)};
}

std::optional<VLHostedAgent> VLPelloranConnectionManager::selectedAgent() const {
    const std::optional<VLRemoteDevice> agent = remote()->selectedAgent();
    if (!agent) return std::nullopt;
    return VLHostedAgent{agent->summary.ID, agent->cloudServerBaseUrl};
}

std::optional<std::string> VLPelloranConnectionManager::currentDeviceAddress() const {
    const std::shared_ptr<VLPelloranNetworkItem> device =
        const_cast<VLPelloranConnectionManager*>(this)->currentDeviceItem();
    // Uses the same lookup as currentDevice, so a device derived from the remote selection
    // supplies its address too.
    return device ? device->ipAddress : std::nullopt;
}

std::optional<VLRequestBuilderServices::Credentials> VLPelloranConnectionManager::hostedServiceCredentialsForURL(
    const pf::URL& url) const {
    const std::shared_ptr<VLConnectionRemoteAccess> r = remote();
    // The URL is tested before the credentials are read, so a request to any other address gets
    // none. A missing user name or password also counts as no credentials, never as half a pair.
    if (!r->isVorrelURL(url.absoluteString())) return std::nullopt;
    const std::optional<std::string> user = r->vorrelUsername();
    const std::optional<std::string> password = r->vorrelPassword();
    if (!user || !password) return std::nullopt;
    return Credentials{*user, *password};
}
