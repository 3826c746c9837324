// The entry into the application: the class initialiser, the launch
// sequence with its first-run and update work, and the shared state.
#include "app/core/VLPelloranAppDelegate.h"

#include <set>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/content/VLContentItemServices.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLLocalStoreServices.h"
#include "app/core/VLMediaPlayerHooks.h"
#include "app/core/VLLogSink.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLOperationConstants.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/http/IMXImageCache.h"
#include "app/http/IMXWebImageManager.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLTransferHooks.h"
#include "app/toolkit/UIAlertController_Orientations.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Player.h"
#include "platform/system/Analytics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/Window.h"

namespace {

// Posted with a "key" entry in its user info, which autoConnectIfOneDevice() reads to tell which
// list has arrived.
constexpr char kFinishedGettingDevicesNotification[] = "FinishedGettingDevicesFor";
constexpr char kKeyboardWillShowNotification[] = "UIKeyboardWillShowNotification";

/// The object store's own files stay in Documents on the first run: the store may already be open.
bool isStoreFile(const std::string& name) {
    // These names have to match the store's file name in the store stack. Were the store renamed
    // there and not here, the first-run cleanup would delete it while it may be open.
    static const std::set<std::string> kept{"Model.sqlite", "Model.sqlite-wal", "Model.sqlite-shm"};
    return kept.count(name) != 0;
}

// The web image manager's own cache comes first, since that is the one its loads go through; the
// shared cache stands in when the manager has none.
std::shared_ptr<IMXImageCache> imageLoaderCache() {
    auto cache = IMXWebImageManager::sharedManager()->imageCache();
    return cache ? cache : IMXImageCache::sharedImageCache();
}

/// The local content store's calls back into the delegate.
class DelegateLocalStoreServices final : public VLListingsLocalStoreServices {
public:
    // The provider keeps this object for as long as it is installed, so the delegate is held
    // weakly. Once the delegate is gone the calls do nothing or return an empty dictionary.
    explicit DelegateLocalStoreServices(std::weak_ptr<VLPelloranAppDelegate> delegate)
        : delegate_(std::move(delegate)) {}
    void showLocalContentSubfolderWithFileURLFrom3rdPartyApps(const std::string& fileURL) override {
        if (auto d = delegate_.lock()) d->showLocalContentSubfolderWithFileURLFrom3rdPartyApps(fileURL);
    }
    pf::Dictionary URLsTransferedBetweenApps() const override {
        auto d = delegate_.lock();
        return d ? d->URLsTransferedBetweenApps() : pf::Dictionary();
    }
    // The player's, once it is installed.
    void removeFromPlaylistSongWithPath(const std::optional<std::string>& path) override {
        // The hooks are looked up on each call, so a player installed later is picked up. Without
        // a player or a path nothing happens.
        auto hooks = VLMediaPlayerHooksProvider::current();
        if (hooks && path) hooks->removeFromPlaylistSongWithPath(*path);
    }
    // The image loader's cache and the picture queue.
    void clearImageLoaderMemoryCache() override { imageLoaderCache()->clearMemory(); }
    void clearImageLoaderDiskCache() override { imageLoaderCache()->clearDisk(); }
    void cancelAllImageItemsAndSuspend(bool suspend) override {
        // Picture loading is left alone while no transfer hooks are installed.
        if (auto hooks = VLTransferHooksProvider::current()) hooks->cancelAllImageItemsAndSuspend(suspend);
    }

private:
    std::weak_ptr<VLPelloranAppDelegate> delegate_;
};

/// The item model's local-copy services: the progress of the item's own
/// copy (its size until a partial file exists) and the thumbnail map of the
/// local content store.
class LocalCopyItemServices : public VLItemServices {
public:
    unsigned long long calculateDownloadProgress(const VLBaseItem& item) override {
        return item.calculateDownloadProgress();
    }
    void mapThumbnailUrlForLocalCopy(const std::optional<std::string>& thumbUrl, const VLBaseItem& item) override {
        // The map is keyed by the path of the local copy, so an item without one is skipped. A
        // missing thumbnail URL is still passed on to the content manager.
        if (std::optional<std::string> path = item.pathToDownloadedItem())
            VLLocalContentManager::sharedInstance()->mapThumbnailUrl(thumbUrl, path);
    }
    bool duringSyncForCloudType(long cloudType) const override {
        return VLNeighbour<VLCloudServiceConnection>()->duringSyncForCloudType(cloudType);
    }
};

/// The request objects' analytics events, through the delegate's tracker.
class DelegateWebServiceAnalytics : public VLWebServiceAnalytics {
public:
    explicit DelegateWebServiceAnalytics(std::weak_ptr<VLPelloranAppDelegate> delegate)
        : delegate_(std::move(delegate)) {}
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   std::optional<long> value) override {
        // The tracker is set up during launch by configureAnalytics(), so an event sent while
        // there is no tracker, or after the delegate is gone, is dropped.
        auto d = delegate_.lock();
        if (d && d->googleDataFormatTracker()) d->googleDataFormatTracker()->sendEvent(category, action, label, value);
    }
    void sendGoogleAnalyticsEventForAPIFailure(const std::string& failure) override {
        if (auto d = delegate_.lock()) d->sendGoogleAnalyticsEventForAPIFailure(failure);
    }

private:
    std::weak_ptr<VLPelloranAppDelegate> delegate_;
};

}  // namespace

// The factory is just stored here and the model is built on the first managedObjectModel() call.
// An empty factory is replaced by VLCreateObjectModel, so modelFactory_ can be called without a
// check.
VLPelloranAppDelegate::VLPelloranAppDelegate(ModelFactory modelFactory)
    : modelFactory_(modelFactory ? std::move(modelFactory) : ModelFactory(VLCreateObjectModel)),
      neighbours_(makeLandedAppDelegateNeighbours()) {}

VLPelloranAppDelegate::~VLPelloranAppDelegate() {
    // An open menu would outlive its owner, so it is closed at once, without animation.
    if (documentInteractionController_) documentInteractionController_->dismissMenuAnimated(false);
}

std::shared_ptr<VLPelloranAppDelegate> VLPelloranAppDelegate::sharedInstance() {
    // Null when the application has no delegate or has one of another class, so callers have to
    // check the result.
    return std::dynamic_pointer_cast<VLPelloranAppDelegate>(pf::Application::sharedApplication()->delegate());
}

std::string VLPelloranAppDelegate::bundleVersion() {
    return pf::Bundle::mainBundle()->objectForInfoDictionaryKey(kBundleVersion).stringValue();
}

void VLPelloranAppDelegate::initialize() {
    const std::optional<std::string> path = pf::Bundle::mainBundle()->pathForResource("User defaults", "plist");
    // A missing plist, or one whose top level is no dictionary, leaves the defaults as they are.
    // Registered values are fallbacks that are not written to disk: a value the user has set wins
    // over them, and they must be registered again on each run.
    if (!path) return;
    const pf::Value defaults = pf::PropertyList::propertyListWithContentsOfFile(*path);
    if (const pf::Dictionary* dictionary = defaults.dictionary())
        pf::UserDefaults::standardUserDefaults()->registerDefaults(*dictionary);
}

void VLPelloranAppDelegate::installServices() {
    // shared_from_this() needs a shared_ptr that already owns the delegate, so this cannot be
    // called from the constructor; there it would throw std::bad_weak_ptr.
    auto self = shared_from_this();
    VLAppDelegateProvider::setCurrent(self);
    VLConnectionApplicationProvider::setCurrent(self);
    VLWebServiceApplicationProvider::setCurrent(self);
    VLFileOperationApplicationProvider::setCurrent(self);
    VLAdministrationAppServicesProvider::setCurrent(self);
    VLLocalStoreServicesProvider::setCurrent(std::make_shared<DelegateLocalStoreServices>(self));
    // The content services wrap the local-copy ones, so questions about an item's local copy can
    // be passed to the inner object.
    VLItemServicesProvider::setCurrent(
        std::make_shared<VLContentItemServices>(std::make_shared<LocalCopyItemServices>()));
    VLWebServiceAnalyticsProvider::setCurrent(std::make_shared<DelegateWebServiceAnalytics>(self));
    installAlertCatalogue();
}

void VLPelloranAppDelegate::logCall(const std::string& message, int context) const {
    VLLogLine(1, context, VLLogMessageWithPrefix("VLPelloranAppDelegate", "", message));
}

// MARK: - Launch

void VLPelloranAppDelegate::setupAppearance() {
    // Appearance settings reach views as they enter a window, so they have to be in place before
    // the launch builds its screens. The normal and disabled titles share one font and differ in
    // colour; the bar titles reuse the normal attributes.
    const std::shared_ptr<pf::Font> font = defaultButtonTextFont();
    pf::TextAttributes normal;
    normal.foregroundColor = UIControlsDefaultTextColor();
    normal.font = font;
    pf::TextAttributes disabled;
    disabled.foregroundColor = defaultTextColor();
    disabled.font = font;
    pf::BarButtonItemAppearanceProps& items = pf::BarButtonItem::appearance().global();
    items.titleTextAttributes[pf::kControlStateNormal] = normal;
    items.titleTextAttributes[pf::kControlStateDisabled] = disabled;
    items.tintColor = halvornBlueColor();
    pf::NavigationBarAppearanceProps& bars = pf::NavigationBar::appearance().global();
    bars.titleTextAttributes = normal;
    bars.backgroundColor = navigationTintColor();
}

void VLPelloranAppDelegate::setupAlertLabelAppearance() {
    // The alerts' texts carry the icon font's glyphs.
    pf::Label::appearance().whenContainedIn<pf::AlertController>().font = pf::Font::fontWithName("FontAwesome", 17);
}

// The launch runs top to bottom on the calling thread, and its order matters: observers go in
// before the managers that may post to them, the stored flags are read before they are rewritten,
// and the language is set before a title is localised. Only the first-run work and the cleanup of
// video progress are put on queues of their own. The result is true in every case.
bool VLPelloranAppDelegate::didFinishLaunchingWithOptions(pf::Application& application, const pf::Dictionary& options) {
    const std::shared_ptr<VLAppDelegateNeighbours> n = neighbours_;
    auto defaults = pf::UserDefaults::standardUserDefaults();

    // 1. Woken for a location event: monitoring before anything else.
    if (options.contains(pf::kApplicationLaunchOptionsLocationKey)) startSignificantChangeUpdates();
    // 2.
    addObservers();
    // 3.
    n->createConnectionManagers();
    n->createNetManagerAndBackgroundSession();
    observeQueueOperationCount(RQEHTTPRequest::sharedUploadQueue());
    // 4, 5.
    application.setStatusBarHidden(false, pf::StatusBarAnimation::None);
    setupAppearance();
    // 6, 7. A stored version that is not a string counts as missing.
    const pf::Value firstRunFlag = defaults->objectForKey(kVLApplicationFirstRunDoneKey);
    // Read once and used twice below. The queued first-run work sets the stored flag later, so it
    // does not affect this launch.
    const bool firstRunDone = firstRunFlag.boolValue();
    const bool versionStored = defaults->objectForKey(kVLApplicationVersionKey).isString();
    const std::string version = bundleVersion();
    // On a fresh install firstRunDone is false and nothing is cleared. After an update from a
    // build that stored no version, the flag is true and the version missing, so the old records
    // go. On later launches the version is a string and this is skipped. The check must come
    // before the version is stored below.
    if (firstRunDone && !versionStored) clearPotentiallyHarmingPersistentDataBetweenUpdates();
    // 8. Alert controllers also turn only as the screens do.
    setupAlertLabelAppearance();
    installAlertControllerOrientations();
    // 9.
    defaults->setObject(version, kVLApplicationVersionKey);
    defaults->synchronize();
    // 10.
    configureAnalytics();
    // 11.
    (void)assetLibrary();
    playPreviouseSongAfterFetch = false;
    shouldResumeMusic = true;
    assetLoadingQueue_ = pf::DispatchQueue::create("AssetLoadingQueue");
    playingFirstTappedSong = false;
    backButtonWasPressedLast = false;
    lostConnectionTemporaryWithDevice_ = false;
    shouldLogToFile_ = defaults->boolForKey(kUserDefaultsLogToFileEnabledKey);
    // The key is made from the bundle version, so the answer holds for this version alone and an
    // update starts again from "not shown".
    firstRunDoneForGettingStartedView_ = defaults->boolForKey(didAutoDisplayGettingStartedUserDefaultsKey(version));
    {
        // The braces release the mutex before the launch goes on; handOverMutex_ guards this
        // dictionary in the accessors further down as well.
        std::lock_guard lock(handOverMutex_);
        URLsTransferedBetweenApps_ = pf::Dictionary();
    }
    // 12.
    if (!firstRunDone) {
        firstRunQueue_ = pf::DispatchQueue::create("Application first run queue");
        std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
        // The queue holds the block until it has run, so the delegate is captured weakly and the
        // work is skipped if it has gone by then.
        firstRunQueue_->async([weak] {
            if (auto self = weak.lock()) self->runFirstRunWork();
        });
    }
    // 13, 14.
    n->initMediaPlayer();
    n->installImageProcessDelegate();
    // 15.
    sharedOperationQueue_ = pf::OperationQueue::create();
    startUp_ = true;
    playlist = pf::Array();
    shuffledPlaylist = pf::Array();
    // 16.
    n->initLanguageSettings();
    // 17, 18.
    const bool tablet = isTablet();
    // Only one of the two root screens is made: mainViewController_ on a tablet,
    // browseTableViewController_ on a phone. The other member stays unset, so its getter gives
    // null there. Both branches end in rootNavigationController_.
    if (tablet) {
        VLLogLine(2, 8, "Application start - iPad");
        mainViewController_ = n->makeRootScreen(true);
        rootNavigationController_ = n->makeNavigationContainer(mainViewController_);
        if (window_) window_->setBackgroundColor(pf::Color::blackColor());
    } else {
        VLLogLine(2, 8, "Application start - iPhone/iPod");
        // Only phones with a system before 9.0 are turned to portrait by hand: "8.4" compares
        // below "9.0", while "9.0" itself gives 0 and is left alone.
        if (pf::Device::currentDevice()->compareSystemVersion("9.0") < 0)
            application.setStatusBarOrientation(pf::InterfaceOrientation::Portrait, false);
        browseTableViewController_ = n->makeRootScreen(false);
        // Needs the language settings made in step 16, as the title is localised once, here.
        if (browseTableViewController_) browseTableViewController_->setTitle(VLLocalizedString("Browse"));
        rootNavigationController_ = n->makeNavigationContainer(browseTableViewController_);
    }
    if (window_) window_->setRootViewController(rootNavigationController_);
    // 19, 20.
    switchToLightStyle();
    n->createNotificationsManager();
    // 21.
    videoProgressQueue_ = pf::DispatchQueue::create("Video progress handler");
    // The block captures the neighbours rather than the delegate. The shared pointer keeps them
    // alive until the cleanup is done, whatever happens to the delegate.
    videoProgressQueue_->async([n] { n->removeVideoProgressForOutdatedItems(); });
    // 22, 23.
    documentInteractionController_ = pf::DocumentInteractionController::create();
    n->scheduleStartWifiListen(3);
    // 24.
    if (window_) window_->makeKeyAndVisible();
    // 25 to 28.
    n->rateAppLaunched();
    defaults->setBool(true, kUserDefaultsStreamOnlyRemoteFilesAlertKey);
    // The interval is in seconds: 86400 is 24 * 60 * 60, one day. It is a minimum, and the system
    // decides when a fetch really happens.
    application.setMinimumBackgroundFetchInterval(86400);
    // Comes after the managers and the player are made, because flushAllCache() also starts the
    // movie proxy.
    flushAllCache();
    // 29 (observed in addObservers), 30, 31.
    appFlow_ = {"App Fresh Start"};
    // The reporter gets the delegate so that it can call
    // crashReporterDidDetectCrashInPreviousRun().
    pf::CrashReporter::start(shared_from_this());
    return true;
}

void VLPelloranAppDelegate::addObservers() {
    // A second call would register each block twice and handle each notification twice, so tokens
    // that are already there end it.
    if (!tokens_.empty()) return;
    auto center = pf::NotificationCenter::defaultCenter();
    std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    // The null object means that the sender does not matter. The blocks hold the delegate weakly,
    // or the notification centre would keep it alive through them.
    tokens_.push_back(center->addObserverForName(kFinishedGettingDevicesNotification, nullptr,
                                                 [weak](const pf::Notification& notification) {
                                                     if (auto self = weak.lock())
                                                         self->autoConnectIfOneDevice(notification.userInfo());
                                                 }));
    tokens_.push_back(
        center->addObserverForName(kKeyboardWillShowNotification, nullptr, [weak](const pf::Notification&) {
            if (auto self = weak.lock()) self->keyboardWillBeShown();
        }));
}

void VLPelloranAppDelegate::runFirstRunWork() {
    // Must come first: the loop below removes every entry of Documents except the store's files,
    // an inbox folder included, and files handed over by other apps would go with it.
    neighbours_->moveItemsFromDocumentsInboxToLocalContent();
    auto files = pf::FileManager::defaultManager();
    auto documents = files->URLsForDirectory(pf::SearchPathDirectory::Document, pf::SearchPathDomainMask::User);
    if (!documents.empty()) {
        const std::string folder = documents.front()->path();
        // When the folder cannot be listed the cleanup is skipped, and the first run still counts
        // as done.
        if (auto entries = files->contentsOfDirectoryAtPath(folder, nullptr)) {
            for (const std::string& name : *entries) {
                if (isStoreFile(name)) continue;
                files->removeItemAtPath(folder + "/" + name, nullptr);
            }
        }
    }
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // Set last, so a run that ends in the middle of the cleanup does the whole work again at the
    // next launch.
    defaults->setObject(true, kVLApplicationFirstRunDoneKey);
    defaults->synchronize();
}

void VLPelloranAppDelegate::clearPotentiallyHarmingPersistentDataBetweenUpdates() {
    // A context may be used on its own queue only, hence the choice by thread. Without a store it
    // is null, and the deletions and the save below then do nothing.
    auto context = pf::Thread::isMainThread() ? managedObjectContext() : threadedContext();
    // The file-operation records go too: a batch restored without its items is a broken one.
    for (const char* entity :
         {"VLDownloadItem", kVLItemInProgressEntity, "VLVorrelVideoDownloadItem", kVLFileOperationEntity})
        deleteAllObjectsWithEntityName(entity, context);
    // The deletions are just marked in the context until this save, so it has to follow the loop.
    saveGivenContext(context);
}

void VLPelloranAppDelegate::flushAllCache() {
    // Caches and indexes are emptied before the movie proxy starts, so it does not begin with old
    // entries.
    neighbours_->clearAllCaches();
    neighbours_->clearAllIndexes();
    neighbours_->startMovieProxy();
}

void VLPelloranAppDelegate::autoConnectIfOneDevice(const pf::Dictionary& userInfo) {
    const std::string key = userInfo["key"].stringValue();
    // The flags add up over several notifications. "RA" alone does nothing; a following "Vorrel"
    // completes the pair and connects. "GettingStartedDone" connects by itself, whichever lists
    // have arrived.
    if (key == "RA") relayListReceived_ = true;
    if (key == "Vorrel") hostedListReceived_ = true;
    if (key == "GettingStartedDone") gettingStartedFinished_ = true;
    if ((relayListReceived_ && hostedListReceived_) || gettingStartedFinished_) {
        // Only this flag is used up. The two list flags stay set, so once both lists have arrived
        // each further notification asks for the connection again, whatever its key.
        gettingStartedFinished_ = false;
        std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
        // The notification may come on another thread, so the connecting is passed to the main run
        // loop.
        pf::RunLoop::main().perform([weak] {
            if (auto self = weak.lock()) self->neighbours_->autoConnectToTheOneDevice();
        });
    }
}

void VLPelloranAppDelegate::keyboardWillBeShown() {
    // A known first responder means the keyboard was asked for and may stay. Without one, editing
    // is ended by force in the root view, which sends the keyboard away again.
    if (pf::Responder::firstResponder()) return;
    if (window_ && window_->rootViewController()) window_->rootViewController()->view()->endEditing(true);
}

void VLPelloranAppDelegate::crashReporterDidDetectCrashInPreviousRun() {
    // After a crash the count towards asking for a rating starts over, so a user who has just seen
    // one is not asked soon.
    neighbours_->resetSignificantEventCount();
}

// MARK: - Shared state

pf::ObjectPtr VLPelloranAppDelegate::mainViewController() const {
    // Set only by the tablet branch of the launch; null on a phone and before the launch.
    return mainViewController_;
}
pf::ObjectPtr VLPelloranAppDelegate::browseTableViewController() const {
    // The counterpart for phones: null on a tablet and before the launch.
    return browseTableViewController_;
}

std::shared_ptr<pf::DispatchQueue> VLPelloranAppDelegate::URLLoadingQueue() {
    // Made on first use. The lock keeps two threads from each creating a queue, which would break
    // the order of work that shares one.
    std::lock_guard lock(lazyMutex_);
    if (!URLLoadingQueue_) URLLoadingQueue_ = pf::DispatchQueue::create("URLLoadingQueue");
    return URLLoadingQueue_;
}

namespace {
std::mutex& redirectionFactoryMutex() {
    // A static inside a function is built on the first call, in a thread-safe way, so a factory
    // can be registered even while other static objects are still being built.
    static std::mutex m;
    return m;
}
VLPelloranAppDelegate::RedirectionHandlerFactory& redirectionFactory() {
    static VLPelloranAppDelegate::RedirectionHandlerFactory f;
    return f;
}
}  // namespace

void VLPelloranAppDelegate::setRedirectionHandlerFactory(RedirectionHandlerFactory factory) {
    std::lock_guard lock(redirectionFactoryMutex());
    // Affects only a handler that is still to be made; one already kept by redirectionHandler()
    // stays in use.
    redirectionFactory() = std::move(factory);
}

std::shared_ptr<VLRedirectionHandler> VLPelloranAppDelegate::redirectionHandler() {
    // The factory is copied under its own mutex and called with no lock held, so it may use the
    // delegate's lazily made members without a deadlock.
    RedirectionHandlerFactory factory;
    {
        std::lock_guard lock(lazyMutex_);
        if (redirectionHandler_) return redirectionHandler_;
    }
    {
        std::lock_guard lock(redirectionFactoryMutex());
        factory = redirectionFactory();
    }
    // Nothing is remembered here, so a call after a factory has been set succeeds.
    if (!factory) return nullptr;
    auto made = factory();
    std::lock_guard lock(lazyMutex_);
    // Two threads can get here with a handler each. The first one stored wins and the other is
    // dropped, so both callers receive the same object.
    if (!redirectionHandler_) redirectionHandler_ = std::move(made);
    return redirectionHandler_;
}

std::shared_ptr<pf::QueuedAlert> VLPelloranAppDelegate::customViewAlert() const {
    std::lock_guard lock(lazyMutex_);
    return customViewAlert_;
}

void VLPelloranAppDelegate::setCustomViewAlert(std::shared_ptr<pf::QueuedAlert> alert) {
    std::lock_guard lock(lazyMutex_);
    customViewAlert_ = std::move(alert);
}

pf::Dictionary VLPelloranAppDelegate::URLsTransferedBetweenApps() const {
    std::lock_guard lock(handOverMutex_);
    // A copy is returned under the lock: the caller can read it freely, and later changes do not
    // show in it.
    return URLsTransferedBetweenApps_;
}

void VLPelloranAppDelegate::clearURLsTransferedBetweenApps() {
    std::lock_guard lock(handOverMutex_);
    URLsTransferedBetweenApps_ = pf::Dictionary();
}

void VLPelloranAppDelegate::setURLTransferedBetweenApps(const std::string& key, const std::string& value) {
    std::lock_guard lock(handOverMutex_);
    URLsTransferedBetweenApps_.set(key, value);
}

void VLPelloranAppDelegate::setMediaItem(std::optional<pf::Dictionary> item) {
    // An equal item, or none after none, is not announced and leaves the view-count time as it
    // was. For a new item that time is reset before the observers hear of the change.
    if (item == mediaItem_) return;
    timeWhenViewCountWasIncreased = 0;
    willChangeValueForKey("mediaItem");
    mediaItem_ = std::move(item);
    didChangeValueForKey("mediaItem");
}

void VLPelloranAppDelegate::setPlayMode(long mode) {
    // Both neighbour calls run before playMode_ changes, so during them the getter still gives the
    // old mode, and observers are told once the new mode's data is ready. There is no check for an
    // equal mode: setting the same one clears and prepares again.
    neighbours_->clearDataForPlayMode(mode);
    neighbours_->setupDefaultsForPlayMode(mode);
    willChangeValueForKey("playMode");
    playMode_ = mode;
    didChangeValueForKey("playMode");
}

namespace {

template <class T>
void announced(pf::Observable& owner, const char* key, T& field, T value) {
    owner.willChangeValueForKey(key);
    field = std::move(value);
    owner.didChangeValueForKey(key);
}

pf::Value optionalText(const std::optional<std::string>& text) {
    // Keeps a missing text apart from an empty one: no text gives an empty Value, while "" stays a
    // string.
    return text ? pf::Value(*text) : pf::Value();
}

}  // namespace

void VLPelloranAppDelegate::setRepeatMode(long mode) {
    announced(*this, "repeatMode", repeatMode_, mode);
}

void VLPelloranAppDelegate::setMediaPlaytime(double seconds) {
    announced(*this, "mediaPlaytime", mediaPlaytime_, seconds);
}

void VLPelloranAppDelegate::setMediaDuration(double seconds) {
    announced(*this, "mediaDuration", mediaDuration_, seconds);
}

void VLPelloranAppDelegate::setMediaTitle(std::optional<std::string> title) {
    // Passing no title clears the old one, and valueForKey() then gives an empty Value. Artist and
    // album work the same way.
    announced(*this, "mediaTitle", mediaTitle_, std::move(title));
}

void VLPelloranAppDelegate::setMediaArtist(std::optional<std::string> artist) {
    announced(*this, "mediaArtist", mediaArtist_, std::move(artist));
}

void VLPelloranAppDelegate::setMediaAlbum(std::optional<std::string> album) {
    announced(*this, "mediaAlbum", mediaAlbum_, std::move(album));
}

void VLPelloranAppDelegate::setMediaPlayer(std::shared_ptr<pf::Player> player) {
    announced(*this, "mediaPlayer", mediaPlayer_, std::move(player));
}

pf::Value VLPelloranAppDelegate::valueForKey(const std::string& key) const {
    // The key strings here must be the ones the setters announce; an observer told of a key that
    // is missing here would be sent to the base class for its value.
    if (key == "mediaItem") return mediaItem_ ? pf::Value(*mediaItem_) : pf::Value();
    if (key == "playMode") return pf::Value(static_cast<long long>(playMode_));
    if (key == "repeatMode") return pf::Value(static_cast<long long>(repeatMode_));
    if (key == "mediaPlaytime") return pf::Value(mediaPlaytime_);
    if (key == "mediaDuration") return pf::Value(mediaDuration_);
    if (key == "mediaTitle") return optionalText(mediaTitle_);
    if (key == "mediaArtist") return optionalText(mediaArtist_);
    if (key == "mediaAlbum") return optionalText(mediaAlbum_);
    if (key == "mediaPlayer")
        return mediaPlayer_ ? pf::Value(std::static_pointer_cast<pf::Object>(mediaPlayer_)) : pf::Value();
    return pf::Observable::valueForKey(key);
}

std::function<void()> VLPelloranAppDelegate::takeBackgroundSessionCompletionHandler(const std::string& identifier) {
    std::lock_guard lock(sessionHandlersMutex_);
    // Swapping with an empty function takes the handler and clears its slot in one step under the
    // lock, so each handler is given out once. A second call gets an empty function, and calling
    // that throws std::bad_function_call, so test the result first.
    std::function<void()> taken;
    if (identifier == kBackgroundSessionSmallFilesIdentifier) {
        std::swap(taken, backgroundSessionCompletionHandlerSmall_);
    } else if (identifier == kBackgroundSessionLargeFilesIdentifier) {
        std::swap(taken, backgroundSessionCompletionHandlerLarge_);
    } else {
        // Any identifier other than the two named sessions shares this one slot.
        std::swap(taken, backgroundSessionCompletionHandler_);
    }
    return taken;
}

bool VLPelloranAppDelegate::hasBackgroundSessionCompletionHandler(const std::string& identifier) const {
    // Tells the state of the moment only: another thread may take the handler right after, so a
    // true here does not promise that takeBackgroundSessionCompletionHandler() will return one.
    // The choice of slot has to stay the same in both methods.
    std::lock_guard lock(sessionHandlersMutex_);
    if (identifier == kBackgroundSessionSmallFilesIdentifier) return bool(backgroundSessionCompletionHandlerSmall_);
    if (identifier == kBackgroundSessionLargeFilesIdentifier) return bool(backgroundSessionCompletionHandlerLarge_);
    return bool(backgroundSessionCompletionHandler_);
}
