#pragma once

// The action bar's battery button (type 24): instead of a catalogue image it
// draws the connected device's battery from the connection manager's data:
// the charge rising from the bottom in a colour by level, the charging mark
// and the eco-mode leaf. It follows the battery-status notification and the
// manager's `batteryStatusCharging` for its whole life.

#include <memory>

#include "app/actionbar/VLActionBarButton.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/ui/Color.h"

namespace pf {
class Notification;
class Observable;
}  // namespace pf

class VLBatteryButton : public VLActionBarButton, public pf::KeyValueObserver {
public:
    ~VLBatteryButton() override;
    static std::shared_ptr<VLBatteryButton> batteryButton();

    /// Replaces the base defaults: observations, type 24, colours and images, then the battery read.
    void setupDefaults() override;
    // The battery button never shows catalogue images.
    void updateButtonImagesForType(long type) override;
    void setImage(pf::ImagePtr image, unsigned long state = pf::kControlStateNormal) override;
    void setupImage(const pf::ImagePtr& image, unsigned long state) override;

    /// Reads the battery data again and redraws.
    void updateBatteryState();
    /// Ignored when the notification carries an error.
    void getBatteryStatusFinishedNotification(const pf::Notification& notification);
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    pf::ColorPtr currentFillColor() const;
    void setFrame(const pf::Rect& frame) override;
    void drawRect(const pf::Rect& rect) override;

    double batteryPercentage() const { return batteryPercentage_; }
    void setBatteryPercentage(double level) { batteryPercentage_ = level; }
    bool isCharging() const { return isCharging_; }
    void setIsCharging(bool charging) { isCharging_ = charging; }
    bool ecomodeState() const { return ecomodeState_; }
    void setEcomodeState(bool on) { ecomodeState_ = on; }

    const pf::Rect& batteryDisplayFrame() const { return displayFrame_; }
    const pf::Rect& batteryFillFrame() const { return fillFrame_; }
    const pf::Rect& chargedFillFrame() const { return chargedFillFrame_; }
    const pf::Rect& chargingIndicatorFrame() const { return chargingFrame_; }
    const pf::Rect& ecomodeImageFrame() const { return ecomodeFrame_; }

    pf::ImagePtr batteryFrameImage;
    pf::ImagePtr chargingIndicatorImage;
    pf::ImagePtr ecomodeStateImage;
    pf::ColorPtr lowBatteryColor;
    pf::ColorPtr mediuBatteryColor;
    pf::ColorPtr highBatteryColor;

private:
    void updateChargedFillFrame();

    double batteryPercentage_ = 0;
    bool isCharging_ = false;
    bool ecomodeState_ = false;
    pf::Rect displayFrame_, fillFrame_, chargedFillFrame_, chargingFrame_, ecomodeFrame_;
    std::shared_ptr<pf::Observable> observed_;
    const void* identity_ = nullptr;
};
