/*
 * Shows and steers what a cast receiver plays, with the streaming manager as the one source of
 * state. Changes reach the screen as key-value notifications whose handlers mostly ignore the
 * change and read the manager again, so `refresh` can call them with an empty dictionary. A
 * repeating timer redraws the time and asks the manager to sync with the receiver. Taps and slider
 * moves go to the manager, and dragging a slider suspends the updates that would compete with the
 * finger. The manager may be null, and most handlers also wait for the view to be loaded.
 */
#include "app/playback/VLChromecastPlayingViewController.h"

#include <cmath>

#include "app/casting/VLStreamingManager.h"
#include "app/foundation/NSObject+KVOFlavour.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/http/IMXWebImageDownloader.h"
#include "app/http/IMXWebImageManager.h"
#include "app/playback/VLNowPlayingInfo.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr double kCastRemoteSyncInterval = 1.0;
constexpr double kCastRemoteRepeatRefreshDelay = 0.2;
constexpr double kCastRemoteVolumeReobserveDelay = 0.1;
constexpr double kCastRemoteTabletCoverTop = -34;
const char kCastRemoteDone[] = "Done";
const char kCastRemoteBuffering[] = "Buffering...";

constexpr unsigned kCastRemoteObservation =
    pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld | pf::KeyValueObservingOptionInitial;

std::shared_ptr<pf::Button> castRemoteButton(const pf::Rect& frame, const char* image = nullptr) {
    auto b = std::make_shared<pf::Button>(frame);
    if (image) b->setImage(pf::Image::imageNamed(image));
    return b;
}

std::shared_ptr<pf::Label> castRemoteLabel(const pf::Rect& frame) {
    auto l = pf::Label::create(frame);
    l->setTextColor(pf::Color::whiteColor());
    return l;
}

// Tells a real change from a repeated announcement. Without an old value, as in a first
// notification, it counts as changed; so do values of different types. Objects are compared by
// content, so two separate but equal URLs are no change.
bool castRemoteChanged(const pf::Dictionary& change) {
    const pf::Value* old = change.find(pf::kKeyValueChangeOldKey);
    if (!old) return true;
    const pf::Value& now = change[pf::kKeyValueChangeNewKey];
    if (old->type() != now.type()) return true;
    if (old->object() || now.object()) {
        auto a = old->object();
        auto b = now.object();
        // At least one side holds an object here, so a missing one on the other side means they
        // differ.
        if (!a || !b) return a != b;
        return !a->isEqual(*b);
    }
    return !(*old == now);
}

/// The stored play state: asking the manager's `playState` refreshes it from
/// the receiver and announces it again, which an observer of it must not do.
long castRemotePlayState(const VLStreamingManager& manager) {
    // A manager that can't report a play state is shown as unknown, without reading the property.
    if (!manager.hasGetPlayStateCapabilities()) return VLStreamingPlayStateUnknown;
    return static_cast<long>(manager.valueForKey("playState").integerValue());
}

}  // namespace

VLChromecastPlayingViewController::VLChromecastPlayingViewController(std::shared_ptr<VLStreamingManager> manager)
    : manager_(std::move(manager)) {}

std::shared_ptr<VLChromecastPlayingViewController> VLChromecastPlayingViewController::create() {
    return std::make_shared<VLChromecastPlayingViewController>(VLPlaybackStreamingManager());
}

// Runs when no shared owner is left, so `self` can't be used and the observers are removed by raw
// pointer. The timer and a running download are stopped too, as both are held outside this screen
// as well.
VLChromecastPlayingViewController::~VLChromecastPlayingViewController() {
    if (manager_) vl_removeObserver(manager_, this);
    if (auto timer = timer_.lock()) timer->invalidate();
    if (downloadImageOperation_) downloadImageOperation_->cancel();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Throws if no shared_ptr owns the screen, so it must not be called from the constructor or
// destructor.
std::shared_ptr<VLChromecastPlayingViewController> VLChromecastPlayingViewController::self() {
    return std::static_pointer_cast<VLChromecastPlayingViewController>(shared_from_this());
}

void VLChromecastPlayingViewController::loadView() {
    buildView();
}

// Lays everything out from top to bottom with frames computed from the screen's bounds. On a 375
// by 667 screen the cover side is min(335, 293.5) = 293.5, the title row starts at 60 + 293.5 + 8
// = 361.5, the time row at 409.5, the buttons at 439.5 and the volume slider at 497.5.
void VLChromecastPlayingViewController::buildView() {
    const pf::Rect bounds = pf::Screen::mainScreen()->bounds();
    const double w = bounds.size.width;
    const double h = bounds.size.height;
    auto root = pf::View::create(bounds);
    root->setBackgroundColor(pf::Color::blackColor());
    std::weak_ptr<VLChromecastPlayingViewController> weak =
        std::static_pointer_cast<VLChromecastPlayingViewController>(weak_from_this().lock());
    // Turns a member function into a button action. The screen owns its controls and they own
    // their actions, so the closure keeps the screen weakly to avoid a cycle.
    auto act = [weak](void (VLChromecastPlayingViewController::*m)()) {
        return [weak, m] {
            // The raw pointer is needed because shared_ptr has no ->* operator for member
            // pointers.
            if (auto s = weak.lock()) (s.get()->*m)();
        };
    };

    imageViewBlurredCover = std::make_shared<pf::ImageView>(bounds);
    root->addSubview(imageViewBlurredCover);
    buttonDone = castRemoteButton(pf::Rect(8, 20, 60, 30));
    buttonDone->addTarget(act(&VLChromecastPlayingViewController::didTapDoneButton), pf::kControlEventTouchUpInside);
    buttonCast = castRemoteButton(pf::Rect(w - 46, 20, 30, 30), "cast_on_white");
    buttonCast->addTarget(act(&VLChromecastPlayingViewController::didTapShowDevicesList),
                          pf::kControlEventTouchUpInside);
    buttonPlaylist = castRemoteButton(pf::Rect(w - 86, 20, 30, 30), "_control_playlist");
    buttonPlaylist->addTarget(act(&VLChromecastPlayingViewController::didTapPlaylistButton),
                              pf::kControlEventTouchUpInside);
    root->addSubview(buttonDone);
    root->addSubview(buttonCast);
    root->addSubview(buttonPlaylist);

    const double coverTop = 60;
    const double cover = std::min(w - 40, h / 2 - 40);
    constraintCoverViewTop = pf::LayoutConstraint::create(0, root);
    audioCoverView = pf::View::create(pf::Rect((w - cover) / 2, coverTop, cover, cover));
    videoCoverView = pf::View::create(pf::Rect(0, coverTop, w, cover));
    imageViewCover = std::make_shared<pf::ImageView>(pf::Rect(0, 0, cover, cover));
    audioCoverView->addSubview(imageViewCover);
    videoTitleLabel = castRemoteLabel(pf::Rect(8, cover - 50, w - 16, 22));
    videoSubtitleLabel = castRemoteLabel(pf::Rect(8, cover - 28, w - 16, 20));
    videoCoverView->addSubview(videoTitleLabel);
    videoCoverView->addSubview(videoSubtitleLabel);
    // Both covers stay hidden until `setMediaType` learns which one fits the stream.
    audioCoverView->setHidden(true);
    videoCoverView->setHidden(true);
    root->addSubview(audioCoverView);
    root->addSubview(videoCoverView);

    double y = coverTop + cover + 8;
    labelTitle = castRemoteLabel(pf::Rect(8, y, w - 16, 22));
    labelSubtitle = castRemoteLabel(pf::Rect(8, y + 22, w - 16, 20));
    root->addSubview(labelTitle);
    root->addSubview(labelSubtitle);
    y += 48;
    labelElapsedTime = castRemoteLabel(pf::Rect(8, y, 60, 20));
    labelRemainingTime = castRemoteLabel(pf::Rect(w - 68, y, 60, 20));
    labelRemainingTime->setTextAlignment(pf::TextAlignment::Right);
    // The slider fills the space between the two time labels with a gap of 2 points on each side,
    // and starts 5 points higher because it is 31 high against their 20, which keeps the centers
    // level.
    sliderMediaTrack = pf::Slider::create(pf::Rect(70, y - 5, w - 140, 31));
    sliderMediaTrack->addTarget(act(&VLChromecastPlayingViewController::mediaTrackSliderTouchesBegin),
                                pf::kControlEventTouchDown);
    // Letting go outside the slider must also count as the end of the drag; otherwise the timer
    // stopped at touch down would not be started again.
    sliderMediaTrack->addTarget(act(&VLChromecastPlayingViewController::mediaTrackSliderTouchesEnded),
                                pf::kControlEventTouchUpInside | pf::kControlEventTouchUpOutside);
    root->addSubview(labelElapsedTime);
    root->addSubview(sliderMediaTrack);
    root->addSubview(labelRemainingTime);

    y += 30;
    controlsView = pf::View::create(pf::Rect(0, y, w, 50));
    // Five equal columns with a 44-point button centered in each. At a width of 375 a column is 75
    // wide, so the buttons start at 15.5, 90.5, 165.5, 240.5 and 315.5.
    const double step = w / 5;
    buttonShuffle = castRemoteButton(pf::Rect(0 * step + (step - 44) / 2, 3, 44, 44), "_control_shuffle_off");
    buttonPrevious = castRemoteButton(pf::Rect(1 * step + (step - 44) / 2, 3, 44, 44), "media-previous");
    buttonPlay = castRemoteButton(pf::Rect(2 * step + (step - 44) / 2, 3, 44, 44), "media-play");
    buttonNext = castRemoteButton(pf::Rect(3 * step + (step - 44) / 2, 3, 44, 44), "media-next");
    buttonRepeat = castRemoteButton(pf::Rect(4 * step + (step - 44) / 2, 3, 44, 44), "_control_repeat_off");
    const std::pair<std::shared_ptr<pf::Button>, void (VLChromecastPlayingViewController::*)()> buttons[] = {
        {buttonShuffle, &VLChromecastPlayingViewController::didTapShuffleButton},
        {buttonPrevious, &VLChromecastPlayingViewController::didTapButtonPrevious},
        {buttonPlay, &VLChromecastPlayingViewController::didTapButtonPlay},
        {buttonNext, &VLChromecastPlayingViewController::didTapButtonNext},
        {buttonRepeat, &VLChromecastPlayingViewController::didTapRepeatButton},
    };
    for (const auto& [b, m] : buttons) {
        b->addTarget(act(m), pf::kControlEventTouchUpInside);
        controlsView->addSubview(b);
    }
    root->addSubview(controlsView);

    y += 58;
    sliderVolumeTrack = pf::Slider::create(pf::Rect(40, y, w - 80, 31));
    sliderVolumeTrack->addTarget(act(&VLChromecastPlayingViewController::volumeSliderTouchesBegin),
                                 pf::kControlEventTouchDown);
    sliderVolumeTrack->addTarget(act(&VLChromecastPlayingViewController::volumeSliderTouchesEnded),
                                 pf::kControlEventTouchUpInside | pf::kControlEventTouchUpOutside);
    root->addSubview(sliderVolumeTrack);

    bottomView = pf::View::create(pf::Rect(0, h - 40, w, 40));
    bottomView->setBackgroundColor(pf::Color::colorWithWhite(0, 0.6));
    statusLabel = castRemoteLabel(pf::Rect(8, 10, w - 16, 20));
    statusLabel->setTextAlignment(pf::TextAlignment::Center);
    bottomView->addSubview(statusLabel);
    root->addSubview(bottomView);

    // The controls that work only while the receiver plays or is paused.
    controls = {buttonPlay, buttonRepeat, buttonShuffle, sliderMediaTrack};
    setView(root);
}

void VLChromecastPlayingViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    const bool tablet = pf::Device::currentDevice()->isPad();
    if (tablet) {
        buttonDone->setHidden(true);
        buttonCast->setHidden(true);
    }
    constraintCoverViewTop->setConstant(tablet ? kCastRemoteTabletCoverTop : 0);
    auto me = self();
    // The observers ask for an initial notification, so the handlers can run during registration;
    // the views they fill must exist by now, which `loadView` has seen to.
    if (manager_) {
        using S = VLChromecastPlayingViewController;
        vl_addObserver(manager_, me, "mediaStreamDuration", kCastRemoteObservation, &S::updatePlaytimeUI);
        vl_addObserver(manager_, me, "mediaStreamPosition", kCastRemoteObservation, &S::updatePlaytimeUI);
        vl_addObserver(manager_, me, "mediaStreamTitle", kCastRemoteObservation, &S::updateMetadataInfo);
        vl_addObserver(manager_, me, "mediaStreamSubtitle", kCastRemoteObservation, &S::updateMetadataInfo);
        // Registered before the MIME type on purpose of order: the first thumbnail notification
        // clears the cover, and the first type notification can then put a placeholder into it.
        vl_addObserver(manager_, me, "mediaStreamThumbnailURL", kCastRemoteObservation, &S::updateMediaThumbnail);
        vl_addObserver(manager_, me, "mediaStreamMimeType", kCastRemoteObservation, &S::updateMimeType);
        vl_addObserver(manager_, me, "playState", kCastRemoteObservation, &S::updatePlayState);
        vl_addObserver(manager_, me, "repeatMode", kCastRemoteObservation, &S::updateRepeatMode);
        // Kept apart from the others because the volume observation is removed and added again
        // around each drag of its slider.
        startObservingVolume();
    }
    startObservingMediaTrackChanges();
    buttonShuffle->setHidden(true);
    buttonDone->setTitle(VLLocalizedString(kCastRemoteDone));
    pf::NotificationCenter::defaultCenter()->addObserver(me, &VLChromecastPlayingViewController::languageChanged,
                                                         kVLLanguageChangedNotification);
    // Covers what no observer above sets, such as the visibility of the playlist button, and the
    // labels when a handler had nothing to report.
    refresh();
}

void VLChromecastPlayingViewController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    refresh();
}

void VLChromecastPlayingViewController::languageChanged(const pf::Notification&) {
    if (buttonDone) buttonDone->setTitle(VLLocalizedString(kCastRemoteDone));
}

// Also called after a drag, so the receiver's volume capability is read anew each time. Without it
// the slider is hidden and nothing is observed.
void VLChromecastPlayingViewController::startObservingVolume() {
    if (!manager_) return;
    const bool volume = manager_->hasVolumeControllingCapabilities();
    sliderVolumeTrack->setHidden(!volume);
    if (volume)
        vl_addObserver(manager_, self(), "deviceVolumeValue", pf::KeyValueObservingOptionInitial,
                       &VLChromecastPlayingViewController::streamingDeviceVolumeChanged);
}

bool VLChromecastPlayingViewController::shouldPerformSegueWithIdentifier(const std::string& identifier,
                                                                         const pf::ObjectPtr&) {
    if (identifier != kVLChromecastPlaylistSegue) return true;
    // `refresh` shows the playlist button for the capability alone; this also wants an entry, so a
    // queue of 0 items refuses the segue and one of 1 item allows it.
    return manager_ && manager_->hasQueueInfoCapabilities() && manager_->queueItemsCount() > 0;
}

// The thumbnail and MIME type are left out because their handlers act on a change: the thumbnail's
// returns at once for an empty dictionary.
void VLChromecastPlayingViewController::refresh() {
    if (!isViewLoaded()) return;
    updatePlayState({});
    updateMetadataInfo({});
    updatePlaytimeUI({});
    streamingDeviceVolumeChanged({});
    buttonPlaylist->setHidden(!(manager_ && manager_->hasQueueInfoCapabilities()));
}

// ---- Actions

void VLChromecastPlayingViewController::didTapDoneButton() {
    auto nav = navigationController();
    // When the screen sits in a navigation controller, that controller is the one presented, so it
    // has to be dismissed as a whole.
    auto presented = nav ? std::static_pointer_cast<pf::ViewController>(nav)
                         : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    presented->dismissViewControllerAnimated(true);
}

void VLChromecastPlayingViewController::didTapShowDevicesList() {
    auto nav = navigationController();
    auto presented = nav ? std::static_pointer_cast<pf::ViewController>(nav)
                         : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    // Read before the dismissal, because the link to the presenter is gone afterwards. The device
    // list opens from the completion, when the presenter is free to present again.
    auto presenter = presented->presentingViewController();
    presented->dismissViewControllerAnimated(false, [presenter] {
        if (presenter) showStreamingDeviceListScreen(presenter);
    });
}

void VLChromecastPlayingViewController::didTapButtonPlay() {
    if (!manager_) return;
    // Uses the manager's `playState`, which also refreshes the state from the receiver. That is
    // allowed here, as a tap is no observer of the property. In states other than playing and
    // paused the tap does nothing.
    const long state = manager_->playState();
    if (state == VLStreamingPlayStatePlaying)
        manager_->pauseCastMedia(true);
    else if (state == VLStreamingPlayStatePaused)
        manager_->pauseCastMedia(false);
}

void VLChromecastPlayingViewController::didTapButtonNext() {
    if (manager_) manager_->playNextQueueItemWithCompletion([](bool) {});
}

void VLChromecastPlayingViewController::didTapButtonPrevious() {
    if (manager_) manager_->playPreviousQueueItemWithCompletion([](bool) {});
}

void VLChromecastPlayingViewController::didTapPlaylistButton() {
    if (auto board = storyboard())
        board->triggerSegue(std::static_pointer_cast<pf::ViewController>(shared_from_this()),
                            kVLChromecastPlaylistSegue, buttonPlaylist);
}

void VLChromecastPlayingViewController::didTapRepeatButton() {
    if (!manager_) return;
    const auto mode = VLCastRemoteRepeatTap(manager_->repeatMode());
    // No follow-up mode for the present one means that no request is sent.
    if (!mode) return;
    std::weak_ptr<VLChromecastPlayingViewController> weak = self();
    manager_->setRepeatMode(*mode, [weak](bool) {
        // The images are redrawn after 0.2 seconds from the mode the manager then reports. The
        // result flag is ignored, so after a failed request the buttons still show the manager's
        // mode and not the wanted one.
        pf::DispatchQueue::main().after(kCastRemoteRepeatRefreshDelay, [weak] {
            if (auto s = weak.lock()) s->updateRepeatMode({});
        });
    });
}

void VLChromecastPlayingViewController::didTapShuffleButton() {
    if (!manager_) return;
    std::weak_ptr<VLChromecastPlayingViewController> weak = self();
    // Shuffle is expressed as a repeat mode, so it goes through the same setter, and
    // `updateRepeatMode` redraws both buttons.
    manager_->setRepeatMode(VLCastRemoteShuffleTap(manager_->repeatMode()), [weak](bool) {
        pf::DispatchQueue::main().after(kCastRemoteRepeatRefreshDelay, [weak] {
            if (auto s = weak.lock()) s->updateRepeatMode({});
        });
    });
}

void VLChromecastPlayingViewController::volumeSliderTouchesBegin() {
    // Only this one key is removed; volume reports from the receiver would otherwise move the
    // slider under the finger.
    if (manager_) vl_removeObserver(manager_, this, "deviceVolumeValue");
}

void VLChromecastPlayingViewController::volumeSliderTouchesEnded() {
    if (!manager_) return;
    manager_->setDeviceVolumeValue(sliderVolumeTrack->value());
    auto me = self();
    // Observation resumes 0.1 seconds after the new value is sent, as adding it at once would set
    // the slider from the manager straight away. The closure holds the screen strongly, so the
    // screen lives at least until then.
    pf::DispatchQueue::main().after(kCastRemoteVolumeReobserveDelay, [me] { me->startObservingVolume(); });
}

void VLChromecastPlayingViewController::mediaTrackSliderTouchesBegin() {
    // Stops the tick that would redraw the slider from the stored position every second during the
    // drag.
    stopObservingMediaTrackChanges();
}

void VLChromecastPlayingViewController::mediaTrackSliderTouchesEnded() {
    if (!manager_) return;
    std::weak_ptr<VLChromecastPlayingViewController> weak = self();
    auto restart = [weak] {
        if (auto s = weak.lock()) s->startObservingMediaTrackChanges();
    };
    // The slider's value is on the scale set by `updatePlaytimeUI`, a fraction of the duration:
    // 0.25 stands for a quarter of the stream. Success and failure both restart the timer, so a
    // failed seek doesn't leave the time display without its tick.
    manager_->seekToPosition(sliderMediaTrack->value(), restart, [restart](const pf::ErrorPtr&) { restart(); });
}

// ---- Display

void VLChromecastPlayingViewController::updatePlayState(const pf::Dictionary&) {
    if (!isViewLoaded() || !manager_) return;
    statusLabel->setText("");
    // Reads the stored state through the helper, since this method observes `playState` and the
    // manager's getter would announce it again. The queue index and count go in as well, because
    // they decide whether next and previous are possible.
    const auto d = VLCastRemotePlayState(castRemotePlayState(*manager_), manager_->hasQueueInfoCapabilities(),
                                         manager_->currentItemIdx(), manager_->queueItemsCount());
    statusLabel->setText(VLLocalizedString(d.status));
    // The color is only ever set to white here; in the other case the label keeps the color it
    // has.
    if (d.statusWhite) statusLabel->setTextColor(pf::Color::whiteColor());
    VLApplyButtonImages(*buttonPlay, d.play);
    bottomView->setHidden(d.bottomViewHidden);
    for (const auto& c : controls)
        if (c) c->setEnabled(d.controlsEnabled);
    buttonNext->setEnabled(d.nextEnabled);
    buttonPrevious->setEnabled(d.previousEnabled);
}

void VLChromecastPlayingViewController::updateRepeatMode(const pf::Dictionary&) {
    if (!isViewLoaded() || !manager_) return;
    const auto images = VLCastRemoteRepeat(manager_->repeatMode());
    // A mode without images leaves both buttons as they are.
    if (!images) return;
    buttonRepeat->setImage(pf::Image::imageNamed(images->repeat));
    buttonShuffle->setImage(pf::Image::imageNamed(images->shuffle));
}

void VLChromecastPlayingViewController::updateMetadataInfo(const pf::Dictionary&) {
    if (!isViewLoaded() || !manager_) return;
    // The texts go to two pairs of labels, one below the cover and one on the video cover, so they
    // are right whichever cover is visible. A missing text clears its labels.
    const std::string title = manager_->mediaStreamTitle().value_or("");
    const std::string subtitle = manager_->mediaStreamSubtitle().value_or("");
    labelTitle->setText(title);
    videoTitleLabel->setText(title);
    videoSubtitleLabel->setText(subtitle);
    labelSubtitle->setText(subtitle);
    updateCCInfo();
}

void VLChromecastPlayingViewController::updateCCInfo() {
    if (!manager_ || !pf::NowPlayingInfoCenter::classExists()) return;
    pf::Dictionary info{{pf::kMediaItemPropertyTitle, manager_->mediaStreamTitle().value_or("")},
                        {pf::kMediaItemPropertyPlaybackDuration, manager_->mediaStreamDuration()}};
    const pf::URLPtr url = manager_->mediaStreamThumbnailURL();
    // The address is copied into the closure, so this entry keeps the cover that belonged to its
    // title even if the manager moves on to another stream.
    VLPublishNowPlayingInfo(std::move(info), [url] { return url; });
}

void VLChromecastPlayingViewController::updateMediaThumbnail(const pf::Dictionary& change) {
    // An empty dictionary has no old value and would pass as a change, so it is turned away first;
    // a repeated announcement of the same address must not restart the download.
    if (change.empty() || !castRemoteChanged(change) || !manager_) return;
    // The old download and picture go before the new address is looked at, so a stream without a
    // thumbnail doesn't show the cover of the one before.
    if (downloadImageOperation_) downloadImageOperation_->cancel();
    downloadImageOperation_.reset();
    setImage(nullptr);
    // The title may have come before the cover's address: the lock screen learns it now.
    updateCCInfo();
    const pf::URLPtr url = manager_->mediaStreamThumbnailURL();
    if (!url) return;
    std::weak_ptr<VLChromecastPlayingViewController> weak = self();
    downloadImageOperation_ = IMXWebImageManager::sharedManager()->imageDownloader()->downloadImageWithURL(
        url, 0, nullptr,
        [weak, url](const pf::ImagePtr& image, const std::optional<pf::Data>&, const pf::ErrorPtr&, bool finished) {
            if (!finished) return;
            // Moves to the main queue before touching the views. The screen is locked only there,
            // so it may go away while the download or the queue is still busy.
            pf::DispatchQueue::main().async([weak, image, url] {
                auto s = weak.lock();
                // An answer for a cover the screen no longer shows is dropped.
                if (!s || !s->manager_ || s->manager_->mediaStreamThumbnailURL() != url) return;
                s->setImage(image);
            });
        });
}

void VLChromecastPlayingViewController::setImage(std::shared_ptr<pf::Image> image) {
    image_ = std::move(image);
    // The image is stored even before the view is loaded, and `setMediaType` looks at it to decide
    // whether a placeholder is needed.
    if (!isViewLoaded()) return;
    imageViewCover->setImage(image_);
    imageViewBlurredCover->setImage(VLPlaybackBlurredImage(image_, kVLPlaybackDarkBlur));
}

void VLChromecastPlayingViewController::updateMimeType(const pf::Dictionary& change) {
    if (!castRemoteChanged(change) || !manager_ || !isViewLoaded()) return;
    // Both covers are hidden first, so a type that can't be mapped shows neither of them.
    videoCoverView->setHidden(true);
    audioCoverView->setHidden(true);
    if (auto type = VLCastRemoteMediaType(manager_->valueForKey("mediaStreamMimeType"))) setMediaType(*type);
}

void VLChromecastPlayingViewController::setMediaType(unsigned long type) {
    mediaType_ = type;
    if (!isViewLoaded()) return;
    // Type 1 shows the video cover and type 2 the audio cover; other values hide both.
    videoCoverView->setHidden(type != 1);
    audioCoverView->setHidden(type != 2);
    // A placeholder is set only without a real cover, so a type that arrives after the picture
    // doesn't replace it.
    if (!image_) {
        imageViewCover->setImage(pf::Image::imageNamed(type == 2 ? "default-music-sq" : "default-video-sq"));
        imageViewCover->setContentMode(pf::ContentMode::ScaleAspectFit);
    }
}

void VLChromecastPlayingViewController::updatePlaytimeUI(const pf::Dictionary&) {
    if (!isViewLoaded() || !manager_) return;
    const double position = manager_->mediaStreamPosition();
    const double duration = manager_->mediaStreamDuration();
    labelElapsedTime->setText(displayFileDuration(position, 2));
    labelRemainingTime->setText(displayFileDuration(duration - position, 2));
    // Without a duration the slider stays at the start.
    const double fraction = duration > 0 && std::isfinite(position / duration) ? position / duration : 0;
    sliderMediaTrack->setValue(fraction);
}

void VLChromecastPlayingViewController::streamingDeviceVolumeChanged(const pf::Dictionary&) {
    if (isViewLoaded() && manager_) sliderVolumeTrack->setValue(manager_->deviceVolumeValue());
}

void VLChromecastPlayingViewController::startObservingMediaTrackChanges() {
    // Ends a timer that may still run, so repeated calls leave one tick per second and not
    // several.
    if (auto timer = timer_.lock()) timer->invalidate();
    std::weak_ptr<VLChromecastPlayingViewController> weak = self();
    // The run loop holds the timer, the timer the screen only weakly.
    timer_ = pf::Timer::scheduledTimer(kCastRemoteSyncInterval, true, [weak](pf::Timer& timer) {
        auto s = weak.lock();
        // A timer that outlives its screen ends itself at its next tick.
        if (!s) return timer.invalidate();
        s->syncPlaytimeTimerFired();
    });
}

void VLChromecastPlayingViewController::stopObservingMediaTrackChanges() {
    // The pointer is weak and may be empty already, so stopping twice does no harm.
    if (auto timer = timer_.lock()) timer->invalidate();
}

void VLChromecastPlayingViewController::syncPlaytimeTimerFired() {
    // Draws the values the manager holds now, then asks for fresh ones. The callbacks are empty
    // because the screen reads position and duration from the manager, on their notifications and
    // at the next tick.
    updatePlaytimeUI({});
    if (!manager_) return;
    manager_->syncStreamInfo();
    manager_->syncStreamDurationWithSuccess([](double) {}, [](const pf::ErrorPtr&) {});
    manager_->syncStreamPositionWithSuccess([](double) {}, [](const pf::ErrorPtr&) {});
}
