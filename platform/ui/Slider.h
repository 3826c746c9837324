/*
 * Declares a slider control whose value is kept between two adjustable limits and follows a touch
 * along its width. Setters for the value and limits go through code that keeps the three
 * consistent, while the simple options are stored inline. Touch callbacks feed a private tracking
 * step that updates the value and decides when listeners are told.
 */
#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace pf {

/// A value between a minimum and a maximum, set by dragging along the slider.
class Slider : public Control {
public:
    Slider();
    explicit Slider(const Rect& frame);
    static std::shared_ptr<Slider> create(const Rect& frame = Rect(0, 0, 200, 31)) {
        return std::make_shared<Slider>(frame);
    }

    double value() const { return value_; }
    /// Clamped to the range.
    void setValue(double value, bool animated = false);
    // Moving one limit past the other takes the other along, and the current value is clamped
    // again, so set both limits before a value that needs the new range.
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double v);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double v);
    /// Value changed while dragging (true) or only at the end.
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool c) { continuous_ = c; }
    // Null, the initial state, means the slider's tint colour is used for the part before the
    // thumb.
    const ColorPtr& minimumTrackTintColor() const { return minTint_; }
    void setMinimumTrackTintColor(ColorPtr c) { minTint_ = std::move(c); }
    // Null means a fixed light grey is used for the part after the thumb.
    const ColorPtr& maximumTrackTintColor() const { return maxTint_; }
    void setMaximumTrackTintColor(ColorPtr c) { maxTint_ = std::move(c); }

    bool beginTrackingWithTouch(const Touch& touch, const Event* event) override;
    bool continueTrackingWithTouch(const Touch& touch, const Event* event) override;
    void endTrackingWithTouch(const Touch& touch, const Event* event) override;
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;

private:
    void track(const Touch& touch);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    // Meaningful during a single touch: cleared when tracking begins, set when the value first
    // moves, and read when tracking ends.
    bool changed_ = false;
    ColorPtr minTint_;
    ColorPtr maxTint_;
};

}  // namespace pf
