// The slideshow's 3-D transitions at 1024x768: a Cube and an Origami change
// set up (two snapshots of the pages and the layer tree) and one frame, the
// last, drawn through the layer renderer; against the same two snapshots and
// the same frame painted with plain drawing calls: each face's image drawn
// once under the affine map of its projected corners (the renderer draws a
// face under perspective in strips). A B pairs, median of the pair ratios.

#include <cstdio>
#include <memory>
#include <vector>

#include "Pairs.h"
#include "app/viewer/VLAnimationUtilityView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayerRendering.h"
#include "platform/ui/UITestDriver.h"

namespace {

constexpr double kWidth = 1024, kHeight = 768;
constexpr int kRunsPerMeasure = 10;

/// A page showing a picture with some structure (two gradients), as a photo page would.
std::shared_ptr<pf::View> benchPage(double hue) {
    auto context = pf::GraphicsContext::createImageContext({kWidth, kHeight}, true, 1);
    context->drawLinearGradient({{0, hue, 0.2, 1 - hue, 1}, {1, 1 - hue, 0.8, hue, 1}}, {0, 0}, {kWidth, kHeight});
    context->drawRadialGradient({{0, 1, 1, 1, 0.6}, {1, 0, 0, 0, 0}}, {300, 200}, 0, {300, 200}, 300);
    auto page = std::make_shared<pf::ImageView>(context->makeImage());
    page->setFrame({0, 0, kWidth, kHeight});
    return page;
}

/// A: the utility view takes both snapshots and builds its tree; the last frame is drawn from it.
double transitionSide(long kind, const std::shared_ptr<pf::View>& outgoing, const std::shared_ptr<pf::View>& incoming) {
    return bench::cpuOf([&] {
        for (int i = 0; i < kRunsPerMeasure; ++i) {
            auto view = VLAnimationUtilityView::create({0, 0, kWidth, kHeight});
            auto holder = pf::View::create({0, 0, kWidth, kHeight});
            holder->addSubview(incoming);
            view->addSubview(outgoing);
            view->animateToView(incoming, kind, 2.0);
            auto context = pf::GraphicsContext::createImageContext({kWidth, kHeight}, true, 1);
            // Past the end of the run: every animation holds its end value.
            pf::renderLayerInContext(*view->layer(), *context, pf::currentMediaTime() + 2.5);
            outgoing->setHidden(false);
            outgoing->removeFromSuperview();
        }
    });
}

/// One face of the last frame as plain drawing paints it: which snapshot, under which map, where in the face.
struct PlainFace {
    bool incoming;
    pf::AffineTransform transform;
    pf::Size face;
    pf::Rect picture;
};

/// The faces the last frame shows, read once from a tree built for it.
std::vector<PlainFace> lastFrameFaces(long kind, const std::shared_ptr<pf::View>& outgoing,
                                      const std::shared_ptr<pf::View>& incoming) {
    std::vector<PlainFace> faces;
    auto view = VLAnimationUtilityView::create({0, 0, kWidth, kHeight});
    auto holder = pf::View::create({0, 0, kWidth, kHeight});
    holder->addSubview(incoming);
    view->addSubview(outgoing);
    view->animateToView(incoming, kind, 2.0);
    const double end = pf::currentMediaTime() + 2.5;
    std::vector<std::shared_ptr<pf::Layer>> pending{view->layer()};
    int surface = 0;
    while (!pending.empty()) {
        auto layer = pending.back();
        pending.pop_back();
        for (const auto& child : layer->sublayers()) pending.push_back(child);
        if (!layer->contents()) continue;
        const auto map = pf::projectedFaceTransform(*layer, *view->layer(), end);
        const pf::Size face = layer->bounds().size;
        const bool isIncoming =
            kind == VLAnimationUtilityView::kOrigami ? layer->name() == "incoming page" : surface++ == 1;
        const double shift = layer->name() == "lower half" ? -(kHeight - face.height) : 0;
        if (map) faces.push_back({isIncoming, *map, face, {0, shift, kWidth, kHeight}});
    }
    outgoing->setHidden(false);
    outgoing->removeFromSuperview();
    return faces;
}

/// B: the same two snapshots, and the faces of the frame painted under the same maps.
double plainSide(const std::vector<PlainFace>& faces, const std::shared_ptr<pf::View>& outgoing,
                 const std::shared_ptr<pf::View>& incoming) {
    return bench::cpuOf([&] {
        for (int i = 0; i < kRunsPerMeasure; ++i) {
            auto before = VLAnimationUtilityView::captureView(*outgoing, true);
            auto after = VLAnimationUtilityView::captureView(*incoming, true);
            auto context = pf::GraphicsContext::createImageContext({kWidth, kHeight}, true, 1);
            for (const auto& f : faces) {
                context->saveGState();
                context->concatCTM(f.transform);
                context->clipToRect({0, 0, f.face.width, f.face.height});
                context->drawImage(f.incoming ? *after : *before, f.picture);
                context->restoreGState();
            }
        }
    });
}

}  // namespace

int main() {
    pf::UITestDriver::reset();
    auto outgoing = benchPage(0.1);
    auto incoming = benchPage(0.9);
    bool met = true;
    struct Kind {
        long kind;
        const char* name;
    } kinds[] = {{VLAnimationUtilityView::kCubeRight, "cube set-up and last frame vs plain drawing"},
                 {VLAnimationUtilityView::kOrigami, "origami set-up and last frame vs plain drawing"}};
    for (const auto& k : kinds) {
        const auto faces = lastFrameFaces(k.kind, outgoing, incoming);
        const auto ratios = bench::alternate(
            bench::pairs(), [&] { return transitionSide(k.kind, outgoing, incoming); },
            [&] { return plainSide(faces, outgoing, incoming); });
        std::printf("%zu faces in the last frame\n", faces.size());
        std::printf("per change: %.2f ms through the layer tree, %.2f ms plain\n",
                    1e3 * ratios.a / (ratios.ratios.size() * kRunsPerMeasure),
                    1e3 * ratios.b / (ratios.ratios.size() * kRunsPerMeasure));
        met = bench::report(k.name, ratios, 1.5, true) && met;
    }
    return met ? 0 : 1;
}
