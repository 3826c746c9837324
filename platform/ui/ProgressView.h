/*
 * Declares a progress bar view that keeps its value within 0..1 and falls back to default colours
 * where no tint is set.
 */
#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace pf {

enum class ProgressViewStyle : long { Default = 0, Bar = 1 };

/// A bar showing progress from 0 to 1.
class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
    // The view is made inside a shared_ptr, which Responder's weak_from_this() relies on.
    static std::shared_ptr<ProgressView> create(ProgressViewStyle style = ProgressViewStyle::Default) {
        return std::make_shared<ProgressView>(style);
    }

    ProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(ProgressViewStyle s) { style_ = s; }
    // Within 0..1 at any time, since setProgress is the one writer after the initial 0.
    double progress() const { return progress_; }
    /// Clamped to 0..1.
    void setProgress(double progress, bool animated = false);
    const ColorPtr& progressTintColor() const { return progressTint_; }
    // Null makes the done part use the view's tintColor().
    void setProgressTintColor(ColorPtr c) { progressTint_ = std::move(c); }
    const ColorPtr& trackTintColor() const { return trackTint_; }
    // Null gives the light grey track.
    void setTrackTintColor(ColorPtr c) { trackTint_ = std::move(c); }

    Size sizeThatFits(Size size) const override;
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;

private:
    ProgressViewStyle style_;
    double progress_ = 0;
    ColorPtr progressTint_;
    ColorPtr trackTint_;
};

}  // namespace pf
