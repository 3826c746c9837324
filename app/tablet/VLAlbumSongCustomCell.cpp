/*
 * Draws one song as a list row and keeps the row in step with it. Creation loads the row through a
 * registered nib builder and attaches the long press. Setting a song moves the key observations
 * from the old song to the new one and fills the views. Later changes arrive as key notifications,
 * hop to the main run loop and are applied by small update methods that read the song afresh.
 * Presses go the other way, to the network manager and the weakly held delegate. The represented
 * song is the shared state, and the update methods must cope with it being null.
 */
#include "app/tablet/VLAlbumSongCustomCell.h"

#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLCellBadges.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLCellEnvironment.h"
#include "app/phone/VLCellItemDelegate.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLMarrowindOverlayView.h"
#include "app/toolkit/VLMusicProgressView.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Nib.h"

namespace {

// The same table drives adding and removing observers, so the two stay paired; a key added here
// also needs its branch in observeValueForKeyPath.
constexpr const char* kSongRowKeyPaths[] = {"progress",   "selected",        "downloading",
                                            "thumbImage", "dropboxSyncStat", "currentExecutingFileOperation"};
constexpr long kSongRowDownloadInProgressStyle = 0;

/// The identifier of a batch entry: an item's, or a dictionary's "uniqueIdentifier".
std::optional<std::string> songRowBatchEntryIdentifier(const pf::Value& entry) {
    // A batch may hold items or plain dictionaries. A dictionary whose identifier is not a string
    // gives nullopt, like an entry of neither kind.
    if (auto item = entry.objectAs<VLBaseItem>()) return item->uniqueIdentifier();
    if (const pf::Dictionary* d = entry.dictionary()) {
        const pf::Value& identifier = (*d)["uniqueIdentifier"];
        if (identifier.isString()) return identifier.stringValue();
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<VLAlbumSongCustomCell> VLAlbumSongCustomCell::create(pf::TableViewCellStyle style,
                                                                     const std::string& reuseIdentifier) {
    auto cell = std::make_shared<VLAlbumSongCustomCell>(style, reuseIdentifier);
    // The builder is registered under the nib name the first time a row is created; it captures
    // nothing, so later rows can share it. It fills the owner it is given and hands that same
    // object back, so the row loaded below is normally the cell made above.
    if (!pf::Nib::exists(kNibName)) {
        pf::Nib::registerNib(kNibName, {768, 50}, [](const pf::ObjectPtr& owner) -> std::vector<pf::ObjectPtr> {
            auto row = std::dynamic_pointer_cast<VLAlbumSongCustomCell>(owner);
            if (!row) return {};
            row->buildViews();
            return {row};
        });
    }
    auto objects = pf::Nib::loadNibNamed(kNibName, cell);
    auto loaded = objects.empty() ? nullptr : std::dynamic_pointer_cast<VLAlbumSongCustomCell>(objects.back());
    // This fallback row has not been through buildViews, so its outlets are null. The null tests
    // before outlets in the other methods let such a row work without views.
    if (!loaded) loaded = std::make_shared<VLAlbumSongCustomCell>(style, reuseIdentifier);
    // Done here and not in the constructor, because the recogniser's block and delegate need a
    // shared owner, which does not exist until construction is over.
    loaded->addLongPressGestureRecognizerToView(loaded);
    loaded->row_ = 0;
    return loaded;
}

void VLAlbumSongCustomCell::buildViews() {
    setFrame({0, 0, 768, 50});
    titleLabel_ = pf::Label::create(pf::Rect{40, 5, 560, 40});
    rightLabel_ = pf::Label::create(pf::Rect{610, 5, 80, 40});
    // The selection mark and the now-playing mark share the rectangle {8, 13, 24, 24}. The
    // now-playing view is added later, so it lies on top when both are shown.
    selectionImageView_ = std::make_shared<pf::ImageView>(pf::Rect{8, 13, 24, 24});
    selectionImageView_->setImage(pf::Image::imageNamed("ico_selected"));
    compatibilityIndicatorView_ = std::make_shared<pf::ImageView>(pf::Rect{700, 13, 24, 24});
    compatibilityIndicatorView_->setImage(pf::Image::imageNamed("ico_unsupported"));
    dropboxBadgeImageView_ = std::make_shared<pf::ImageView>(pf::Rect{730, 13, 24, 24});
    dropboxBadgeImageView_->setImage(pf::Image::imageNamed("ico_dropbox_badge"));
    songPlayedIndicator_ = std::make_shared<pf::ImageView>(pf::Rect{8, 13, 24, 24});
    songPlayedIndicator_->setImage(pf::Image::imageNamed("ico_playing"));
    progressView_ = VLMusicProgressView::create({40, 38, 560, 10});
    marrowindProgressView_ = VLMarrowindOverlayView::initWithFrame({0, 0, 768, 50});
    // Subviews stack in the order they are added. The overlay covers the whole 768 by 50 row and
    // must stay last to lie above the labels and marks.
    for (const auto& v : std::vector<std::shared_ptr<pf::View>>{
             titleLabel_, rightLabel_, selectionImageView_, compatibilityIndicatorView_, dropboxBadgeImageView_,
             songPlayedIndicator_, progressView_, marrowindProgressView_}) {
        addSubview(v);
    }
    selectionImageView_->setHidden(true);
    songPlayedIndicator_->setHidden(true);
    progressView_->setHidden(true);
    marrowindProgressView_->setHidden(true);
}

VLAlbumSongCustomCell::~VLAlbumSongCustomCell() {
    // The long-press unlock is scheduled with this row as its target, so requests still pending
    // are dropped before the row goes.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    // The song can outlive the row, so its registrations must end here.
    if (representedItem_) observe(representedItem_, false);
}

void VLAlbumSongCustomCell::observe(const std::shared_ptr<VLMusicSongItem>& song, bool on) {
    for (const char* key : kSongRowKeyPaths) {
        if (on) {
            kvoProxyAddObserver(song, self<VLAlbumSongCustomCell>(), key, 0, nullptr);
        } else {
            // Removal takes the plain pointer because the destructor also comes through here, when
            // no shared owner can be obtained any more.
            kvoProxyRemoveObserver(song, this, key);
        }
    }
}

std::string VLAlbumSongCustomCell::titleText() const {
    if (!representedItem_) return "";
    const std::string title = representedItem_->title().value_or("");
    // A title made only of spaces counts as missing, so the row shows the file name instead of a
    // blank line.
    if (isEmptyOrWhitespace(title)) return representedItem_->fileName().value_or("");
    return title;
}

std::string VLAlbumSongCustomCell::rightText() const {
    if (!representedItem_) return "";
    return displayFileDuration(representedItem_->duration(), 2);
}

void VLAlbumSongCustomCell::setRepresentedItem(const std::shared_ptr<pf::Object>& object) {
    auto song = std::dynamic_pointer_cast<VLMusicSongItem>(object);
    // Setting the song already shown skips the refill. Nil passes even when the row is empty, so
    // it still resets the views. An object that is not a song empties a filled row but leaves an
    // empty one alone.
    if (song != representedItem_ || (!song && !object)) {
        // The old song is released from observation before the member is replaced; afterwards
        // nothing here would know which song to unregister from.
        if (representedItem_) observe(representedItem_, false);
        representedItem_ = song;
        if (song) observe(song, true);
        // Both marks are hidden before the song is looked at, so an emptied or reused row does not
        // keep the marks of the former song.
        if (compatibilityIndicatorView_) compatibilityIndicatorView_->setHidden(true);
        if (dropboxBadgeImageView_) dropboxBadgeImageView_->setHidden(true);
        if (progressView_) {
            progressView_->setDelegate(self<VLAlbumSongCustomCell>());
            progressView_->changeDownloadProgressWithStyle(kSongRowDownloadInProgressStyle);
        }
        updateDropboxSyncProgressView();
        if (song) {
            if (progressView_) {
                progressView_->setHidden(!song->downloading());
                progressView_->setProgress(song->progress());
            }
            // The URL is lower-cased because the pattern lists lower-case extensions: "Track.MP3"
            // becomes "track.mp3" and matches, while "track.flac" does not, so it gets the mark
            // and the red title.
            const bool supported =
                pf::evaluateMatches(pf::lowercaseString(song->itemUrl().value_or("")), kSupportedSongPattern);
            if (compatibilityIndicatorView_) compatibilityIndicatorView_->setHidden(supported);
            if (titleLabel_) {
                titleLabel_->setTextColor(supported ? pf::Color::blackColor() : unsupportedMediaHalvornRedColor());
            }
            const long sync = song->dropboxSyncStat();
            if (dropboxBadgeImageView_) dropboxBadgeImageView_->setHidden(!(sync == 1 || sync == 3));
        }
        if (titleLabel_) titleLabel_->setText(titleText());
        if (rightLabel_) rightLabel_->setText(rightText());
        // Runs before updateProgressView below, so the overlay is drawn with the operation found
        // here and need not wait for the notification.
        if (song && VLCellEnvironment::current()->isFileControlOperationSupported()) matchFileOperations();
        if (marrowindProgressView_) marrowindProgressView_->setRepresentedItem(song);
        updateUtilityView();
        updateProgressView();
    }
    // Outside the test on purpose: the playing item can change while the row keeps its song, and
    // no observed key reports that. Setting the same song again refreshes the mark.
    updatePlayedIndicator();
}

void VLAlbumSongCustomCell::matchFileOperations() {
    const auto own = representedItem_->uniqueIdentifier();
    // Two empty optionals compare equal, so without this return a song lacking an identifier would
    // match entries lacking one.
    if (!own) return;
    for (const auto& batch : VLDataManager::sharedInstance()->batchOperations()) {
        if (!batch) continue;
        for (const pf::Value& entry : batch->items()) {
            // The scan does not stop at a match: a song found in several batches takes its state
            // from the last one. A match in a batch that has not started gives the waiting type;
            // no match leaves the song's operation as it was.
            if (songRowBatchEntryIdentifier(entry) != own) continue;
            representedItem_->setCurrentExecutingFileOperation(
                batch->isInProgress() ? batch->operationType() : VLMarrowindOverlayView::kVLOverlayTypeWaiting);
        }
    }
}

void VLAlbumSongCustomCell::updatePlayedIndicator() {
    if (!songPlayedIndicator_) return;
    bool playing = false;
    if (representedItem_) {
        auto app = VLAppDelegateProvider::current();
        const auto& media = app ? app->mediaItem() : std::optional<pf::Dictionary>{};
        if (media) {
            const pf::Value& id = (*media)["id"];
            const auto entity = representedItem_->entityID();
            // All three must hold: the song has an entity ID, the playing item's "id" is a string,
            // and the two are equal. With nothing playing the mark is hidden.
            playing = entity && id.isString() && id.stringValue() == *entity;
        }
    }
    songPlayedIndicator_->setHidden(!playing);
}

void VLAlbumSongCustomCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    // The visible parts are the row's own views.
    if (auto content = contentView()) content->setHidden(true);
}

void VLAlbumSongCustomCell::addLongPressGestureRecognizerToView(const std::shared_ptr<pf::View>& view) {
    if (!view) return;
    if (!longPress_) {
        // The cell owns the recogniser and the recogniser owns this block, so a strong pointer
        // here would keep both alive for good.
        std::weak_ptr<VLAlbumSongCustomCell> weak = self<VLAlbumSongCustomCell>();
        longPress_ = pf::LongPressGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
            if (auto cell = weak.lock()) cell->longPressAction(recognizer);
        });
        longPress_->setMinimumPressDuration(kLongPressDuration);
        longPress_->setDelegate(self<VLAlbumSongCustomCell>());
    }
    // A reused row is configured again and again: it keeps its one recogniser.
    for (const auto& recognizer : view->gestureRecognizers()) {
        if (recognizer == longPress_) return;
    }
    view->addGestureRecognizer(longPress_);
}

void VLAlbumSongCustomCell::longPressAction(pf::GestureRecognizer& recognizer) {
    // A held press passes through several states; acting on Began alone gives one call per press,
    // and the lock swallows a second press begun within the next second.
    if (recognizer.state() != pf::GestureRecognizer::State::Began || longpressLocked_) return;
    longpressLocked_ = true;
    // The lock is taken in editing mode too; only the call to the delegate is left out.
    if (!editingMode_) {
        if (auto handler = delegate())
            handler->longPressInViewRemoteItemPressed(self<VLAlbumSongCustomCell>(), representedItem_);
    }
    std::weak_ptr<VLAlbumSongCustomCell> weak = self<VLAlbumSongCustomCell>();
    pf::RunLoop::main().after(kLongPressLockSeconds, this, [weak] {
        if (auto cell = weak.lock()) cell->longpressLocked_ = false;
    });
}

void VLAlbumSongCustomCell::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object,
                                                   const pf::Dictionary&, void*) {
    if (keyPath == "thumbImage") return;  // the row shows no artwork
    // Nothing of the song is read on the changing thread: the row looks on the
    // main one, without waiting, and only while the song is still the one it shows.
    std::weak_ptr<VLAlbumSongCustomCell> weak = self<VLAlbumSongCustomCell>();
    // Kept as a bare address for comparison and never dereferenced, so it does no harm if the song
    // is gone when the block runs.
    const void* changed = object;
    pf::RunLoop::main().perform([weak, changed, keyPath] {
        auto cell = weak.lock();
        // The row may have been given another song between the change and this block; a late
        // notice from the old song is then dropped. The cast makes both sides the address of the
        // Observable base, which can differ from the address of the song itself.
        if (!cell || !cell->representedItem_ ||
            changed != static_cast<const pf::Observable*>(cell->representedItem_.get())) {
            return;
        }
        if (keyPath == "currentExecutingFileOperation" || keyPath == "dropboxSyncStat") {
            cell->updateDropboxSyncProgressView();
        } else if (keyPath == "downloading") {
            cell->updateProgressView();
        } else if (keyPath == "selected") {
            cell->updateUtilityView();
        } else if (keyPath == "progress" && cell->progressView_) {
            cell->progressView_->setProgress(cell->representedItem_->progress());
        }
    });
}

void VLAlbumSongCustomCell::cancelButtonPressed(VLProgressView&) {
    // A strong copy, because the delegate may give the row another song while it handles the
    // event.
    auto song = representedItem_;
    if (!song) return;
    VLNetManager::sharedInstance()->cancelItem(pf::ObjectPtr(song), false);
    // The song is reset before the delegate hears of the cancellation, so the handler sees
    // progress 0 and no download. These setters also reach the row through its observed keys,
    // which hides the progress bar.
    song->setProgress(0);
    song->setDownloading(false);
    if (auto handler = delegate()) {
        pf::Dictionary event;
        event.set(kVLEventTypeKey, pf::Value(kVLEventTypeDownloadCancelled));
        event.set(kVLEventItemKey, pf::Value(pf::ObjectPtr(song)));
        handler->touchUpEventInView(self<VLAlbumSongCustomCell>(), event);
    }
}

void VLAlbumSongCustomCell::updateUtilityView() {
    if (selectionImageView_) selectionImageView_->setHidden(!(representedItem_ && representedItem_->selected()));
}

void VLAlbumSongCustomCell::updateProgressView() {
    if (progressView_) progressView_->setHidden(!(representedItem_ && representedItem_->downloading()));
    // The overlay is refreshed along with the bar, so a change of "downloading" redraws both.
    updateDropboxSyncProgressView();
}

void VLAlbumSongCustomCell::updateDropboxSyncProgressView() {
    if (!marrowindProgressView_) return;
    const auto& song = representedItem_;
    // Either cloud service at state 1 is enough; the general test on the item is asked only when
    // neither is.
    const bool sync = song && (song->dropboxSyncStat() == 1 || song->googleDriveSyncStat() == 1 ||
                               shouldShowSyncOverlayforItem(song.get()));
    const long operation = song ? song->currentExecutingFileOperation() : 0;
    marrowindProgressView_->setHidden(!sync && operation == 0);
    // A file operation takes precedence over a sync. With operation 0 and a sync state of 1 the
    // cloud icon shows; with a nonzero operation its own icon shows, syncing or not; with neither
    // the overlay is hidden and its icon reset.
    marrowindProgressView_->setOperationIconForOverlayType(
        operation != 0
            ? operation
            : (sync ? VLMarrowindOverlayView::kVLOverlayTypeCloudSync : VLMarrowindOverlayView::kVLOverlayTypeNone));
}
