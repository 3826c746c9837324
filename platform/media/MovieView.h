#pragma once

// The movie player's view: the movie's pictures as they come due, fitted to
// the view by the player's scaling mode, and the player's own controls for
// its control style. Full screen: a top bar with Done, the elapsed time, the
// scrubber and the remaining time, and a bottom bar with play/pause.
// Embedded: one bottom bar with play/pause, the times and the scrubber. None:
// the pictures alone. The controls show when playback starts and on a tap,
// and hide a few seconds later while the movie plays (a paused movie keeps
// them). Main thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/media/VideoOutput.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace pf {

class Button;
class Label;
class MoviePlayerController;
class Slider;

/// The play/pause button: a drawn glyph, "Play" or "Pause" in the screen text.
class MovieTransportButton final : public Control {
public:
    explicit MovieTransportButton(const Rect& frame) : Control(frame) {}
    bool showsPause() const { return pause_; }
    void setShowsPause(bool pause);
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;

private:
    bool pause_ = true;
};

class MovieView final : public View {
public:
    /// How long the controls stay after they showed while the movie plays.
    static constexpr double kControlsShownSeconds = 4;
    /// How often the times and the scrubber follow the movie while shown.
    static constexpr double kTimesInterval = 0.25;

    static std::shared_ptr<MovieView> create(std::weak_ptr<MoviePlayerController> player);
    MovieView(const Rect& frame, std::weak_ptr<MoviePlayerController> player);
    ~MovieView() override;

    const VideoOutputPtr& videoOutput() const { return output_; }
    /// Builds the controls for the player's control style again.
    void controlStyleChanged();
    /// The player's state changed (playing, paused, stopped, seeked).
    void playbackChanged();
    bool controlsShown() const { return controlsShown_; }
    void showControls();
    void hideControls();

    // The controls, for tests; none for a style without them.
    const std::shared_ptr<Button>& doneButton() const { return done_; }
    const std::shared_ptr<MovieTransportButton>& playPauseButton() const { return playPause_; }
    const std::shared_ptr<Slider>& scrubber() const { return scrubber_; }
    const std::shared_ptr<Label>& elapsedLabel() const { return elapsed_; }
    const std::shared_ptr<Label>& remainingLabel() const { return remaining_; }
    /// Where the picture is drawn, in the view's points; empty before the first.
    Rect pictureRect() const;

    void layoutSubviews() override;
    void drawRect(const Rect& rect) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void didMoveToWindow() override;
    std::string screenText() const override;

private:
    void buildControls();
    void updateTimes();
    void scheduleTimes();
    void scheduleHide();
    void setMoving(bool moving);
    void pictureArrived();
    double screenScale() const;

    std::weak_ptr<MoviePlayerController> player_;
    VideoOutputPtr output_;
    std::shared_ptr<View> topBar_, bottomBar_;
    std::shared_ptr<Button> done_;
    std::shared_ptr<MovieTransportButton> playPause_;
    std::shared_ptr<Slider> scrubber_;
    std::shared_ptr<Label> elapsed_, remaining_;
    bool controlsShown_ = false;
    bool moving_ = false;
    /// Where the last picture was drawn, in the view; none before the first.
    std::optional<Rect> shownPictureRect_;
    bool shownOnce_ = false;
    int builtStyle_ = -1;
    // Each delay of its own, so that a new one replaces only its kind.
    const char hideTag_ = 0;
    const char timesTag_ = 0;
};

/// "m:ss", or "h:mm:ss" from an hour on; negative as "-m:ss".
std::string movieTimeText(double seconds);

}  // namespace pf
