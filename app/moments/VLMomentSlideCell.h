#pragma once

// A page of the moments slideshow: the image in a zooming scroll view, the
// play overlay over a video, the placeholder over a photo without image; a
// single tap toggles the controls, a double tap zooms to 2 and back and stops
// a running slideshow.

#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ScrollView.h"

namespace pf {
class Button;
class ImageView;
class TapGestureRecognizer;
}  // namespace pf

inline constexpr char kVLMomentSlideCellIdentifier[] = "VLMomentSlideCell";

/// What a slide tells its screen; each call is made only when answered.
class MomentsSlideCellDelegate {
public:
    virtual ~MomentsSlideCellDelegate() = default;
    virtual bool answersDidTapCell() const { return true; }
    virtual void didTapCell() {}
    virtual bool answersStartSlideshow() const { return true; }
    virtual void startSlideshow(const pf::ObjectPtr& sender) { (void)sender; }
    virtual bool answersDidTapPlayVideo() const { return true; }
    virtual void didTapPlayVideo() {}
};

class VLMomentSlideCell : public pf::CollectionViewCell, public pf::ScrollViewDelegate {
public:
    /// The zoom of a double tap.
    static constexpr double kDoubleTapZoom = 2;

    VLMomentSlideCell();
    void awakeFromNib() override;

    std::shared_ptr<pf::ImageView> imageViewHolder;
    std::shared_ptr<pf::ScrollView> scrollView;
    std::shared_ptr<pf::ImageView> playOverlayImage;
    std::shared_ptr<pf::Button> playOverlayButton;
    std::shared_ptr<pf::ImageView> photoOverlayImage;
    std::weak_ptr<MomentsSlideCellDelegate> cellDelegate;

    void singleTap();
    void doubleTap();
    void playAction();

    std::shared_ptr<pf::View> viewForZoomingInScrollView(const std::shared_ptr<pf::ScrollView>& scrollView) override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;

private:
    bool awoken_ = false;
};
