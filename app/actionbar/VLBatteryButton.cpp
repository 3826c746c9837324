/*
 * Keeps a cached battery level, charging flag and eco flag, and paints them as layered images over
 * a filled rectangle. The status notification, the key-value observation and every frame change
 * lead to updateBatteryState, which reads the sources again, resizes the charge rectangle and asks
 * for a redraw. setFrame works out the rectangles that drawRect later uses unchanged, so drawing
 * does no layout. The level is held as a fraction, where 1 means full.
 */
#include "app/actionbar/VLBatteryButton.h"

#include <algorithm>
#include <cmath>

#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLMathUtilities.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

namespace {

constexpr long kBatteryButtonType = 24;
constexpr char kChargingKeyPath[] = "batteryStatusCharging";
constexpr char kChargingImage[] = "icon-charging";
constexpr char kBatteryFrameImage[] = "icon-battery-empty";
constexpr char kEcomodeImage[] = "icon-leaf";
// The battery body inside its square: the fill is inset by these fractions.
constexpr double kFillInsetX = 0.32, kFillInsetY = 0.17;
constexpr double kEcomodeImageFraction = 0.6;
// Compared with the stored fraction, so it means ten percent.
constexpr double kLowBatteryLevel = 0.1;

}  // namespace

std::shared_ptr<VLBatteryButton> VLBatteryButton::batteryButton() {
    return VLActionBarButton::create<VLBatteryButton>();
}

// The stored raw identity stands in for the shared pointer, because shared_from_this can no longer
// be used once destruction has begun. Both checks cover a button whose setupDefaults never ran.
VLBatteryButton::~VLBatteryButton() {
    if (identity_) pf::NotificationCenter::defaultCenter()->removeObserver(identity_);
    if (observed_) kvoProxyRemoveObserver(observed_, this, kChargingKeyPath);
}

// Needs a button already owned by a shared_ptr, since shared_from_this fails otherwise; it cannot
// be moved into the constructor.
void VLBatteryButton::setupDefaults() {
    auto me = std::static_pointer_cast<VLBatteryButton>(shared_from_this());
    identity_ = pf::NotificationCenter::identity(me.get());
    pf::NotificationCenter::defaultCenter()->addObserver(me, &VLBatteryButton::getBatteryStatusFinishedNotification,
                                                         kVLGetBatteryStatusFinishedNotification);
    // Held so that the destructor removes the observer from the same object it was added to.
    observed_ = VLPelloranConnectionManager::sharedInstance();
    kvoProxyAddObserver(observed_, me, kChargingKeyPath, 0, nullptr);

    setActionBarButtonType(kBatteryButtonType);
    // All three levels start with one colour, so the fill colour tells nothing about the level
    // until other colours are assigned.
    lowBatteryColor = mediuBatteryColor = highBatteryColor = pf::Color::darkGrayColor();
    chargingIndicatorImage = pf::Image::imageNamed(kChargingImage);
    batteryFrameImage = pf::Image::imageNamed(kBatteryFrameImage);
    ecomodeStateImage = pf::Image::imageNamed(kEcomodeImage);
    updateBatteryState();
}

void VLBatteryButton::updateButtonImagesForType(long) {}
void VLBatteryButton::setImage(pf::ImagePtr, unsigned long) {}
void VLBatteryButton::setupImage(const pf::ImagePtr&, unsigned long) {}

void VLBatteryButton::updateBatteryState() {
    auto env = VLActionBarEnvironment::current();
    const std::optional<bool> eco = env->ecoModeOperationStatus();
    // An unknown eco status counts as off, and a known one shows only where the mode is supported.
    ecomodeState_ = eco && env->isEconoModeStatusSupported() && *eco;
    auto connection = VLPelloranConnectionManager::sharedInstance();
    const float level = static_cast<float>(connection->batteryStatusChargedPercentage()) / 100.0f;
    // A negative reading is drawn as empty: -1 becomes -0.01 and then 0.
    batteryPercentage_ = std::max(level, 0.0f);
    isCharging_ = connection->batteryStatusCharging();
    updateChargedFillFrame();
    setNeedsDisplay();
}

void VLBatteryButton::getBatteryStatusFinishedNotification(const pf::Notification& notification) {
    // On an error the last known level and flags stay on display.
    if (notification.userInfo()[kVLFetchContentErrorKey].hasValue()) return;
    updateBatteryState();
}

void VLBatteryButton::observeValueForKeyPath(const std::string&, pf::Observable*, const pf::Dictionary&, void*) {
    updateBatteryState();
}

// Full is tested first, and the exact comparison works because 100 / 100.0f is exactly 1. At 5%
// the low colour applies only while not charging; on the charger the same level gets the middle
// colour.
pf::ColorPtr VLBatteryButton::currentFillColor() const {
    if (batteryPercentage_ == 1) return highBatteryColor;
    if (batteryPercentage_ <= kLowBatteryLevel && !isCharging_) return lowBatteryColor;
    return mediuBatteryColor;
}

void VLBatteryButton::setFrame(const pf::Rect& frame) {
    VLActionBarButton::setFrame(frame);
    updateBatteryState();
    const pf::Size size = this->frame().size;
    const double w = size.width, h = size.height;
    displayFrame_ = aspectFitFrameFromRect(pf::Rect(0, 0, w, h), 1);
    const double c = std::floor(displayFrame_.height() * 0.5);
    // For a 44 by 44 square, c is 22 and the mark's width is floor(22 / 1.8) = 12. The insets are
    // then 16 and 11, which centres a 12 by 22 mark.
    chargingFrame_ = displayFrame_.insetBy(std::floor((displayFrame_.width() - std::floor(c / 1.8)) * 0.5),
                                           std::floor((displayFrame_.height() - c) * 0.5));
    const double s = std::min(w * kEcomodeImageFraction, h * kEcomodeImageFraction);
    ecomodeFrame_ = pf::Rect(w - s, h - s, s, s);
    fillFrame_ = displayFrame_.insetBy(displayFrame_.width() * kFillInsetX, displayFrame_.height() * kFillInsetY);
    // The refresh above still used the previous fillFrame_, so the charge has to be fitted again
    // to the new one.
    updateChargedFillFrame();
}

// Moves the top edge down as the level falls while the bottom edge stays put. With a fill 30 high
// at y 7 and a level of 0.5, the height is 15 and y is 22.
void VLBatteryButton::updateChargedFillFrame() {
    const double height = fillFrame_.height() * batteryPercentage_;
    chargedFillFrame_ =
        pf::Rect(fillFrame_.origin.x, fillFrame_.origin.y + fillFrame_.height() - height, fillFrame_.width(), height);
}

void VLBatteryButton::drawRect(const pf::Rect& rect) {
    VLActionBarButton::drawRect(rect);
    pf::GraphicsContext* context = pf::GraphicsGetCurrentContext();
    if (!context) return;
    // Order matters from here on: the fill covers the battery image, and the charging mark and
    // leaf must come later to stay visible above it.
    if (batteryFrameImage) context->drawImage(*batteryFrameImage, displayFrame_);
    if (auto color = currentFillColor()) context->setFillColor(*color);
    context->fillRect(chargedFillFrame_);
    if (isCharging_ && chargingIndicatorImage) context->drawImage(*chargingIndicatorImage, chargingFrame_);
    if (ecomodeState_ && ecomodeStateImage) context->drawImage(*ecomodeStateImage, ecomodeFrame_);
}
