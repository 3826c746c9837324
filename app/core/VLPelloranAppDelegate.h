#pragma once

// The application delegate: the spine of the application and its service
// locator. It runs the launch sequence, follows the application's life cycle,
// owns the object-store stack and the application-wide state, receives files
// from other apps, presents application-wide overlays and alerts, composes
// the feedback mail, reports analytics, starts the location-triggered upload
// and refreshes the partition list. The services it drives are reached
// through VLAppDelegateNeighbours; it answers the seams the landed code reads
// of the application delegate.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/foundation/VLApplicationDelegateServices.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLCountdownActivityOverlayView.h"
#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/URL.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/system/CrashReporter.h"
#include "platform/system/LocationManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/MailComposeViewController.h"

namespace pf {
class AnalyticsTracker;
class DispatchQueue;
class DocumentInteractionController;
class NavigationController;
class NotificationToken;
class OperationQueue;
class View;
class ViewController;
class Window;
class AssetsLibrary;
class KeyValueObservation;
class Notification;
class Player;
class PlayerItem;
class Timer;
class URLAsset;
}  // namespace pf
class VLActivityIOverlayView;
class VLMusicPlayState;
class VLMusicPlaybackContentHandler;
class VLSongCacheContentHandler;
class VLPartitionsContentHandler;

/// The background downloader's two URL sessions; any other identifier is the upload session's.
inline constexpr char kBackgroundSessionSmallFilesIdentifier[] = "com.halvorn.backgroundSessionSmallFilesIdentifier";
inline constexpr char kBackgroundSessionLargeFilesIdentifier[] = "com.halvorn.backgroundSessionLargeFilesIdentifier";
/// The deployment's support page of each brand, as settings (the registered defaults give them).
inline constexpr char kVLSupportLinkKey[] = "com.halvorn.pelloran.kVLSupportLinkKey";
inline constexpr char kVLSecondBrandSupportLinkKey[] = "com.halvorn.pelloran.kVLSecondBrandSupportLinkKey";

class VLPelloranAppDelegate : public pf::Observable,
                              public std::enable_shared_from_this<VLPelloranAppDelegate>,
                              public pf::ApplicationDelegate,
                              public VLApplicationDelegateServices,
                              public VLConnectionApplication,
                              public VLWebServiceApplication,
                              public VLFileOperationApplication,
                              public VLAdministrationAppServices,
                              public pf::AlertViewDelegate,
                              public pf::MailComposeViewControllerDelegate,
                              public pf::LocationManagerDelegate,
                              public pf::CrashReporterDelegate,
                              public VLCountdownActivityOverlayViewDelegate {
public:
    using ModelFactory = std::function<std::shared_ptr<pf::ManagedObjectModel>()>;

    /// `modelFactory` builds the object model on first use (the
    /// application's own by default).
    explicit VLPelloranAppDelegate(ModelFactory modelFactory = {});
    ~VLPelloranAppDelegate() override;

    /// The shared application's delegate when it is one of these.
    static std::shared_ptr<VLPelloranAppDelegate> sharedInstance();
    /// Registers the bundle's "User defaults" plist as the defaults' registration domain.
    static void initialize();
    /// The application's build version (the bundle's "CFBundleVersion").
    static std::string bundleVersion();

    /// The services the delegate drives (the landed ones unless a test sets others).
    const std::shared_ptr<VLAppDelegateNeighbours>& neighbours() const { return neighbours_; }
    void setNeighbours(std::shared_ptr<VLAppDelegateNeighbours> neighbours) { neighbours_ = std::move(neighbours); }
    /// Makes the delegate answer every seam the landed code reads of it, and
    /// installs the alert catalogue and the item model's services.
    void installServices();

    // ---- Object store
    // The getters create on first use (main context -> coordinator -> model;
    // threaded context -> main context); creation is guarded, so two threads
    // asking at once get the same objects. A store file that cannot be opened
    // is set aside (with its -wal and -shm) and a fresh one is made.
    std::shared_ptr<pf::ManagedObjectModel> managedObjectModel();
    std::shared_ptr<pf::PersistentStoreCoordinator> persistentStoreCoordinator();
    /// Main-queue context over the coordinator, the platform's default merge policy.
    std::shared_ptr<pf::ManagedObjectContext> managedObjectContext();
    void setManagedObjectContext(std::shared_ptr<pf::ManagedObjectContext> context);
    /// Private-queue child of the main context, the error merge policy.
    std::shared_ptr<pf::ManagedObjectContext> threadedContext();
    void setThreadedContext(std::shared_ptr<pf::ManagedObjectContext> context);
    /// The last document directory of the user domain.
    std::shared_ptr<pf::URL> applicationDocumentsDirectory() const;
    void saveContext();
    bool saveThreadedContext(const std::shared_ptr<pf::ManagedObjectContext>& context);
    void saveGivenContext(const std::shared_ptr<pf::ManagedObjectContext>& context);
    void deleteAllObjectsWithEntityName(const std::string& entityName,
                                        const std::shared_ptr<pf::ManagedObjectContext>& context);

    // ---- Launch
    bool didFinishLaunchingWithOptions(pf::Application& application, const pf::Dictionary& options) override;
    /// Deletes the download, item-in-progress, hosted-video download and
    /// file-operation records and saves.
    void clearPotentiallyHarmingPersistentDataBetweenUpdates();
    void flushAllCache();
    /// "FinishedGettingDevicesFor": connects when the device lists allow it.
    void autoConnectIfOneDevice(const pf::Dictionary& userInfo);
    void keyboardWillBeShown();
    void crashReporterDidDetectCrashInPreviousRun() override;
    /// Makes the base screens' background playback and the screen router
    /// read the delegate, its neighbours and the landed managers (at launch).
    void installScreenServices();
    /// The first-run work's queue, once launched on a first run (tests wait on it).
    std::shared_ptr<pf::DispatchQueue> firstRunQueue() const { return firstRunQueue_; }
    std::shared_ptr<pf::DispatchQueue> videoProgressQueue() const { return videoProgressQueue_; }

    // ---- Life cycle
    void applicationWillResignActive(pf::Application& application) override;
    void applicationDidEnterBackground(pf::Application& application) override;
    void applicationWillEnterForeground(pf::Application& application) override;
    void applicationDidBecomeActive(pf::Application& application) override;
    void applicationWillTerminate(pf::Application& application) override;
    void applicationDidReceiveMemoryWarning(pf::Application& application) override;
    bool performFetchWithCompletionHandler(pf::Application& application,
                                           std::function<void(pf::BackgroundFetchResult)> completionHandler) override;
    bool handleEventsForBackgroundURLSession(pf::Application& application, const std::string& identifier,
                                             std::function<void()> completionHandler) override;
    void handleApplicationDidBecomeActive();
    void restoreState();
    /// The wake-up result.
    void pong(const pf::Dictionary& userInfo);
    void closeNetwork();

    // ---- Application-wide state
    std::shared_ptr<pf::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<pf::Window> window) { window_ = std::move(window); }
    const std::shared_ptr<pf::ViewController>& mainViewControllerScreen() const { return mainViewController_; }
    /// The launch makes it; screen tests put their own there.
    void setMainViewControllerScreen(std::shared_ptr<pf::ViewController> screen) {
        mainViewController_ = std::move(screen);
    }
    const std::shared_ptr<pf::ViewController>& browseScreen() const { return browseTableViewController_; }
    /// The phone's root screen, made at launch; tests put one in.
    void setBrowseScreen(std::shared_ptr<pf::ViewController> screen) { browseTableViewController_ = std::move(screen); }
    pf::ObjectPtr mainViewController() const override;
    pf::ObjectPtr browseTableViewController() const override;
    const std::shared_ptr<pf::NavigationController>& rootNavigationController() const {
        return rootNavigationController_;
    }
    const std::shared_ptr<pf::DocumentInteractionController>& documentInteractionController() const {
        return documentInteractionController_;
    }
    /// The viewer's controller, kept alive here until the next document replaces it.
    void setDocumentInteractionController(std::shared_ptr<pf::DocumentInteractionController> controller) {
        documentInteractionController_ = std::move(controller);
    }
    std::shared_ptr<pf::OperationQueue> sharedOperationQueue() const override { return sharedOperationQueue_; }
    std::shared_ptr<pf::DispatchQueue> URLLoadingQueue();
    std::shared_ptr<pf::DispatchQueue> assetLoadingQueue() const { return assetLoadingQueue_; }
    /// Made on first use by the installed factory, then kept; none without a factory.
    std::shared_ptr<VLRedirectionHandler> redirectionHandler() override;
    /// The handler is a later floor's; the program installs how to make it.
    using RedirectionHandlerFactory = std::function<std::shared_ptr<VLRedirectionHandler>()>;
    static void setRedirectionHandlerFactory(RedirectionHandlerFactory factory);
    std::shared_ptr<pf::QueuedAlert> customViewAlert() const override;
    void setCustomViewAlert(std::shared_ptr<pf::QueuedAlert> alert) override;
    bool shouldLogToFile() const override { return shouldLogToFile_; }
    void setShouldLogToFile(bool on) { shouldLogToFile_ = on; }
    bool isReestablishingConnection() const override { return isReestablishingConnection_; }
    void setIsReestablishingConnection(bool on) override { isReestablishingConnection_ = on; }
    bool canCloseReestablishingConnectionAlert() const override { return canCloseReestablishingConnectionAlert_; }
    void setCanCloseReestablishingConnectionAlert(bool on) override { canCloseReestablishingConnectionAlert_ = on; }
    bool isServerManuallySelected() const override { return isServerManuallySelected_; }
    void setIsServerManuallySelected(bool on) override { isServerManuallySelected_ = on; }
    bool lostConnectionTemporaryWithDevice() const override { return lostConnectionTemporaryWithDevice_; }
    void setLostConnectionTemporaryWithDevice(bool on) override { lostConnectionTemporaryWithDevice_ = on; }
    bool shouldAskUserToResumeDownload() const override { return shouldAskUserToResumeDownload_; }
    void setShouldAskUserToResumeDownload(bool on) override { shouldAskUserToResumeDownload_ = on; }
    void setResetSkippedByMoviePlayer(bool on) override { resetSkippedByMoviePlayer_ = on; }
    bool resetSkippedByMoviePlayer() const { return resetSkippedByMoviePlayer_; }
    bool allowsCommunicationOverDataPlan() const override { return allowsCommunicationOverDataPlan_; }
    /// Observable: the background uploads' cellular access follows it.
    void setAllowsCommunicationOverDataPlan(bool on) override {
        setValue("allowsCommunicationOverDataPlan", allowsCommunicationOverDataPlan_, on, Notify::whenChanged);
    }
    bool isVideoMediaAssetPlaying() const override { return isVideoMediaAssetPlaying_; }
    void setIsVideoMediaAssetPlaying(bool on) { isVideoMediaAssetPlaying_ = on; }
    bool firstRunDoneForGettingStartedView() const override { return firstRunDoneForGettingStartedView_; }
    void setFirstRunDoneForGettingStartedView(bool done) { firstRunDoneForGettingStartedView_ = done; }
    bool shouldBounce() const { return shouldBounce_; }
    void setShouldBounce(bool on) { shouldBounce_ = on; }
    bool startUp() const { return startUp_; }
    pf::BackgroundTaskIdentifier bgTask() const { return bgTask_; }
    pf::BackgroundTaskIdentifier backgroundTaskIdentifer() const { return backgroundTaskIdentifer_; }
    /// The hand-over dictionary of the item opened in another app.
    pf::Dictionary URLsTransferedBetweenApps() const;
    void setURLTransferedBetweenApps(const std::string& key, const std::string& value);
    void clearURLsTransferedBetweenApps();
    const std::vector<std::string>& appFlowForGoogleAnalytics() const { return appFlow_; }
    void addAppFlowStep(const std::string& step) { appFlow_.push_back(step); }
    const std::shared_ptr<pf::AnalyticsTracker>& googleDataFormatTracker() const { return tracker_; }
    const std::shared_ptr<pf::LocationManager>& locationManager() const { return locationManager_; }
    // ---- The music player's state (observable keys: "mediaItem", "playMode",
    // "repeatMode", "mediaPlaytime", "mediaDuration", "mediaTitle",
    // "mediaArtist", "mediaAlbum", "mediaPlayer"). The player itself is built
    // in app/playback, on the members declared further below.
    /// The song being played, as a song dictionary; a different value resets the view-count time and is announced.
    const std::optional<pf::Dictionary>& mediaItem() const { return mediaItem_; }
    void setMediaItem(std::optional<pf::Dictionary> item);
    /// The media-player part clears the mode's data and sets up its defaults, then the mode is stored.
    void setPlayMode(long mode);
    long playMode() const { return playMode_; }
    long repeatMode() const { return repeatMode_; }
    void setRepeatMode(long mode);
    double mediaPlaytime() const { return mediaPlaytime_; }
    void setMediaPlaytime(double seconds);
    double mediaDuration() const { return mediaDuration_; }
    void setMediaDuration(double seconds);
    const std::optional<std::string>& mediaTitle() const { return mediaTitle_; }
    void setMediaTitle(std::optional<std::string> title);
    const std::optional<std::string>& mediaArtist() const { return mediaArtist_; }
    void setMediaArtist(std::optional<std::string> artist);
    const std::optional<std::string>& mediaAlbum() const { return mediaAlbum_; }
    void setMediaAlbum(std::optional<std::string> album);
    const std::shared_ptr<pf::Player>& mediaPlayer() const { return mediaPlayer_; }
    void setMediaPlayer(std::shared_ptr<pf::Player> player);
    pf::Value valueForKey(const std::string& key) const override;

    std::shared_ptr<pf::PlayerItem> playerItem;
    /// Song dictionaries; none after `stop` and `restoreToDefault`.
    std::optional<pf::Array> playlist;
    std::optional<pf::Array> shuffledPlaylist;
    bool shuffleMode = false;
    long currentItemIndex = 0;
    std::optional<std::string> URLOfCurrentlyPlayedSong;
    std::shared_ptr<VLMusicPlayState> musicPlayerState;
    /// The groups' items fetched so far (unfiltered), by group index.
    std::optional<std::map<long, pf::Array>> cachedMusicItems;
    /// The URLs (texts) that failed to load in the current play.
    std::optional<pf::Array> musicFailedItems;
    std::vector<std::shared_ptr<VLBaseItem>> currentPlaybackItems;
    long currentPlaybackItemIndex = 0;
    /// The playable song dictionaries of the fetched groups, in fetch order.
    std::optional<pf::Array> currentMusicItemsFromPlaybackItem;
    long currentMusicItemFromPlaybackItemIndex = 0;
    long lastFetchedPlaybackItemIndex = 0;
    bool playFirstSongItemAfterFetch = false;
    bool buttonsPressed = false;
    void setButtonsPressed(bool pressed) { buttonsPressed = pressed; }
    std::shared_ptr<VLSongCacheContentHandler> songCacheHandler;
    std::shared_ptr<VLMusicPlaybackContentHandler> musicPlaybackContentHandler;
    // The prefetch window.
    bool prefetchEnabled = false;
    bool isPrefetching = false;
    bool isGroupItemsPrefetching = false;
    long long prefetchCurrentIndexReference = 0;
    long long prefetchDefaultStartOffset = 1;
    long long prefetchActualStartOffset = 1;
    long long prefetchDefaultCount = 5;
    long long prefetchActualCount = 0;
    long long prefetchGroupItemIndex = 0;
    bool resetPrefetchOffset = false;
    /// URL scheme of an outside player chosen for a video.
    std::optional<std::string> thirdPartyPlayerLink;
    double timeWhenViewCountWasIncreased = 0;
    bool playPreviouseSongAfterFetch = false;
    bool shouldResumeMusic = false;
    bool playingFirstTappedSong = false;
    bool backButtonWasPressedLast = false;
    bool isShowingSlideShow = false;
    long rootViewIdentifyer = 0;
    /// When the list screens last handled a file-operation completion.
    std::optional<pf::Date> lastDate;
    /// The background URL sessions' completion handlers (taken by their owners on their queues).
    std::function<void()> takeBackgroundSessionCompletionHandler(const std::string& identifier);
    bool hasBackgroundSessionCompletionHandler(const std::string& identifier) const;

    // ---- The connection manager's and the catalogue's view of the delegate
    long applicationState() const override;
    bool isTablet() const override;
    /// The held getting-started screens are in their flow.
    bool isDuringGettingStartedFlow() const override;
    bool keyWindowPresentsMoviePlayer() const override;
    void fetchPartitions() override;
    /// The root screen opens the category (the browse menu on a phone).
    void handleSelectionWithTag(long long tag, bool autoNavigate) override;
    void popToRootViewController(bool animated) override;
    void showActivityOverayWithText(const std::string& text) override;
    void hideActivityOverlay() override;
    void startSignificantChangeUpdates() override;
    void stopSignificantLocationChangeUpdates() override;
    bool isReestablishingConnectionAlertShown() const override;
    void dismissReestablishingConnectionAlert() override;
    void showReestablishingConnectionAlert() override;
    void showSwitchingBetweenWiFiAndDataPlanAlert() override;
    void showResumeDownloadAlert() override;
    void sendEvent(const std::string& category, const std::string& action, const std::string& label) override;
    /// The delegate of the alerts the application delegate answers.
    std::shared_ptr<pf::AlertViewDelegate> alertDelegate() const;
    bool isInBackground() const;
    void popCurrentNavigationControllerToRoot(bool animated) { popToRootViewController(animated); }
    void disableIdleTimer() override;
    void enableSystemIdleTimer() override;
    /// Asks for the idle-timer update whenever the queue's operation count
    /// changes while no movie, song or slideshow plays (the download and
    /// upload queues; the observation lasts as long as the delegate).
    void observeQueueOperationCount(const std::shared_ptr<pf::OperationQueue>& queue);
    void stopAnimatingWiFiButtonToState(long state) override;
    void presentMailViewControllerWithAttachment(bool withAttachment) override;

    // ---- Files exchanged with other apps
    std::optional<bool> openURL(pf::Application& application, const pf::URLPtr& url,
                                const pf::Dictionary& options) override;
    std::optional<bool> openURL(pf::Application& application, const pf::URLPtr& url,
                                const std::string& sourceApplication, const pf::Value& annotation) override;
    /// The received-file check: a `file:` URL whose real path lies in Documents/Inbox.
    bool isReceivableFileURL(const pf::URLPtr& url) const;
    void showLocalContentSubfolderWithFileURLFrom3rdPartyApps(const std::string& fileURL);
    void presentImportController(const std::shared_ptr<pf::ViewController>& controller);
    void dismissImportController();
    void restoreTransferUrlsToDefault();
    /// Opens a downloaded (or local, or photo-library) item in the visible
    /// screen's document viewer, through a local file.
    void presentDocumentViewForItem(const std::shared_ptr<VLBaseItem>& item, const std::shared_ptr<pf::View>& itemView);
    void prepareCurrentController(const std::shared_ptr<pf::ViewController>& controller,
                                  const std::shared_ptr<pf::View>& itemView, const pf::URLPtr& url);
    std::shared_ptr<VLBaseItem> currentItemForSharing() const;
    void setCurrentItemForSharing(std::shared_ptr<VLBaseItem> item);
    /// The photo library, made on first use.
    std::shared_ptr<pf::AssetsLibrary> assetLibrary();

    // ---- Presentation
    std::shared_ptr<pf::ViewController> currentViewController() const;
    std::shared_ptr<pf::NavigationController> getCurrentNavigationController() const;
    const std::shared_ptr<VLActivityIOverlayView>& activityOverlay() const { return activityOverlay_; }
    void closeFirmwareUpdateOverlay();
    /// Opens the label's text when it is an http or https URL.
    void handleLinkTap(const pf::ObjectPtr& sender);
    /// The getting-started screens, made on first read.
    std::shared_ptr<pf::ViewController> gettingStartedViewController();
    /// Presents the getting-started screens once per application version.
    void loadGettingStartedController();
    void dismissGettingStartedController();
    void refreshCurrentController();
    void reloadDataForCurrentController(bool animated);
    bool isDisplayingPhotoSlideshowAndFilterActiveState(bool filterActive) const;
    bool isDuringMoviePlaying() const;
    bool isDuringMailPresentation() const { return mailShown_; }
    bool shouldPostponeDisplayingModals() const;
    void switchToLightStyle();
    void switchToDarkStyle();
    void prepareForDatabaseRebuild();
    std::optional<unsigned long> supportedInterfaceOrientationsForWindow(
        pf::Application& application, const std::shared_ptr<pf::Window>& window) override;
    /// A class marker of presented screens the orientation rule tells apart.
    enum class PresentedKind { none, activitySheetOrAlert, moviePlayer, navigationContainer, other };
    static unsigned long orientationMaskFor(PresentedKind kind, std::optional<pf::UserInterfaceIdiom> idiom);

    // ---- Alert responses
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;
    void respondToAlert(long tag, long buttonIndex, const std::shared_ptr<pf::AlertView>& alertView = nullptr);

    // ---- Feedback mail and problem reports
    void presentMailViewControllerWithAttachmentPath(const std::optional<std::string>& path);
    std::string getDeviceAndAppDetailsForFeedback() const;
    void reportAProblemAfterNegativeRate();
    std::string supportLink() const;
    void didFinishWithResult(const std::shared_ptr<pf::MailComposeViewController>& controller,
                             pf::MailComposeResult result, const pf::ErrorPtr& error) override;
    void countdownActivityOverlayWillClose(VLCountdownActivityOverlayView& overlay) override;
    const std::shared_ptr<VLCountdownActivityOverlayView>& activityIndicatorView() const {
        return activityIndicatorView_;
    }
    /// The settings menu's problem report gives the delegate its overlay when it has none.
    void setActivityIndicatorView(std::shared_ptr<VLCountdownActivityOverlayView> view) {
        activityIndicatorView_ = std::move(view);
    }

    // ---- Analytics
    void configureAnalytics();
    void sendGoogleAnalyticsEventForBatteryCharge(long charge);
    void sendGoogleAnalyticsEventForAPIFailure(const std::string& failure);
    std::string googleAnalyticsDescriptionForScreen(const std::string& screen) const;
    /// The steps so far, each followed by " -> ", then "App sent to background".
    std::string sessionFlowText() const;

    // ---- Location-triggered upload
    void didUpdateLocations(pf::LocationManager& manager, const std::vector<pf::Location>& locations) override;
    void didFailWithError(pf::LocationManager& manager, const pf::ErrorPtr& error) override;

    // ---- Partition list
    void handlePartitionChangesAtFetchComplete(bool complete);
    /// The handler of the partition listing, made by the first refresh and kept.
    const std::shared_ptr<VLPartitionsContentHandler>& partitionsContentHandler() const {
        return partitionsContentHandler_;
    }

    // ---- The music player (app/playback; callable from the screens' floor only)
    using GroupFetchCompletion = std::function<void(bool)>;
    void initMediaPlayer();
    void clearDataForPlayMode(long mode);
    void setupDefaultsForPlayMode(long mode);
    /// An item or a song dictionary; anything else is ignored.
    void playMusicItem(const pf::Value& item);
    void playMusicPlaylist(const pf::Array& songs);
    void playMusicPlaylistItems(const std::vector<std::shared_ptr<VLBaseItem>>& playlists,
                                GroupFetchCompletion completion = {});
    void playAlbumItems(const std::vector<std::shared_ptr<VLBaseItem>>& albums);
    void playMusicArtistItems(const std::vector<std::shared_ptr<VLBaseItem>>& artists);
    void playGenreItems(const std::vector<std::shared_ptr<VLBaseItem>>& genres);
    void play();
    void pause();
    void stop();
    void seekToTime(double seconds);
    void playNext();
    void playPrev();
    void jumpToItemAtIndex(long index);
    void setCurrentItemIndex(long index) { currentItemIndex = index; }
    void updateCurrentItemIndex(long index);
    bool isPlaying() const;
    bool isPaused() const;
    void setShuffleMode(bool on);
    long totalNumberOfItemsToBePlayed() const;
    static long groupItemCount(const std::shared_ptr<VLBaseItem>& group);
    void removeFromPlaylistSongWithPath(const std::string& path);
    void removeSongFromPlaylis(const std::shared_ptr<VLBaseItem>& item);
    void clearForCastIfNeeded();
    /// Any thread (forwarded to the main thread).
    void pauseAndClearPlayingData();
    void pauseAndClearPlayingDataForCast();
    void handleDeviceChangeEvent();
    void restoreToDefault();
    void musicPlayerFailedToPlayTheFirstTappedItem(const pf::Value& item = pf::Value());
    /// False when the phone's presented screen is still coming or going: nothing was done.
    bool showOpenInPopoverForSong(const pf::Value& item);
    /// The browse list's now-playing Done, then the document viewer for `url` once it has gone.
    void dismissNowPlayingForiPhone(const pf::URLPtr& url);
    /// The last screen of the current navigation controller shows `url` in its document viewer.
    void showDocumentViewerForURL(const pf::URLPtr& url);
    std::vector<std::shared_ptr<VLBaseItem>> localPlaylistItems() const;
    bool isLocalContent() const;
    void chromecastDeviceConnectionChangedNotification(const pf::Notification& notification);
    void playbackEnded(const pf::Notification& notification);
    void fetchItemDetails(const std::shared_ptr<VLBaseItem>& group, GroupFetchCompletion completion = {});
    bool handleDataResponse(const pf::Value& allItems, const pf::Value& newItems, const pf::ErrorPtr& error);
    bool musicItemsNextItemsFetched() const;
    pf::Array musicItemsFromNextGroup(long* index) const;
    pf::Array musicItemsFromPreviousGroup(long* index) const;
    // Prefetch and the song cache.
    void prefetch();
    void handleNonGroupItemsPrefetching();
    void handlePrefetchItemDownloads();
    std::optional<pf::Array> itemsForPrefetching();
    std::optional<pf::Dictionary> itemToPrefetchForPrefetchPosition(long long position);
    void cancelPreviousItemsForDownloadBeforeNewItemDownloads(long long count);
    void invalidateCurrentPrefetchState();
    void handleGroupItemDetailsPrefetching();
    void stopMusicCaching();
    void clearMusicCaching();
    // The play sequence.
    void playMusicItemWithDictionaryRepresentationInternally(const pf::Value& item, bool playNow = true);
    void playItem(const pf::Value& item, bool playNow, const pf::URLPtr& url, const std::optional<std::string>& path,
                  bool onError);
    void playItemWithDictionaryRepresentation(const pf::Dictionary& song, bool playNow, const pf::URLPtr& url,
                                              const std::optional<std::string>& path, bool onError);
    void playItemAfterHasProtectedContent();
    void addDownloadAndPlayURL(const pf::URLPtr& url, bool playNow);
    /// Also the proxy's call-back (main queue); `length` -1: unknown.
    void playMediaAtURL(const pf::URLPtr& url, long long length);
    void downloadedSize(long long size, const pf::URLPtr& url);
    void onDownloadTimeout();
    void setMusicPlayerItem();
    void cancelPlaySequence();
    void checkPlaySequenceIdle();
    void restartTimer(double seconds);
    void onTimer();
    void createIfNoObserver();
    void updateNowPlayingWithItemWithDictionaryRepresentation(const pf::Dictionary& song);
    void updateNowPalyingWithItem(const std::shared_ptr<VLBaseItem>& item);
    void onHideProgressAnimationTimer();

private:
    // The music player's own workings (app/playback).
    void playerItemStatusChanged(const std::shared_ptr<pf::PlayerItem>& item);
    void observeItemEnds();
    void makeMediaPlayer();
    void releaseMediaPlayer();
    void stopAtTheEnd();
    void skipAfterFailure();
    void refreshPrefetchEnabled();
    /// The group prefetch; true when it started a fetch.
    bool startGroupItemDetailsPrefetching();
    void durationLoaded(const pf::URLPtr& url, long long length, bool cancelled, double seconds,
                        const std::shared_ptr<pf::URLAsset>& asset);
    void timeObserverTicked(double time, double duration, bool hasAsset);
    void moveWindowAfterStep(long long reference, long long before);
    void playGroups(long mode, const std::vector<std::shared_ptr<VLBaseItem>>& groups, GroupFetchCompletion completion);
    void onMainQueue(std::function<void()> work);
    std::shared_ptr<VLMusicPlayState> playState();
    std::shared_ptr<pf::KeyValueObservation> itemStatusObservation_;
    std::shared_ptr<pf::NotificationToken> itemEndToken_;
    std::shared_ptr<pf::NotificationToken> castChangeToken_;
    pf::ObjectPtr timeObserver_;
    /// Answers the proxy for the delegate (its call-back protocols).
    std::shared_ptr<void> proxyCallbacks_;
    pf::BackgroundTaskIdentifier musicBackgroundTask_ = pf::kBackgroundTaskInvalid;

    std::shared_ptr<VLRootScreen> rootScreen() const;
    std::shared_ptr<pf::ViewController> topContentScreen() const;
    void addObservers();
    /// The bar buttons' and navigation bars' look.
    void setupAppearance();
    void setupAlertLabelAppearance();
    void runFirstRunWork();
    void backgroundWork();
    void endBackgroundTask();
    void logCall(const std::string& message, int context = 8) const;
    bool openReceivedFile(const pf::URLPtr& url);
    std::string deviceDescriptionFields() const;
    bool openStoreAt(const std::shared_ptr<pf::URL>& storeURL, pf::ErrorPtr* error);
    std::shared_ptr<pf::PersistentStoreCoordinator> storeMade();

    ModelFactory modelFactory_;
    std::recursive_mutex storeMutex_;
    std::shared_ptr<pf::ManagedObjectModel> managedObjectModel_;
    std::shared_ptr<pf::PersistentStoreCoordinator> persistentStoreCoordinator_;
    std::optional<double> storeFailedAt_;  // when the store last could not be made
    std::shared_ptr<pf::ManagedObjectContext> managedObjectContext_;
    std::shared_ptr<pf::ManagedObjectContext> threadedContext_;

    std::shared_ptr<VLAppDelegateNeighbours> neighbours_;
    std::shared_ptr<VLPartitionsContentHandler> partitionsContentHandler_;
    std::shared_ptr<pf::Window> window_;
    std::shared_ptr<pf::ViewController> mainViewController_;
    std::shared_ptr<pf::ViewController> browseTableViewController_;
    std::shared_ptr<pf::NavigationController> rootNavigationController_;
    std::shared_ptr<pf::DocumentInteractionController> documentInteractionController_;
    std::shared_ptr<VLActivityIOverlayView> activityOverlay_;
    std::shared_ptr<pf::ViewController> gettingStartedViewController_;
    std::shared_ptr<VLCountdownActivityOverlayView> activityIndicatorView_;
    std::shared_ptr<pf::OperationQueue> sharedOperationQueue_;
    std::shared_ptr<pf::DispatchQueue> URLLoadingQueue_;
    std::shared_ptr<pf::DispatchQueue> assetLoadingQueue_;
    std::shared_ptr<pf::DispatchQueue> firstRunQueue_;
    std::shared_ptr<pf::DispatchQueue> videoProgressQueue_;
    std::shared_ptr<VLRedirectionHandler> redirectionHandler_;
    std::shared_ptr<pf::QueuedAlert> customViewAlert_;
    std::shared_ptr<pf::AnalyticsTracker> tracker_;
    std::shared_ptr<pf::LocationManager> locationManager_;
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens_;
    std::shared_ptr<pf::NotificationToken> wakeUpToken_;
    std::shared_ptr<pf::MailComposeViewController> mailComposer_;
    std::optional<pf::Dictionary> mediaItem_;
    std::shared_ptr<pf::Player> mediaPlayer_;
    std::optional<std::string> mediaTitle_;
    std::optional<std::string> mediaArtist_;
    std::optional<std::string> mediaAlbum_;
    double mediaDuration_ = 0;
    double mediaPlaytime_ = 0;
    long repeatMode_ = 0;
    std::shared_ptr<VLBaseItem> currentItemForSharing_;
    std::shared_ptr<pf::AssetsLibrary> assetLibrary_;
    std::vector<std::string> appFlow_;

    mutable std::mutex lazyMutex_;
    mutable std::mutex handOverMutex_;
    pf::Dictionary URLsTransferedBetweenApps_;
    mutable std::mutex sessionHandlersMutex_;
    std::function<void()> backgroundSessionCompletionHandler_;
    std::function<void()> backgroundSessionCompletionHandlerSmall_;
    std::function<void()> backgroundSessionCompletionHandlerLarge_;

    // Read from other threads (the logger, the device-list notification's
    // posters, the location upload's queue).
    std::atomic<bool> shouldLogToFile_{false};
    std::atomic<bool> relayListReceived_{false};
    std::atomic<bool> hostedListReceived_{false};
    std::atomic<bool> gettingStartedFinished_{false};
    std::atomic<pf::BackgroundTaskIdentifier> backgroundTaskIdentifer_{pf::kBackgroundTaskInvalid};
    std::atomic<bool> shouldUpdateIdleTimer_{false};
    std::vector<std::shared_ptr<pf::KeyValueObservation>> queueObservations_;

    pf::BackgroundTaskIdentifier bgTask_ = pf::kBackgroundTaskInvalid;
    bool startUp_ = false;
    bool shouldBounce_ = false;
    bool isServerManuallySelected_ = false;
    bool isReestablishingConnection_ = false;
    bool canCloseReestablishingConnectionAlert_ = true;
    bool lostConnectionTemporaryWithDevice_ = false;
    bool shouldAskUserToResumeDownload_ = false;
    bool resetSkippedByMoviePlayer_ = false;
    bool allowsCommunicationOverDataPlan_ = false;
    bool isVideoMediaAssetPlaying_ = false;
    bool firstRunDoneForGettingStartedView_ = false;
    long playMode_ = 0;
    bool mailShown_ = false;
    bool problemReport_ = false;
};
