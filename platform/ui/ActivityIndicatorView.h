/*
 * Declares a spinner whose visibility follows its animating state by default. The style gives its
 * natural size and default tint, and a colour, when set, takes the place of that tint.
 */
#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace pf {

enum class ActivityIndicatorViewStyle : long { WhiteLarge = 0, White = 1, Gray = 2 };

/// A spinner; hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    // The frame is used as given, with the White style; it need not match sizeThatFits().
    explicit ActivityIndicatorView(const Rect& frame);
    static std::shared_ptr<ActivityIndicatorView> create(
        ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White) {
        return std::make_shared<ActivityIndicatorView>(style);
    }

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    // Leaves the frame alone, so a change to or from WhiteLarge needs the caller to resize the
    // view if it should have its natural size.
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle s) { style_ = s; }
    const ColorPtr& color() const { return color_; }
    void setColor(ColorPtr c) { color_ = std::move(c); }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size size) const override;
    /// One still frame of its spokes.
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;

private:
    ActivityIndicatorViewStyle style_;
    // Null means that the style decides the colour.
    ColorPtr color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace pf
