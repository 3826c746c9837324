#pragma once

#include <optional>

#include "platform/ui/GestureRecognizer.h"

namespace pf {

enum SwipeGestureRecognizerDirection : unsigned long {
    kSwipeGestureRecognizerDirectionRight = 1 << 0,
    kSwipeGestureRecognizerDirectionLeft = 1 << 1,
    kSwipeGestureRecognizerDirectionUp = 1 << 2,
    kSwipeGestureRecognizerDirectionDown = 1 << 3,
};

/// Recognizes a stroke of at least kMinimumDistance mostly along one of the
/// permitted directions; a stroke the other way fails it.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMinimumDistance = 50;

    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<SwipeGestureRecognizer> create(Action action) {
        return std::make_shared<SwipeGestureRecognizer>(std::move(action));
    }

    unsigned long direction() const { return direction_; }
    void setDirection(unsigned long d) { direction_ = d; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long n) { touchesRequired_ = n; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override { start_.reset(); }

private:
    void evaluate(bool ended);

    unsigned long direction_ = kSwipeGestureRecognizerDirectionRight;
    long touchesRequired_ = 1;
    std::optional<Point> start_;
};

}  // namespace pf
