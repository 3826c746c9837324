/*
 * Keeps the app's music and any casting in step with the audio session and the remote controls,
 * for as long as a screen built on this controller is alive. Appearing sets up the session,
 * registers the audio observers once and asks for remote control events. Interruptions, route
 * changes and remote commands then go through pausePlaying and resumePlaying, which drive the
 * player and the cast receiver and post one notification. The pause flag, the pause cause and the
 * list of registered screens are shared by all instances, so one living screen acts on an audio
 * session event for the whole app. Orientation rules, a text length limit and alert forwarding sit
 * alongside.
 */
#include "app/toolkit/VLBackgroundPlaybackViewController.h"

#include <algorithm>
#include <vector>

#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLBackgroundPlaybackServices.h"
#include "app/toolkit/VLBaseScreenRouting.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Touch.h"

namespace {

// Passed to the file log as the source of the messages from audioSessionSetup.
constexpr const char* kBackgroundPlaybackViewControllerClassName = "VLBackgroundPlaybackViewController";

// Set by remote-control pauses as well as by session interruptions; a pause from a lost output or
// lost media services clears it.
bool musicPausedByInterruption = false;

// Why the music was last paused: a new output (route-change reason 1) resumes
// only music that stopped because its output went away, not music the user
// paused.
enum class PauseCause { none, interruption, routeLoss, mediaServicesLost };
// Holds only the latest cause, so a later pause replaces an earlier one: a route loss followed by
// a media services loss leaves mediaServicesLost, and a new output then resumes nothing.
PauseCause lastPause = PauseCause::none;

// The screens that have registered their audio handlers, in order; the first
// one alive acts for the app.
std::vector<std::weak_ptr<VLBackgroundPlaybackViewController>>& audioScreens() {
    // Never destroyed: screens released at exit still look here.
    static auto* screens = new std::vector<std::weak_ptr<VLBackgroundPlaybackViewController>>();
    return *screens;
}

/// The player and casting; none is a composition fault (reported by name), and then nothing plays.
std::shared_ptr<VLBackgroundPlaybackServices> player() {
    return VLBackgroundPlaybackServicesProvider::required();
}

void postPlayButtonPressed() {
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLPlayButtonPressedInBackgroundNotification);
}

// Does nothing without a player service or when nothing is being cast, so callers need not check
// first.
void shouldPauseIfStreaming(bool pause) {
    auto p = player();
    if (p && p->isStreamingContent()) p->pauseCastMedia(pause);
}

// The flag and the cause are independent: the flag is what isMusicPausedByInterruption reports,
// while the cause decides whether a new output may resume. The notification goes out even when
// there is no player.
void pausePlaying(bool interruption, PauseCause cause) {
    musicPausedByInterruption = interruption;
    lastPause = cause;
    if (auto p = player()) p->pause();
    shouldPauseIfStreaming(true);
    postPlayButtonPressed();
}

void resumePlaying() {
    musicPausedByInterruption = false;
    lastPause = PauseCause::none;
    if (auto p = player()) {
        // Music that has reached its end starts over: at 180 of 180 seconds it seeks to 0, at 179
        // it continues. The negated test also rewinds when either time is NaN, as comparisons with
        // NaN are false.
        if (!(p->mediaPlaytime() < p->mediaDuration())) p->seekToTime(0);
        p->play();
    }
    shouldPauseIfStreaming(false);
    postPlayButtonPressed();
}

// Unplugging headphones pauses with routeLoss, and plugging them back in finds that cause and
// resumes. After a pause from the remote the cause is interruption, so the same plug-in leaves the
// music paused. Other reasons change nothing.
void routeChangeOccured(long reason) {
    switch (static_cast<pf::AudioSessionRouteChangeReason>(reason)) {
        case pf::AudioSessionRouteChangeReason::NewDeviceAvailable:
            if (lastPause == PauseCause::routeLoss) resumePlaying();
            break;
        case pf::AudioSessionRouteChangeReason::OldDeviceUnavailable:
            pausePlaying(false, PauseCause::routeLoss);
            break;
        default:
            break;
    }
}

// An unspecified idiom counts as a phone, so such a device gets the portrait rules below.
bool phoneIdiom() {
    const auto idiom = pf::Device::currentDevice()->userInterfaceIdiom();
    return idiom == pf::UserInterfaceIdiom::Phone || idiom == pf::UserInterfaceIdiom::Unspecified;
}

}  // namespace

bool VLBackgroundPlaybackViewController::isMusicPausedByInterruption() {
    return musicPausedByInterruption;
}

// Passing true leaves the recorded cause as it was; only false resets it.
void VLBackgroundPlaybackViewController::setIsMusicPausedByInterruption(bool paused) {
    musicPausedByInterruption = paused;
    // The player clears the flag when it plays: an earlier pause no longer counts.
    if (!paused) lastPause = PauseCause::none;
}

VLBackgroundPlaybackViewController::~VLBackgroundPlaybackViewController() {
    // Uses the identity stored when the view loaded or appeared, and computes it only if neither
    // happened. The observers and the alerts are both looked up by this one value.
    const void* identity = identity_ ? identity_ : pf::NotificationCenter::identity(this);
    pf::NotificationCenter::defaultCenter()->removeObserver(identity);
    VLAlertManager::sharedManager()->discardAlertsWithDelegateIdentity(identity);
    auto& screens = audioScreens();
    // Weak pointers to this screen have already expired when its destructor runs, so this sweep
    // drops its own entry along with those of other dead screens.
    screens.erase(std::remove_if(screens.begin(), screens.end(), [](const auto& w) { return w.expired(); }),
                  screens.end());
}

void VLBackgroundPlaybackViewController::rememberIdentity() {
    if (!identity_) identity_ = pf::NotificationCenter::identity(this);
}

void VLBackgroundPlaybackViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    rememberIdentity();
    setEdgesForExtendedLayout(pf::kRectEdgeNone);
    if (auto nav = navigationController(); nav && nav->navigationBar())
        nav->navigationBar()->setTintColor(halvornGrayColor());
}

// Runs at each appearance: the session is configured again every time, while addNotifications
// registers just once.
void VLBackgroundPlaybackViewController::viewDidAppear(bool animated) {
    pf::ViewController::viewDidAppear(animated);
    rememberIdentity();
    audioSessionSetup();
    addNotifications();
    pf::Application::sharedApplication()->beginReceivingRemoteControlEvents();
}

void VLBackgroundPlaybackViewController::viewWillDisappear(bool animated) {
    resignFirstResponder();
    pf::ViewController::viewWillDisappear(animated);
}

// Must agree with the two orientation methods below: portrait alone on a phone, both landscapes
// elsewhere.
unsigned long VLBackgroundPlaybackViewController::supportedInterfaceOrientations() const {
    return phoneIdiom() ? pf::kInterfaceOrientationMaskPortrait : pf::kInterfaceOrientationMaskLandscape;
}

bool VLBackgroundPlaybackViewController::shouldAutorotateToInterfaceOrientation(
    pf::InterfaceOrientation orientation) const {
    if (phoneIdiom()) return orientation == pf::InterfaceOrientation::Portrait;
    return orientation != pf::InterfaceOrientation::Portrait &&
           orientation != pf::InterfaceOrientation::PortraitUpsideDown;
}

pf::InterfaceOrientation VLBackgroundPlaybackViewController::preferredInterfaceOrientationForPresentation() const {
    if (phoneIdiom()) return pf::InterfaceOrientation::Portrait;
    // Keeps a device already in landscape right as it is; any other current orientation, portrait
    // included, gives landscape left.
    return pf::Application::sharedApplication()->statusBarOrientation() == pf::InterfaceOrientation::LandscapeRight
               ? pf::InterfaceOrientation::LandscapeRight
               : pf::InterfaceOrientation::LandscapeLeft;
}

void VLBackgroundPlaybackViewController::remoteControlReceivedWithEvent(const pf::Event& event) {
    auto p = player();
    if (!p) return;
    switch (event.subtype()) {
        case pf::Event::Subtype::RemoteControlPlay:
            resumePlaying();
            break;
        case pf::Event::Subtype::RemoteControlPause:
            pausePlaying(true, PauseCause::interruption);
            break;
        // A player that is neither playing nor paused ignores the toggle.
        case pf::Event::Subtype::RemoteControlTogglePlayPause:
            if (p->isPlaying())
                pausePlaying(true, PauseCause::interruption);
            else if (p->isPaused())
                resumePlaying();
            break;
        case pf::Event::Subtype::RemoteControlNextTrack:
            p->playNext();
            break;
        case pf::Event::Subtype::RemoteControlPreviousTrack:
            p->playPrev();
            break;
        default:
            break;
    }
}

// The field's tag takes part of the length limit away. If the limit were 100 and the tag 20, a
// text of 79 UTF-16 units would still accept input, while one of 80 would accept only deletions.
// Deletions, which arrive as an empty replacement, pass in every case, even without a field.
bool VLBackgroundPlaybackViewController::shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField,
                                                                       pf::Range,
                                                                       const std::string& replacementString) {
    if (!textField) return replacementString.empty();
    const long length = static_cast<long>(pf::utf16Length(textField->text()));
    if (length + textField->tag() < static_cast<long>(kVLTextFieldLengthLimit)) return true;
    return replacementString.empty();
}

void VLBackgroundPlaybackViewController::didDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>& alertView,
                                                                   long buttonIndex) {
    // shared_from_this needs this screen to be owned by a shared_ptr. Without a router the
    // dismissal is dropped.
    if (auto router = VLBaseScreenRoutingProvider::required())
        router->alertViewDidDismissWithButtonIndex(std::static_pointer_cast<pf::ViewController>(shared_from_this()),
                                                   alertView, buttonIndex);
}

void VLBackgroundPlaybackViewController::audioSessionSetup() {
    auto session = pf::AudioSession::sharedInstance();
    pf::ErrorPtr error;
    // One error slot for both calls, as the last failure is what is told.
    const bool categorySet = session->setCategory(pf::kAudioSessionCategoryPlayback, &error);
    const bool modeSet = session->setMode(pf::kAudioSessionModeDefault, &error);
    if ((!categorySet || !modeSet) && error)
        VLFileLogFrom(kBackgroundPlaybackViewControllerClassName, "audioSessionSetup", VLLogLevelDebug,
                      VLLogContextShowC, "AVAudioSession - category & mode: %@", error->localizedDescription());

    pf::ErrorPtr activationError;
    const auto p = player();
    // The session is given up only when other audio is playing and our player is not, so opening a
    // screen doesn't silence another app. A missing player counts as not playing.
    const bool deactivate = session->isOtherAudioPlaying() && !(p && p->isPlaying());
    if (!session->setActive(!deactivate, &activationError) && activationError)
        VLFileLogFrom(kBackgroundPlaybackViewControllerClassName, "audioSessionSetup", VLLogLevelDebug,
                      VLLogContextShowC, "AVAudioSession - activation: %@", activationError->localizedDescription());
}

void VLBackgroundPlaybackViewController::addNotifications() {
    // viewDidAppear calls this repeatedly; without the flag the screen would be added to the
    // observers and to the list again each time. The observers stay until the destructor, so a
    // hidden screen can still handle events.
    if (audioHandlersRegistered_) return;
    auto self = std::dynamic_pointer_cast<VLBackgroundPlaybackViewController>(weak_from_this().lock());
    // Leaves before the flag is set, so a later appearance can try again.
    if (!self) return;
    audioHandlersRegistered_ = true;
    auto center = pf::NotificationCenter::defaultCenter();
    auto session = pf::AudioSession::sharedInstance();
    center->addObserver(self, &VLBackgroundPlaybackViewController::audioSessionInterrupted,
                        pf::kAudioSessionInterruptionNotification, session);
    center->addObserver(self, &VLBackgroundPlaybackViewController::audioSessionRouteChangeNotification,
                        pf::kAudioSessionRouteChangeNotification, session);
    center->addObserver(self, &VLBackgroundPlaybackViewController::audioSessionMediaServicesWereLostNotification,
                        pf::kAudioSessionMediaServicesWereLostNotification, session);
    center->addObserver(self, &VLBackgroundPlaybackViewController::audioSessionMediaServicesWereResetNotification,
                        pf::kAudioSessionMediaServicesWereResetNotification, session);
    audioScreens().push_back(self);
}

// All registered screens receive each notification, but only the first living one may act;
// otherwise one event would pause or resume once per screen. With A and B registered in that
// order, A answers true and B false until A is destroyed, then B takes over. Although const, it
// prunes dead entries from the shared list.
bool VLBackgroundPlaybackViewController::handlesAudioEvents() const {
    auto& screens = audioScreens();
    screens.erase(std::remove_if(screens.begin(), screens.end(), [](const auto& w) { return w.expired(); }),
                  screens.end());
    for (const auto& w : screens)
        if (auto s = w.lock()) return s.get() == this;
    return false;
}

void VLBackgroundPlaybackViewController::audioSessionInterrupted(const pf::Notification& notification) {
    if (!handlesAudioEvents()) return;
    const pf::Value* type = notification.userInfo().find(pf::kAudioSessionInterruptionTypeKey);
    if (!type) return;
    auto session = pf::AudioSession::sharedInstance();
    switch (static_cast<pf::AudioSessionInterruptionType>(type->integerValue())) {
        case pf::AudioSessionInterruptionType::Began:
            // Playback is paused only if the session could be deactivated; on failure the flag and
            // the cause stay unchanged.
            if (session->setActive(false)) pausePlaying(true, PauseCause::interruption);
            break;
        case pf::AudioSessionInterruptionType::Ended:
            // Resuming takes two things: the session must become active again, and the application
            // delegate must want the music back. Otherwise the music stays paused with its cause
            // still recorded.
            if (session->setActive(true)) {
                pf::Application::sharedApplication()->beginReceivingRemoteControlEvents();
                if (const auto p = player(); p && p->shouldResumeMusic()) resumePlaying();
            }
            break;
        default:
            break;
    }
}

void VLBackgroundPlaybackViewController::audioSessionRouteChangeNotification(const pf::Notification& notification) {
    if (!handlesAudioEvents()) return;
    const pf::Value* reason = notification.userInfo().find(pf::kAudioSessionRouteChangeReasonKey);
    if (!reason) return;
    routeChangeOccured(static_cast<long>(reason->integerValue()));
}

void VLBackgroundPlaybackViewController::audioSessionMediaServicesWereLostNotification(const pf::Notification&) {
    if (!handlesAudioEvents()) return;
    // Recorded under its own cause, so a new output appearing while the services are down doesn't
    // start the player.
    pausePlaying(false, PauseCause::mediaServicesLost);
}

void VLBackgroundPlaybackViewController::audioSessionMediaServicesWereResetNotification(const pf::Notification&) {
    if (!handlesAudioEvents()) return;
    resumePlaying();
    audioSessionSetup();
}
