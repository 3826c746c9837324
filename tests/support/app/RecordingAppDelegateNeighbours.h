/*
 * Stands in for what the application delegate calls, so a test can drive the delegate and check
 * what it did. Actions go through the virtual note(), which does nothing until a subclass
 * overrides it, while the const queries leave no entry in the trace. Calls about music, transfers
 * and rating then go on to the hooks a case installed, and end at the note when there are none.
 * Providers are asked anew on each call, so a case may install or remove hooks midway.
 */
#pragma once

// The application delegate's neighbours for tests: every call passes its name
// to `note` first (so a fake records the delegate's calls as one ordered
// trace) and answers from `facts`; the music player, the transfers and the
// rating prompt are asked when a case installs them, the root screens come
// from an installed factory or are bare ones.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLAppDelegateNeighbours.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/ui/NavigationController.h"

// Joins a view controller with the root screen interface and overrides nothing, so both bases
// behave as they are. makeRootScreen() falls back to it.
class RecordedBareRootScreen : public VLBackgroundPlaybackViewController, public VLRootScreen {};

class RecordedBareGettingStartedScreen : public VLBackgroundPlaybackViewController, public VLGettingStartedScreen {
public:
    // Read from the presentation state rather than a stored flag: false for a new screen, true
    // while another controller presents it.
    bool isDuringGettingStartedFlow() const override { return presentingViewController() != nullptr; }
};

// A trace entry is the call's name, followed where an argument is recorded by one space and its
// text: flags mostly as YES or NO, whole numbers in decimal. Tests that compare entries as exact
// text depend on this form, so a changed name or format here changes what they must expect.
class RecordingAppDelegateNeighbours : public VLAppDelegateNeighbours {
public:
    /// The answers a case sets.
    struct Facts {
        // The defaults describe an idle application with no device connected, so a case sets only
        // what differs.
        long serviceOK = 0;
        bool connectedToNASDevice = false;
        bool documentSortAvailable = false;
        bool autoUploadSupported = false;
        bool communicatingWithRemoteNAS = false;
        bool relayDeviceSelected = false;
        long relayRemoteAccessType = 0;
        bool hostedAgentSelected = false;
        // An absent value is not the same as an empty string; the queries hand the optional on
        // unchanged.
        std::optional<std::string> deviceUID;
        std::optional<std::string> deviceBaseURL;
        bool externalLibraryAddress = false;
        std::string selectedPartition;
        // Existing and working are separate facts that nothing here keeps in step, so a case about
        // a working proxy sets both.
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
        // -1 lies outside the range of a percentage, so it cannot be mistaken for a real level
        // such as 0.
        long deviceBatteryPercentage = -1;
        // The one flag that starts out true: a case about the unfinished lesson has to clear it.
        bool notificationsLessonComplete = true;
        // Starts at zero, so a comparison with any real size finds too little room until a case
        // sets an amount.
        unsigned long long freeDiskSpace = 0;
        // Read only while no transfer hooks are installed.
        std::optional<std::string> firstItemToResumeURLString;
        // This and musicPaused count only while no media player hooks are installed. They are
        // independent, and both false, the default, is a stopped player.
        bool musicPlaying = false;
        bool musicPaused = false;
        bool streamingContent = false;
    };
    // Queries read their field at the moment they are asked, so a case can change a fact between
    // two delegate calls and the next answer follows it.
    Facts facts;

    /// Every call below passes its name here first.
    virtual void note(const std::string& call) { (void)call; }

    // ---- Launch
    void createConnectionManagers() override { note("createConnectionManagers"); }
    void createNetManagerAndBackgroundSession() override { note("createNetManagerAndBackgroundSession"); }
    // The music player's calls go on to its hooks when a case installs them.
    void initMediaPlayer() override {
        note("initMediaPlayer");
        if (auto h = VLMediaPlayerHooksProvider::current()) h->initMediaPlayer();
    }
    // The mode is noted in decimal, so mode 2 gives "clearDataForPlayMode 2", and reaches the
    // hooks unchanged.
    void clearDataForPlayMode(long mode) override {
        note("clearDataForPlayMode " + std::to_string(mode));
        if (auto h = VLMediaPlayerHooksProvider::current()) h->clearDataForPlayMode(mode);
    }
    void setupDefaultsForPlayMode(long mode) override {
        note("setupDefaultsForPlayMode " + std::to_string(mode));
        if (auto h = VLMediaPlayerHooksProvider::current()) h->setupDefaultsForPlayMode(mode);
    }
    void installImageProcessDelegate() override { note("installImageProcessDelegate"); }
    void initLanguageSettings() override { note("initLanguageSettings"); }
    /// The root screen: the tablet's main screen or the phone's browse list.
    std::shared_ptr<pf::ViewController> makeRootScreen(bool tablet) override {
        note(tablet ? "makeRootScreen tablet" : "makeRootScreen phone");
        // Both a missing factory and a factory that returns null lead to the bare screen, so the
        // caller gets a non-null screen in every case.
        if (auto factory = VLRootScreenFactoryProvider::current()) {
            if (auto screen = factory->makeRootScreen(tablet)) return screen;
        }
        return std::make_shared<RecordedBareRootScreen>();
    }
    std::shared_ptr<pf::NavigationController> makeNavigationContainer(
        const std::shared_ptr<pf::ViewController>& root) override {
        note("makeNavigationContainer");
        // A real navigation controller around the given root, so what the delegate does with it
        // shows on the controller itself and not in the trace.
        return pf::NavigationController::create(root);
    }
    /// The installed factory's, else a bare screen that is in its flow while presented.
    std::shared_ptr<pf::ViewController> makeGettingStartedController(bool delegateFlag) override {
        // The flag appears only in the trace: the factory's method takes no argument, so an
        // installed factory does not learn it.
        note(std::string("makeGettingStartedController ") + (delegateFlag ? "YES" : "NO"));
        if (auto factory = VLRootScreenFactoryProvider::current()) {
            if (auto screen = factory->makeGettingStartedScreen()) return screen;
        }
        return std::make_shared<RecordedBareGettingStartedScreen>();
    }
    void createNotificationsManager() override { note("createNotificationsManager"); }
    /// Runs on the delegate's "Video progress handler" queue.
    void removeVideoProgressForOutdatedItems() override { note("removeVideoProgressForOutdatedItems"); }
    /// Cancels a pending delayed `startWifiListen` and schedules it again.
    void scheduleStartWifiListen(double delay) override { note("scheduleStartWifiListen " + fmt(delay)); }
    /// Counts the launch and never prompts.
    void rateAppLaunched() override {
        note("rateAppLaunched");
        if (auto r = VLRatingPromptServicesProvider::current()) r->appLaunched(false);
    }
    void resetSignificantEventCount() override {
        note("resetSignificantEventCount");
        if (auto r = VLRatingPromptServicesProvider::current()) r->resetSignificantEventCount();
    }
    void clearAllCaches() override { note("clearAllCaches"); }
    void clearAllIndexes() override { note("clearAllIndexes"); }
    /// Creates the movie proxy, starts its player thread and deletes its temporary files.
    void startMovieProxy() override { note("startMovieProxy"); }
    /// Runs on the "Application first run queue".
    void moveItemsFromDocumentsInboxToLocalContent() override { note("moveItemsFromDocumentsInboxToLocalContent"); }
    void autoConnectToTheOneDevice() override { note("autoConnectToTheOneDevice"); }

    // ---- Leaving the foreground
    bool discardAllAlerts() override {
        note("discardAllAlerts");
        return true;
    }
    void movieProxyWillResignActive() override { note("movieProxyWillResignActive"); }
    void persistCachedInformation() override { note("persistCachedInformation"); }
    void persistLocalContentInformation() override { note("persistLocalContentInformation"); }
    void stopJoinNetworkMonitoring() override { note("stopJoinNetworkMonitoring"); }
    long serviceOK() const override { return facts.serviceOK; }
    bool isAutoUploadSupported() const override { return facts.autoUploadSupported; }
    std::optional<std::string> deviceUID() const override { return facts.deviceUID; }
    std::optional<std::string> deviceBaseURL() const override { return facts.deviceBaseURL; }
    // One answer serves all addresses, since the url is not looked at. A case that needs to tell
    // two addresses apart overrides this.
    bool isExternalLibraryAddress(const std::string& url) const override {
        (void)url;
        return facts.externalLibraryAddress;
    }
    std::string selectedPartition() const override { return facts.selectedPartition; }
    bool isCommunicatingWithRemoteNAS() const override { return facts.communicatingWithRemoteNAS; }
    void stopRemoteDiscovery() override { note("stopRemoteDiscovery"); }
    void suspendUploadQueues() override { note("suspendUploadQueues"); }
    bool movieProxyExists() const override { return facts.movieProxyExists; }
    bool movieProxyIsWorking() const override { return facts.movieProxyWorking; }
    void movieProxyPrepareForBackground() override { note("movieProxyPrepareForBackground"); }
    void removeFerrowynNotification() override { note("removeFerrowynNotification"); }
    bool isConnectedToNASDevice() const override { return facts.connectedToNASDevice; }
    // Recorded actions do not write to the facts: isConnectedToNASDevice() answers the same after
    // this call as before it. A case that depends on the effect changes the fact itself, for
    // example from its note().
    void stopNetworkActivity() override { note("stopNetworkActivity"); }
    bool isDocumentSortAvailable() const override { return facts.documentSortAvailable; }
    // The argument keeps this apart from the plain wakeUpPing(), whose entry is the bare name. A
    // search by prefix would find both, so compare whole entries.
    void wakeUpPingAsync(bool async) override { note(std::string("wakeUpPingAsync ") + (async ? "YES" : "NO")); }
    void bounceWirelessClientAsync(bool async) override {
        note(std::string("bounceWirelessClientAsync ") + (async ? "YES" : "NO"));
    }
    void stopScannerStatusTimer() override { note("stopScannerStatusTimer"); }
    void stopGetCloudSyncStatusTimer() override { note("stopGetCloudSyncStatusTimer"); }
    void stopWifiListen() override { note("stopWifiListen"); }
    bool isRelayDeviceSelected() const override { return facts.relayDeviceSelected; }
    void cancelAllAutoUploadsForWAN() override { note("cancelAllAutoUploadsForWAN"); }
    void stopBonjourListening() override { note("stopBonjourListening"); }
    void stopStreamingDiscovery() override { note("stopStreamingDiscovery"); }
    void remoteAccessEntersBackground() override { note("remoteAccessEntersBackground"); }

    // ---- Back in the foreground
    void createBackgroundUploadSession() override { note("createBackgroundUploadSession"); }
    void touchAPIVersionsManager() override { note("touchAPIVersionsManager"); }
    void startBonjourListening() override { note("startBonjourListening"); }
    void startStreamingDiscovery() override { note("startStreamingDiscovery"); }
    void detectCurrentSSIDChangesAndDisconnectIfNeeded() override {
        note("detectCurrentSSIDChangesAndDisconnectIfNeeded");
    }
    void getHostedAgents() override { note("getHostedAgents"); }
    void wakeUpPing() override { note("wakeUpPing"); }
    void manageRAAutologin() override { note("manageRAAutologin"); }
    void remoteAccessAppPresented() override { note("remoteAccessAppPresented"); }
    void movieProxyDidBecomeActive() override { note("movieProxyDidBecomeActive"); }
    void checkFirmwareUpgrade() override { note("checkFirmwareUpgrade"); }
    bool isNotificationsLessonComplete() const override { return facts.notificationsLessonComplete; }
    bool isHostedAgentSelected() const override { return facts.hostedAgentSelected; }
    void performNotificationAction(long action) override {
        note("performNotificationAction " + std::to_string(action));
    }
    /// On a low-priority global queue.
    void getInternetAvailabilityForFunctionality(long functionality) override {
        note("getInternetAvailabilityForFunctionality " + std::to_string(functionality));
    }
    // Not tied to relayDeviceSelected: the type is returned even when no relay device is selected,
    // so a relay case sets both facts.
    long relayRemoteAccessType() const override { return facts.relayRemoteAccessType; }
    void reconnectRelay() override { note("reconnectRelay"); }
    void startRemoteDiscovery() override { note("startRemoteDiscovery"); }

    // ---- Termination and background events
    void movieProxyWillTerminate() override { note("movieProxyWillTerminate"); }
    void movieProxyMemoryWarning() override { note("movieProxyMemoryWarning"); }
    /// The firmware check of the background fetch; it calls the handler itself.
    void fetchFirmwareUpgradeXMLAndBinaries(std::function<void(long)> completion) override {
        note("fetchFirmwareUpgradeXMLAndBinaries");
        // The handler runs before this call returns, on the caller's thread, so a case sees the
        // background fetch finish in one step. An empty function is skipped, because calling one
        // throws std::bad_function_call.
        if (completion) completion(1);
    }

    // ---- Files exchanged with other apps
    /// Moves a received file into local content and shows its folder.
    void moveToLocalContentFileFromURL(const std::string& url) override {
        note("moveToLocalContentFileFromURL " + url);
    }
    void showShareTargetErrorAlert() override { note("showShareTargetErrorAlert"); }

    // ---- Presentation
    bool isItemQueueBusy() const override { return facts.itemQueueBusy; }
    // Like the item queue's state above, this comes from the facts even when transfer hooks are
    // installed, so a case that fakes running transfers sets these flags too.
    bool isUploadQueueBusy() const override { return facts.uploadQueueBusy; }
    bool hasBatchOperations() const override { return facts.batchOperationsRunning; }
    bool isCastConnected() const override { return facts.castConnected; }
    // Fixed, with no fact behind it; a case that needs the alert shown overrides this.
    bool isReestablishingAlertShown() const override { return false; }

    // ---- The music player and casting, as the base screens drive them
    bool isPlaying() const override {
        auto h = VLMediaPlayerHooksProvider::current();
        // Installed hooks decide alone. With musicPlaying true and hooks that answer false, the
        // result is false.
        return h ? h->isPlaying() : facts.musicPlaying;
    }
    bool isPaused() const override {
        auto h = VLMediaPlayerHooksProvider::current();
        return h ? h->isPaused() : facts.musicPaused;
    }
    void play() override {
        // Leaves musicPlaying as it is, so without hooks isPlaying() gives the same answer before
        // and after this call.
        note("play");
        if (auto h = VLMediaPlayerHooksProvider::current()) h->play();
    }
    void pause() override {
        note("pause");
        if (auto h = VLMediaPlayerHooksProvider::current()) h->pause();
    }
    void playNext() override {
        note("playNext");
        if (auto h = VLMediaPlayerHooksProvider::current()) h->playNext();
    }
    void playPrev() override {
        note("playPrev");
        if (auto h = VLMediaPlayerHooksProvider::current()) h->playPrev();
    }
    void seekToTime(double seconds) override {
        // The trace holds the shortened text, such as "seekToTime 12.5" or "seekToTime 30", while
        // the hooks receive the full double.
        note("seekToTime " + fmt(seconds));
        if (auto h = VLMediaPlayerHooksProvider::current()) h->seekToTime(seconds);
    }
    /// A cast receiver is connected and playing.
    bool isStreamingContent() const override { return facts.streamingContent; }
    // Casting has no hooks here, so both directions are only noted; NO is the entry for a call
    // with pause false.
    void pauseCastMedia(bool pause) override { note(std::string("pauseCastMedia ") + (pause ? "YES" : "NO")); }

    // ---- Alert responses
    void openSupportPage(const std::string& url) override { note("openSupportPage " + url); }
    // Has an entry of its own, so a trace shows whether the relay was reconnected from the data
    // plan alert or through reconnectRelay().
    void reconnectRelayAfterDataPlanAllowed() override { note("reconnectRelayAfterDataPlanAllowed"); }
    void validateAvailabilityOfIPAddress() override { note("validateAvailabilityOfIPAddress"); }
    /// Cellular refused: service flag 0, no agent, relay disconnected, no wake-up ping.
    void dropConnectionForDataPlan() override { note("dropConnectionForDataPlan"); }
    void setStateForAllDownloads(long state) override {
        note("setStateForAllDownloads " + std::to_string(state));
        if (auto h = VLTransferHooksProvider::current()) h->setStateForAllDownloads(state);
    }
    void restoreDownload() override {
        note("restoreDownload");
        if (auto h = VLTransferHooksProvider::current()) h->restoreDownload();
    }
    std::optional<std::string> firstItemToResumeURLString() const override {
        // The hooks' answer stands even when it is empty; the fact is not a second choice behind
        // it.
        if (auto h = VLTransferHooksProvider::current()) return h->firstItemToResumeURLString();
        return facts.firstItemToResumeURLString;
    }
    void removeAllItemsForCurrentTalmetDevice() override {
        // Noted before the hooks remove anything, so an override of note() can still look at the
        // items as they were.
        note("removeAllItemsForCurrentTalmetDevice");
        if (auto h = VLTransferHooksProvider::current()) h->removeAllItemsForCurrentTalmetDevice();
    }
    void resetItemQueue() override {
        note("resetItemQueue");
        if (auto h = VLTransferHooksProvider::current()) h->resetItemQueue();
    }
    // Not the real disk's figure, so cases about a full disk give the same result on every
    // machine.
    unsigned long long freeDiskSpace() const override { return facts.freeDiskSpace; }
    void showDiskIsFullAlert() override { note("showDiskIsFullAlert"); }
    void downloadItemWithURL(const std::string& url) override {
        // The address is noted as given. Without transfer hooks the call ends here and nothing is
        // downloaded.
        note("downloadItemWithURL " + url);
        if (auto h = VLTransferHooksProvider::current()) h->downloadItemWithURL(url);
    }

    // ---- Mail and problem reports
    void getLogs() override { note("getLogs"); }
    void cancelAllDownloadsInSharedQueue() override {
        note("cancelAllDownloadsInSharedQueue");
        if (auto h = VLTransferHooksProvider::current()) h->cancelAllDownloadsInSharedQueue();
    }
    void postponeRateApp() override {
        note("postponeRateApp");
        // The rating prompt has a provider apart from those for music and transfers, so a case can
        // install it alone.
        if (auto r = VLRatingPromptServicesProvider::current()) r->postponeRateApp();
    }
    void shouldRemindUserToRate() override {
        note("shouldRemindUserToRate");
        if (auto r = VLRatingPromptServicesProvider::current()) r->shouldRemindUserToRate();
    }
    void showCantSendEmailError() override { note("showCantSendEmailError"); }

    // ---- Analytics descriptions
    std::string firmwareRevision() const override { return facts.firmwareRevision; }
    std::string deviceModelForAnalytics() const override { return facts.deviceModelForAnalytics; }
    std::string connectionTypeText() const override { return facts.connectionType; }
    bool isBatteryStatusSupported() const override { return facts.batteryStatusSupported; }
    // The level is returned even when batteryStatusSupported is false; checking support first is
    // left to the caller.
    long deviceBatteryPercentage() const override { return facts.deviceBatteryPercentage; }

    // ---- Location-triggered upload
    /// Checks the remembered device and starts the camera-roll upload; ends the task through `endTask`.
    void startUploadsFromBackground(std::function<void()> endTask) override {
        // Only the request is recorded and endTask is not run, unlike the handler in
        // fetchFirmwareUpgradeXMLAndBinaries(). A case that follows the task to its end overrides
        // this.
        note("startUploadsFromBackground");
        (void)endTask;
    }

    // ---- Partition list (the data manager's; the delegate's own handler fetches it)
    void removeAllPartitions() override { note("removeAllPartitions"); }
    void addPartitions(const std::vector<std::shared_ptr<VLBaseItem>>& partitions) override {
        // Only the number is noted: three partitions give "addPartitions 3" and an empty list
        // "addPartitions 0". The items are not kept, so a case that checks them overrides this.
        note("addPartitions " + std::to_string(partitions.size()));
    }
    void autoUploadAllAssetsAfterLastUploadedTimestamp() override {
        note("autoUploadAllAssetsAfterLastUploadedTimestamp");
    }

protected:
    // Gives the short form of a number for the trace: %g drops trailing zeros and keeps six
    // significant digits, so 5.0 becomes "5" and 0.25 stays "0.25", where std::to_string would
    // write "5.000000". Large values change form, as 1234567 becomes "1.23457e+06", so two close
    // ones can give the same entry.
    static std::string fmt(double value) {
        // The longest finite result, such as -1.79769e+308, has 13 characters, so it fits with its
        // terminator.
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
};
