/*
 * Builds the views of a tile or row in code and fills them from one favourite at a time.
 * updateCellWithItem turns the pin's archive into a display item, then takes the labels, the
 * picture and the incompatibility mark from it; when no item results, the shown content is
 * blanked. The cell owns its current item and deletes it from the item's context before taking
 * another and on destruction, so the display context doesn't fill up as cells are reused. Filling
 * or clearing leaves the check mark and the spinner alone, so the code that configures a cell has
 * to set both itself.
 */
#include "app/tablet/VLCollectionViewCell.h"

#include "app/content/VLFavoriteItem.h"
#include "app/content/VLItemTitles.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLThumbnailUtilities.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/http/UIImageView+WebCache.h"
#include "app/tablet/VLFavoritePinItems.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Stands for a zero duration or size of a song, and for both values when the item isn't a song.
constexpr char kCellNoDetail[] = "--";
constexpr char kCellHomeVideosGenre[] = "Home Videos";
constexpr char kCellHomeVideoThumbnail[] = "default-homevideos-thumbnail";
constexpr double kCellOverlayAlpha = 0.3;
constexpr unsigned long kCellVideo = 1, kCellSong = 2, kCellPhoto = 3;

std::string cellTextOrEmpty(const std::optional<std::string>& text) {
    return isNilOrEmpty(text) ? std::string() : *text;
}

struct IncompatibilityPictures {
    const char* noThumbnail;
    const char* overThumbnail;
};

// Maps a content type to a pair of image names. Types outside the three named ones, 0 included,
// get the document pair, whose two names are equal, so for them it makes no difference whether the
// item has a thumbnail.
IncompatibilityPictures incompatibilityPicturesFor(unsigned long contentType) {
    switch (contentType) {
        case kCellPhoto:
            return {"unsupported-photo-thumbnail", "unsupported-photo-thumbnail-over"};
        case kCellSong:
            return {"unsupported-music-nothumb-thumbnail", "unsupported-music-thumbnail"};
        case kCellVideo:
            return {"unsupported-video-nothumb-thumbnail", "unsupported-video-thumbnail"};
        default:
            return {"unsupported-document-thumbnail", "unsupported-document-thumbnail"};
    }
}

}  // namespace

VLCollectionViewCell::VLCollectionViewCell(bool list) : list_(list) {
    const pf::Rect frame = list ? pf::Rect{0, 0, 766, 70} : pf::Rect{0, 0, 140, 200};
    setFrame(frame);
    auto content = contentView();
    content->setFrame(bounds());
    if (list) {
        // The 60-point picture sits 5 points inside the 70-point row, and the incompatibility view
        // takes the same rectangle so that it covers the picture exactly.
        placeholderImageView_ = std::make_shared<pf::ImageView>(pf::Rect{5, 5, 60, 60});
        titleLabel_ = pf::Label::create(pf::Rect{75, 5, 400, 22});
        details1_ = pf::Label::create(pf::Rect{75, 28, 200, 18});
        details2_ = pf::Label::create(pf::Rect{280, 28, 200, 18});
        details3_ = pf::Label::create(pf::Rect{485, 28, 120, 18});
        itemCountLabel_ = pf::Label::create(pf::Rect{610, 28, 100, 18});
        checkMark_ = std::make_shared<pf::ImageView>(pf::Rect{730, 23, 24, 24});
        incompatibility_ = std::make_shared<pf::ImageView>(pf::Rect{5, 5, 60, 60});
    } else {
        // The tile is stacked to fill its 200 points: a 140-point picture, a gap of 4, a 20-point
        // title ending at 164, then lines of 12 ending at 176, 188 and 200. The last line is split
        // in half between the third detail label and the count.
        placeholderImageView_ = std::make_shared<pf::ImageView>(pf::Rect{0, 0, 140, 140});
        titleLabel_ = pf::Label::create(pf::Rect{0, 144, 140, 20});
        details1_ = pf::Label::create(pf::Rect{0, 164, 140, 12});
        details2_ = pf::Label::create(pf::Rect{0, 176, 140, 12});
        details3_ = pf::Label::create(pf::Rect{0, 188, 70, 12});
        itemCountLabel_ = pf::Label::create(pf::Rect{70, 188, 70, 12});
        checkMark_ = std::make_shared<pf::ImageView>(pf::Rect{110, 6, 24, 24});
        incompatibility_ = std::make_shared<pf::ImageView>(pf::Rect{0, 0, 140, 140});
    }
    // The overlay copies the picture's frame, so only that area dims. It stays in the tree at
    // alpha 0 and startSpinner raises the alpha.
    auto overlay = std::make_shared<pf::View>(placeholderImageView_->frame());
    overlay->setBackgroundColor(pf::Color::blackColor());
    overlay->setAlpha(0);
    auto spinner = std::make_shared<pf::ActivityIndicatorView>(pf::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setCenter(placeholderImageView_->center());
    // These two members are weak pointers. The local pointers keep the views alive until the loop
    // below hands them to the content view, which owns them from then on.
    activityIndicatorOverlay_ = overlay;
    activityIndicator_ = spinner;
    checkMark_->setImage(pf::Image::imageNamed("checkmark"));
    checkMark_->setHidden(true);
    incompatibility_->setHidden(true);
    // The order here is the stacking order: the incompatibility picture has to come after the
    // thumbnail to cover it, and the overlay and spinner go last to lie on top.
    for (const std::shared_ptr<pf::View>& v :
         {std::shared_ptr<pf::View>(placeholderImageView_), std::shared_ptr<pf::View>(incompatibility_),
          std::shared_ptr<pf::View>(titleLabel_), std::shared_ptr<pf::View>(details1_),
          std::shared_ptr<pf::View>(details2_), std::shared_ptr<pf::View>(details3_),
          std::shared_ptr<pf::View>(itemCountLabel_), std::shared_ptr<pf::View>(checkMark_),
          std::shared_ptr<pf::View>(overlay), std::shared_ptr<pf::View>(spinner)}) {
        content->addSubview(v);
    }
    // The views are made in code, so this is called by hand. Inside a constructor the call reaches
    // this class's version, even if a subclass overrides it.
    awakeFromNib();
}

VLCollectionViewCell::~VLCollectionViewCell() {
    dropRepresentedItem();
}

void VLCollectionViewCell::awakeFromNib() {
    contentView()->setAutoresizingMask(kContentAutoresizingMask);
}

void VLCollectionViewCell::setActivityFlag(bool on) {
    if (on) {
        startSpinner();
    } else {
        stopSpinner();
    }
    activityFlag_ = on;
}

void VLCollectionViewCell::startSpinner() {
    // Locking the weak pointer gives null once the view is gone, hence the test.
    if (auto overlay = activityIndicatorOverlay()) overlay->setAlpha(kCellOverlayAlpha);
    if (auto spinner = activityIndicator()) spinner->startAnimating();
}

void VLCollectionViewCell::stopSpinner() {
    if (auto overlay = activityIndicatorOverlay()) overlay->setAlpha(0);
    if (auto spinner = activityIndicator()) spinner->stopAnimating();
}

void VLCollectionViewCell::prepareForReuse() {
    pf::CollectionViewCell::prepareForReuse();
}

// Detaches the cell from its item. Calling it twice is harmless, because the pointer is reset and
// the guard returns.
void VLCollectionViewCell::dropRepresentedItem() {
    if (!representedItem_) return;
    // The display item was never saved: deleting it just lets it go.
    if (auto context = representedItem_->managedObjectContext()) context->deleteObject(representedItem_);
    representedItem_.reset();
}

void VLCollectionViewCell::clearShownItem() {
    dropRepresentedItem();
    contentType_ = 0;
    // The load is cancelled before the image is cleared, so that a picture still on its way for
    // the previous pin can't appear in the blank cell.
    cancelCurrentImageLoad(*placeholderImageView_);
    placeholderImageView_->setImage(nullptr);
    titleLabel_->setText("");
    details1_->setText("");
    details2_->setText("");
    details3_->setText("");
    itemCountLabel_->setText("");
    incompatibility_->setHidden(true);
}

void VLCollectionViewCell::updateCellWithItem(const std::shared_ptr<VLFavoriteItem>& favorite,
                                              const pf::ManagedObjectContextPtr& displayContext) {
    std::shared_ptr<VLBaseItem> item = favorite ? VLItemFromFavoriteArchive(*favorite, displayContext) : nullptr;
    if (!item) {
        // A reused cell must not go on showing another pin's content.
        clearShownItem();
        return;
    }
    // The old item has to be deleted before the pointer is overwritten, or nothing here could
    // remove it from its context any more. The new one must be in place before the incompatibility
    // step below, which reads representedItem_.
    dropRepresentedItem();
    representedItem_ = item;
    contentType_ = item->contentType();
    updateListCellDetails(item);

    // Local and library items load by their own path and show their ready thumbnail meanwhile; the
    // others load the thumbnail URL, with the default picture as placeholder.
    if (item->isLocalContentItem() || item->isLibraryAsset()) {
        pf::ImagePtr placeholder = item->thumbImage() ? item->thumbImage() : defaultThumbnailImageForItem(*item, false);
        setImageWithItemAtFilePath(placeholderImageView_, item->url().value_or(""), placeholder,
                                   static_cast<long>(contentType_));
    } else {
        pf::ImagePtr placeholder = defaultThumbnailImageForItem(*item, false);
        std::optional<std::string> thumb = item->thumbUrl();
        pf::URLPtr url = thumb && !thumb->empty() ? quillonAbsoluteURLForRelativePath(*thumb) : nullptr;
        setImageWithURL(placeholderImageView_, url, placeholder, 0);
    }

    if (itemIsIncompatible(item.get())) {
        IncompatibilityPictures pictures = incompatibilityPicturesFor(contentType_);
        setIncompatibilityIndicatorViewWithDefaultThumbnail(pictures.noThumbnail, pictures.overThumbnail);
    } else {
        incompatibility_->setHidden(true);
    }

    // The title comes from the pin, not from the item built out of its archive. The pin can't be
    // null here, since a null pin gives no item.
    titleLabel_->setText(favorite->titleForCell().value_or(""));

    if (auto video = std::dynamic_pointer_cast<VLVideoItem>(item)) {
        // This has to follow the picture loading above, because it cancels that load and puts the
        // fixed icon in its place. A video without a genre doesn't match.
        if (video->videoGenre() == std::optional<std::string>(kCellHomeVideosGenre) && isNilOrEmpty(video->thumbUrl()))
            setHomeVideoDefaultIcons();
    }
}

void VLCollectionViewCell::updateListCellDetails(const std::shared_ptr<VLBaseItem>& item) {
    // Labels are assigned on both paths, so a row reused from a song to another kind doesn't keep
    // the artist or album.
    if (auto song = std::dynamic_pointer_cast<VLMusicSongItem>(item)) {
        details1_->setText(cellTextOrEmpty(song->artist()));
        details2_->setText(cellTextOrEmpty(song->album()));
        const double duration = song->duration();
        itemCountLabel_->setText(duration == 0 ? std::string(kCellNoDetail) : displayFileDuration(duration, 2));
        const unsigned long long size = song->size();
        details3_->setText(size == 0 ? std::string(kCellNoDetail) : humanReadableStringWithBytesValue(size));
        return;
    }
    details1_->setText("");
    details2_->setText("");
    details3_->setText(kCellNoDetail);
    itemCountLabel_->setText(kCellNoDetail);
}

void VLCollectionViewCell::setIncompatibilityIndicatorViewWithDefaultThumbnail(const std::string& defaultThumbnail,
                                                                               const std::string& thumbnailOverlay) {
    // With a thumbnail present the overlay variant is used, otherwise the standalone picture. A
    // cell without an item counts as having none.
    const bool noThumbnail = !representedItem_ || isNilOrEmpty(representedItem_->thumbUrl());
    incompatibility_->setImage(pf::Image::imageNamed(noThumbnail ? defaultThumbnail : thumbnailOverlay));
    incompatibility_->setHidden(false);
}

void VLCollectionViewCell::setHomeVideoDefaultIcons() {
    cancelCurrentImageLoad(*placeholderImageView_);
    placeholderImageView_->setImage(nullptr);
    placeholderImageView_->setImage(pf::Image::imageNamed(kCellHomeVideoThumbnail));
}
