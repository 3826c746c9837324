#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace pf {

/// Two fingers moving apart or together: the scale is their distance over
/// the distance when it was last reset (setScale(1) restarts from here).
class PinchGestureRecognizer : public GestureRecognizer {
public:
    /// How far the distance must change before the pinch begins.
    static constexpr double kHysteresis = 2;

    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<PinchGestureRecognizer> create(Action action) {
        return std::make_shared<PinchGestureRecognizer>(std::move(action));
    }

    double scale() const { return scale_; }
    void setScale(double scale);
    /// Scale per second.
    double velocity() const { return velocity_; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double distance() const;

    double initial_ = 0;
    double reference_ = 0;
    double scale_ = 1;
    double velocity_ = 0;
    double lastTime_ = 0;
    double sinceValue_ = 0;
    double sinceTime_ = 0;
};

}  // namespace pf
