#pragma once

// The system's full-screen movie player screen: presented modally over the
// app, it holds the movie player that plays one content URL and shows its
// view (the pictures and the controls), and dismisses itself when its movie
// finishes (ended, left with Done, or failed), as the system's does.

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "platform/ui/Color.h"
#include "platform/ui/ViewController.h"

namespace pf {

class MoviePlayerViewController : public ViewController {
public:
    explicit MoviePlayerViewController(URLPtr contentURL = nullptr)
        : moviePlayer_(MoviePlayerController::create(std::move(contentURL))) {}
    static std::shared_ptr<MoviePlayerViewController> create(URLPtr contentURL = nullptr) {
        auto controller = std::make_shared<MoviePlayerViewController>(std::move(contentURL));
        controller->watchItsMovie();  // before the app's own observers, as the system's screen is
        return controller;
    }
    const URLPtr& contentURL() const { return moviePlayer_->contentURL(); }
    const MoviePlayerControllerPtr& moviePlayer() const { return moviePlayer_; }

    void viewDidLoad() override {
        ViewController::viewDidLoad();
        watchItsMovie();
        // The movie and its controls fill the screen.
        auto movie = moviePlayer_->view();
        movie->setFrame(view()->bounds());
        view()->setBackgroundColor(Color::blackColor());
        view()->addSubview(movie);
    }

private:
    // Leaves at once, unanimated, so that the app can present the next movie in the same turn.
    void watchItsMovie() {
        if (finished_) return;
        std::weak_ptr<MoviePlayerViewController> weak = self<MoviePlayerViewController>();
        finished_ = NotificationCenter::defaultCenter()->addObserverForName(
            MPMoviePlayerPlaybackDidFinishNotification, moviePlayer_, [weak](const Notification&) {
                auto me = weak.lock();
                if (me && me->presentingViewController() && !me->isBeingDismissed())
                    me->dismissViewControllerAnimated(false);
            });
    }

    MoviePlayerControllerPtr moviePlayer_;
    std::shared_ptr<NotificationToken> finished_;
};

}  // namespace pf
