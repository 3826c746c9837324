#pragma once

// The system's full-screen movie player screen: presented modally over the
// app, it plays one content URL. Nothing is decoded here; the screen only
// stands where the player would.

#include <memory>

#include "platform/foundation/URL.h"
#include "platform/ui/ViewController.h"

namespace pf {

class MoviePlayerViewController : public ViewController {
public:
    explicit MoviePlayerViewController(URLPtr contentURL = nullptr) : contentURL_(std::move(contentURL)) {}
    static std::shared_ptr<MoviePlayerViewController> create(URLPtr contentURL = nullptr) {
        return std::make_shared<MoviePlayerViewController>(std::move(contentURL));
    }
    const URLPtr& contentURL() const { return contentURL_; }

private:
    URLPtr contentURL_;
};

}  // namespace pf
