#pragma once

// A full-screen player for a queue of media addresses: it plays them one
// after another in an embedded system player screen whose own controls are
// off, and draws its own bars: done, play/pause, next, a position slider with
// elapsed and total time, a buffer bar and the system volume view. It
// dismisses itself when the queue runs out or on done. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerViewController.h"
#include "platform/media/VolumeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"

/// The embed segue that brings the system player screen.
inline constexpr char kVLAVPlayerEmbedSegue[] = "VLAVPlayerEmbedSegue";
/// The play button's titles while stopped and while playing.
inline constexpr char kVLAVPlayerPlayTitle[] = "\u25B7";
inline constexpr char kVLAVPlayerPauseTitle[] = "pa";
/// The labels before a duration is known.
inline constexpr char kVLAVPlayerUnknownTime[] = "--:--";

class VLAVPlayerController : public pf::ViewController, public pf::KeyValueObserver {
public:
    VLAVPlayerController();
    ~VLAVPlayerController() override;

    const std::vector<std::string>& itemsURLArray() const { return itemsURLArray_; }
    void setItemsURLArray(std::vector<std::string> urls) { itemsURLArray_ = std::move(urls); }

    /// Builds the queue from the addresses that are valid URLs and starts observing.
    void attemptToPlay();

    // ---- Controls
    void doneButton(const pf::ObjectPtr& sender);
    void playButton(const pf::ObjectPtr& sender);
    void playAction(const pf::ObjectPtr& sender);
    void playNext(const pf::ObjectPtr& sender);
    void playPrevious(const pf::ObjectPtr&) {}
    void forwardAction(const pf::ObjectPtr& sender);
    void backwardAction(const pf::ObjectPtr& sender);
    void nextButtonLongPress(const pf::ObjectPtr& sender);
    void prevButtonLongPress(const pf::ObjectPtr& sender);
    void beginScrubbing(const pf::ObjectPtr& sender);
    void scrub(const pf::ObjectPtr& sender);
    void endScrubbing(const pf::ObjectPtr& sender);

    // ---- Queries
    bool isPlaying() const;
    bool isScrubbing() const { return mRestoreAfterScrubbingRate != 0; }
    void enableScrubber();
    void disableScrubber();
    /// The current item's duration when it is ready, else invalid.
    pf::MediaTime playerItemDuration() const;
    /// Installs the periodic observer (replacing one installed) for a valid duration.
    void initScrubberTimer();
    void syncScrubber();
    /// Positional, zero padded: hours only above 3600 s.
    static std::string getTimeStringFromSeconds(double seconds);
    /// The periodic observer's interval for a duration and a slider width.
    static double scrubberIntervalForDuration(double durationSeconds, double sliderWidth);
    /// Shows hidden bars or hides shown ones, after the delay.
    void showOrHidePlaybackControlsAfterDelay(double delay);

    // ---- Screen
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;
    void touchesBegan(const pf::TouchSet& touches, const pf::Event* event) override;
    void touchesEnded(const pf::TouchSet& touches, const pf::Event* event) override;

    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    std::shared_ptr<pf::QueuePlayer> queuePlayer;
    std::shared_ptr<pf::PlayerViewController> playerController;
    pf::PlayerItemPtr currentlyPlaying;
    double mRestoreAfterScrubbingRate = 0;
    bool isSeeking = false;
    pf::ObjectPtr mTimeObserver;

    std::shared_ptr<pf::VolumeView> volumeView;
    std::shared_ptr<pf::ProgressView> bufferProgressView;
    std::shared_ptr<pf::Slider> movieScrubberSlider;
    std::shared_ptr<pf::Label> currentTimeLabel;
    std::shared_ptr<pf::Label> totalTimeLabel;
    std::shared_ptr<pf::Button> backButton;
    std::shared_ptr<pf::Button> playButtonView;
    std::shared_ptr<pf::Button> nextButton;
    std::shared_ptr<pf::LayoutConstraint> topBarHeightConstraint;
    std::shared_ptr<pf::LayoutConstraint> bottomBarHeightConstraint;
    std::shared_ptr<pf::LayoutConstraint> topBarDistanceToTopConstraint;
    std::shared_ptr<pf::LayoutConstraint> bottomBarDistanceToBottomConstraint;

    std::string className() const override { return "VLAVPlayerController"; }

private:
    void observeItem(const pf::PlayerItemPtr& item);
    void stopObservingItem(const pf::PlayerItemPtr& item);
    void stopObservingPlayer();
    void removePlayerTimeObserver();
    std::shared_ptr<VLAVPlayerController> self();

    std::vector<std::string> itemsURLArray_;
    bool observingPlayer_ = false;
};
