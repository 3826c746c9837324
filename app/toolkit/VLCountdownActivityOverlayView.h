#pragma once

#include <memory>

#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class VLCountdownActivityOverlayView;

class VLCountdownActivityOverlayViewDelegate {
public:
    virtual ~VLCountdownActivityOverlayViewDelegate() = default;
    /// The user closed the overlay; it has already left its superview.
    virtual void countdownActivityOverlayWillClose(VLCountdownActivityOverlayView& overlay) { (void)overlay; }
};

/// The activity overlay that, when the wait lasts too long (the countdown,
/// while `useCountDown` is set), offers a close button and an error caption.
class VLCountdownActivityOverlayView : public VLActivityIOverlayView {
public:
    static constexpr double kDefaultCountdownInterval = 20;

    explicit VLCountdownActivityOverlayView(const pf::Rect& frame);
    static std::shared_ptr<VLCountdownActivityOverlayView> create(const pf::Rect& frame = {});
    ~VLCountdownActivityOverlayView() override;

    bool useCountDown() const { return useCountDown_; }
    void setUseCountDown(bool use) { useCountDown_ = use; }
    bool isDisplayedForMoviePlayer() const { return displayedForMoviePlayer_; }
    void setIsDisplayedForMoviePlayer(bool forPlayer) { displayedForMoviePlayer_ = forPlayer; }
    double countdownInterval() const { return countdownInterval_; }
    void setCountdownInterval(double seconds) { countdownInterval_ = seconds; }
    const std::shared_ptr<pf::Label>& activityOverlayLabel() const { return errorLabel_; }
    const std::shared_ptr<pf::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<pf::Timer>& countdownTimer() const { return countdownTimer_; }
    std::shared_ptr<VLCountdownActivityOverlayViewDelegate> activityDelegate() const { return delegate_.lock(); }
    void setActivityDelegate(const std::shared_ptr<VLCountdownActivityOverlayViewDelegate>& d) { delegate_ = d; }

    void startCountdownTimer();
    /// Also hides the close button and the error caption.
    void stopCountdownTimer();
    /// The countdown ran out.
    void displayCLoseButton();
    void didPerformCloseActivityOverlayAction();

    /// Showing starts the countdown while it is used; anything else stops it.
    void setHidden(bool hidden) override;
    void layoutSubviews() override;

private:
    void createCountdownObjects();

    bool useCountDown_ = false;
    bool displayedForMoviePlayer_ = false;
    std::shared_ptr<pf::Label> errorLabel_;
    std::shared_ptr<pf::Button> closeButton_;
    std::weak_ptr<VLCountdownActivityOverlayViewDelegate> delegate_;
    double countdownInterval_ = kDefaultCountdownInterval;
    std::shared_ptr<pf::Timer> countdownTimer_;
};
