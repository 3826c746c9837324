#pragma once

// A moving picture for the screen's tests: one colour from red to blue,
// changed the way a movie's new picture is, without asking for the whole
// screen again.

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/View.h"

namespace pftest {

class MovingPictureView : public pf::View {
public:
    using pf::View::View;
    void drawRect(const pf::Rect&) override {
        if (auto* c = pf::GraphicsGetCurrentContext()) {
            c->setFillColor(red_, 0, 1 - red_, 1);
            c->fillRect(bounds());
        }
    }
    /// Red from 0 to 1 (the rest blue): only its own part of the screen changes.
    void showRed(double red) {
        red_ = red;
        pf::ScreenRenderer::pictureChanged(*this, bounds());
    }

private:
    double red_ = 1;
};

}  // namespace pftest
