#pragma once

// One page of the photo viewer: a zooming scroll view showing one photo,
// from the whole photo fitting the page up to four times that, a photo
// smaller than the page kept centred in it, with the thumbnail, progress bar
// and spinner the viewer shows while the photo is on its way. A user's pinch
// is reported to the viewer once, at its first step; zooms made by code never
// are. UI thread.

#include <memory>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"

class VLPhotoSlideView;

class VLPhotoSlideViewDelegate {
public:
    virtual ~VLPhotoSlideViewDelegate() = default;
    virtual void viewerDidZoom(const std::shared_ptr<VLPhotoSlideView>& page) { (void)page; }
};

class VLPhotoSlideView : public pf::ScrollView, public pf::ScrollViewDelegate {
public:
    /// The zoom limit above the fit.
    static constexpr double kMaximumZoomOverFit = 4.0;
    static constexpr double kProgressViewHeight = 15;

    VLPhotoSlideView();
    ~VLPhotoSlideView() override;
    /// A page with a zero frame, its own scroll-view delegate.
    static std::shared_ptr<VLPhotoSlideView> create();

    /// Replaces the full image view with one of the image at its natural size and fits it.
    void displayImage(const pf::ImagePtr& image);
    void zoomToFitInAnimated(bool animated);

    const std::shared_ptr<pf::ImageView>& bigImageView() const { return bigImageView_; }
    const std::shared_ptr<pf::ImageView>& thumbnailImageView() const { return thumbnailImageView_; }
    const std::shared_ptr<pf::ProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<pf::ActivityIndicatorView>& spinner() const { return spinner_; }
    /// The page's full image, if any.
    pf::ImagePtr fullImage() const { return bigImageView_ ? bigImageView_->image() : nullptr; }
    double fitRatio() const { return fitRatio_; }
    bool ignoreZoomCallbacks() const { return ignoreZoomCallbacks_; }
    void setIgnoreZoomCallbacks(bool ignore) { ignoreZoomCallbacks_ = ignore; }
    std::shared_ptr<VLPhotoSlideViewDelegate> viewerDelegate() const { return viewerDelegate_.lock(); }
    void setViewerDelegate(const std::shared_ptr<VLPhotoSlideViewDelegate>& d) { viewerDelegate_ = d; }
    /// When the viewer began to wait for this page's photo (seconds since 1970); 0 for none.
    double photoDownloadStartTime() const { return photoDownloadStartTime_; }
    void setPhotoDownloadStartTime(double t) { photoDownloadStartTime_ = t; }

    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;

    std::shared_ptr<pf::View> viewForZoomingInScrollView(const std::shared_ptr<pf::ScrollView>& scrollView) override;
    void scrollViewWillBeginZooming(const std::shared_ptr<pf::ScrollView>& scrollView,
                                    const std::shared_ptr<pf::View>& view) override;
    void scrollViewDidZoom(const std::shared_ptr<pf::ScrollView>& scrollView) override;

    std::string className() const override { return "VLPhotoSlideView"; }

private:
    void updateFitRatio();

    std::shared_ptr<pf::ImageView> bigImageView_;
    std::shared_ptr<pf::ImageView> thumbnailImageView_;
    std::shared_ptr<pf::ProgressView> progressView_;
    std::shared_ptr<pf::ActivityIndicatorView> spinner_;
    std::weak_ptr<VLPhotoSlideViewDelegate> viewerDelegate_;
    double fitRatio_ = 1;
    bool ignoreZoomCallbacks_ = false;
    bool manualZoom_ = false;
    double photoDownloadStartTime_ = 0;
};

using VLPhotoSlideViewPtr = std::shared_ptr<VLPhotoSlideView>;
