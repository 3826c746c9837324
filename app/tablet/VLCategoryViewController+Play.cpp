// The category screen turning taps into play: the decision by the action
// bar's state and the item's kind, each kind's play (local, cast, hosted),
// the cast prompt, the sheet of an item still downloading, the two overlays
// the screen shows inside itself, the answers to its play dispatcher and to
// pinch to open, and playing or queueing the selection from the action bar.

#include <algorithm>

#include "app/actionbar/VLActionBarConstants.h"
#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLItemTitles.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/playback/VLPlayDisplatcherDelegate.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLStreamingServices.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UITableView_Additions.h"
#include "app/viewer/VLPhotoSlideshowUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace {

// Compared with the casting service's play state after a song is queued: in any other state the
// now-playing screen is opened as well.
constexpr long kCategoryPlayCastPlaying = 2;
// Compared with the display proxy's content type. While a cast device is connected, this type
// sends videos and photos to a prompt instead of playing them, and sends queueing down the normal
// play route.
constexpr unsigned long kCategoryPlayLocalFolderType = 8;
// Compared with the root delegate's active controller type, and used just to tell the download
// screen whether it was opened over local content.
constexpr long kCategoryPlayLocalContentScreen = 6;
// Action bar states as the tap code reads them: 0 plays or opens, this one toggles the item's
// selection, and the confirming state swallows the tap when the pending file operation is a
// delete.
constexpr long kCategoryPlaySelectingState = 1;
constexpr long kCategoryPlayConfirmingState = 2;
constexpr long kCategoryPlayDeleteOperation = 3;

// The service may be null, so callers test the pointer before using it.
std::shared_ptr<VLCastingServices> categoryCasting() {
    return VLCastingServicesProvider::current();
}

bool categoryCastConnected() {
    auto casting = categoryCasting();
    return casting && casting->isConnected();
}

// Stricter than a plain connection test. A device that is connected but has no queue gives false
// here, so playItem skips the play-or-queue prompt and takes its direct route.
bool categoryQueueCasting() {
    auto casting = categoryCasting();
    return casting && casting->isConnected() && casting->hasQueueCapabilities();
}

// Entries that are not VLBaseItem are dropped, so later positions can shift: [A, non-item, B]
// becomes [A, B] and B moves from 2 to 1. An index taken from the source list fits the result only
// when no entry before it was dropped.
std::vector<std::shared_ptr<VLBaseItem>> categoryItemsOf(const pf::Array& list) {
    std::vector<std::shared_ptr<VLBaseItem>> out;
    out.reserve(list.size());
    for (const auto& entry : list) {
        if (auto item = entry.objectAs<VLBaseItem>()) out.push_back(std::move(item));
    }
    return out;
}

// The first pass looks for the very same object and the second for an equal one, so a tapped
// duplicate keeps its own place: with equal songs at 0 and 1, asking for the second object gives
// 1, not 0. The item must not be null, because the second pass dereferences it.
std::optional<std::size_t> categoryIndexOf(const pf::Array& list, const std::shared_ptr<VLBaseItem>& item) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].objectAs<VLBaseItem>() == item) return i;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (auto other = list[i].objectAs<VLBaseItem>(); other && other->isEqual(*item)) return i;
    }
    return std::nullopt;
}

/// The song's device URL, lower-cased, matches what the phone's player plays.
bool categorySongMatchesPattern(const VLBaseItem& song) {
    // A missing URL is tested as an empty string. Taking each byte as unsigned char keeps tolower
    // defined for bytes above 127, which a signed char would pass as negative numbers.
    std::string url = song.url().value_or("");
    std::transform(url.begin(), url.end(), url.begin(), [](unsigned char c) { return std::tolower(c); });
    return isSupportedAudioURL(url);
}

/// The screen's answers to the play dispatcher and its handlers, held by the
/// screen; the dispatcher holds them weakly, and they hold the screen weakly.
class VLCategoryPlayAnswers final : public VLPlayDisplatcherDelegate {
public:
    // Each answer locks the screen for the length of one call. Once the screen is gone the answers
    // fall back to false, 0, null or an empty list, and the commands do nothing.
    explicit VLCategoryPlayAnswers(std::weak_ptr<VLCategoryViewController> screen) : screen_(std::move(screen)) {}
    bool isLocalContent() override {
        auto s = screen_.lock();
        return s && s->isLocalContent();
    }
    bool searchContent() override {
        auto s = screen_.lock();
        return s && s->searchContent();
    }
    unsigned long contentType() override {
        auto s = screen_.lock();
        return s ? s->contentType() : 0;
    }
    unsigned long filteringContentType() override {
        auto s = screen_.lock();
        return s ? s->filteringContentType() : 0;
    }
    std::shared_ptr<pf::ViewController> defaultPresentationController() override {
        auto s = screen_.lock();
        return s ? s->playPresentationController() : nullptr;
    }
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo,
                                                   unsigned long index) override {
        auto s = screen_.lock();
        return s ? s->infoForPhotoItem(photo, index) : std::nullopt;
    }
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() override {
        auto s = screen_.lock();
        return s ? s->retrieveDisplayedPictureItems() : std::vector<std::shared_ptr<VLBaseItem>>{};
    }
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) override {
        if (auto s = screen_.lock()) s->showDocumentViewerWithURL(url);
    }
    // The completion is handed on to the screen, so when the screen is gone it is dropped without
    // being called.
    void refreshDataSourceWithNextPage(bool next, std::function<void()> completion) override {
        if (auto s = screen_.lock()) s->refreshDataSourceWithNextPage(next, std::move(completion));
    }
    // Converts the screen's list on every call, so the dispatcher gets a fresh vector of the
    // current items and not a live view of them.
    std::vector<std::shared_ptr<VLBaseItem>> data() override {
        auto s = screen_.lock();
        return s ? categoryItemsOf(s->dataItems()) : std::vector<std::shared_ptr<VLBaseItem>>{};
    }
    bool shouldShowNowPlaying() override {
        auto s = screen_.lock();
        return s && s->shouldShowNowPlaying();
    }
    void presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>& video) override {
        if (auto s = screen_.lock()) s->presentTalmetVideoDownloadController(video);
    }
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>& video) override {
        if (auto s = screen_.lock()) s->downloadVideoItem(video);
    }
    void returnToDefaultDisplay() override {
        if (auto s = screen_.lock()) s->returnToDefaultDisplay();
    }

private:
    std::weak_ptr<VLCategoryViewController> screen_;
};

}  // namespace

// The answers object has to be stored in the member: the dispatcher's weak hold would not keep it
// alive after this method returns. It is built first because the dispatcher is made from it.
void VLCategoryViewController::makePlayDispatcher() {
    playAnswers_ = std::make_shared<VLCategoryPlayAnswers>(strongSelf());
    playDispatcher_ = tabletNeighbours()->makePlayDispatcher(playAnswers_);
}

// ---- Taps

void VLCategoryViewController::cellItemViewItemTapped(const std::shared_ptr<pf::View>& view,
                                                      const std::shared_ptr<VLBaseItem>& item) {
    // While the file operation overlay is open, a tap on an item closes the overlay and is used up
    // by that; nothing is played or selected.
    if (fileOperationOverlayController_) {
        removeOverlay(true);
        return;
    }
    // Under the download overlay the window's tap recogniser closes it.
    if (talmetVideoDownloadController_) return;
    // No index path is passed, and handleItemSelection does not read that argument; the view is
    // what it uses for the tapped rectangle and for anchoring prompts.
    handleItemSelection(item, std::nullopt, view);
}

// Removes one item from the list being edited by building a shortened copy and swapping it in. The
// copy is stored after the loop has ended because the loop walks the helper's own array, which the
// swap replaces.
void VLCategoryViewController::cellItemViewItemTappedForDelete(const std::shared_ptr<pf::View>&,
                                                               const std::shared_ptr<VLBaseItem>& item) {
    if (!isEditing() || !item) return;
    const pf::Value& editable = dataHelper_.editableDataSource();
    const pf::Array* list = editable.array();
    if (!list) return;
    pf::Array kept;
    bool removed = false;
    for (const auto& entry : *list) {
        // Matches by object identity and stops matching after the first hit, so a list holding the
        // same object twice, [A, B, A], becomes [B, A].
        if (!removed && entry.objectAs<VLBaseItem>() == item) {
            removed = true;
            continue;
        }
        kept.push_back(entry);
    }
    // With no match the stored list and the changed flag stay as they were, so a stray tap does
    // not mark the edit as having changes.
    if (!removed) return;
    dataHelper_.setEditableDataSource(pf::Value(kept));
    changesPerformedWhileEditingData_ = true;
}

// Returns true when the tap was dealt with, even if that meant ignoring it. False means a null
// item, an action bar state not handled here, or a playItem that could not play.
bool VLCategoryViewController::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                   const std::optional<pf::IndexPath>&,
                                                   const std::shared_ptr<pf::View>& view) {
    if (dataHelper_.totalNumberOfDataSourceItems() < 1) return true;
    // Remembers where the tapped view sits, in this screen's coordinates. In list style the frame
    // is converted from the table, otherwise from the view's superview. This happens before the
    // null item check, so the rectangle is updated even when no item came with the tap.
    if (view) {
        auto from =
            displayProxy_->listStyle() == VLListStyleList ? std::shared_ptr<pf::View>(tableView_) : view->superview();
        if (from) lastContentRect_ = from->convertRectToView(view->frame(), viewIfLoaded().get());
    }
    if (!item) return false;
    const long state = actionBarProxy_->actionBarState();
    // While a delete waits for confirmation, taps are swallowed so that the selection about to be
    // deleted cannot change.
    if (state == kCategoryPlayConfirmingState &&
        fileOperationProxy_->fileOperationType() == kCategoryPlayDeleteOperation) {
        return true;
    }
    // An item with a file operation on it can be neither played nor selected. A tap opens the
    // overlay for it only if the operation is still waiting, the screen is not in selecting state
    // and no such overlay is open; otherwise the tap is ignored.
    if (item->currentExecutingFileOperation() != 0) {
        if (item->currentExecutingFileOperation() == kWaitingFileOperation && state != kCategoryPlaySelectingState &&
            !fileOperationOverlayController_) {
            cancelFileOperation(item);
        }
        return true;
    }
    if (state == 0) {
        // Aggregate items are handed to their own handler before the export and download checks,
        // which apply to single items.
        if (isAggregateItem(item.get())) {
            handleAggregateItemSelection(item);
            return true;
        }
        if (item->isExportingToThirdPartyApp()) return true;
        actionBarProxy_->hideHintBarAnimated(true);
        // An item still being downloaded gets the option sheet instead of playing. The sheet's
        // first action calls playItem directly; coming back through this method would meet this
        // check again and reopen the sheet.
        if (VLNetManager::sharedInstance()->isDownloadingItemWithURL(item->url().value_or(""))) {
            showOptionsForDownloadingItem(item, std::nullopt, view);
            return true;
        }
        return playItem(item, view);
    }
    if (state == kCategoryPlaySelectingState) {
        // Every item kind answers the interaction protocol; the folder rule refuses some.
        auto hint = actionBarProxy_->hintBarWriter();
        if (itemSelectionNotPermitted(item.get())) {
            if (hint) hint->showCannotSelectFolderMessageInHintBar();
            return true;
        }
        auto manager = VLDataManager::sharedInstance();
        // The flag is flipped first and then read back, so the branches below act on the new
        // state: an unselected item becomes selected and is added to the shared selection list,
        // and a second tap removes it.
        item->setSelected(!item->selected());
        if (item->selected()) markSet();
        if (item->selected()) {
            manager->addLocalPlaylistItem(item);
        } else {
            manager->removeLocalPlaylistItem(item);
        }
        // The count is read after the list has changed, so the hint bar shows the total including
        // this tap. The bar is then laid out again although its state number stays the same.
        if (hint) hint->showSelectedItemsNumberInHintBar(static_cast<long>(manager->localPlaylists().size()), true);
        actionBarProxy_->layoutForState(kCategoryPlaySelectingState);
        return true;
    }
    return false;
}

// ---- Playing an item

bool VLCategoryViewController::playItem(const std::shared_ptr<VLBaseItem>& item,
                                        const std::shared_ptr<pf::View>& view) {
    // Chooses the play route by the item's class, then by local content and casting. The result is
    // false for null, for a kind not handled here and for a song refused as unplayable; showing a
    // prompt or a notice counts as true.
    if (!item) return false;
    const unsigned long type = displayProxy_->contentType();
    // True for any connected device, with or without a queue; the queue prompt below asks the
    // stricter question separately.
    const bool casting = categoryCastConnected();
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    auto dispatcher = playDispatcher_;

    if (std::dynamic_pointer_cast<VLDocumentItem>(item)) {
        showDocumentItem(item, view);
        return true;
    }
    if (auto video = std::dynamic_pointer_cast<VLVideoItem>(item)) {
        // In this content type with a device connected, the video is not started here: the prompt
        // goes up with the dispatcher's video handler as its delegate, and the item is put in the
        // shared selection list.
        if (type == kCategoryPlayLocalFolderType && casting) {
            showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(dispatcher->videoPlayHandlerAlertDelegate());
            VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
        } else if (isLocalContent_) {
            // The local branch is tested before the queue branch, so a local video does not get
            // the play-or-queue prompt even when a queueing device is connected. A fully
            // downloaded one is presented directly, a partial one takes the same route as a hosted
            // video.
            if (video->isCompletelyDownloaded()) {
                dispatcher->presentVideoItem(video);
            } else {
                dispatcher->playThroughVorrelVideo(video, view);
            }
        } else if (categoryQueueCasting()) {
            // Shared by both answers of the prompt. It holds the screen weakly, so a prompt left
            // open or a slow cast reply does not keep a closed screen alive, while the item itself
            // is held until the answers are released.
            auto nowPlaying = [weak] {
                if (auto screen = weak.lock()) screen->showNowPlaying(nullptr);
            };
            showAddToQueueMessageWithPlayAction(
                [item, nowPlaying] {
                    if (auto streaming = VLStreamingServicesProvider::required()) {
                        streaming->playItems({item}, 0, nowPlaying, nullptr);
                    }
                },
                [item, nowPlaying] {
                    if (auto streaming = VLStreamingServicesProvider::required()) {
                        streaming->enqueueItems({item}, nowPlaying, nullptr);
                    }
                },
                view);
        } else {
            dispatcher->playThroughVorrelVideo(video, view);
        }
        return true;
    }
    if (std::dynamic_pointer_cast<VLPhotoItem>(item)) {
        if (type == kCategoryPlayLocalFolderType && casting) {
            showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(dispatcher->imagePlayHandlerAlertDelegate());
            // As with videos, the photo joins the shared selection list and its handler receives
            // the prompt's answer.
            VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
        } else if (casting && !dispatcher->isPhotoCompatibleWithCast(item)) {
            // Compatibility matters only while casting; with no device connected the photo goes
            // straight to the viewer without this test.
            dispatcher->displayPhotoNotSupportedToastNotification();
        } else {
            dispatcher->presentPictureItem(item, false);
        }
        return true;
    }
    if (std::dynamic_pointer_cast<VLMusicSongItem>(item)) {
        dispatcher->setPlayingFirstTappedSong(true);
        // One copy of the list serves for both the position and the slices taken below, so the
        // index cannot drift from the list it belongs to.
        const pf::Array data = dataItems();
        const std::optional<std::size_t> position = categoryIndexOf(data, item);
        // The format test counts only without a device: a song whose URL fails the pattern is
        // still tried while casting.
        const bool unplayable = !categorySongMatchesPattern(*item) && !casting;
        if (isLocalContent_) {
            if (unplayable || !position) {
                dispatcher->musicPlayerFailedToPlayTheFirstTappedItem(item);
                return false;
            }
            // The range starts at the tapped song and is as long as the whole list, so the tapped
            // song comes first. For the third of three songs it is {2, 3}, which runs past the end
            // and relies on the helper to wrap round to the start.
            dispatcher->playMusicSongItems(categoryItemsOf(repeatingSubArrayWithRange(data, {*position, data.size()})));
            return true;
        }
        if (categoryQueueCasting()) {
            showAddToQueueMessageWithPlayAction(
                [weak, item] {
                    // The list is read again when Play is chosen, not when the prompt opened, so a
                    // refresh in between is taken into account. If the screen or the streaming
                    // service has gone by then, nothing is cast.
                    auto screen = weak.lock();
                    auto streaming = VLStreamingServicesProvider::required();
                    if (!screen || !streaming) return;
                    const pf::Array supported = getAllSupportedMusic(screen->dataItems());
                    const auto at = categoryIndexOf(supported, item);
                    // A song the list no longer holds is cast alone.
                    auto batch = at ? categoryItemsOf(getABatchOfItems(static_cast<long>(streaming->maxQueueLength()),
                                                                       supported, static_cast<long>(*at)))
                                    : std::vector<std::shared_ptr<VLBaseItem>>{};
                    // The start index must be the song's place within the batch, not within the
                    // full list, so it is looked up again: a song that stands third in the batch
                    // gives 2. The search is by object, so a batch holding just an equal copy also
                    // falls back to casting the tapped song alone.
                    auto found = std::find(batch.begin(), batch.end(), item);
                    if (found == batch.end()) {
                        batch = {item};
                        found = batch.begin();
                    }
                    const long index = found - batch.begin();
                    streaming->playItems(
                        batch, index,
                        [weak] {
                            if (auto s = weak.lock()) s->playDispatcher_->showNowPlayingAnimated(true);
                        },
                        nullptr);
                },
                [weak, item] {
                    auto streaming = VLStreamingServicesProvider::required();
                    if (!streaming) return;
                    streaming->enqueueItems(
                        {item},
                        [weak] {
                            auto s = weak.lock();
                            if (!s) return;
                            // After queueing, the now-playing screen is opened unless the device
                            // is already in the playing state; then the song simply waits in the
                            // queue and the user stays on the list.
                            auto c = categoryCasting();
                            if (!c || c->playState() != kCategoryPlayCastPlaying) {
                                s->playDispatcher_->showNowPlayingAnimated(true);
                            }
                        },
                        nullptr);
                },
                view);
            return true;
        }
        // Reached for hosted songs with no queueing device: either no cast at all or a device
        // without a queue. Unlike the local branch, the list is filtered to supported songs before
        // it is played.
        const pf::Array supported = getAllSupportedMusic(data);
        // An empty list, or a start that is not in it, never reaches the player.
        if (unplayable || supported.empty()) {
            dispatcher->musicPlayerFailedToPlayTheFirstTappedItem(item);
            return false;
        }
        // Finds where to start in the filtered list. If filtering removed the tapped song, the
        // next supported one after it is used: with [A, x, B, C] and x tapped at 1, the slice from
        // x filters to B, C, A, and B stands at 1 in [A, B, C]. If nothing is found, play starts
        // at 0.
        long start = 0;
        if (auto at = categoryIndexOf(supported, item)) {
            start = static_cast<long>(*at);
        } else if (position) {
            const pf::Array rotated = getAllSupportedMusic(repeatingSubArrayWithRange(data, {*position, data.size()}));
            if (!rotated.empty()) {
                if (auto first = rotated.front().objectAs<VLBaseItem>()) {
                    start = static_cast<long>(categoryIndexOf(supported, first).value_or(0));
                }
            }
        }
        // The index has to be set before the call below, which receives the list but no starting
        // position.
        dispatcher->updateCurrentItemIndex(start);
        dispatcher->playMusicSongItems(categoryItemsOf(supported));
        return true;
    }
    if (std::dynamic_pointer_cast<VLOtherItem>(item)) {
        // The item is registered for sharing before the viewer opens. An item without a path still
        // reaches the viewer, with a null URL.
        if (auto app = VLAppDelegateProvider::current()) app->setCurrentItemForSharing(item);
        const std::string path = item->itemUrl().value_or("");
        showDocumentViewerWithURL(path.empty() ? nullptr : pf::URL::fileURLWithPath(path));
        return true;
    }
    return false;
}

namespace {

/// An action sheet or prompt on a tablet opens from a view; without one (an
/// automatic navigation) it opens from the screen's centre.
void categoryAnchor(const std::shared_ptr<pf::AlertController>& alert, const std::shared_ptr<pf::View>& view,
                    const std::shared_ptr<pf::View>& screenView) {
    // Without a popover controller there is nothing to anchor, and the alert is presented as it
    // is.
    auto popover = alert->popoverPresentationController();
    if (!popover) return;
    if (view) {
        popover->setSourceView(view);
        // The source rectangle is in the source view's own coordinates, hence its bounds and not
        // its frame.
        popover->setSourceRect(view->bounds());
    } else if (screenView) {
        const pf::Rect b = screenView->bounds();
        popover->setSourceView(screenView);
        // A one-point rectangle in the middle of the screen's view: bounds of 1024 by 768 give the
        // point 512, 384.
        popover->setSourceRect({b.size.width / 2, b.size.height / 2, 1, 1});
    }
}

// Adapts a plain callback to the alert's handler type. An empty callback is allowed, which is how
// Cancel and Dismiss close their alerts without doing anything.
pf::AlertAction::Handler categoryRun(std::function<void()> action) {
    return [action = std::move(action)](const std::shared_ptr<pf::AlertAction>&) {
        if (action) action();
    };
}

}  // namespace

// Each callback is moved into its own button, so at most the chosen one runs and Cancel runs
// neither. The callbacks run after this method has returned, so they must own or weakly hold what
// they use.
void VLCategoryViewController::showAddToQueueMessageWithPlayAction(std::function<void()> play,
                                                                   std::function<void()> enqueue,
                                                                   const std::shared_ptr<pf::View>& view) {
    auto casting = categoryCasting();
    // If the casting service has gone since the caller checked it, the title is built with an
    // empty device name instead of failing.
    const std::string device = casting ? casting->getConnectedDeviceName() : std::string();
    auto alert = pf::AlertController::alertControllerWithTitle(
        pf::format("%@ %@", VLLocalizedString("Cast to"), device), VLLocalizedString("Play now or add to queue?"),
        pf::AlertControllerStyle::Alert);
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString("Play"), pf::AlertActionStyle::Default,
                                                      categoryRun(std::move(play))));
    alert->addAction(
        pf::AlertAction::actionWithTitle(VLLocalizedString(kVLActionBarButtonTypeStreamingAddToQueueButtonTitle),
                                         pf::AlertActionStyle::Default, categoryRun(std::move(enqueue))));
    alert->addAction(
        pf::AlertAction::actionWithTitle(VLLocalizedString("Cancel"), pf::AlertActionStyle::Cancel, categoryRun({})));
    categoryAnchor(alert, view, viewIfLoaded());
    presentViewController(alert, true, nullptr);
}

void VLCategoryViewController::showOptionsForDownloadingItem(const std::shared_ptr<VLBaseItem>& item,
                                                             const std::optional<pf::IndexPath>&,
                                                             const std::shared_ptr<pf::View>& view) {
    if (!item) return;
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    // The tapped view may be gone by the time an action is chosen. It is held weakly, and playItem
    // then gets null, for which categoryAnchor falls back to the screen's centre.
    std::weak_ptr<pf::View> weakView = view;
    auto sheet = pf::AlertController::alertControllerWithTitle(
        pf::format(VLLocalizedString("Select action for %@"), item->title().value_or("")), "",
        pf::AlertControllerStyle::ActionSheet);
    const bool playable =
        std::dynamic_pointer_cast<VLVideoItem>(item) || std::dynamic_pointer_cast<VLMusicSongItem>(item);
    const bool photo = std::dynamic_pointer_cast<VLPhotoItem>(item) != nullptr;
    // The message needs the screen, but the pause and cancel actions hold the item themselves, so
    // they still take effect if the screen has closed; just the hint is lost.
    auto hint = [weak](const char* text) {
        auto screen = weak.lock();
        if (!screen) return;
        if (auto writer = screen->actionBarProxy_->hintBarWriter())
            writer->showHintBarText(VLLocalizedString(text), true);
    };
    sheet->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(playable ? "Play" : "Open"),
                                                      pf::AlertActionStyle::Default,
                                                      categoryRun([weak, weakView, item] {
                                                          if (auto screen = weak.lock())
                                                              screen->playItem(item, weakView.lock());
                                                      })));
    // Pausing and cancelling make the same calls and differ in the flag: true here, false for
    // cancel. Photos are also stopped through the net manager's image call. Pausing leaves the
    // item's progress alone, so it can still be shown.
    sheet->addAction(pf::AlertAction::actionWithTitle(
        VLLocalizedString("Pause Download"), pf::AlertActionStyle::Default, categoryRun([hint, item, photo] {
            hint("Download paused, download again to resume");
            if (photo) VLNetManager::sharedInstance()->cancelImageItem(item, true);
            item->setDownloading(false);
            VLDataManager::sharedInstance()->cancelItemDownload(item, true);
        })));
    sheet->addAction(pf::AlertAction::actionWithTitle(
        VLLocalizedString("Cancel Download"), pf::AlertActionStyle::Destructive, categoryRun([hint, item, photo] {
            hint("Download canceled");
            if (photo) VLNetManager::sharedInstance()->cancelImageItem(item, false);
            // Unlike pausing, cancelling sets the progress back to zero.
            item->setProgress(0);
            item->setDownloading(false);
            VLDataManager::sharedInstance()->cancelItemDownload(item, false);
        })));
    sheet->addAction(
        pf::AlertAction::actionWithTitle(VLLocalizedString("Dismiss"), pf::AlertActionStyle::Cancel, categoryRun({})));
    categoryAnchor(sheet, view, viewIfLoaded());
    presentViewController(sheet, true, nullptr);
}

// ---- Navigation

void VLCategoryViewController::willShowViewController(const std::shared_ptr<pf::NavigationController>&,
                                                      const std::shared_ptr<pf::ViewController>& viewController,
                                                      bool animated) {
    // The incoming controller's viewWillAppear is called from here by hand, with the same animated
    // flag.
    if (viewController) viewController->viewWillAppear(animated);
}

// ---- Overlays

bool VLCategoryViewController::presentTalmetVideoDownloadController(const std::shared_ptr<VLBaseItem>& item) {
    // Closing without animation clears both overlay members before this line returns, which keeps
    // to one overlay at a time. It comes before the video check, so an item that is not a video
    // still closes the open overlay and puts none in its place.
    removeOverlay(false);
    auto video = std::dynamic_pointer_cast<VLVideoItem>(item);
    if (!video) return true;
    auto root = delegate();
    const bool forLocalContent = root && root->activeControllerType() == kCategoryPlayLocalContentScreen;
    auto download = playDispatcher_->videoDownloadScreen(video, forLocalContent);
    if (!download) return true;
    // Stored before it is shown, because the touch filter, the tap handler and removeOverlay all
    // find the open overlay through this member.
    talmetVideoDownloadController_ = download;
    showOverlay(download);
    return true;
}

// Stops no operation itself: it looks up the queued batch that the item belongs to and opens the
// overlay made for that batch. The result is true even when no overlay could be made.
bool VLCategoryViewController::cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) {
    removeOverlay(false);
    auto batch = VLNetManager::sharedInstance()->searchInFileOperationQueueForItem(pf::Value(item));
    auto overlay = tabletNeighbours()->makeFileOperationOverlay(batch);
    if (!overlay) return true;
    fileOperationOverlayController_ = overlay;
    showOverlay(overlay);
    return true;
}

void VLCategoryViewController::showOverlay(const std::shared_ptr<pf::ViewController>& overlay) {
    auto container = viewIfLoaded();
    auto overlayView = overlay->view();
    setupDefaultOverlayStyleForView(overlayView, container);
    // The flag keeps the observer registered once however often an overlay is shown; removeOverlay
    // clears it when it removes the observer.
    if (!overlayObserved_) {
        overlayObserved_ = true;
        pf::NotificationCenter::defaultCenter()->addObserver(
            strongSelf(), &VLCategoryViewController::dismissTalmetVideoDownloadControllerNotification,
            kDismissTalmetVideoDownloadControllerNotification);
    }
    if (!overlayView || !container) return;
    overlayView->layoutSubviews();
    container->addSubview(overlayView);
    // The recogniser goes on the window, not on this view, so taps landing outside the screen's
    // own area also close the overlay. removeOverlay finds it again through the recogniser's view.
    if (auto window = container->window(); window && tapGesture_) window->addGestureRecognizer(tapGesture_);
}

void VLCategoryViewController::setupDefaultOverlayStyleForView(const std::shared_ptr<pf::View>& view,
                                                               const std::shared_ptr<pf::View>& referenceView) {
    if (!view || !referenceView) return;
    pf::Rect frame = view->frame();
    frame.size = {kOverlayWidth, kOverlayHeight};
    // The size is set before the centre: changing the frame's size afterwards would keep the
    // origin and push the overlay off centre.
    view->setFrame(frame);
    view->setCenter(referenceView->center());
    view->setBackgroundColor(activityBackgroundViewColor());
    view->layer()->setCornerRadius(kOverlayCornerRadius);
}

void VLCategoryViewController::dismissTalmetVideoDownloadControllerNotification(const pf::Notification&) {
    removeOverlay(true);
}

// Closes whichever overlay is open, at once or after a fade. Without animation all the clean-up is
// done on return, and the two methods that open overlays depend on that before they store a new
// one.
void VLCategoryViewController::removeOverlay(bool animated) {
    // The recogniser comes off before the fade starts, so a second outside tap cannot begin
    // another close. This also happens when no overlay is open.
    if (tapGesture_) {
        if (auto window = tapGesture_->view()) window->removeGestureRecognizer(tapGesture_);
    }
    auto overlay = talmetVideoDownloadController_ ? talmetVideoDownloadController_ : fileOperationOverlayController_;
    if (!overlay) return;
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    // Only the overlay this call closes is forgotten: another may have opened during the fade.
    auto finish = [weak, overlay, animated] {
        // Done before the screen is locked, so the overlay's view leaves the hierarchy even if the
        // screen has gone.
        if (auto v = overlay->viewIfLoaded()) v->removeFromSuperview();
        auto screen = weak.lock();
        if (!screen) return;
        // Suppose A is fading when B is opened: opening B closes A at once and stores B, and when
        // A's fade ends this test fails, so B and its observer are left alone. Both members may be
        // reset because at most one is set.
        if (screen->talmetVideoDownloadController_ == overlay || screen->fileOperationOverlayController_ == overlay) {
            screen->talmetVideoDownloadController_.reset();
            screen->fileOperationOverlayController_.reset();
            if (screen->overlayObserved_) {
                screen->overlayObserved_ = false;
                pf::NotificationCenter::defaultCenter()->removeObserver(
                    screen.get(), kDismissTalmetVideoDownloadControllerNotification);
            }
        }
        // Sits outside the test above so that the table is enabled again after every fade, even
        // when another overlay has taken over; otherwise it would stay dead to touch.
        if (animated && screen->tableView_) screen->tableView_->setUserInteractionEnabled(true);
    };
    auto overlayView = overlay->viewIfLoaded();
    if (!animated || !overlayView) {
        finish();
        return;
    }
    // The table ignores touches during the fade, so a row cannot be tapped while its overlay is
    // half closed.
    if (tableView_) tableView_->setUserInteractionEnabled(false);
    // The closures hold the overlay and its view until the fade ends. The finished flag is ignored
    // on purpose of the clean-up, which must run even after an interrupted animation.
    pf::View::animateWithDuration(
        kOverlayFadeSeconds, 0, pf::kViewAnimationOptionLayoutSubviews,
        [overlayView] { overlayView->setAlpha(kOverlayFadeAlpha); }, [finish](bool) { finish(); });
}

namespace {

// The point must be in the coordinates of this screen's view, since the overlay is its subview and
// its frame is measured there. viewIfLoaded avoids creating a view just to test it.
bool categoryInsideOverlay(const std::shared_ptr<pf::ViewController>& overlay, pf::Point point) {
    if (!overlay) return false;
    auto v = overlay->viewIfLoaded();
    return v && v->frame().containsPoint(point);
}

}  // namespace

bool VLCategoryViewController::shouldReceiveTouch(const std::shared_ptr<pf::GestureRecognizer>&,
                                                  const std::shared_ptr<pf::Touch>& touch) {
    if (!touch) return true;
    // Touches inside an open overlay are refused so that its own controls receive them; all
    // others, including a null touch, go to the recogniser.
    const pf::Point point = touch->locationInView(viewIfLoaded().get());
    return !(categoryInsideOverlay(talmetVideoDownloadController_, point) ||
             categoryInsideOverlay(fileOperationOverlayController_, point));
}

void VLCategoryViewController::userTap(pf::GestureRecognizer& recognizer) {
    // Acts on the end of the tap only, so one tap closes the overlay once. The position is tested
    // again here, and with no overlay open nothing happens.
    if (recognizer.state() != pf::GestureRecognizer::State::Ended) return;
    const pf::Point point = recognizer.locationInView(viewIfLoaded().get());
    if ((talmetVideoDownloadController_ && !categoryInsideOverlay(talmetVideoDownloadController_, point)) ||
        (fileOperationOverlayController_ && !categoryInsideOverlay(fileOperationOverlayController_, point))) {
        removeOverlay(true);
    }
}

// ---- What the play dispatcher asks

std::shared_ptr<pf::ViewController> VLCategoryViewController::playPresentationController() const {
    // Tries the app delegate's main screen first, then the current root screen, then this one, so
    // the dispatcher has a controller to present from in each case.
    auto app = VLAppDelegateProvider::current();
    if (app && app->mainViewControllerScreen()) return app->mainViewControllerScreen();
    if (auto root = VLMainViewController::current()) return root;
    // A screen shown without the root screen presents what it plays itself.
    return std::const_pointer_cast<VLCategoryViewController>(strongSelf());
}

std::optional<pf::Dictionary> VLCategoryViewController::infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo,
                                                                         unsigned long index) {
    if (!photo || !tableView_) return std::nullopt;
    // The path names a table row, which can hold several items, so the row's cell is then asked
    // for the details of this particular photo. A missing table, path or thumbnail cell gives no
    // info.
    auto path =
        currentIndexPathOfItem(tableView_, pf::ObjectPtr(photo), dataHelper_.currentDataSource(), rowCellCount());
    if (!path) return std::nullopt;
    auto cell = std::dynamic_pointer_cast<VLThumbnailCell>(tableView_->cellForRowAtIndexPath(*path));
    if (!cell) return std::nullopt;
    return cell->infoForPhotoItem(pf::Value(photo), index);
}

std::vector<std::shared_ptr<VLBaseItem>> VLCategoryViewController::retrieveDisplayedPictureItems() const {
    return categoryItemsOf(getCompatiblePhotos(dataItems()));
}

void VLCategoryViewController::downloadVideoItem(const std::shared_ptr<VLVideoItem>&) {
    // The selection is downloaded, whichever video asked.
    operationPerformer_->downloadSelectedItems(nullptr);
}

// An active cast, states 2 to 4, is enough on its own. Local media also needs the action bar in
// state 0: while selecting (1), a device in state 2 gives true but a local song gives false.
bool VLCategoryViewController::shouldShowNowPlaying() const {
    if (auto casting = categoryCasting()) {
        const long state = casting->playState();
        if (state == 2 || state == 3 || state == 4) return true;
    }
    auto app = VLAppDelegateProvider::current();
    return app && app->mediaItem().has_value() && actionBarProxy_->actionBarState() == 0;
}

// The sender is ignored, and nothing happens when there is no root screen.
void VLCategoryViewController::showNowPlaying(const pf::ObjectPtr&) {
    if (auto root = VLMainViewController::current()) root->showNowPlaying(nullptr);
}

void VLCategoryViewController::doneButtonWasPressed() {
    playDispatcher_->hideNowPlayingAnimated(true);
}

// Can be asked before makePlayDispatcher has run, and then gives false. The handler's existence is
// checked first, so the question is passed on only when there is one to answer it.
bool VLCategoryViewController::isDuringVideoPlayingFlow() const {
    return playDispatcher_ && playDispatcher_->hasVideoPlayHandler() && playDispatcher_->isDuringVideoPlayingFlow();
}

// ---- Pinch to open

double VLCategoryViewController::pinchAndZoomControllerTargetOrientationAngle(VLPinchAndZoomImageController*) {
    return angleForDeviceOrientation();
}

// Finds the photo under the fingers and returns its image view for the zoom. Any miss on the way
// (other content, no row, no thumbnail cell, no photo) returns null.
std::shared_ptr<pf::ImageView> VLCategoryViewController::pinchAndZoomControllerDidStart(VLPinchAndZoomImageController*,
                                                                                        pf::Point location) {
    if (!isPhotoContent(displayProxy_->contentType()) || !tableView_) return nullptr;
    auto path = tableView_->indexPathForRowAtPoint(location);
    if (!path) return nullptr;
    auto cell = std::dynamic_pointer_cast<VLThumbnailCell>(tableView_->cellForRowAtIndexPath(*path));
    if (!cell) return nullptr;
    // The location arrives in table coordinates, as the row lookup above uses it, and must be
    // converted to the cell's own before asking which image contains it.
    const auto info = cell->infoForImageViewContainingPoint(cell->convertPointFromView(location, tableView_.get()));
    if (!info) return nullptr;
    const pf::Value* photo = info->find("photoItem");
    auto item = photo ? photo->objectAs<VLPhotoItem>() : nullptr;
    if (!item) return nullptr;
    // Kept for pinchAndZoomControllerDidFinish, which gets no location and opens this photo.
    photoItem_ = item;
    const pf::Value* imageView = info->find("imageView");
    return imageView ? imageView->objectAs<pf::ImageView>() : nullptr;
}

void VLCategoryViewController::pinchAndZoomControllerDidFinish(VLPinchAndZoomImageController*) {
    // The viewer is presented first, because the next call turns on pinching on that viewer.
    playDispatcher_->presentPictureItem(photoItem_, false);
    playDispatcher_->enablePinchGesturesOnImageViewer();
}

// ---- The action bar's play commands

void VLCategoryViewController::onPlay(const pf::ObjectPtr&) {
    // Plays the selection on this device when the content is local: a connected cast is dropped
    // first, with a notice. Hosted content leaves the connection alone.
    auto streaming = VLStreamingServicesProvider::required();
    if (isLocalContent_ && categoryCastConnected() && streaming) {
        streaming->disconnectFromDevice();
        streaming->displayDisconnectedToastNotification();
    }
    if (isLocalContent_) {
        // A single unsupported song is refused here with the failure notice before any play
        // starts. Selections of two or more skip this test. The connection is asked for again
        // because the disconnect above may have changed it.
        const auto selection = VLDataManager::sharedInstance()->localPlaylists();
        if (selection.size() == 1 && std::dynamic_pointer_cast<VLMusicSongItem>(selection.front()) &&
            !categorySongMatchesPattern(*selection.front()) && !categoryCastConnected()) {
            playDispatcher_->musicPlayerFailedToPlayTheFirstTappedItem(selection.front());
            return;
        }
    }
    // Starts the selection from its first item, clearing any index left by an earlier play.
    playDispatcher_->setCurrentItemIndex(0);
    playDispatcher_->playSelectedItemsForContentType(displayProxy_->contentType(),
                                                     displayProxy_->filteringContentType(),
                                                     fileOperationProxy_->currentFolder(), isLocalContent_);
    playDispatcher_->hideNowPlayingAnimated(false);
    // The list and the action items are refreshed after the play call, so they reflect what it did
    // to the selection.
    reloadData();
    actionBarProxy_->refreshActionItems();
}

// Plays the selection as onPlay does, but neither disconnects the device nor resets the index, and
// afterwards returns the action bar to state 0 before reloading the list.
bool VLCategoryViewController::playSelectedFilesToStreamingDevice() {
    playDispatcher_->playSelectedItemsForContentType(displayProxy_->contentType(),
                                                     displayProxy_->filteringContentType(),
                                                     fileOperationProxy_->currentFolder(), isLocalContent_);
    actionBarProxy_->layoutForState(0);
    reloadData();
    return true;
}

bool VLCategoryViewController::enqueueSelectedFilesToStreamingDevice() {
    // This content type is not queued on a connected device; the selection goes through the normal
    // play call instead, which is given the content types and current folder.
    if (displayProxy_->contentType() == kCategoryPlayLocalFolderType && categoryCastConnected()) {
        playDispatcher_->playSelectedItemsForContentType(displayProxy_->contentType(),
                                                         displayProxy_->filteringContentType(),
                                                         fileOperationProxy_->currentFolder(), isLocalContent_);
        return true;
    }
    auto streaming = VLStreamingServicesProvider::required();
    // Without a streaming service nothing is queued, yet the result is still true, so callers
    // cannot use it to tell whether the items were sent.
    if (!streaming) return true;
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    streaming->enqueueItems(
        VLDataManager::sharedInstance()->localPlaylists(),
        [weak] {
            // Runs when the service reports success, possibly after the screen has closed, hence
            // the weak hold.
            if (auto screen = weak.lock()) screen->showNowPlaying(nullptr);
        },
        nullptr);
    return true;
}
