#pragma once

// The system volume control with its route button. No sound device is
// reached: the view keeps the route button's images per control state and
// whether it shows the slider and the button; the volume itself is the
// system's, not the app's.

#include <map>
#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace pf {

class VolumeView : public View {
public:
    explicit VolumeView(const Rect& frame = Rect(0, 0, 200, 40)) : View(frame) {}
    static std::shared_ptr<VolumeView> create(const Rect& frame = Rect(0, 0, 200, 40)) {
        return std::make_shared<VolumeView>(frame);
    }

    bool showsVolumeSlider() const { return showsVolumeSlider_; }
    void setShowsVolumeSlider(bool shows) { showsVolumeSlider_ = shows; }
    bool showsRouteButton() const { return showsRouteButton_; }
    void setShowsRouteButton(bool shows) { showsRouteButton_ = shows; }

    void setRouteButtonImage(ImagePtr image, unsigned long state);
    /// The image of that state, else the normal state's; none when neither was set.
    ImagePtr routeButtonImageForState(unsigned long state) const;

    std::string className() const override { return "MPVolumeView"; }

private:
    bool showsVolumeSlider_ = true;
    bool showsRouteButton_ = true;
    std::map<unsigned long, ImagePtr> routeImages_;
};

}  // namespace pf
