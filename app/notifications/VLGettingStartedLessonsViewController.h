#pragma once

// The base of the two lesson overlays laid over the root screen: the screen
// dimmed but for a cut-out the user is asked to tap, a brand-blue banner of
// 88 points with the lesson's text and a close button. Only taps inside the
// cut-out count. Fixed widths: 320 on a phone, 1024 on a tablet, whatever the
// screen. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "platform/ui/Geometry.h"

namespace pf {
class Button;
class GestureRecognizer;
class Label;
class TapGestureRecognizer;
class View;
}  // namespace pf
class VLGrayOverlayWithCutOutZone;

class VLGettingStartedLessonsViewController : public VLBackgroundPlaybackViewController,
                                              public VLGettingStartedLessonsViewControllerProtocol {
public:
    static constexpr double kBannerHeight = 88;
    static constexpr double kPhoneWidth = 320;
    static constexpr double kTabletWidth = 1024;

    explicit VLGettingStartedLessonsViewController(const pf::Rect& cutOut = {}, long representedType = 0);

    const pf::Rect& cutOutFrame() const { return cutOutFrame_; }
    const std::shared_ptr<pf::View>& blueTextBackgroundView() const { return banner_; }
    const std::shared_ptr<pf::Button>& dismissLessonButton() const { return closeButton_; }
    const std::shared_ptr<pf::Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<VLGrayOverlayWithCutOutZone>& greyBackground() const { return greyBackground_; }
    const std::shared_ptr<pf::TapGestureRecognizer>& tapRecognizer() const { return tap_; }

    long representedNotificationType() const override { return representedType_; }
    void setLessonDelegate(const std::shared_ptr<pf::ViewController>& delegate) override { delegate_ = delegate; }
    std::shared_ptr<pf::ViewController> delegate() const { return delegate_.lock(); }

    void loadView() override;
    /// Lays the overlay out; runs each time its view joins a superview.
    void prepareForShowing();
    /// The lesson's width on this device.
    double lessonWidth() const;

    /// The close button.
    virtual void dismissLesson(const pf::ObjectPtr& sender);
    /// The tap recogniser over the whole view; each overlay acts on taps inside the cut-out.
    virtual void itemTapped(pf::GestureRecognizer& recognizer) { (void)recognizer; }

protected:
    /// Lays the banner, button and label out for this width (the base's layout).
    virtual void layoutBanner(double width);
    /// The overlay's own setup: dimming, text, analytics (the base has none).
    virtual void prepareOverlay() {}
    /// Tells the host the lesson closes.
    void closeLesson();
    /// Whether the recogniser's tap lies inside the cut-out.
    bool tapIsInsideCutOut(pf::GestureRecognizer& recognizer) const;
    /// Dims the view but for the cut-out, sets the text, brings the banner to
    /// the front and reports the screen view.
    void showOverlay(long cutOutStyle, const std::string& text, unsigned long analyticsCode);

private:
    pf::Rect cutOutFrame_;
    long representedType_ = 0;
    std::weak_ptr<pf::ViewController> delegate_;
    std::shared_ptr<pf::View> banner_;
    std::shared_ptr<pf::Button> closeButton_;
    std::shared_ptr<pf::Label> textLabel_;
    std::shared_ptr<VLGrayOverlayWithCutOutZone> greyBackground_;
    std::shared_ptr<pf::TapGestureRecognizer> tap_;
};
