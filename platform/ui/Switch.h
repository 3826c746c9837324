#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace pf {

/// An on/off switch; a tap turns it over and sends value changed.
class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);
    static std::shared_ptr<Switch> create() { return std::make_shared<Switch>(); }

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    const ColorPtr& onTintColor() const { return onTint_; }
    void setOnTintColor(ColorPtr c) { onTint_ = std::move(c); }
    const ColorPtr& thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(ColorPtr c) { thumbTint_ = std::move(c); }

    void endTrackingWithTouch(const Touch& touch, const Event* event) override;
    Size sizeThatFits(Size) const override { return {51, 31}; }
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;

private:
    bool on_ = false;
    ColorPtr onTint_;
    ColorPtr thumbTint_;
};

}  // namespace pf
