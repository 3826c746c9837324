// The item list screen playing what the user tapped or selected, on the
// phone or on a connected cast device, and what its play dispatcher asks.

#include <algorithm>

#include "app/actionbar/VLActionBarConstants.h"
#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/content/VLDataManager.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLStreamingServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UITableView_Additions.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"

namespace {

/// The cast receiver's play state that means playing.
constexpr long kPlayingCastPlayState = 2;
// Content types that change how playing works: 8 needs an alert or the dispatcher while casting,
// while 1 and 2 get the play-or-queue question in onPlay().
constexpr unsigned long kPlayingPhoneLocalContentType = 8;
constexpr unsigned long kPlayingVideosContentType = 1;
constexpr unsigned long kPlayingMusicContentType = 2;

// A missing casting service counts as not casting, so callers need no null check of their own.
bool playingIsCasting() {
    auto casting = VLCastingServicesProvider::current();
    return casting && casting->isConnected();
}

// Narrower than playingIsCasting(): a connected device without a queue fails here, and its items
// go straight to the play dispatcher.
bool playingIsQueueCasting() {
    auto casting = VLCastingServicesProvider::current();
    return casting && casting->isConnected() && casting->hasQueueCapabilities();
}

/// The phone's player can play it, or a cast device takes any song.
bool playingSongIsSupported(const std::shared_ptr<VLBaseItem>& song) {
    return isSupportedAudioURL(song->itemUrl().value_or("")) || playingIsCasting();
}

// Looks for the very same object first and for an equal one only after that. In a list of A, an
// equal copy of A, and B, a tap on the copy gives 1 and not 0. The item must not be null, as the
// second pass dereferences it.
std::optional<std::size_t> playingIndexOf(const pf::Array& list, const std::shared_ptr<VLBaseItem>& item) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].objectAs<VLBaseItem>() == item) return i;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto other = list[i].objectAs<VLBaseItem>(); other && other->isEqual(*item)) return i;
    return std::nullopt;
}

// Keeps the order but leaves out entries that are not base items, so a position in the source list
// fits the result only if nothing was left out.
std::vector<std::shared_ptr<VLBaseItem>> playingItemsOf(const pf::Array& list) {
    std::vector<std::shared_ptr<VLBaseItem>> out;
    out.reserve(list.size());
    for (const auto& entry : list)
        if (auto item = entry.objectAs<VLBaseItem>()) out.push_back(std::move(item));
    return out;
}

std::string playingText(const std::string& key) {
    return VLLocalizedString(key);
}

}  // namespace

// Picks the way to play by the item's class and by where it can be played. False means a null
// item, a class not handled here or a song that cannot be played. True also covers cases where the
// user only got an alert, a toast or a question.
bool VLItemBaseViewControlleriPhone::playItem(const std::shared_ptr<VLBaseItem>& item,
                                              const std::shared_ptr<pf::View>& view) {
    if (!item) return false;
    const unsigned long contentType = displayProxy_->contentType();
    const bool casting = playingIsCasting();
    // The alert actions and streaming callbacks below may run after the screen is gone, so they
    // hold it weakly.
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();

    if (std::dynamic_pointer_cast<VLDocumentItem>(item)) {
        showDocumentItem(item);
        return true;
    }
    if (auto video = std::dynamic_pointer_cast<VLVideoItem>(item)) {
        // Must come before the isLocalContent() branch: a phone file with a cast device connected
        // gets the alert about remote files instead of being played at once.
        if (contentType == kPlayingPhoneLocalContentType && casting) {
            showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(playDispatcher_->videoPlayHandlerAlertDelegate());
            VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
        } else if (isLocalContent()) {
            // A complete download is presented directly, whereas a partial one takes the same
            // route as a remote video.
            if (video->isCompletelyDownloaded())
                playDispatcher_->presentVideoItem(video);
            else
                playDispatcher_->playThroughVorrelVideo(video, view);
        } else if (playingIsQueueCasting()) {
            // Passed to both playItems() and enqueueItems() as their callback. It looks up the
            // queue screen and its presenter when it runs, and does nothing if the list screen,
            // the queue or the presenter is missing.
            auto presentQueue = [weak] {
                auto screen = weak.lock();
                if (!screen) return;
                auto queue = screen->playDispatcher_->castStreamingScreen();
                auto presenter = std::dynamic_pointer_cast<pf::ViewController>(
                    screen->defaultPresentationController().value_or(nullptr));
                if (queue && presenter) presenter->presentViewController(queue, true, nullptr);
            };
            showAddToQueueMessageWithPlayAction(
                [item, presentQueue] {
                    if (auto streaming = VLStreamingServicesProvider::required())
                        streaming->playItems({item}, 0, presentQueue, nullptr);
                },
                [item, presentQueue] {
                    if (auto streaming = VLStreamingServicesProvider::required())
                        streaming->enqueueItems({item}, presentQueue, nullptr);
                });
        } else {
            playDispatcher_->playThroughVorrelVideo(video, view);
        }
        return true;
    }
    if (std::dynamic_pointer_cast<VLPhotoItem>(item)) {
        if (contentType == kPlayingPhoneLocalContentType && casting) {
            showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(playDispatcher_->imagePlayHandlerAlertDelegate());
            VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
        } else if (casting && !playDispatcher_->isPhotoCompatibleWithCast(item)) {
            playDispatcher_->displayPhotoNotSupportedToastNotification();
        } else {
            playDispatcher_->presentPictureItem(item, false);
        }
        return true;
    }
    // Songs take one of three routes: local content plays a list turned to begin at the tapped
    // song, a cast queue asks first, and the rest gets the supported songs in list order plus a
    // start index.
    if (std::dynamic_pointer_cast<VLMusicSongItem>(item)) {
        playDispatcher_->setPlayingFirstTappedSong(true);
        const pf::Array data = dataItems();
        const std::optional<std::size_t> position = playingIndexOf(data, item);
        const bool supported = playingSongIsSupported(item);
        // Capturing this is enough here, because the block is called within playItem() and is not
        // stored.
        auto closePicker = [this] {
            if (!inSlideshowMusicSelection()) return;
            if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
        };
        // A tapped song the list does not hold plays alone: no position of it reaches the player.
        const pf::Range rotation{position.value_or(0), data.size()};
        if (isLocalContent()) {
            if (!supported) {
                playDispatcher_->musicPlayerFailedToPlayTheFirstTappedItem(item);
                return false;
            }
            // The range starts at the tapped song and is as long as the whole list. For the third
            // of four songs it is start 2, length 4, which runs past the end and relies on the
            // repeating helper to go on from the first song: 3, 4, 1, 2.
            auto list = position ? playingItemsOf(repeatingSubArrayWithRange(data, rotation))
                                 : std::vector<std::shared_ptr<VLBaseItem>>{};
            // Covers both a song that the list does not hold and a list without any base items.
            if (list.empty()) list = {item};
            playDispatcher_->playMusicSongItems(list);
            closePicker();
            return true;
        }
        // No support check is needed before this branch, since playingSongIsSupported() accepts
        // any song while a device is connected.
        if (playingIsQueueCasting()) {
            showAddToQueueMessageWithPlayAction(
                [weak, item] {
                    auto screen = weak.lock();
                    auto streaming = VLStreamingServicesProvider::required();
                    if (!screen || !streaming) return;
                    // The list is read when the user chooses to play, so pages that arrived while
                    // the question was open are included.
                    const pf::Array list = getAllSupportedMusic(screen->dataItems());
                    std::vector<std::shared_ptr<VLBaseItem>> batch;
                    if (auto at = playingIndexOf(list, item)) {
                        // The service limits the length of a queue, so only a batch chosen around
                        // the song's position in the supported list is sent.
                        batch = playingItemsOf(getABatchOfItems(static_cast<long>(streaming->maxQueueLength()), list,
                                                                static_cast<long>(*at)));
                    }
                    long index = 0;
                    // This search compares pointers, unlike playingIndexOf(). If the batch does
                    // not hold the tapped object itself, that object is sent alone with index 0;
                    // if it comes third, the index is 2.
                    auto found = std::find(batch.begin(), batch.end(), item);
                    if (found == batch.end()) {
                        batch = {item};
                    } else {
                        index = found - batch.begin();
                    }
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
                            // The state is looked up once the item is in the queue. If the device
                            // is already playing, the user stays in the list and the now playing
                            // screen is not opened.
                            auto casting = VLCastingServicesProvider::current();
                            if (!casting || casting->playState() != kPlayingCastPlayState)
                                s->playDispatcher_->showNowPlayingAnimated(true);
                        },
                        nullptr);
                });
            return true;
        }
        // Can only be reached without a cast device, because casting makes any song count as
        // supported.
        if (!supported) {
            playDispatcher_->musicPlayerFailedToPlayTheFirstTappedItem(item);
            return false;
        }
        const pf::Array list = getAllSupportedMusic(data);
        std::vector<std::shared_ptr<VLBaseItem>> songs = playingItemsOf(list);
        long index = 0;
        // Falls back to the tapped song alone at index 0, so the player does not get an empty
        // list.
        if (!position || songs.empty()) {
            songs = {item};
        } else if (auto at = playingIndexOf(list, item)) {
            index = static_cast<long>(*at);
        } else {
            // The tapped song was filtered out, so playing starts at the next supported one after
            // it. In A, B, C, D with B filtered out, the turned list is C, D, A; its first entry C
            // stands at index 1 of A, C, D.
            const pf::Array rotated = getAllSupportedMusic(repeatingSubArrayWithRange(data, rotation));
            if (!rotated.empty())
                if (auto first = rotated.front().objectAs<VLBaseItem>())
                    index = static_cast<long>(playingIndexOf(list, first).value_or(0));
        }
        // The index is handed over before the list starts to play, so that playing begins at the
        // right song.
        playDispatcher_->updateCurrentItemIndex(index);
        playDispatcher_->playMusicSongItems(songs);
        closePicker();
        return true;
    }
    if (std::dynamic_pointer_cast<VLOtherItem>(item)) {
        if (auto delegate = VLAppDelegateProvider::current()) delegate->setCurrentItemForSharing(item);
        const std::string path = item->itemUrl().value_or("");
        // An item without a path opens the viewer with a null URL instead of a file URL made from
        // an empty string.
        showDocumentViewerWithURL(path.empty() ? nullptr : pf::URL::fileURLWithPath(path));
        return true;
    }
    return false;
}

// Asks whether to play now or to queue, and runs the matching action after the tap. Cancel runs
// neither. The device name stays empty in the title if there is no casting service.
void VLItemBaseViewControlleriPhone::showAddToQueueMessageWithPlayAction(std::function<void()> play,
                                                                         std::function<void()> enqueue) {
    std::string device;
    if (auto casting = VLCastingServicesProvider::current()) device = casting->getConnectedDeviceName();
    auto alert = pf::AlertController::alertControllerWithTitle(pf::format("%@ %@", playingText("Cast to"), device),
                                                               playingText("Play now or add to queue?"),
                                                               pf::AlertControllerStyle::Alert);
    // Turns a plain action into an alert handler. The check for an empty function is what allows
    // Cancel to pass none.
    auto run = [](std::function<void()> action) {
        return [action = std::move(action)](const std::shared_ptr<pf::AlertAction>&) {
            if (action) action();
        };
    };
    alert->addAction(pf::AlertAction::actionWithTitle(playingText(kVLActionBarButtonTypePlayButtonTitle),
                                                      pf::AlertActionStyle::Default, run(std::move(play))));
    alert->addAction(pf::AlertAction::actionWithTitle(playingText(kVLActionBarButtonTypeStreamingAddToQueueButtonTitle),
                                                      pf::AlertActionStyle::Default, run(std::move(enqueue))));
    alert->addAction(pf::AlertAction::actionWithTitle(playingText("Cancel"), pf::AlertActionStyle::Cancel, run({})));
    presentViewController(alert, true, nullptr);
}

// Offers the actions for an item that is being downloaded. The handlers own the item but hold the
// screen and the view weakly, so an open sheet does not keep a closed screen alive.
void VLItemBaseViewControlleriPhone::showOptionsForDownloadingItem(const std::shared_ptr<VLBaseItem>& item,
                                                                   const std::optional<pf::IndexPath>& path,
                                                                   const std::shared_ptr<pf::View>& view) {
    (void)path;
    if (!item) return;
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    std::weak_ptr<pf::View> weakView = view;
    auto sheet = pf::AlertController::alertControllerWithTitle(
        pf::format(playingText("Select action for %@"), item->title().value_or("")), "",
        pf::AlertControllerStyle::ActionSheet);
    // Videos and songs are offered "Play", everything else "Open"; both lead to playItem().
    const bool playable =
        std::dynamic_pointer_cast<VLVideoItem>(item) || std::dynamic_pointer_cast<VLMusicSongItem>(item);
    const bool photo = std::dynamic_pointer_cast<VLPhotoItem>(item) != nullptr;
    // Shows nothing if the screen, its action bar or the hint writer is missing; the download
    // action itself goes on regardless.
    auto hint = [weak](const std::string& text) {
        auto screen = weak.lock();
        if (screen && screen->actionBarProxy_ && screen->actionBarProxy_->hintBarWriter())
            screen->actionBarProxy_->hintBarWriter()->showHintBarText(playingText(text), true);
    };
    sheet->addAction(pf::AlertAction::actionWithTitle(playingText(playable ? "Play" : "Open"),
                                                      pf::AlertActionStyle::Default,
                                                      [weak, weakView, item](const std::shared_ptr<pf::AlertAction>&) {
                                                          // The view may be gone by the time of the tap, in
                                                          // which case playItem() receives null for it.
                                                          if (auto screen = weak.lock())
                                                              screen->playItem(item, weakView.lock());
                                                      }));
    sheet->addAction(
        pf::AlertAction::actionWithTitle(playingText("Pause Download"), pf::AlertActionStyle::Default,
                                         [weak, item, photo, hint](const std::shared_ptr<pf::AlertAction>&) {
                                             // If the screen is gone, the download is left
                                             // running.
                                             if (!weak.lock()) return;
                                             hint("Download paused, download again to resume");
                                             if (photo) VLNetManager::sharedInstance()->cancelImageItem(item, true);
                                             // Pausing leaves the item's progress as it is and
                                             // passes true to the cancel calls. "Cancel Download"
                                             // sets the progress to 0 and passes false.
                                             item->setDownloading(false);
                                             VLDataManager::sharedInstance()->cancelItemDownload(item, true);
                                         }));
    sheet->addAction(
        pf::AlertAction::actionWithTitle(playingText("Cancel Download"), pf::AlertActionStyle::Destructive,
                                         [weak, item, photo, hint](const std::shared_ptr<pf::AlertAction>&) {
                                             if (!weak.lock()) return;
                                             hint("Download canceled");
                                             // A photo's transfer is cancelled through the net
                                             // manager as well, in addition to the data manager
                                             // call that every item gets.
                                             if (photo) VLNetManager::sharedInstance()->cancelImageItem(item, false);
                                             item->setProgress(0);
                                             item->setDownloading(false);
                                             VLDataManager::sharedInstance()->cancelItemDownload(item, false);
                                         }));
    sheet->addAction(pf::AlertAction::actionWithTitle(playingText("Dismiss"), pf::AlertActionStyle::Cancel, nullptr));
    presentViewController(sheet, true, nullptr);
}

// ---- The selection

namespace {

/// The selection as it is now: later marking does not change a running request.
std::vector<std::shared_ptr<VLBaseItem>> playingSelectionCopy() {
    return VLDataManager::sharedInstance()->localPlaylists();
}

}  // namespace

// Plays the current selection. It may first end a cast connection, ask about the queue or turn
// down a single song that cannot be played.
void VLItemBaseViewControlleriPhone::onPlay(const pf::ObjectPtr& sender) {
    (void)sender;
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    auto playStep = [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->playSelectedFilesToStreamingDevice();
    };
    // Comes before the casting checks below: local content ends the connection to the device, and
    // a toast tells the user so.
    if (isLocalContent() && playingIsCasting()) {
        if (auto streaming = VLStreamingServicesProvider::required()) {
            streaming->disconnectFromDevice();
            streaming->displayDisconnectedToastNotification();
        }
    }
    // Taken before the question is shown, so "add to queue" sends what was selected at the tap.
    // The play step is given no selection and leaves that to the dispatcher.
    const auto selection = playingSelectionCopy();
    const unsigned long contentType = displayProxy_->contentType();
    if ((contentType == kPlayingVideosContentType || contentType == kPlayingMusicContentType) &&
        playingIsQueueCasting()) {
        showAddToQueueMessageWithPlayAction(playStep, [weak, selection] {
            auto streaming = VLStreamingServicesProvider::required();
            if (!streaming) return;
            streaming->enqueueItems(
                selection,
                [weak] {
                    if (auto s = weak.lock()) s->showNowPlaying(nullptr);
                },
                nullptr);
        });
        return;
    }
    // Only a single song is checked up front, where refusing it leaves nothing else to play. A
    // larger selection goes to the dispatcher unchecked.
    if (isLocalContent() && selection.size() == 1 && std::dynamic_pointer_cast<VLMusicSongItem>(selection.front())) {
        if (!playingSongIsSupported(selection.front())) {
            playDispatcher_->musicPlayerFailedToPlayTheFirstTappedItem(selection.front());
            return;
        }
    }
    playStep();
}

// Hands the selection to the dispatcher and then leaves selection mode: in display environment 2
// by closing this screen, otherwise by putting the action bar back to state 0 and redrawing the
// rows. The result is true in each case.
bool VLItemBaseViewControlleriPhone::playSelectedFilesToStreamingDevice() {
    playDispatcher_->playSelectedItemsForContentType(displayProxy_->contentType(),
                                                     displayProxy_->filteringContentType(),
                                                     fileOperationProxy_->currentFolder(), isLocalContent());
    if (displayEnvironment() == 2) {
        returnToPreviousScreen();
    } else {
        if (actionBarProxy_) actionBarProxy_->layoutForState(0);
        if (tableView_) tableView_->reloadData();
    }
    return true;
}

bool VLItemBaseViewControlleriPhone::enqueueSelectedFilesToStreamingDevice() {
    // Phone files are not queued on the device; they take the same dispatcher call as playing
    // does.
    if (displayProxy_->contentType() == kPlayingPhoneLocalContentType && playingIsCasting()) {
        playDispatcher_->playSelectedItemsForContentType(displayProxy_->contentType(),
                                                         displayProxy_->filteringContentType(),
                                                         fileOperationProxy_->currentFolder(), isLocalContent());
        return true;
    }
    // Without a streaming service nothing is queued, yet the answer is still true, so callers
    // cannot read success from it.
    auto streaming = VLStreamingServicesProvider::required();
    if (!streaming) return true;
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    streaming->enqueueItems(
        playingSelectionCopy(),
        [weak] {
            if (auto s = weak.lock()) s->showNowPlaying(nullptr);
        },
        nullptr);
    return true;
}

void VLItemBaseViewControlleriPhone::showNowPlaying(const pf::ObjectPtr& sender) {
    (void)sender;
    auto casting = VLCastingServicesProvider::current();
    // Only a device without a queue needs its own handling here. With a queue, or without casting,
    // the dispatcher's now playing screen is used.
    if (casting && casting->isConnected() && !casting->hasQueueCapabilities()) {
        // Runs for any media on such a device, also when the content turns out not to be video and
        // the code goes on to the dispatcher below.
        playDispatcher_->clearForCastIfNeeded();
        if (casting->isStreamingMediaVideoContent()) {
            auto remote = playDispatcher_->videoStreamingScreen();
            auto delegate = VLAppDelegateProvider::current();
            auto browse = delegate ? delegate->browseScreen() : nullptr;
            if (remote && browse) {
                remote->setModalPresentationStyle(pf::ModalPresentationStyle::FullScreen);
                browse->presentViewController(remote, true, nullptr);
            }
            // Returns even if the remote or browse screen was missing, so a streamed video does
            // not open the dispatcher's screen instead.
            return;
        }
    }
    playDispatcher_->showNowPlayingAnimated(true);
}

void VLItemBaseViewControlleriPhone::nowPlayingButtonClicked(const pf::ObjectPtr& sender) {
    (void)sender;
    // Goes straight to the dispatcher, without the cast check that showNowPlaying() makes.
    playDispatcher_->showNowPlayingAnimated(true);
}

// False means only that the item is not a video. If the dispatcher has no download screen for it,
// nothing is presented and the answer is still true.
bool VLItemBaseViewControlleriPhone::presentTalmetVideoDownloadController(const std::shared_ptr<VLBaseItem>& item) {
    auto video = std::dynamic_pointer_cast<VLVideoItem>(item);
    if (!video) return false;
    auto download = playDispatcher_->videoDownloadScreen(video, isLocalContent());
    if (!download) return true;
    // The download screen is wrapped in a navigation controller of its own, and the app's current
    // screen presents it rather than this list.
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(download);
    auto delegate = VLAppDelegateProvider::current();
    if (auto presenter = delegate ? delegate->currentViewController() : nullptr)
        presenter->presentViewController(navigation, true, nullptr);
    if (auto view = download->view()) view->layoutSubviews();
    // Keeps handleRefreshAtViewAppear() from fetching the list again when the user returns from
    // the download screen.
    datasourceShouldRefresh_ = false;
    return true;
}

void VLItemBaseViewControlleriPhone::prepareForBackground() {
    // The position is stored first, while the dispatcher still reports the current video and its
    // playback time. Without a video only the music caching is ended.
    if (auto video = playDispatcher_->currentVideoItem())
        VLCacheManager::sharedInstance()->saveProgress(playDispatcher_->currentPlaybackTime(), video.get());
    playDispatcher_->stopMusicCaching();
    playDispatcher_->clearMusicCaching();
}

void VLItemBaseViewControlleriPhone::blockUserInteractionByShowingActivity() {
    // The countdown is added only while there is a current video and the spinner view exists; the
    // base class then does the actual blocking.
    if (playDispatcher_->currentVideoItem() && spinnerActivityView()) spinnerActivityView()->startCountdownTimer();
    VLViewControlleriPhone::blockUserInteractionByShowingActivity();
}

// ---- What the play dispatcher asks

std::vector<std::shared_ptr<VLBaseItem>> VLItemBaseViewControlleriPhone::retrieveDisplayedPictureItems() const {
    return playingItemsOf(getCompatiblePhotos(dataItems()));
}

// Finds the photo's cell and lets it supply the details. The row depends on how many items share
// one, hence rowCellCount(). There is no result if the table is missing, the photo is not listed,
// or its row has no thumbnail cell at the moment.
std::optional<pf::Dictionary> VLItemBaseViewControlleriPhone::infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo,
                                                                               unsigned long index) {
    if (!photo || !tableView_) return std::nullopt;
    auto path = currentIndexPathOfItem(tableView_, photo, dataHelper_.currentDataSource(), rowCellCount());
    if (!path) return std::nullopt;
    auto cell = std::dynamic_pointer_cast<VLThumbnailCell>(tableView_->cellForRowAtIndexPath(*path));
    if (!cell) return std::nullopt;
    return cell->infoForPhotoItem(pf::Value(photo), index);
}

void VLItemBaseViewControlleriPhone::downloadVideoItem(const std::shared_ptr<VLVideoItem>& video) {
    (void)video;
    // The download works on the selected items; the video passed in is not read.
    if (operationPerformer_) operationPerformer_->downloadSelectedItems(nullptr);
}

bool VLItemBaseViewControlleriPhone::isDuringVideoPlayingFlow() const {
    // The handler is checked before the dispatcher is asked about the flow, and a screen without a
    // dispatcher answers false.
    return playDispatcher_ && playDispatcher_->hasVideoPlayHandler() && playDispatcher_->isDuringVideoPlayingFlow();
}

// Prefers the browse screen and falls back to this one. The optional always holds a value, but the
// pointer in it can be null if the cast fails, so callers have to check that as well.
std::optional<pf::ObjectPtr> VLItemBaseViewControlleriPhone::defaultPresentationController() {
    if (auto browse = VLItemListNeighbours::current()->browseScreen())
        return pf::ObjectPtr(std::dynamic_pointer_cast<pf::Object>(browse));
    return pf::ObjectPtr(std::dynamic_pointer_cast<pf::Object>(shared_from_this()));
}

std::shared_ptr<pf::View> VLItemBaseViewControlleriPhone::displayWindow() const {
    auto neighbours = VLItemListNeighbours::current();
    const auto bar = neighbours->browseActionBarProxy();
    // The null check matters: without it, two missing action bars would compare equal and the
    // browse screen's view would be chosen.
    if (bar && bar == actionBarProxy_)
        if (auto browse = neighbours->browseScreen()) return browse->view();
    // Asking for view() could load it, so a screen whose view is not loaded yet answers null. The
    // const_cast is needed because this method is const and view() is not.
    return isViewLoaded() ? const_cast<VLItemBaseViewControlleriPhone*>(this)->view() : nullptr;
}
