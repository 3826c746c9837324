#pragma once

#include <limits>

#include "platform/ui/GestureRecognizer.h"

namespace pf {

/// Begins once the fingers have moved kHysteresis points; reports the
/// translation from where they went down and the velocity of the last move.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kHysteresis = 10;

    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<PanGestureRecognizer> create(Action action) {
        return std::make_shared<PanGestureRecognizer>(std::move(action));
    }

    long minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(long n) { minimumTouches_ = n; }
    long maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(long n) { maximumTouches_ = n; }

    /// In the coordinates of `view` (the window's for null).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    /// Points per second.
    Point velocityInView(const View* view) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    // Window points turned into a vector in a view's coordinates.
    Point vectorInView(Point windowVector, const View* view) const;

    long minimumTouches_ = 1;
    long maximumTouches_ = std::numeric_limits<long>::max();
    Point start_;
    Point last_;
    Point previous_;
    double lastTime_ = 0;
    double previousTime_ = 0;
};

}  // namespace pf
