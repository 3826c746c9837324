#pragma once

// The remote for what a Google Cast receiver plays from its queue: cover
// over a darkened copy, title and subtitle, play state, times and position,
// device volume, transport, repeat and the button to the queue screen.
// What it shows comes from the streaming manager by key-value observation;
// what it does is a call to the manager. The root screen of the navigation
// controller "ChromecastStreamingStoryboard" starts with. Main thread only.

#include <memory>
#include <vector>

#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/Value.h"

namespace pf {
class Button;
class Control;
class Image;
class ImageView;
class Label;
class LayoutConstraint;
class Notification;
class Operation;
class Slider;
class Timer;
class View;
}  // namespace pf
class VLStreamingManager;

class VLChromecastPlayingViewController : public VLBackgroundPlaybackViewController {
public:
    explicit VLChromecastPlayingViewController(std::shared_ptr<VLStreamingManager> manager);
    ~VLChromecastPlayingViewController() override;
    /// `initWithCoder:`: with the screens' streaming manager.
    static std::shared_ptr<VLChromecastPlayingViewController> create();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldPerformSegueWithIdentifier(const std::string& identifier, const pf::ObjectPtr& sender) override;

    void didTapDoneButton();
    void didTapShowDevicesList();
    void didTapButtonPlay();
    void didTapButtonNext();
    void didTapButtonPrevious();
    void didTapRepeatButton();
    void didTapShuffleButton();
    void didTapPlaylistButton();
    void volumeSliderTouchesBegin();
    void volumeSliderTouchesEnded();
    void mediaTrackSliderTouchesBegin();
    void mediaTrackSliderTouchesEnded();
    void refresh();

    void updatePlayState(const pf::Dictionary& change);
    void updateRepeatMode(const pf::Dictionary& change);
    void updateMetadataInfo(const pf::Dictionary& change);
    void updateMediaThumbnail(const pf::Dictionary& change);
    void updateMimeType(const pf::Dictionary& change);
    void updatePlaytimeUI(const pf::Dictionary& change);
    void streamingDeviceVolumeChanged(const pf::Dictionary& change);
    void updateCCInfo();
    void startObservingMediaTrackChanges();
    void stopObservingMediaTrackChanges();
    void syncPlaytimeTimerFired();
    void languageChanged(const pf::Notification& notification);

    unsigned long mediaType() const { return mediaType_; }
    void setMediaType(unsigned long type);
    const std::shared_ptr<pf::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<pf::Image> image);
    std::shared_ptr<pf::Timer> timerMediaTrackUpdate() const { return timer_.lock(); }
    const std::shared_ptr<VLStreamingManager>& streamingManager() const { return manager_; }

    // Outlets.
    std::shared_ptr<pf::Button> buttonDone, buttonCast, buttonPlaylist, buttonPrevious, buttonPlay, buttonNext,
        buttonRepeat, buttonShuffle;
    std::shared_ptr<pf::ImageView> imageViewCover, imageViewBlurredCover;
    std::shared_ptr<pf::View> videoCoverView, audioCoverView, bottomView, controlsView;
    std::shared_ptr<pf::Label> videoTitleLabel, videoSubtitleLabel, labelTitle, labelSubtitle, statusLabel,
        labelElapsedTime, labelRemainingTime;
    std::shared_ptr<pf::Slider> sliderMediaTrack, sliderVolumeTrack;
    std::shared_ptr<pf::LayoutConstraint> constraintCoverViewTop;
    std::vector<std::shared_ptr<pf::Control>> controls;

private:
    std::shared_ptr<VLChromecastPlayingViewController> self();
    void buildView();
    void startObservingVolume();

    std::shared_ptr<VLStreamingManager> manager_;
    unsigned long mediaType_ = 0;
    std::shared_ptr<pf::Image> image_;
    std::shared_ptr<pf::Operation> downloadImageOperation_;
    std::weak_ptr<pf::Timer> timer_;
};
