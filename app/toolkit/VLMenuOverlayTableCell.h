#pragma once

// A row of the action bar's menu overlays: a title, an optional small
// action-bar button at its left, an optional icon as accessory, and a
// detail line naming the current choice.

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/TableViewCell.h"

namespace pf {
class ImageView;
}
class VLActionBarButton;

class VLMenuOverlayTableCell : public pf::TableViewCell {
public:
    /// Always of the subtitle style.
    explicit VLMenuOverlayTableCell(std::string reuseIdentifier = {});
    static std::shared_ptr<VLMenuOverlayTableCell> initWithStyle(pf::TableViewCellStyle style,
                                                                 const std::string& reuseIdentifier);

    long referenceType() const { return referenceType_; }
    void setReferenceType(long type);
    long reflectedType() const { return reflectedType_; }
    void setReflectedType(long type);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool selectedState() const { return selectedState_; }
    void setSelectedState(bool selected);
    bool displayActionButton() const { return displayActionButton_; }
    void setDisplayActionButton(bool display);
    bool displayIconAsAccessory() const { return displayIconAsAccessory_; }
    void setDisplayIconAsAccessory(bool display);
    const std::shared_ptr<VLActionBarButton>& actionButton() const { return actionButton_; }
    const std::shared_ptr<pf::ImageView>& accessoryImageView() const { return accessoryImageView_; }

    /// The layout switch row: 57 list, 58 thumbnails; other types change nothing.
    void updateCellForReflectionType(long type);
    void updateActionButton();
    void updateCell();
    void setupAccessoryImageView();
    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;
    void didPerformAction(const pf::ObjectPtr& sender);

    pf::ColorPtr defaultColor, selectedColor, disabledColor, defaultBackgroundColor, highlightBackgroundColor;

private:
    void setupDefaults();
    long referenceType_ = 0;
    long reflectedType_ = 0;
    bool enabled_ = true;
    bool selectedState_ = false;
    bool displayActionButton_ = false;
    bool displayIconAsAccessory_ = false;
    std::shared_ptr<VLActionBarButton> actionButton_;
    std::shared_ptr<pf::ImageView> accessoryImageView_;
};
