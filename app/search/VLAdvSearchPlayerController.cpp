/*
 * Turns search hits, which are plain dictionaries, into stored items and then plays, opens,
 * shares, downloads or deletes them, or closes the screen and navigates to a hit that is no single
 * file. Video playback, downloads and deletes hand their items over through the data manager's
 * local playlists, which must be emptied and refilled before the neighbours object is told to act.
 * Documents and deletes are answered later by notifications, and those handlers move to the main
 * queue before they touch the screen. Download progress has no such answer here and is polled by a
 * timer while the screen is visible.
 */
#include "app/search/VLAdvSearchPlayerController.h"

#include <algorithm>

#include "app/content/VLDataManager.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLAlertView.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLVersionComparator.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/playback/VLPlayDispatcher.h"
#include "app/playback/VLRatingServices.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/search/VLAdvSearchPlayerNeighbours.h"
#include "app/search/VLAdvancedSearchDelegate.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/system/Analytics.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace {

constexpr double kAdvSearchOverlayAnimation = 0.3;
constexpr double kAdvSearchDownloadWatchInterval = 0.5;
// The endings are in lower case, so the URL is lowered before the test. At least one character
// must stand before the dot, and the ending must close the text: "a/song.mp3" passes, while
// ".mp3", "song.flac" and "song.mp3?x=1" do not.
constexpr char kAdvSearchPlayableSongPattern[] = R"(^.+\.((aac)|(aiff)|(mp3)|(wav)|(caf)|(m4a)|(m4p))$)";

// Looked up afresh on each call rather than kept in a field. Callers use the result at once, so a
// current object must be in place before this screen runs.
std::shared_ptr<VLAdvSearchPlayerNeighbours> advPlayerNeighbours() {
    return VLAdvSearchPlayerNeighbours::current();
}

// A type that is not text becomes an empty string, which equals none of the kinds tested below, so
// no item is made from such a hit.
std::string advPlayerHitKind(const pf::Dictionary& hit) {
    const pf::Value& v = hit["type"];
    return v.isString() ? v.stringValue() : std::string();
}

std::string advPlayerHitURL(const pf::Dictionary& hit) {
    const pf::Value& v = hit["url"];
    return v.isString() ? v.stringValue() : std::string();
}

// Equal versions count as "at least", because only an ascending result is refused: "8.3" against
// "8.3" gives true, "8.2" against "8.3" gives false.
bool advPlayerVersionAtLeast(const std::string& version, const char* other) {
    return VLVersionComparator::defaultComparator()->compareVersion(version, other) !=
           pf::ComparisonResult::OrderedAscending;
}

/// The URL of an entry of a batch: an item, an item dictionary or a URL text.
std::optional<std::string> advPlayerBatchEntryURL(const pf::Value& entry) {
    // The three forms are tried in turn, and an entry that fits none gives nullopt, so that the
    // caller can skip it instead of matching on an empty URL.
    if (entry.isString()) return entry.stringValue();
    if (const pf::Dictionary* d = entry.dictionary()) {
        const pf::Value& url = (*d)["url"];
        if (url.isString()) return url.stringValue();
        return std::nullopt;
    }
    if (auto item = entry.objectAs<VLBaseItem>()) return item->itemUrl();
    return std::nullopt;
}

}  // namespace

// A scheduled repeating timer would go on firing after the screen is gone, so it is stopped here.
// The observer is removed through the raw pointer because shared_from_this can no longer be used
// during destruction.
VLAdvSearchPlayerController::~VLAdvSearchPlayerController() {
    if (downloadWatcherTimer) downloadWatcherTimer->invalidate();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Works only while a shared_ptr owns the screen, so it must not be called from a constructor or
// destructor.
std::shared_ptr<VLAdvSearchPlayerController> VLAdvSearchPlayerController::playerSelf() {
    return std::dynamic_pointer_cast<VLAdvSearchPlayerController>(shared_from_this());
}

void VLAdvSearchPlayerController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    playDispatcher = VLPlayDispatcher::create();
    playDispatcher->setPlayDispatcherDelegate(std::static_pointer_cast<VLPlayDisplatcherDelegate>(playerSelf()));
    operationPerformer = VLOperationPerformer::create();
    // The overlay and spinner fields are weak because the view tree owns both. An existing one is
    // kept; a new one is held by the local pointer until addSubview has taken it.
    auto overlay = overlayView.lock();
    if (!overlay) {
        overlay = std::make_shared<pf::View>(view()->bounds());
        view()->addSubview(overlay);
        overlayView = overlay;
    }
    auto spinner = overlayActivityIndicator.lock();
    if (!spinner) {
        spinner = pf::ActivityIndicatorView::create();
        overlay->addSubview(spinner);
        overlayActivityIndicator = spinner;
    }
    // The overlay stays in the view tree for good and is hidden by alpha 0, not by removal.
    overlay->setAlpha(0);
    spinner->stopAnimating();
    // Deletes are answered by the device's batch report, whenever it comes.
    pf::NotificationCenter::defaultCenter()->addObserver(
        playerSelf(), &VLAdvSearchPlayerController::fileOperationsFinished, kVLFileOperationsFinishedNotification);
}

void VLAdvSearchPlayerController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    addInitialObservers();
    // Downloads can still be running from an earlier visit, while the watcher was stopped on
    // leaving, so it is started again here.
    if (advPlayerNeighbours()->hasDownloads()) startDownloadWatcher();
}

// Undoes what viewWillAppear set up. The batch report observer from viewDidLoad is left in place,
// so a delete that finishes while the screen is covered is still handled.
void VLAdvSearchPlayerController::viewWillDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillDisappear(animated);
    advPlayerNeighbours()->cancelCacheOperations();
    removeInitialObservers();
    stopDownloadWatcher();
}

void VLAdvSearchPlayerController::addInitialObservers() {
    // Appearing twice without disappearing in between would otherwise register the blocks twice,
    // and one document would open two viewers.
    if (observing_) return;
    observing_ = true;
    auto center = pf::NotificationCenter::defaultCenter();
    // The blocks are kept by the notification center, so they hold the screen weakly and do not
    // prolong its life.
    std::weak_ptr<VLAdvSearchPlayerController> weak = playerSelf();
    center->addObserver(
        playerSelf(),
        [weak](const pf::Notification& n) {
            if (auto s = weak.lock()) s->documentAnswered(n, true);
        },
        kVLDocumentBecameAvailableNotification);
    center->addObserver(
        playerSelf(),
        [weak](const pf::Notification& n) {
            if (auto s = weak.lock()) s->documentAnswered(n, false);
        },
        kVLDocumentNotAvailableNotification);
}

void VLAdvSearchPlayerController::removeInitialObservers() {
    observing_ = false;
    auto center = pf::NotificationCenter::defaultCenter();
    // Removal is by name: removing this observer altogether would also drop the batch report that
    // deletes depend on.
    center->removeObserver(this, kVLDocumentBecameAvailableNotification);
    center->removeObserver(this, kVLDocumentNotAvailableNotification);
}

// Both document answers end here. Either one fades the overlay that openDocument raised; a viewer
// follows only if the document is available and its path is text.
void VLAdvSearchPlayerController::documentAnswered(const pf::Notification& notification, bool available) {
    std::optional<std::string> path;
    if (available) {
        const pf::Value& v = notification.userInfo()[kVLDocumentPathKey];
        if (v.isString()) path = v.stringValue();
    }
    std::weak_ptr<VLAdvSearchPlayerController> weak = playerSelf();
    // A notification is delivered on the thread that posts it, so the view work is moved to the
    // main queue. The path is copied in, and the screen is looked up again because it may be gone
    // by the time the block runs.
    pf::OperationQueue::mainQueue()->addOperationWithBlock([weak, available, path] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->updateOverlayViewAlphaAnimated(0);
        if (available && path) screen->showDocumentViewerWithURL(pf::URL::fileURLWithPath(*path));
    });
}

// ---- Items from hits

VLAdvSearchPlayerController::Items VLAdvSearchPlayerController::coreDataItemsFromDictionaries(
    const Hits& dictionaries, const std::optional<pf::Dictionary>& tappedItem, bool shouldFilter) {
    Items items;
    // While casting, the song test is skipped and songs of any ending are kept. With shouldFilter
    // false, as for downloads and deletes, nothing is tested either.
    const bool casting = shouldFilter && advPlayerNeighbours()->isCasting();
    for (const pf::Dictionary& hit : dictionaries) {
        const std::string kind = advPlayerHitKind(hit);
        std::shared_ptr<VLBaseItem> item;
        if (kind == "PHOTO") {
            item = VLPhotoItem::itemWithDictionary(hit);
        } else if (kind == "DOC" || kind == "Uncategorised") {
            item = VLDocumentItem::itemWithDictionary(hit);
        } else if (kind == "VIDEO") {
            item = VLVideoItem::itemWithDictionary(hit);
        } else if (kind == "MUSIC") {
            // A song the app cannot play is tested before anything is made
            // of it: an item the store already held is never deleted for it.
            if (shouldFilter && !casting) {
                // A hit without a URL becomes an empty text, which fails the pattern, so the song
                // is left out.
                const std::string url = pf::lowercaseString(urlFromDictionary(hit).value_or(std::string()));
                if (!pf::evaluateMatches(url, kAdvSearchPlayableSongPattern)) continue;
            }
            item = VLMusicSongItem::itemWithDictionary(hit);
        }
        // An unknown kind leaves the pointer null, so the result can be shorter than the input;
        // the order of the rest is kept. Don't use a hit's index as an item's index.
        if (!item) continue;
        // The whole dictionaries are compared, and if several hits equal the tapped one the last
        // wins. When a hit was tapped, playItem replaces this value afterwards with its own
        // lookup.
        if (tappedItem && hit == *tappedItem) itemToPlay = item;
        item->setSelected(true);
        items.push_back(item);
    }
    // Saved once after the loop, so a long list costs one save and not one per item.
    if (auto delegate = VLAppDelegateProvider::current()) delegate->saveContext();
    return items;
}

// ---- Playing

void VLAdvSearchPlayerController::playItem(const std::optional<pf::Dictionary>& item, long long type,
                                           const Hits& otherItems) {
    auto dataManager = VLDataManager::sharedInstance();
    auto neighbours = advPlayerNeighbours();
    // The playlists, the current items and the chosen item are state left from the last action.
    // They are cleared first so that nothing of it is played along with the new choice.
    dataManager->removeAllLocalPlaylists();
    currentItems.clear();
    itemToPlay.reset();
    if (!otherItems.empty()) currentItems = coreDataItemsFromDictionaries(otherItems, item, true);

    pf::Dictionary reference;
    if (item) {
        // The tapped hit is converted on its own because it need not be among otherItems. The
        // result is empty if the song filter refuses it, and itemToPlay is then null.
        Items tapped = coreDataItemsFromDictionaries({*item}, std::nullopt, true);
        itemToPlay = tapped.empty() ? nullptr : tapped.front();
        if (itemToPlay) {
            const std::optional<std::string> id = itemToPlay->uniqueIdentifier();
            std::shared_ptr<VLBaseItem> match;
            long matches = 0;
            // Swaps the separately made item for the list's own object, since the music branch
            // searches the list by pointer. With ids a, b, c and b tapped there is one match, so
            // itemToPlay becomes the second entry and its index 1 is found. With b listed twice
            // the choice would be ambiguous, so the separate item is kept.
            for (const auto& candidate : currentItems)
                if (candidate->uniqueIdentifier() == id) {
                    match = candidate;
                    ++matches;
                }
            if (matches == 1) itemToPlay = match;
        }
        reference = *item;
    } else {
        // Without a tapped hit the whole list is meant, and its first hit decides the kind for
        // all. The item comes from the filtered list, so it may belong to a later hit: for
        // "a.flac" then "b.mp3", the kind is read from the first and the item is made from the
        // second.
        if (!otherItems.empty()) reference = otherItems.front();
        itemToPlay = currentItems.empty() ? nullptr : currentItems.front();
    }

    const std::string kind = advPlayerHitKind(reference);
    if (kind == "PHOTO") {
        // Set before the pictures are presented, so the flag already holds when this screen is
        // covered.
        if (searchProxy) searchProxy->preventScreenRefresh = true;
        tappedItemContentType = 3;
        // The last argument is true when no single hit was tapped, that is, when the whole list
        // was asked for.
        neighbours->presentPictureItem(playDispatcher, itemToPlay, !item.has_value());
    } else if (kind == "DOC" || kind == "Uncategorised") {
        // Works from the hit itself, not from itemToPlay, and leaves tappedItemContentType as it
        // was.
        openDocument(reference);
    } else if (kind == "MUSIC") {
        if (!itemToPlay) return;  // the song was filtered out: nothing to play
        if (searchProxy) searchProxy->preventScreenRefresh = true;
        tappedItemContentType = 2;
        auto found = std::find(currentItems.begin(), currentItems.end(), itemToPlay);
        // The search compares pointers, which is why the id match above matters. An item that
        // isn't in the list gives index 0, and so does an empty list, where the song is then
        // played as a list of one.
        neighbours->updateCurrentItemIndex(found == currentItems.end() ? 0 : found - currentItems.begin());
        neighbours->playMusicSongItems(playDispatcher, currentItems.empty() ? Items{itemToPlay} : currentItems);
    } else if (kind == "VIDEO") {
        tappedItemContentType = 1;
        // A tapped video plays alone and the other hits are dropped; without a tapped one the
        // whole list is queued. The playlists were emptied at the start, so they hold just what is
        // added here.
        if (item || currentItems.empty()) {
            currentItems.clear();
            if (itemToPlay) dataManager->addLocalPlaylistItem(itemToPlay);
        } else {
            dataManager->addLocalPlaylistsFromArray(currentItems);
        }
        sendAnalyticsEvent("Operation Type: Play atomic item(s) found by advanced search");
        if (searchProxy) searchProxy->preventScreenRefresh = true;
        neighbours->playSelectedItems(playDispatcher, 1, 1);
    } else if (!reference.empty()) {
        // Reached by hits of another kind, which are places to go to and not files to play. An
        // empty reference, from a call with no hit at all, does nothing.
        if (shouldAutoNavigateFromCurrentPointForType(type))
            dismissAndAutonavigateFromCurrnetPointWithItem(reference, type);
        else
            dismissAndAutonavigateWithItem(reference, type);
    }
}

bool VLAdvSearchPlayerController::shouldAutoNavigateFromCurrentPointForType(long long type) const {
    if (!searchProxy) return false;
    // Besides equal numbers, type 602 also counts as belonging to category 6. So 602 in category 6
    // and 6 in category 6 give true, while 602 in category 3 gives false.
    if (type == 602 && searchProxy->categoryType == 6) return true;
    return type == searchProxy->categoryType;
}

void VLAdvSearchPlayerController::dismissAndAutonavigateWithItem(const pf::Dictionary& item, long long type) {
    sendAnalyticsEvent("Operation Type: Dismiss and navigate to non-atomic item");
    // The delegate is copied out of the proxy so that the completion needs neither this screen nor
    // the proxy, both of which may be gone once the dismissal ends.
    std::weak_ptr<VLAdvancedSearchDelegate> weakDelegate;
    if (searchProxy) weakDelegate = searchProxy->delegate;
    if (auto delegate = weakDelegate.lock()) {
        // The delegate is prepared and told the target before the dismissal starts, and
        // performNavigation follows in the completion, when this screen is out of the way.
        // Navigating earlier would collide with the running transition.
        delegate->prepareForSearchDismiss(pf::Value(true));
        delegate->navigateToAggregateItem(item, pf::Value(type));
    }
    dismissViewControllerAnimated(true, [weakDelegate, type] {
        if (auto delegate = weakDelegate.lock()) delegate->performNavigation(pf::Value(type));
    });
}

void VLAdvSearchPlayerController::dismissAndAutonavigateFromCurrnetPointWithItem(const pf::Dictionary& item,
                                                                                 long long type) {
    sendAnalyticsEvent("Operation Type: Dismiss and navigate to non-atomic item from current location");
    std::weak_ptr<VLAdvancedSearchDelegate> weakDelegate;
    if (searchProxy) weakDelegate = searchProxy->delegate;
    // Passes an empty value where the other route passes true. The target is not announced here
    // either: didSelectItem gets it after the dismissal.
    if (auto delegate = weakDelegate.lock()) delegate->prepareForSearchDismiss(pf::Value());
    // The hit is captured by value, since the caller's reference may no longer be valid when the
    // completion runs.
    dismissViewControllerAnimated(true, [weakDelegate, item, type] {
        if (auto delegate = weakDelegate.lock()) delegate->didSelectItem(item, pf::Value(type));
    });
}

// ---- Documents, sharing, downloads, deletes

void VLAdvSearchPlayerController::openDocument(const pf::Dictionary& item) {
    // Raised before the fetch starts, so that the answer, which lowers it, can't come first. It
    // stays at 0.6 until one of the two document notifications arrives.
    updateOverlayViewAlphaAnimated(0.6);
    auto neighbours = advPlayerNeighbours();
    neighbours->fetchAndCacheDocumentDictionary(item);
    neighbours->incViewCountOfItem(item);
}

// Sharing takes the same path as opening: the document is fetched, and the menu shown by the
// viewer is where the user picks a target.
void VLAdvSearchPlayerController::shareItem(const pf::Dictionary& item) {
    VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    openDocument(item);
    sendAnalyticsEvent("Operation Type: Share item found by advanced search");
}

void VLAdvSearchPlayerController::downloadItems(const Hits& items) {
    auto dataManager = VLDataManager::sharedInstance();
    dataManager->removeAllLocalPlaylists();
    // No filter here, so a song the app can't play can still be downloaded. The playlists must be
    // filled before the next call, which is given no items of its own.
    dataManager->addLocalPlaylistsFromArray(coreDataItemsFromDictionaries(items, std::nullopt, false));
    advPlayerNeighbours()->downloadSelectedItems(operationPerformer, view());
    // Has no effect if a watcher is already running; that one picks up the new downloads at its
    // next tick.
    startDownloadWatcher();
    sendAnalyticsEvent("Operation Type: Download item(s) found by advanced search");
}

// Only asks. The hits are copied into a field because the answer comes in a later callback, after
// the caller's list may be gone. After Cancel they stay there until the next request overwrites
// them.
void VLAdvSearchPlayerController::deleteItems(const Hits& items) {
    itemsToDelete = items;
    auto alert = VLAlertView::create("", VLLocalizedString("Are you sure you want to delete the selected items?"),
                                     std::dynamic_pointer_cast<pf::AlertViewDelegate>(shared_from_this()),
                                     VLLocalizedString("Cancel"), {VLLocalizedString("OK")});
    // The tag is how the dismiss callback tells this question from alerts of the base class, which
    // are passed on to it.
    alert->setTag(kVLAdvSearchDeleteConfirmationTag);
    alert->show();
}

void VLAdvSearchPlayerController::didDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>& alertView,
                                                            long buttonIndex) {
    if (!alertView || alertView->tag() != kVLAdvSearchDeleteConfirmationTag) {
        VLBackgroundPlaybackViewController::didDismissWithButtonIndex(alertView, buttonIndex);
        return;
    }
    // Index 1 is OK, the first title after Cancel; any other index deletes nothing.
    if (buttonIndex != 1) return;
    auto dataManager = VLDataManager::sharedInstance();
    dataManager->removeAllLocalPlaylists();
    Items items = coreDataItemsFromDictionaries(itemsToDelete, std::nullopt, false);
    // The URLs are noted before the delete is started, so that even an immediate report finds
    // them. The set folds duplicates, and a hit without a URL is deleted too but not waited for.
    for (const pf::Dictionary& hit : itemsToDelete) {
        const std::string url = advPlayerHitURL(hit);
        if (!url.empty()) pendingDeleteURLs_.insert(url);
    }
    itemsToDelete.clear();
    dataManager->addLocalPlaylistsFromArray(items);
    advPlayerNeighbours()->deleteSelectedItems(operationPerformer);
    sendAnalyticsEvent("Operation Type: Delete item(s) found by advanced search", true);
}

void VLAdvSearchPlayerController::fileOperationsFinished(const pf::Notification& notification) {
    auto batch = notification.userInfo()[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
    // Reports of other operations, and deletes while this screen waits for none, end here.
    if (!batch || batch->operationType() != VLBatchOperationDelete || pendingDeleteURLs_.empty()) return;
    std::set<std::string> failed;
    if (batch->failedItems())
        for (const pf::Value& entry : *batch->failedItems())
            if (auto url = advPlayerBatchEntryURL(entry)) failed.insert(*url);
    std::set<std::string> deleted;
    bool ours = false;
    for (const pf::Value& entry : batch->items()) {
        std::optional<std::string> url = advPlayerBatchEntryURL(entry);
        // Entries are matched by URL and leave the pending set whether or not they failed, so a
        // failure is not waited for again. With a and b pending, and a report of a, b and c in
        // which b failed, deleted becomes {a}, pending is empty and c is ignored. A report of a
        // alone would leave b pending for a later one.
        if (!url || !pendingDeleteURLs_.count(*url)) continue;
        ours = true;
        pendingDeleteURLs_.erase(*url);
        if (!failed.count(*url)) deleted.insert(*url);
    }
    // A batch that holds none of the pending URLs was started elsewhere and causes no update. If
    // all of ours failed, the update still runs, with an empty set.
    if (!ours) return;
    std::weak_ptr<VLAdvSearchPlayerController> weak = playerSelf();
    pf::OperationQueue::mainQueue()->addOperationWithBlock([weak, deleted] {
        if (auto screen = weak.lock()) screen->updateContentAfterDelete(deleted);
    });
}

void VLAdvSearchPlayerController::updateOverlayViewAlphaAnimated(double alpha) {
    auto overlay = overlayView.lock();
    // The spinner switches at once while the overlay fades over 0.3 seconds. Any alpha above 0
    // means busy.
    if (auto spinner = overlayActivityIndicator.lock()) {
        if (alpha > 0)
            spinner->startAnimating();
        else
            spinner->stopAnimating();
    }
    if (!overlay) return;
    // The block holds the overlay by a strong pointer, so it stays valid for the animation even if
    // the screen goes away.
    pf::View::animateWithDuration(kAdvSearchOverlayAnimation, [overlay, alpha] { overlay->setAlpha(alpha); });
}

// ---- The download watcher

void VLAdvSearchPlayerController::startDownloadWatcher() {
    // Keeps it to one timer, since both appearing and starting a download call this.
    if (downloadWatcherTimer) return;
    // A strong capture would form a cycle, with the screen holding the timer and the timer's block
    // holding the screen, and the destructor would never run.
    std::weak_ptr<VLAdvSearchPlayerController> weak = playerSelf();
    downloadWatcherTimer = pf::Timer::scheduledTimer(kAdvSearchDownloadWatchInterval, true, [weak](pf::Timer&) {
        if (auto screen = weak.lock()) screen->observeDownloads();
    });
}

void VLAdvSearchPlayerController::stopDownloadWatcher() {
    if (downloadWatcherTimer) downloadWatcherTimer->invalidate();
    // The pointer must be cleared as well as invalidated, or the test in startDownloadWatcher
    // would refuse to start a new timer.
    downloadWatcherTimer.reset();
}

void VLAdvSearchPlayerController::observeDownloads() {
    pf::Array downloads = advPlayerNeighbours()->downloadsAsActivityItems();
    // The watcher ends itself: with no downloads left it clears the shown progress and stops,
    // until a new download or the next appearance starts it again.
    if (downloads.empty()) {
        updateUIProgress(0, std::nullopt);
        stopDownloadWatcher();
        return;
    }
    const long count = static_cast<long>(downloads.size());
    // A changed count means that downloads were added or have ended, so the progress is cleared
    // before the current values are written below.
    if (count != lastDownloadsCount) updateUIProgress(0, std::nullopt);
    lastDownloadsCount = count;
    auto files = pf::FileManager::defaultManager();
    for (const pf::Value& entry : downloads) {
        auto activity = entry.objectAs<VLDummyActivityItem>();
        if (!activity) continue;
        const pf::Dictionary info = activity->activityUserInfo();
        const double size = info["size"].doubleValue();
        double progress = 0;
        // Progress is the size of the temporary file over the expected size: 25 bytes of 100 give
        // 0.25. An unknown size would mean dividing by zero, so it counts as 0, as does a
        // temporary file that can't be read.
        if (size > 0) {
            const pf::Value& temp = info[kVLBaseItemDownloadTempURL];
            if (temp.isString()) {
                if (auto attributes = files->attributesOfItemAtPath(temp.stringValue()))
                    progress = (*attributes)[pf::kFileSize].doubleValue() / size;
            }
        }
        activity->setProgress(progress);
        const pf::Value& url = info["url"];
        // The URL tells which hit the progress belongs to; nullopt is also what the resets above
        // pass.
        updateUIProgress(static_cast<float>(progress),
                         url.isString() ? std::optional<std::string>(url.stringValue()) : std::nullopt);
    }
}

// ---- The document viewer

std::shared_ptr<pf::ViewController> VLAdvSearchPlayerController::defaultPresentationController() {
    return playerSelf();
}

void VLAdvSearchPlayerController::showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) {
    // A delegate that is still set marks a menu that was shown earlier. It is cleared before the
    // menu is dismissed, so that the old controller sends no more callbacks here.
    if (documentInteractionController && documentInteractionController->delegate()) {
        documentInteractionController->setDelegate(nullptr);
        documentInteractionController->dismissMenuAnimated(false);
    }
    // With a null URL the old menu is closed and the notification at the end is still posted, but
    // nothing new is shown.
    if (url) {
        auto controller = pf::DocumentInteractionController::interactionControllerWithURL(url);
        controller->setDelegate(std::dynamic_pointer_cast<pf::DocumentInteractionControllerDelegate>(playerSelf()));
        controller->setName(decodedURLString(pf::lastPathComponent(url->path())));
        // Kept in a field because the controller must outlive this call: the menu returns at once
        // and works on afterwards.
        documentInteractionController = controller;
        switchToNavigationBarTheme(0);
        VLFileLog(1, 1, "Present Open In Menu for URL: %@", url->absoluteString());
        const std::string version = pf::Device::currentDevice()->systemVersion();
        // True from 8.0 up to but not including 8.3: 7.1 gives the options menu, 8.2 the open-in
        // menu, and 8.3 the options menu again.
        const bool openIn = advPlayerVersionAtLeast(version, "8.0") && !advPlayerVersionAtLeast(version, "8.3");
        const bool shown = openIn ? controller->presentOpenInMenuFromRect(selectedCellRect, view(), false)
                                  : controller->presentOptionsMenuFromRect(selectedCellRect, view(), false);
        auto rating = VLRatingServicesProvider::current();
        if (shown) {
            if (rating) rating->userDidSignificantEvent(1, true);
        } else {
            // Without a delegate the next call won't try to dismiss a menu that never appeared.
            // The bar theme set before the attempt is changed again here, because no menu will
            // close to do it.
            controller->setDelegate(nullptr);
            switchToNavigationBarTheme(100);
            if (rating) rating->resetSignificantEventCount();
            if (!advPlayerVersionAtLeast(version, "8.0"))
                showPreviewDocumentError();
            else
                showNoExternalAppAlertView();
        }
    }
    // Posted on every path, also after a failed attempt, so observers must not take it as proof
    // that a menu is open.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLDocumentPreviewNotification, nullptr);
}

void VLAdvSearchPlayerController::willBeginSendingToApplication(
    const std::shared_ptr<pf::DocumentInteractionController>& controller, const std::string&) {
    const std::string url = controller && controller->URL() ? controller->URL()->absoluteString() : std::string();
    // The URL is recorded before the transfer is announced, so observers of the notification find
    // it in place. didEndSendingToApplication clears it again.
    if (auto delegate = VLAppDelegateProvider::current()) delegate->setURLTransferedBetweenApps("localurl", url);
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        VLTransferFileBetweenAppsNotification, nullptr,
        pf::Dictionary{{kVLURLOfItemKey, url}, {kVLTransferEndedKey, false}});
}

void VLAdvSearchPlayerController::didEndSendingToApplication(
    const std::shared_ptr<pf::DocumentInteractionController>& controller, const std::string&) {
    // Here the record is cleared first, so the URL for the notification is read from the
    // controller and not from the record. The ended flag is what tells the two notifications
    // apart.
    if (auto delegate = VLAppDelegateProvider::current()) delegate->clearURLsTransferedBetweenApps();
    const std::string url = controller && controller->URL() ? controller->URL()->absoluteString() : std::string();
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        VLTransferFileBetweenAppsNotification, nullptr,
        pf::Dictionary{{kVLURLOfItemKey, url}, {kVLTransferEndedKey, true}});
}

std::shared_ptr<pf::ViewController> VLAdvSearchPlayerController::documentInteractionControllerViewControllerForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>&) {
    // The preview is hosted by the root of the navigation stack, not by this screen. Without a
    // stack the result is null, and the view and rect methods below, which build on this one,
    // return null and nullopt.
    auto nav = navigationController();
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return nav->viewControllers().front();
}

std::shared_ptr<pf::View> VLAdvSearchPlayerController::documentInteractionControllerViewForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    auto host = documentInteractionControllerViewControllerForPreview(controller);
    return host ? host->view() : nullptr;
}

std::optional<pf::Rect> VLAdvSearchPlayerController::documentInteractionControllerRectForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    auto hostView = documentInteractionControllerViewForPreview(controller);
    if (!hostView) return std::nullopt;
    return hostView->bounds();
}

// ---- Analytics

void VLAdvSearchPlayerController::sendAnalyticsEvent(const std::string& action, bool deleteEvent) const {
    // Without an app delegate or a tracker nothing is sent, so the callers need no check of their
    // own.
    auto delegate = VLAppDelegateProvider::current();
    const std::shared_ptr<pf::AnalyticsTracker> tracker = delegate ? delegate->googleDataFormatTracker() : nullptr;
    if (!tracker) return;
    const bool everywhere = searchProxy && searchProxy->everywhereSearch;
    std::string prefix = everywhere ? "AdvancedSearchEverywhere" : "AdvancedSearch";
    // Delete events leave out the separator. For a category titled T the label is "AdvancedSearch
    // - T" normally and "AdvancedSearchT" for a delete, with "AdvancedSearchEverywhere" in front
    // when the search was everywhere.
    if (!deleteEvent) prefix += " - ";
    // Without a proxy the label falls back to category 0 and the plain prefix.
    const long long category = searchProxy ? searchProxy->categoryType : 0;
    tracker->sendEvent("Activity", action, prefix + VLAdvSearchProxy::titleForSearchSubContentType(category),
                       std::nullopt);
}
