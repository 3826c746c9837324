#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace pf {

/// Recognizes when the required number of fingers lift after the required
/// number of quick taps without moving more than kAllowableMovement. A tap
/// recognizer does not keep one that needs more taps from recognizing, so a
/// double tap first delivers the single tap.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kAllowableMovement = 10;
    /// How long a tap waits for the next one.
    static constexpr double kMultiTapInterval = 0.35;

    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;
    static std::shared_ptr<TapGestureRecognizer> create(Action action) {
        return std::make_shared<TapGestureRecognizer>(std::move(action));
    }

    long numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(long n) { tapsRequired_ = n; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long n) { touchesRequired_ = n; }

    bool canPreventGestureRecognizer(const GestureRecognizer& other) const override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;
    bool isWaitingForMoreTouches() const override { return waiting_; }

private:
    long tapsRequired_ = 1;
    long touchesRequired_ = 1;
    bool waiting_ = false;
    std::vector<Point> starts_;
};

}  // namespace pf
