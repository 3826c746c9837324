/*
 * Keeps a device row's leading slot and trailing icon in step with its connection state. The slot
 * holds the image view and a spinner in the same place, and one is hidden while the other shows.
 * The trailing icon is chosen from the device and the stored failure flag at the moment an
 * accessory setter runs, so the flag must be set before that call.
 */
#include "app/settings/VLZRVDeviceTableViewCell.h"

#include "app/connection/VLPelloranNetworkItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr long kZRVCellWiredNetworkType = 2;

}  // namespace

VLZRVDeviceTableViewCell::VLZRVDeviceTableViewCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    spinner_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    spinner_->setHidesWhenStopped(true);
    contentView()->addSubview(spinner_);
    setSelectionStyle(pf::TableViewCellSelectionStyle::Default);
}

void VLZRVDeviceTableViewCell::setIsTryingToConnect(bool trying) {
    isTryingToConnect_ = trying;
    if (trying) {
        contentView()->bringSubviewToFront(spinner_);
        spinner_->setHidden(false);
        spinner_->startAnimating();
        // The image is hidden, not cleared, so it comes back unchanged when the attempt ends.
        imageView()->setHidden(true);
    } else {
        spinner_->setHidden(true);
        spinner_->stopAnimating();
        imageView()->setHidden(false);
    }
}

void VLZRVDeviceTableViewCell::setAccessoryImage(const std::string& name) {
    accessoryImageName_ = name;
    setAccessoryView(std::make_shared<pf::ImageView>(pf::Image::imageNamed(name)));
}

// A device of type 2 after a failure gives "icon-lan-error"; one of another type with no failure
// gives "icon-wifi".
void VLZRVDeviceTableViewCell::setCellAccessoryViewForDevice(const VLPelloranNetworkItem& device) {
    const std::string base = device.deviceNetworkType() == kZRVCellWiredNetworkType ? "icon-lan" : "icon-wifi";
    setAccessoryImage(isFailedToConnectNetwork_ ? base + "-error" : base);
}

void VLZRVDeviceTableViewCell::setCellAccessoryViewForVorrelAgent(const VLRemoteAccessDevice& device) {
    const std::string base = device.isAvailableThroughCellular() ? "icon-carrier" : "icon-net";
    setAccessoryImage(isFailedToConnectNetwork_ ? base + "-error" : base);
}

void VLZRVDeviceTableViewCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect content = contentView()->bounds();
    const auto& image = imageView();
    image->setFrame(pf::Rect{kLeadingImageX, 0, kLeadingImageWidth, content.size.height});
    image->setContentMode(pf::ContentMode::Center);
    image->setBackgroundColor(pf::Color::clearColor());
    // With a content width of 320 the text runs from 57 to 317, clear of the image, which ends at
    // 45.
    if (const auto& text = textLabel())
        text->setFrame(pf::Rect{kTextX, 0, content.size.width - kTextInset, content.size.height});
    // Must come after the image's frame is set, because the spinner takes its centre from it.
    spinner_->setCenter(image->center());
}
