#pragma once

// The system's full-screen movie player screen: presented modally over the
// app, it holds the movie player that plays one content URL.

#include <memory>

#include "platform/foundation/URL.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/ui/ViewController.h"

namespace pf {

class MoviePlayerViewController : public ViewController {
public:
    explicit MoviePlayerViewController(URLPtr contentURL = nullptr)
        : moviePlayer_(MoviePlayerController::create(std::move(contentURL))) {}
    static std::shared_ptr<MoviePlayerViewController> create(URLPtr contentURL = nullptr) {
        return std::make_shared<MoviePlayerViewController>(std::move(contentURL));
    }
    const URLPtr& contentURL() const { return moviePlayer_->contentURL(); }
    const MoviePlayerControllerPtr& moviePlayer() const { return moviePlayer_; }

private:
    MoviePlayerControllerPtr moviePlayer_;
};

}  // namespace pf
