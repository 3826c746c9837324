/*
 * Shows one library item in a table row and keeps the row in step with it. A cell is made through
 * create, and setRepresentedItem then moves it from one item to the next: it ends the old item's
 * timers and observers, fills labels and images by the item's class and refreshes marks, buttons
 * and badges. Item changes may arrive on other threads; they are gathered as bits in an atomic and
 * applied together on the main thread, where they are checked against the item shown by then.
 * Gestures and button presses are passed to the delegate. Closures hold the cell weakly, so
 * pending work doesn't keep a discarded row alive.
 */
#include "app/phone/VLListStyleTableViewCell.h"

#include <cmath>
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
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLThumbnailUtilities.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/ALAssetsLibrary_Additions.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLMainTurnBatch.h"
#include "app/http/UIImageView+WebCache.h"
#include "app/phone/VLCellEnvironment.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIView_Layout.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/ui/Color.h"
#include "platform/ui/Touch.h"

namespace {

// Both are in seconds: how long a finger must rest, and how long further long presses are ignored
// after one was reported.
constexpr double kRowLongPressDuration = 0.35;
constexpr double kRowLongPressLock = 1.0;

// A missing address and a blank one count the same.
bool hasNoThumbnailURL(const VLBaseItem& item) {
    std::optional<std::string> thumb = item.thumbUrl();
    return !thumb || isEmptyOrWhitespace(*thumb);
}

// The identifier of a batch entry: an item's, or a dictionary's "uniqueIdentifier".
std::optional<std::string> batchEntryIdentifier(const pf::Value& entry) {
    if (auto item = entry.objectAs<VLBaseItem>()) return item->uniqueIdentifier();
    if (const pf::Dictionary* dictionary = entry.dictionary()) {
        const pf::Value& identifier = (*dictionary)["uniqueIdentifier"];
        if (identifier.isString()) return identifier.stringValue();
    }
    // An entry of another form, or without a string identifier, matches no row, since
    // matchFileOperations only searches with an identifier that exists.
    return std::nullopt;
}

}  // namespace

// Setup can't happen here, because it needs shared_from_this, which works only once a shared
// pointer owns the cell.
VLListStyleTableViewCell::VLListStyleTableViewCell(pf::TableViewCellStyle style, std::string reuseIdentifier,
                                                   bool smallScreen)
    : pf::TableViewCell(style, std::move(reuseIdentifier)), smallScreen_(smallScreen) {}

std::shared_ptr<VLListStyleTableViewCell> VLListStyleTableViewCell::create(pf::TableViewCellStyle style,
                                                                           const std::string& reuseIdentifier,
                                                                           const VLBaseItem* item, bool smallScreen) {
    auto cell = std::make_shared<VLListStyleTableViewCell>(style, reuseIdentifier, smallScreen);
    // Must follow make_shared directly: without it cellView_ is unset, and the methods that
    // dereference it would fail.
    cell->setUp(item);
    return cell;
}

std::shared_ptr<VLListStyleTableViewCell> VLListStyleTableViewCell::self() {
    // Throws std::bad_weak_ptr in the constructor and the destructor, where no shared pointer owns
    // the cell.
    return std::static_pointer_cast<VLListStyleTableViewCell>(shared_from_this());
}

// Wires the cell once. The item only selects the layout here; it isn't shown until
// setRepresentedItem is called.
void VLListStyleTableViewCell::setUp(const VLBaseItem* item) {
    auto me = self();
    auto background = pf::Image::imageNamed("settingsbkgsel");
    // With caps of one point the rest of the picture stretches to the row's size. If the picture
    // is missing, the selected background is an empty image view.
    setSelectedBackgroundView(
        std::make_shared<pf::ImageView>(background ? background->stretchableImageWithLeftCapWidth(1, 1) : nullptr));

    // The cell owns the recognizer and the recognizer owns the closure, so a strong capture would
    // keep the cell alive for good.
    std::weak_ptr<VLListStyleTableViewCell> weak = me;
    tap_ = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
        if (auto cell = weak.lock()) cell->userTap(recognizer);
    });
    tap_->setDelegate(me);
    // Touches still reach the views below, so the download buttons keep working under the row's
    // tap recognizer.
    tap_->setCancelsTouchesInView(false);
    addGestureRecognizer(tap_);

    // The layout is settled here for the cell's lifetime; a cell made for a song keeps the song
    // layout whatever item it shows later.
    cellView_ = VLListStyleCellView::create(frame(), item, smallScreen_);
    // Makes the cell the receiver of the download buttons' actions.
    cellView_->setDelegate(me);
    if (cellView_->progressView) cellView_->progressView->setDelegate(me);
    if (cellView_->marrowindProgressView) cellView_->marrowindProgressView->setDelegate(me);
    contentView()->addSubview(cellView_);
    contentView()->setUserInteractionEnabled(true);
    cellView_->setUserInteractionEnabled(true);
    contentView()->setClipsToBounds(true);

    if (cellView_->activityOverlayView) cellView_->activityOverlayView->setStyle(1);
    setAutoresizesSubviews(true);
    setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    setContentMode(pf::ContentMode::ScaleAspectFill);
    contentView()->setContentMode(pf::ContentMode::ScaleAspectFill);

    addLongPressGestureRecognizerToView();

    // Posted on any thread; the row reacts on the main queue.
    auto queued = [weak](void (VLListStyleTableViewCell::*method)(const pf::Notification&)) {
        // The notification is copied into the block, and the cell is looked up again on the main
        // queue, so a row destroyed in between is skipped.
        return pf::NotificationCenter::Handler([weak, method](const pf::Notification& notification) {
            pf::DispatchQueue::main().async([weak, method, notification] {
                if (auto cell = weak.lock()) (cell.get()->*method)(notification);
            });
        });
    };
    auto center = pf::NotificationCenter::defaultCenter();
    // These registrations last as long as the cell and don't depend on the item; the destructor
    // ends them.
    center->addObserver(me, queued(&VLListStyleTableViewCell::documentPreviewed), kVLDocumentPreviewNotification);
    center->addObserver(me, queued(&VLListStyleTableViewCell::updateCellProgressViewforDownloadState),
                        kVLWANDownloadFinishedOrFailedNotification);
    center->addObserver(me, queued(&VLListStyleTableViewCell::sendingFileToThirdPartyApp),
                        VLTransferFileBetweenAppsNotification);
}

VLListStyleTableViewCell::~VLListStyleTableViewCell() {
    // Passes this to the removal calls, since self() can't be used during destruction. The timers
    // are stopped here, as nothing else would end a repeating one.
    if (speedTimer_) speedTimer_->invalidate();
    if (countdownTimer_) countdownTimer_->invalidate();
    if (item_) {
        // Takes the keys from the same function as addObserversForItem, so each key added for the
        // item is removed.
        for (const std::string& key : observerKeysForItem(item_.get())) kvoProxyRemoveObserver(item_, this, key);
    }
    if (observedDelegate_) kvoProxyRemoveObserver(observedDelegate_, this, kVLCurrentSongURL);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void VLListStyleTableViewCell::prepareForReuse() {
    pf::TableViewCell::prepareForReuse();
    // Showing no item stops the timers and observers of the old one, so a row waiting for reuse no
    // longer follows it.
    setRepresentedItem(nullptr);
}

void VLListStyleTableViewCell::setFrame(const pf::Rect& frame) {
    pf::TableViewCell::setFrame(frame);
    // Requests layout even if only the position changed.
    setNeedsLayout();
}

// ---- Showing an item

void VLListStyleTableViewCell::setRepresentedItem(const std::shared_ptr<VLBaseItem>& item) {
    // Setting the same item again does nothing, so a changed item has to come in through the
    // observers or the update methods.
    if (item == item_) return;
    auto environment = VLCellEnvironment::current();
    VLListStyleCellView& view = *cellView_;

    // A default for this item; runVideoSteps replaces it for a remote video, so it has to be set
    // before that call.
    if (view.progressView) view.progressView->setTableViewCellType(environment->isTabletIdiom() ? 4 : 1);
    if (view.activityOverlayView) view.activityOverlayView->removeFromSuperview();
    downloadStarted_ = false;
    // Clears the colour that runVideoSteps gives to video rows.
    contentView()->setBackgroundColor(nullptr);
    // The download look of the previous item ends here; the speed estimate
    // starts from what the new item already has.
    stopEstimateRemainingDurationTimer();
    stopCountdownTimer();
    // A half-finished item of 1,000,000 bytes starts at 500,000. Starting from 0 would make the
    // first tick read all of those bytes as one second's speed.
    lastSavedBit_ = item ? static_cast<std::uint64_t>(static_cast<double>(item->size()) * item->progress()) : 0;

    // The old item's observers go while item_ still names it, and the new ones come after the
    // change, so two items are never observed at once.
    removeObserversForItem(item_);
    item_ = item;
    addObserversForItem(item_);

    // Made again only when the language changed: making one is the costliest step of a reuse.
    if (std::string locale = localeIdentifierForCurrentLanguage(); !formatter_ || locale != formatterLocale_) {
        formatter_ = pf::DateFormatter::create();
        formatter_->setDateFormat(kVLListStyleDateFormat);
        formatter_->setLocale(pf::Locale(locale));
        formatterLocale_ = std::move(locale);
    }

    // Starts from empty texts and the item's plain state, because the branches below fill in only
    // what their kind of item needs.
    if (view.itemCountLabel) view.itemCountLabel->setText({});
    if (view.progressView) {
        view.progressView->setHidden(!(item && item->downloading()));
        view.progressView->setProgress(item ? item->progress() : 0);
    }
    // Must run before setTextColorForTitle, which hides this indicator again for an incompatible
    // item that has a thumbnail.
    markUnsupportedMedia();
    setTextColorForTitle();
    if (view.cloudStorageSyncIndicatorImageView)
        view.cloudStorageSyncIndicatorImageView->setHidden(!shouldShowCloudBadgeForItem(item.get()));
    // Hidden by default; the song branch below shows it again if this song is playing.
    if (view.songPlayedIndicator) view.songPlayedIndicator->setHidden(true);
    updateMarrowindProgressView();

    std::string title, detail, dateText;
    unsigned long long size = 0;
    if (item) {
        requestThumbnail(item);
        title = titleForItem(item, false).value_or("");
        detail = item->extensionName().value_or("");
        // Falls back to the extension in the item's address when the item names none.
        if (detail.empty()) detail = pf::pathExtension(item->url().value_or(""));
        // A creation time of exactly zero means that no date is known, and the date line stays
        // empty instead of showing 1970.
        if (std::optional<pf::Date> created = item->fileCreationDate();
            created && created->timeIntervalSince1970() != 0)
            dateText = formatter_->stringFromDate(*created);
        size = item->size();
    } else if (view.thumbnailImageView) {
        // A load still running for the previous item would otherwise put its picture into the
        // empty row.
        cancelCurrentImageLoad(*view.thumbnailImageView);
        view.thumbnailImageView->setImage(nullptr);
    }

    bool showSize = false;
    // The first matching class decides which texts appear. Sizes are shown only where showSize is
    // set, and the groups clear detail because they show a count instead of an extension.
    if (auto video = std::dynamic_pointer_cast<VLVideoItem>(item)) {
        runVideoSteps();
        activityIndicatorIsOn(video->isExportingToThirdPartyApp());
        showSize = true;
    } else if (std::dynamic_pointer_cast<VLMusicSongItem>(item)) {
        adjustVisibilityForCurrentPlayingSongIndicator();
        // A song of unknown size gets no size text, so that it doesn't read as zero bytes.
        showSize = size != 0;
    } else if (std::dynamic_pointer_cast<VLPhotoItem>(item) || std::dynamic_pointer_cast<VLDocumentItem>(item)) {
        showSize = true;
    } else if (std::dynamic_pointer_cast<VLFolderItem>(item)) {
        detail = VLLocalizedString("Folder");
    } else if (auto category = std::dynamic_pointer_cast<VLMediaCategoryItem>(item)) {
        // An aggregate item gets an empty count, other categories their number of items.
        if (view.itemCountLabel)
            view.itemCountLabel->setText(
                isAggregateItem(item.get()) ? std::string() : localizedItemStringForCount(category->numberOfItems()));
        detail.clear();
    } else if (auto album = std::dynamic_pointer_cast<VLMusicAlbumItem>(item)) {
        // A count of zero is left blank for these two kinds of connection; any other count is
        // shown as it is.
        const bool hideCount =
            album->songsCount() == 0 && (environment->isConnectedToNASDevice() || environment->connectedZRVType() == 1);
        if (view.itemCountLabel)
            view.itemCountLabel->setText(hideCount ? std::string() : localizedItemStringForCount(album->songsCount()));
        detail.clear();
    } else if (auto artist = std::dynamic_pointer_cast<VLMusicArtistItem>(item)) {
        if (view.itemCountLabel) view.itemCountLabel->setText(localizedItemStringForCount(artist->songsCount()));
        detail.clear();
    } else if (auto genre = std::dynamic_pointer_cast<VLMusicGenreItem>(item)) {
        if (view.itemCountLabel) view.itemCountLabel->setText(localizedItemStringForCount(genre->songsCount()));
        detail.clear();
    } else if (auto playlist = std::dynamic_pointer_cast<VLMusicPlaylistItem>(item)) {
        if (view.itemCountLabel) view.itemCountLabel->setText(localizedItemStringForCount(playlist->songsCount()));
        detail.clear();
    } else if (item) {
        showSize = true;
    }

    // Restores a running file operation on a row that has just scrolled in. The overlay is updated
    // a second time because the first update came before the operation was known.
    if (item && environment->isFileControlOperationSupported()) {
        matchFileOperations();
        updateMarrowindProgressView();
    }

    // Texts.
    const std::string sizeText = showSize ? humanReadableStringWithBytesValue(size) : std::string();
    const std::string detailUpper = pf::uppercaseString(detail);
    auto set = [](const std::shared_ptr<pf::Label>& label, std::string text) {
        if (label) label->setText(std::move(text));
    };
    set(view.titleLabel, title);
    auto song = std::dynamic_pointer_cast<VLMusicSongItem>(item);
    const std::optional<unsigned long> search = environment->searchContentType();
    // Songs get their own arrangement except under search content type 7, where they use the
    // general one in the else branch.
    if (song && !(search && *search == 7)) {
        // Missing song data is filled differently by place. A local song without artist and album
        // shows its date, its size and, for an mp3 file, MP3; a remote one leaves the first two
        // lines empty and shows its size in the third, or two dashes if the size is zero.
        const bool local = song->isLocalContentItem();
        const std::string artist = song->artist().value_or("");
        const std::string album = song->album().value_or("");
        set(view.representedItemDetailsLabel1, !artist.empty() ? artist : local ? dateText : std::string());
        set(view.representedItemDetailsLabel2, !album.empty() ? album : local ? sizeText : std::string());
        if (showSize && !local)
            set(view.representedItemDetailsLabel3, sizeText);
        else if (local)
            set(view.representedItemDetailsLabel3, detail.empty() ? std::string("--") : detailUpper);
        else
            set(view.representedItemDetailsLabel3, "--");
        // The duration takes the place of the item count. An unknown duration is blank for a local
        // song and two dashes for a remote one.
        const double duration = song->duration();
        set(view.itemCountLabel, duration > 0 ? displayFileDuration(duration, 2) : local ? std::string() : "--");
    } else {
        set(view.representedItemDetailsLabel1, dateText);
        set(view.representedItemDetailsLabel2, sizeText);
        set(view.representedItemDetailsLabel3, detailUpper);
    }

    // Kind-specific extras.
    auto albumsText = [](long count) {
        // The singular has its own localized text; 0 and 2 both go through the plural format.
        return count == 1 ? VLLocalizedString("1 album") : localizedStringWithFormat("%d albums", {pf::Value(count)});
    };
    // Comes after the general texts because it overwrites some of the labels they filled.
    if (auto artist = std::dynamic_pointer_cast<VLMusicArtistItem>(item)) {
        set(view.representedItemDetailsLabel3, albumsText(artist->albumCount()));
    } else if (auto genre = std::dynamic_pointer_cast<VLMusicGenreItem>(item)) {
        set(view.representedItemDetailsLabel3, albumsText(genre->albumCount()));
    } else if (auto album = std::dynamic_pointer_cast<VLMusicAlbumItem>(item)) {
        // An album without an artist keeps the text set above.
        if (std::string artist = album->artist().value_or(""); !artist.empty())
            set(view.representedItemDetailsLabel2, artist);
    } else if (auto video = std::dynamic_pointer_cast<VLVideoItem>(item);
               video && video->videoGenre() == "Home Videos") {
        if (hasNoThumbnailURL(*video) && view.thumbnailImageView) {
            // requestThumbnail may have started a load for this row, and its late result would
            // replace the default picture.
            cancelCurrentImageLoad(*view.thumbnailImageView);
            view.thumbnailImageView->setImage(nullptr);
            view.thumbnailImageView->setImage(pf::Image::imageNamed(kVLListHomeVideoDefaultImage));
        }
        // On the home videos screen the first line shows the date taken in place of the creation
        // date, and is empty when that date is unknown.
        if (homeVideosScreen_) {
            std::optional<pf::Date> taken = video->dateTaken();
            set(view.representedItemDetailsLabel1, taken ? formatter_->stringFromDate(*taken) : std::string());
        }
    }

    // Final refresh.
    if (view.thumbnailImageView) view.thumbnailImageView->setHidden(false);
    // The order matters: the badge is raised after the overlay so that it stays visible on top of
    // it.
    if (view.marrowindProgressView) view.bringSubviewToFront(view.marrowindProgressView);
    if (view.cloudStorageSyncIndicatorImageView) view.bringSubviewToFront(view.cloudStorageSyncIndicatorImageView);
    view.setNeedsDisplay();
    updateUtilityView();
    // Settles the bar and the buttons from the download record, replacing the simple visibility
    // set near the start.
    updateProgressView();
    updateCloudStorageImageBadge();

    // Without a selected agent, or for an item that isn't a video, the bar goes back to style 0;
    // otherwise a reused row could keep the paused look of the item before.
    if (view.progressView && !(environment->hasSelectedAgent() && std::dynamic_pointer_cast<VLVideoItem>(item)))
        view.progressView->changeDownloadProgressWithStyle(0);
}

// Picks the source by where the item lives: a file on the device, an asset of the photo library,
// or an address to load from. The item must not be null.
void VLListStyleTableViewCell::requestThumbnail(const std::shared_ptr<VLBaseItem>& item) {
    const auto& imageView = cellView_->thumbnailImageView;
    if (!imageView) return;
    pf::ImagePtr placeholder = defaultThumbnailImageForItem(*item, true);
    if (item->isLocalContentItem()) {
        // A thumbnail the item already holds is preferred to the default picture.
        setImageWithItemAtFilePath(imageView, item->url().value_or(""),
                                   item->thumbImage() ? item->thumbImage() : placeholder,
                                   static_cast<long>(item->contentType()));
    } else if (item->isLibraryAsset()) {
        adjustLibraryAssetThumbnailForRepresentedItem(item);
    } else {
        std::optional<std::string> thumb = item->thumbUrl();
        // Without a thumbnail address the call gets a null URL along with the placeholder.
        setImageWithURL(imageView, thumb ? quillonAbsoluteURLForRelativePath(*thumb) : nullptr, placeholder, 0);
    }
}

// Shows the default picture at once and replaces it when the library delivers the real one. An
// item that already has a thumbnail skips the fetch.
void VLListStyleTableViewCell::adjustLibraryAssetThumbnailForRepresentedItem(const std::shared_ptr<VLBaseItem>& item) {
    const auto& imageView = cellView_->thumbnailImageView;
    const std::string path = item->url().value_or("");
    const long contentType = static_cast<long>(item->contentType());
    if (item->thumbImage()) {
        setImageWithItemAtFilePath(imageView, path, item->thumbImage(), contentType);
        return;
    }
    setImageWithItemAtFilePath(imageView, path, defaultThumbnailImageForItem(*item, true), contentType);
    pf::URLPtr url = pf::URL::URLWithString(path);
    // A path that doesn't form a URL leaves the default picture in place.
    if (!url) return;
    std::weak_ptr<VLListStyleTableViewCell> weak = self();
    // Remembers which item the fetch was for, without keeping that item alive until the answer
    // comes.
    std::weak_ptr<VLBaseItem> asked = item;
    fetchAssetWithURL(
        pf::AssetsLibrary::create(), url, item->idx(),
        [weak, asked, path, contentType](const pf::AssetPtr& asset) {
            pf::ImagePtr image = asset ? asset->aspectRatioThumbnail() : nullptr;
            // An asset that wasn't found, or has no thumbnail, also leaves the default picture.
            if (!image) return;
            pf::DispatchQueue::main().async([weak, asked, path, contentType, image] {
                auto cell = weak.lock();
                // A reused row shows another item by now: not its picture.
                if (!cell || !cell->item_ || cell->item_ != asked.lock()) return;
                // Views are changed on the main queue only, so the fetched image is handed over
                // there before it is set.
                setImageWithItemAtFilePath(cell->cellView_->thumbnailImageView, path, image, contentType);
            });
        },
        [](const pf::ErrorPtr& error) {
            VLFileLog(1, 1, "Can't get image - %@", error ? error->localizedDescription() : std::string());
        });
}

void VLListStyleTableViewCell::setThumbnailImage(const pf::ImagePtr& image) {
    if (!cellView_->thumbnailImageView) return;
    // Without an image the item's default picture is used, and without an item the view is
    // emptied.
    cellView_->thumbnailImageView->setImage(image   ? image
                                            : item_ ? defaultThumbnailImageForItem(*item_, true)
                                                    : nullptr);
}

// Chooses the mark for an incompatible item by its class and by whether it has a thumbnail
// address. Documents and other items use one picture for both cases; a compatible item or an
// unlisted class hides the mark.
void VLListStyleTableViewCell::markUnsupportedMedia() {
    const auto& indicator = cellView_->unsupportedIndicatorImageView;
    if (!indicator) return;
    const char* name = nullptr;
    if (item_ && itemIsIncompatible(item_.get())) {
        const bool noThumb = hasNoThumbnailURL(*item_);
        if (std::dynamic_pointer_cast<VLPhotoItem>(item_))
            name = noThumb ? kVLListViewUnsupportedPhotoNoThumbnailImage : kVLListViewUnsupportedPhotoImage;
        else if (std::dynamic_pointer_cast<VLMusicSongItem>(item_))
            name = noThumb ? kVLListViewUnsupportedMusicNoThumbnailImage : kVLListViewUnsupportedMusicImage;
        else if (std::dynamic_pointer_cast<VLVideoItem>(item_))
            name = noThumb ? kVLListViewUnsupportedVideoNoThumbnailImage : kVLListViewUnsupportedVideoImage;
        else if (std::dynamic_pointer_cast<VLDocumentItem>(item_) || std::dynamic_pointer_cast<VLOtherItem>(item_))
            name = kVLListViewUnsupportedDocumentImage;
    }
    if (name) {
        indicator->setImage(pf::Image::imageNamed(name));
        indicator->setHidden(false);
    } else {
        indicator->setHidden(true);
    }
}

void VLListStyleTableViewCell::setTextColorForTitle() {
    if (!cellView_->titleLabel) return;
    // Also false for an empty row, which therefore gets the normal title colour and isn't
    // dereferenced below.
    const bool incompatible = item_ && itemIsIncompatible(item_.get());
    cellView_->titleLabel->setTextColor(incompatible ? unsupportedMediaHalvornRedColor() : halvornBlueColor());
    // An incompatible item with a thumbnail is marked by its red title alone.
    if (incompatible && !hasNoThumbnailURL(*item_) && cellView_->unsupportedIndicatorImageView)
        cellView_->unsupportedIndicatorImageView->setHidden(true);
}

void VLListStyleTableViewCell::matchFileOperations() {
    // The caller makes sure that item_ is set. An item without an identifier can't be matched to a
    // batch entry.
    std::optional<std::string> own = item_->uniqueIdentifier();
    if (!own) return;
    // The search goes on after a match, so if several batches contain the item, the last one
    // decides.
    for (const auto& batch : VLDataManager::sharedInstance()->batchOperations()) {
        if (!batch) continue;
        for (const pf::Value& entry : batch->items()) {
            if (batchEntryIdentifier(entry) != own) continue;
            // A batch without a progress identifier hasn't started yet and shows as waiting; a
            // started one shows its own operation type.
            item_->setCurrentExecutingFileOperation(!batch->progressID().hasValue()
                                                        ? VLMarrowindOverlayView::kVLOverlayTypeWaiting
                                                        : batch->operationType());
            if (cellView_->marrowindProgressView) cellView_->marrowindProgressView->setRepresentedItem(item_);
        }
    }
}

// ---- Marks, badge, overlay

void VLListStyleTableViewCell::updateMarrowindProgressView() {
    // A file operation takes precedence over cloud syncing, so an item that is being copied and
    // synced shows the copy icon. With neither, the overlay gets the none type and is hidden.
    const auto& overlay = cellView_->marrowindProgressView;
    if (!overlay) return;
    const VLBaseItem* item = item_.get();
    const bool syncing = item && (item->dropboxSyncStat() == 1 || item->googleDriveSyncStat() == 1 ||
                                  shouldShowSyncOverlayforItem(item));
    const long operation = item ? item->currentExecutingFileOperation() : 0;
    overlay->setOperationIconForOverlayType(operation != 0 ? operation
                                            : syncing      ? VLMarrowindOverlayView::kVLOverlayTypeCloudSync
                                                           : VLMarrowindOverlayView::kVLOverlayTypeNone);
    overlay->setHidden(!(operation != 0 || syncing));
    setNeedsDisplay();
}

void VLListStyleTableViewCell::updateUtilityView() {
    const auto& mark = cellView_->checkMarkImageView;
    if (!mark) return;
    const bool selected = item_ && item_->selected();
    // The icon is fetched the first time it is needed and then stays with the view through reuse.
    if (selected && !mark->image()) mark->setImage(VLCacheManager::selectedIcon());
    // Keeps the mark above the overlay and the badge, which setRepresentedItem has raised before.
    cellView_->bringSubviewToFront(mark);
    mark->setHidden(!selected);
}

// Changes the view alone and leaves the item's selected flag as it is, so the next
// updateUtilityView sets the mark by that flag again.
void VLListStyleTableViewCell::showMark(bool show) {
    const auto& mark = cellView_->checkMarkImageView;
    if (!mark) return;
    if (show && !mark->image()) mark->setImage(VLCacheManager::selectedIcon());
    mark->setHidden(!show);
}

void VLListStyleTableViewCell::updateCloudStorageImageBadge() {
    const auto& badge = cellView_->cloudStorageSyncIndicatorImageView;
    if (!badge) return;
    const bool show = shouldShowCloudBadgeForItem(item_.get());
    // The picture is looked up only for a badge that will be visible.
    badge->setHidden(!show);
    if (show) badge->setImage(cloudBadgeImageForItem(item_.get()));
}

// Runs when an item is shown and whenever the current song changes. It shows the mark only if the
// item is a song, both addresses are known and they are equal; two missing addresses don't count
// as a match.
void VLListStyleTableViewCell::adjustVisibilityForCurrentPlayingSongIndicator() {
    const auto& indicator = cellView_->songPlayedIndicator;
    if (!indicator) return;
    auto song = std::dynamic_pointer_cast<VLMusicSongItem>(item_);
    const std::optional<std::string> playing = VLCellEnvironment::current()->URLOfCurrentlyPlayedSong();
    indicator->setHidden(!(song && song->itemUrl() && playing && *song->itemUrl() == *playing));
}

void VLListStyleTableViewCell::activityIndicatorIsOn(bool on) {
    const auto& overlay = cellView_->activityOverlayView;
    if (!overlay) return;
    if (on) {
        // The overlay isn't part of the layout's subviews, so it is attached here and taken off
        // again when the activity ends.
        overlay->showActivityOverlayInView(cellView_, std::string());
        setNeedsDisplay();
    } else {
        overlay->removeFromSuperview();
    }
}

void VLListStyleTableViewCell::stopActivityIndicator() {
    activityIndicatorIsOn(false);
}

// Doesn't look at which document was previewed; a row that shows no activity is unaffected.
void VLListStyleTableViewCell::documentPreviewed(const pf::Notification&) {
    stopActivityIndicator();
}

void VLListStyleTableViewCell::sendingFileToThirdPartyApp(const pf::Notification& notification) {
    const auto& overlay = cellView_->activityOverlayView;
    if (!overlay) return;
    const pf::Value& ended = notification.userInfo()[kVLTransferEndedKey];
    // The flag may come as a boolean or a number, and a number other than zero means ended. If the
    // key is missing, the transfer counts as still running.
    if (ended.isBool() ? ended.boolValue() : ended.isNumber() && ended.doubleValue() != 0) {
        // The end of a transfer clears the overlay without checking the item, while the start
        // below shows it only on a fully downloaded item that is marked as exporting.
        overlay->removeFromSuperview();
    } else if (item_ && item_->isCompletelyDownloaded() && item_->isExportingToThirdPartyApp()) {
        overlay->showActivityOverlayInView(cellView_, VLLocalizedString("Exporting file..."));
    }
}

// ---- Observation

void VLListStyleTableViewCell::addObserversForItem(const std::shared_ptr<VLBaseItem>& item) {
    // An empty row observes nothing.
    if (!item) return;
    auto me = std::dynamic_pointer_cast<pf::KeyValueObserver>(self());
    for (const std::string& key : observerKeysForItem(item.get())) kvoProxyAddObserver(item, me, key, 0, nullptr);
    // Only a song row needs to know what is playing, so only songs watch the application delegate.
    if (std::dynamic_pointer_cast<VLMusicSongItem>(item)) {
        // The observed object is stored so that removal goes to this very object, even if the
        // environment names another one later.
        observedDelegate_ = VLCellEnvironment::current()->applicationDelegate();
        if (observedDelegate_) kvoProxyAddObserver(observedDelegate_, me, kVLCurrentSongURL, 0, nullptr);
    }
}

void VLListStyleTableViewCell::removeObserversForItem(const std::shared_ptr<VLBaseItem>& item) {
    // Nothing is skipped for an empty row, since the delegate is observed only together with a
    // song.
    if (!item) return;
    for (const std::string& key : observerKeysForItem(item.get())) kvoProxyRemoveObserver(item, this, key);
    if (observedDelegate_) {
        kvoProxyRemoveObserver(observedDelegate_, this, kVLCurrentSongURL);
        observedDelegate_.reset();
    }
}

// May be called on any thread, so it touches no view. It turns the key into a bit, stores the
// values that go with it and queues at most one update for applyPendingChanges.
void VLListStyleTableViewCell::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object,
                                                      const pf::Dictionary&, void*) {
    // Lengths first: this runs for every change of every visible item.
    const std::string_view key = keyPath;
    // A key that isn't listed leaves this at zero and is ignored.
    unsigned change = 0;
    if (key == kVLCurrentSongURL)
        change = kPendingSong;
    else if (key == "currentExecutingFileOperation")
        change = kPendingOperation;
    else if (key == "progress")
        change = kPendingProgress;
    else if (key == "downloading")
        change = kPendingDownloading;
    else if (key == "selected")
        change = kPendingSelected;
    else if (key == "thumbImage")
        change = kPendingThumbnail;
    else if (key == "dropboxSyncStat" || key == "googleDriveSyncStat")
        change = kPendingSync;
    if (!change) return;
    // The values go first; the bits' read-modify-write publishes them and
    // tells whether an update is queued already. A change that lands after
    // the main thread took the bits finds none set and queues the next one,
    // so the last value always reaches the row; no lock, no allocation.
    if (change != kPendingSong) pendingSource_.store(object, std::memory_order_relaxed);
    if (change == kPendingProgress)
        if (auto* item = dynamic_cast<VLBaseItem*>(object))
            pendingProgress_.store(item->progress(), std::memory_order_relaxed);
    // One queued update per row, however many changes arrive before it runs.
    if (pending_.fetch_or(change, std::memory_order_acq_rel) != 0) return;
    // One main-queue block per turn for every row and tile with changes, in the order they came.
    std::weak_ptr<pf::Responder> weak = weak_from_this();
    // The row is held weakly while the update waits, and a row destroyed before then is skipped.
    VLMainTurnBatch::shared().add([weak] {
        if (auto cell = std::static_pointer_cast<VLListStyleTableViewCell>(weak.lock())) cell->applyPendingChanges();
    });
}

// True from the first recorded change until applyPendingChanges takes the bits.
bool VLListStyleTableViewCell::hasPendingUpdate() const {
    return pending_.load(std::memory_order_acquire) != 0;
}

void VLListStyleTableViewCell::applyPendingChanges() {
    // The source stays: a change storing its own between the two reads below
    // has set a bit again and queued the update that reads it.
    const unsigned changes = pending_.exchange(0u, std::memory_order_acq_rel);
    const void* source = pendingSource_.load(std::memory_order_relaxed);
    const double progress = pendingProgress_.load(std::memory_order_relaxed);
    // These two come before the source check: the song change is sent by the application delegate,
    // not the item, and the overlay update reads whatever item is shown now.
    if (changes & kPendingSong) adjustVisibilityForCurrentPlayingSongIndicator();
    if (changes & kPendingOperation) updateMarrowindProgressView();
    // The rest is for the item shown now, compared here on the main thread.
    const void* shown = item_ ? static_cast<const void*>(static_cast<pf::Observable*>(item_.get())) : nullptr;
    // Drops a change that was sent by the item shown before a reuse. The stored pointer is only
    // compared and never followed, so it doesn't matter whether that item still exists.
    if (!shown || source != shown) return;
    if (changes & kPendingProgress) progressChanged(progress);
    if (changes & kPendingDownloading) updateProgressView();
    if (changes & kPendingSelected) updateUtilityView();
    if (changes & kPendingThumbnail) setThumbnailImage(item_->thumbImage());
    // A sync state affects both the overlay and the badge, so both are refreshed.
    if (changes & kPendingSync) {
        updateMarrowindProgressView();
        updateCloudStorageImageBadge();
    }
}

// ---- Gestures and editing

void VLListStyleTableViewCell::addLongPressGestureRecognizerToView() {
    // The recognizer is made once and kept, so it can be attached again after editing mode has
    // removed it.
    if (!longPress_) {
        std::weak_ptr<VLListStyleTableViewCell> weak = self();
        longPress_ = pf::LongPressGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
            if (auto cell = weak.lock()) cell->longPressAction(recognizer);
        });
        longPress_->setMinimumPressDuration(kRowLongPressDuration);
        longPress_->setDelegate(self());
    }
    // Guards against attaching the same recognizer twice when this is called on a row that still
    // has it.
    for (const auto& recognizer : gestureRecognizers())
        if (recognizer == longPress_) return;
    addGestureRecognizer(longPress_);
}

void VLListStyleTableViewCell::longPressAction(pf::GestureRecognizer& recognizer) {
    // A long press also reports later states as the finger moves and lifts; only the beginning
    // counts. Presses are ignored in editing mode, while the application isn't active and during
    // the lock.
    if (recognizer.state() != pf::GestureRecognizer::State::Began || editingMode_ ||
        !VLCellEnvironment::current()->applicationIsActive() || longpressLocked_)
        return;
    longpressLocked_ = true;
    // A delegate that doesn't implement this protocol gets no call, but the lock is set all the
    // same.
    if (auto handler = std::dynamic_pointer_cast<VLEventHandlingProtocol>(delegate()))
        handler->longPressInViewRemoteItemPressed(self(), item_);
    std::weak_ptr<VLListStyleTableViewCell> weak = self();
    // Lifts the lock after one second; a row that is gone by then has nothing to unlock.
    pf::RunLoop::main().after(kRowLongPressLock, this, [weak] {
        if (auto cell = weak.lock()) cell->longpressLocked_ = false;
    });
}

// Describes the tap as a dictionary holding the item, the cell, a folder flag and the title's
// frame, and gives it to the delegate if that handles events.
void VLListStyleTableViewCell::userTap(pf::GestureRecognizer&) {
    pf::Dictionary event;
    event.set(kVLEventTypeKey, pf::Value(kVLEventTypeRowTap));
    event.set(kVLEventItemKey, pf::Value(pf::ObjectPtr(item_)));
    // The frame is in the coordinates of the content view the label lies in. Without a title label
    // it is all zeros.
    pf::Rect frame = cellView_->titleLabel ? cellView_->titleLabel->frame() : pf::Rect{};
    pf::Dictionary rect;
    rect.set("X", pf::Value(frame.origin.x));
    rect.set("Y", pf::Value(frame.origin.y));
    rect.set("Width", pf::Value(frame.size.width));
    rect.set("Height", pf::Value(frame.size.height));
    event.set(kVLEventSoureFrameKey, pf::Value(rect));
    event.set(kVLThumbnailCellKey, pf::Value(pf::ObjectPtr(self())));
    event.set(kVLIsFolderKey, pf::Value(std::dynamic_pointer_cast<VLFolderItem>(item_) != nullptr));
    if (auto handler = std::dynamic_pointer_cast<VLEventHandlingProtocol>(delegate()))
        handler->touchUpEventInView(self(), event);
}

bool VLListStyleTableViewCell::shouldReceiveTouch(const std::shared_ptr<pf::GestureRecognizer>&,
                                                  const std::shared_ptr<pf::Touch>& touch) {
    // Keeps the row's recognizers away from the cancel button: a touch inside the button's area is
    // refused while the bar is visible and accepted once the bar is hidden. Without a bar, a
    // cancel button or a touch there is nothing to protect.
    const auto& progress = cellView_->progressView;
    if (!progress || !progress->cancelButton() || !touch) return true;
    // The button's bounds are converted to the cell's coordinates, because the touch is compared
    // in those.
    pf::Rect cancel = progress->cancelButton()->convertRectToView(progress->cancelButton()->bounds(), this);
    if (!cancel.containsPoint(touch->locationInView(this))) return true;
    return progress->isHidden();
}

bool VLListStyleTableViewCell::shouldRecognizeSimultaneouslyWithGestureRecognizer(
    const std::shared_ptr<pf::GestureRecognizer>&, const std::shared_ptr<pf::GestureRecognizer>&) {
    // Lets the row's tap and long press work alongside other recognizers, such as the scrolling of
    // the table.
    return true;
}

void VLListStyleTableViewCell::setIsTableViewEditingMode(bool editing) {
    if (editing) {
        // Works on a copy of the list, since each removal changes the original.
        std::vector<std::shared_ptr<pf::GestureRecognizer>> all = gestureRecognizers();
        for (const auto& recognizer : all) removeGestureRecognizer(recognizer);
    } else {
        addLongPressGestureRecognizerToView();
    }
    // longPressAction also reads this flag, so a press that is still being reported has no effect
    // once editing has begun.
    editingMode_ = editing;
    // While editing, the cancel button stays only on a row that is downloading, so a running
    // download can still be stopped.
    if (const auto& progress = cellView_->progressView; progress && progress->cancelButton())
        progress->cancelButton()->setHidden(editing && !(item_ && item_->downloading()));
}

// ---- Forwarded actions

bool VLListStyleTableViewCell::onWaiting(const std::shared_ptr<pf::Button>&) {
    // All four download buttons end in this one call, so the delegate must tell from the item's
    // state what the press means. True is returned even without a delegate.
    if (auto d = delegate()) d->cellItemViewItemTapped(self(), item_);
    return true;
}
bool VLListStyleTableViewCell::onDownload(const std::shared_ptr<pf::Button>& sender) {
    return onWaiting(sender);
}
bool VLListStyleTableViewCell::onPause(const std::shared_ptr<pf::Button>& sender) {
    return onWaiting(sender);
}
bool VLListStyleTableViewCell::onPlay(const std::shared_ptr<pf::Button>& sender) {
    return onWaiting(sender);
}

bool VLListStyleTableViewCell::cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) {
    // Hands the request and the delegate's answer through; without a delegate the result is false,
    // as nothing was cancelled.
    if (auto d = delegate()) return d->cancelFileOperation(item);
    return false;
}
