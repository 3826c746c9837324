/*
 * Builds and runs the music screen, which shows and controls either the app's own playback engine
 * or a connected streaming device; isCasting chooses between them. Button actions change the
 * engine or the device, and the update methods read the resulting state back into the views.
 * Engine changes arrive by key-value observation and notifications, device changes by
 * notifications and a one-second timer. playButtonOn_, mediaPlayerStopped_ and isSeekSliderMoving_
 * carry state between these paths. Many methods use the views without a null check, so the view
 * must be loaded before they run.
 */
#include "app/playback/VLNowPlayingViewControlleriPhone.h"

#include <cmath>
#include <limits>

#include "app/actionbar/VLActionBarConstants.h"
#include "app/casting/VLStreamingManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLogSink.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLThumbnailUtilities.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/http/UIImageView+WebCache.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLIndeterminateProgressView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/VolumeView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Slider.h"

namespace {

// Seconds between two reads of the streaming device's position.
constexpr double kNowPlayingProgressInterval = 1.0;
constexpr double kNowPlayingBufferingBarHeight = 5;
// The smallest duration slideTransition accepts; at or below it the preview text is left alone, so
// a zero duration shows nothing misleading.
constexpr double kNowPlayingSingleEpsilon = 1.1920928955078125e-07;
// The same kind of limit for updateSongProgressAndDuration, where it also keeps the division away
// from zero.
constexpr double kNowPlayingDoubleEpsilon = 2.220446049250313e-16;
constexpr int kNowPlayingLogLevel = 1;
constexpr int kNowPlayingLogContext = 8;

const char kNowPlayingTitle[] = "Now Playing";
const char kNowPlayingDone[] = "Done";
const char kNowPlayingStreaming[] = "Now Streaming";
// The placeholder is filled with the connected device's name in updateStrings.
const char kNowPlayingHint[] = "Use your %@ remote to control playback";

// Turns a time that is not a number into 0. Infinity passes through unchanged, which is why
// updateDurationAndPlayTime also tests its quotient.
double nowPlayingNumber(double value) {
    return std::isnan(value) ? 0 : value;
}

std::shared_ptr<pf::Button> nowPlayingButton(const pf::Rect& frame) {
    auto b = std::make_shared<pf::Button>(frame);
    return b;
}

std::shared_ptr<pf::Label> nowPlayingLabel(const pf::Rect& frame, pf::TextAlignment alignment) {
    auto l = pf::Label::create(frame);
    l->setTextColor(pf::Color::whiteColor());
    l->setTextAlignment(alignment);
    return l;
}

}  // namespace

// The device decides between two layouts here, once, by name; the names must be the ones
// registerNibs registers. The preferred size equals the tablet layout's size.
VLNowPlayingViewControlleriPhone::VLNowPlayingViewControlleriPhone()
    : VLBackgroundPlaybackViewController(pf::Device::currentDevice()->isPad() ? kVLNowPlayingNibiPad
                                                                              : kVLNowPlayingNibiPhone) {
    setPreferredContentSize(pf::Size{490, 390});
}

// The name passed in is ignored; the layout still follows the device.
VLNowPlayingViewControlleriPhone::VLNowPlayingViewControlleriPhone(const std::string&)
    : VLNowPlayingViewControlleriPhone() {}

std::shared_ptr<VLNowPlayingViewControlleriPhone> VLNowPlayingViewControlleriPhone::create() {
    return std::make_shared<VLNowPlayingViewControlleriPhone>();
}

// Observers are removed by raw pointer, because shared_from_this no longer works during
// destruction. observing_ is false when viewDidLoad never ran, and the weak references skip an
// engine or artwork view that has already gone.
VLNowPlayingViewControlleriPhone::~VLNowPlayingViewControlleriPhone() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (updateStreamTimer_) updateStreamTimer_->invalidate();
    if (observing_) {
        if (auto e = observedEngine_.lock()) kvoProxyRemoveObserverForAllKeyPaths(e, this);
        if (auto a = observedArtwork_.lock()) kvoProxyRemoveObserverForAllKeyPaths(a, this);
    }
}

// Can be called for each new screen: a name that is already registered is skipped. Both layouts
// are registered, whichever device is in use.
void VLNowPlayingViewControlleriPhone::registerNibs() {
    for (bool tablet : {false, true}) {
        const char* name = tablet ? kVLNowPlayingNibiPad : kVLNowPlayingNibiPhone;
        if (pf::Nib::exists(name)) continue;
        const pf::Size size = tablet ? pf::Size{490, 390} : pf::Size{320, 568};
        // The owner comes in when the layout is loaded, so one registration serves many screens
        // and holds none of them.
        pf::Nib::registerNib(name, size, [tablet](const pf::ObjectPtr& owner) { return buildNib(owner, tablet); });
    }
}

// Creates the views in code and stores them in the owner's fields. Subviews are added from back to
// front, so the order of the addSubview calls decides what covers what.
std::vector<pf::ObjectPtr> VLNowPlayingViewControlleriPhone::buildNib(const pf::ObjectPtr& owner, bool tablet) {
    const double w = tablet ? 490 : 320;
    const double h = tablet ? 390 : 568;
    auto view = pf::View::create(pf::Rect(0, 0, w, h));
    view->setBackgroundColor(pf::Color::blackColor());
    auto screen = std::dynamic_pointer_cast<VLNowPlayingViewControlleriPhone>(owner);
    // An owner of another class gets the bare black view, with no fields to fill.
    if (!screen) return {view};
    // The screen owns the controls and the controls own their handlers, so a strong reference in a
    // handler would keep the screen alive for good.
    std::weak_ptr<VLNowPlayingViewControlleriPhone> weak = screen;
    // Wraps a member function as a handler that does nothing once the screen is gone.
    auto act = [weak](void (VLNowPlayingViewControlleriPhone::*m)()) {
        return [weak, m] {
            if (auto s = weak.lock()) (s.get()->*m)();
        };
    };

    screen->blurredImageView = std::make_shared<pf::ImageView>(pf::Rect(0, 0, w, h));
    screen->blurredImageView->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    view->addSubview(screen->blurredImageView);
    screen->translucentView = pf::View::create(pf::Rect(0, 0, w, h));
    view->addSubview(screen->translucentView);

    screen->navigationBar = pf::NavigationBar::create();
    screen->navigationBar->setFrame(pf::Rect(0, 0, w, pf::NavigationBar::kHeight));
    auto item = std::make_shared<pf::NavigationItem>();
    screen->doneButton = pf::BarButtonItem::withTitle(kNowPlayingDone, pf::BarButtonItemStyle::Done,
                                                      act(&VLNowPlayingViewControlleriPhone::doneButtonPressed));
    item->setLeftBarButtonItem(screen->doneButton);
    // Created here but not placed in the bar; updateChromcastBarButtonImage adds or removes it as
    // the streaming state changes.
    screen->chromecastBarButton = pf::BarButtonItem::withImage(
        pf::Image::imageNamed(kVLActionBarButtonTypeChromecastImageDefault), pf::BarButtonItemStyle::Plain,
        act(&VLNowPlayingViewControlleriPhone::chromcastBarItemPressed));
    screen->navigationBar->pushNavigationItem(item);
    view->addSubview(screen->navigationBar);

    const double top = pf::NavigationBar::kHeight + 8;
    // The artwork is centred: on the phone layout its left edge is (320 - 240) / 2 = 40, on the
    // tablet layout (490 - 180) / 2 = 155.
    const double art = tablet ? 180 : 240;
    screen->mediaThumbnailImageView = std::make_shared<pf::ImageView>(pf::Rect((w - art) / 2, top, art, art));
    screen->mediaThumbnailImageView->setContentMode(pf::ContentMode::ScaleAspectFit);
    view->addSubview(screen->mediaThumbnailImageView);

    double y = top + art + 8;
    screen->progressTextLabel = nowPlayingLabel(pf::Rect(8, y, 50, 20), pf::TextAlignment::Left);
    // The slider fills the space between the two time labels: 320 - 120 = 200 wide on the phone
    // layout. It starts 5 higher than the labels because it is 31 high and they are 20, which
    // brings their middles to within half a point.
    screen->progressSlider = pf::Slider::create(pf::Rect(60, y - 5, w - 120, 31));
    screen->durationTextLabel = nowPlayingLabel(pf::Rect(w - 58, y, 50, 20), pf::TextAlignment::Right);
    screen->progressSlider->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    view->addSubview(screen->progressTextLabel);
    view->addSubview(screen->progressSlider);
    view->addSubview(screen->durationTextLabel);
    // A seek runs through three handlers: touch down blocks progress updates of the slider, value
    // changes preview the time, and the release performs the seek.
    screen->progressSlider->addTarget(act(&VLNowPlayingViewControlleriPhone::progresSliderTouchDown),
                                      pf::kControlEventTouchDown);
    screen->progressSlider->addTarget(act(&VLNowPlayingViewControlleriPhone::slideTransition),
                                      pf::kControlEventValueChanged);
    // A finger may lift outside the slider. Without that event isSeekSliderMoving_ would stay true
    // and the slider would stop following the song.
    screen->progressSlider->addTarget(act(&VLNowPlayingViewControlleriPhone::sliderAction),
                                      pf::kControlEventTouchUpInside | pf::kControlEventTouchUpOutside);

    y += 30;
    screen->titleTextLabel = nowPlayingLabel(pf::Rect(8, y, w - 16, 22), pf::TextAlignment::Center);
    screen->artistNameTextLabel = nowPlayingLabel(pf::Rect(8, y + 22, w - 16, 20), pf::TextAlignment::Center);
    screen->albumNameLabel = nowPlayingLabel(pf::Rect(8, y + 42, w - 16, 20), pf::TextAlignment::Center);
    view->addSubview(screen->titleTextLabel);
    view->addSubview(screen->artistNameTextLabel);
    view->addSubview(screen->albumNameLabel);

    y += 66;
    const double button = 44;
    // Five buttons leave six equal gaps. On the tablet layout the gap is (490 - 220) / 6 = 45, so
    // the buttons start at 45, 134, 223, 312 and 401, and the last one ends 45 before the edge.
    const double step = (w - 5 * button) / 6;
    auto place = [&](int i) { return pf::Rect(step + i * (button + step), y, button, button); };
    screen->shufleButton = nowPlayingButton(place(0));
    screen->backButton = nowPlayingButton(place(1));
    screen->playButton = nowPlayingButton(place(2));
    screen->forwardButton = nowPlayingButton(place(3));
    screen->repeatButton = nowPlayingButton(place(4));
    // Back and forward keep one image. Shuffle, play and repeat get theirs from the update
    // methods, since those depend on state.
    screen->backButton->setImage(pf::Image::imageNamed("media-previous"));
    screen->forwardButton->setImage(pf::Image::imageNamed("media-next"));
    const std::pair<std::shared_ptr<pf::Button>, void (VLNowPlayingViewControlleriPhone::*)()> buttons[] = {
        {screen->shufleButton, &VLNowPlayingViewControlleriPhone::shufleButtonPressed},
        {screen->backButton, &VLNowPlayingViewControlleriPhone::backButtonPressed},
        {screen->playButton, &VLNowPlayingViewControlleriPhone::playButtonPressed},
        {screen->forwardButton, &VLNowPlayingViewControlleriPhone::forwardButtonPressed},
        {screen->repeatButton, &VLNowPlayingViewControlleriPhone::repeatButtonPressed},
    };
    for (const auto& [b, m] : buttons) {
        b->addTarget(act(m), pf::kControlEventTouchUpInside);
        view->addSubview(b);
    }

    y += button + 8;
    // The local volume view and the device volume slider share the same place, and viewWillAppear
    // leaves at most one of them visible.
    screen->volumView = pf::VolumeView::create(pf::Rect(20, y, w - 40, 40));
    view->addSubview(screen->volumView);
    screen->streamingVolumeSlider = pf::Slider::create(pf::Rect(20, y, w - 40, 31));
    screen->streamingVolumeSlider->addTarget(act(&VLNowPlayingViewControlleriPhone::streamingVolumeSliderValueChanged),
                                             pf::kControlEventValueChanged);
    view->addSubview(screen->streamingVolumeSlider);

    // Covers the strip that holds the artwork, over the full width. It is added after the artwork
    // so that it lies on top, and stays hidden until a device is in use.
    screen->streamingDeviceView = pf::View::create(pf::Rect(0, top, w, art));
    screen->streamingDeviceView->setBackgroundColor(pf::Color::colorWithWhite(0, 0.6));
    screen->streamingDeviceImage = std::make_shared<pf::ImageView>(pf::Rect((w - 64) / 2, 20, 64, 64));
    screen->streamingDeviceImage->setImage(pf::Image::imageNamed(kVLActionBarButtonTypeChromecastImageOn));
    screen->streamingDeviceLabel = nowPlayingLabel(pf::Rect(8, 94, w - 16, 22), pf::TextAlignment::Center);
    screen->hintUserToUseRemoteControlerLabel =
        nowPlayingLabel(pf::Rect(8, 120, w - 16, 40), pf::TextAlignment::Center);
    screen->hintUserToUseRemoteControlerLabel->setNumberOfLines(2);
    screen->streamingDeviceView->addSubview(screen->streamingDeviceImage);
    screen->streamingDeviceView->addSubview(screen->streamingDeviceLabel);
    screen->streamingDeviceView->addSubview(screen->hintUserToUseRemoteControlerLabel);
    screen->streamingDeviceView->setHidden(true);
    view->addSubview(screen->streamingDeviceView);

    // The view is handed to the screen here as well as returned as the layout's top object.
    screen->setView(view);
    return {view};
}

// Works only while a shared_ptr owns the screen, so not from the constructor or the destructor.
std::shared_ptr<VLNowPlayingViewControlleriPhone> VLNowPlayingViewControlleriPhone::self() {
    return std::static_pointer_cast<VLNowPlayingViewControlleriPhone>(shared_from_this());
}

// Looked up on each call instead of being stored; the callers allow for null.
std::shared_ptr<VLPelloranAppDelegate> VLNowPlayingViewControlleriPhone::engine() const {
    return VLAppDelegateProvider::current();
}

std::shared_ptr<VLStreamingManager> VLNowPlayingViewControlleriPhone::streaming() const {
    return VLPlaybackStreamingManager();
}

bool VLNowPlayingViewControlleriPhone::onTablet() const {
    return pf::Device::currentDevice()->isPad();
}

// A connected device does not count while a local content file plays, because the engine then has
// the sound. True also means streaming() was not null, which callers rely on when they use it
// unchecked.
bool VLNowPlayingViewControlleriPhone::isCasting() const {
    auto cast = streaming();
    return cast && cast->isConnected() && !isPlayingLocalContentFile_;
}

// True guarantees that getStreamingMediaInfo answered an object. updateArtistNameAndTitle,
// updateAlbumName and updateThumbnail rely on this and use its result without a check.
bool VLNowPlayingViewControlleriPhone::isDeviceMusic() const {
    if (isPlayingLocalContentFile_) return false;
    auto cast = streaming();
    if (!cast || !cast->isPlayingMedia()) return false;
    auto info = cast->getStreamingMediaInfo();
    return info && info->isStreamingMediaMusicContent();
}

bool VLNowPlayingViewControlleriPhone::isInLocalContentScreen() const {
    auto e = engine();
    return e && e->isLocalContent();
}

unsigned long VLNowPlayingViewControlleriPhone::supportedInterfaceOrientations() const {
    if (onTablet()) return pf::kInterfaceOrientationMaskPortrait;
    return pf::kInterfaceOrientationMaskPortrait | pf::kInterfaceOrientationMaskPortraitUpsideDown;
}

void VLNowPlayingViewControlleriPhone::loadView() {
    // The layouts must be registered before the base class loads one of them by name.
    registerNibs();
    VLBackgroundPlaybackViewController::loadView();
}

void VLNowPlayingViewControlleriPhone::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    if (translucentView) {
        translucentView->setBackgroundColor(pf::Color::blackColor());
        translucentView->setAlpha(0.7);
    }
    auto e = engine();
    // True means the button offers to play, that is, nothing is playing now. Without an engine it
    // is true as well.
    playButtonOn_ = !(e && e->isPlaying());
    if (progressSlider) {
        const pf::Rect slider = progressSlider->frame();
        // Lies over the middle of the slider: with a height of 31 the 5-high bar starts (31 - 5) /
        // 2 = 13 below the slider's top. It copies the resizing mask below so that it keeps to the
        // slider when the width changes.
        indeterminateProgressView_ = VLIndeterminateProgressView::create(
            pf::Rect(slider.origin.x, slider.origin.y + (slider.size.height - kNowPlayingBufferingBarHeight) / 2,
                     slider.size.width, kNowPlayingBufferingBarHeight));
        indeterminateProgressView_->setAutoresizingMask(progressSlider->autoresizingMask());
        indeterminateProgressView_->setHidden(true);
        view()->addSubview(indeterminateProgressView_);
    }
    updateChromcastBarButtonImage();
    updateMediaInfo();

    // Registered once, when the view loads, and kept until the destructor. The handlers can
    // therefore run while the screen is not showing.
    auto me = self();
    auto center = pf::NotificationCenter::defaultCenter();
    using S = VLNowPlayingViewControlleriPhone;
    center->addObserver(me, &S::mediaPlayerStartedPlaying, kVLAppDelegateMoviePreparedToPlayNotification);
    center->addObserver(me, &S::mediaPlayerStopped, kVLAppDelegateMovieStoppedNotification);
    // A player item reaching its end is handled exactly like a stopped movie or stopped music.
    center->addObserver(me, &S::mediaPlayerStopped, pf::kPlayerItemDidPlayToEndTimeNotification);
    center->addObserver(me, &S::mediaPlayerStopped, kVLAppDelegateMusicStoppedNotification);
    center->addObserver(me, &S::playButtonWasPressedInBackground, kVLPlayButtonPressedInBackgroundNotification);
    center->addObserver(me, &S::languageChanged, kVLLanguageChangedNotification);
    center->addObserver(me, &S::streamingDeviceMediaStatusChanged, kVLStreamingDevicePlayStateChanged);
    center->addObserver(me, &S::chromecastDeviceConnectionChangedNotification,
                        kVLStreamingDeviceConnectionChangedNotification);
    // Kept in a method of its own because streamingVolumeSliderValueChanged has to register it
    // again.
    observeVolumeChanges();
    center->addObserver(me, &S::chromecastDeviceListChangedNotification,
                        kVLAvailableStreamingDeviceListChangedNotification);

    std::shared_ptr<pf::KeyValueObserver> observer = me;
    if (e) {
        // These names must match the strings compared in observeValueForKeyPath. No old or new
        // values are requested, because the update methods read the engine themselves.
        for (const char* key : {"mediaPlaytime", "mediaArtist", "mediaTitle", "mediaAlbum"})
            kvoProxyAddObserver(e, observer, key, 0, nullptr);
        observedEngine_ = e;
    }
    if (mediaThumbnailImageView) {
        // Both values are requested so that observeValueForKeyPath can tell a new image from the
        // same one set again.
        kvoProxyAddObserver(mediaThumbnailImageView, observer, "image",
                            pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld, nullptr);
        observedArtwork_ = mediaThumbnailImageView;
    }
    // Set even without an engine; the destructor finds the weak reference empty and skips it.
    observing_ = true;
}

void VLNowPlayingViewControlleriPhone::observeVolumeChanges() {
    pf::NotificationCenter::defaultCenter()->addObserver(
        self(), &VLNowPlayingViewControlleriPhone::chromecastDeviceVolumeChangedNotification,
        kVLStreamingDeviceVolumeChangedNotification);
}

void VLNowPlayingViewControlleriPhone::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        switchToNavigationBarThemeForBar(navigationBarTheme(), *nav->navigationBar());
    auto app = pf::Application::sharedApplication();
    if (!onTablet()) {
        // Kept for viewWillDisappear, which puts the style back. On a tablet neither method
        // touches the status bar.
        styleToRestore_ = app->statusBarStyle();
        app->setStatusBarStyle(pf::StatusBarStyle::Default);
    }
    // Added at each appearance and removed in viewWillDisappear. The two must stay paired, or one
    // route change would be handled several times.
    pf::NotificationCenter::defaultCenter()->addObserver(self(), &VLNowPlayingViewControlleriPhone::handleRouteChange,
                                                         pf::kAudioSessionRouteChangeNotification,
                                                         pf::AudioSession::sharedInstance());
    auto cast = streaming();
    // Sets up one of two screens: the local one with the volume view and its route button, or the
    // device one with controls limited to what the device can do.
    if (!isCasting()) {
        volumView->setHidden(false);
        volumView->setRouteButtonImage(pf::Image::imageNamed("icon-airplay.png"), pf::kControlStateNormal);
        volumView->setRouteButtonImage(pf::Image::imageNamed("icon-airplay-on.png"), pf::kControlStateHighlighted);
        volumView->setRouteButtonImage(pf::Image::imageNamed("icon-airplay-on.png"), pf::kControlStateSelected);
        streamingDeviceView->setHidden(true);
        streamingVolumeSlider->setHidden(true);
    } else {
        streamingVolumeSlider->setHidden(!cast->hasVolumeControllingCapabilities());
        streamingVolumeSlider->setValue(cast->deviceVolumeValue(), true);
        // The device is asked for a new volume when the drag ends, not at each step of it.
        streamingVolumeSlider->setContinuous(false);
        const long state = cast->playState();
        // A device that is neither playing nor buffering is shown as stopped. mediaPlayerStopped_
        // then keeps updateSongProgressAndDuration from writing times until a playing report
        // clears it.
        if (state != VLStreamingPlayStatePlaying && state != VLStreamingPlayStateBuffering) {
            mediaPlayerStopped_ = true;
            playButtonOn_ = true;
        }
        // Without play state reports the button could not show the truth, so it gives way to the
        // hint about the device's own remote. One of the two is always hidden.
        const bool reportsState = cast->hasGetPlayStateCapabilities();
        playButton->setHidden(!reportsState);
        hintUserToUseRemoteControlerLabel->setHidden(reportsState);
        // Makes the next playing or buffering report refresh the song's details.
        streamingDeviceHasFinishedSinceLastUpdate_ = true;
        // The slider's value is position divided by duration, so a device that cannot report both
        // gets no slider. Whether it can be dragged depends separately on seeking.
        progressSlider->setHidden(!(cast->hasGetDurationCapabilities() && cast->hasGetPositionCapabilities()));
        progressSlider->setUserInteractionEnabled(cast->hasSeekControllingCapabilities());
        volumView->setHidden(true);
        streamingDeviceView->setHidden(false);
        // The moving bar stands in for the slider until a timer tick finds the device in a state
        // other than buffering.
        startIndeterminateProgressAnimation();
        startUpdatingProgress();
    }
    updateMediaInfo();
    updateChromcastBarButtonImage();
    // Runs after updateMediaInfo on purpose: it blanks the times and the slider that call may just
    // have written, and a later update fills them again.
    clearScreen();
}

void VLNowPlayingViewControlleriPhone::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    // Fills in again what clearScreen blanked at the end of viewWillAppear.
    updateMediaInfo();
}

void VLNowPlayingViewControlleriPhone::viewWillDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillDisappear(animated);
    if (!onTablet()) pf::Application::sharedApplication()->setStatusBarStyle(styleToRestore_);
    resignFirstResponder();
    // Drops the route observer alone; those added in viewDidLoad stay, so the screen's state keeps
    // up while it is hidden.
    pf::NotificationCenter::defaultCenter()->removeObserver(this, pf::kAudioSessionRouteChangeNotification);
    // Nobody sees the progress now. viewWillAppear, or the next playing report from the device,
    // starts the timer again.
    stopUpdatingProgress();
}

// Also ends a seek that was under way, since a drag cut off by leaving the screen might not
// deliver its release.
void VLNowPlayingViewControlleriPhone::clearScreen() {
    progressTextLabel->setText("");
    durationTextLabel->setText("");
    progressSlider->setValue(0);
    isSeekSliderMoving_ = false;
}

void VLNowPlayingViewControlleriPhone::startUpdatingProgress() {
    // Stops the earlier timer first. A device can report playing or buffering many times, and each
    // report comes here, so timers would otherwise pile up.
    if (updateStreamTimer_) updateStreamTimer_->invalidate();
    std::weak_ptr<VLNowPlayingViewControlleriPhone> weak = self();
    // The timer holds the screen weakly: a screen that went stops it.
    updateStreamTimer_ = pf::Timer::scheduledTimer(kNowPlayingProgressInterval, true, [weak](pf::Timer& timer) {
        auto s = weak.lock();
        if (!s) {
            timer.invalidate();
            return;
        }
        s->updateSongProgressAndDuration();
    });
}

// Can be called when no timer runs, as viewWillDisappear does after local playback.
void VLNowPlayingViewControlleriPhone::stopUpdatingProgress() {
    if (updateStreamTimer_) updateStreamTimer_->invalidate();
    updateStreamTimer_.reset();
}

// ---- Display

void VLNowPlayingViewControlleriPhone::updateMediaInfo() {
    // Notifications may ask for a refresh before the labels and buttons exist.
    if (!isViewLoaded()) return;
    updateStrings();
    updateAlbumName();
    updateArtistNameAndTitle();
    updateThumbnail();
    updatePlayButton();
    updateShuffleButton();
    updateRepeatButton();
    auto cast = streaming();
    auto e = engine();
    // With a device connected, the current playlist entry decides whether the song is local
    // content. The method then returns, leaving the times and the progress bar to the streaming
    // timer and the device's reports.
    if (cast && cast->isConnected() && !isPlayingLocalContentFile_ && e) {
        const long count = e->playlist ? static_cast<long>(e->playlist->size()) : 0;
        // The range is tested before the cast: an index of -1 would turn into a huge unsigned
        // number. With an empty or missing playlist the count is 0 and the test fails.
        if (e->currentPlaybackItemIndex >= 0 && e->currentPlaybackItemIndex < count) {
            const pf::Value& entry = (*e->playlist)[static_cast<std::size_t>(e->currentPlaybackItemIndex)];
            isPlayingLocalContentFile_ = entry["isLocalContentItem"].boolValue();
            return;
        }
    }
    updateDurationAndPlayTime();
    updateIndeterminateProgress();
}

// Sets each text that depends on the language, so languageChanged can call it alone. Views are
// tested for null here.
void VLNowPlayingViewControlleriPhone::updateStrings() {
    const std::string title = VLLocalizedString(kNowPlayingTitle);
    setTitle(title);
    if (navigationBar && navigationBar->topItem()) navigationBar->topItem()->setTitle(title);
    navigationItem()->setTitle(title);
    if (doneButton) doneButton->setTitle(VLLocalizedString(kNowPlayingDone));
    if (streamingDeviceLabel) streamingDeviceLabel->setText(VLLocalizedString(kNowPlayingStreaming));
    auto cast = streaming();
    // Without a device the name is empty. With one named Kitchen the untranslated hint reads "Use
    // your Kitchen remote to control playback".
    const std::string name = cast ? cast->getConnectedDeviceName().value_or("") : "";
    if (hintUserToUseRemoteControlerLabel)
        hintUserToUseRemoteControlerLabel->setText(pf::format(VLLocalizedString(kNowPlayingHint), name));
}

void VLNowPlayingViewControlleriPhone::updateArtistNameAndTitle() {
    // Music on the device is described by the stream's own data. It has a title and a subtitle;
    // the subtitle goes to the album label, so the artist label is emptied rather than left with
    // an older name.
    if (isDeviceMusic()) {
        auto info = streaming()->getStreamingMediaInfo();
        titleTextLabel->setText(info->mediaTitle.value_or(""));
        artistNameTextLabel->setText("");
        return;
    }
    auto e = engine();
    // A missing engine or missing value gives empty text, so nothing from the previous song
    // remains.
    artistNameTextLabel->setText(e ? e->mediaArtist().value_or("") : "");
    titleTextLabel->setText(e ? e->mediaTitle().value_or("") : "");
}

void VLNowPlayingViewControlleriPhone::updateAlbumName() {
    if (isDeviceMusic()) {
        albumNameLabel->setText(streaming()->getStreamingMediaInfo()->mediaSubtitle.value_or(""));
        return;
    }
    auto e = engine();
    albumNameLabel->setText(e ? e->mediaAlbum().value_or("") : "");
}

void VLNowPlayingViewControlleriPhone::updateThumbnail() {
    auto e = engine();
    // No engine or no song gives an empty dictionary, from which the placeholder is still chosen.
    const pf::Dictionary song = e && e->mediaItem() ? *e->mediaItem() : pf::Dictionary();
    auto placeholder = defaultThumbnailImageForItemWithDictionaryRepresentation(song, true);
    pf::URLPtr url;
    if (isDeviceMusic()) {
        url = streaming()->getStreamingMediaInfo()->thumbnailUrl;
    } else {
        const pf::Value thumb = song["thumbUrl"];
        // Without a usable path the address stays null and the placeholder is what remains to
        // show.
        if (thumb.isString() && !thumb.stringValue().empty())
            url = quillonAbsoluteURLForRelativePath(thumb.stringValue());
    }
    setImageWithURL(mediaThumbnailImageView, url, placeholder);
    // Fills the background the first time. Later artwork reaches updateBlurredImage through the
    // observer on the image property, also when it loads some time after this call.
    if (!blurredImageView->image()) updateBlurredImage();
}

void VLNowPlayingViewControlleriPhone::updateBlurredImage() {
    blurredImageView->setImage(VLPlaybackBlurredImage(mediaThumbnailImageView->image(), kVLPlaybackDarkBlur));
}

void VLNowPlayingViewControlleriPhone::updatePlayButton() {
    // The images follow playButtonOn_, not the engine, so callers must set the flag first.
    VLApplyButtonImages(*playButton, VLNowPlayingPlayButtonImages(playButtonOn_));
}

void VLNowPlayingViewControlleriPhone::updateShuffleButton() {
    auto e = engine();
    // The play mode decides whether shuffling is offered at all; without an engine mode 0 and
    // shuffle off are used.
    const auto display = VLNowPlayingShuffle(e ? e->playMode() : 0, e && e->shuffleMode);
    if (display.hidden) {
        shufleButton->setHidden(true);
        return;
    }
    shufleButton->setHidden(false);
    shufleButtonOn_ = e && e->shuffleMode;
    VLApplyButtonImages(*shufleButton, display.images);
}

void VLNowPlayingViewControlleriPhone::updateRepeatButton() {
    auto e = engine();
    // Without an engine the mode is 0 and the button shows the image for repeat off. In the
    // switch, 1 repeats the whole list and 2 repeats one song.
    repeatMode_ = e ? e->repeatMode() : 0;
    // The cache manager's images, by the engine's mode.
    pf::ImagePtr normal;
    switch (repeatMode_) {
        case 1:
            normal = VLCacheManager::repeatModeAllImage();
            break;
        case 2:
            normal = VLCacheManager::repeatModeOneImage();
            break;
        default:
            normal = VLCacheManager::repeatModeOffImage();
            break;
    }
    repeatButton->setImage(normal, pf::kControlStateNormal);
    repeatButton->setImage(pf::Image::imageNamed(VLNowPlayingRepeatHighlightedImage(repeatMode_)),
                           pf::kControlStateHighlighted);
}

void VLNowPlayingViewControlleriPhone::updateDurationAndPlayTime() {
    // Progress of the app's own engine, called for each change of mediaPlaytime and by
    // updateMediaInfo. After a stop it leaves the views alone, so the "0:00" written by
    // mediaPlayerStopped stays.
    if (mediaPlayerStopped_ || !isViewLoaded()) return;
    auto e = engine();
    if (!e) return;
    const double duration = nowPlayingNumber(e->mediaDuration());
    const double elapsed = nowPlayingNumber(e->mediaPlaytime());
    // For example 45 seconds of 180 give 0.25. A duration of 0 keeps the fraction at 0, and an
    // infinite time that yields no finite quotient is set back to 0.
    double fraction = 0;
    if (duration > 0) fraction = elapsed / duration;
    if (!std::isfinite(fraction)) fraction = 0;
    // While the user drags, the slider belongs to the finger and the song must not pull it back.
    if (!isSeekSliderMoving_) progressSlider->setValue(fraction);
    progressTextLabel->setText(displayFileDuration(elapsed, 2));
    durationTextLabel->setText(displayFileDuration(duration, 2));
}

// The streaming counterpart of updateDurationAndPlayTime, run at each timer tick and reading the
// device instead of the engine.
void VLNowPlayingViewControlleriPhone::updateSongProgressAndDuration() {
    auto cast = streaming();
    if (!cast) return;
    if (!mediaPlayerStopped_) {
        const double position = nowPlayingNumber(cast->streamPosition());
        const double duration = nowPlayingNumber(cast->streamDuration());
        // An unknown duration leaves the previous texts. During a drag the labels are skipped too,
        // because slideTransition is showing the time under the finger there. A position of 30 in
        // 120 seconds puts the slider at 0.25.
        if (duration > kNowPlayingDoubleEpsilon && !isSeekSliderMoving_) {
            progressTextLabel->setText(displayFileDuration(position, 2));
            durationTextLabel->setText(displayFileDuration(duration, 2));
            progressSlider->setValue(position / duration, true);
        }
    }
    // Tested even when the player counts as stopped, so the moving bar does not outlast the
    // buffering.
    if (cast->playState() == VLStreamingPlayStateBuffering)
        startIndeterminateProgressAnimation();
    else
        stopIndeterminateProgressAnimation();
}

void VLNowPlayingViewControlleriPhone::updateIndeterminateProgress() {
    auto e = engine();
    if (!e) return;
    auto player = e->mediaPlayer();
    auto item = player ? player->currentItem() : nullptr;
    const bool ready = item && item->status() == pf::PlayerItemStatus::ReadyToPlay;
    // Playing is not enough: until the item is ready to play, the engine is still loading and the
    // bar keeps moving. A paused engine stops the bar whether or not the item is ready.
    if ((e->isPlaying() && ready) || e->isPaused())
        stopIndeterminateProgressAnimation();
    else
        startIndeterminateProgressAnimation();
}

void VLNowPlayingViewControlleriPhone::startIndeterminateProgressAnimation() {
    auto cast = streaming();
    // The same test guards stopIndeterminateProgressAnimation. viewWillAppear hides the slider for
    // a device that cannot report duration and position, and stopping the animation would
    // otherwise bring it back.
    if (!cast || !cast->hasGetDurationCapabilities() || !cast->hasGetPositionCapabilities()) return;
    if (!indeterminateProgressView_) return;
    // The bar and the slider occupy the same place, so one is shown as the other is hidden.
    indeterminateProgressView_->setHidden(false);
    progressSlider->setHidden(true);
    indeterminateProgressView_->startAnimation();
}

void VLNowPlayingViewControlleriPhone::stopIndeterminateProgressAnimation() {
    auto cast = streaming();
    // Must match the test in startIndeterminateProgressAnimation, so that whatever one call
    // swapped the other can swap back.
    if (!cast || !cast->hasGetDurationCapabilities() || !cast->hasGetPositionCapabilities()) return;
    if (!indeterminateProgressView_) return;
    indeterminateProgressView_->setHidden(true);
    progressSlider->setHidden(false);
    indeterminateProgressView_->stopAnimation();
}

void VLNowPlayingViewControlleriPhone::updateChromcastBarButtonImage() {
    // The tablet layout never gets the button from here.
    if (onTablet() || !navigationBar || !navigationBar->topItem()) return;
    auto item = navigationBar->topItem();
    auto cast = streaming();
    // The button needs a streaming manager that wants it shown and a song and screen that are not
    // about local content. Otherwise the right side of the bar is emptied.
    if (cast && cast->shoudDisplayStreamingButton() && !isPlayingLocalContentFile_ && !isInLocalContentScreen()) {
        const bool connected = cast->isConnected();
        chromecastBarButton->setImage(pf::Image::imageNamed(connected ? kVLActionBarButtonTypeChromecastImageOn
                                                                      : kVLActionBarButtonTypeChromecastImageDefault));
        chromecastBarButton->setTintColor(connected ? pf::Color::blackColor() : darkGrayBackgroundColor());
        item->setRightBarButtonItems({chromecastBarButton});
    } else {
        item->setRightBarButtonItems({});
    }
}

// ---- Actions

void VLNowPlayingViewControlleriPhone::playButtonPressed() {
    auto e = engine();
    if (isCasting()) {
        // The flag is false while the device plays, so a press then sends true and pauses it. The
        // button is not redrawn here; the device's status report does that.
        streaming()->pauseCastMedia(!playButtonOn_);
        return;
    }
    if (!e) return;
    // Lets updateDurationAndPlayTime write again after a stop.
    mediaPlayerStopped_ = false;
    if (e->isPlaying()) {
        e->pause();
        // Remembers the user's choice; mediaPlayerStartedPlaying reads it when the next song is
        // ready.
        e->shouldResumeMusic = false;
    } else if (e->isPaused()) {
        // A song that has reached its end starts over, for example at 180 of 180 seconds; one
        // paused at 60 goes on from there. Unknown times count as 0 and also start over.
        if (!(nowPlayingNumber(e->mediaPlaytime()) < nowPlayingNumber(e->mediaDuration()))) e->seekToTime(0);
        e->play();
        e->shouldResumeMusic = true;
    }
    // Read back from the engine instead of being assumed, so a play request that did not take
    // effect is shown as it is.
    playButtonOn_ = !e->isPlaying();
    updatePlayButton();
}

void VLNowPlayingViewControlleriPhone::backButtonPressed() {
    auto e = engine();
    if (!e) return;
    e->playPrev();
    startIndeterminateProgressAnimation();
    if (isCasting()) {
        // The old song's progress is of no use now. The device's playing report restarts the timer
        // and, thanks to the flag set below, refreshes the details once more.
        stopUpdatingProgress();
        updateAlbumName();
        updateArtistNameAndTitle();
        updateThumbnail();
        updatePlayButton();
        updateShuffleButton();
        updateRepeatButton();
        streamingDeviceHasFinishedSinceLastUpdate_ = true;
    } else {
        playButtonOn_ = !e->isPlaying();
        updateMediaInfo();
    }
}

// Besides the button, streamingDeviceMediaStatusChanged calls this when the device has finished a
// song.
void VLNowPlayingViewControlleriPhone::forwardButtonPressed() {
    auto e = engine();
    if (!e) return;
    e->setButtonsPressed(true);
    e->playNext();
    startIndeterminateProgressAnimation();
    if (isCasting()) {
        // As in backButtonPressed, the parts are refreshed one by one. updateMediaInfo would also
        // look at the local content flag and perhaps the engine's times, which do not describe the
        // device's song.
        stopUpdatingProgress();
        updateAlbumName();
        updateArtistNameAndTitle();
        updateThumbnail();
        updatePlayButton();
        updateShuffleButton();
        updateRepeatButton();
        streamingDeviceHasFinishedSinceLastUpdate_ = true;
    } else {
        playButtonOn_ = !e->isPlaying();
        updateMediaInfo();
    }
}

void VLNowPlayingViewControlleriPhone::repeatButtonPressed() {
    // The next mode is worked out from the engine's current one, and the button then reads the
    // engine again, so the two cannot drift apart.
    if (auto e = engine()) e->setRepeatMode(VLNowPlayingNextRepeatMode(e->repeatMode()));
    updateRepeatButton();
}

void VLNowPlayingViewControlleriPhone::shufleButtonPressed() {
    // Toggles the engine's value, not shufleButtonOn_, which updateShuffleButton leaves untouched
    // while the button is hidden.
    if (auto e = engine()) e->setShuffleMode(!e->shuffleMode);
    updateShuffleButton();
}

void VLNowPlayingViewControlleriPhone::chromcastBarItemPressed() {
    showStreamingDeviceListScreenAndCanShowPlaybackInfo(
        std::static_pointer_cast<pf::ViewController>(shared_from_this()), false);
}

void VLNowPlayingViewControlleriPhone::progresSliderTouchDown() {
    // From here until sliderAction or clearScreen, progress updates leave the slider where the
    // finger puts it.
    isSeekSliderMoving_ = true;
}

// Previews the time during the drag without seeking: halfway through 240 seconds it shows the text
// for 120.
void VLNowPlayingViewControlleriPhone::slideTransition() {
    auto e = engine();
    const double duration =
        nowPlayingNumber(isCasting() ? streaming()->streamDuration() : (e ? e->mediaDuration() : 0));
    if (duration > kNowPlayingSingleEpsilon)
        progressTextLabel->setText(displayFileDuration(progressSlider->value() * duration, 2));
}

void VLNowPlayingViewControlleriPhone::sliderAction() {
    if (isCasting()) {
        // The device is given the slider's value as it is, while the engine wants seconds: 0.25 of
        // a 200-second song seeks to 50.
        streaming()->seekToPosition(progressSlider->value());
    } else if (auto e = engine()) {
        e->seekToTime(nowPlayingNumber(e->mediaDuration()) * progressSlider->value());
    }
    // Cleared after the seek was requested, so that progress updates take the slider over from the
    // new position.
    isSeekSliderMoving_ = false;
}

void VLNowPlayingViewControlleriPhone::streamingVolumeSliderValueChanged() {
    // The screen's own change does not come back to it.
    auto center = pf::NotificationCenter::defaultCenter();
    // Removed by name, so the screen's other observers stay registered.
    center->removeObserver(this, kVLStreamingDeviceVolumeChangedNotification);
    if (auto cast = streaming()) cast->setDeviceVolumeValue(streamingVolumeSlider->value());
    observeVolumeChanges();
}

void VLNowPlayingViewControlleriPhone::doneButtonPressed() {
    if (auto d = delegate_.lock())
        if (d->doneButtonWasPressed()) return;
    auto me = std::static_pointer_cast<pf::ViewController>(shared_from_this());
    if (isModal(me))
        if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

// ---- Notifications

void VLNowPlayingViewControlleriPhone::mediaPlayerStartedPlaying(const pf::Notification&) {
    stopIndeterminateProgressAnimation();
    auto e = engine();
    // Uses the remembered choice rather than isPlaying: a song prepared while the user wants
    // silence shows the play button.
    playButtonOn_ = !(e && e->shouldResumeMusic);
    updateMediaInfo();
}

void VLNowPlayingViewControlleriPhone::mediaPlayerStopped(const pf::Notification&) {
    // While a device is in use, the engine's position is not touched; just the button and the
    // details change.
    if (isCasting()) {
        playButtonOn_ = true;
        updateMediaInfo();
        return;
    }
    auto e = engine();
    // With a song still loaded the engine is rewound and its time updates continue. Without one
    // the screen has to show the start itself, and mediaPlayerStopped_ must be set before
    // updateMediaInfo below, which could otherwise write the engine's times over it.
    if (e && e->mediaItem()) {
        e->seekToTime(0);
    } else if (isViewLoaded()) {
        mediaPlayerStopped_ = true;
        progressTextLabel->setText("0:00");
        progressSlider->setValue(0);
    } else {
        mediaPlayerStopped_ = true;
    }
    playButtonOn_ = true;
    updateMediaInfo();
}

void VLNowPlayingViewControlleriPhone::playButtonWasPressedInBackground(const pf::Notification&) {
    auto e = engine();
    playButtonOn_ = !(e && e->isPlaying());
    // The flag is updated even without a view; drawing waits until there are buttons to draw on.
    if (isViewLoaded()) updatePlayButton();
    auto cast = streaming();
    if (cast && cast->isPlayingMedia()) playButtonPressed();
}

void VLNowPlayingViewControlleriPhone::languageChanged(const pf::Notification&) {
    if (isViewLoaded()) updateStrings();
}

void VLNowPlayingViewControlleriPhone::streamingDeviceMediaStatusChanged(const pf::Notification& notification) {
    if (!isViewLoaded()) return;
    // A notification without details asks for a full refresh.
    if (notification.userInfo().empty()) updateMediaInfo();
    const long state = notification.userInfo()[kVLStreamingDevicePlayState].integerValue();
    auto e = engine();
    switch (state) {
        case VLStreamingPlayStatePaused:
            playButtonOn_ = true;
            updatePlayButton();
            // A paused position does not move, so the timer rests until the next playing or
            // buffering report starts it.
            stopUpdatingProgress();
            mediaPlayerStopped_ = true;
            break;
        case VLStreamingPlayStateFinished:
            // Repeat one, mode 2: the same song is sent to the device again from position 0
            // instead of moving on.
            if (e && e->repeatMode() == 2) {
                auto cast = streaming();
                cast->stopCastMedia();
                cast->streamSong(e->mediaItem(), 0);
            } else {
                playButtonOn_ = true;
                stopUpdatingProgress();
                // Moves on just as the forward button does. mediaPlayerStopped_ then stays true
                // until the device reports the next song as playing or buffering, so the finished
                // song's times are not written again.
                forwardButtonPressed();
                mediaPlayerStopped_ = true;
                streamingDeviceHasFinishedSinceLastUpdate_ = true;
            }
            break;
        case VLStreamingPlayStatePlaying:
        case VLStreamingPlayStateBuffering:
            // The first report after a song change refreshes the title, artwork and the rest.
            // Later reports for the same song skip that work and update the button and the timer.
            if (streamingDeviceHasFinishedSinceLastUpdate_) {
                updateMediaInfo();
                streamingDeviceHasFinishedSinceLastUpdate_ = false;
            }
            playButtonOn_ = false;
            updatePlayButton();
            mediaPlayerStopped_ = false;
            startUpdatingProgress();
            break;
        default:
            break;
    }
}

void VLNowPlayingViewControlleriPhone::chromecastDeviceConnectionChangedNotification(const pf::Notification&) {
    if (!isViewLoaded()) return;
    // A screen shown on top is closed without animation when the connection changes, before the
    // volume controls are exchanged.
    if (presentedViewController()) dismissViewControllerAnimated(false);
    const bool casting = isCasting();
    streamingDeviceView->setHidden(!casting);
    streamingVolumeSlider->setHidden(!casting);
    volumView->setHidden(casting);
    updateChromcastBarButtonImage();
}

// A volume changed elsewhere, for instance on the device. A missing or non-numeric value is
// ignored, and an equal one does not start a needless animation.
void VLNowPlayingViewControlleriPhone::chromecastDeviceVolumeChangedNotification(const pf::Notification& notification) {
    if (!isViewLoaded()) return;
    const pf::Value volume = notification.userInfo()[kVLStreamingDeviceVolume];
    if (!volume.isNumber()) return;
    const double value = volume.doubleValue();
    if (value != streamingVolumeSlider->value()) streamingVolumeSlider->setValue(value, true);
}

void VLNowPlayingViewControlleriPhone::chromecastDeviceListChangedNotification(const pf::Notification&) {
    if (isViewLoaded()) updateChromcastBarButtonImage();
}

void VLNowPlayingViewControlleriPhone::handleRouteChange(const pf::Notification& notification) {
    const long reason = notification.userInfo()[pf::kAudioSessionRouteChangeReasonKey].integerValue();
    VLLogLine(kNowPlayingLogLevel, kNowPlayingLogContext, VLNowPlayingRouteChangeText(reason));
    // Draws the play image directly and leaves playButtonOn_ as it is, so the next
    // updatePlayButton follows the flag again.
    if (reason == 2 && playButton) playButton->setImage(pf::Image::imageNamed("media-play"), pf::kControlStateNormal);
}

void VLNowPlayingViewControlleriPhone::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                              const pf::Dictionary& change, void*) {
    // weak_from_this gives an empty pointer where shared_from_this would throw, so a change
    // reported while the screen is being destroyed does no harm.
    std::weak_ptr<VLNowPlayingViewControlleriPhone> weak =
        std::static_pointer_cast<VLNowPlayingViewControlleriPhone>(weak_from_this().lock());
    void (VLNowPlayingViewControlleriPhone::*update)() = nullptr;
    if (keyPath == "mediaPlaytime") {
        update = &VLNowPlayingViewControlleriPhone::updateDurationAndPlayTime;
    } else if (keyPath == "mediaArtist" || keyPath == "mediaTitle") {
        update = &VLNowPlayingViewControlleriPhone::updateArtistNameAndTitle;
    } else if (keyPath == "mediaAlbum") {
        update = &VLNowPlayingViewControlleriPhone::updateAlbumName;
    } else if (keyPath == "image") {
        const pf::Value oldImage = change[pf::kKeyValueChangeOldKey];
        const pf::Value newImage = change[pf::kKeyValueChangeNewKey];
        // The same image set again would cost another blur for the same picture. The types are
        // compared too, since two values without an object can have equal pointers.
        if (oldImage.objectPointer() == newImage.objectPointer() && oldImage.type() == newImage.type()) return;
        update = &VLNowPlayingViewControlleriPhone::updateBlurredImage;
    }
    // A key that is not handled here is ignored.
    if (!update) return;
    // Views are changed on the main queue, whichever thread reported the change. The screen may go
    // or the view may be missing by the time the block runs, so both are tested there.
    pf::DispatchQueue::main().async([weak, update] {
        auto s = weak.lock();
        if (s && s->isViewLoaded()) (s.get()->*update)();
    });
}
