#pragma once

// A file or folder row of the document picker's folder screen, filled from a
// dictionary: title, type, size, image, whether it can be chosen and whether
// it leads further.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"

namespace pf {
class ImageView;
class Label;
}  // namespace pf

inline constexpr char kVLEItemCellTitleKey[] = "kVLEItemCellTitleKey";
inline constexpr char kVLEItemCellTypeKey[] = "kVLEItemCellTypeKey";
inline constexpr char kVLEItemCellSizeKey[] = "kVLEItemCellSizeKey";
inline constexpr char kVLEItemCellImageKey[] = "kVLEItemCellImageKey";
inline constexpr char kVLEItemCellSelectKey[] = "kVLEItemCellSelectKey";
inline constexpr char kVLEItemCellAccessoryKey[] = "kVLEItemCellAccessoryKey";

class VLEItemTableViewCell : public pf::TableViewCell {
public:
    explicit VLEItemTableViewCell(std::string reuseIdentifier = reusableIdentifier());
    static std::string reusableIdentifier() { return "VLEItemTableViewCell"; }

    const std::shared_ptr<pf::Image>& cellImage() const { return cellImage_; }
    void setCellImage(std::shared_ptr<pf::Image> image);
    const std::optional<std::string>& itemTitle() const { return itemTitle_; }
    void setItemTitle(std::optional<std::string> title);
    const std::optional<std::string>& explicitItemSize() const { return explicitItemSize_; }
    void setExplicitItemSize(std::optional<std::string> size);
    const std::optional<std::string>& itemType() const { return itemType_; }
    void setItemType(std::optional<std::string> type);
    bool selectableLayout() const { return selectableLayout_; }
    /// Blue title with dark grey size and type, or all three in the light grey.
    void setSelectableLayout(bool selectable);
    void customizeWithInfo(const pf::Dictionary& info);

    std::shared_ptr<pf::ImageView> cellImageView;
    std::shared_ptr<pf::Label> cellTitleLabel;
    std::shared_ptr<pf::Label> cellSizeLabel;
    std::shared_ptr<pf::Label> cellTypeLabel;

    void layoutSubviews() override;
    std::string className() const override { return "VLEItemTableViewCell"; }

private:
    std::shared_ptr<pf::Image> cellImage_;
    std::optional<std::string> itemTitle_;
    std::optional<std::string> explicitItemSize_;
    std::optional<std::string> itemType_;
    bool selectableLayout_ = false;
};
