#pragma once

// Opening a photo from the tablet's grid by spreading two fingers on its
// thumbnail: a copy of the thumbnail follows the fingers over a darkening
// overlay, then either flies on to where the viewer will stand (at or past
// the scale threshold), after which the host opens the viewer, or flies back
// into the grid. The host says which thumbnail lies under the fingers. UI thread.

#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/GestureRecognizer.h"

namespace pf {
class ImageView;
class PinchGestureRecognizer;
class RotationGestureRecognizer;
class View;
class ViewController;
}  // namespace pf

class VLPinchAndZoomImageController;

class VLPinchAndZoomImageControllerDelegate {
public:
    virtual ~VLPinchAndZoomImageControllerDelegate() = default;
    /// The thumbnail under the point (in the gestures view), or null to refuse the gesture.
    virtual std::shared_ptr<pf::ImageView> pinchAndZoomControllerDidStart(VLPinchAndZoomImageController& controller,
                                                                          pf::Point location) = 0;
    /// The angle the copy has on arrival, in radians.
    virtual double pinchAndZoomControllerTargetOrientationAngle(VLPinchAndZoomImageController& controller) = 0;
    /// The copy has arrived: the host opens the viewer.
    virtual void pinchAndZoomControllerDidFinish(VLPinchAndZoomImageController& controller) = 0;
};

class VLPinchAndZoomImageController : public pf::GestureRecognizerDelegate,
                                      public std::enable_shared_from_this<VLPinchAndZoomImageController> {
public:
    static constexpr double kReleaseDuration = 0.3;
    static constexpr double kContainerAlpha = 0.3;

    /// `initWithParentViewController:gesturesView:`.
    static std::shared_ptr<VLPinchAndZoomImageController> create(const std::shared_ptr<pf::ViewController>& parent,
                                                                 const std::shared_ptr<pf::View>& gesturesView);
    ~VLPinchAndZoomImageController() override;

    std::shared_ptr<VLPinchAndZoomImageControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLPinchAndZoomImageControllerDelegate>& d) { delegate_ = d; }
    std::shared_ptr<pf::ViewController> parentViewController() const { return parent_.lock(); }
    void setParentViewController(const std::shared_ptr<pf::ViewController>& p) { parent_ = p; }
    std::shared_ptr<pf::View> gesturesView() const { return gesturesView_.lock(); }
    void setGesturesView(const std::shared_ptr<pf::View>& v) { gesturesView_ = v; }
    const pf::Rect& targetFrame() const { return targetFrame_; }
    void setTargetFrame(const pf::Rect& r) { targetFrame_ = r; }
    double scaleThreshold() const { return scaleThreshold_; }
    void setScaleThreshold(double t) { scaleThreshold_ = t; }

    void cancelPinchAndZoom();
    void transformDidBeginAtLocation(pf::Point location);
    void transformsDidFinish();
    void pinch(pf::GestureRecognizer& recognizer);
    void rotate(pf::GestureRecognizer& recognizer);

    bool gestureRecognizerShouldBegin(const std::shared_ptr<pf::GestureRecognizer>& recognizer) override;
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(
        const std::shared_ptr<pf::GestureRecognizer>& recognizer,
        const std::shared_ptr<pf::GestureRecognizer>& other) override;

    // Read by tests.
    const std::shared_ptr<pf::View>& helperView() const { return helperView_; }
    const std::shared_ptr<pf::View>& imageContainer() const { return imageContainer_; }
    const std::shared_ptr<pf::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<pf::ImageView>& originalImageView() const { return originalImageView_; }
    bool isAnimating() const { return isAnimating_; }
    bool isTransforming() const { return isTransforming_; }
    double scale() const { return scale_; }
    const std::shared_ptr<pf::PinchGestureRecognizer>& pinchGestureRecognizer() const { return pinchRecognizer_; }
    const std::shared_ptr<pf::RotationGestureRecognizer>& rotationGestureRecognizer() const {
        return rotationRecognizer_;
    }

private:
    VLPinchAndZoomImageController() = default;
    void build(const std::shared_ptr<pf::ViewController>& parent, const std::shared_ptr<pf::View>& gesturesView);
    /// The copy and its box under the recognizer's location, in the parent's view.
    void follow(pf::GestureRecognizer& recognizer);
    /// The grid as it was: thumbnail shown, overlay gone, no release under way.
    void restoreGrid();
    std::shared_ptr<pf::View> parentView() const;

    std::shared_ptr<pf::View> helperView_, imageContainer_;
    std::shared_ptr<pf::ImageView> imageView_, originalImageView_;
    bool isAnimating_ = false;
    bool isTransforming_ = false;
    double targetOrientationAngle_ = 0;
    double scale_ = 0;
    std::shared_ptr<pf::PinchGestureRecognizer> pinchRecognizer_;
    std::shared_ptr<pf::RotationGestureRecognizer> rotationRecognizer_;
    std::weak_ptr<VLPinchAndZoomImageControllerDelegate> delegate_;
    std::weak_ptr<pf::ViewController> parent_;
    std::weak_ptr<pf::View> gesturesView_;
    pf::Rect targetFrame_;
    double scaleThreshold_ = 0;
};
