#pragma once

// A favourite's tile or row in the collection screen: the thumbnail, the
// title, three detail labels and a count label (a song's artist, album, size
// and duration), the selection check mark, a spinner over a dimming view
// while the record's item is fetched, and the picture for files the phone
// cannot open. Built as the grid tile "CVCell" or the list row "CVCellList".
// Main thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/CollectionViewCell.h"

namespace pf {
class ActivityIndicatorView;
class ImageView;
class Label;
class View;
}  // namespace pf
class VLBaseItem;
class VLFavoriteItem;

class VLCollectionViewCell : public pf::CollectionViewCell {
public:
    static constexpr char kGridIdentifier[] = "CVCell";
    static constexpr char kListIdentifier[] = "CVCellList";
    static constexpr unsigned long kContentAutoresizingMask = 18;  // flexible width and height

    /// A grid tile (false) or a list row (true), its views in place.
    explicit VLCollectionViewCell(bool list = false);
    ~VLCollectionViewCell() override;

    void awakeFromNib() override;
    bool activityFlag() const { return activityFlag_; }
    void setActivityFlag(bool on);
    /// Fills the cell from a pin; the item is built in `displayContext`, which
    /// is never saved. A pin whose archive builds no item clears the cell.
    void updateCellWithItem(const std::shared_ptr<VLFavoriteItem>& favorite,
                            const pf::ManagedObjectContextPtr& displayContext);
    void updateListCellDetails(const std::shared_ptr<VLBaseItem>& item);
    void setIncompatibilityIndicatorViewWithDefaultThumbnail(const std::string& defaultThumbnail,
                                                             const std::string& thumbnailOverlay);
    void setHomeVideoDefaultIcons();

    unsigned long contentType() const { return contentType_; }
    const std::shared_ptr<VLBaseItem>& representedItem() const { return representedItem_; }
    bool isListCell() const { return list_; }

    // Outlets.
    const std::shared_ptr<pf::ImageView>& placeholderImageView() const { return placeholderImageView_; }
    const std::shared_ptr<pf::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<pf::Label>& representedItemDetailsLabel1() const { return details1_; }
    const std::shared_ptr<pf::Label>& representedItemDetailsLabel2() const { return details2_; }
    const std::shared_ptr<pf::Label>& representedItemDetailsLabel3() const { return details3_; }
    const std::shared_ptr<pf::Label>& itemCountLabel() const { return itemCountLabel_; }
    const std::shared_ptr<pf::ImageView>& checkMark() const { return checkMark_; }
    const std::shared_ptr<pf::ImageView>& incompatibilityIndicatorView() const { return incompatibility_; }
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator() const { return activityIndicator_.lock(); }
    std::shared_ptr<pf::View> activityIndicatorOverlay() const { return activityIndicatorOverlay_.lock(); }

    void prepareForReuse() override;

private:
    void startSpinner();
    void stopSpinner();
    void clearShownItem();
    void dropRepresentedItem();

    bool list_;
    bool activityFlag_ = false;
    unsigned long contentType_ = 0;
    std::shared_ptr<VLBaseItem> representedItem_;
    std::shared_ptr<pf::ImageView> placeholderImageView_;
    std::shared_ptr<pf::Label> titleLabel_;
    std::shared_ptr<pf::Label> details1_;
    std::shared_ptr<pf::Label> details2_;
    std::shared_ptr<pf::Label> details3_;
    std::shared_ptr<pf::Label> itemCountLabel_;
    std::shared_ptr<pf::ImageView> checkMark_;
    std::shared_ptr<pf::ImageView> incompatibility_;
    std::weak_ptr<pf::ActivityIndicatorView> activityIndicator_;
    std::weak_ptr<pf::View> activityIndicatorOverlay_;
};
