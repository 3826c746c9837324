#pragma once

#include <memory>

#include "app/toolkit/VLCloseButton.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"

class VLProgressBarDelegate {
public:
    virtual ~VLProgressBarDelegate() = default;
    virtual void didPerformProgressCancel() = 0;
};

/// A determinate bar with a round cancel button at its right end; the
/// delegate is told when the user taps the button.
class VLProgressBar : public pf::View {
public:
    explicit VLProgressBar(const pf::Rect& frame);
    /// `initWithFrame:`.
    static std::shared_ptr<VLProgressBar> create(const pf::Rect& frame = {});
    ~VLProgressBar() override;

    /// Clamped to [0, 1]; NaN shows as 0.
    void setProgress(double progress);
    void setProgress(double progress, bool animated);
    void didPerformAction(const pf::Control& sender);

    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;

    const std::shared_ptr<pf::ProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<VLCloseButton>& progressCancelButton() const { return progressCancelButton_; }
    std::shared_ptr<VLProgressBarDelegate> progressBarDelegate() const { return delegate_.lock(); }
    void setProgressBarDelegate(const std::shared_ptr<VLProgressBarDelegate>& delegate) { delegate_ = delegate; }

private:
    void setupDefaults();
    void createObjects();

    std::shared_ptr<pf::ProgressView> progressView_;
    std::shared_ptr<VLCloseButton> progressCancelButton_;
    std::weak_ptr<VLProgressBarDelegate> delegate_;
};
