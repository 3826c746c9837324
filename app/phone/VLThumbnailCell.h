#pragma once

// A table row of equal thumbnail tiles, one tile controller per tile. The row
// lays the tiles out, hands each its item and passes what the tiles report
// on to its screen.

#include <memory>
#include <optional>
#include <vector>

#include "app/phone/VLCellItemDelegate.h"
#include "app/phone/VLCellItemHelper.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

inline constexpr char kVLThumbnailCellIdentifier[] = "CategoryThumbCell";
/// Phone rows: 3 tiles, 148 points high (204 in a modal screen on a tablet).
inline constexpr long kVLThumbnailsPerRowPhone = 3;
inline constexpr double kVLThumbnailRowHeightPhone = 148;

class VLThumbnailCell : public pf::TableViewCell, public VLCellItemDelegate {
public:
    VLThumbnailCell(pf::TableViewCellStyle style, std::string reuseIdentifier, long displayEnvironment = 0);
    /// `initWithStyle:reuseIdentifier:displayEnviroment:`.
    static std::shared_ptr<VLThumbnailCell> create(pf::TableViewCellStyle style, const std::string& reuseIdentifier,
                                                   long displayEnvironment = 0);

    const std::vector<std::shared_ptr<VLCellItemHelper>>& cellItemHelpers() const { return helpers_; }
    const pf::Array& items() const { return items_; }
    long displayEnvironment() const { return displayEnvironment_; }
    unsigned long contentType() const { return contentType_; }
    void setContentType(unsigned long type) { contentType_ = type; }
    unsigned long numberOfThumbnailsPerRow() const { return perRow_; }
    void setNumberOfThumbnailsPerRow(unsigned long n) { perRow_ = n; }
    bool isLocalContentFolder() const { return localContentFolder_; }
    void setIsLocalContentFolder(bool local) { localContentFolder_ = local; }
    double marginDx() const { return marginDx_; }
    void setMarginDx(double v) { marginDx_ = v; }
    double marginDy() const { return marginDy_; }
    void setMarginDy(double v) { marginDy_ = v; }
    double interspaceDx() const { return interspaceDx_; }
    void setInterspaceDx(double v) { interspaceDx_ = v; }
    /// Width kept free at the row's right edge, where the list's letter index stands.
    double trailingInset() const { return trailingInset_; }
    void setTrailingInset(double v);
    std::shared_ptr<VLCellItemDelegate> thumbanilCellDelegate() const { return delegate_.lock(); }
    void setThumbanilCellDelegate(const std::shared_ptr<VLCellItemDelegate>& d) { delegate_ = d; }

    /// Items (object values) at most `numberOfThumbnailsPerRow` long.
    void updateWithItems(const pf::Array& items);
    void hideItemsFromIndex(long from, long to);
    void showMark(bool show);
    void layoutSubviews() override;
    void layoutCellHelpers();

    /// "imageView", "photoItem" and "frameValue" of the tile under the point
    /// (row coordinates); none in a margin, a gap or on a tile without an item.
    std::optional<pf::Dictionary> infoForImageViewContainingPoint(pf::Point point) const;
    /// The same for the tile showing the item (or one with the same URL), its
    /// frame in the key window's coordinates.
    std::optional<pf::Dictionary> infoForPhotoItem(const pf::Value& item, unsigned long index) const;
    pf::Rect getCoordonatesOfFirstThumbnailSuperViewCoordSystem();

    // VLCellItemDelegate: the tiles' reports, passed on.
    void cellItemViewItemTapped(const std::shared_ptr<pf::View>& view,
                                const std::shared_ptr<VLBaseItem>& item) override;
    void cellItemViewItemTappedForDelete(const std::shared_ptr<pf::View>& view,
                                         const std::shared_ptr<VLBaseItem>& item) override;
    bool cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) override;
    bool cellItemViewRemoteItemLongPressed(const std::shared_ptr<pf::View>& view,
                                           const std::shared_ptr<VLBaseItem>& item) override;

private:
    void setup();
    void createThumbnailViews();

    std::vector<std::shared_ptr<VLCellItemHelper>> helpers_;
    pf::Array items_;
    long displayEnvironment_ = 0;
    unsigned long contentType_ = 0;
    unsigned long perRow_ = 1;
    bool localContentFolder_ = false;
    double marginDx_ = 5.0;
    double trailingInset_ = 0;
    double marginDy_ = 2.0;
    double interspaceDx_ = 2.0;
    std::weak_ptr<VLCellItemDelegate> delegate_;
};
