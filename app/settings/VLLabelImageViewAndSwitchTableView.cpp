#include "app/settings/VLLabelImageViewAndSwitchTableView.h"

#include "platform/ui/Image.h"

VLLabelImageViewAndSwitchTableView::VLLabelImageViewAndSwitchTableView(pf::TableViewCellStyle style,
                                                                       std::string reuseIdentifier)
    : VLLabelAndSwitchTableViewCell(style, std::move(reuseIdentifier)) {
    folderImageView_ = std::make_shared<pf::ImageView>(kFolderImageViewFrame);
    folderImageView_->setImage(pf::Image::imageNamed(kFolderImageName));
    contentView()->addSubview(folderImageView_);
}

void VLLabelImageViewAndSwitchTableView::layoutSubviews() {
    VLLabelAndSwitchTableViewCell::layoutSubviews();
    const auto& label = myLabel();
    if (!label || !folderImageView_) return;
    const pf::Rect image = folderImageView_->frame();
    pf::Rect frame = label->frame();
    frame.origin.x = image.origin.x + image.size.width + kLabelGap;
    frame.origin.y = 0;
    const double switchWidth = mySwitch() ? mySwitch()->frame().size.width : 0;
    frame.size.width = bounds().size.width - frame.origin.x - switchWidth - kRightMargin;
    label->setFrame(frame);
}
