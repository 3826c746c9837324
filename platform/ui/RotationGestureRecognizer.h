/*
 * Declares a two-finger rotation recognizer that measures its value from a movable reference angle
 * but judges its start from a fixed one.
 */
#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace pf {

/// Two fingers turning: the rotation in radians (clockwise on screen) since
/// the last reset (setRotation(0) restarts from here).
class RotationGestureRecognizer : public GestureRecognizer {
public:
    // Radians to turn before the gesture begins, nearly 3 degrees.
    static constexpr double kHysteresis = 0.05;

    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<RotationGestureRecognizer> create(Action action) {
        return std::make_shared<RotationGestureRecognizer>(std::move(action));
    }

    double rotation() const { return rotation_; }
    void setRotation(double rotation);
    double velocity() const { return velocity_; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double angle() const;

    bool tracking_ = false;
    // The angle when tracking started, used for the hysteresis alone.
    double initial_ = 0;
    // The angle that counts as rotation 0.
    double reference_ = 0;
    double rotation_ = 0;
    double velocity_ = 0;
    double lastTime_ = 0;
    // With sinceTime_, the point the velocity is measured from.
    double sinceValue_ = 0;
    double sinceTime_ = 0;
};

}  // namespace pf
