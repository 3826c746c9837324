/*
 * Drives one thumbnail tile: it builds the view, binds it to one item at a time and turns item
 * changes, download states and touches into redraws and delegate calls. At the centre is
 * setRepresentedItem, which moves the observation from the old item to the new one, picks an
 * image, looks up the download state and ends in update. Later changes are gathered as bits in
 * pending_ and applied together on the main queue. Image and download-state answers that arrive
 * late hold the helper weakly and are dropped if the tile shows another item by then.
 */
#include "app/phone/VLCellItemHelper.h"

#include <string_view>

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLItemTitles.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLCellBadges.h"
#include "app/core/VLCellConstants.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLThumbnailUtilities.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/ALAssetsLibrary_Additions.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLMainTurnBatch.h"
#include "app/http/UIImageView+WebCache.h"
#include "app/phone/VLCellEnvironment.h"
#include "app/phone/VLDownloadRecordQueries.h"
#include "app/toolkit/CAAnimation_Additions.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"

namespace {

// Seconds a finger must rest before the long press begins; once one is accepted, longPressAction
// ignores others for the lock time below.
constexpr float kTileLongPressDuration = 0.35f;
constexpr double kTileLongPressLock = 1.0;
// In this content type updateProgressView skips the download record lookup and keeps the progress
// state set earlier.
constexpr unsigned long kTileLocalFolderContentType = 8;

// Only an empty or blank text counts: a tile item without a thumbnail URL at all is drawn as having one.
bool tileHasNoThumbnailURL(const VLBaseItem& item) {
    std::optional<std::string> thumb = item.thumbUrl();
    return thumb && isEmptyOrWhitespace(*thumb);
}

// A batch may list its entries as items or as dictionaries with a string under "uniqueIdentifier".
// Anything else gives an empty result, which cannot match in setRepresentedItem because the
// identifier compared there is known to be present.
std::optional<std::string> tileBatchEntryIdentifier(const pf::Value& entry) {
    if (auto item = entry.objectAs<VLBaseItem>()) return item->uniqueIdentifier();
    if (const pf::Dictionary* dictionary = entry.dictionary()) {
        const pf::Value& identifier = (*dictionary)["uniqueIdentifier"];
        if (identifier.isString()) return identifier.stringValue();
    }
    return std::nullopt;
}

// The item's class picks the picture, and photos, music and videos have a second one for a blank
// thumbnail text. Documents and other items share one picture either way. A null result, for a
// class not listed, makes update hide the indicator.
const char* tileIncompatibilityImage(const VLBaseItem& item) {
    const bool noThumb = tileHasNoThumbnailURL(item);
    if (dynamic_cast<const VLPhotoItem*>(&item))
        return noThumb ? kVLThumbnailViewUnsupportedPhotoNoThumbnailImage : kVLThumbnailViewUnsupportedPhotoImage;
    if (dynamic_cast<const VLDocumentItem*>(&item) || dynamic_cast<const VLOtherItem*>(&item))
        return kVLThumbnailViewUnsupportedDocumentImage;
    if (dynamic_cast<const VLMusicSongItem*>(&item))
        return noThumb ? kVLThumbnailViewUnsupportedMusicNoThumbnailImage : kVLThumbnailViewUnsupportedMusicImage;
    if (dynamic_cast<const VLVideoItem*>(&item))
        return noThumb ? kVLThumbnailViewUnsupportedVideoNoThumbnailImage : kVLThumbnailViewUnsupportedVideoImage;
    return nullptr;
}

}  // namespace

// Two steps are needed because createObjects calls shared_from_this, which works only once a
// shared_ptr owns the object; the constructor is too early for it.
std::shared_ptr<VLCellItemHelper> VLCellItemHelper::create() {
    auto helper = std::make_shared<VLCellItemHelper>();
    helper->createObjects();
    return helper;
}

void VLCellItemHelper::createObjects() {
    auto me = shared_from_this();
    // The helper owns the recognizers and they hold the closures below, so a strong pointer in a
    // closure would form a cycle and the destructor would never run.
    std::weak_ptr<VLCellItemHelper> weak = me;
    itemView_ = VLCellItemView::create();
    if (itemView_->progressView) itemView_->progressView->setDelegate(me);
    if (itemView_->marrowindProgressView) {
        itemView_->marrowindProgressView->setDelegate(me);
        // The overlay takes its own taps: one on the waiting sign asks to cancel.
    }
    tap_ = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
        if (auto helper = weak.lock()) helper->itemTapped(recognizer);
    });
    // Touches still reach the tile's subviews, so its buttons keep working; itemTapped in turn
    // ignores taps that land on a button.
    tap_->setCancelsTouchesInView(false);
    itemView_->addGestureRecognizer(tap_);
    longPress_ = pf::LongPressGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
        if (auto helper = weak.lock()) helper->longPressAction(recognizer);
    });
    longPress_->setMinimumPressDuration(kTileLongPressDuration);
    longPress_->setDelegate(me);
    itemView_->addGestureRecognizer(longPress_);
    // The handler only hops to the main queue, because sendingFileToThirdPartyApp changes views. A
    // tile released between the post and the block is skipped.
    pf::NotificationCenter::defaultCenter()->addObserver(
        me, pf::NotificationCenter::Handler([weak](const pf::Notification& notification) {
            pf::DispatchQueue::main().async([weak, notification] {
                if (auto helper = weak.lock()) helper->sendingFileToThirdPartyApp(notification);
            });
        }),
        VLTransferFileBetweenAppsNotification);
}

VLCellItemHelper::~VLCellItemHelper() {
    // The key list is computed afresh from the item, so it has to come out the same as when
    // setRepresentedItem added the observers. The raw pointer is used because shared_from_this no
    // longer works during destruction.
    if (item_)
        for (const std::string& key : observerKeysForItem(item_.get())) kvoProxyRemoveObserver(item_, this, key);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// ---- Setting an item

void VLCellItemHelper::setRepresentedItem(const std::shared_ptr<VLBaseItem>& item) {
    // The order of steps matters: observers move first, then come image and title, then download
    // state and batch operations, and update last. A null item empties the title but leaves the
    // image alone, which is why restoreToDefaults clears the image itself.
    VLCellItemView& view = *itemView_;
    auto setTitle = [&] {
        if (view.titleLabel)
            view.titleLabel->setText(item ? titleForItemAndContentType(item, contentType_, true).value_or("")
                                          : std::string());
    };
    // Setting the same item again only refreshes the title, which also depends on contentType_.
    // Observers are not added twice and no image or state is requested again. Null on an empty
    // tile ends here too.
    if (item == item_) {
        setTitle();
        return;
    }
    // This has to happen before item_ changes, because both the key list and the removal need the
    // old item.
    if (item_)
        for (const std::string& key : observerKeysForItem(item_.get())) kvoProxyRemoveObserver(item_, this, key);
    item_ = item;
    if (item_) {
        auto me = std::static_pointer_cast<pf::KeyValueObserver>(shared_from_this());
        for (const std::string& key : observerKeysForItem(item_.get())) kvoProxyAddObserver(item_, me, key, 0, nullptr);
    }
    view.hideActivityOverlay();

    if (item_) applyImage();
    setTitle();
    if (view.marrowindProgressView) view.marrowindProgressView->setRepresentedItem(item_);

    auto environment = VLCellEnvironment::current();
    const bool agent = environment->hasSelectedAgent();
    // With an agent selected, a remote item of content type 1 gets progress type 2. The same item
    // without an agent, a local item or no item gets type 3 and style 0.
    const bool wan = agent && item_ && item_->contentType() == 1 && !item_->isLocalContentItem();
    view.downloadTypeWAN = wan;
    if (const auto& progress = view.progressView) {
        const long type = wan ? 2 : 3;
        if (progress->tableViewCellType() != type) progress->configureForType(type, false);
        if (!wan) progress->changeDownloadProgressWithStyle(0);
    }

    if (item_) {
        // With an agent, a remote item's state comes from the download records through a callback.
        // Otherwise downloading() alone decides whether the progress view shows.
        if (agent && !item_->isLocalContentItem()) {
            std::weak_ptr<VLCellItemHelper> weak = shared_from_this();
            std::weak_ptr<VLBaseItem> asked = item_;
            VLDownloadRecordQueries::current()->retrieveDownloadingState(
                item_, localContentFolder_, [weak, asked](long state, double) {
                    auto helper = weak.lock();
                    // The tile may show another item by the time the state arrives.
                    if (helper && helper->item_ && helper->item_ == asked.lock()) helper->applyDownloadState(state);
                });
        } else if (view.progressView) {
            view.progressView->setHidden(!item_->downloading());
        }
        if (environment->isFileControlOperationSupported()) {
            // The item may enter the tile after an operation on it has begun, so the batches are
            // searched for its identifier. A batch without a progress ID marks the item as waiting
            // instead of giving its operation type. The search does not stop at a match, so with
            // two matching batches the later one wins.
            std::optional<std::string> own = item_->uniqueIdentifier();
            for (const auto& batch : VLDataManager::sharedInstance()->batchOperations()) {
                if (!batch || !own) continue;
                for (const pf::Value& entry : batch->items()) {
                    if (tileBatchEntryIdentifier(entry) != own) continue;
                    item_->setCurrentExecutingFileOperation(batch->progressID().hasValue()
                                                                ? batch->operationType()
                                                                : VLMarrowindOverlayView::kVLOverlayTypeWaiting);
                    if (view.marrowindProgressView) view.marrowindProgressView->setRepresentedItem(item_);
                }
            }
        }
    }
    // Comes after the batch search because setFileOperationOverlay, reached from update, reads the
    // operation stored there.
    update();
}

// Needs item_ to be set; the caller checks it. A library asset shows its thumbnail or has one
// fetched, a local item shows its thumbnail or the default, and a remote item loads from its
// thumbnail URL with the default as placeholder. If a remote item has no thumbnail text, the URL
// passed on is null.
void VLCellItemHelper::applyImage() {
    const auto& imageView = itemView_->placeholderImageView;
    if (!imageView) return;
    VLBaseItem& item = *item_;
    const std::string path = item.url().value_or("");
    const long contentType = static_cast<long>(item.contentType());
    if (item.isLibraryAsset()) {
        if (item.thumbImage()) {
            setImageWithItemAtFilePath(imageView, path, item.thumbImage(), contentType);
            return;
        }
        // A default picture goes up before the fetch, so a reused tile does not keep the previous
        // item's image while it waits, or for good if the fetch fails or gives no thumbnail.
        setImageWithItemAtFilePath(imageView, path, defaultThumbnailImageForContentType(item.contentType(), false),
                                   contentType);
        pf::URLPtr url = pf::URL::URLWithString(path);
        if (!url) {
            setImageWithItemAtFilePath(imageView, path, defaultThumbnailImageForItem(item, false), contentType);
            return;
        }
        std::weak_ptr<VLCellItemHelper> weak = shared_from_this();
        std::weak_ptr<VLBaseItem> asked = item_;
        fetchAssetWithURL(
            pf::AssetsLibrary::create(), url, item.idx(),
            [weak, asked](const pf::AssetPtr& asset) {
                pf::ImagePtr image = asset ? asset->aspectRatioThumbnail() : nullptr;
                if (!image) return;
                // The thumbnail is made before this hop; item_ and the view are touched only after
                // it, on the main queue.
                pf::DispatchQueue::main().async([weak, asked, image] {
                    auto helper = weak.lock();
                    // Only for the item it was asked for: a reused tile shows another by now.
                    if (!helper || !helper->item_ || helper->item_ != asked.lock()) return;
                    setImageWithItemAtFilePath(helper->itemView_->placeholderImageView,
                                               helper->item_->url().value_or(""), image,
                                               static_cast<long>(helper->item_->contentType()));
                });
            },
            [](const pf::ErrorPtr& error) {
                VLFileLog(1, 1, "Can't get image - %@", error ? error->localizedDescription() : std::string());
            });
    } else if (item.isLocalContentItem()) {
        setImageWithItemAtFilePath(imageView, path,
                                   item.thumbImage() ? item.thumbImage() : defaultThumbnailImageForItem(item, false),
                                   contentType);
    } else {
        std::optional<std::string> thumb = item.thumbUrl();
        setImageWithURL(imageView, thumb ? quillonAbsoluteURLForRelativePath(*thumb) : nullptr,
                        defaultThumbnailImageForItem(item, false), 0);
    }
}

// Turns a download state into the look of the progress view. States 0 and 4 leave it hidden, and
// an unlisted value changes nothing in the switch.
void VLCellItemHelper::applyDownloadState(long state) {
    const auto& progress = itemView_->progressView;
    if (!progress) return;
    switch (state) {
        case 0:
            progress->setHidden(true);
            break;
        case 1:
            progress->setHidden(false);
            progress->setWaitingState();
            break;
        case 2:
            progress->setHidden(false);
            progress->setPausedState();
            progress->setProgress(0);
            break;
        case 3:
            progress->setHidden(false);
            progress->setDownloadingState();
            break;
        case 4:
            progress->setDownloadFinishedState();
            progress->setHidden(true);
            break;
        default:
            break;
    }
    // For a view left showing, updateProgressView has the last word. State 1, for example, unhides
    // the view and sets the waiting look, but the view hides again if downloading() is false, and
    // for a video the download record may choose another look.
    if (!progress->isHidden()) updateProgressView();
}

// ---- Redraws

void VLCellItemHelper::update() {
    // A call from another thread returns before anything is drawn. The queued block reads item_
    // when it runs, so it draws whatever the tile shows by then.
    if (!pf::Thread::isMainThread()) {
        std::weak_ptr<VLCellItemHelper> weak = shared_from_this();
        pf::DispatchQueue::main().async([weak] {
            if (auto helper = weak.lock()) helper->update();
        });
        return;
    }
    VLCellItemView& view = *itemView_;
    view.showMark(item_ && item_->selected());
    updateCloudStorageImageBadge();
    view.showGroupIndicator(item_ && isGroupItem(item_.get()));
    setFileOperationOverlay();
    if (const auto& indicator = view.incompatibilityIndicatorView) {
        // An incompatible item of a class without a picture is treated like a compatible one: the
        // name stays null and the indicator is hidden.
        const char* name = item_ && itemIsIncompatible(item_.get()) ? tileIncompatibilityImage(*item_) : nullptr;
        if (name) indicator->setImage(pf::Image::imageNamed(name));
        indicator->setHidden(name == nullptr);
    }
    if (auto video = std::dynamic_pointer_cast<VLVideoItem>(item_);
        video && video->videoGenre() == "Home Videos" && tileHasNoThumbnailURL(*video) && view.placeholderImageView) {
        // The running load is cancelled first, or its image could arrive later and replace the
        // home video picture.
        cancelCurrentImageLoad(*view.placeholderImageView);
        view.placeholderImageView->setImage(nullptr);
        view.placeholderImageView->setImage(pf::Image::imageNamed(kVLThumbnailHomeVideoDefaultImage));
    }
}

void VLCellItemHelper::updateCloudStorageImageBadge() {
    const auto& badge = itemView_->cloudStorageBadgeImageView;
    if (!badge) return;
    const bool show = shouldShowCloudBadgeForItem(item_.get());
    badge->setHidden(!show);
    if (show) badge->setImage(cloudBadgeImageForItem(item_.get()));
}

void VLCellItemHelper::setFileOperationOverlay() {
    const auto& overlay = itemView_->marrowindProgressView;
    if (!overlay) return;
    // A running operation takes precedence over syncing. Operation 5 while syncing shows the icon
    // for 5, operation 0 while syncing shows the cloud sync icon, and operation 0 without syncing
    // hides the overlay.
    const long operation = item_ ? item_->currentExecutingFileOperation() : 0;
    const bool syncing = shouldShowSyncOverlayforItem(item_.get());
    overlay->setListStyleOverlay(false);
    overlay->setHidden(operation == 0 && !syncing);
    overlay->setOperationIconForOverlayType(operation != 0 ? operation
                                            : syncing      ? VLMarrowindOverlayView::kVLOverlayTypeCloudSync
                                                           : VLMarrowindOverlayView::kVLOverlayTypeNone);
}

void VLCellItemHelper::updateProgressView() {
    const auto& progress = itemView_->progressView;
    if (!progress || !item_) return;
    progress->setHidden(!item_->downloading());
    itemView_->updateProgressDisplay();
    // For a video with an agent selected, the download record sets the look: status 1 or 2 appears
    // paused and another status waiting. Without a record, a complete item appears finished and an
    // incomplete one clear. Other items keep the state they had.
    if (VLCellEnvironment::current()->hasSelectedAgent() && std::dynamic_pointer_cast<VLVideoItem>(item_) &&
        contentType_ != kTileLocalFolderContentType) {
        std::optional<VLVorrelVideoDownloadRecord> record =
            VLDownloadRecordQueries::current()->checkIfItemIsBeingDownloaded(item_, localContentFolder_);
        if (record) {
            if (record->downloadStatus == 1 || record->downloadStatus == 2)
                progress->setPausedState();
            else
                progress->setWaitingState();
        } else if (item_->isCompletelyDownloaded()) {
            progress->setDownloadFinishedState();
        } else {
            progress->setClearState();
        }
    }
    progress->setNeedsLayout();
    itemView_->setNeedsLayout();
    progress->setNeedsDisplay();
}

void VLCellItemHelper::setProgres() {
    const auto& progress = itemView_->progressView;
    // Zero or less is ignored, so a reset to 0, as in cancelButtonPressed, does not switch the
    // view to downloading, while 0.4 is drawn. Whether the view is visible is left to
    // updateProgressView.
    if (!progress || !item_ || !(item_->progress() > 0)) return;
    progress->setProgress(item_->progress());
    progress->setDownloadingState();
    itemView_->setNeedsLayout();
}

void VLCellItemHelper::setImage(const pf::ImagePtr& image) {
    if (itemView_->placeholderImageView) itemView_->placeholderImageView->setImage(image);
}

void VLCellItemHelper::layoutSubviews() {
    itemView_->layoutSubviews();
}

void VLCellItemHelper::showMark(bool show) {
    itemView_->showMark(show);
}

void VLCellItemHelper::show(bool show) {
    itemView_->setHidden(!show);
    // Hiding also lets go of the item and its observers. Showing again only unhides the emptied
    // tile, so the caller has to set an item.
    if (!show) restoreToDefaults();
}

void VLCellItemHelper::restoreToDefaults() {
    VLCellItemView& view = *itemView_;
    if (view.placeholderImageView) {
        // Cancelling before clearing keeps a late image from filling the emptied tile.
        cancelCurrentImageLoad(*view.placeholderImageView);
        view.placeholderImageView->setImage(nullptr);
    }
    if (view.titleLabel) view.titleLabel->setText({});
    if (view.checkMark) view.checkMark->setHidden(true);
    if (view.cloudStorageBadgeImageView) view.cloudStorageBadgeImageView->setHidden(true);
    if (view.progressView) view.progressView->setHidden(true);
    if (view.marrowindProgressView) {
        view.marrowindProgressView->setHidden(true);
        view.marrowindProgressView->setRepresentedItem(nullptr);
    }
    // This drops the item and its observers. The views above are reset by hand because the call
    // returns early when the tile already has no item.
    setRepresentedItem(nullptr);
}

void VLCellItemHelper::sendingFileToThirdPartyApp(const pf::Notification& notification) {
    // The flag may be a boolean or a number: true and 1 end the transfer, while 0 or another kind
    // of value counts as still running. Each helper built by create listens, so the item's own
    // flags decide which tile shows the overlay.
    const pf::Value& ended = notification.userInfo()[kVLTransferEndedKey];
    if (ended.isBool() ? ended.boolValue() : ended.isNumber() && ended.doubleValue() != 0)
        itemView_->hideActivityOverlay();
    else if (item_ && item_->isCompletelyDownloaded() && item_->isExportingToThirdPartyApp())
        itemView_->showActivityOverlayWithTitle(VLLocalizedString("Exporting file..."));
    if (itemView_->progressView) itemView_->progressView->setNeedsDisplay();
    itemView_->setNeedsLayout();
}

// ---- Observation

void VLCellItemHelper::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary&,
                                              void*) {
    // Lengths first: this runs for every change of every visible item.
    const std::string_view key = keyPath;
    // A key not listed below keeps this value and leads to a full update instead of a partial
    // redraw.
    unsigned change = kTileOther;
    if (key == "selected")
        change = kTileSelected;
    else if (key == "progress")
        change = kTileProgress;
    else if (key == "downloading")
        change = kTileDownloading;
    else if (key == "thumbImage")
        change = kTileThumbnail;
    else if (key == "currentExecutingFileOperation")
        change = kTileOperation;
    // As the rows: values first, then the bits, which queue one update.
    pendingSource_.store(object, std::memory_order_relaxed);
    // Only the change that finds pending_ at 0 queues a block. If "selected" arrives first it
    // queues one; "progress" then finds a bit set, adds its own and returns, and the one block
    // handles both. Until applyPendingChanges zeroes the bits, no further block is queued.
    if (pending_.fetch_or(change, std::memory_order_acq_rel) != 0) return;
    // One main-queue block per turn for every row and tile with changes, in the order they came.
    std::weak_ptr<VLCellItemHelper> weak = shared_from_this();
    VLMainTurnBatch::shared().add([weak] {
        if (auto helper = weak.lock()) helper->applyPendingChanges();
    });
}

bool VLCellItemHelper::hasPendingUpdate() const {
    // True from the first recorded change until applyPendingChanges takes the bits.
    return pending_.load(std::memory_order_acquire) != 0;
}

void VLCellItemHelper::applyPendingChanges() {
    // The bits are taken and zeroed in one step before any drawing, so a change that arrives
    // during the redraw queues a new block instead of being lost. The acquire order also makes the
    // source stored ahead of those bits visible here.
    const unsigned changes = pending_.exchange(0u, std::memory_order_acq_rel);
    const void* source = pendingSource_.load(std::memory_order_relaxed);
    // Compared here, on the main thread: only changes of the item shown count.
    if (!item_ || source != static_cast<const void*>(static_cast<pf::Observable*>(item_.get()))) return;
    if (changes & kTileSelected) itemView_->showMark(item_->selected());
    // Progress goes before downloading because updateProgressView may hide the view or replace the
    // downloading state that setProgres sets.
    if (changes & kTileProgress) setProgres();
    if (changes & kTileDownloading) updateProgressView();
    if (changes & kTileThumbnail) {
        // An item whose thumbnail has been taken away falls back to its default picture.
        pf::ImagePtr image = item_->thumbImage() ? item_->thumbImage() : defaultThumbnailImageForItem(*item_, false);
        if (image) setImage(image);
    }
    if (changes & kTileOperation) setFileOperationOverlay();
    if (changes & kTileOther) update();
}

// ---- Gestures

void VLCellItemHelper::itemTapped(pf::GestureRecognizer& recognizer) {
    auto view = recognizer.view();
    if (view) {
        // A tap that lands on a button belongs to that button and is not reported as a tap on the
        // tile as well.
        auto hit = view->hitTest(recognizer.locationInView(view.get()), nullptr);
        if (std::dynamic_pointer_cast<pf::Button>(hit)) return;
    }
    const auto state = recognizer.state();
    if ((state == pf::GestureRecognizer::State::Ended || state == pf::GestureRecognizer::State::Cancelled) &&
        itemView_->borderLayer) {
        itemView_->borderLayer->removeAllAnimations();
        itemView_->borderLayer->addAnimation(flickrAnimation(), kVLAnimationFlickrKey);
    }
    reportTapped();
}

void VLCellItemHelper::reportTapped() {
    // The item is passed as it stands, so an empty tile reports null. Without a delegate the tap
    // is dropped.
    if (auto d = cellItemDelegate()) d->cellItemViewItemTapped(itemView_, item_);
}

void VLCellItemHelper::longPressAction(pf::GestureRecognizer& recognizer) {
    // One press passes through several states, and only its beginning counts, so the delegate
    // hears of it once.
    if (recognizer.state() != pf::GestureRecognizer::State::Began ||
        !VLCellEnvironment::current()->applicationIsActive() || longpressLocked_)
        return;
    longpressLocked_ = true;
    if (itemView_->borderLayer) itemView_->borderLayer->removeAllAnimations();
    if (auto d = cellItemDelegate()) d->cellItemViewRemoteItemLongPressed(itemView_, item_);
    std::weak_ptr<VLCellItemHelper> weak = shared_from_this();
    // A press accepted at 10.0 seconds blocks others until 11.0. The lock is taken even when no
    // delegate is there to receive the press.
    pf::RunLoop::main().after(kTileLongPressLock, this, [weak] {
        if (auto helper = weak.lock()) helper->longpressLocked_ = false;
    });
}

// ---- Progress view and overlay

void VLCellItemHelper::cancelButtonPressed(VLProgressView&) {
    if (!item_) return;
    // The local copy keeps the item alive and the same for all the calls below, even if one of
    // them makes the tile change its item.
    auto item = item_;
    // A photo is cancelled through the record queries and then, like other items, through the data
    // manager.
    if (std::dynamic_pointer_cast<VLPhotoItem>(item)) VLDownloadRecordQueries::current()->cancelImageItem(item, false);
    item->setProgress(0);
    item->setDownloading(false);
    VLDataManager::sharedInstance()->cancelItemDownload(item, false);
    setFileOperationOverlay();
}

// This button and the two below act like a tap on the tile; the receiver is not told which one was
// pressed.
void VLCellItemHelper::talmetDownloadButtonPressed(VLProgressView&) {
    reportTapped();
}
void VLCellItemHelper::talmetPlayButtonPressed(VLProgressView&) {
    reportTapped();
}
void VLCellItemHelper::talmetWaitingButtonPressed(VLProgressView&) {
    reportTapped();
}

bool VLCellItemHelper::cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) {
    // Without a delegate the answer is false, the same as the default in VLCellItemDelegate.
    if (auto d = cellItemDelegate()) return d->cancelFileOperation(item);
    return false;
}
