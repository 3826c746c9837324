#pragma once

#include <memory>

#include "platform/foundation/Timer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class VLActivityViewDelegate {
public:
    virtual ~VLActivityViewDelegate() = default;
    /// The user closed the spinner.
    virtual void hideActivityOverlay() {}
};

/// A translucent spinner view. One made with `create(frame)` offers a close
/// button 20 s after its countdown starts; one made with a colour never does.
class VLActivityView : public pf::View {
public:
    static constexpr double kCloseButtonDelay = 20;

    explicit VLActivityView(const pf::Rect& frame);
    /// `initWithFrame:`: black, with a close button.
    static std::shared_ptr<VLActivityView> create(const pf::Rect& frame);
    /// `initWithFrame:color:andActivityIndicatorStyle:`: no close button.
    static std::shared_ptr<VLActivityView> create(const pf::Rect& frame, pf::ColorPtr color,
                                                  pf::ActivityIndicatorViewStyle style);
    /// `activityView`: 320 × 480, with a close button.
    static std::shared_ptr<VLActivityView> activityView();
    ~VLActivityView() override;

    const std::shared_ptr<pf::ActivityIndicatorView>& activityIndicatorView() const { return spinner_; }
    /// None for a view made with a colour.
    const std::shared_ptr<pf::Button>& closeSpinnerViewButton() const { return closeButton_; }
    std::shared_ptr<VLActivityViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLActivityViewDelegate>& d) { delegate_ = d; }

    void startCountdownTimer();
    void stopCountdownTimer();
    void presentCloseButtonInSpinnerView();
    void closeSpinnerView();
    /// Spinner looks over a light list (black) and over thumbnails (white).
    /// Systems before 5 colour a spinner only through its style.
    void changeSpinnerForListView();
    void changeSpinnerForThumbnailView();

    /// Hiding stops the countdown, showing starts it.
    void setHidden(bool hidden) override;
    void willMoveToSuperview(const std::shared_ptr<pf::View>& newSuperview) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<pf::ActivityIndicatorView> spinner_;
    std::shared_ptr<pf::Button> closeButton_;
    std::shared_ptr<pf::Timer> countdownTimer_;
    std::weak_ptr<VLActivityViewDelegate> delegate_;
};
