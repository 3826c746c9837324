// How the tablet root screen follows the connection, the device's scanner
// and partitions, the playing music item, cast devices and the app's life
// cycle: the notifications and key-value observations it registers from
// viewDidLoad on, and what each one does.

#include <filesystem>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/cloudsync/VLCloudServiceConnectionManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFetchKeys.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/playback/VLMusicPlayState.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// Labels the delayed refresh when it is scheduled; the work is done by the block passed with it,
// which calls onRefresh with no sender.
constexpr char kEventsScanRefreshSelector[] = "onRefresh:";
constexpr char kEventsServiceOK[] = "serviceOK";
constexpr char kEventsIPAddress[] = "pelloranIPAddress";
constexpr char kEventsNewSyncActivity[] = "newSyncActivity";
constexpr char kEventsSyncInProgress[] = "syncInProgress";
// While a modal with this tag is on screen, onRefresh gives up instead of dismissing it.
constexpr long kEventsGettingStartedTag = 9;
constexpr long kEventsReestablishingAlertTag = 1060;
constexpr long kEventsUpdateSoftwareAlertTag = 1000;
/// One above the limit of 20 at which the content handlers drop their stored pages.
constexpr long kEventsForcedPersistentFetchCount = 21;

// The result can be empty, so callers test it before use.
std::shared_ptr<VLPelloranAppDelegate> eventsApp() {
    return VLAppDelegateProvider::current();
}

/// A change's value under the key, the null object read as none.
pf::Value eventsChangeValue(const pf::Dictionary& change, const char* key) {
    // A missing key and a stored null both come back as an empty value, which lets the media item
    // observer tell "nothing was playing" with a plain hasValue().
    const pf::Value* v = change.find(key);
    if (!v || v->isNull()) return pf::Value();
    return *v;
}

}  // namespace

// The flag makes a second call do nothing; without it each change would be observed, and handled,
// twice. Key-value observers added here are taken off again in removeEventObservers, so a key
// added to one list belongs in the other too.
void VLMainViewController::addEventObservers() {
    if (eventObserversAdded_) return;
    eventObserversAdded_ = true;
    auto center = pf::NotificationCenter::defaultCenter();
    auto me = self<VLMainViewController>();
    using Self = VLMainViewController;
    center->addObserver(me, &Self::showNowPlayingViewNotification, kVLShowNowPlayingViewNotification);
    center->addObserver(
        me, [](const pf::Notification&) {}, kVLLanguageChangedNotification);
    // The block holds the screen weakly, so a registered block does not keep the screen alive, and
    // a notification that arrives after its end does nothing.
    std::weak_ptr<VLMainViewController> weak = me;
    center->addObserver(
        me,
        [weak](const pf::Notification&) {
            if (auto root = weak.lock()) root->prepareForBackground();
        },
        kVLPrepareForBackgroundNotification);
    center->addObserver(
        me, [](const pf::Notification&) {}, kVLApplicationBecameActiveNotification);
    center->addObserver(me, &Self::partitionChangedNotification, VLPartitionChangedNotification);
    center->addObserver(me, &Self::reestablishConnectionFailedNotification, kVLReestablishConnectionFailedNotification);
    center->addObserver(me, &Self::chromecastDeviceConnectionChangedNotification,
                        kVLStreamingDeviceConnectionChangedNotification);
    center->addObserver(me, &Self::chromecastDeviceListChangedNotification,
                        kVLAvailableStreamingDeviceListChangedNotification);

    auto observer = std::static_pointer_cast<pf::KeyValueObserver>(me);
    // Old and new values are both asked for because observeValueForKeyPath compares them to tell a
    // real change from a repeated value.
    const unsigned both = pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
    if (auto app = eventsApp()) kvoProxyAddObserver(app, observer, kVLMediaItem, both, nullptr);
    auto connection = VLPelloranConnectionManager::sharedInstance();
    for (const char* key : {kVLIsScanning, kEventsServiceOK, kVLPelloranSSID, kEventsIPAddress}) {
        kvoProxyAddObserver(connection, observer, key, both, nullptr);
    }
    auto cloud = VLCloudServiceConnectionManager::sharedInstance();
    // The manager is remembered so that removal addresses the very object observed here, whatever
    // sharedInstance returns by then.
    observedCloudManager_ = cloud;
    for (const char* key : {kEventsNewSyncActivity, kEventsSyncInProgress}) {
        kvoProxyAddObserver(cloud, observer, key, both, nullptr);
    }
}

// Undoes the key-value observations of addEventObservers and clears the flag, so the observers can
// be added again later. Without an earlier add it returns at once.
void VLMainViewController::removeEventObservers() {
    if (!eventObserversAdded_) return;
    eventObserversAdded_ = false;
    // Drops delayed calls scheduled for this object, such as the refresh that follows a scan.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (auto app = eventsApp()) kvoProxyRemoveObserver(app, this, kVLMediaItem);
    auto connection = VLPelloranConnectionManager::sharedInstance();
    for (const char* key : {kVLIsScanning, kEventsServiceOK, kVLPelloranSSID, kEventsIPAddress}) {
        kvoProxyRemoveObserver(connection, this, key);
    }
    // The reference is weak: a cloud manager that no longer exists needs no removal and is
    // skipped.
    if (auto cloud = observedCloudManager_.lock()) {
        for (const char* key : {kEventsNewSyncActivity, kEventsSyncInProgress})
            kvoProxyRemoveObserver(cloud, this, key);
    }
    observedCloudManager_.reset();
}

// ---- Refresh

void VLMainViewController::onRefresh(const pf::ObjectPtr& sender) {
    // The sender decides how thorough the refresh is. With one, the device is pinged and the
    // visible list's stored data is cleared before the reload; with null, as the observers pass
    // it, the list just reloads.
    auto me = self<pf::ViewController>();
    if (modallyPresentedViewWithTagAlreadyOnScreen(me, kEventsGettingStartedTag)) return;
    // A presented screen is dismissed first and the refresh starts over from the completion. The
    // second pass finds nothing presented and goes on to the reload.
    if (presentedViewController()) {
        std::weak_ptr<VLMainViewController> weak = self<VLMainViewController>();
        dismissModals(me, sender, false, [weak, sender] {
            if (auto root = weak.lock()) root->onRefresh(sender);
        });
        return;
    }
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    if (sender) VLNetManager::sharedInstance()->wakeUpPing();
    if (!container_) return;
    // A visible screen that is not a category list is left as it is; the playlist flush and the
    // ping above have happened by then all the same.
    if (auto visible = std::dynamic_pointer_cast<VLCategoryViewController>(container_->visibleViewController())) {
        if (sender) visible->clearPersistentDataShowingActivity(true);
        visible->refreshView();
    }
}

// ---- Notifications

void VLMainViewController::showNowPlayingViewNotification(const pf::Notification&) {
    // A now playing pop-over that is already up stays untouched, and the action bar is not
    // refreshed either.
    if (isAnyPopoverVisible()) return;
    if (actionBarProxy_) actionBarProxy_->refreshActionItems();
    showNowPlaying(nullptr);
}

void VLMainViewController::prepareForBackground() {
    // A pending refresh after a scan, among others.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    // The cancelled block would have cleared this flag itself, so it has to be cleared by hand
    // here.
    scanRefreshPending_ = false;
    hideModalsAndMenues(false);
}

void VLMainViewController::partitionChangedNotification(const pf::Notification&) {
    // The partition matters while device folders are on show. For other content, or with an empty
    // navigation stack, the change is ignored.
    if (activeControllerType_ != kActiveDeviceFolders || !container_ || container_->viewControllers().empty()) return;
    auto root = std::dynamic_pointer_cast<VLCategoryViewController>(container_->viewControllers().front());
    if (!root) return;
    auto partition = VLDataManager::sharedInstance()->partitionItem();
    // The root list is compared, not the visible one: if it already shows this partition, a user
    // several folders deep stays there.
    if (root->fileOperationProxy()->currentFolder() == partition) return;
    container_->popToRootViewControllerAnimated(true);
    // The folder is set before the refresh so that the reload reads the new partition and not the
    // old one.
    root->fileOperationProxy()->setCurrentFolder(partition);
    root->refreshView();
}

// Falls back to the content on this device after a reconnection has failed: playback that depends
// on the connection stops, the on-device category loads, the reconnecting flag is cleared and
// automatic uploads are cancelled.
void VLMainViewController::reestablishConnectionFailedNotification(const pf::Notification&) {
    auto app = eventsApp();
    if (app && app->musicPlayerState && app->musicPlayerState->playing) {
        const auto& item = app->mediaItem();
        const pf::Value* url = item ? item->find("url") : nullptr;
        std::error_code ec;
        // Music goes on if its url names a file that exists on this device. The error code
        // overload does not throw on a failed lookup; it yields false, so such an item counts as
        // not stored and playback stops.
        const bool stored = url && url->isString() && std::filesystem::exists(*url->string(), ec);
        if (!stored) app->stop();
    }
    loadOnDeviceCategoryAndAutoNavigate(false);
    if (app) app->setIsReestablishingConnection(false);
    VLNetManager::sharedInstance()->cancelAllAutoUploads();
}

void VLMainViewController::chromecastDeviceConnectionChangedNotification(const pf::Notification&) {
    // The moments modals get the first chance. If dismissMomentsModals reports true, the root's
    // own modals are left alone; otherwise they are hidden, provided the root view is in a window.
    if (!tabletNeighbours()->dismissMomentsModals() && isViewLoaded() && view()->window()) hideModalsAndMenues(true);
    if (actionBarProxy_) actionBarProxy_->refreshActionItems();
}

void VLMainViewController::chromecastDeviceListChangedNotification(const pf::Notification&) {
    if (actionBarProxy_) actionBarProxy_->refreshActionItems();
}

void VLMainViewController::alertViewClickedButtonAtIndex(long tag, long buttonIndex, long cancelButtonIndex) {
    if (tag == kEventsUpdateSoftwareAlertTag) {
        // Any button but cancel opens the update help; the alert is discarded by its tag in both
        // cases.
        if (buttonIndex != cancelButtonIndex) presentUpdateHelp(self<pf::ViewController>());
        VLAlertManager::sharedManager()->discardAlertWithTag(tag);
    } else if (tag == kEventsReestablishingAlertTag) {
        // The flag goes up before the refresh because the serviceOK observer reads it: while it is
        // set, a returning service neither creates the browse menu nor touches auto navigation.
        if (auto app = eventsApp()) app->setIsReestablishingConnection(true);
        // Passing the screen itself as sender asks for the thorough refresh, with ping and cleared
        // list data.
        onRefresh(self<pf::ViewController>());
    }
}

// ---- Database rebuild

void VLMainViewController::prepareForDatabaseRebuild() {
    // Overlays are closed before the navigation stack is cut back to its root and the stored pages
    // are given up.
    hideModalsAndMenues(true);
    forcePersistentItemsToBeRemoved();
}

void VLMainViewController::forcePersistentItemsToBeRemoved() {
    if (container_) container_->popToRootViewControllerAnimated(false);
    // The count is stored before the visible list refreshes, so that the reload already runs with
    // it. It is stored even when there is no container yet.
    storeOverallPersistentFetchCount(kEventsForcedPersistentFetchCount);
    if (!container_) return;
    if (auto visible = std::dynamic_pointer_cast<VLCategoryViewController>(container_->visibleViewController())) {
        visible->refreshView();
    }
}

// ---- Key-value observations

void VLMainViewController::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                  const pf::Dictionary& change, void*) {
    // One handler serves every observed key, and each branch first drops changes that do not
    // matter to it. The values come from the change itself, while scanning and service state are
    // also read live from the connection manager.
    const pf::Value now = eventsChangeValue(change, pf::kKeyValueChangeNewKey);
    const pf::Value before = eventsChangeValue(change, pf::kKeyValueChangeOldKey);
    auto connection = VLPelloranConnectionManager::sharedInstance();
    auto app = eventsApp();
    auto neighbours = tabletNeighbours();

    if (keyPath == kVLIsScanning) {
        // Just the end of a scan gets through. Going from false to true, the manager is scanning
        // and the method returns; going from true to false with the manager idle, it carries on.
        if (now.boolValue() == before.boolValue() || connection->isScanning()) return;
        // Partitions are fetched before the content type is looked at, so this happens even while
        // local content is on show.
        if (app) app->fetchPartitions();
        if (activeControllerType_ == kActiveLocalContent) return;
        if (activeControllerType_ == kActiveDeviceFolders && container_)
            container_->popToRootViewControllerAnimated(false);
        scanRefreshPending_ = true;
        std::weak_ptr<VLMainViewController> weak = self<VLMainViewController>();
        // The object and selector given here are what lets prepareForBackground and
        // removeEventObservers cancel the refresh while it waits. The block holds the screen
        // weakly, since it may be gone when the delay ends.
        pf::RunLoop::main().after(kScanEndRefreshDelay, this, kEventsScanRefreshSelector, pf::Value(), [weak] {
            auto root = weak.lock();
            if (!root) return;
            root->scanRefreshPending_ = false;
            root->onRefresh(nullptr);
        });
        return;
    }
    if (keyPath == kVLMediaItem) {
        // Opens now playing when music starts from nothing. A change from one song to the next has
        // a value on both sides and leaves the screen alone.
        if (!before.hasValue() && now.hasValue() && !isAnyPopoverVisible()) showNowPlaying(nullptr);
        return;
    }
    if (keyPath == kEventsServiceOK) {
        if (now.integerValue() == before.integerValue()) return;
        if (actionBarProxy_) actionBarProxy_->returnToDefault();
        if (connection->serviceOK() == 1) {
            // During a reconnection the steps below are skipped, so the user is not navigated
            // elsewhere while the alert or the flag is still up.
            if ((app && app->isReestablishingConnection()) ||
                VLAlertManager::sharedManager()->isDisplayingAlertWithTag(kEventsReestablishingAlertTag)) {
                return;
            }
            browseMenuCreatingIfNeeded();
            auto defaults = pf::UserDefaults::standardUserDefaults();
            // The flag works once: a file received from another app suppresses auto navigation for
            // this connection, and clearing it lets the next connection navigate again.
            if (defaults->boolForKey(kVLFileFromExternalSourceReceived)) {
                defaults->setBool(false, kVLFileFromExternalSourceReceived);
                (void)defaults->synchronize();
                connection->setShouldAutoNavigate(false);
            } else {
                connection->setShouldAutoNavigate(true);
            }
            return;
        }
        // From here on the service is not 1, which counts as lost. The download warning needs both
        // the hosted agent selected and operations still in the queue.
        if (neighbours->isHostedAgentSelected()) {
            auto queue = VLNetManager::sharedInstance()->itemQueue;
            if (queue && !queue->operations().empty()) showConnectionLostWhileDownloadingAlertView();
        }
        auto visible = container_ ? container_->visibleViewController() : nullptr;
        if (std::dynamic_pointer_cast<VLFolderCategoryViewController>(visible)) {
            // Device folders stay on screen; local content reloads.
            if (activeControllerType_ == kActiveLocalContent) loadOnDeviceCategoryAndAutoNavigate(false);
        } else {
            loadOnDeviceCategoryAndAutoNavigate(false);
        }
        return;
    }
    if (keyPath == kVLPelloranSSID || keyPath == kEventsIPAddress) {
        // Both keys share this branch, and a notification that repeats the same value ends here.
        if (now == before) return;
        if (actionBarProxy_) actionBarProxy_->returnToDefault();
        if (connection->serviceOK() == 1) {
            // Reloads when the content type equals the one noted before a search and is not local
            // content, which does not come from the device.
            if (activeControllerType_ == lastActiveControllerBeforeSearchType_ &&
                activeControllerType_ != kActiveLocalContent) {
                onRefresh(nullptr);
            }
            auto defaults = pf::UserDefaults::standardUserDefaults();
            const bool autoShown = defaults->boolForKey(didAutoDisplayGettingStartedUserDefaultsKey());
            // Reopens the browse menu during a reconnection, provided the getting started screen
            // was once shown automatically.
            if (autoShown && app && app->isReestablishingConnection()) onBrowse(nullptr);
            if (app) app->setFirstRunDoneForGettingStartedView(autoShown);
            neighbours->updateDeviceNotifications();
            return;
        }
        // Without service, whatever the app's main screen has presented is closed. This screen
        // stands in when the app names no main screen.
        std::shared_ptr<pf::ViewController> presenter;
        if (app) presenter = app->mainViewControllerScreen();
        if (!presenter) presenter = self<pf::ViewController>();
        if (presenter->presentedViewController()) presenter->dismissViewControllerAnimated(false);
        return;
    }
    // The cloud sync: only a turn from NO to YES counts.
    const bool turnedOn = now.boolValue() && !before.boolValue();
    if (keyPath == kEventsNewSyncActivity) {
        // Null sender: the visible list reloads, but its stored data is kept and no ping is sent.
        if (turnedOn) onRefresh(nullptr);
        return;
    }
    if (keyPath == kEventsSyncInProgress) {
        if (!turnedOn) return;
        // A sync that starts restarts the 90-s status poll from now.
        auto cloud = VLCloudServiceConnectionManager::sharedInstance();
        cloud->stopGetCloudSyncStatusTimer();
        cloud->startGetCloudSyncStatusTimer();
    }
}
