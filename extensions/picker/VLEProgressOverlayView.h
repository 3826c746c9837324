#pragma once

// The document picker's transfer overlay: a message, a bar that fills with
// the transfer's progress and a cancel button. The progress may be set on
// any thread; the bar changes on the main queue.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace pf {
class Button;
class Label;
class LayoutConstraint;
}  // namespace pf

class VLEProgressOverlayDelegate {
public:
    virtual ~VLEProgressOverlayDelegate() = default;
    virtual void didDissmissOverlay() = 0;
};

class VLEProgressOverlayView : public pf::View {
public:
    using pf::View::View;
    /// The overlay as its layout resource makes it (built, wired and awoken), covering `frame`.
    static std::shared_ptr<VLEProgressOverlayView> overlayWithFrame(const pf::Rect& frame);

    void awakeFromNib() override;
    void layoutSubviews() override;

    const std::string& overlayMessage() const { return overlayMessage_; }
    void setOverlayMessage(std::string message);
    const std::string& overlayButtonText() const { return overlayButtonText_; }
    void setOverlayButtonText(std::string text);
    double progressValue() const { return progressValue_; }
    /// Any thread.
    void setProgressValue(double percent);
    /// On the main queue, later: the bar's width for the value (clamped to 0 … 100).
    void updateProgressWithValue(double percent);
    void cancelAction();

    std::weak_ptr<VLEProgressOverlayDelegate> delegate;

    std::shared_ptr<pf::View> overlayContentView;
    std::shared_ptr<pf::Label> overlayLabel;
    std::shared_ptr<pf::Button> overlayCancelButton;
    std::shared_ptr<pf::View> progressBackgroundView;
    std::shared_ptr<pf::View> progressDisplayView;
    std::shared_ptr<pf::LayoutConstraint> progressWidthConstraint;

    std::string className() const override { return "VLEProgressOverlayView"; }

private:
    std::string overlayMessage_;
    std::string overlayButtonText_;
    double progressValue_ = 0;
};
