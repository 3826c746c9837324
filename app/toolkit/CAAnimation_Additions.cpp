/*
 * Builds opacity animations through one shared helper that sets the range, the duration and a
 * single forward run; the public functions then override what differs, so a change in the helper
 * reaches all three.
 */
#include "app/toolkit/CAAnimation_Additions.h"

#include "platform/ui/Animation.h"

namespace {

std::shared_ptr<pf::BasicAnimation> opacity(double from, double to) {
    auto animation = pf::BasicAnimation::animationWithKeyPath("opacity");
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(kVLOpacityAnimationDuration);
    animation->setRepeatCount(1);
    animation->setAutoreverses(false);
    return animation;
}

}  // namespace

std::shared_ptr<pf::BasicAnimation> appearAnimation() {
    return opacity(0, 0.1);
}

std::shared_ptr<pf::BasicAnimation> disappearAnimation() {
    auto animation = opacity(0.1, 0);
    animation->setAdditive(true);
    return animation;
}

std::shared_ptr<pf::BasicAnimation> flickrAnimation() {
    auto animation = opacity(0, 1);
    // Overrides the helper's false: the way back takes another 0.15 s, so the flash lasts 0.3 s.
    animation->setAutoreverses(true);
    return animation;
}
