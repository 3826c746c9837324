#pragma once

// What the application delegate asks of the services around it. The
// application's implementation (makeLandedAppDelegateNeighbours) forwards to
// the connection spine, the network manager, the Bonjour manager, the caches,
// the local content store, the data manager, the firmware assistant and the
// relay and hosted remote-access managers; the media player, casting, the
// transfers, the automatic upload, the notification centre and the rating
// prompt are reached through the seams they install. The base's bodies and
// `facts` are what tests' fakes build on.
//
// Every call first goes through `note` with its name, so a test's fake can
// record the delegate's calls as one ordered trace.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLMediaPlayerHooks.h"
#include "app/foundation/VLRatingPromptServices.h"
#include "app/foundation/VLServiceProvider.h"
#include "app/netmanager/VLTransferHooks.h"
#include "platform/ui/Geometry.h"
#include "platform/foundation/Value.h"

namespace pf {
class NavigationController;
class View;
class ViewController;
}  // namespace pf
class VLBaseItem;

/// What a root screen (the phone's browse list, the tablet's main screen) offers the delegate.
class VLRootScreen {
public:
    virtual ~VLRootScreen() = default;
    virtual void dropSelectionsAndCurrentActions() {}
    virtual void prepareForBackground() {}
    virtual void hideModalsAndMenues(bool animated) { (void)animated; }
    virtual void presentWiFiConnections(bool animated) { (void)animated; }
    virtual void prepareForDatabaseRebuild() {}
    virtual void updateConnectivityState() {}
    /// None when the screen does not tell.
    virtual std::optional<bool> isDuringVideoPlayingFlow() const { return std::nullopt; }
    /// The controller content screens are pushed into.
    virtual std::shared_ptr<pf::NavigationController> navigationControllerForScreens() const { return nullptr; }
    // Tablet main screen.
    virtual long activeControllerType() const { return 0; }
    virtual void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) { (void)autoNavigate; }
    virtual void loadOnFolderDeviceCategory(const std::string& path) { (void)path; }
    virtual void dismissNowPlayingPopover(bool animated) { (void)animated; }
    virtual void showNowPlaying(const pf::ObjectPtr& sender) { (void)sender; }
    // Phone browse list.
    /// The user is in the phone's local content.
    virtual bool isLocalContent() const { return false; }
    /// Shows the folder of local content as the inner navigation's only screen.
    virtual void showLocalContentSubfolder(const std::string& path) { (void)path; }
    /// Opens the category of a menu tag (the device's last main screen after a connection).
    virtual void handleSelectionWithTag(long tag, bool autoNavigate) { (void)tag, (void)autoNavigate; }
    /// The now-playing screen's Done: dismissed and dropped.
    virtual void doneButtonWasPressed() {}
};

/// What a content screen pushed into the current navigation controller offers.
class VLContentScreen {
public:
    enum class Kind { other, tabletCategory, phoneItemList };
    virtual ~VLContentScreen() = default;
    virtual Kind screenKind() const { return Kind::other; }
    virtual bool isLocalContent() const { return false; }
    /// The content type of its display proxy.
    virtual long displayContentType() const { return 0; }
    virtual bool hasDataSource() const { return true; }
    /// False: the screen does not offer it.
    virtual bool refreshView() { return false; }
    virtual bool reloadData() { return false; }
    virtual bool clearPersistentDataShowingActivity(bool showing) {
        (void)showing;
        return false;
    }
    /// False: the screen shows no document viewer.
    virtual bool showDocumentViewerWithURL(const std::string& url) {
        (void)url;
        return false;
    }
    /// The phone item list's viewer of a long-pressed item; false: not offered.
    virtual bool showDocumentViewerWithURLforLongPress(const std::string& url) {
        (void)url;
        return false;
    }
    /// The display proxy's list style (2: rows of a table view).
    virtual long listStyle() const { return 0; }
    virtual std::shared_ptr<pf::View> tableView() const { return nullptr; }
    /// Where the tablet document viewer's zoom starts, in the screen's view.
    virtual void setLastContentRect(const pf::Rect& rect) { (void)rect; }
    virtual long actionBarState() const { return 0; }
    virtual bool hasActionBarProxy() const { return true; }
};

/// A screen that answers as a content screen through an object of its own
/// (the phone's item list, whose own members of those names answer otherwise).
class VLContentScreenSource {
public:
    virtual ~VLContentScreenSource() = default;
    /// Lives as long as the screen.
    virtual VLContentScreen* contentScreen() = 0;
};

/// The content screen `controller` is or offers (it holds the controller); none when neither.
std::shared_ptr<VLContentScreen> VLContentScreenOf(const std::shared_ptr<pf::ViewController>& controller);

/// The photo viewer, as the presentation rules see it when a root screen presents it.
class VLPhotoViewerScreen {
public:
    virtual ~VLPhotoViewerScreen() = default;
    /// 1: the slideshow is stopped.
    virtual long slideShowState() const { return 1; }
};

/// The getting-started screens, as the presentation services see them.
class VLGettingStartedScreen {
public:
    virtual ~VLGettingStartedScreen() = default;
    /// The user is going through the screens.
    virtual bool isDuringGettingStartedFlow() const = 0;
    /// Moves on to the next lesson not yet done.
    virtual void presentGSLesson() {}
};

/// A movie player screen, told apart by the orientation and status-bar rules.
class VLMoviePlayerScreen {
public:
    virtual ~VLMoviePlayerScreen() = default;
};

/// Makes the root screens, which stand on the floor above the delegate:
/// installed at launch; without it (or when it makes none) the delegate
/// gets a bare screen.
class VLRootScreenFactory {
public:
    virtual ~VLRootScreenFactory() = default;
    virtual std::shared_ptr<pf::ViewController> makeRootScreen(bool tablet) = 0;
    /// The getting-started screens; none: the delegate's bare one.
    virtual std::shared_ptr<pf::ViewController> makeGettingStartedScreen() { return nullptr; }
};
using VLRootScreenFactoryProvider = VLServiceProvider<VLRootScreenFactory>;

class VLAppDelegateNeighbours {
public:
    /// The answers of the fakes.
    struct Facts {
        long serviceOK = 0;
        bool connectedToNASDevice = false;
        bool documentSortAvailable = false;
        bool autoUploadSupported = false;
        bool communicatingWithRemoteNAS = false;
        bool relayDeviceSelected = false;
        long relayRemoteAccessType = 0;
        bool hostedAgentSelected = false;
        std::optional<std::string> deviceUID;
        std::optional<std::string> deviceBaseURL;
        bool externalLibraryAddress = false;
        std::string selectedPartition;
        bool movieProxyExists = false;
        bool movieProxyWorking = false;
        bool itemQueueBusy = false;
        bool uploadQueueBusy = false;
        bool batchOperationsRunning = false;
        bool castConnected = false;
        std::string firmwareRevision = "NC";
        std::string deviceModelForAnalytics = "NA";
        std::string connectionType = "NA";
        bool batteryStatusSupported = false;
        long deviceBatteryPercentage = -1;
        bool notificationsLessonComplete = true;
        unsigned long long freeDiskSpace = 0;
        std::optional<std::string> firstItemToResumeURLString;
        bool musicPlaying = false;
        bool musicPaused = false;
        bool streamingContent = false;
    };
    Facts facts;

    virtual ~VLAppDelegateNeighbours() = default;
    /// Every call below passes its name here first.
    virtual void note(const std::string& call) { (void)call; }

    // ---- Launch
    virtual void createConnectionManagers() { note("createConnectionManagers"); }
    virtual void createNetManagerAndBackgroundSession() { note("createNetManagerAndBackgroundSession"); }
    // The music player's calls go on to its hooks once it is installed (VLMediaPlayerHooks.h).
    virtual void initMediaPlayer() {
        note("initMediaPlayer");
        if (auto h = VLMediaPlayerHooksProvider::current()) h->initMediaPlayer();
    }
    virtual void clearDataForPlayMode(long mode) {
        note("clearDataForPlayMode " + std::to_string(mode));
        if (auto h = VLMediaPlayerHooksProvider::current()) h->clearDataForPlayMode(mode);
    }
    virtual void setupDefaultsForPlayMode(long mode) {
        note("setupDefaultsForPlayMode " + std::to_string(mode));
        if (auto h = VLMediaPlayerHooksProvider::current()) h->setupDefaultsForPlayMode(mode);
    }
    virtual void installImageProcessDelegate() { note("installImageProcessDelegate"); }
    virtual void initLanguageSettings() { note("initLanguageSettings"); }
    /// The root screen: the tablet's main screen or the phone's browse list.
    virtual std::shared_ptr<pf::ViewController> makeRootScreen(bool tablet);
    virtual std::shared_ptr<pf::NavigationController> makeNavigationContainer(
        const std::shared_ptr<pf::ViewController>& root);
    /// The getting-started screens (a `VLGettingStartedScreen`); `delegateFlag`
    /// is the screens' own flag. Until they are built, a bare screen that is
    /// in its flow while presented.
    virtual std::shared_ptr<pf::ViewController> makeGettingStartedController(bool delegateFlag);
    virtual void createNotificationsManager() { note("createNotificationsManager"); }
    /// Runs on the delegate's "Video progress handler" queue.
    virtual void removeVideoProgressForOutdatedItems() { note("removeVideoProgressForOutdatedItems"); }
    /// Cancels a pending delayed `startWifiListen` and schedules it again.
    virtual void scheduleStartWifiListen(double delay) { note("scheduleStartWifiListen " + fmt(delay)); }
    /// Counts the launch and never prompts.
    virtual void rateAppLaunched() {
        note("rateAppLaunched");
        if (auto r = VLRatingPromptServicesProvider::current()) r->appLaunched(false);
    }
    virtual void resetSignificantEventCount() {
        note("resetSignificantEventCount");
        if (auto r = VLRatingPromptServicesProvider::current()) r->resetSignificantEventCount();
    }
    virtual void clearAllCaches() { note("clearAllCaches"); }
    virtual void clearAllIndexes() { note("clearAllIndexes"); }
    /// Creates the movie proxy, starts its player thread and deletes its temporary files.
    virtual void startMovieProxy() { note("startMovieProxy"); }
    /// Runs on the "Application first run queue".
    virtual void moveItemsFromDocumentsInboxToLocalContent() { note("moveItemsFromDocumentsInboxToLocalContent"); }
    virtual void autoConnectToTheOneDevice() { note("autoConnectToTheOneDevice"); }

    // ---- Leaving the foreground
    virtual bool discardAllAlerts() {
        note("discardAllAlerts");
        return true;
    }
    virtual void movieProxyWillResignActive() { note("movieProxyWillResignActive"); }
    virtual void persistCachedInformation() { note("persistCachedInformation"); }
    virtual void persistLocalContentInformation() { note("persistLocalContentInformation"); }
    virtual void stopJoinNetworkMonitoring() { note("stopJoinNetworkMonitoring"); }
    virtual long serviceOK() const { return facts.serviceOK; }
    virtual bool isAutoUploadSupported() const { return facts.autoUploadSupported; }
    virtual std::optional<std::string> deviceUID() const { return facts.deviceUID; }
    virtual std::optional<std::string> deviceBaseURL() const { return facts.deviceBaseURL; }
    virtual bool isExternalLibraryAddress(const std::string& url) const {
        (void)url;
        return facts.externalLibraryAddress;
    }
    virtual std::string selectedPartition() const { return facts.selectedPartition; }
    virtual bool isCommunicatingWithRemoteNAS() const { return facts.communicatingWithRemoteNAS; }
    virtual void stopRemoteDiscovery() { note("stopRemoteDiscovery"); }
    virtual void suspendUploadQueues() { note("suspendUploadQueues"); }
    virtual bool movieProxyExists() const { return facts.movieProxyExists; }
    virtual bool movieProxyIsWorking() const { return facts.movieProxyWorking; }
    virtual void movieProxyPrepareForBackground() { note("movieProxyPrepareForBackground"); }
    virtual void removeFerrowynNotification() { note("removeFerrowynNotification"); }
    virtual bool isConnectedToNASDevice() const { return facts.connectedToNASDevice; }
    virtual void stopNetworkActivity() { note("stopNetworkActivity"); }
    virtual bool isDocumentSortAvailable() const { return facts.documentSortAvailable; }
    virtual void wakeUpPingAsync(bool async) { note(std::string("wakeUpPingAsync ") + (async ? "YES" : "NO")); }
    virtual void bounceWirelessClientAsync(bool async) {
        note(std::string("bounceWirelessClientAsync ") + (async ? "YES" : "NO"));
    }
    virtual void stopScannerStatusTimer() { note("stopScannerStatusTimer"); }
    virtual void stopGetCloudSyncStatusTimer() { note("stopGetCloudSyncStatusTimer"); }
    virtual void stopWifiListen() { note("stopWifiListen"); }
    virtual bool isRelayDeviceSelected() const { return facts.relayDeviceSelected; }
    virtual void cancelAllAutoUploadsForWAN() { note("cancelAllAutoUploadsForWAN"); }
    virtual void stopBonjourListening() { note("stopBonjourListening"); }
    virtual void stopStreamingDiscovery() { note("stopStreamingDiscovery"); }
    virtual void remoteAccessEntersBackground() { note("remoteAccessEntersBackground"); }

    // ---- Back in the foreground
    virtual void createBackgroundUploadSession() { note("createBackgroundUploadSession"); }
    virtual void touchAPIVersionsManager() { note("touchAPIVersionsManager"); }
    virtual void startBonjourListening() { note("startBonjourListening"); }
    virtual void startStreamingDiscovery() { note("startStreamingDiscovery"); }
    virtual void detectCurrentSSIDChangesAndDisconnectIfNeeded() {
        note("detectCurrentSSIDChangesAndDisconnectIfNeeded");
    }
    virtual void getHostedAgents() { note("getHostedAgents"); }
    virtual void wakeUpPing() { note("wakeUpPing"); }
    virtual void manageRAAutologin() { note("manageRAAutologin"); }
    virtual void remoteAccessAppPresented() { note("remoteAccessAppPresented"); }
    virtual void movieProxyDidBecomeActive() { note("movieProxyDidBecomeActive"); }
    virtual void checkFirmwareUpgrade() { note("checkFirmwareUpgrade"); }
    virtual bool isNotificationsLessonComplete() const { return facts.notificationsLessonComplete; }
    virtual bool isHostedAgentSelected() const { return facts.hostedAgentSelected; }
    virtual void performNotificationAction(long action) { note("performNotificationAction " + std::to_string(action)); }
    /// On a low-priority global queue.
    virtual void getInternetAvailabilityForFunctionality(long functionality) {
        note("getInternetAvailabilityForFunctionality " + std::to_string(functionality));
    }
    virtual long relayRemoteAccessType() const { return facts.relayRemoteAccessType; }
    virtual void reconnectRelay() { note("reconnectRelay"); }
    virtual void startRemoteDiscovery() { note("startRemoteDiscovery"); }

    // ---- Termination and background events
    virtual void movieProxyWillTerminate() { note("movieProxyWillTerminate"); }
    virtual void movieProxyMemoryWarning() { note("movieProxyMemoryWarning"); }
    /// The firmware check of the background fetch; it calls the handler itself.
    virtual void fetchFirmwareUpgradeXMLAndBinaries(std::function<void(long)> completion) {
        note("fetchFirmwareUpgradeXMLAndBinaries");
        if (completion) completion(1);
    }

    // ---- Files exchanged with other apps
    /// Moves a received file into local content and shows its folder.
    virtual void moveToLocalContentFileFromURL(const std::string& url) { note("moveToLocalContentFileFromURL " + url); }
    virtual void showShareTargetErrorAlert() { note("showShareTargetErrorAlert"); }

    // ---- Presentation
    virtual bool isItemQueueBusy() const { return facts.itemQueueBusy; }
    virtual bool isUploadQueueBusy() const { return facts.uploadQueueBusy; }
    virtual bool hasBatchOperations() const { return facts.batchOperationsRunning; }
    virtual bool isCastConnected() const { return facts.castConnected; }
    virtual bool isReestablishingAlertShown() const { return false; }

    // ---- The music player and casting, as the base screens drive them
    virtual bool isPlaying() const {
        auto h = VLMediaPlayerHooksProvider::current();
        return h ? h->isPlaying() : facts.musicPlaying;
    }
    virtual bool isPaused() const {
        auto h = VLMediaPlayerHooksProvider::current();
        return h ? h->isPaused() : facts.musicPaused;
    }
    virtual void play() {
        note("play");
        if (auto h = VLMediaPlayerHooksProvider::current()) h->play();
    }
    virtual void pause() {
        note("pause");
        if (auto h = VLMediaPlayerHooksProvider::current()) h->pause();
    }
    virtual void playNext() {
        note("playNext");
        if (auto h = VLMediaPlayerHooksProvider::current()) h->playNext();
    }
    virtual void playPrev() {
        note("playPrev");
        if (auto h = VLMediaPlayerHooksProvider::current()) h->playPrev();
    }
    virtual void seekToTime(double seconds) {
        note("seekToTime " + fmt(seconds));
        if (auto h = VLMediaPlayerHooksProvider::current()) h->seekToTime(seconds);
    }
    /// A cast receiver is connected and playing.
    virtual bool isStreamingContent() const { return facts.streamingContent; }
    virtual void pauseCastMedia(bool pause) { note(std::string("pauseCastMedia ") + (pause ? "YES" : "NO")); }

    // ---- Alert responses
    virtual void openSupportPage(const std::string& url) { note("openSupportPage " + url); }
    virtual void reconnectRelayAfterDataPlanAllowed() { note("reconnectRelayAfterDataPlanAllowed"); }
    virtual void validateAvailabilityOfIPAddress() { note("validateAvailabilityOfIPAddress"); }
    /// Cellular refused: service flag 0, no agent, relay disconnected, no wake-up ping.
    virtual void dropConnectionForDataPlan() { note("dropConnectionForDataPlan"); }
    virtual void setStateForAllDownloads(long state) {
        note("setStateForAllDownloads " + std::to_string(state));
        if (auto h = VLTransferHooksProvider::current()) h->setStateForAllDownloads(state);
    }
    virtual void restoreDownload() {
        note("restoreDownload");
        if (auto h = VLTransferHooksProvider::current()) h->restoreDownload();
    }
    virtual std::optional<std::string> firstItemToResumeURLString() const {
        if (auto h = VLTransferHooksProvider::current()) return h->firstItemToResumeURLString();
        return facts.firstItemToResumeURLString;
    }
    virtual void removeAllItemsForCurrentTalmetDevice() {
        note("removeAllItemsForCurrentTalmetDevice");
        if (auto h = VLTransferHooksProvider::current()) h->removeAllItemsForCurrentTalmetDevice();
    }
    virtual void resetItemQueue() {
        note("resetItemQueue");
        if (auto h = VLTransferHooksProvider::current()) h->resetItemQueue();
    }
    virtual unsigned long long freeDiskSpace() const { return facts.freeDiskSpace; }
    virtual void showDiskIsFullAlert() { note("showDiskIsFullAlert"); }
    virtual void downloadItemWithURL(const std::string& url) {
        note("downloadItemWithURL " + url);
        if (auto h = VLTransferHooksProvider::current()) h->downloadItemWithURL(url);
    }

    // ---- Mail and problem reports
    virtual void getLogs() { note("getLogs"); }
    virtual void cancelAllDownloadsInSharedQueue() {
        note("cancelAllDownloadsInSharedQueue");
        if (auto h = VLTransferHooksProvider::current()) h->cancelAllDownloadsInSharedQueue();
    }
    virtual void postponeRateApp() {
        note("postponeRateApp");
        if (auto r = VLRatingPromptServicesProvider::current()) r->postponeRateApp();
    }
    virtual void shouldRemindUserToRate() {
        note("shouldRemindUserToRate");
        if (auto r = VLRatingPromptServicesProvider::current()) r->shouldRemindUserToRate();
    }
    virtual void showCantSendEmailError() { note("showCantSendEmailError"); }

    // ---- Analytics descriptions
    virtual std::string firmwareRevision() const { return facts.firmwareRevision; }
    virtual std::string deviceModelForAnalytics() const { return facts.deviceModelForAnalytics; }
    virtual std::string connectionTypeText() const { return facts.connectionType; }
    virtual bool isBatteryStatusSupported() const { return facts.batteryStatusSupported; }
    virtual long deviceBatteryPercentage() const { return facts.deviceBatteryPercentage; }

    // ---- Location-triggered upload
    /// Checks the remembered device and starts the camera-roll upload; ends the task through `endTask`.
    virtual void startUploadsFromBackground(std::function<void()> endTask) {
        note("startUploadsFromBackground");
        (void)endTask;
    }

    // ---- Partition list (the data manager's; the delegate's own handler fetches it)
    virtual void removeAllPartitions() { note("removeAllPartitions"); }
    virtual void addPartitions(const std::vector<std::shared_ptr<VLBaseItem>>& partitions) {
        note("addPartitions " + std::to_string(partitions.size()));
    }
    virtual void autoUploadAllAssetsAfterLastUploadedTimestamp() {
        note("autoUploadAllAssetsAfterLastUploadedTimestamp");
    }

protected:
    static std::string fmt(double value);
};

/// The neighbours the application runs with: the landed services themselves.
std::shared_ptr<VLAppDelegateNeighbours> makeLandedAppDelegateNeighbours();
