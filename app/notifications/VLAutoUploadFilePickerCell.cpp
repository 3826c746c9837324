/*
 * Lays out the row once in the constructor and afterwards only changes its contents. Selection and
 * highlighting both end in updateSelectionMark, which derives the check mark from the cell's
 * current state.
 */
#include "app/notifications/VLAutoUploadFilePickerCell.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kPickerThumbSide = 66;
constexpr double kPickerRowMargin = 8;

}  // namespace

VLAutoUploadFilePickerCell::VLAutoUploadFilePickerCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    thumbImage_ = pf::ImageView::create();
    thumbImage_->setFrame(pf::Rect{kPickerRowMargin, 2, kPickerThumbSide, kPickerThumbSide});
    // The name starts at 2 * 8 + 66 = 82, one margin after the thumbnail, and ends at 262, before
    // the check mark at 280.
    fileNameLabel_ = pf::Label::create(pf::Rect{2 * kPickerRowMargin + kPickerThumbSide, 24, 180, 22});
    selectionImage_ = pf::ImageView::create(pf::Image::imageNamed("checkmark"));
    selectionImage_->setFrame(pf::Rect{280, 24, 22, 22});
    selectionImage_->setHidden(true);
    contentView()->addSubview(thumbImage_);
    contentView()->addSubview(fileNameLabel_);
    contentView()->addSubview(selectionImage_);
}

void VLAutoUploadFilePickerCell::setupCellWithImageAndName(const std::shared_ptr<pf::Image>& image,
                                                           const std::optional<std::string>& name) {
    setupCellWithImage(image);
    setupCellWithName(name);
}

void VLAutoUploadFilePickerCell::setupCellWithImage(const std::shared_ptr<pf::Image>& image) {
    thumbImage_->setImage(image);
    updateSelectionMark();
}

void VLAutoUploadFilePickerCell::setupCellWithName(const std::optional<std::string>& name) {
    fileNameLabel_->setText(name.value_or(""));
}

void VLAutoUploadFilePickerCell::setSelected(bool selected, bool animated) {
    // The base class has to store the new state first, because updateSelectionMark reads it back
    // through isSelected().
    pf::TableViewCell::setSelected(selected, animated);
    updateSelectionMark();
}

void VLAutoUploadFilePickerCell::setHighlighted(bool highlighted, bool animated) {
    pf::TableViewCell::setHighlighted(highlighted, animated);
    updateSelectionMark();
}

void VLAutoUploadFilePickerCell::updateSelectionMark() {
    // Either state is enough: a selected row keeps its mark when a touch ends and the highlight
    // goes.
    if (selectionImage_) selectionImage_->setHidden(!(isSelected() || isHighlighted()));
}
