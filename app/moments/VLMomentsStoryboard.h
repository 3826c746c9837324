#pragma once

// The moments storyboard ("VLMomentsStoryboard"): its initial controller is
// a VLMomentsNavigationController, and "VLMomentsViewController" is the
// timeline screen (a factory may stand in for it).

#include <functional>
#include <memory>

namespace pf {
class Storyboard;
class ViewController;
}  // namespace pf

/// Makes the timeline screen; none installed: the scene makes a VLMomentsViewController.
void VLMomentsSetTimelineScreenFactory(std::function<std::shared_ptr<pf::ViewController>()> factory);

/// The storyboard, registered anew on each call (tests may empty the registry).
std::shared_ptr<pf::Storyboard> VLMomentsStoryboard();
