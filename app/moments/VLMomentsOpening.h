#pragma once

// Opening and closing the moments module from a browse screen (the phone's
// browse list, the tablet's main screen): a new entry object for the current
// device each time, the timeline in the moments navigation controller,
// presented modally without animation.

#include <memory>

namespace pf {
class ViewController;
}

/// Opens the module with `opener` as the timeline's presenter controller, presented from the
/// application delegate's main screen when there is one, else from `opener`. With `keptTimeline`
/// (a tablet's), the timeline is made only when the slot holds none, scrolls to the top, and the
/// module is presented only when nothing is presented yet; without, a new timeline each time.
/// The timeline, or none when the storyboard gave no screen.
std::shared_ptr<pf::ViewController> VLOpenMomentsModule(const std::shared_ptr<pf::ViewController>& opener,
                                                        std::shared_ptr<pf::ViewController>* keptTimeline = nullptr);

/// Dismisses the moments navigation controller wherever the key window presents it; false when it does not.
bool VLCloseMomentsModule(bool animated);
