/*
 * Reads and changes single parts of a view's frame, flattens a view tree into a list, renders a
 * blurred picture of a view and builds a coloured background view. The functions share no state
 * and work only on the view they are given. The four frame setters follow one pattern: copy the
 * frame, change one part, assign the whole back.
 */
#include "app/toolkit/UIView_Layout.h"

#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace {

constexpr double kSnapshotBlurRadius = 30;
constexpr double kSnapshotTintWhite = 1;
constexpr double kSnapshotTintAlpha = 0.3;
constexpr double kSnapshotSaturation = 1.8;

// Appends the parent before descending, so a view A with subviews B (holding C) and D gives A, B,
// C, D. The list holds shared pointers and keeps the views alive as long as it exists.
void collect(const std::shared_ptr<pf::View>& view, std::vector<std::shared_ptr<pf::View>>& into) {
    into.push_back(view);
    for (const auto& sub : view->subviews()) collect(sub, into);
}

}  // namespace

pf::Point frameOrigin(const pf::View& view) {
    return view.frame().origin;
}

void setFrameOrigin(pf::View& view, pf::Point origin) {
    // Editing this local copy does not move the view; only the setFrame call below does.
    pf::Rect frame = view.frame();
    frame.origin = origin;
    view.setFrame(frame);
}

pf::Size frameSize(const pf::View& view) {
    return view.frame().size;
}

void setFrameSize(pf::View& view, pf::Size size) {
    pf::Rect frame = view.frame();
    frame.size = size;
    view.setFrame(frame);
}

double frameWidth(const pf::View& view) {
    return view.frame().size.width;
}

double frameHeight(const pf::View& view) {
    return view.frame().size.height;
}

void setFrameWidth(pf::View& view, double width) {
    // The origin stays, so growth goes to the right: x 10 and width 100 set to 150 moves the right
    // edge from 110 to 160.
    pf::Rect frame = view.frame();
    frame.size.width = width;
    view.setFrame(frame);
}

void setFrameHeight(pf::View& view, double height) {
    pf::Rect frame = view.frame();
    frame.size.height = height;
    view.setFrame(frame);
}

std::vector<std::shared_ptr<pf::View>> allSubViews(const std::shared_ptr<pf::View>& view) {
    std::vector<std::shared_ptr<pf::View>> views;
    // No view gives an empty list; collect dereferences its argument and must not get null.
    if (view) collect(view, views);
    return views;
}

std::shared_ptr<pf::Image> blurredSnapshot(pf::View& view) {
    // Every window is on the main screen.
    auto screen = pf::Screen::mainScreen();
    const double scale = screen ? screen->scale() : 1;
    auto context = pf::GraphicsContext::createImageContext(view.bounds().size, false, scale);
    // Leaves before the push, so there is nothing to pop on this path.
    if (!context) return nullptr;
    // Drawn over the view's own bounds: where the view sits in its superview
    // does not move the picture.
    pf::GraphicsPushContext(context);
    pf::drawViewHierarchyInRect(view, pf::Rect{{0, 0}, view.bounds().size}, false);
    // Popped before the image is checked, so the early return below cannot leave this context on
    // the stack. The image is read from the context object itself.
    pf::GraphicsPopContext();
    auto snapshot = context->makeImage();
    if (!snapshot) return nullptr;
    const pf::Color tint(kSnapshotTintWhite, kSnapshotTintWhite, kSnapshotTintWhite, kSnapshotTintAlpha);
    return pf::applyBlurWithRadius(*snapshot, kSnapshotBlurRadius, &tint, kSnapshotSaturation);
}

std::shared_ptr<pf::View> selectedBackgroundView() {
    auto view = pf::View::create();
    view->setBackgroundColor(halvornBlueColor());
    return view;
}
