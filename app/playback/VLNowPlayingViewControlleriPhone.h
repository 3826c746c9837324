#pragma once

// The screen of the song that plays: on the phone through the music engine
// of the application delegate, or on a streaming device without a queue to
// which the engine's songs are cast one by one. Artwork over a blurred copy,
// title, artist and album, the position slider with both times, transport,
// shuffle and repeat, and either the system volume with its route button or
// the device's volume with the "Now Streaming" panel. Its notification and
// key-value handlers work as long as its owner keeps it. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/ui/Application.h"

namespace pf {
class BarButtonItem;
class Button;
class ImageView;
class Label;
class NavigationBar;
class Notification;
class Slider;
class Timer;
class View;
class VolumeView;
}  // namespace pf
class VLIndeterminateProgressView;
class VLPelloranAppDelegate;
class VLStreamingManager;

class VLNowPlayingViewControlleriPhoneDelegate {
public:
    virtual ~VLNowPlayingViewControlleriPhoneDelegate() = default;
    /// Answers whether the delegate implements it: when not, the screen dismisses itself.
    virtual bool doneButtonWasPressed() { return false; }
};

class VLNowPlayingViewControlleriPhone : public VLBackgroundPlaybackViewController, public pf::KeyValueObserver {
public:
    /// Loads the tablet's or the phone's nib, by the interface idiom.
    VLNowPlayingViewControlleriPhone();
    /// `initWithNibName:bundle:`: both ignored.
    explicit VLNowPlayingViewControlleriPhone(const std::string& nibName);
    ~VLNowPlayingViewControlleriPhone() override;
    static std::shared_ptr<VLNowPlayingViewControlleriPhone> create();
    /// Registers the two nibs that are not registered yet.
    static void registerNibs();

    std::shared_ptr<VLNowPlayingViewControlleriPhoneDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLNowPlayingViewControlleriPhoneDelegate>& d) { delegate_ = d; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    unsigned long supportedInterfaceOrientations() const override;

    // Actions.
    void doneButtonPressed();
    void playButtonPressed();
    void backButtonPressed();
    void forwardButtonPressed();
    void shufleButtonPressed();
    void repeatButtonPressed();
    void chromcastBarItemPressed();
    void progresSliderTouchDown();
    void slideTransition();
    void sliderAction();
    void streamingVolumeSliderValueChanged();
    void startIndeterminateProgressAnimation();
    void stopIndeterminateProgressAnimation();

    // Display.
    void updateMediaInfo();
    void updateStrings();
    void updateArtistNameAndTitle();
    void updateAlbumName();
    void updateThumbnail();
    void updateBlurredImage();
    void updatePlayButton();
    void updateShuffleButton();
    void updateRepeatButton();
    void updateDurationAndPlayTime();
    void updateSongProgressAndDuration();
    void updateIndeterminateProgress();
    void updateChromcastBarButtonImage();
    void clearScreen();
    void startUpdatingProgress();
    void stopUpdatingProgress();

    // Notifications.
    void mediaPlayerStartedPlaying(const pf::Notification& notification);
    void mediaPlayerStopped(const pf::Notification& notification);
    void playButtonWasPressedInBackground(const pf::Notification& notification);
    void languageChanged(const pf::Notification& notification);
    void streamingDeviceMediaStatusChanged(const pf::Notification& notification);
    void chromecastDeviceConnectionChangedNotification(const pf::Notification& notification);
    void chromecastDeviceVolumeChangedNotification(const pf::Notification& notification);
    void chromecastDeviceListChangedNotification(const pf::Notification& notification);
    void handleRouteChange(const pf::Notification& notification);

    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    // State (read by tests and owners).
    bool playButtonOn() const { return playButtonOn_; }
    bool mediaPlayerIsStopped() const { return mediaPlayerStopped_; }
    bool isPlayingLocalContentFile() const { return isPlayingLocalContentFile_; }
    bool isSeekSliderMoving() const { return isSeekSliderMoving_; }
    bool streamingDeviceHasFinishedSinceLastUpdate() const { return streamingDeviceHasFinishedSinceLastUpdate_; }
    std::shared_ptr<pf::Timer> updateStreamTimer() const { return updateStreamTimer_; }
    const std::shared_ptr<VLIndeterminateProgressView>& indeterminateProgressView() const {
        return indeterminateProgressView_;
    }

    // Outlets.
    std::shared_ptr<pf::NavigationBar> navigationBar;
    std::shared_ptr<pf::BarButtonItem> doneButton, chromecastBarButton;
    std::shared_ptr<pf::ImageView> mediaThumbnailImageView, blurredImageView, streamingDeviceImage;
    std::shared_ptr<pf::View> translucentView, streamingDeviceView;
    std::shared_ptr<pf::Label> titleTextLabel, artistNameTextLabel, albumNameLabel, progressTextLabel,
        durationTextLabel, streamingDeviceLabel, hintUserToUseRemoteControlerLabel;
    std::shared_ptr<pf::Slider> progressSlider, streamingVolumeSlider;
    std::shared_ptr<pf::Button> playButton, backButton, forwardButton, shufleButton, repeatButton;
    std::shared_ptr<pf::VolumeView> volumView;

private:
    static std::vector<pf::ObjectPtr> buildNib(const pf::ObjectPtr& owner, bool tablet);
    std::shared_ptr<VLNowPlayingViewControlleriPhone> self();
    std::shared_ptr<VLPelloranAppDelegate> engine() const;
    std::shared_ptr<VLStreamingManager> streaming() const;
    bool isCasting() const;
    bool isDeviceMusic() const;
    bool isInLocalContentScreen() const;
    bool onTablet() const;
    void observeVolumeChanges();

    std::weak_ptr<VLNowPlayingViewControlleriPhoneDelegate> delegate_;
    bool playButtonOn_ = false;
    bool shufleButtonOn_ = false;
    bool mediaPlayerStopped_ = false;
    long repeatMode_ = 0;
    pf::StatusBarStyle styleToRestore_ = pf::StatusBarStyle::Default;
    std::shared_ptr<pf::Timer> updateStreamTimer_;
    bool isPlayingLocalContentFile_ = false;
    bool isSeekSliderMoving_ = false;
    bool streamingDeviceHasFinishedSinceLastUpdate_ = false;
    std::shared_ptr<VLIndeterminateProgressView> indeterminateProgressView_;
    // The engine and the artwork view observed, for the removal.
    std::weak_ptr<VLPelloranAppDelegate> observedEngine_;
    std::weak_ptr<pf::ImageView> observedArtwork_;
    bool observing_ = false;
};
