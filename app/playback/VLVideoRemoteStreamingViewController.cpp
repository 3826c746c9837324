/*
 * Remote-control screen for a video playing on a streaming device. What it shows comes from two
 * directions: a repeating timer polls the streaming manager for position and duration, and
 * notifications report changes of play state, connection, volume and finished seeks. Button and
 * slider actions go to the manager, and the play button's state changes when the device reports
 * back, not on the tap. The screen either follows its own videoItem_ or, without one, whatever the
 * device says it is playing, and this decides when it closes. Progress polling depends on
 * canShowProgressInfo_, which updatePlayerCapabilities must have set first.
 */
#include "app/playback/VLVideoRemoteStreamingViewController.h"

#include <cmath>

#include "app/actionbar/VLActionBarConstants.h"
#include "app/casting/VLStreamingManager.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLogSink.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/http/IMXWebImageDownloader.h"
#include "app/http/IMXWebImageManager.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"

namespace {

constexpr double kVideoRemoteProgressInterval = 1.0;
// Seconds between repeated steps while rewind or fast-forward is held down.
constexpr double kVideoRemoteSeekRepeat = 0.7;
constexpr double kVideoRemoteCoverFade = 0.7;
// A duration must exceed this before the position is divided by it, which rules out zero.
constexpr double kVideoRemoteDoubleEpsilon = 2.220446049250313e-16;
const char kVideoRemotePlayingOn[] = "Playing on streaming device";
const char kVideoRemoteHint[] = "Use your %@ remote to control playback";
const char kVideoRemoteDone[] = "Done";

// The device may report NaN for a time it does not know; as 0 it can be compared and stored
// without spreading through later arithmetic.
double videoRemoteNumber(double v) {
    return std::isnan(v) ? 0 : v;
}

std::shared_ptr<pf::Label> videoRemoteLabel(const pf::Rect& frame) {
    auto l = pf::Label::create(frame);
    l->setTextColor(pf::Color::whiteColor());
    return l;
}

// A missing or empty prefix counts as no match, although an empty string begins every text.
// "Movie.mp4" begins with "Movie"; a text shorter than the prefix fails the comparison.
bool videoRemoteBeginsWith(const std::string& text, const std::optional<std::string>& prefix) {
    return prefix && !prefix->empty() && text.compare(0, prefix->size(), *prefix) == 0;
}

}  // namespace

// The manager may be null, so the methods that use it test for that first.
VLVideoRemoteStreamingViewController::VLVideoRemoteStreamingViewController(std::shared_ptr<VLStreamingManager> manager)
    : manager_(std::move(manager)) {}

std::shared_ptr<VLVideoRemoteStreamingViewController> VLVideoRemoteStreamingViewController::create() {
    return std::make_shared<VLVideoRemoteStreamingViewController>(VLPlaybackStreamingManager());
}

// Runs for screens that were never closed with Done as well, so observers and both timers are
// released here too.
VLVideoRemoteStreamingViewController::~VLVideoRemoteStreamingViewController() {
    removeObservers();
    if (updateStreamTimer_) updateStreamTimer_->invalidate();
    if (seekingTimer_) seekingTimer_->invalidate();
}

// Works only while a shared_ptr owns the screen, so neither the constructor nor the destructor may
// call it.
std::shared_ptr<VLVideoRemoteStreamingViewController> VLVideoRemoteStreamingViewController::self() {
    return std::static_pointer_cast<VLVideoRemoteStreamingViewController>(shared_from_this());
}

void VLVideoRemoteStreamingViewController::removeObservers() {
    // Takes the raw pointer because the destructor also comes through here, when
    // shared_from_this() is no longer usable.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

unsigned long VLVideoRemoteStreamingViewController::supportedInterfaceOrientations() const {
    if (pf::Device::currentDevice()->isPad()) return pf::kInterfaceOrientationMaskLandscape;
    return pf::kInterfaceOrientationMaskPortrait;
}

// Lays the controls out from top to bottom, with y as the running offset. A 320-point width gives
// a 180-point cover, the title at 248, the progress row at 304, the buttons at 338 and the volume
// slider at 394.
void VLVideoRemoteStreamingViewController::loadView() {
    const pf::Rect bounds = pf::Screen::mainScreen()->bounds();
    const double w = bounds.size.width;
    auto root = pf::View::create(bounds);
    root->setBackgroundColor(pf::Color::blackColor());
    std::weak_ptr<VLVideoRemoteStreamingViewController> weak =
        std::static_pointer_cast<VLVideoRemoteStreamingViewController>(weak_from_this().lock());
    // Turns a method into a control action holding the screen weakly. The screen owns its
    // controls, so a strong reference here would be a cycle that keeps both alive.
    auto act = [weak](void (VLVideoRemoteStreamingViewController::*m)()) {
        return [weak, m] {
            if (auto s = weak.lock()) (s.get()->*m)();
        };
    };
    movieThumbnailImageView = std::make_shared<pf::ImageView>(pf::Rect(0, 60, w, w * 9 / 16));
    // Starts transparent; showCover fades it in once a cover has been loaded.
    movieThumbnailImageView->setAlpha(0);
    root->addSubview(movieThumbnailImageView);
    doneButton = std::make_shared<pf::Button>(pf::Rect(8, 20, 60, 30));
    doneButton->addTarget(act(&VLVideoRemoteStreamingViewController::doneButtonPressed),
                          pf::kControlEventTouchUpInside);
    streamingDeviceButton = std::make_shared<pf::Button>(pf::Rect(w - 46, 20, 30, 30));
    streamingDeviceButton->addTarget(act(&VLVideoRemoteStreamingViewController::streamingButtonPressed),
                                     pf::kControlEventTouchUpInside);
    root->addSubview(doneButton);
    root->addSubview(streamingDeviceButton);

    double y = 60 + w * 9 / 16 + 8;
    movieFilenameLabel = videoRemoteLabel(pf::Rect(8, y, w - 16, 22));
    streamingDeviceImage = std::make_shared<pf::ImageView>(pf::Rect(8, y + 26, 24, 24));
    streamingDeviceLabel = videoRemoteLabel(pf::Rect(36, y + 28, w - 44, 20));
    root->addSubview(movieFilenameLabel);
    root->addSubview(streamingDeviceImage);
    root->addSubview(streamingDeviceLabel);
    y += 56;
    movieProgressLabel = videoRemoteLabel(pf::Rect(8, y, 60, 20));
    movieRemainingProgressLabel = videoRemoteLabel(pf::Rect(w - 68, y, 60, 20));
    movieProgressSlider = pf::Slider::create(pf::Rect(70, y - 5, w - 140, 31));
    // Touch-down is handled apart from value changes, so polling stops moving the thumb as soon as
    // the finger lands.
    movieProgressSlider->addTarget(act(&VLVideoRemoteStreamingViewController::movieSliderTouchDown),
                                   pf::kControlEventTouchDown);
    movieProgressSlider->addTarget(act(&VLVideoRemoteStreamingViewController::movieSeekChanged),
                                   pf::kControlEventValueChanged);
    // Lifting the finger outside the slider also has to end the drag, or isSeekSliderMoving_ would
    // stay set and the times would freeze.
    movieProgressSlider->addTarget(act(&VLVideoRemoteStreamingViewController::movieSliderTouchUp),
                                   pf::kControlEventTouchUpInside | pf::kControlEventTouchUpOutside);
    root->addSubview(movieProgressLabel);
    root->addSubview(movieProgressSlider);
    root->addSubview(movieRemainingProgressLabel);
    y += 34;
    // Three equal columns with a 44-point button centred in each. At a width of 360 the columns
    // are 120 wide and the buttons start at 38, 158 and 278.
    const double step = w / 3;
    rewindButton = std::make_shared<pf::Button>(pf::Rect((step - 44) / 2, y, 44, 44));
    playButton = std::make_shared<pf::Button>(pf::Rect(step + (step - 44) / 2, y, 44, 44));
    fastForwardButton = std::make_shared<pf::Button>(pf::Rect(2 * step + (step - 44) / 2, y, 44, 44));
    rewindButton->setImage(pf::Image::imageNamed("media-rewind-white"));
    fastForwardButton->setImage(pf::Image::imageNamed("media-forward-white"));
    playButton->addTarget(act(&VLVideoRemoteStreamingViewController::playButtonPressed),
                          pf::kControlEventTouchUpInside);
    // Down and up are separate actions because holding the button repeats the step until it is
    // released.
    rewindButton->addTarget(act(&VLVideoRemoteStreamingViewController::rewindButtonTouchDown),
                            pf::kControlEventTouchDown);
    rewindButton->addTarget(act(&VLVideoRemoteStreamingViewController::rewindButtonTouchUp),
                            pf::kControlEventTouchUpInside | pf::kControlEventTouchUpOutside);
    fastForwardButton->addTarget(act(&VLVideoRemoteStreamingViewController::fastForwardButtonTouchDown),
                                 pf::kControlEventTouchDown);
    fastForwardButton->addTarget(act(&VLVideoRemoteStreamingViewController::fastForwardButtonTouchUp),
                                 pf::kControlEventTouchUpInside | pf::kControlEventTouchUpOutside);
    root->addSubview(rewindButton);
    root->addSubview(playButton);
    root->addSubview(fastForwardButton);
    castActivityIndicator = std::make_shared<pf::ActivityIndicatorView>();
    castActivityIndicator->setFrame(pf::Rect(step + (step - 20) / 2, y - 30, 20, 20));
    root->addSubview(castActivityIndicator);
    // Sits in the same place as the transport buttons, so their hidden states have to be kept in
    // step; updatePlayerCapabilities sets both.
    hintUserToUseRemoteControlerLabel = videoRemoteLabel(pf::Rect(8, y, w - 16, 44));
    hintUserToUseRemoteControlerLabel->setNumberOfLines(2);
    root->addSubview(hintUserToUseRemoteControlerLabel);
    y += 56;
    volumeSlider = pf::Slider::create(pf::Rect(40, y, w - 80, 31));
    volumeSlider->addTarget(act(&VLVideoRemoteStreamingViewController::volumeChanged), pf::kControlEventValueChanged);
    root->addSubview(volumeSlider);
    setView(root);
}

// The order matters: configureUserInterface writes the title that updatePlayerCapabilities
// compares, and that in turn sets the flag startUpdatingProgress tests.
void VLVideoRemoteStreamingViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    configureUserInterface();
    updatePlayerCapabilities();
    startUpdatingProgress();
    auto me = self();
    auto center = pf::NotificationCenter::defaultCenter();
    using S = VLVideoRemoteStreamingViewController;
    // Registered once per loaded view and removed by doneButtonPressed or the destructor, not when
    // the screen is merely covered.
    center->addObserver(me, &S::streamingDeviceMediaStatusChanged, kVLStreamingDevicePlayStateChanged);
    center->addObserver(me, &S::chromecastDeviceConnectionChangedNotification,
                        kVLStreamingDeviceConnectionChangedNotification);
    center->addObserver(me, &S::chromecastDeviceListChangedNotification,
                        kVLAvailableStreamingDeviceListChangedNotification);
    center->addObserver(me, &S::chromecastDeviceVolumeChangedNotification, kVLStreamingDeviceVolumeChangedNotification);
    center->addObserver(me, &S::seekFinished, kVLStreamingDeviceSeekFinishedNotification);
}

void VLVideoRemoteStreamingViewController::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    // Blanks the times until the next poll, so no stale values show when the screen appears.
    clearScreen();
}

void VLVideoRemoteStreamingViewController::viewWillDisappear(bool animated) {
    pf::ViewController::viewWillDisappear(animated);
    stopUpdatingProgress();
    if (seekingTimer_) seekingTimer_->invalidate();
    seekingTimer_.reset();
    // Saves the last polled position, which can lag the device by about one polling interval.
    // Without an own item there is nothing to file the progress under.
    if (videoItem_) VLCacheManager::sharedInstance()->saveProgress(moviePosition_, videoItem_.get());
}

void VLVideoRemoteStreamingViewController::clearScreen() {
    movieProgressLabel->setText("");
    movieRemainingProgressLabel->setText("");
    movieProgressSlider->setValue(0);
    // Also drops an unfinished drag, which would otherwise keep polling from writing to the
    // slider.
    isSeekSliderMoving_ = false;
}

// Fills the screen from the own video if there is one, else from what the device reports, and with
// neither leaves title and cover empty.
void VLVideoRemoteStreamingViewController::configureUserInterface() {
    std::shared_ptr<pf::URL> cover;
    if (videoItem_) {
        // The extension is appended to the title, which is why later comparisons with the device's
        // title test for a prefix.
        movieFilenameLabel->setText(videoItem_->title().value_or("") + videoItem_->extensionName().value_or(""));
        const auto thumb = videoItem_->thumbUrl();
        if (thumb && !thumb->empty()) cover = quillonAbsoluteURLForRelativePath(*thumb);
        // A video just sent to the device has no known times yet; the first poll replaces these
        // zeros.
        moviePosition_ = 0;
        movieDuration_ = 0;
    } else if (manager_) {
        auto info = manager_->getStreamingMediaInfo();
        movieFilenameLabel->setText(info ? info->mediaTitle.value_or("") + info->mediaSubtitle.value_or("") : "");
        moviePosition_ = videoRemoteNumber(manager_->streamPosition());
        movieDuration_ = videoRemoteNumber(manager_->streamDuration());
        // A thumbnail URL is preferred. Failing that, the first entry of the image list is used,
        // provided it really is a URL.
        if (info && info->thumbnailUrl) {
            cover = info->thumbnailUrl;
        } else if (info && !info->thumbnailImages.empty()) {
            const auto& first = info->thumbnailImages.front();
            if (auto url = std::dynamic_pointer_cast<pf::URL>(first)) cover = url;
        }
    }
    showCover(cover);
    const long state = manager_ ? manager_->playState() : 0;
    // Buffering counts as playing, so a tap during buffering asks for a pause. Without a manager
    // the state is 0.
    isMoviePlaying_ = state == VLStreamingPlayStatePlaying || state == VLStreamingPlayStateBuffering;
    playButton->setImage(pf::Image::imageNamed(VLVideoRemotePlayImage(isMoviePlaying_)));
    streamingDeviceButton->setImage(pf::Image::imageNamed(kVLActionBarButtonTypeChromecastImageSelectedWhite));
    // The progress slider reports while it moves, so the time label follows the finger. The volume
    // slider reports on release, which spares the device a stream of volume commands.
    movieProgressSlider->setContinuous(true);
    volumeSlider->setContinuous(false);
    streamingDeviceLabel->setText(VLLocalizedString(kVideoRemotePlayingOn));
    const std::string name = manager_ ? manager_->getConnectedDeviceName().value_or("") : "";
    hintUserToUseRemoteControlerLabel->setText(pf::format(VLLocalizedString(kVideoRemoteHint), name));
    doneButton->setTitle(VLLocalizedString(kVideoRemoteDone));
}

// Loads the cover in the background, blurs it and fades it in. A null URL skips the download.
void VLVideoRemoteStreamingViewController::showCover(const std::shared_ptr<pf::URL>& url) {
    if (!url) {
        movieThumbnailImageView->setBackgroundColor(halvornBlueColor());
        return;
    }
    std::weak_ptr<VLVideoRemoteStreamingViewController> weak = self();
    IMXWebImageManager::sharedManager()->imageDownloader()->downloadImageWithURL(
        url, 0, nullptr,
        [weak](const pf::ImagePtr& image, const std::optional<pf::Data>&, const pf::ErrorPtr&, bool finished) {
            // Calls before the download has finished are ignored, so a partial image is not
            // blurred or shown.
            if (!finished) return;
            // Views may only be touched on the main thread. The screen can be gone by then, so it
            // is locked there and not earlier.
            pf::DispatchQueue::main().async([weak, image] {
                auto s = weak.lock();
                if (!s) return;
                auto view = s->movieThumbnailImageView;
                auto blurred = VLPlaybackBlurredImage(image, kVLVideoRemoteCoverBlur);
                if (!blurred) {
                    view->setBackgroundColor(halvornBlueColor());
                    return;
                }
                // The image goes in while the view is still transparent, so the animation reveals
                // a complete picture.
                view->setImage(blurred);
                pf::View::animateWithDuration(kVideoRemoteCoverFade, [view] { view->setAlpha(1); });
            });
        });
}

void VLVideoRemoteStreamingViewController::setProgressInfoHidden(bool hidden) {
    movieProgressSlider->setHidden(hidden);
    movieProgressLabel->setHidden(hidden);
    movieRemainingProgressLabel->setHidden(hidden);
}

// Collects what the device can do into one set of facts, lets VLVideoRemoteCapabilities decide,
// and applies the answer to the controls. Runs at load and again after a reconnect; without a
// manager the controls stay as they are.
void VLVideoRemoteStreamingViewController::updatePlayerCapabilities() {
    if (!manager_) return;
    auto info = manager_->getStreamingMediaInfo();
    VLVideoRemoteFacts facts{};
    facts.volume = manager_->hasVolumeControllingCapabilities();
    facts.seek = manager_->hasSeekControllingCapabilities();
    facts.rewind = manager_->hasRewindCapabilities();
    facts.fastForward = manager_->hasFastForwardCapabilities();
    facts.duration = manager_->hasGetDurationCapabilities();
    facts.position = manager_->hasGetPositionCapabilities();
    facts.playState = manager_->hasGetPlayStateCapabilities();
    facts.state = manager_->playState();
    // Tells whether the device is playing the title on this screen. The label may carry an
    // extension or subtitle, so equality would fail where a prefix matches.
    facts.titleMatches = info && videoRemoteBeginsWith(movieFilenameLabel->text(), info->mediaTitle);
    const auto d = VLVideoRemoteCapabilities(facts);
    volumeSlider->setHidden(d.volumeHidden);
    volumeSlider->setValue(manager_->deviceVolumeValue(), true);
    movieProgressSlider->setUserInteractionEnabled(d.seekEnabled);
    rewindButton->setEnabled(d.rewindEnabled);
    fastForwardButton->setEnabled(d.fastForwardEnabled);
    // Kept beyond this call: startUpdatingProgress and the play-state handler read it to decide
    // whether times may be shown.
    canShowProgressInfo_ = d.canShowProgressInfo;
    setProgressInfoHidden(d.progressHidden);
    playButton->setHidden(d.transportHidden);
    rewindButton->setHidden(d.transportHidden);
    fastForwardButton->setHidden(d.transportHidden);
    hintUserToUseRemoteControlerLabel->setHidden(d.hintHidden);
}

// May be called repeatedly, as each play-state change to playing does. The old timer is ended
// first, so a single one keeps running, and the first update comes one interval later.
void VLVideoRemoteStreamingViewController::startUpdatingProgress() {
    if (!canShowProgressInfo_) return;
    if (updateStreamTimer_) updateStreamTimer_->invalidate();
    std::weak_ptr<VLVideoRemoteStreamingViewController> weak = self();
    updateStreamTimer_ = pf::Timer::scheduledTimer(kVideoRemoteProgressInterval, true, [weak](pf::Timer& timer) {
        auto s = weak.lock();
        // The timer is not tied to the screen's lifetime, so it ends itself once the screen is
        // gone.
        if (!s) return timer.invalidate();
        s->updateMovieProgressAndDuration();
    });
}

void VLVideoRemoteStreamingViewController::stopUpdatingProgress() {
    if (updateStreamTimer_) updateStreamTimer_->invalidate();
    updateStreamTimer_.reset();
}

// One poll. The stored position and duration are refreshed even during a drag; just the labels and
// the slider are held back, so the thumb does not jump from under the finger.
void VLVideoRemoteStreamingViewController::updateMovieProgressAndDuration() {
    if (!manager_) return;
    if (manager_->playState() == VLStreamingPlayStateBuffering)
        castActivityIndicator->startAnimating();
    else
        castActivityIndicator->stopAnimating();
    moviePosition_ = videoRemoteNumber(manager_->streamPosition());
    movieDuration_ = videoRemoteNumber(manager_->streamDuration());
    // At position 30 of 120 the slider goes to 0.25. An unknown duration arrives as 0 and leaves
    // the display unchanged.
    if (movieDuration_ > kVideoRemoteDoubleEpsilon && !isSeekSliderMoving_) {
        movieProgressLabel->setText(displayFileDuration(moviePosition_, 1));
        // This label shows the whole duration rather than the time left: at 30 of 120 it reads as
        // 120.
        movieRemainingProgressLabel->setText(displayFileDuration(movieDuration_, 1));
        movieProgressSlider->setValue(moviePosition_ / movieDuration_, true);
    }
}

// ---- Actions

void VLVideoRemoteStreamingViewController::doneButtonPressed() {
    // Observers go first, so a notification arriving during the closing animation cannot dismiss
    // the screen a second time.
    removeObservers();
    dismissViewControllerAnimated(true);
}

void VLVideoRemoteStreamingViewController::streamingButtonPressed() {
    showStreamingDeviceListScreenAndCanShowPlaybackInfo(
        std::static_pointer_cast<pf::ViewController>(shared_from_this()), false);
}

void VLVideoRemoteStreamingViewController::playButtonPressed() {
    // Passes the current state: true asks for a pause, false to carry on. isMoviePlaying_ is not
    // flipped here but when the device reports its new state.
    if (manager_) manager_->pauseCastMedia(isMoviePlaying_);
}

void VLVideoRemoteStreamingViewController::volumeChanged() {
    if (manager_) manager_->setDeviceVolumeValue(volumeSlider->value());
}

// Steps once at once, then every 0.7 seconds while the button is held: a hold of 1.5 seconds gives
// three steps, at 0, 0.7 and 1.4. Callers must have checked that manager_ is set.
void VLVideoRemoteStreamingViewController::startSeeking(bool forward) {
    if (seekingTimer_) seekingTimer_->invalidate();
    auto step = [forward](VLStreamingManager& m) {
        if (forward)
            m.fastForward();
        else
            m.rewind();
    };
    step(*manager_);
    std::weak_ptr<VLVideoRemoteStreamingViewController> weak = self();
    // The step is copied into the timer's block, as the local one is gone when the timer fires.
    seekingTimer_ = pf::Timer::scheduledTimer(kVideoRemoteSeekRepeat, true, [weak, step](pf::Timer& timer) {
        auto s = weak.lock();
        if (!s || !s->manager_) return timer.invalidate();
        step(*s->manager_);
    });
}

void VLVideoRemoteStreamingViewController::rewindButtonTouchDown() {
    // The first button pressed wins; a second finger on the other one is ignored, because both
    // share seekingTimer_.
    if (isFastForwardButtonPressed_ || !manager_) return;
    isRewindButtonPressed_ = true;
    startSeeking(false);
}

void VLVideoRemoteStreamingViewController::rewindButtonTouchUp() {
    // A release whose press was refused must not stop the timer that belongs to the other button.
    if (!isRewindButtonPressed_) return;
    if (seekingTimer_) seekingTimer_->invalidate();
    seekingTimer_.reset();
    isRewindButtonPressed_ = false;
}

void VLVideoRemoteStreamingViewController::fastForwardButtonTouchDown() {
    // Mirrors rewind: refused while the other direction is held or when there is no manager.
    if (isRewindButtonPressed_ || !manager_) return;
    isFastForwardButtonPressed_ = true;
    startSeeking(true);
}

void VLVideoRemoteStreamingViewController::fastForwardButtonTouchUp() {
    // As with rewind, just the button that started the timer may end it.
    if (!isFastForwardButtonPressed_) return;
    if (seekingTimer_) seekingTimer_->invalidate();
    seekingTimer_.reset();
    isFastForwardButtonPressed_ = false;
}

void VLVideoRemoteStreamingViewController::movieSliderTouchDown() {
    // From here until updateMovieProgress or clearScreen, polling leaves the slider and the time
    // labels alone.
    isSeekSliderMoving_ = true;
}

// Previews the target time during a drag without seeking: the thumb at 0.5 of a 120-second movie
// shows 60 seconds. The device is told on release.
void VLVideoRemoteStreamingViewController::movieSeekChanged() {
    if (!manager_) return;
    const double duration = videoRemoteNumber(manager_->streamDuration());
    if (duration > 0) movieProgressLabel->setText(displayFileDuration(movieProgressSlider->value() * duration, 1));
}

void VLVideoRemoteStreamingViewController::movieSliderTouchUp() {
    updateMovieProgress(movieProgressSlider->value());
}

// Takes the slider's fraction from 0 to 1, not seconds; the manager receives it unchanged.
void VLVideoRemoteStreamingViewController::updateMovieProgress(double fraction) {
    if (manager_) manager_->seekToPosition(fraction);
    isSeekSliderMoving_ = false;
    // The times stand still until the device says the seek finished.
    stopUpdatingProgress();
}

// Resumes the polling that updateMovieProgress stopped, provided the device's capabilities allow
// times to be shown.
void VLVideoRemoteStreamingViewController::seekFinished(const pf::Notification&) {
    startUpdatingProgress();
}

// ---- Notifications

void VLVideoRemoteStreamingViewController::streamingDeviceMediaStatusChanged(const pf::Notification& notification) {
    const long state = notification.userInfo()[kVLStreamingDevicePlayState].integerValue();
    VLLogLine(1, 8, pf::format("Video media state changed %lu", static_cast<unsigned long>(state)));
    switch (state) {
        case VLStreamingPlayStatePlaying:
            playButton->setImage(pf::Image::imageNamed(VLVideoRemotePlayImage(true)));
            isMoviePlaying_ = true;
            // Progress may have been hidden while nothing was playing, so it is shown again along
            // with the restarted timer.
            if (canShowProgressInfo_) {
                setProgressInfoHidden(false);
                startUpdatingProgress();
            }
            break;
        case VLStreamingPlayStatePaused:
            playButton->setImage(pf::Image::imageNamed(VLVideoRemotePlayImage(false)));
            isMoviePlaying_ = false;
            if (canShowProgressInfo_) {
                setProgressInfoHidden(false);
                // The position stands still during a pause, so polling ends until playing is
                // reported again.
                stopUpdatingProgress();
            }
            break;
        // Shows the spinner at once instead of waiting for the next poll, which is what stops it
        // again.
        case VLStreamingPlayStateBuffering:
            playButton->setImage(pf::Image::imageNamed(VLVideoRemotePlayImage(true)));
            isMoviePlaying_ = true;
            castActivityIndicator->startAnimating();
            break;
        // Closes the screen only if the finished media is its own video. Both title and thumbnail
        // must match, so the end of another item leaves the screen open.
        case VLStreamingPlayStateFinished: {
            if (!videoItem_) break;
            auto info = std::dynamic_pointer_cast<VLStreamingMediaInfo>(notification.object());
            if (!info || !info->mediaTitle || *info->mediaTitle != videoItem_->title().value_or("")) break;
            // The stored path is decoded first so that both sides are compared without percent
            // escapes.
            const std::string thumb = decodedURLString(videoItem_->thumbUrl().value_or(""));
            if (!info->thumbnailUrl || info->thumbnailUrl->relativePath() != thumb) break;
            isMoviePlaying_ = false;
            stopUpdatingProgress();
            dismissViewControllerAnimated(true);
            break;
        }
        default:
            break;
    }
}

void VLVideoRemoteStreamingViewController::updateCastButtonImage() {
    if (!manager_) return;
    // The icon shows whether a device is connected at the moment, not which one.
    streamingDeviceButton->setImage(pf::Image::imageNamed(manager_->isConnected()
                                                              ? kVLActionBarButtonTypeChromecastImageSelectedWhite
                                                              : kVLActionBarButtonTypeChromecastImageDefaultWhite));
}

// Closes whatever is on top, then decides in the completion whether the screen itself stays. A
// screen without an own video stays while connected and is set up afresh; one opened for a
// particular video closes on any connection change.
void VLVideoRemoteStreamingViewController::chromecastDeviceConnectionChangedNotification(const pf::Notification&) {
    if (!manager_) return;
    if (!manager_->availableDevices().empty()) updateCastButtonImage();
    std::weak_ptr<VLVideoRemoteStreamingViewController> weak = self();
    // What is on top (the device list), or the screen itself.
    dismissViewControllerAnimated(true, [weak] {
        auto s = weak.lock();
        if (!s) return;
        if (s->manager_->isConnected() && !s->videoItem_) {
            // Old times belong to the previous device, so polling stops and the display is blanked
            // before the new device's capabilities are applied.
            s->stopUpdatingProgress();
            s->clearScreen();
            s->updatePlayerCapabilities();
        } else {
            s->doneButtonPressed();
        }
    });
}

void VLVideoRemoteStreamingViewController::chromecastDeviceListChangedNotification(const pf::Notification&) {
    if (!manager_) return;
    const bool any = !manager_->availableDevices().empty();
    // With no device in reach there is nothing to choose from, so the button disappears until the
    // list fills again.
    streamingDeviceButton->setHidden(!any);
    if (any) updateCastButtonImage();
}

void VLVideoRemoteStreamingViewController::chromecastDeviceVolumeChangedNotification(const pf::Notification& n) {
    const pf::Value volume = n.userInfo()[kVLStreamingDeviceVolume];
    // A notification without a numeric volume is ignored, instead of pulling the slider to some
    // default.
    if (!volume.isNumber()) return;
    // The device also echoes changes made here; skipping equal values avoids animating the slider
    // to where it already stands.
    if (volume.doubleValue() != volumeSlider->value()) volumeSlider->setValue(volume.doubleValue(), true);
}
