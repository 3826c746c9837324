#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace pf {

/// Begins once fingers have stayed down for minimumPressDuration (on the
/// kit's clock) without moving more than allowableMovement; changes as they
/// move; ends when they lift.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;
    static std::shared_ptr<LongPressGestureRecognizer> create(Action action) {
        return std::make_shared<LongPressGestureRecognizer>(std::move(action));
    }

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double d) { minimumPressDuration_ = d; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double m) { allowableMovement_ = m; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long n) { touchesRequired_ = n; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    long touchesRequired_ = 1;
    std::vector<Point> starts_;
};

}  // namespace pf
