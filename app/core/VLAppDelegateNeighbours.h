#pragma once

// What the application delegate asks of the services around it. The
// application's implementation (makeLandedAppDelegateNeighbours) forwards to
// the connection spine, the network manager, the Bonjour manager, the caches,
// the local content store, the data manager, the firmware assistant and the
// relay and hosted remote-access managers; the media player, casting, the
// transfers, the automatic upload, the notification centre and the rating
// prompt are reached through the seams they install. The interface is pure:
// tests record the delegate's calls with a fake of their own.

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
    virtual ~VLAppDelegateNeighbours() = default;

    // ---- Launch
    virtual void createConnectionManagers() = 0;
    virtual void createNetManagerAndBackgroundSession() = 0;
    virtual void initMediaPlayer() = 0;
    virtual void clearDataForPlayMode(long mode) = 0;
    virtual void setupDefaultsForPlayMode(long mode) = 0;
    virtual void installImageProcessDelegate() = 0;
    virtual void initLanguageSettings() = 0;
    /// The root screen: the tablet's main screen or the phone's browse list.
    virtual std::shared_ptr<pf::ViewController> makeRootScreen(bool tablet) = 0;
    virtual std::shared_ptr<pf::NavigationController> makeNavigationContainer(
        const std::shared_ptr<pf::ViewController>& root) = 0;
    /// The getting-started screens (a `VLGettingStartedScreen`); `delegateFlag`
    /// is the screens' own flag.
    virtual std::shared_ptr<pf::ViewController> makeGettingStartedController(bool delegateFlag) = 0;
    virtual void createNotificationsManager() = 0;
    /// Runs on the delegate's "Video progress handler" queue.
    virtual void removeVideoProgressForOutdatedItems() = 0;
    /// Cancels a pending delayed `startWifiListen` and schedules it again.
    virtual void scheduleStartWifiListen(double delay) = 0;
    /// Counts the launch and never prompts.
    virtual void rateAppLaunched() = 0;
    virtual void resetSignificantEventCount() = 0;
    virtual void clearAllCaches() = 0;
    virtual void clearAllIndexes() = 0;
    /// Creates the movie proxy, starts its player thread and deletes its temporary files.
    virtual void startMovieProxy() = 0;
    /// Runs on the "Application first run queue".
    virtual void moveItemsFromDocumentsInboxToLocalContent() = 0;
    virtual void autoConnectToTheOneDevice() = 0;

    // ---- Leaving the foreground
    virtual bool discardAllAlerts() = 0;
    virtual void movieProxyWillResignActive() = 0;
    virtual void persistCachedInformation() = 0;
    virtual void persistLocalContentInformation() = 0;
    virtual void stopJoinNetworkMonitoring() = 0;
    virtual long serviceOK() const = 0;
    virtual bool isAutoUploadSupported() const = 0;
    virtual std::optional<std::string> deviceUID() const = 0;
    virtual std::optional<std::string> deviceBaseURL() const = 0;
    virtual bool isExternalLibraryAddress(const std::string& url) const = 0;
    virtual std::string selectedPartition() const = 0;
    virtual bool isCommunicatingWithRemoteNAS() const = 0;
    virtual void stopRemoteDiscovery() = 0;
    virtual void suspendUploadQueues() = 0;
    virtual bool movieProxyExists() const = 0;
    virtual bool movieProxyIsWorking() const = 0;
    virtual void movieProxyPrepareForBackground() = 0;
    virtual void removeFerrowynNotification() = 0;
    virtual bool isConnectedToNASDevice() const = 0;
    virtual void stopNetworkActivity() = 0;
    virtual bool isDocumentSortAvailable() const = 0;
    virtual void wakeUpPingAsync(bool async) = 0;
    virtual void bounceWirelessClientAsync(bool async) = 0;
    virtual void stopScannerStatusTimer() = 0;
    virtual void stopGetCloudSyncStatusTimer() = 0;
    virtual void stopWifiListen() = 0;
    virtual bool isRelayDeviceSelected() const = 0;
    virtual void cancelAllAutoUploadsForWAN() = 0;
    virtual void stopBonjourListening() = 0;
    virtual void stopStreamingDiscovery() = 0;
    virtual void remoteAccessEntersBackground() = 0;

    // ---- Back in the foreground
    virtual void createBackgroundUploadSession() = 0;
    virtual void touchAPIVersionsManager() = 0;
    virtual void startBonjourListening() = 0;
    virtual void startStreamingDiscovery() = 0;
    virtual void detectCurrentSSIDChangesAndDisconnectIfNeeded() = 0;
    virtual void getHostedAgents() = 0;
    virtual void wakeUpPing() = 0;
    virtual void manageRAAutologin() = 0;
    virtual void remoteAccessAppPresented() = 0;
    virtual void movieProxyDidBecomeActive() = 0;
    virtual void checkFirmwareUpgrade() = 0;
    virtual bool isNotificationsLessonComplete() const = 0;
    virtual bool isHostedAgentSelected() const = 0;
    virtual void performNotificationAction(long action) = 0;
    /// On a low-priority global queue.
    virtual void getInternetAvailabilityForFunctionality(long functionality) = 0;
    virtual long relayRemoteAccessType() const = 0;
    virtual void reconnectRelay() = 0;
    virtual void startRemoteDiscovery() = 0;

    // ---- Termination and background events
    virtual void movieProxyWillTerminate() = 0;
    virtual void movieProxyMemoryWarning() = 0;
    /// The firmware check of the background fetch; it calls the handler itself.
    virtual void fetchFirmwareUpgradeXMLAndBinaries(std::function<void(long)> completion) = 0;

    // ---- Files exchanged with other apps
    /// Moves a received file into local content and shows its folder.
    virtual void moveToLocalContentFileFromURL(const std::string& url) = 0;
    virtual void showShareTargetErrorAlert() = 0;

    // ---- Presentation
    virtual bool isItemQueueBusy() const = 0;
    virtual bool isUploadQueueBusy() const = 0;
    virtual bool hasBatchOperations() const = 0;
    virtual bool isCastConnected() const = 0;
    virtual bool isReestablishingAlertShown() const = 0;

    // ---- The music player and casting, as the base screens drive them
    virtual bool isPlaying() const = 0;
    virtual bool isPaused() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playNext() = 0;
    virtual void playPrev() = 0;
    virtual void seekToTime(double seconds) = 0;
    /// A cast receiver is connected and playing.
    virtual bool isStreamingContent() const = 0;
    virtual void pauseCastMedia(bool pause) = 0;

    // ---- Alert responses
    virtual void openSupportPage(const std::string& url) = 0;
    virtual void reconnectRelayAfterDataPlanAllowed() = 0;
    virtual void validateAvailabilityOfIPAddress() = 0;
    /// Cellular refused: service flag 0, no agent, relay disconnected, no wake-up ping.
    virtual void dropConnectionForDataPlan() = 0;
    virtual void setStateForAllDownloads(long state) = 0;
    virtual void restoreDownload() = 0;
    virtual std::optional<std::string> firstItemToResumeURLString() const = 0;
    virtual void removeAllItemsForCurrentTalmetDevice() = 0;
    virtual void resetItemQueue() = 0;
    virtual unsigned long long freeDiskSpace() const = 0;
    virtual void showDiskIsFullAlert() = 0;
    virtual void downloadItemWithURL(const std::string& url) = 0;

    // ---- Mail and problem reports
    virtual void getLogs() = 0;
    virtual void cancelAllDownloadsInSharedQueue() = 0;
    virtual void postponeRateApp() = 0;
    virtual void shouldRemindUserToRate() = 0;
    virtual void showCantSendEmailError() = 0;

    // ---- Analytics descriptions
    virtual std::string firmwareRevision() const = 0;
    virtual std::string deviceModelForAnalytics() const = 0;
    virtual std::string connectionTypeText() const = 0;
    virtual bool isBatteryStatusSupported() const = 0;
    virtual long deviceBatteryPercentage() const = 0;

    // ---- Location-triggered upload
    /// Checks the remembered device and starts the camera-roll upload; ends the task through `endTask`.
    virtual void startUploadsFromBackground(std::function<void()> endTask) = 0;

    // ---- Partition list (the data manager's; the delegate's own handler fetches it)
    virtual void removeAllPartitions() = 0;
    virtual void addPartitions(const std::vector<std::shared_ptr<VLBaseItem>>& partitions) = 0;
    virtual void autoUploadAllAssetsAfterLastUploadedTimestamp() = 0;
};

/// The neighbours the application runs with: the landed services themselves.
std::shared_ptr<VLAppDelegateNeighbours> makeLandedAppDelegateNeighbours();
