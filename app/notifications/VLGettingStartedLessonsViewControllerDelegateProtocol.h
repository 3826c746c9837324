#pragma once

// What the screen hosting a lesson overlay is told when the lesson closes.
// A host that does not answer it gets the router's handling (the lesson's
// notification completed, its view removed, its delegate cleared).

#include <memory>

namespace pf {
class ViewController;
}

class VLGettingStartedLessonsViewControllerDelegateProtocol {
public:
    virtual ~VLGettingStartedLessonsViewControllerDelegateProtocol() = default;
    virtual void dismissGettingStartedLessonsController(const std::shared_ptr<pf::ViewController>& lesson) = 0;
};
