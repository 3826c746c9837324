// The application's life cycle: leaving and re-entering the foreground, the
// wake-up on return, termination and the platform's background events.
#include "app/core/VLLogSink.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPCookie.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"

// Puts the application in a state it can be left in: selections and alerts go, observers are told,
// and cached data is saved. The last part stores or clears what the background upload needs. This
// also runs for a short interruption that never reaches the background.
void VLPelloranAppDelegate::applicationWillResignActive(pf::Application& application) {
    const std::shared_ptr<VLAppDelegateNeighbours> n = neighbours_;
    logCall("Application will resign active");
    bool presentsMoviePlayer = false;
    bool presentsSlideshow = false;
    if (auto root = rootScreen()) {
        root->dropSelectionsAndCurrentActions();
        root->prepareForBackground();
    }
    presentsMoviePlayer = keyWindowPresentsMoviePlayer();
    n->discardAllAlerts();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLPrepareForBackgroundNotification,
                                                                  shared_from_this());
    if (n->movieProxyExists()) n->movieProxyWillResignActive();
    n->persistCachedInformation();
    n->persistLocalContentInformation();
    n->stopJoinNetworkMonitoring();
    if (auto screen = currentViewController()) {
        // The slideshow is looked for two presentations deep and recognised by its class name as
        // text, so renaming that class means changing the string here.
        auto presented = screen->presentedViewController();
        auto presentedByPresented = presented ? presented->presentedViewController() : nullptr;
        presentsSlideshow = presentedByPresented && presentedByPresented->className() == "VLMomentSlideshowController";
    }
    // A movie or slideshow in front manages the full screen, so the status bar is forced back only
    // when neither is showing.
    if (!presentsSlideshow && !presentsMoviePlayer) application.setStatusBarHidden(false, pf::StatusBarAnimation::None);

    // What the location-triggered upload needs while the application is not running.
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const std::optional<std::string> uid = n->deviceUID();
    const std::optional<std::string> baseURL = n->deviceBaseURL();
    // The order of the conditions counts: `baseURL` is tested for a value before it is
    // dereferenced for the external-library check.
    const bool wanted = n->serviceOK() == 1 && n->isAutoUploadSupported() &&
                        defaults->boolForKey(userDefaultsAutoUploadBackgroundKeyForUID(uid)) && baseURL &&
                        !n->isExternalLibraryAddress(*baseURL);
    // The three keys are written together or removed together, so a reader does not find the
    // address of one device beside the partition of another.
    if (wanted) {
        defaults->setObject(*baseURL, kUserDefaultsLastConnectedDeviceAddressKey);
        defaults->setObject(uid ? pf::Value(*uid) : pf::Value(), kUserDefaultsLastConnectedDeviceUIDKey);
        defaults->setObject(decodedURLString(n->selectedPartition()), kUserDefaultAutoUploadDefaultPartitionKey);
    } else {
        defaults->removeObjectForKey(kUserDefaultsLastConnectedDeviceAddressKey);
        defaults->removeObjectForKey(kUserDefaultsLastConnectedDeviceUIDKey);
        defaults->removeObjectForKey(kUserDefaultAutoUploadDefaultPartitionKey);
    }
    defaults->synchronize();
}

// Reports the session flow, stops discovery, timers and listening, and for a wireless drive asks
// the platform for extra time to finish `backgroundWork`.
void VLPelloranAppDelegate::applicationDidEnterBackground(pf::Application& application) {
    const std::shared_ptr<VLAppDelegateNeighbours> n = neighbours_;
    logCall("Application did enter background");
    sendEvent("Activity", sessionFlowText(), "ApplicationSessionFlowInfo");
    if (!n->isCommunicatingWithRemoteNAS()) n->stopRemoteDiscovery();
    n->discardAllAlerts();
    n->suspendUploadQueues();
    if (n->movieProxyExists() && n->movieProxyIsWorking()) n->movieProxyPrepareForBackground();
    n->removeFerrowynNotification();
    if (!n->isConnectedToNASDevice()) {
        // A wireless drive: keep it awake while the application goes.
        std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
        // The expiry handler and the work both end the task on the main queue, so `bgTask_` is not
        // changed from two threads. Whichever comes second finds it already invalid and does
        // nothing.
        bgTask_ = application.beginBackgroundTaskWithExpirationHandler([weak] {
            pf::DispatchQueue::main().async([weak] {
                if (auto self = weak.lock()) self->endBackgroundTask();
            });
        });
        // Queued and not called directly: the block runs after this method has returned, when
        // `bgTask_` is set and the stops below are done.
        pf::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock()) {
                self->backgroundWork();
                self->endBackgroundTask();
            }
        });
    }
    n->stopScannerStatusTimer();
    n->stopGetCloudSyncStatusTimer();
    n->stopWifiListen();
    if (n->isRelayDeviceSelected()) {
        const std::optional<std::string> baseURL = n->deviceBaseURL();
        if (baseURL && n->isExternalLibraryAddress(*baseURL)) n->cancelAllAutoUploadsForWAN();
    }
    n->stopBonjourListening();
    n->stopStreamingDiscovery();
    n->remoteAccessEntersBackground();
}

// For a wireless drive the prepare notification goes out a second time here, after the one posted
// on resigning active, so its observers have to tolerate a repeat.
void VLPelloranAppDelegate::backgroundWork() {
    // Runs as one task on the main queue, which it holds until done.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLPrepareForBackgroundNotification,
                                                                  shared_from_this());
    closeNetwork();
    const std::shared_ptr<VLAppDelegateNeighbours> n = neighbours_;
    if (n->serviceOK() == 1 && n->isDocumentSortAvailable()) {
        n->wakeUpPingAsync(false);
        if (shouldBounce_) n->bounceWirelessClientAsync(false);
    }
}

// May be called repeatedly. It is reached from the finished work, from the expiry handler and on
// becoming active, and the invalid mark makes the platform see one end for each begin.
void VLPelloranAppDelegate::endBackgroundTask() {
    if (bgTask_ == pf::kBackgroundTaskInvalid) return;
    pf::Application::sharedApplication()->endBackgroundTask(bgTask_);
    bgTask_ = pf::kBackgroundTaskInvalid;
}

void VLPelloranAppDelegate::closeNetwork() {
    neighbours_->stopNetworkActivity();
}

// Starts a fresh flow, so the next session report does not repeat steps already sent. Clearing
// `shouldBounce_` keeps a bounce asked for earlier from being carried out on the next trip to the
// background.
void VLPelloranAppDelegate::applicationWillEnterForeground(pf::Application&) {
    appFlow_ = {"App Resumed from background"};
    shouldBounce_ = false;
}

// Restarts what the background methods stopped and refreshes the visible screen. It also runs at
// launch and after a short interruption, when nothing was stopped, so its steps have to bear being
// repeated.
void VLPelloranAppDelegate::applicationDidBecomeActive(pf::Application&) {
    const std::shared_ptr<VLAppDelegateNeighbours> n = neighbours_;
    logCall("Application did become active");
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // Both conditions must hold: the flag is set and the system is at least 8.3. Version 8.3
    // itself compares as 0 and passes.
    if (defaults->boolForKey(kUserDefaultsBAckgroundSessionNotInitialised) &&
        pf::Device::currentDevice()->compareSystemVersion("8.3") >= 0)
        n->createBackgroundUploadSession();
    restoreTransferUrlsToDefault();
    handleApplicationDidBecomeActive();
    if (auto root = rootScreen()) root->hideModalsAndMenues(false);
    reloadDataForCurrentController(false);
    defaults->setBool(false, kUserDefaultsShowedFWUpdateAlertThisSession);
    defaults->synchronize();
    isServerManuallySelected_ = false;
    // Cookies only from the request's own domain: no feature needs third-party ones.
    pf::HTTPCookieStorage::sharedHTTPCookieStorage().setCookieAcceptPolicy(
        pf::HTTPCookieAcceptPolicy::OnlyFromMainDocumentDomain);
    // The user may return before the background work has finished; the task is then ended here,
    // and the call does nothing if it has already ended.
    endBackgroundTask();
    n->touchAPIVersionsManager();
    n->startBonjourListening();
    n->startStreamingDiscovery();
    n->detectCurrentSSIDChangesAndDisconnectIfNeeded();
    n->getHostedAgents();
    restoreState();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLApplicationBecameActiveNotification,
                                                                  shared_from_this());
    n->remoteAccessAppPresented();
    if (n->movieProxyExists()) n->movieProxyDidBecomeActive();
    n->checkFirmwareUpgrade();
    n->scheduleStartWifiListen(3);
    // Points the user at the notifications button once the lessons have run.
    if (firstRunDoneForGettingStartedView_ && !n->isNotificationsLessonComplete() && n->isHostedAgentSelected() &&
        !isDuringGettingStartedFlow())
        n->performNotificationAction(23);
    std::weak_ptr<VLAppDelegateNeighbours> weak = n;
    // The availability check is moved off the main thread so that it does not delay the return to
    // the foreground.
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::Low).async([weak] {
        if (auto neighbours = weak.lock()) neighbours->getInternetAvailabilityForFunctionality(2);
    });
    // Discovery restarts under the same condition that stopped it on entering the background. With
    // a remote connection, only a relay of access type 1 is reconnected.
    if (n->isCommunicatingWithRemoteNAS()) {
        if (n->isRelayDeviceSelected() && n->relayRemoteAccessType() == 1) n->reconnectRelay();
    } else {
        n->startRemoteDiscovery();
    }
}

// Concerns the tablet category screen alone. A remote screen that has no data source yet is
// refreshed as a whole; otherwise a reload of its data is enough.
void VLPelloranAppDelegate::handleApplicationDidBecomeActive() {
    logCall("handleApplicationDidBecomeActive");
    neighbours_->removeFerrowynNotification();
    auto top = topContentScreen();
    auto content = VLContentScreenOf(top);
    if (!content || content->screenKind() != VLContentScreen::Kind::tabletCategory) return;
    if (!content->hasDataSource() && !content->isLocalContent()) {
        content->refreshView();
    } else {
        reloadDataForCurrentController(false);
    }
}

// While `startUp_` is set the call only clears it, so the ping begins with the next activation.
void VLPelloranAppDelegate::restoreState() {
    if (!startUp_) {
        // The observer is added before the ping, so an early answer is not missed. The token is
        // kept while no good answer has come; without this check repeated activations would add
        // observers, and one answer would run `pong` several times.
        if (!wakeUpToken_) {
            std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
            wakeUpToken_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
                kVLNetManWakeUpResultNotification, nullptr, [weak](const pf::Notification& notification) {
                    if (auto self = weak.lock()) self->pong(notification.userInfo());
                });
        }
        neighbours_->wakeUpPing();
        neighbours_->manageRAAutologin();
    }
    startUp_ = false;
}

// Either key with its OK value counts as an answer. Other results leave the observer in place, so
// a later success still gets through; a success drops the token, and the partitions are then
// fetched once for that wake-up.
void VLPelloranAppDelegate::pong(const pf::Dictionary& userInfo) {
    // The connection manager posts the ping form; the wake-up utility its own.
    const bool answered = userInfo[kVLNetManPingResultKey].stringValue() == kVLNetManPingOK ||
                          userInfo[kVLNetManWakeUpResultKey].stringValue() == kVLNetManWakeUpOK;
    if (!answered) return;
    wakeUpToken_.reset();
    fetchPartitions();
}

// Saves the caches again although resigning active has done so, which covers changes made since.
// `saveContext` comes last.
void VLPelloranAppDelegate::applicationWillTerminate(pf::Application&) {
    logCall("applicationWillTerminate");
    if (neighbours_->movieProxyExists()) neighbours_->movieProxyWillTerminate();
    neighbours_->persistCachedInformation();
    neighbours_->persistLocalContentInformation();
    saveContext();
}

void VLPelloranAppDelegate::applicationDidReceiveMemoryWarning(pf::Application&) {
    logCall("Received memory warning");
    if (neighbours_->movieProxyExists()) neighbours_->movieProxyMemoryWarning();
}

// Returns before the fetch has finished; the platform's handler is called later from the fetch
// callback. The number is cast unchecked, so the fetch has to report in the values of
// `BackgroundFetchResult`.
bool VLPelloranAppDelegate::performFetchWithCompletionHandler(
    pf::Application&, std::function<void(pf::BackgroundFetchResult)> completionHandler) {
    neighbours_->fetchFirmwareUpgradeXMLAndBinaries([completionHandler](long result) {
        if (completionHandler) completionHandler(static_cast<pf::BackgroundFetchResult>(result));
    });
    return true;
}

// Only stores the handler; nothing is called here. There is one slot for small files, one for
// large files and one shared by other identifiers, and a second event for the same slot replaces
// the handler held there. The mutex guards the slots against use from another thread.
bool VLPelloranAppDelegate::handleEventsForBackgroundURLSession(pf::Application&, const std::string& identifier,
                                                                std::function<void()> completionHandler) {
    std::lock_guard lock(sessionHandlersMutex_);
    if (identifier == kBackgroundSessionSmallFilesIdentifier) {
        backgroundSessionCompletionHandlerSmall_ = std::move(completionHandler);
    } else if (identifier == kBackgroundSessionLargeFilesIdentifier) {
        backgroundSessionCompletionHandlerLarge_ = std::move(completionHandler);
    } else {
        backgroundSessionCompletionHandler_ = std::move(completionHandler);
    }
    return true;
}
