#pragma once

// A rounded bar filled from the left to the battery's charge, coloured by
// the level (green full, yellow above 10 % or while charging, red below),
// with the level written over it. It follows the connection manager's
// battery values for its whole life.

#include <memory>
#include <string>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

class VLPelloranConnectionManager;

class VLBatteryProgressView : public pf::View, public pf::KeyValueObserver {
public:
    static constexpr double kBorderWidth = 2;
    static constexpr double kSmallFontSize = 12;
    /// Full and low-battery thresholds (percent).
    static constexpr long kFullLevel = 100;
    static constexpr long kLowLevel = 10;

    explicit VLBatteryProgressView(const pf::Rect& frame);
    ~VLBatteryProgressView() override;
    /// Starts following the connection manager's battery values.
    static std::shared_ptr<VLBatteryProgressView> create(const pf::Rect& frame);

    const std::shared_ptr<pf::Layer>& progressLayer() const { return progressLayer_; }
    const std::shared_ptr<pf::Label>& infoLabel() const { return infoLabel_; }
    long percentage() const { return percentage_; }

    void showBatteryProgressFor(long level, bool charging);
    void changeInfoText(const std::string& text);
    void smallFontForInfoLabel();

    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

private:
    void startObserving();
    double filledWidth() const;

    std::shared_ptr<pf::Layer> progressLayer_;
    std::shared_ptr<pf::Label> infoLabel_;
    long percentage_ = 0;
    std::weak_ptr<VLPelloranConnectionManager> observed_;
};
