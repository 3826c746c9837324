/*
 * Stores the route button's images by control state; a null image erases its entry, so that
 * lookups for that state fall back to state 0 again.
 */
#include "platform/media/VolumeView.h"

namespace pf {

void VolumeView::setRouteButtonImage(ImagePtr image, unsigned long state) {
    if (image)
        routeImages_[state] = std::move(image);
    else
        routeImages_.erase(state);
}

ImagePtr VolumeView::routeButtonImageForState(unsigned long state) const {
    auto it = routeImages_.find(state);
    if (it != routeImages_.end()) return it->second;
    it = routeImages_.find(0);
    return it != routeImages_.end() ? it->second : nullptr;
}

}  // namespace pf
