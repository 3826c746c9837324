// What the connection manager does with the keep-alive's results: the
// service flag, the device's facts, the per-device start, and the next ping
// (180 s after a good reply, 5 s after a failure).

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/SystemLog.h"

namespace {

// Applies each ping result to the manager and decides what happens next. A good reply is compared
// with the stored UID_, then its facts are saved and the work for a new or returning device is
// started; a failure may mark the service down and clear those facts. Both result handlers share
// UID_, serviceOK_ and the revision, and both queue the next ping and drop the finished one near
// their end. The comparison has to come before the new UID is stored, and the revision before the
// feature flags are read. The remaining methods choose between local and remote devices and show
// one-time screens.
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

bool isGood(const pf::Dictionary& result) {
    // A missing key or a value that is not text counts as a failure.
    const pf::Value& v = result[kVLPingAPIResultKey];
    return v.isString() && v.stringValue() == kAPI_PING_OK;
}

// Accepts numbers too, so a field the device sends unquoted is still kept; other kinds of value,
// including an absent one, give no value.
std::optional<std::string> textOf(const pf::Value& v) {
    if (v.isString()) return v.stringValue();
    if (v.isNumber()) return v.stringValue();
    return std::nullopt;
}

/// The revision with its first "Beta-IR" (any case) cut out.
std::string withoutBetaMarker(const std::string& revision) {
    static const std::string marker = "beta-ir";
    // The bound is written as a sum because subtracting the marker length from a shorter revision
    // would wrap around, the sizes being unsigned. "Beta-IR2.3.1" matches at 0 and leaves "2.3.1";
    // later markers stay in place.
    for (std::size_t i = 0; i + marker.size() <= revision.size(); ++i) {
        bool match = true;
        for (std::size_t j = 0; j < marker.size() && match; ++j)
            match = std::tolower(static_cast<unsigned char>(revision[i + j])) == marker[j];
        if (match) return revision.substr(0, i) + revision.substr(i + marker.size());
    }
    return revision;
}

bool inBackground() {
    return app()->applicationState() == VLConnectionApplication::Background;
}

bool movieProxyWorking() {
    // No proxy counts as not working, so the next ping is still queued.
    const std::shared_ptr<VLMovieProxy> proxy = VLNetManager::sharedInstance()->movieProxyManager();
    return proxy && proxy->isWorking();
}

void sendConnectEvents(bool apMode) {
    const std::shared_ptr<VLConnectionApplication> a = app();
    a->sendEvent("Activity", "Connect to the ZRV device", "");
    if (!apMode) a->sendEvent("Activity", "Connect to the Internet", "");
}

}  // namespace

// Forgets what was learned from the lost device, but leaves serviceOK_ to the callers, which set
// it to 0 first. Since UID_ is emptied here, the next good reply takes the path for a device not
// yet known, and a caller that needs the old UID has to copy it beforehand.
void VLPelloranConnectionManager::clearStatusAfterFailure() {
    const auto net = VLNetManager::sharedInstance();
    // Outstanding requests are stopped before the facts are emptied, as they concern the device
    // that was just lost.
    net->detachAndDrop(VLNetManager::Family::ping);
    net->cancelAllButPing();
    setValue("hardwareVersion", hardwareVersion_, std::optional<std::string>(""));
    setLocked("pelloranRevision", pelloranRevision_, std::optional<std::string>(""));
    pelloranPicVersion_ = "";
    // Runs after the revision is emptied, so all version gates and kind flags fall back to false.
    updateSortAvailable();
    pelloranUptime_ = 0;
    setValue(kVLPelloranClients, pelloranClients_, std::optional<std::string>());
    pelloranClientIPs_ = pf::Value();
    setValue(kVLPelloranWifiStatus, pelloranWifiStatus_, 0UL, Notify::whenChanged);
    setPelloranSSID(std::nullopt);
    clearForNewSSID();
    setUID(std::nullopt);
    configuredIP_.reset();
}

// A reply without a revision keeps the old one, whereas a missing pic version clears the stored
// one.
void VLPelloranConnectionManager::applyRevisionAndPicVersion(const pf::Dictionary& result) {
    if (const std::optional<std::string> reply = textOf(result[kVLPingAPIRevisionKey])) {
        const std::string revision = withoutBetaMarker(*reply);
        // Compared before the new value is stored and after the marker is cut, so a revision that
        // differs only by the marker is no change. The flags are recomputed only on a change.
        const bool changed = pelloranRevision_ != revision;
        setLocked("pelloranRevision", pelloranRevision_, std::optional<std::string>(revision));
        if (changed) {
            updateSortAvailable();
            if (!inBackground()) work()->addUpdateFirmwareNotificationIfNeeded();
        }
    }
    pelloranPicVersion_ = textOf(result[kVLPingAPIPicVersionKey]);
}

void VLPelloranConnectionManager::applyStatusFields(const pf::Dictionary& result) {
    pelloranUptime_ = result[kVLPingAPIUptimeKey].doubleValue();
    // An absent client count clears the old one, so a figure from an earlier reply does not
    // linger.
    setValue(kVLPelloranClients, pelloranClients_, textOf(result[kVLPingAPIClientCountKey]));
    pelloranClientIPs_ = result[kVLPingAPIClientIPsKey];
    // Observed (the settings screen rebuilds on it): announced when it changes.
    setValue(kVLPelloranWifiStatus, pelloranWifiStatus_,
             static_cast<unsigned long>(result[kVLPingAPIEncryptionKey].integerValue()), Notify::whenChanged);
}

void VLPelloranConnectionManager::subscribeToConnectedNetworkOnce() {
    // The answer is heard once per ask, just before the request goes out.
    std::weak_ptr<VLPelloranConnectionManager> weak = weak_from_this();
    // The observer holds the manager weakly, so waiting for the answer does not keep it alive. An
    // answer without details reaches the handler as a null pointer.
    connectedNetworkToken_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        VLGetConnectedNetworkFinishedNotification, nullptr, [weak](const pf::Notification& n) {
            if (auto self = weak.lock())
                self->getConnectedNetworkFinishedNotification(n.userInfo().empty() ? nullptr : &n.userInfo());
        });
    work()->getConnectedNetwork();
}

// Handles the regular ping. A silent failure only marks the service down and flushes the
// partitions; the device's facts stay and no result is posted. Good replies are announced unless
// silent, but do all their other work either way.
void VLPelloranConnectionManager::startPingRequestFinishedWithResult(const pf::Dictionary& result) {
    const auto net = VLNetManager::sharedInstance();
    // Both settings are copied now because the ping is dropped further down. With no ping object,
    // the result is treated as asynchronous and not silent.
    const std::shared_ptr<VLPingAPI> ping = net->pingAPI();
    const bool silent = ping && ping->silentReport();
    const bool async = !ping || ping->async();
    const std::shared_ptr<VLConnectionDeviceWork> w = work();
    // Starts with the retry interval, so the failure path needs no assignment; only the end of the
    // good path lengthens it.
    double delay = kKeepAliveRetryInterval;
    if (!isGood(result)) {
        setServiceOK(0);
        w->flushPartitions();
        if (!silent) {
            pf::NotificationCenter::defaultCenter()->postNotificationName(
                kVLNetManPingResultNotification, nullptr,
                pf::Dictionary{{kVLNetManPingResultKey, kVLNetManPingFailed}});
            clearStatusAfterFailure();
        }
    } else {
        discovery()->startListening();
        const std::optional<std::string> replyUID = textOf(result[kVLPingAPIUIDKey]);
        // Three cases follow: stored "A" and reply "A" is the same device, stored "A" and reply
        // "B" or no UID is another one, and with nothing stored there is no old state to clear.
        const bool sameDevice = !isNilOrEmpty(UID_) && UID_ == replyUID;
        if (!isNilOrEmpty(UID_)) {
            if (sameDevice) {
                if (app()->applicationState() == VLConnectionApplication::Active) w->resumeUploadQueues();
            } else {
                // Another device answers at this address.
                clearAllForNewPelloranCommunication();
                w->getSSID();
                app()->fetchPartitions();
                app()->popToRootViewController(true);
            }
        }
        // The start is also repeated for the same device while its API list is missing, as later
        // steps ask what the device supports.
        if (!(sameDevice && w->hasAvailableAPIs())) {
            w->resetFerrowynInfo();
            w->getAPIVersions();
            w->isFerrowynAppInstalledRequest();
            w->getBrisolaFWVersionRequest();
            stopJoinNetworkMonitoring();
        }
        // Stored only now because the checks above need the previous UID; a reply without one
        // leaves UID_ as it is.
        if (replyUID) setUID(replyUID);
        configuredIP_ = textOf(result[kVLPingAPIAPInterfaceIPKey]);
        setWifiUP(true);
        setValue("hardwareVersion", hardwareVersion_, textOf(result[kVLPingAPIVersionKey]));
        stopJoinNetworkMonitoring();
        // Kept before the flag is raised, otherwise the return from a lost connection could not be
        // told from a routine ping.
        const long oldServiceOK = serviceOK_;
        setServiceOK(1);
        applyRevisionAndPicVersion(result);
        // A ping that finds the service already up and the SSID known skips both fetches.
        if (oldServiceOK == 0 || !pelloranSSID_) {
            w->getSSID();
            app()->fetchPartitions();
        }
        scannerStatus_ =
            VLNetManager::getProcessingStatus(static_cast<long>(result[kVLPingApiScannerStatus].integerValue()));
        indexingStatus_ =
            VLNetManager::getProcessingStatus(static_cast<long>(result[kVLPingAPIIndexStatus].integerValue()));
        id3Status_ = VLNetManager::getProcessingStatus(static_cast<long>(result[kVLPingAPIId3Status].integerValue()));
        thumbGenerationStatus_ = VLNetManager::getProcessingStatus(
            static_cast<long>(result[kVLPingAPIThumbGenerationStatus].integerValue()));
        if (w->isScannerStatusSupported()) w->startScannerStatusTimer();
        applyStatusFields(result);
        if (!silent) {
            pf::NotificationCenter::defaultCenter()->postNotificationName(
                kVLNetManPingResultNotification, nullptr, pf::Dictionary{{kVLNetManPingResultKey, kVLNetManPingOK}});
        }
        // The sort flag serves here as a gate for firmware 1.2 and later. It was refreshed by
        // applyRevisionAndPicVersion(), so this test must stay below that call.
        if (isDocumentSortAvailable_ && async) subscribeToConnectedNetworkOnce();
        w->getHDDStatistics();
        w->getCategoryCount();
        if (net->shouldRestoreDownload) w->restoreDownload();
        w->restoreFileOperations();
        sendConnectEvents(isAPMode_);
        // A later failed wake-up ping reads this flag: once it is true, that failure may clear the
        // device's state.
        app()->setCanCloseReestablishingConnectionAlert(true);
        app()->dismissReestablishingConnectionAlert();
        delay = kKeepAliveInterval;
    }
    // While the movie proxy is working, no further ping is queued from here.
    if (!movieProxyWorking()) net->performAfterDelay("ping", delay);
    net->detachAndDrop(VLNetManager::Family::ping);
}

// Handles the ping sent on waking. It follows the regular handler, but holds most device requests
// back in the background, asks the user before switching to an unexpected device, and finishes by
// posting the raw result and adjusting the remote login.
void VLPelloranConnectionManager::wakeUpFinishedWithResult(const pf::Dictionary& result) {
    const auto net = VLNetManager::sharedInstance();
    const std::shared_ptr<VLWakeUpPingUtility> wake = net->wakeUpPingUtility();
    const bool async = !wake || wake->async();
    const std::shared_ptr<VLConnectionApplication> a = app();
    const std::shared_ptr<VLConnectionDeviceWork> w = work();
    const std::shared_ptr<VLConnectionRemoteAccess> r = remote();
    // Read once, so the steps in this method agree even if the app changes state meanwhile.
    const bool background = inBackground();
    double delay = kKeepAliveRetryInterval;

    if (isGood(result)) {
        discovery()->startListening();
        const std::optional<std::string> replyUID = textOf(result[kVLPingAPIUIDKey]);
        const bool stored = !isNilOrEmpty(UID_);
        // As in the regular handler, a stored UID and a reply without one do not match, so that
        // reply counts as another device.
        const bool sameDevice = stored && UID_ == replyUID;
        if (sameDevice) {
            if (!background) {
                w->resumeUploadQueues();
                if (w->hasPartitions()) {
                    w->restartUpload();
                    // Decides whether the mark for background uploads cancelled on WAN can go. A
                    // failed manual upload clears it, and so does a data plan that is allowed and
                    // the only link, or Wi-Fi as the only link. Otherwise only a low disk
                    // cancellation does: with both links up and neither kind of failure, it stays.
                    // The link flags still hold their values from before this reply, since
                    // setWifiUP(true) comes later.
                    bool clear;
                    if (net->manualUploadFailedDueToNetworkUnreachable) {
                        clear = true;
                    } else if (!wifiUP_ && dataPlanUP_ && a->allowsCommunicationOverDataPlan()) {
                        clear = true;
                    } else if (wifiUP_ && !dataPlanUP_ && net->autoUploadInBackgroundCanceledForWAN) {
                        clear = true;
                    } else {
                        clear = net->autoUploadCanceledByLowDiskSpace;
                    }
                    if (clear) net->autoUploadInBackgroundCanceledForWAN = false;
                }
            }
            a->setIsReestablishingConnection(false);
            // Must be asked before the lost-connection flag is reset below, or the notification
            // would not go out.
            if (a->lostConnectionTemporaryWithDevice())
                pf::NotificationCenter::defaultCenter()->postNotificationName(
                    kVLRestablishConnectionWithSameDeviceFinishedNotification);
        } else if (stored) {
            // A different device is accepted only if a reconnect was under way or the user picked
            // the server.
            if (a->isReestablishingConnection() || a->isServerManuallySelected()) {
                // Uploads are cancelled before the old device's state is cleared, so that they do
                // not carry on against the new one.
                w->cancelAllAutoUploads();
                clearAllForNewPelloranCommunication();
                if (!background) {
                    w->getSSID();
                    a->fetchPartitions();
                    w->resumeUploadQueues();
                }
                a->popToRootViewController(true);
            } else {
                // Another device the user did not ask for: the alert asks the user.
                a->showReestablishingConnectionAlert();
                // Leaves before anything from the reply is stored: UID_ and serviceOK_ still
                // describe the old device, no result is posted and no further ping is queued here.
                return;
            }
        }
        if (stored) a->setLostConnectionTemporaryWithDevice(false);
        // The background upload setting is kept per UID, so a changed device brings its own choice
        // and location updates are switched to match. For the same device they are left alone.
        if (!sameDevice && replyUID) {
            const bool backgroundUpload = pf::UserDefaults::standardUserDefaults()->boolForKey(
                userDefaultsAutoUploadBackgroundKeyForUID(*replyUID));
            if (backgroundUpload) {
                a->startSignificantChangeUpdates();
            } else {
                a->stopSignificantLocationChangeUpdates();
            }
        }
        // A known device with its API list needs at most its hostname; any other goes through the
        // full start, whose requests wait for the foreground.
        if (sameDevice && w->hasAvailableAPIs()) {
            if (!hostname_ && w->isGetHostnameAPIAvailable()) w->getHostname();
        } else {
            if (!background) {
                w->clearAllFiltersForAllTypes();
                w->resetFerrowynInfo();
                w->getAPIVersions();
                w->getBrisolaFWVersionRequest();
                w->isFerrowynAppInstalledRequest();
            }
            stopJoinNetworkMonitoring();
        }
        if (replyUID) setUID(replyUID);
        setWifiUP(true);
        configuredIP_ = textOf(result[kVLPingAPIAPInterfaceIPKey]);
        stopJoinNetworkMonitoring();
        setValue("hardwareVersion", hardwareVersion_, textOf(result[kVLPingAPIVersionKey]));
        pf::SystemLog::log(pf::LogLevel::info,
                           pf::format("Net Manager - API version: %@", hardwareVersion_.value_or("")));
        // Taken before the service is marked up, so the partitions can be fetched on a return from
        // failure and not on each wake-up.
        const long oldServiceOK = serviceOK_;
        setServiceOK(1);
        applyRevisionAndPicVersion(result);
        if (!background) {
            w->getBatteryStatus();
            w->getSSID();
            if (oldServiceOK == 0 || !pelloranSSID_) a->fetchPartitions();
            w->getHDDStatistics();
        }
        scannerStatus_ =
            VLNetManager::getProcessingStatus(static_cast<long>(result[kVLPingApiScannerStatus].integerValue()));
        indexingStatus_ =
            VLNetManager::getProcessingStatus(static_cast<long>(result[kVLPingAPIIndexStatus].integerValue()));
        id3Status_ = VLNetManager::getProcessingStatus(static_cast<long>(result[kVLPingAPIId3Status].integerValue()));
        thumbGenerationStatus_ = VLNetManager::getProcessingStatus(
            static_cast<long>(result[kVLPingAPIThumbGenerationStatus].integerValue()));
        if (!background && w->isScannerStatusSupported()) w->startScannerStatusTimer();
        applyStatusFields(result);
        if (isDocumentSortAvailable_ && async && !background) subscribeToConnectedNetworkOnce();
        if (!background) {
            w->handleClientDeviceRegistration();
            w->getCategoryCount();
            w->performCloudCalls();
            if (w->hasStoredDownloads()) {
                // On a data plan the user is asked once before downloads resume; the flag is
                // lowered first so that the next wake-up does not ask again.
                if (dataPlanUP_ && a->shouldAskUserToResumeDownload()) {
                    a->setShouldAskUserToResumeDownload(false);
                    // The last downloaded address is kept per selected agent, and under a key
                    // without an ID when there is none.
                    const std::optional<std::string> selectedID =
                        r->selectedAgent() ? std::optional(r->selectedAgent()->summary.ID) : std::nullopt;
                    const std::optional<std::string> last =
                        pf::UserDefaults::standardUserDefaults()->stringForKey(lastDownloadedVideoURLDefaultsKey(
                            selectedID ? std::optional<std::string_view>(*selectedID) : std::nullopt));
                    // No alert appears when the first item waiting is the one downloaded last.
                    if (!last || last != w->firstItemToResumeURLString()) a->showResumeDownloadAlert();
                } else {
                    // The states are reset before the restore, so it starts from the same state
                    // for all downloads.
                    w->setStateForAllDownloads(0);
                    w->restoreDownload();
                }
            }
            w->restoreFileOperations();
        }
        sendConnectEvents(isAPMode_);
        a->setCanCloseReestablishingConnectionAlert(true);
        a->dismissReestablishingConnectionAlert();
        delay = kKeepAliveInterval;
    } else {
        // Three outcomes: with a selected agent the facts stay and the long interval applies; if
        // the alert may be closed, the state is cleared and the short retry stays; otherwise the
        // facts stay and the long interval applies again.
        if (r->selectedAgent()) {
            delay = kKeepAliveInterval;
        } else if (a->canCloseReestablishingConnectionAlert()) {
            // A copy, because clearStatusAfterFailure() empties UID_ and the settings key below is
            // built from it.
            const std::optional<std::string> storedUID = UID_;
            setServiceOK(0);
            w->flushPartitions();
            clearStatusAfterFailure();
            auto defaults = pf::UserDefaults::standardUserDefaults();
            if (storedUID) {
                const std::string key = userDefaultsAutoUploadBackgroundKeyForUID(*storedUID);
                // Removes the lost device's background upload setting along with the location
                // updates, so both have to be turned on again later.
                if (defaults->boolForKey(key)) {
                    a->stopSignificantLocationChangeUpdates();
                    defaults->removeObjectForKey(key);
                }
            }
            setUID(std::nullopt);
            configuredIP_.reset();
            setLocked("hostname", hostname_, std::optional<std::string>());
        } else {
            delay = kKeepAliveInterval;
        }
        // While remote devices exist, the preferred one is recorded as failed only if its serial
        // appears in the remote or the local list.
        if (r->numberOfAvailableDevices() != 0) {
            const std::optional<std::string> preferred =
                pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice);
            bool known = false;
            if (preferred) {
                for (const std::string& serial : r->filteredWANDeviceSerials()) known = known || serial == *preferred;
                for (const auto& device : discovery()->filteredZRVDevices())
                    known = known || (device && device->serial == preferred);
            }
            if (known) failedToConnectNetwork_ = preferred;
            setLocked("hostname", hostname_, std::optional<std::string>());
        }
    }
    if (!movieProxyWorking()) net->performAfterDelay("wakeUpPing", delay);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNetManWakeUpResultNotification, shared_from_this(),
                                                                  result);
    net->detachAndDrop(VLNetManager::Family::wakeUpPing);
    // Comes last because connectionType() depends on the service flag and addresses settled above.
    manageRAAutologin();
}

// Chooses the address to talk to from three facts: whether a discovered device sits at the current
// address (q), whether one sits at the gateway (rFound), and how many are available locally and
// remotely. It may keep the present state, hand the choice to the remote side, or move to a
// candidate address.
void VLPelloranConnectionManager::validateAvailabilityOfIPAddress() {
    const std::vector<std::shared_ptr<VLPelloranNetworkItem>> devices = discovery()->filteredZRVDevices();
    const std::shared_ptr<VLConnectionRemoteAccess> r = remote();
    const std::string gateway = gatewayAddress();
    bool q = false, rFound = false;
    std::size_t count = 0;
    for (const auto& d : devices) {
        if (!d) continue;
        ++count;
        // The first test keeps a device without an address from matching a missing current
        // address.
        q = q || (d->ipAddress && d->ipAddress == pelloranIPAddress_);
        rFound = rFound || d->ipAddress == gateway;
    }
    const long n = r->numberOfAvailableDevices();
    std::optional<std::string> candidate;
    if (q && rFound) candidate = gateway;
    if (!q) {
        // Reached when no device is at the current address. One local and one remote device select
        // the local one; a device at the gateway comes next; with few devices the gateway is tried
        // even unseen. Two local devices, neither at the gateway, go to the remote selection.
        if (count == 1 && n == 1) {
            candidate = devices.front()->ipAddress;
        } else if (rFound) {
            candidate = gateway;
        } else if (count <= 1 && n < 2) {
            candidate = gateway;
        } else {
            r->selectPrefferedCommunication();
            return;
        }
    } else if (serviceOK_ != 1) {
        // The current address has a device but the service is down, so the only move left is to a
        // device at the gateway.
        if (!rFound) return;
        candidate = gateway;
    } else {
        // The service is up. If the remotely selected device is also found locally, by serial and
        // at the current address, the local item takes over and the remote link is dropped. The
        // relay is considered only when there is no agent.
        const std::optional<VLRemoteDevice> agent = r->selectedAgent();
        const std::optional<VLRemoteDevice> relay = agent ? std::nullopt : r->selectedDevice();
        if (agent || relay) {
            const std::string serial = (agent ? agent : relay)->summary.serialNumber;
            for (const auto& d : devices) {
                if (!d || d->serial != serial || d->ipAddress != pelloranIPAddress_) continue;
                setCurrentDevice(d);
                if (agent) {
                    r->setSelectedAgent(std::nullopt);
                } else {
                    r->disconnect();
                }
                break;
            }
        }
        // If a device answers at the gateway, candidate already holds that address and the switch
        // below goes ahead.
        if (!(q && rFound)) return;
    }
    if (!candidate) return;
    for (const auto& d : devices) {
        if (!d || d->ipAddress != candidate) continue;
        // Both remote selections are dropped before the local address and device are set, so the
        // two routes are not selected together.
        r->setSelectedAgent(std::nullopt);
        r->disconnect();
        setPelloranIPAddress(*candidate);
        setCurrentDevice(d);
        if (work()->isAutoNavigationAllowed()) {
            d->navigationStackIndex = 0;
            app()->handleSelectionWithTag(d->retreiveLastAccsessedMainScreenType(), true);
        }
        return;
    }
    // No discovered device has this address, for instance when nothing was found and the gateway
    // is only a guess, so the address alone changes and the current device stays.
    setPelloranIPAddress(*candidate);
}

void VLPelloranConnectionManager::autoConnectToTheOneDevice() {
    const std::vector<std::shared_ptr<VLPelloranNetworkItem>> devices = discovery()->filteredZRVDevices();
    const std::size_t remoteCount = remote()->filteredWANDeviceSerials().size();
    // Acts only when the two lists together hold a single entry; one local and one remote make
    // two, and the choice is left open.
    if (devices.size() + remoteCount != 1) return;
    if (devices.size() == 1) {
        // The device is set before the check, which may still replace it or change the address.
        setCurrentDevice(devices.front());
        validateAvailabilityOfIPAddress();
    } else {
        remote()->connectToTheOnlyDeviceIfAvailable();
    }
}

void VLPelloranConnectionManager::manageRAAutologin() {
    // Type 3 is a direct link without a router, where the remote session is closed. All other
    // types, including 0 for no connection, try the automatic login.
    if (connectionType() == 3) {
        remote()->logout();
    } else {
        remote()->autoLoginToRemoteAccess();
    }
}

void VLPelloranConnectionManager::showSecureWirelessNetworkScreenIfNeededAfterDelay(double seconds) {
    // A NAS counts as secured whatever its Wi-Fi status says.
    const bool secured = pelloranWifiStatus_ == 2 || isConnectedToNASDevice();
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // The mark is kept per serial number, so each device gets the screen once; devices without a
    // known serial share one key.
    const std::string key =
        pf::format(kVLSecureNetworkAlertShownKeyFormat, currentHalvornDeviceSerialNumber_.value_or(""));
    if (secured || defaults->boolForKey(key) || app()->isDuringGettingStartedFlow()) return;
    // Marked before the delay starts, so a second call in the meantime does not queue the screen
    // again. The mark stays even if the screen is never shown.
    defaults->setBool(true, key);
    defaults->synchronize();
    std::weak_ptr<VLPelloranConnectionManager> weak = weak_from_this();
    pf::DispatchQueue::main().after(seconds, [weak] {
        // The manager and its callback are checked when the timer fires, as either may be gone by
        // then.
        if (auto self = weak.lock(); self && self->displaySecureWirelessConnection)
            self->displaySecureWirelessConnection(false);
    });
}

// Works like the method above, but under one fixed key, so the cards appear once in total and not
// once per device.
void VLPelloranConnectionManager::showFerrowynCardsIfNeededAfterDelay(double seconds) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const char* key = "com.halvorn.pelloran.kVLVLFerrowynGSCardsShownKey";
    if (defaults->boolForKey(key)) return;
    defaults->setBool(true, key);
    defaults->synchronize();
    std::weak_ptr<VLPelloranConnectionManager> weak = weak_from_this();
    pf::DispatchQueue::main().after(seconds, [weak] {
        if (auto self = weak.lock(); self && self->displayFerrowynCardNew) self->displayFerrowynCardNew(false);
    });
}
