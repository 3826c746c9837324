/*
 * Fills a song list's header from whichever kind of music item it is given. Setting an item moves
 * the artwork observer from the old item to the new one, works out the four texts by the item's
 * type, then shows its loaded artwork or a placeholder while a load is started. When the item
 * later reports a change of artwork, the image is applied on the main run loop. The cell owns its
 * item but refers to its labels and image view weakly, so those live only as long as something
 * else, such as the view hierarchy, holds them.
 */
#include "app/tablet/VLAlbumHeaderCell.h"

#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLThumbnailUtilities.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/http/UIImageView+WebCache.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace {

// Adding, removing and checking the observer all use this one key path; they must agree, or a
// registration would outlive its item or its notices would be ignored.
constexpr char kAlbumHeaderThumbImage[] = "thumbImage";

/// The interface file: the artwork on the left, the four texts beside it.
std::vector<pf::ObjectPtr> buildAlbumHeaderNib(const pf::ObjectPtr&) {
    auto cell = std::make_shared<VLAlbumHeaderCell>();
    cell->setFrame({0, 0, 768, VLAlbumHeaderCell::kHeight});
    auto artwork = std::make_shared<pf::ImageView>(pf::Rect{10, 5, 80, 80});
    auto title = pf::Label::create(pf::Rect{100, 8, 600, 22});
    auto artist = pf::Label::create(pf::Rect{100, 30, 600, 18});
    auto year = pf::Label::create(pf::Rect{100, 48, 300, 18});
    auto genre = pf::Label::create(pf::Rect{100, 66, 300, 18});
    // The outlets are weak, so the views have to be added to the cell before the local pointers go
    // out of scope.
    for (const std::shared_ptr<pf::View>& v :
         {std::shared_ptr<pf::View>(artwork), std::shared_ptr<pf::View>(title), std::shared_ptr<pf::View>(artist),
          std::shared_ptr<pf::View>(year), std::shared_ptr<pf::View>(genre)}) {
        cell->addSubview(v);
    }
    cell->setOutlets(title, artist, year, genre, artwork);
    return {cell};
}

}  // namespace

VLAlbumHeaderCell::~VLAlbumHeaderCell() {
    // Undoes the registration made in setRepresentedItem, which exists only while there is an
    // item. The raw pointer is passed because no new shared pointer to the cell can be had during
    // destruction.
    if (representedItem_) kvoProxyRemoveObserver(representedItem_, this, kAlbumHeaderThumbImage);
}

std::shared_ptr<VLAlbumHeaderCell> VLAlbumHeaderCell::loadFromNib() {
    // Registered on the first load only; later loads find the name already taken and reuse it.
    if (!pf::Nib::exists(kNibName)) pf::Nib::registerNib(kNibName, {768, kHeight}, buildAlbumHeaderNib);
    for (const auto& object : pf::Nib::loadNibNamed(kNibName, nullptr)) {
        if (auto cell = std::dynamic_pointer_cast<VLAlbumHeaderCell>(object)) {
            cell->setupDefaults();
            return cell;
        }
    }
    return nullptr;
}

void VLAlbumHeaderCell::setOutlets(const std::shared_ptr<pf::Label>& title, const std::shared_ptr<pf::Label>& artist,
                                   const std::shared_ptr<pf::Label>& year, const std::shared_ptr<pf::Label>& genre,
                                   const std::shared_ptr<pf::ImageView>& artwork) {
    albumTitle_ = title;
    artistName_ = artist;
    albumYear_ = year;
    genre_ = genre;
    thumbnailImageView_ = artwork;
}

void VLAlbumHeaderCell::setupDefaults() {
    setUserInteractionEnabled(false);
    auto content = contentView();
    content->setBackgroundColor(backgroundColor());
    content->setFrame(bounds());
    // The labels and artwork are added to the cell itself, beside the content view, so the content
    // view with its background colour must lie behind them or it would cover them.
    sendSubviewToBack(content);
}

void VLAlbumHeaderCell::setRepresentedItem(const std::shared_ptr<pf::Object>& object) {
    auto item = std::dynamic_pointer_cast<VLBaseItem>(object);
    // An object of another type is treated like null: the item already shown stays, along with its
    // observer.
    if (!item || item == representedItem_) return;
    // The old item must be released from observation before the member is overwritten, as it is
    // the only record of where the cell is registered.
    if (representedItem_) kvoProxyRemoveObserver(representedItem_, this, kAlbumHeaderThumbImage);
    representedItem_ = item;
    // Observing starts before setArtwork reads the image, so artwork that arrives in between still
    // brings a notice.
    kvoProxyAddObserver(item, self<VLAlbumHeaderCell>(), kAlbumHeaderThumbImage, 0, nullptr);
    if (auto label = albumTitle()) label->setText(albumTitleText());
    if (auto label = artistName()) label->setText(artistText());
    if (auto label = albumYear()) label->setText(albumYearText());
    if (auto label = genre()) label->setText(genreText());
    setArtwork();
    setNeedsDisplay();
}

// A song gives its album's name, not its own title. Artists and genres give an empty string, and
// what remains, such as an album, gives its updated title.
std::string VLAlbumHeaderCell::albumTitleText() const {
    if (auto song = std::dynamic_pointer_cast<VLMusicSongItem>(representedItem_)) return song->album().value_or("");
    if (std::dynamic_pointer_cast<VLMusicArtistItem>(representedItem_) ||
        std::dynamic_pointer_cast<VLMusicGenreItem>(representedItem_)) {
        return "";
    }
    return representedItem_ ? representedItem_->updatedTitle().value_or("") : "";
}

// An artist item's own title is used here, so its name appears on the artist line while the album
// title stays empty.
std::string VLAlbumHeaderCell::artistText() const {
    if (auto song = std::dynamic_pointer_cast<VLMusicSongItem>(representedItem_)) return song->artist().value_or("");
    if (auto album = std::dynamic_pointer_cast<VLMusicAlbumItem>(representedItem_)) return album->artist().value_or("");
    if (auto artist = std::dynamic_pointer_cast<VLMusicArtistItem>(representedItem_))
        return artist->title().value_or("");
    return "";
}

std::string VLAlbumHeaderCell::albumYearText() const {
    if (auto album = std::dynamic_pointer_cast<VLMusicAlbumItem>(representedItem_)) return album->year().value_or("");
    return "";
}

std::string VLAlbumHeaderCell::genreText() const {
    if (auto song = std::dynamic_pointer_cast<VLMusicSongItem>(representedItem_)) return song->genre().value_or("");
    return "";
}

void VLAlbumHeaderCell::setArtwork() {
    auto artwork = thumbnailImageView();
    if (!artwork || !representedItem_) return;
    // Artwork already in memory is shown at once, with no placeholder and no load.
    if (representedItem_->thumbImage()) {
        artwork->setImage(representedItem_->thumbImage());
        return;
    }
    pf::ImagePtr placeholder = defaultThumbnailImageForContentType(representedItem_->contentType(), true);
    if (auto song = std::dynamic_pointer_cast<VLMusicSongItem>(representedItem_)) {
        // A song with a non-empty genre gets that genre's placeholder in place of the one for its
        // content type.
        if (const auto g = song->genre(); g && !g->empty()) placeholder = defaultThumbnailImageForMusicGenre(g, true);
    }
    const auto thumb = representedItem_->thumbUrl();
    setImageWithURL(artwork, thumb ? quillonAbsoluteURLForRelativePath(*thumb) : nullptr, placeholder, 0);
}

void VLAlbumHeaderCell::observeValueForKeyPath(const std::string& keyPath, pf::Observable*, const pf::Dictionary&,
                                               void*) {
    if (keyPath != kAlbumHeaderThumbImage) return;
    std::weak_ptr<VLAlbumHeaderCell> weak = self<VLAlbumHeaderCell>();
    // The change may be reported from another thread, so the view is touched only on the main run
    // loop. The weak pointer lets the cell go away while the block is queued.
    pf::RunLoop::main().perform([weak] {
        auto cell = weak.lock();
        if (!cell || !cell->representedItem_) return;
        // The image is read from the item shown now, not from the one that sent the notice, so a
        // late notice cannot put a previous item's artwork in a cell that has moved on. A null
        // image leaves the current picture in place.
        const auto& image = cell->representedItem_->thumbImage();
        auto artwork = cell->thumbnailImageView();
        if (image && artwork) artwork->setImage(image);
    });
}
