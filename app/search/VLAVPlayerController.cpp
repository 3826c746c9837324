/*
 * Plays a list of media addresses through a queue player and keeps the screen's own bars in step
 * with it. attemptToPlay builds the queue and observes it; from then on observeValueForKeyPath
 * drives the screen: an item change moves the item observers, a ready status starts playback and
 * the periodic time observer, and a rate change sets the play title. That time observer calls
 * syncScrubber, which writes position, times and buffer to the views. Dragging the slider runs
 * beginScrubbing, scrub and endScrubbing, which stop playback, seek, and later restore the rate
 * and the time observer.
 */
#include "app/search/VLAVPlayerController.h"

#include <cmath>

#include "platform/foundation/DateComponentsFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/URL.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

// Observation contexts: the item's status, its error, its stalls, and the player's item and rate.
int avPlayerStatusContext;
// Only the addresses of these variables matter: observeValueForKeyPath compares them to tell the
// registrations apart, and their values are not read.
int avPlayerErrorContext;
int avPlayerStallContext;
int avPlayerCurrentItemContext;

// Initial reports the present value on registration, so the first item is picked up without
// waiting for a change. Old is needed on an item change, to find the item whose observers must
// come off.
constexpr unsigned kAVPlayerObservingOptions =
    pf::KeyValueObservingOptionInitial | pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
/// Scrubbing lets the picture settle this long before the observer and the rate come back.
constexpr double kAVPlayerScrubRestoreDelay = 2;
constexpr std::int32_t kAVPlayerNanosecondTimescale = 1000000000;

void avPlayerConsole(const std::string& line) {
    pf::SystemLog::log(pf::LogLevel::info, line);
}

}  // namespace

VLAVPlayerController::VLAVPlayerController() = default;

// The removals below pass this rather than self(), because shared_from_this throws once the last
// shared owner is gone.
VLAVPlayerController::~VLAVPlayerController() {
    // currentlyPlaying is set exactly while the item observers are registered, so it also tells
    // whether there is anything to remove.
    if (currentlyPlaying) stopObservingItem(currentlyPlaying);
    stopObservingPlayer();
    if (queuePlayer && mTimeObserver) queuePlayer->removeTimeObserver(mTimeObserver);
}

// Works only while a shared_ptr owns the controller, so it cannot be called from the constructor
// or the destructor.
std::shared_ptr<VLAVPlayerController> VLAVPlayerController::self() {
    return std::static_pointer_cast<VLAVPlayerController>(shared_from_this());
}

// ---- Screen

void VLAVPlayerController::loadView() {
    pf::ViewController::loadView();
    volumeView = pf::VolumeView::create();
    bufferProgressView = std::make_shared<pf::ProgressView>();
    movieScrubberSlider = std::make_shared<pf::Slider>(pf::Rect(0, 0, 200, 30));
    currentTimeLabel = std::make_shared<pf::Label>();
    totalTimeLabel = std::make_shared<pf::Label>();
    backButton = std::make_shared<pf::Button>();
    playButtonView = std::make_shared<pf::Button>();
    nextButton = std::make_shared<pf::Button>();
    // showOrHidePlaybackControlsAfterDelay negates these two heights to push the bars out, to -44
    // at the top and -88 at the bottom.
    topBarHeightConstraint = pf::LayoutConstraint::create(44, view());
    bottomBarHeightConstraint = pf::LayoutConstraint::create(88, view());
    topBarDistanceToTopConstraint = pf::LayoutConstraint::create(0, view());
    bottomBarDistanceToBottomConstraint = pf::LayoutConstraint::create(0, view());
    for (const auto& v :
         std::vector<std::shared_ptr<pf::View>>{volumeView, bufferProgressView, movieScrubberSlider, currentTimeLabel,
                                                totalTimeLabel, backButton, playButtonView, nextButton})
        view()->addSubview(v);
    // The embedded system player, its own controls off.
    auto embedded = pf::PlayerViewController::create();
    // The segue is made by hand, so prepareForSegue is called here directly. It sets
    // playerController, without which attemptToPlay has no screen to give the player to.
    prepareForSegue(
        std::make_shared<pf::StoryboardSegue>(kVLAVPlayerEmbedSegue, self(), embedded, pf::SegueKind::Embed), nullptr);
    addChildViewController(embedded);
}

void VLAVPlayerController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr&) {
    auto destination = std::dynamic_pointer_cast<pf::PlayerViewController>(segue->destinationViewController());
    if (!destination) return;
    playerController = destination;
    playerController->setShowsPlaybackControls(false);
}

void VLAVPlayerController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    // Returns at once unless a queue with a ready item already exists; otherwise the ready status
    // installs the timer later.
    initScrubberTimer();
    volumeView->setTintColor(pf::Color::whiteColor());
}

void VLAVPlayerController::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    pf::Application::sharedApplication()->setStatusBarHidden(true);
}

void VLAVPlayerController::viewWillDisappear(bool animated) {
    pf::ViewController::viewWillDisappear(animated);
    pf::Application::sharedApplication()->setStatusBarHidden(false);
}

// ---- Queue and observations

void VLAVPlayerController::observeItem(const pf::PlayerItemPtr& item) {
    auto me = self();
    item->addObserver(me, "status", kAVPlayerObservingOptions, &avPlayerStatusContext);
    item->addObserver(me, "error", kAVPlayerObservingOptions, &avPlayerErrorContext);
    item->addObserver(me, "playbackBufferEmpty", kAVPlayerObservingOptions, &avPlayerStallContext);
    item->addObserver(me, "playbackLikelyToKeepUp", kAVPlayerObservingOptions, &avPlayerStallContext);
}

// Mirrors observeItem key for key and context for context. An observation added there has to be
// removed here as well.
void VLAVPlayerController::stopObservingItem(const pf::PlayerItemPtr& item) {
    item->removeObserver(this, "status", &avPlayerStatusContext);
    item->removeObserver(this, "error", &avPlayerErrorContext);
    item->removeObserver(this, "playbackBufferEmpty", &avPlayerStallContext);
    item->removeObserver(this, "playbackLikelyToKeepUp", &avPlayerStallContext);
}

// The flag makes a second call harmless, which matters because doneButton, the end of the queue
// and the destructor can each reach this for the same player.
void VLAVPlayerController::stopObservingPlayer() {
    if (!queuePlayer || !observingPlayer_) return;
    observingPlayer_ = false;
    queuePlayer->removeObserver(this, "currentItem", &avPlayerCurrentItemContext);
    queuePlayer->removeObserver(this, "rate", &avPlayerCurrentItemContext);
}

// May be called again for a new list: the old player is paused and unobserved first. If no address
// yields a URL, the method ends there and no new player is made.
void VLAVPlayerController::attemptToPlay() {
    if (queuePlayer) queuePlayer->pause();
    if (currentlyPlaying) {
        stopObservingItem(currentlyPlaying);
        currentlyPlaying.reset();
    }
    stopObservingPlayer();

    std::vector<pf::PlayerItemPtr> items;
    for (const std::string& text : itemsURLArray_)
        if (auto url = pf::URL::URLWithString(text)) items.push_back(pf::PlayerItem::playerItemWithURL(url));
    if (items.empty()) return;

    // Has to come before queuePlayer is replaced, since the token must be handed back to the
    // player that issued it.
    removePlayerTimeObserver();
    queuePlayer = pf::QueuePlayer::create(std::move(items));
    observingPlayer_ = true;
    auto me = self();
    // The initial notification leads to observeItem for the first item. Nothing is played here;
    // playback starts when that item reports that it is ready.
    queuePlayer->addObserver(me, "currentItem", kAVPlayerObservingOptions, &avPlayerCurrentItemContext);
    queuePlayer->addObserver(me, "rate", kAVPlayerObservingOptions, &avPlayerCurrentItemContext);
    if (playerController) playerController->setPlayer(queuePlayer);
}

void VLAVPlayerController::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                  const pf::Dictionary& change, void* context) {
    const pf::Value* newValue = change.find(pf::kKeyValueChangeNewKey);
    if (context == &avPlayerStatusContext) {
        const long status = newValue ? static_cast<long>(newValue->integerValue()) : 0;
        if (status == static_cast<long>(pf::PlayerItemStatus::ReadyToPlay)) {
            avPlayerConsole("ready status");
            initScrubberTimer();
            syncScrubber();
            // Runs for each item that becomes ready, so the timer interval and the total time are
            // worked out anew from that item's duration.
            if (queuePlayer) queuePlayer->play();
        } else if (status == static_cast<long>(pf::PlayerItemStatus::Failed)) {
            avPlayerConsole("failed status");
        } else {
            avPlayerConsole("unknown status");
        }
    } else if (context == &avPlayerErrorContext) {
        avPlayerConsole("error (" + keyPath + "): " + pf::Value(change).description());
    } else if (context == &avPlayerStallContext) {
        avPlayerConsole("stall (" + keyPath + "): " + pf::Value(change).description());
    } else if (context == &avPlayerCurrentItemContext && keyPath == "currentItem") {
        const pf::Value* oldValue = change.find(pf::kKeyValueChangeOldKey);
        if (oldValue) {
            // The old item loses its observers before the next one gets them, which keeps
            // currentlyPlaying and the registrations in agreement.
            if (auto old = std::dynamic_pointer_cast<pf::PlayerItem>(oldValue->object())) {
                stopObservingItem(old);
                currentlyPlaying.reset();
            }
        }
        auto next = newValue ? std::dynamic_pointer_cast<pf::PlayerItem>(newValue->object()) : nullptr;
        if (next) {
            observeItem(next);
            // Dismissing requires an old value, so a notification that merely reports an empty
            // player at registration does not close the screen.
            currentlyPlaying = next;
        } else if (oldValue) {
            // The queue ran out.
            stopObservingPlayer();
            dismissViewControllerAnimated(true);
        }
    } else if (context == &avPlayerCurrentItemContext && keyPath == "rate") {
        // Rates other than 0 and 1 leave the title as it was; this includes -1, which is only
        // logged.
        const double rate = newValue ? newValue->doubleValue() : 0;
        if (rate == 0) {
            avPlayerConsole("Playback stopped");
            if (playButtonView) playButtonView->setTitle(kVLAVPlayerPlayTitle);
        } else if (rate == 1) {
            avPlayerConsole("Normal playback");
            if (playButtonView) playButtonView->setTitle(kVLAVPlayerPauseTitle);
        } else if (rate == -1) {
            avPlayerConsole("Reverse playback");
        }
    }
}

// ---- Scrubber

pf::MediaTime VLAVPlayerController::playerItemDuration() const {
    auto item = queuePlayer ? queuePlayer->currentItem() : nullptr;
    // The status test keeps callers from using a duration that has not loaded yet. A ready item
    // may still have an endless duration, so callers also check for a finite or numeric value.
    if (item && item->status() == pf::PlayerItemStatus::ReadyToPlay) return item->duration();
    return pf::MediaTime::invalid();
}

// One tick is the time playback takes to cross half a unit of slider width. For 300 s on a slider
// 200 wide this gives 0.5 * 300 / 200 = 0.75 s. An endless duration or a slider without width
// falls back to 0.1 s.
double VLAVPlayerController::scrubberIntervalForDuration(double durationSeconds, double sliderWidth) {
    if (!std::isfinite(durationSeconds) || sliderWidth <= 0) return 0.1;
    return 0.5 * durationSeconds / sliderWidth;
}

void VLAVPlayerController::removePlayerTimeObserver() {
    if (mTimeObserver && queuePlayer) queuePlayer->removeTimeObserver(mTimeObserver);
    mTimeObserver.reset();
}

void VLAVPlayerController::initScrubberTimer() {
    if (!queuePlayer) return;
    const pf::MediaTime duration = playerItemDuration();
    if (!duration.isValid()) return;
    const double width = movieScrubberSlider ? movieScrubberSlider->bounds().width() : 0;
    const double interval = scrubberIntervalForDuration(duration.seconds(), width);
    removePlayerTimeObserver();
    // The player keeps this block, and the controller keeps the player, so a strong capture would
    // form a cycle and the destructor would not run.
    std::weak_ptr<VLAVPlayerController> weak = self();
    mTimeObserver = queuePlayer->addPeriodicTimeObserverForInterval(
        pf::MediaTime::makeWithSeconds(interval, kAVPlayerNanosecondTimescale), nullptr, [weak](pf::MediaTime) {
            if (auto me = weak.lock()) me->syncScrubber();
        });
}

std::string VLAVPlayerController::getTimeStringFromSeconds(double seconds) {
    pf::DateComponentsFormatter formatter;
    formatter.setUnitsStyle(pf::DateComponentsFormatterUnitsStyle::Positional);
    formatter.setZeroFormattingBehavior(pf::DateComponentsFormatterZeroFormattingBehaviorPad);
    // At exactly 3600 s the hours are still left out. Each label chooses by its own value, so in a
    // two-hour film the elapsed time has no hours field during the first hour while the total has
    // one.
    formatter.setAllowedUnits(seconds > 3600 ? (pf::CalendarUnitHour | pf::CalendarUnitMinute | pf::CalendarUnitSecond)
                                             : (pf::CalendarUnitMinute | pf::CalendarUnitSecond));
    return formatter.stringFromTimeInterval(seconds).value_or(kVLAVPlayerUnknownTime);
}

void VLAVPlayerController::syncScrubber() {
    if (!movieScrubberSlider) return;
    const pf::MediaTime duration = playerItemDuration();
    if (!duration.isValid()) {
        movieScrubberSlider->setValue(0);
        bufferProgressView->setProgress(0);
        currentTimeLabel->setText(kVLAVPlayerUnknownTime);
        totalTimeLabel->setText(kVLAVPlayerUnknownTime);
        return;
    }
    const double total = duration.seconds();
    // An endless or empty duration leaves the views as they are, because the divisions by total
    // below would give no usable position.
    if (!std::isfinite(total) || total <= 0) return;
    const double now = queuePlayer->currentTime().seconds();
    const double minimum = movieScrubberSlider->minimumValue(), maximum = movieScrubberSlider->maximumValue();
    currentTimeLabel->setText(getTimeStringFromSeconds(now));
    totalTimeLabel->setText(getTimeStringFromSeconds(total));
    // Maps time onto the slider's range: on a slider from 0 to 1, 30 s of 120 s gives 0.25.
    movieScrubberSlider->setValue(minimum + (maximum - minimum) * now / total);
    double loaded = 0;
    if (const auto& item = queuePlayer->currentItem()) {
        const auto ranges = item->loadedTimeRanges();
        // Only the first loaded range counts, and its end is taken as the amount loaded.
        if (!ranges.empty() && std::isfinite(ranges.front().endSeconds())) loaded = ranges.front().endSeconds();
    }
    // The bar is drawn 0.1 beyond the loaded share: 60 s of 120 s on a 0 to 1 range gives 0.5 +
    // 0.1 = 0.6.
    bufferProgressView->setProgress(minimum + (maximum - minimum) * loaded / total + 0.1);
}

// The rate has to be saved before it is set to 0. The time observer comes off so that syncScrubber
// does not pull the slider away from the finger.
void VLAVPlayerController::beginScrubbing(const pf::ObjectPtr&) {
    if (!queuePlayer) return;
    mRestoreAfterScrubbingRate = queuePlayer->rate();
    queuePlayer->setRate(0);
    bufferProgressView->setProgress(0);
    removePlayerTimeObserver();
}

void VLAVPlayerController::scrub(const pf::ObjectPtr& sender) {
    auto slider = std::dynamic_pointer_cast<pf::Slider>(sender);
    // While one seek is under way further slider moves are dropped instead of queued. endScrubbing
    // calls this once more, to pick up the slider's last position.
    if (!slider || isSeeking || !queuePlayer) return;
    const pf::MediaTime duration = playerItemDuration();
    if (!duration.isNumeric()) return;
    const double total = duration.seconds();
    const double range = slider->maximumValue() - slider->minimumValue();
    if (range <= 0) return;
    // The inverse of the mapping in syncScrubber: 0.25 on a slider from 0 to 1 with 120 s gives 30
    // s.
    const double time = total * (slider->value() - slider->minimumValue()) / range;
    isSeeking = true;
    std::weak_ptr<VLAVPlayerController> weak = self();
    queuePlayer->seekToTime(pf::MediaTime::makeWithSeconds(time, kAVPlayerNanosecondTimescale), [weak](bool) {
        // The flag is cleared on the main queue, where scrub reads it, whichever thread the seek
        // completes on.
        pf::DispatchQueue::main().async([weak] {
            if (auto me = weak.lock()) me->isSeeking = false;
        });
    });
}

void VLAVPlayerController::endScrubbing(const pf::ObjectPtr&) {
    std::weak_ptr<VLAVPlayerController> weak = self();
    pf::DispatchQueue::main().after(kAVPlayerScrubRestoreDelay, [weak] {
        auto me = weak.lock();
        if (!me || !me->queuePlayer) return;
        // The seek goes first, so that the timer and the rate come back at the chosen position.
        // Setting the saved rate to 0 afterwards is what ends isScrubbing.
        me->scrub(me->movieScrubberSlider);
        if (!me->mTimeObserver && me->playerItemDuration().isNumeric()) me->initScrubberTimer();
        if (me->mRestoreAfterScrubbingRate != 0) {
            me->queuePlayer->setRate(me->mRestoreAfterScrubbingRate);
            me->mRestoreAfterScrubbingRate = 0;
        }
    });
}

void VLAVPlayerController::forwardAction(const pf::ObjectPtr&) {
    // The step is in slider units, so on a 0 to 1 range it is a tenth of the duration, 12 s of 120
    // s. The slider moves first because scrub reads its value.
    movieScrubberSlider->setValue(movieScrubberSlider->value() + 0.1, true);
    beginScrubbing(movieScrubberSlider);
    scrub(movieScrubberSlider);
    endScrubbing(movieScrubberSlider);
}

void VLAVPlayerController::backwardAction(const pf::ObjectPtr&) {
    movieScrubberSlider->setValue(movieScrubberSlider->value() - 0.1, true);
    beginScrubbing(movieScrubberSlider);
    scrub(movieScrubberSlider);
    endScrubbing(movieScrubberSlider);
}

void VLAVPlayerController::nextButtonLongPress(const pf::ObjectPtr& sender) {
    auto press = std::dynamic_pointer_cast<pf::GestureRecognizer>(sender);
    // A held press reports several states; acting on Began alone makes one hold one jump.
    if (press && press->state() == pf::GestureRecognizer::State::Began) forwardAction(sender);
}

void VLAVPlayerController::prevButtonLongPress(const pf::ObjectPtr& sender) {
    auto press = std::dynamic_pointer_cast<pf::GestureRecognizer>(sender);
    if (press && press->state() == pf::GestureRecognizer::State::Began) backwardAction(sender);
}

// The player's rate is 0 during scrubbing, so a saved rate also counts as playing.
bool VLAVPlayerController::isPlaying() const {
    return mRestoreAfterScrubbingRate != 0 || (queuePlayer && queuePlayer->rate() != 0);
}

void VLAVPlayerController::enableScrubber() {
    if (movieScrubberSlider) movieScrubberSlider->setEnabled(true);
}

void VLAVPlayerController::disableScrubber() {
    if (movieScrubberSlider) movieScrubberSlider->setEnabled(false);
}

// ---- Buttons

void VLAVPlayerController::playButton(const pf::ObjectPtr&) {
    if (!queuePlayer) return;
    if (queuePlayer->rate() > 0)
        queuePlayer->pause();
    else
        queuePlayer->play();
}

void VLAVPlayerController::playAction(const pf::ObjectPtr&) {
    if (queuePlayer) queuePlayer->play();
}

void VLAVPlayerController::playNext(const pf::ObjectPtr&) {
    initScrubberTimer();
    syncScrubber();
    // Advancing changes currentItem, so the observers move in observeValueForKeyPath; after the
    // last item the same path closes the screen.
    if (queuePlayer) queuePlayer->advanceToNextItem();
}

void VLAVPlayerController::doneButton(const pf::ObjectPtr&) {
    if (queuePlayer) queuePlayer->pause();
    if (currentlyPlaying) {
        stopObservingItem(currentlyPlaying);
        currentlyPlaying.reset();
    }
    // Observation ends before the dismissal, so a later item change cannot dismiss the screen a
    // second time.
    stopObservingPlayer();
    dismissViewControllerAnimated(true);
}

// ---- Bars

void VLAVPlayerController::showOrHidePlaybackControlsAfterDelay(double delay) {
    // Settles pending layout first, so that only the constraint changes made in the block are
    // animated.
    view()->layoutIfNeeded();
    std::weak_ptr<VLAVPlayerController> weak = self();
    pf::View::animateWithDuration(0.5, delay, 0.9, 1, 0, [weak] {
        auto me = weak.lock();
        if (!me) return;
        // The top distance alone tells the state: 0 means shown and a negative value means hidden.
        // Both bars have to change together.
        if (me->topBarDistanceToTopConstraint->constant() < 0) {
            me->topBarDistanceToTopConstraint->setConstant(0);
            me->bottomBarDistanceToBottomConstraint->setConstant(0);
        } else {
            me->topBarDistanceToTopConstraint->setConstant(-me->topBarHeightConstraint->constant());
            me->bottomBarDistanceToBottomConstraint->setConstant(-me->bottomBarHeightConstraint->constant());
        }
        me->view()->layoutIfNeeded();
    });
}

void VLAVPlayerController::touchesBegan(const pf::TouchSet&, const pf::Event*) {
    showOrHidePlaybackControlsAfterDelay(0.3);
}

void VLAVPlayerController::touchesEnded(const pf::TouchSet&, const pf::Event*) {
    // The follow-up toggle is scheduled only if the bars are showing when the touch ends, so a
    // touch that hid them does not bring them back.
    if (topBarDistanceToTopConstraint->constant() != 0) return;
    std::weak_ptr<VLAVPlayerController> weak = self();
    pf::DispatchQueue::main().after(3, [weak] {
        if (auto me = weak.lock()) me->showOrHidePlaybackControlsAfterDelay(0.3);
    });
}
