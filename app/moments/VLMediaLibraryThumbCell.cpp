/*
 * Builds the subviews of the photo-library cell and section header, and ties the selection mark's
 * visibility to the cell's selected state.
 */
#include "app/moments/VLMediaLibraryThumbCell.h"

VLMediaLibraryThumbCell::VLMediaLibraryThumbCell()
    : imageView_(std::make_shared<pf::ImageView>()),
      titleLabel_(std::make_shared<pf::Label>()),
      selectedMark_(std::make_shared<pf::ImageView>()) {
    contentView()->addSubview(imageView_);
    contentView()->addSubview(titleLabel_);
    // Added last so that it draws over the image and title.
    contentView()->addSubview(selectedMark_);
    selectedMark_->setHidden(true);
}

void VLMediaLibraryThumbCell::setSelected(bool selected) {
    pf::CollectionViewCell::setSelected(selected);
    selectedMark_->setHidden(!selected);
}

VLMediaLibraryHeaderView::VLMediaLibraryHeaderView() : titleLabel_(std::make_shared<pf::Label>()) {
    addSubview(titleLabel_);
}
