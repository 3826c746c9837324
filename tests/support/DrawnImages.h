#pragma once

// What a person sees of a screen's pictures: for every image view (a
// button's among them) that shows a named image, whether the drawn screen
// holds that image's glyph where the view stands, compared with the image
// drawn alone; and the buttons that draw nothing at all.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace drawntest {

struct ShownImage {
    std::string name;
    pf::Rect frame;      // in the root's points
    double matched = 0;  // share of the image's inked pixels the screen shows in the image's colours
    long inked = 0;      // the image's nearly opaque pixels, drawn alone
};

/// Shown within the root, every view up to it (the root itself drawn as it is) opaque.
inline bool shownOnScreen(const pf::View& view, const pf::View& root) {
    for (const pf::View* v = &view; v; v = v->superview().get()) {
        if (v == &root) return true;
        if (v->isHidden() || v->alpha() < 0.99) return false;
    }
    return false;
}

inline void eachView(pf::View& view, const std::function<void(pf::View&)>& visit) {
    visit(view);
    for (const auto& sub : view.subviews()) eachView(*sub, visit);
}

/// The view's image drawn alone at the view's size and content mode, at `scale`.
inline std::shared_ptr<pf::Image> drawnAlone(const pf::ImageView& view, double scale) {
    auto alone = std::make_shared<pf::ImageView>(pf::Rect({0, 0}, view.bounds().size));
    alone->setImage(view.image());
    alone->setContentMode(view.contentMode());
    return pf::snapshotView(*alone, scale);
}

/// The colour channels of a premultiplied pixel, unpremultiplied.
inline void straight(std::uint32_t pixel, int out[4]) {
    const int a = pf::alphaOf(pixel);
    out[3] = a;
    const int c[3] = {pf::redOf(pixel), pf::greenOf(pixel), pf::blueOf(pixel)};
    for (int i = 0; i < 3; ++i) out[i] = a ? std::min(255, c[i] * 255 / a) : 0;
}

/// Every shown image view with a named image under `root`, matched against `screen`
/// (the root drawn at `scale`).
inline std::vector<ShownImage> shownNamedImages(pf::View& root, const pf::Image& screen, double scale,
                                                int tolerance = 48) {
    std::vector<ShownImage> out;
    const auto pixels = screen.bitmap();
    if (!pixels) return out;
    eachView(root, [&](pf::View& v) {
        auto* imageView = dynamic_cast<pf::ImageView*>(&v);
        if (!imageView || !imageView->image() || imageView->image()->name().empty()) return;
        if (!shownOnScreen(v, root) || v.bounds().size.width < 1 || v.bounds().size.height < 1) return;
        ShownImage shown;
        shown.name = imageView->image()->name();
        shown.frame = v.convertRectToView(v.bounds(), &root);
        auto alone = drawnAlone(*imageView, scale);
        auto glyph = alone ? alone->bitmap() : nullptr;
        if (!glyph) return;
        const long x0 = std::lround(shown.frame.origin.x * scale), y0 = std::lround(shown.frame.origin.y * scale);
        long matched = 0;
        for (long y = 0; y < glyph->height(); ++y) {
            for (long x = 0; x < glyph->width(); ++x) {
                int want[4], got[4];
                straight(glyph->pixel(x, y), want);
                if (want[3] < 230) continue;
                ++shown.inked;
                const long sx = x0 + x, sy = y0 + y;
                if (sx < 0 || sy < 0 || sx >= pixels->width() || sy >= pixels->height()) continue;
                straight(pixels->pixel(sx, sy), got);
                if (std::abs(got[0] - want[0]) <= tolerance && std::abs(got[1] - want[1]) <= tolerance &&
                    std::abs(got[2] - want[2]) <= tolerance)
                    ++matched;
            }
        }
        shown.matched = shown.inked ? static_cast<double>(matched) / static_cast<double>(shown.inked) : 0;
        out.push_back(shown);
    });
    return out;
}

/// The shown buttons with neither an image, a background image nor a title: they draw nothing.
inline std::vector<pf::Rect> emptyButtons(pf::View& root) {
    std::vector<pf::Rect> out;
    eachView(root, [&](pf::View& v) {
        auto* button = dynamic_cast<pf::Button*>(&v);
        if (!button || !shownOnScreen(v, root)) return;
        if (button->currentImage() || button->currentBackgroundImage() || !button->currentTitle().empty()) return;
        out.push_back(v.convertRectToView(v.bounds(), &root));
    });
    return out;
}

}  // namespace drawntest
