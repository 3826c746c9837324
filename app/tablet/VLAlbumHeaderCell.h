#pragma once

// The 90-point section header of an album, artist or genre's songs in list
// style: the artwork, the album's title, its artist, year and genre. It
// follows its item's artwork as it loads. Main thread, but the artwork may
// load on any thread.

#include <memory>
#include <string>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/ui/TableViewCell.h"

namespace pf {
class ImageView;
class Label;
}  // namespace pf
class VLBaseItem;

class VLAlbumHeaderCell : public pf::TableViewCell, public pf::KeyValueObserver {
public:
    static constexpr double kHeight = 90;
    static constexpr char kNibName[] = "VLAlbumHeaderCell";

    VLAlbumHeaderCell() : pf::TableViewCell(pf::TableViewCellStyle::Default, "") {}
    ~VLAlbumHeaderCell() override;
    /// The first header of the interface file, set up; none when it holds none.
    static std::shared_ptr<VLAlbumHeaderCell> loadFromNib();
    void setupDefaults();

    const std::shared_ptr<VLBaseItem>& representedItem() const { return representedItem_; }
    /// Shows an item: nothing when it is the one shown or no item at all.
    void setRepresentedItem(const std::shared_ptr<pf::Object>& object);
    std::string albumTitleText() const;
    std::string albumYearText() const;
    std::string artistText() const;
    std::string genreText() const;

    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    // Outlets.
    std::shared_ptr<pf::Label> albumTitle() const { return albumTitle_.lock(); }
    std::shared_ptr<pf::Label> artistName() const { return artistName_.lock(); }
    std::shared_ptr<pf::Label> albumYear() const { return albumYear_.lock(); }
    std::shared_ptr<pf::Label> genre() const { return genre_.lock(); }
    std::shared_ptr<pf::ImageView> thumbnailImageView() const { return thumbnailImageView_.lock(); }
    void setOutlets(const std::shared_ptr<pf::Label>& title, const std::shared_ptr<pf::Label>& artist,
                    const std::shared_ptr<pf::Label>& year, const std::shared_ptr<pf::Label>& genre,
                    const std::shared_ptr<pf::ImageView>& artwork);

private:
    void setArtwork();

    std::shared_ptr<VLBaseItem> representedItem_;
    std::weak_ptr<pf::Label> albumTitle_;
    std::weak_ptr<pf::Label> artistName_;
    std::weak_ptr<pf::Label> albumYear_;
    std::weak_ptr<pf::Label> genre_;
    std::weak_ptr<pf::ImageView> thumbnailImageView_;
};
