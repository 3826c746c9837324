#pragma once

// Three opacity animations (class methods of the animation category, as
// free functions): each new, of "opacity", once, for 0.15 s.

#include <memory>

namespace pf {
class BasicAnimation;
}

inline constexpr double kVLOpacityAnimationDuration = 0.15;

/// 0 to 0.1.
std::shared_ptr<pf::BasicAnimation> appearAnimation();
/// 0.1 to 0, additive.
std::shared_ptr<pf::BasicAnimation> disappearAnimation();
/// 0 to 1 and back: the layer flashes once.
std::shared_ptr<pf::BasicAnimation> flickrAnimation();
