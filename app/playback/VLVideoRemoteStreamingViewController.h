#pragma once

// The remote for a video on a streaming device without a queue: name and
// blurred cover, play/pause, rewind and fast-forward repeating while held,
// the position slider with two times, the device volume, and a hint to use
// the TV's own remote when the device does not report its play state.
// Scene "videoStreamingViewController" of "RemoteStreaming~iphone" and
// "~ipad". Main thread only.

#include <memory>

#include "platform/ui/ViewController.h"

namespace pf {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class Notification;
class Slider;
class Timer;
}  // namespace pf
class VLStreamingManager;
class VLVideoItem;

class VLVideoRemoteStreamingViewController : public pf::ViewController {
public:
    explicit VLVideoRemoteStreamingViewController(std::shared_ptr<VLStreamingManager> manager);
    ~VLVideoRemoteStreamingViewController() override;
    static std::shared_ptr<VLVideoRemoteStreamingViewController> create();

    const std::shared_ptr<VLVideoItem>& videoItem() const { return videoItem_; }
    void setVideoItem(std::shared_ptr<VLVideoItem> item) { videoItem_ = std::move(item); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    unsigned long supportedInterfaceOrientations() const override;

    void doneButtonPressed();
    void streamingButtonPressed();
    void playButtonPressed();
    void volumeChanged();
    void rewindButtonTouchDown();
    void rewindButtonTouchUp();
    void fastForwardButtonTouchDown();
    void fastForwardButtonTouchUp();
    void movieSliderTouchDown();
    void movieSeekChanged();
    void movieSliderTouchUp();
    void updateMovieProgress(double fraction);

    void configureUserInterface();
    void updatePlayerCapabilities();
    void startUpdatingProgress();
    void stopUpdatingProgress();
    void updateMovieProgressAndDuration();
    void clearScreen();

    void streamingDeviceMediaStatusChanged(const pf::Notification& notification);
    void chromecastDeviceConnectionChangedNotification(const pf::Notification& notification);
    void chromecastDeviceListChangedNotification(const pf::Notification& notification);
    void chromecastDeviceVolumeChangedNotification(const pf::Notification& notification);
    void seekFinished(const pf::Notification& notification);

    double moviePosition() const { return moviePosition_; }
    double movieDuration() const { return movieDuration_; }
    bool isMoviePlaying() const { return isMoviePlaying_; }
    bool isSeekSliderMoving() const { return isSeekSliderMoving_; }
    bool isRewindButtonPressed() const { return isRewindButtonPressed_; }
    bool isFastForwardButtonPressed() const { return isFastForwardButtonPressed_; }
    bool canShowProgressInfo() const { return canShowProgressInfo_; }
    std::shared_ptr<pf::Timer> updateStreamTimer() const { return updateStreamTimer_; }
    std::shared_ptr<pf::Timer> seekingTimer() const { return seekingTimer_; }

    std::shared_ptr<pf::Button> doneButton, streamingDeviceButton, playButton, rewindButton, fastForwardButton;
    std::shared_ptr<pf::Slider> movieProgressSlider, volumeSlider;
    std::shared_ptr<pf::Label> movieProgressLabel, movieRemainingProgressLabel, movieFilenameLabel,
        streamingDeviceLabel, hintUserToUseRemoteControlerLabel;
    std::shared_ptr<pf::ImageView> movieThumbnailImageView, streamingDeviceImage;
    std::shared_ptr<pf::ActivityIndicatorView> castActivityIndicator;

private:
    std::shared_ptr<VLVideoRemoteStreamingViewController> self();
    void showCover(const std::shared_ptr<pf::URL>& url);
    void setProgressInfoHidden(bool hidden);
    void startSeeking(bool forward);
    void updateCastButtonImage();
    void removeObservers();

    std::shared_ptr<VLStreamingManager> manager_;
    std::shared_ptr<VLVideoItem> videoItem_;
    double moviePosition_ = 0;
    double movieDuration_ = 0;
    bool isMoviePlaying_ = false;
    bool isSeekSliderMoving_ = false;
    bool isFastForwardButtonPressed_ = false;
    bool isRewindButtonPressed_ = false;
    bool canShowProgressInfo_ = false;
    std::shared_ptr<pf::Timer> updateStreamTimer_;
    std::shared_ptr<pf::Timer> seekingTimer_;
};
