#include "app/cloudsync/VLCloudStorageCells.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace {

constexpr char kCloudHeaderNib[] = "VLCloudHeaderView";
constexpr double kCloudHeaderWidth = 320;
constexpr long kServicePictureTag = 1;
constexpr long kTintedPictureTag = 3;
constexpr double kCloudPictureSize = 80;
constexpr double kCloudInfoMargin = 15;

constexpr char kCloudInfoFirstParagraph[] =
    "Synchronize your device to your cloud storage account. You will have access to your cloud files anywhere, even "
    "when you don\u2019t have an Internet connection.";
constexpr char kCloudInfoSecondParagraph[] =
    "Your device will automatically update changes to and from your cloud storage each time it has access to the "
    "Internet.";

/// A label that shrinks its font down to 10 points to fit its width.
void setUpCloudRowLabel(pf::Label& label, const std::shared_ptr<pf::Font>& font,
                        const std::shared_ptr<pf::Color>& colour, unsigned long autoresizing) {
    label.setFont(font);
    label.setBackgroundColor(pf::Color::clearColor());
    label.setNumberOfLines(0);
    label.setAutoresizingMask(autoresizing);
    if (font && font->pointSize() > 0) label.setMinimumScaleFactor(10 / font->pointSize());
    label.setAdjustsFontSizeToFitWidth(true);
    label.setTextColor(colour);
    label.setLineBreakMode(pf::LineBreakMode::TruncatingTail);
}

// The information cell's layout: the pictures above the text, on the cell
// itself so that the content view's transparency leaves them visible.
std::vector<pf::ObjectPtr> buildCloudHeaderView(const pf::ObjectPtr&) {
    auto cell = std::make_shared<VLCloudStorageInformationTableViewCell>();
    cell->setFrame({0, 0, kCloudHeaderWidth, VLCloudStorageInformationTableViewCell::kRowHeight});
    const double pictureY = kCloudInfoMargin;
    auto service =
        std::make_shared<pf::ImageView>(pf::Rect{kCloudHeaderWidth / 2 - kCloudPictureSize - kCloudInfoMargin / 2,
                                                 pictureY, kCloudPictureSize, kCloudPictureSize});
    service->setTag(kServicePictureTag);
    service->setContentMode(pf::ContentMode::ScaleAspectFit);
    auto tinted = std::make_shared<pf::ImageView>(
        pf::Rect{kCloudHeaderWidth / 2 + kCloudInfoMargin / 2, pictureY, kCloudPictureSize, kCloudPictureSize});
    tinted->setTag(kTintedPictureTag);
    tinted->setContentMode(pf::ContentMode::ScaleAspectFit);
    tinted->setImage(pf::Image::imageNamed("img_settings_device"));
    const double labelY = pictureY + kCloudPictureSize + kCloudInfoMargin;
    auto info = std::make_shared<pf::Label>(
        pf::Rect{kCloudInfoMargin, labelY, kCloudHeaderWidth - 2 * kCloudInfoMargin,
                 VLCloudStorageInformationTableViewCell::kRowHeight - labelY - kCloudInfoMargin});
    info->setNumberOfLines(0);
    info->setFont(defaultCaptionTextFont());
    info->setTextColor(defaultCellDetailTextColor());
    info->setTextAlignment(pf::TextAlignment::Center);
    info->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    cell->addSubview(service);
    cell->addSubview(tinted);
    cell->addSubview(info);
    return {cell};
}

}  // namespace

// MARK: - The service row

VLCloudStorageImageAndLabelTableViewCell::VLCloudStorageImageAndLabelTableViewCell(pf::TableViewCellStyle style,
                                                                                   const std::string& reuseIdentifier)
    : pf::TableViewCell(style, reuseIdentifier) {
    const auto content = contentView();
    const pf::Rect bounds = content->bounds();
    const double width = bounds.width();
    const double height = bounds.height();
    thumbnailImageView_ = std::make_shared<pf::ImageView>(pf::Rect{15, 0, 30, 30});
    thumbnailImageView_->setContentMode(pf::ContentMode::ScaleAspectFit);
    thumbnailImageView_->setBackgroundColor(pf::Color::clearColor());
    nameLabel_ = std::make_shared<pf::Label>(pf::Rect{50, 0, width - 50, 30});
    setUpCloudRowLabel(*nameLabel_, defaultCellTextFont(), defaultCellTextColor(),
                       pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleBottomMargin);
    detailLabel_ = std::make_shared<pf::Label>(pf::Rect{50, 30, width - 50, height - 30});
    setUpCloudRowLabel(*detailLabel_, defaultCaptionTextFont(), defaultCellDetailTextColor(),
                       pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    content->addSubview(thumbnailImageView_);
    content->addSubview(nameLabel_);
    content->addSubview(detailLabel_);
}

std::shared_ptr<VLCloudStorageImageAndLabelTableViewCell> VLCloudStorageImageAndLabelTableViewCell::initWithStyle(
    pf::TableViewCellStyle style, const std::string& reuseIdentifier) {
    return std::make_shared<VLCloudStorageImageAndLabelTableViewCell>(style, reuseIdentifier);
}

void VLCloudStorageImageAndLabelTableViewCell::setSelected(bool selected, bool animated) {
    pf::TableViewCell::setSelected(selected, animated);
    if (selected) contentView()->setBackgroundColor(halvornBlueColor());
}

// MARK: - The information cell

VLCloudStorageInformationTableViewCell::VLCloudStorageInformationTableViewCell(const std::string& reuseIdentifier)
    : pf::TableViewCell(pf::TableViewCellStyle::Default, reuseIdentifier) {}

std::shared_ptr<VLCloudStorageInformationTableViewCell>
VLCloudStorageInformationTableViewCell::loadFromNibForContentType(long cloudType) {
    if (!pf::Nib::exists(kCloudHeaderNib))
        pf::Nib::registerNib(kCloudHeaderNib, pf::Size{kCloudHeaderWidth, kRowHeight}, buildCloudHeaderView);
    for (const pf::ObjectPtr& object : pf::Nib::loadNibNamed(kCloudHeaderNib, nullptr)) {
        auto cell = std::dynamic_pointer_cast<VLCloudStorageInformationTableViewCell>(object);
        if (!cell) continue;
        cell->setCloudStorageContentType(cloudType);
        cell->update();
        cell->contentView()->setAlpha(0);
        return cell;
    }
    return nullptr;
}

std::shared_ptr<VLCloudStorageInformationTableViewCell> VLCloudStorageInformationTableViewCell::loadFromNib() {
    return loadFromNibForContentType(3);
}

void VLCloudStorageInformationTableViewCell::awakeFromNib() {
    pf::TableViewCell::awakeFromNib();
    imageViews_.clear();
    for (const auto& view : subviews()) {
        if (auto image = std::dynamic_pointer_cast<pf::ImageView>(view))
            imageViews_.push_back(image);
        else if (auto label = std::dynamic_pointer_cast<pf::Label>(view))
            infoLabel_ = label;
    }
}

void VLCloudStorageInformationTableViewCell::update() {
    if (auto label = infoLabel())
        label->setText(VLLocalizedString(kCloudInfoFirstParagraph) + "\n\n" +
                       VLLocalizedString(kCloudInfoSecondParagraph));
    for (const auto& view : imageViews_) {
        if (view->tag() == kServicePictureTag) view->setImage(imageForCurrentCloudStorageContentType());
        if (view->tag() == kTintedPictureTag) {
            if (const auto own = view->image(); own && grayColorText())
                view->setImage(fillWithColor(*own, *grayColorText()));
            break;
        }
    }
}

std::shared_ptr<pf::Image> VLCloudStorageInformationTableViewCell::imageForCurrentCloudStorageContentType() const {
    switch (cloudStorageContentType_) {
        case 0:
            return pf::Image::imageNamed("img_logo_dropbox");
        case 1:
            return pf::Image::imageNamed("img_settings_logo_google_drive");
        default:
            return pf::Image::imageNamed("icon-cloud");
    }
}
