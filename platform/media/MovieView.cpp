/*
 * Draws the decoded pictures of a movie and lays playback controls over them. Button and slider
 * actions call the player, and the player reports back through playbackChanged, which updates the
 * button, the picture and the two timers. builtStyle_ decides which bars exist and controlsShown_
 * whether they are visible; the timers are armed only while the controls show and the movie plays.
 * Views must come from create, since the picture callback and the controls need a weak reference
 * that the constructor can't give yet.
 */
#include "platform/media/MovieView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/media/MoviePlayerController.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/Window.h"

namespace pf {

namespace {

constexpr double kMovieBarHeight = 44;
constexpr double kMovieTimeWidth = 52;
constexpr double kMovieDoneWidth = 60;
constexpr double kMovieTransportSide = 44;
constexpr double kMovieMargin = 8;

std::shared_ptr<Label> movieTimeLabel(TextAlignment alignment) {
    auto label = Label::create(Rect(0, 0, kMovieTimeWidth, kMovieBarHeight));
    label->setTextColor(Color::whiteColor());
    label->setFont(Font::systemFontOfSize(12));
    label->setTextAlignment(alignment);
    label->setText(movieTimeText(0));
    return label;
}

std::shared_ptr<View> movieBar() {
    auto bar = std::make_shared<View>(Rect(0, 0, 0, kMovieBarHeight));
    bar->setBackgroundColor(Color::colorWithWhite(0.1, 0.75));
    return bar;
}

}  // namespace

// Rounds to whole seconds, halves away from zero: 75.4 gives "1:15", 59.5 gives "1:00", -15 gives
// "-0:15" and 3661 gives "1:01:01". NaN and infinity count as 0. A negative zero isn't below 0, so
// it gets no minus sign; updateTimes relies on this when nothing is left to play.
std::string movieTimeText(double seconds) {
    const bool negative = seconds < 0;
    const long total = std::lround(std::abs(std::isfinite(seconds) ? seconds : 0));
    char buffer[32];
    if (total >= 3600)
        std::snprintf(buffer, sizeof buffer, "%s%ld:%02ld:%02ld", negative ? "-" : "", total / 3600, (total / 60) % 60,
                      total % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%s%ld:%02ld", negative ? "-" : "", total / 60, total % 60);
    return buffer;
}

// MARK: - Play/pause

void MovieTransportButton::setShowsPause(bool pause) {
    if (pause == pause_) return;
    pause_ = pause;
    setNeedsDisplay();
}

void MovieTransportButton::drawRect(const Rect&) {
    GraphicsContext* c = GraphicsGetCurrentContext();
    if (!c) return;
    const Rect b = bounds();
    const double side = std::min(b.width(), b.height()) * 0.45;
    const double x = b.midX() - side / 2, y = b.midY() - side / 2;
    c->saveGState();
    c->setFillColor(1, 1, 1, isHighlighted() ? 0.5 : 1);
    if (pause_) {
        c->fillRect(Rect(x, y, side * 0.35, side));
        c->fillRect(Rect(x + side * 0.65, y, side * 0.35, side));
    } else {
        c->fillTriangle(Point{x, y}, Point{x, y + side}, Point{x + side, y + side / 2});
    }
    c->restoreGState();
}

std::string MovieTransportButton::screenText() const {
    return pause_ ? "button \"Pause\"" : "button \"Play\"";
}

// MARK: - The view

std::shared_ptr<MovieView> MovieView::create(std::weak_ptr<MoviePlayerController> player) {
    auto view = std::make_shared<MovieView>(Screen::mainScreen()->bounds(), std::move(player));
    std::weak_ptr<MovieView> weak = view;
    // The view owns this output, so a strong capture would keep both alive for good.
    view->output_->setPictureArrived([weak] {
        if (auto v = weak.lock()) v->pictureArrived();
    });
    view->controlStyleChanged();
    return view;
}

MovieView::MovieView(const Rect& frame, std::weak_ptr<MoviePlayerController> player)
    : View(frame), player_(std::move(player)), output_(VideoOutput::create()) {
    setBackgroundColor(Color::blackColor());
    setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
}

MovieView::~MovieView() {
    // The timers are tagged with the addresses of members, so they must be cancelled before those
    // members go.
    UIRuntime::cancel(&hideTag_);
    UIRuntime::cancel(&timesTag_);
    if (moving_) ScreenRenderer::setMovingPictures(this, false);
}

double MovieView::screenScale() const {
    return Screen::mainScreen()->scale();
}

void MovieView::controlStyleChanged() {
    auto player = player_.lock();
    // Without a player this is None. Embedded and Default share the value 1, so switching between
    // them rebuilds nothing.
    const int style = player ? static_cast<int>(player->controlStyle()) : 0;
    if (style == builtStyle_) return;
    builtStyle_ = style;
    buildControls();
}

// Tears down the old controls and builds those of builtStyle_. With None the pointers stay null,
// which is why the other methods test for the bars, the button or the slider before use.
void MovieView::buildControls() {
    for (auto* bar : {&topBar_, &bottomBar_})
        if (*bar) {
            (*bar)->removeFromSuperview();
            bar->reset();
        }
    done_.reset();
    playPause_.reset();
    scrubber_.reset();
    elapsed_.reset();
    remaining_.reset();
    const auto style = static_cast<MovieControlStyle>(builtStyle_);
    if (style == MovieControlStyle::None) return;
    std::weak_ptr<MovieView> weak = self<MovieView>();
    playPause_ = std::make_shared<MovieTransportButton>(Rect(0, 0, kMovieTransportSide, kMovieTransportSide));
    playPause_->addTarget(
        [weak] {
            auto me = weak.lock();
            auto player = me ? me->player_.lock() : nullptr;
            if (!player) return;
            if (player->playbackState() == MoviePlaybackState::Playing)
                player->pause();
            else
                player->play();
            // Restarts the hide countdown after play; after pause, scheduleHide finds the movie
            // not playing and leaves the controls up.
            me->showControls();
        },
        kControlEventTouchUpInside);
    scrubber_ = Slider::create(Rect(0, 0, 100, kMovieBarHeight));
    scrubber_->setContinuous(false);
    scrubber_->setMinimumTrackTintColor(Color::whiteColor());
    scrubber_->setMaximumTrackTintColor(Color::colorWithWhite(0.5, 1));
    scrubber_->addTarget(
        [weak] {
            auto me = weak.lock();
            auto player = me ? me->player_.lock() : nullptr;
            if (!player) return;
            player->setCurrentPlaybackTime(me->scrubber_->value());
            // The player already reports the seek's target as its time, so the slider stays where
            // it was dropped.
            me->updateTimes();
            me->showControls();
        },
        kControlEventValueChanged);
    elapsed_ = movieTimeLabel(TextAlignment::Right);
    remaining_ = movieTimeLabel(TextAlignment::Left);
    bottomBar_ = movieBar();
    addSubview(bottomBar_);
    bottomBar_->addSubview(playPause_);
    // Embedded keeps the times and the slider beside the play button; Fullscreen moves them up
    // beside Done. layoutSubviews places them by the same rule, so both must change together.
    auto timesBar = bottomBar_;
    if (style == MovieControlStyle::Fullscreen) {
        topBar_ = movieBar();
        addSubview(topBar_);
        done_ = Button::buttonWithType(ButtonType::System);
        done_->setFrame(Rect(0, 0, kMovieDoneWidth, kMovieBarHeight));
        done_->setTitle("Done");
        done_->setTitleColor(Color::whiteColor());
        done_->addTarget(
            [weak] {
                auto me = weak.lock();
                if (auto player = me ? me->player_.lock() : nullptr) player->done();
            },
            kControlEventTouchUpInside);
        topBar_->addSubview(done_);
        timesBar = topBar_;
    }
    timesBar->addSubview(elapsed_);
    timesBar->addSubview(scrubber_);
    timesBar->addSubview(remaining_);
    for (auto* bar : {&topBar_, &bottomBar_})
        if (*bar) (*bar)->setHidden(!controlsShown_);
    setNeedsLayout();
    updateTimes();
}

void MovieView::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    // The pictures come at the view's size in pixels, fitted.
    output_->setTargetSize(std::lround(b.width() * screenScale()), std::lround(b.height() * screenScale()));
    const double w = b.width();
    if (bottomBar_) bottomBar_->setFrame(Rect(0, b.height() - kMovieBarHeight, w, kMovieBarHeight));
    // The x where the elapsed time begins, after Done or the play button. In a Fullscreen view 320
    // wide it becomes 76; the slider then starts at 136 with width 116, and the remaining time
    // runs from 260 to 312, leaving the margin of 8.
    double timesLeft = kMovieMargin;
    View* timesBar = bottomBar_.get();
    if (topBar_) {
        // Under the status bar.
        topBar_->setFrame(Rect(0, 20, w, kMovieBarHeight));
        done_->setFrame(Rect(kMovieMargin, 0, kMovieDoneWidth, kMovieBarHeight));
        timesLeft = kMovieMargin * 2 + kMovieDoneWidth;
        timesBar = topBar_.get();
        if (playPause_)
            playPause_->setFrame(Rect(w / 2 - kMovieTransportSide / 2, 0, kMovieTransportSide, kMovieTransportSide));
    } else if (playPause_) {
        playPause_->setFrame(Rect(kMovieMargin, 0, kMovieTransportSide, kMovieTransportSide));
        timesLeft = kMovieMargin * 2 + kMovieTransportSide;
    }
    if (!timesBar || !scrubber_) return;
    (void)timesBar;
    elapsed_->setFrame(Rect(timesLeft, 0, kMovieTimeWidth, kMovieBarHeight));
    const double scrubLeft = timesLeft + kMovieTimeWidth + kMovieMargin;
    // In a very narrow view the slider still gets 20, and the remaining time is pushed into the
    // right margin or past the edge.
    const double scrubWidth = std::max(20.0, w - scrubLeft - kMovieTimeWidth - kMovieMargin * 2);
    scrubber_->setFrame(Rect(scrubLeft, 0, scrubWidth, kMovieBarHeight));
    remaining_->setFrame(Rect(scrubLeft + scrubWidth + kMovieMargin, 0, kMovieTimeWidth, kMovieBarHeight));
}

Rect MovieView::pictureRect() const {
    auto picture = output_->picture();
    if (!picture) return Rect();
    const Rect b = bounds();
    const double scale = screenScale();
    const double pw = picture->width() / scale, ph = picture->height() / scale;
    auto player = player_.lock();
    const MovieScalingMode mode = player ? player->scalingMode() : MovieScalingMode::AspectFit;
    // AspectFit and None use the picture as it comes, since layoutSubviews asked for it at the
    // view's size, fitted.
    double w = pw, h = ph;
    if (mode == MovieScalingMode::Fill) {
        w = b.width();
        h = b.height();
    } else if (mode == MovieScalingMode::AspectFill && pw > 0 && ph > 0) {
        // The larger ratio covers the view: a 320x180 picture in a 320x480 view gives k = 480/180,
        // about 2.67, so it is drawn 853x480 and about 267 stick out on each side. drawRect clips
        // that part away.
        const double k = std::max(b.width() / pw, b.height() / ph);
        w = pw * k;
        h = ph * k;
    }
    return Rect(b.midX() - w / 2, b.midY() - h / 2, w, h);
}

void MovieView::drawRect(const Rect&) {
    GraphicsContext* c = GraphicsGetCurrentContext();
    auto picture = output_->picture();
    if (!c || !picture) return;
    auto image = Image::imageWithBitmap(picture, screenScale());
    if (!image) return;
    // Remembered so that pictureArrived can tell whether the next picture lands in the same place.
    shownPictureRect_ = pictureRect();
    c->saveGState();
    c->clipToRect(bounds());
    c->drawImage(*image, *shownPictureRect_);
    c->restoreGState();
}

void MovieView::pictureArrived() {
    // A picture where the last one was changes only that part of the screen.
    if (shownPictureRect_ && *shownPictureRect_ == pictureRect() && !isHidden()) {
        ScreenRenderer::pictureChanged(*this, shownPictureRect_->intersection(bounds()));
        return;
    }
    // Also reached before the first draw, when no rectangle is remembered, and after a new size or
    // scaling mode has moved the picture.
    setNeedsDisplay();
}

void MovieView::touchesEnded(const TouchSet& touches, const Event* event) {
    View::touchesEnded(touches, event);
    // A tap on the picture shows the controls, or hides them.
    if (controlsShown_)
        hideControls();
    else
        showControls();
}

void MovieView::showControls() {
    if (builtStyle_ <= 0) return;
    controlsShown_ = true;
    for (auto* bar : {&topBar_, &bottomBar_})
        if (*bar) (*bar)->setHidden(false);
    updateTimes();
    scheduleTimes();
    scheduleHide();
}

void MovieView::hideControls() {
    controlsShown_ = false;
    UIRuntime::cancel(&hideTag_);
    UIRuntime::cancel(&timesTag_);
    for (auto* bar : {&topBar_, &bottomBar_})
        if (*bar) (*bar)->setHidden(true);
}

void MovieView::scheduleHide() {
    // Cancelling first makes each call restart the countdown, so the controls hide
    // kControlsShownSeconds after their last use.
    UIRuntime::cancel(&hideTag_);
    auto player = player_.lock();
    // A paused movie keeps its controls.
    if (!player || player->playbackState() != MoviePlaybackState::Playing) return;
    std::weak_ptr<MovieView> weak = self<MovieView>();
    UIRuntime::after(kControlsShownSeconds, &hideTag_, [weak] {
        if (auto me = weak.lock()) me->hideControls();
    });
}

// Each timer fires once; its callback updates the times and arms the next. The chain ends by
// itself when the controls hide, the player goes or the movie stops playing.
void MovieView::scheduleTimes() {
    UIRuntime::cancel(&timesTag_);
    auto player = player_.lock();
    if (!controlsShown_ || !player || player->playbackState() != MoviePlaybackState::Playing) return;
    std::weak_ptr<MovieView> weak = self<MovieView>();
    UIRuntime::after(kTimesInterval, &timesTag_, [weak] {
        auto me = weak.lock();
        if (!me) return;
        me->updateTimes();
        me->scheduleTimes();
    });
}

void MovieView::updateTimes() {
    auto player = player_.lock();
    if (!player || !scrubber_) return;
    const double duration = std::max(0.0, player->duration());
    const double time = std::clamp(player->currentPlaybackTime(), 0.0, duration > 0 ? duration : 1e12);
    // Whole seconds gone and to go, which add up to the duration.
    const std::string shownElapsed = movieTimeText(std::floor(time));
    // With a duration of 90.5 and a time of 30.7, 30 have gone and 60.5 rounds up to 61 to go,
    // together 91, the duration rounded up. Taking off 1e-6 keeps a tiny floating-point excess,
    // such as 60.0000001, from showing one second too many.
    const std::string shownRemaining = movieTimeText(-std::ceil(std::max(0.0, duration - std::floor(time) - 1e-6)));
    if (elapsed_->text() != shownElapsed) elapsed_->setText(shownElapsed);
    if (remaining_->text() != shownRemaining) remaining_->setText(shownRemaining);
    scrubber_->setMaximumValue(duration);
    // While a finger holds the slider, the movie's clock must not pull it away.
    if (!scrubber_->isTracking()) scrubber_->setValue(time);
    scrubber_->setEnabled(duration > 0);
}

// The player calls this when its state changes, when the movie becomes ready and when a seek
// completes.
void MovieView::playbackChanged() {
    auto player = player_.lock();
    const bool playing = player && player->playbackState() == MoviePlaybackState::Playing;
    if (playPause_) playPause_->setShowsPause(playing);
    setMoving(playing && window() != nullptr);
    if (!player || !player->contentURL() || player->playbackState() == MoviePlaybackState::Stopped) {
        // A movie that ran to its end is stopped but still prepared, so its last picture stays.
        // When stop or done ends a playing movie, release has cleared prepared_ before the state
        // change arrives here, and the picture goes.
        if (!player || !player->isPreparedToPlay()) output_->clear();
    }
    if (playing && !controlsShown_ && builtStyle_ > 0 && !shownOnce_) {
        // The controls come up by themselves at most once per view, when playing begins; after
        // that a tap brings them.
        shownOnce_ = true;
        showControls();
        return;
    }
    if (controlsShown_) {
        updateTimes();
        scheduleTimes();
        scheduleHide();
    }
    setNeedsDisplay();
}

void MovieView::didMoveToWindow() {
    View::didMoveToWindow();
    auto player = player_.lock();
    setMoving(window() && player && player->playbackState() == MoviePlaybackState::Playing);
    if (!window()) {
        UIRuntime::cancel(&hideTag_);
        UIRuntime::cancel(&timesTag_);
    }
}

void MovieView::setMoving(bool moving) {
    // Changes alone are passed on, and moving_ tells the destructor whether a registration is
    // still to be withdrawn.
    if (moving == moving_) return;
    moving_ = moving;
    ScreenRenderer::setMovingPictures(this, moving);
}

std::string MovieView::screenText() const {
    auto player = player_.lock();
    const bool playing = player && player->playbackState() == MoviePlaybackState::Playing;
    // A stopped movie reads as paused too.
    return playing ? "movie playing" : "movie paused";
}

}  // namespace pf
