#pragma once

// The slideshow options the viewer shows before a show: in a pop-over on the
// tablet (display environment 2), modally on the phone (environment 0, with
// "Cancel"). The start button goes back to the viewer through its delegate.

#include <memory>
#include <string>

#include "app/phone/VLViewControlleriPhone.h"

namespace pf {
class Button;
}

class VLSlideshowOptionViewController;

class VLSlideshowOptionViewControllerDelegate {
public:
    virtual ~VLSlideshowOptionViewControllerDelegate() = default;
    virtual void startSlideshow(VLSlideshowOptionViewController& options) = 0;
};

class VLSlideshowOptionViewController : public VLViewControlleriPhone {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 410;

    std::shared_ptr<VLSlideshowOptionViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLSlideshowOptionViewControllerDelegate>& d) { delegate_ = d; }
    bool isStreamingOnChromecast() const { return isStreamingOnChromecast_; }
    void setIsStreamingOnChromecast(bool streaming) { isStreamingOnChromecast_ = streaming; }

    std::string title() const override;
    void viewDidLoad() override;
    /// The start button's action.
    void startSlideshow();
    const std::shared_ptr<pf::Button>& startSlideshowButton() const { return startSlideshowButton_; }

    std::string className() const override { return "VLSlideshowOptionViewController"; }

private:
    std::weak_ptr<VLSlideshowOptionViewControllerDelegate> delegate_;
    bool isStreamingOnChromecast_ = false;
    std::shared_ptr<pf::Button> startSlideshowButton_;
};
