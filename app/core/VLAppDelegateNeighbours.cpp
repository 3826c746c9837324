/*
 * Carries out what the app delegate asks for by passing each call on to the managers that do the
 * work. The class has no fields: managers are looked up on each call, so one installed later is
 * still found. Uploads, casting, notification actions, the player, the rating prompt, transfers
 * and the screen factory may be absent; commands to them are then dropped, questions answer false,
 * and screens fall back to bare ones. The connection, network and data managers are used without
 * such a check and so must be in place before their calls arrive.
 */
#include "app/core/VLAppDelegateNeighbours.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLBonjourManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLFirmwareUpgradeManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLRemoteAccessDevice.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLLandedConnectionDeviceWork.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessServices.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLImageProcessQueue.h"
#include "app/core/VLLocalContentManager.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLNotificationActionServices.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/foundation/VLUtils.h"
#include "app/http/IMXWebImageManager.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLAutoUploadEvents.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLNetManagerDataManagerServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace {

/// The root screen when no root screen factory is installed (a part tested
/// alone): a screen on the base of every screen (the audio session,
/// remote-control events, orientations) that offers the delegate nothing of
/// its own.
class VLBareRootScreen : public VLBackgroundPlaybackViewController, public VLRootScreen {};

/// The getting-started screens when the factory makes none.
class VLBareGettingStartedScreen : public VLBackgroundPlaybackViewController, public VLGettingStartedScreen {
public:
    // True only while another controller presents this screen, so it is false before it is shown
    // and after it is dismissed.
    bool isDuringGettingStartedFlow() const override { return presentingViewController() != nullptr; }
};

/// The landed services behind the delegate's calls.
class LandedNeighbours final : public VLAppDelegateNeighbours {
public:
    /// The notification identifier type of the open-notifications lesson.
    static constexpr long kOpenNotificationsLessonIdentifierType = 10;

    // Static, so the deferred call in validateAvailabilityOfIPAddress can use it without holding
    // on to this object.
    static std::shared_ptr<VLPelloranConnectionManager> connection() {
        return VLPelloranConnectionManager::sharedInstance();
    }

    // The automatic upload's triggers.
    void startUploadsFromBackground(std::function<void()> endTask) override {
        // The callback has to run even when there are no uploads, or the caller would wait for an
        // end that never comes. With uploads present it is handed over and not called here; it may
        // also be empty, hence the second check.
        if (auto uploads = VLAutoUploadEventsProvider::current())
            uploads->startUploadsFromBackground(std::move(endTask));
        else if (endTask)
            endTask();
    }
    void autoUploadAllAssetsAfterLastUploadedTimestamp() override {
        if (auto uploads = VLAutoUploadEventsProvider::current())
            uploads->autoUploadAllAssetsAfterLastUploadedTimestamp();
    }
    static std::shared_ptr<VLNetManager> net() { return VLNetManager::sharedInstance(); }

    // The managers are installed by the composition; the launch makes them.
    void createConnectionManagers() override {
        (void)connection();
        (void)VLBonjourManager::sharedInstance();
    }
    // Touches only the network manager. The session itself is asked for in
    // createBackgroundUploadSession.
    void createNetManagerAndBackgroundSession() override { (void)net(); }
    void createNotificationsManager() override { VLNotificationCentre()->createNotificationsManager(); }
    // Casting, once installed.
    void startStreamingDiscovery() override {
        if (auto casting = VLCastingServicesProvider::current()) casting->startDiscovery();
    }
    void stopStreamingDiscovery() override {
        if (auto casting = VLCastingServicesProvider::current()) casting->stopDiscovery();
    }
    // Without casting the answer is false, the same as for casting that is not connected.
    bool isCastConnected() const override {
        auto casting = VLCastingServicesProvider::current();
        return casting && casting->isConnected();
    }
    bool isStreamingContent() const override {
        auto casting = VLCastingServicesProvider::current();
        return casting && casting->isStreamingContent();
    }
    void pauseCastMedia(bool pause) override {
        if (auto casting = VLCastingServicesProvider::current()) casting->pauseCastMedia(pause);
    }
    void removeFerrowynNotification() override { VLNotificationCentre()->removeFerrowynNotification(); }
    bool isNotificationsLessonComplete() const override {
        // The open-notifications lesson; with no centre to ask, it counts as done.
        if (!VLNotificationCentreServicesProvider::current()) return true;
        // Reached only with a notification centre installed; the check above keeps this call from
        // being made without one.
        return VLNotificationCentre()->checkIfNotificationIsCompleted(kOpenNotificationsLessonIdentifierType);
    }
    // The action number is passed on with nothing attached. Without an installed action service it
    // is lost, not kept for later.
    void performNotificationAction(long action) override {
        if (auto actions = VLNotificationActionServicesProvider::current())
            actions->performNotificationAction(action, nullptr);
    }
    void installImageProcessDelegate() override {
        IMXWebImageManager::sharedManager()->setDelegate(VLImageProcessQueue::sharedInstance());
    }
    void initLanguageSettings() override { initVLLanguageSettings(); }
    void removeVideoProgressForOutdatedItems() override {
        VLCacheManager::sharedInstance()->removeVideoProgressForOutdatedItems();
    }
    // Starts listening once after the delay, however often it is asked in the meantime. A call at
    // 0 seconds and another at 3, both with a delay of 5, lead to a single start at 8 seconds.
    void scheduleStartWifiListen(double delay) override {
        auto manager = connection();
        // Pending calls are found by target, name and argument, so these three must stay the same
        // as in the scheduling below; otherwise the earlier call would still fire.
        pf::RunLoop::main().cancelPreviousPerformRequests(manager.get(), "startWifiListen", pf::Value());
        // The pending call holds the manager weakly: it does not prolong the manager's life and
        // does nothing if the manager is gone by then.
        std::weak_ptr<VLPelloranConnectionManager> weak = manager;
        pf::RunLoop::main().after(delay, manager.get(), "startWifiListen", pf::Value(), [weak] {
            if (auto m = weak.lock()) m->startWifiListen();
        });
    }
    void clearAllCaches() override { VLCacheManager::sharedInstance()->clearAllCaches(); }
    void clearAllIndexes() override { VLCacheManager::sharedInstance()->clearAllIndexes(); }
    void startMovieProxy() override {
        // The one call that asks for a proxy to be created if there is none. The other proxy
        // methods here use movieProxyManager and do nothing when it is null.
        if (auto proxy = net()->getProxyManagerOrCreate(true)) {
            // The player and its thread are set up before the temporary files are deleted; keep
            // this order when adding steps.
            proxy->initPlayerAndThread();
            proxy->deleteAllDownloadAndPlayFilesFromTempFolder();
        }
    }
    void movieProxyWillResignActive() override {
        if (auto proxy = net()->movieProxyManager()) proxy->onApplicationWillResignActive();
    }
    void movieProxyDidBecomeActive() override {
        if (auto proxy = net()->movieProxyManager()) proxy->onApplicationDidBecomeActive();
    }
    void movieProxyWillTerminate() override {
        if (auto proxy = net()->movieProxyManager()) proxy->onApplicationWillTerminate();
    }
    void movieProxyMemoryWarning() override {
        if (auto proxy = net()->movieProxyManager()) proxy->onMemoryWarning();
    }
    void moveItemsFromDocumentsInboxToLocalContent() override {
        VLLocalContentManager::sharedInstance()->moveItemsFromDocumentsInboxToLocalContent();
    }
    void autoConnectToTheOneDevice() override { connection()->autoConnectToTheOneDevice(); }

    bool discardAllAlerts() override { return VLAlertManager::sharedManager()->discardAllAlerts(); }
    void persistCachedInformation() override { VLCacheManager::sharedInstance()->persistCachedInformation(); }
    void persistLocalContentInformation() override { VLLocalContentManager::sharedInstance()->persistInformation(); }
    void stopJoinNetworkMonitoring() override { connection()->stopJoinNetworkMonitoring(); }
    long serviceOK() const override { return connection()->serviceOK(); }
    std::optional<std::string> deviceUID() const override { return connection()->UID(); }
    // Keeps "no address" apart from an address: a null URL becomes none, not an empty text.
    std::optional<std::string> deviceBaseURL() const override {
        pf::URLPtr url = quillonBaseURL();
        return url ? std::optional<std::string>(url->absoluteString()) : std::nullopt;
    }
    std::string selectedPartition() const override { return VLDataManager::sharedInstance()->selectedPartition(); }
    bool isCommunicatingWithRemoteNAS() const override {
        return VLNeighbour<VLConnectionRemoteAccess>()->isCommunicatingWithRemoteNAS();
    }
    // Stops waiting uploads from starting on both queues; operations already running carry on. No
    // method of this class lifts the suspension again.
    void suspendUploadQueues() override {
        RQEHTTPRequest::sharedUploadQueue()->setSuspended(true);
        RQEHTTPRequest::sharedFirmwareUploadQueue()->setSuspended(true);
    }
    bool movieProxyExists() const override { return bool(net()->movieProxyManager()); }
    // False covers both a proxy that is idle and no proxy at all; movieProxyExists tells the two
    // apart.
    bool movieProxyIsWorking() const override {
        auto proxy = net()->movieProxyManager();
        return proxy && proxy->isWorking();
    }
    void movieProxyPrepareForBackground() override {
        // The false means the call does not wait for the preparation to finish, so the work may
        // still be going on when this returns.
        if (auto proxy = net()->movieProxyManager()) proxy->prepareForBackgroundAndWaitUntilDone(false);
    }
    bool isConnectedToNASDevice() const override { return connection()->isConnectedToNASDevice(); }
    void stopNetworkActivity() override { net()->stopNetworkActivity(); }
    bool isDocumentSortAvailable() const override { return connection()->isDocumentSortAvailable(); }
    void wakeUpPingAsync(bool async) override { net()->wakeUpPingAsync(async); }
    void stopScannerStatusTimer() override { VLNeighbour<VLConnectionDeviceWork>()->stopScannerStatusTimer(); }
    void stopGetCloudSyncStatusTimer() override {
        VLNeighbour<VLCloudServiceConnection>()->stopGetCloudSyncStatusTimer();
    }
    void stopWifiListen() override { connection()->stopWifiListen(); }
    // Tells only whether a device is chosen, not whether it is connected. It asks the
    // remote-access neighbour, while relayRemoteAccessType asks the relay manager.
    bool isRelayDeviceSelected() const override {
        return bool(VLNeighbour<VLConnectionRemoteAccess>()->selectedDevice());
    }
    // Besides cancelling, it leaves a mark on the network manager giving the reason. Nothing in
    // this class clears the mark.
    void cancelAllAutoUploadsForWAN() override {
        auto n = net();
        n->cancelAllAutoUploads();
        n->autoUploadInBackgroundCanceledForWAN = true;
    }
    void stopBonjourListening() override { VLBonjourManager::sharedInstance()->stopListening(); }
    void startBonjourListening() override { VLBonjourManager::sharedInstance()->startListening(); }
    void touchAPIVersionsManager() override { (void)VLAPIVersionsManager::sharedInstance(); }
    void wakeUpPing() override { net()->wakeUpPing(); }
    void manageRAAutologin() override { connection()->manageRAAutologin(); }
    // Reads the selection that dropConnectionForDataPlan empties.
    bool isHostedAgentSelected() const override {
        return bool(VLNeighbour<VLConnectionRemoteAccess>()->selectedAgent());
    }

    void moveToLocalContentFileFromURL(const std::string& url) override {
        VLLocalContentManager::sharedInstance()->moveToLocalContentFileFromURL(pf::URL::URLWithString(url), true);
    }
    void showShareTargetErrorAlert() override { showShareTargetErrorAlertView(); }

    // Counts a network manager without an item queue as not busy. The pointer is taken once, so
    // the one tested is the one used.
    bool isItemQueueBusy() const override {
        auto queue = net()->itemQueue;
        return queue && queue->operationCount() != 0;
    }
    // Counts waiting operations as well as running ones, so a suspended queue with work left is
    // still busy. The firmware upload queue is not looked at, although suspendUploadQueues stops
    // it too.
    bool isUploadQueueBusy() const override { return RQEHTTPRequest::sharedUploadQueue()->operationCount() != 0; }
    bool hasBatchOperations() const override { return !VLDataManager::sharedInstance()->batchOperations().empty(); }
    // Asks about the one alert with this tag; other alerts on screen do not count.
    bool isReestablishingAlertShown() const override {
        return VLAlertManager::sharedManager()->isDisplayingAlertWithTag(kVLAlertTagReestablishingConnection);
    }

    void openSupportPage(const std::string& url) override {
        pf::Application::sharedApplication()->openURL(pf::URL::URLWithString(url));
    }
    void validateAvailabilityOfIPAddress() override {
        // The check is queued on the main run loop, so this method returns before it has run. The
        // manager is looked up only when the queued call executes.
        pf::RunLoop::main().perform([] { connection()->validateAvailabilityOfIPAddress(); });
    }
    // Cuts the connection in four steps: service state, selected agent, remote access, wake-up
    // ping.
    void dropConnectionForDataPlan() override {
        // Cleared first, so that code running during the disconnect already finds the service
        // down.
        connection()->setServiceOK(0);
        auto remote = VLNeighbour<VLConnectionRemoteAccess>();
        // The agent is deselected before the disconnect, so isHostedAgentSelected no longer
        // reports it while the link is being closed.
        remote->setSelectedAgent(std::nullopt);
        remote->disconnect();
        // Ends a wake-up ping started through wakeUpPing or wakeUpPingAsync, which would otherwise
        // outlast the connection it was meant for.
        net()->cancelWakeUpPing();
    }
    void setStateForAllDownloads(long state) override {
        VLNeighbour<VLConnectionDeviceWork>()->setStateForAllDownloads(state);
    }
    void restoreDownload() override { VLNeighbour<VLConnectionDeviceWork>()->restoreDownload(); }
    // None when there is no download to resume.
    std::optional<std::string> firstItemToResumeURLString() const override {
        return VLNeighbour<VLConnectionDeviceWork>()->firstItemToResumeURLString();
    }
    unsigned long long freeDiskSpace() const override { return VLUtils::getFreeDiskSpace(); }
    void showDiskIsFullAlert() override { showDiskIsFullAlertView(); }
    // The leading colons reach the free function of the same name. Without them the method would
    // call itself without end.
    void showCantSendEmailError() override { ::showCantSendEmailError(); }
    // The device's log archive, then the feedback mail (with it, or without when there is none).
    void getLogs() override { net()->getLogs(); }

    std::string firmwareRevision() const override { return connection()->revisionVersionWithPicVersion(); }
    std::string deviceModelForAnalytics() const override {
        return connection()->connectedZRVModelNameForGoogleAnalitycs();
    }
    std::string connectionTypeText() const override { return connection()->getCurrentConnectionType(); }
    long deviceBatteryPercentage() const override { return connection()->batteryStatusChargedPercentage(); }

    // The firmware assistant: the check when the application becomes active, and the background fetch.
    void checkFirmwareUpgrade() override {
        auto upgrades = VLFirmwareUpgradeManager::sharedInstance();
        // The alert comes before the fetch is started. The fetch gets no completion handler, so
        // its outcome is not reported back from here.
        upgrades->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
        upgrades->fetchFirmwareUpgradeXMLAndBinariesWithCompletionHandler(nullptr);
    }
    // Hands the completion over without calling it, so running it with the result is left to the
    // upgrade manager.
    void fetchFirmwareUpgradeXMLAndBinaries(std::function<void(long)> completion) override {
        VLFirmwareUpgradeManager::sharedInstance()->fetchFirmwareUpgradeXMLAndBinariesWithCompletionHandler(
            std::move(completion));
    }

    // Remote access: the relay manager and the hosted service.
    static std::shared_ptr<VLRemoteAccessConnectionManager> relay() {
        return VLRemoteAccessConnectionManager::sharedInstance();
    }
    void startRemoteDiscovery() override { VLNeighbour<VLConnectionRemoteAccess>()->startDiscovery(); }
    void stopRemoteDiscovery() override { VLNeighbour<VLConnectionRemoteAccess>()->stopDiscovery(); }
    void getHostedAgents() override { VLNeighbour<VLConnectionRemoteAccess>()->getAgents(); }
    void remoteAccessAppPresented() override { relay()->appPresented(); }
    void remoteAccessEntersBackground() override { relay()->appEntersBackground(); }
    // Passes no completion handler, so the caller does not learn whether the relay came back. The
    // method after it makes the same call for the case where the data plan has just been allowed.
    void reconnectRelay() override { relay()->reconnectWithCompletionHandler(nullptr); }
    void reconnectRelayAfterDataPlanAllowed() override { relay()->reconnectWithCompletionHandler(nullptr); }
    // The device's access type as its plain number, or 0 when the relay has no selected device.
    long relayRemoteAccessType() const override {
        const VLRemoteAccessDevicePtr device = relay()->selectedDevice();
        return device ? static_cast<long>(device->remoteAccessType) : 0;
    }
    // The text has to parse first, because the check takes the URL by reference and a null one
    // must not be dereferenced. A text that does not parse counts as not external.
    bool isExternalLibraryAddress(const std::string& url) const override {
        const pf::URLPtr parsed = pf::URL::URLWithString(url);
        return parsed && VLRemoteAccessConnectionManager::isExternalLibraryAddress(*parsed);
    }

    // The network manager and the connection manager.
    void createBackgroundUploadSession() override { (void)net()->backgroundNSURLSession(); }
    void bounceWirelessClientAsync(bool async) override { net()->bounceWirelessClientAsync(async); }
    void detectCurrentSSIDChangesAndDisconnectIfNeeded() override {
        connection()->detectCurrentSSIDChangesAndDisconnectIfNeeded();
    }
    void getInternetAvailabilityForFunctionality(long functionality) override {
        connection()->getInternetAvailabilityForFunctionality(functionality);
    }
    bool isBatteryStatusSupported() const override {
        return VLAPIVersionsManager::sharedInstance()->isBaterryStatusSupported();
    }
    // The automatic upload answers; without it nothing uploads.
    bool isAutoUploadSupported() const override {
        // Two things must hold: an upload part is installed, and it says that uploading is
        // supported.
        auto uploads = VLAutoUploadEventsProvider::current();
        return uploads && uploads->isAutoUploadSupported();
    }

    // The music player, through its hooks once installed.
    static std::shared_ptr<VLMediaPlayerHooks> player() { return VLMediaPlayerHooksProvider::current(); }
    // Like the other player commands below, this does nothing until the hooks are installed, and
    // it is not repeated once they are.
    void initMediaPlayer() override {
        if (auto h = player()) h->initMediaPlayer();
    }
    void clearDataForPlayMode(long mode) override {
        if (auto h = player()) h->clearDataForPlayMode(mode);
    }
    void setupDefaultsForPlayMode(long mode) override {
        if (auto h = player()) h->setupDefaultsForPlayMode(mode);
    }
    bool isPlaying() const override {
        auto h = player();
        return h && h->isPlaying();
    }
    // Without a player both this and isPlaying are false, so "not playing" must not be read as
    // "paused".
    bool isPaused() const override {
        auto h = player();
        return h && h->isPaused();
    }
    void play() override {
        if (auto h = player()) h->play();
    }
    void pause() override {
        if (auto h = player()) h->pause();
    }
    void playNext() override {
        if (auto h = player()) h->playNext();
    }
    void playPrev() override {
        if (auto h = player()) h->playPrev();
    }
    void seekToTime(double seconds) override {
        if (auto h = player()) h->seekToTime(seconds);
    }

    // The rating prompt: the launch is counted and never prompts.
    static std::shared_ptr<VLRatingPromptServices> rating() { return VLRatingPromptServicesProvider::current(); }
    void rateAppLaunched() override {
        if (auto r = rating()) r->appLaunched(false);
    }
    void resetSignificantEventCount() override {
        if (auto r = rating()) r->resetSignificantEventCount();
    }
    void postponeRateApp() override {
        if (auto r = rating()) r->postponeRateApp();
    }
    // A command in spite of its name: the caller gets no answer, and what follows is up to the
    // rating part.
    void shouldRemindUserToRate() override {
        if (auto r = rating()) r->shouldRemindUserToRate();
    }

    // The transfers, through their hooks once installed.
    static std::shared_ptr<VLTransferHooks> transfers() { return VLTransferHooksProvider::current(); }
    void removeAllItemsForCurrentTalmetDevice() override {
        if (auto h = transfers()) h->removeAllItemsForCurrentTalmetDevice();
    }
    void resetItemQueue() override {
        if (auto h = transfers()) h->resetItemQueue();
    }
    // Without transfer hooks the address is dropped, not queued for later.
    void downloadItemWithURL(const std::string& url) override {
        if (auto h = transfers()) h->downloadItemWithURL(url);
    }
    void cancelAllDownloadsInSharedQueue() override {
        if (auto h = transfers()) h->cancelAllDownloadsInSharedQueue();
    }

    // The root screens, which stand on the floor above.
    std::shared_ptr<pf::ViewController> makeRootScreen(bool tablet) override {
        // The bare screen covers two cases, no factory and a factory that returns null, so the
        // caller gets a screen either way.
        if (auto factory = VLRootScreenFactoryProvider::current()) {
            if (auto screen = factory->makeRootScreen(tablet)) return screen;
        }
        return std::make_shared<VLBareRootScreen>();
    }
    // The tablet flag is ignored, since the factory's getting-started method does not take one.
    // The fallback works as for the root screen.
    std::shared_ptr<pf::ViewController> makeGettingStartedController(bool) override {
        if (auto factory = VLRootScreenFactoryProvider::current()) {
            if (auto screen = factory->makeGettingStartedScreen()) return screen;
        }
        return std::make_shared<VLBareGettingStartedScreen>();
    }
    std::shared_ptr<pf::NavigationController> makeNavigationContainer(
        const std::shared_ptr<pf::ViewController>& root) override {
        return pf::NavigationController::create(root);
    }

    void removeAllPartitions() override { VLDataManager::sharedInstance()->removeAllPartitions(); }
    void addPartitions(const std::vector<std::shared_ptr<VLBaseItem>>& partitions) override {
        std::vector<VLFolderItemPtr> folders;
        // Keeps the folders in their given order and leaves out null entries and items of other
        // classes, for which the cast gives null.
        for (const auto& item : partitions)
            if (auto folder = std::dynamic_pointer_cast<VLFolderItem>(item)) folders.push_back(folder);
        VLDataManager::sharedInstance()->addPartitionsFromArray(folders);
    }
};

}  // namespace

// The only way to the class from outside, as it sits in an unnamed namespace. Each call makes a
// new object, but since it has no fields, two of them act on the same shared managers.
std::shared_ptr<VLAppDelegateNeighbours> makeLandedAppDelegateNeighbours() {
    return std::make_shared<LandedNeighbours>();
}
