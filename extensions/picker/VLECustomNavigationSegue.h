#pragma once

// The document picker's two navigation segues: a 0.4 s cross-dissolve over
// the navigation controller's view, during which the destination is pushed
// (or the top screen popped) without animation. Their perform steps go into
// the storyboard's segue definitions (kind Custom and Unwind).

namespace pf {
class StoryboardSegue;
}

inline constexpr double kVLECustomNavigationSegueDuration = 0.4;

struct VLECustomNavigationSegue {
    static void perform(pf::StoryboardSegue& segue);
};

struct VLECustomUnwindNavigationSegue {
    static void perform(pf::StoryboardSegue& segue);
};
