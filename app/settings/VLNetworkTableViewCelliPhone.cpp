/*
 * Lays out one network row and maps its state to icons. The network flags only record a value and
 * ask for layout, and layoutSubviews then gives the check mark and lock their frames. Signal level
 * and connecting state act on their views at once. The check mark and spinner share the strip left
 * of the text, and their flags are independent of each other.
 */
#include "app/settings/VLNetworkTableViewCelliPhone.h"

#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {

constexpr char kNetworkCellBarsImagePrefix[] = "Selected-Sig-Strngth-";
constexpr double kNetworkCellCheckX = 7;
constexpr double kNetworkCellLockInset = 15;
// Measured from the right edge. With a width of 320 the text runs from 30 to 275, the bars from
// 275 to 290 and the lock from 305 to 320, so a change to one inset has to be matched in the
// others.
constexpr double kNetworkCellBarsInset = 45;
constexpr double kNetworkCellTextX = 30;
constexpr double kNetworkCellTextInset = 75;
constexpr pf::Rect kNetworkCellSpinnerFrame{8, 18, 14, 14};

}  // namespace

VLNetworkTableViewCelliPhone::VLNetworkTableViewCelliPhone(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    checkMark_ = pf::ImageView::create();
    checkMark_->setImage(pf::Image::imageNamed(kCheckMarkImage));
    checkMark_->setContentMode(pf::ContentMode::Center);
    lock_ = pf::ImageView::create();
    lock_->setImage(pf::Image::imageNamed(kLockImage));
    lock_->setContentMode(pf::ContentMode::Center);
    signal_ = pf::ImageView::create();
    signal_->setContentMode(pf::ContentMode::Center);
    spinner_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    spinner_->setFrame(kNetworkCellSpinnerFrame);
    // Starting and stopping the animation is thereby also what shows and hides the spinner.
    spinner_->setHidesWhenStopped(true);
    // The casts give the list a single element type, which the loop needs because the spinner is
    // not an image view.
    for (const auto& v : {std::static_pointer_cast<pf::View>(checkMark_), std::static_pointer_cast<pf::View>(lock_),
                          std::static_pointer_cast<pf::View>(signal_), std::static_pointer_cast<pf::View>(spinner_)})
        contentView()->addSubview(v);
    textLabel()->setBackgroundColor(pf::Color::clearColor());
    textLabel()->setTextColor(defaultCellTextColor());
    // Hides the bars until a level is set.
    setSignalStrength(0);
}

std::shared_ptr<VLNetworkTableViewCelliPhone> VLNetworkTableViewCelliPhone::initWithStyle(
    pf::TableViewCellStyle style, const std::string& reuseIdentifier) {
    return std::make_shared<VLNetworkTableViewCelliPhone>(style, reuseIdentifier);
}

std::string VLNetworkTableViewCelliPhone::imageNameForSignalStrength(long long level) {
    if (level == 0) return {};
    // Levels outside 1 to 3 share the last image: 2 gives a name ending in "-2", while 9 and -1
    // both give "-4".
    const long long shown = level >= 1 && level <= 3 ? level : 4;
    return kNetworkCellBarsImagePrefix + std::to_string(shown);
}

void VLNetworkTableViewCelliPhone::setIsDefaultNetwork(bool on) {
    isDefaultNetwork_ = on;
    setNeedsLayout();
}

void VLNetworkTableViewCelliPhone::setIsSecureNetwork(bool on) {
    isSecureNetwork_ = on;
    setNeedsLayout();
}

void VLNetworkTableViewCelliPhone::setSignalStrength(long long level) {
    signalStrength_ = level;
    const std::string name = imageNameForSignalStrength(level);
    signal_->setHidden(name.empty());
    // The image is cleared as well, so a reused row keeps no bars from its previous network.
    signal_->setImage(name.empty() ? nullptr : pf::Image::imageNamed(name));
}

void VLNetworkTableViewCelliPhone::setIsTryingToConnect(bool on) {
    isTryingToConnect_ = on;
    if (on)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
}

void VLNetworkTableViewCelliPhone::layoutSubviews() {
    // The base layout goes first because the label's y and height are read back below, and only
    // its x and width are replaced.
    pf::TableViewCell::layoutSubviews();
    const pf::Rect bounds = contentView()->bounds();
    const double w = bounds.size.width, h = bounds.size.height;
    // Icons take the full row height and are centred in it by their content mode; a flag that is
    // off collapses the frame to zero.
    checkMark_->setFrame(isDefaultNetwork_ ? pf::Rect{kNetworkCellCheckX, 0, kIconWidth, h} : pf::Rect{});
    lock_->setFrame(isSecureNetwork_ ? pf::Rect{w - kNetworkCellLockInset, 0, kIconWidth, h} : pf::Rect{});
    signal_->setFrame(pf::Rect{w - kNetworkCellBarsInset, 0, kIconWidth, h});
    spinner_->setFrame(kNetworkCellSpinnerFrame);
    textLabel()->setFrame(pf::Rect{kNetworkCellTextX, textLabel()->frame().origin.y, w - kNetworkCellTextInset,
                                   textLabel()->frame().size.height});
}
