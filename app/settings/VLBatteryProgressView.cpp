/*
 * Paints a battery level as a coloured layer beneath a centred label. The constructor builds the
 * layers, and create() then starts the observation, because shared_from_this() needs an owning
 * pointer that does not exist during construction. Observed changes and direct calls both end in
 * showBatteryProgressFor(), which stores the percentage that later layout passes turn into a width
 * again.
 */
#include "app/settings/VLBatteryProgressView.h"

#include <cmath>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/ui/Font.h"

namespace {

constexpr char kBatteryChargingKeyPath[] = "batteryStatusCharging";
// %ld matches the long that is passed in and %% prints one percent sign: 55 gives "Charging 55%".
// Translations have to keep both.
constexpr char kBatteryChargingFormat[] = "Charging %ld%%";
constexpr char kBatteryRemainingFormat[] = "Charge remaining %ld%%";

}  // namespace

VLBatteryProgressView::VLBatteryProgressView(const pf::Rect& frame) : pf::View(frame) {
    setBackgroundColor(batteryIndicatorViewBackgroundColor());
    layer()->setBorderWidth(kBorderWidth);
    layer()->setBorderColor(halvornGrayColor());
    // Half the height turns the ends into half circles: a bar 40 high gets a radius of 20.
    layer()->setCornerRadius(frame.size.height / 2);
    // Cuts the square-cornered fill layer to the rounded outline.
    setClipsToBounds(true);

    progressLayer_ = pf::Layer::layer();
    progressLayer_->setFrame({0, 0, 0, frame.size.height});
    // Added before the label, so the text is drawn over the fill.
    layer()->addSublayer(progressLayer_);

    infoLabel_ = pf::Label::create();
    infoLabel_->setTextColor(pf::Color::whiteColor());
    infoLabel_->setBackgroundColor(pf::Color::clearColor());
    infoLabel_->setTextAlignment(pf::TextAlignment::Center);
    infoLabel_->setAdjustsFontSizeToFitWidth(true);
    addSubview(infoLabel_);
}

VLBatteryProgressView::~VLBatteryProgressView() {
    // If the manager is already gone, there is nothing left to unregister from.
    if (auto manager = observed_.lock()) {
        kvoProxyRemoveObserver(manager, this, kBatteryChargingKeyPath);
        kvoProxyRemoveObserver(manager, this, kVLBatteryStatusChargedPercentage);
    }
}

std::shared_ptr<VLBatteryProgressView> VLBatteryProgressView::create(const pf::Rect& frame) {
    auto view = std::make_shared<VLBatteryProgressView>(frame);
    view->startObserving();
    return view;
}

void VLBatteryProgressView::startObserving() {
    auto manager = VLPelloranConnectionManager::sharedInstance();
    observed_ = manager;
    auto self = std::dynamic_pointer_cast<pf::KeyValueObserver>(shared_from_this());
    const unsigned options = pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
    kvoProxyAddObserver(manager, self, kBatteryChargingKeyPath, options, nullptr);
    kvoProxyAddObserver(manager, self, kVLBatteryStatusChargedPercentage, options, nullptr);
}

// Ignores which value changed and reads both again, since the colour and the text depend on level
// and charging together.
void VLBatteryProgressView::observeValueForKeyPath(const std::string&, pf::Observable*, const pf::Dictionary&, void*) {
    auto manager = observed_.lock();
    if (!manager) return;
    showBatteryProgressFor(manager->batteryStatusChargedPercentage(), manager->batteryStatusCharging());
}

double VLBatteryProgressView::filledWidth() const {
    // Rounded up, so a small charge is still visible: 33 % of a bar 310 wide is 102.3 and becomes
    // 103.
    return std::ceil(static_cast<double>(percentage_) * bounds().size.width / 100.0);
}

void VLBatteryProgressView::showBatteryProgressFor(long level, bool charging) {
    // A negative level is shown as 0. Not charging, 10 is red, 11 is yellow and 100 is green;
    // charging turns the 10 yellow.
    percentage_ = level > 0 ? level : 0;
    pf::ColorPtr colour;
    if (percentage_ == kFullLevel)
        colour = halvornGreenColor();
    else if (percentage_ > kLowLevel || charging)
        colour = halvornYellowColor();
    else
        colour = halvornRedColor();
    changeInfoText(pf::format(
        pf::FormatString(VLLocalizedString(charging ? kBatteryChargingFormat : kBatteryRemainingFormat)), percentage_));
    pf::Rect frame = progressLayer_->frame();
    frame.size.width = filledWidth();
    progressLayer_->setFrame(frame);
    progressLayer_->setBackgroundColor(colour);
}

void VLBatteryProgressView::changeInfoText(const std::string& text) {
    infoLabel_->setText(text);
}

void VLBatteryProgressView::smallFontForInfoLabel() {
    infoLabel_->setFont(pf::Font::systemFontOfSize(kSmallFontSize));
}

void VLBatteryProgressView::setFrame(const pf::Rect& frame) {
    pf::View::setFrame(frame);
    // The radius follows the height, so it has to be set again with each new frame.
    layer()->setCornerRadius(frame.size.height / 2);
}

void VLBatteryProgressView::layoutSubviews() {
    pf::View::layoutSubviews();
    const pf::Rect bar = bounds();
    // An eighth of the height keeps the text off the round ends: a bar of 300 by 40 gives an inset
    // of 5 and a label 290 wide.
    const double inset = bar.size.height / 8;
    infoLabel_->setFrame({inset, 0, bar.size.width - 2 * inset, bar.size.height});
    // Recomputed from the stored percentage, because the old width belonged to the old bounds.
    progressLayer_->setFrame({0, 0, filledWidth(), bar.size.height});
}
