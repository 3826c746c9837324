/*
 * Draws a ring of fading spokes and ties its visibility to whether it is animating. Starting and
 * stopping change two things, the animating flag and, if the view hides when stopped, its hidden
 * state. Drawing reads that flag, the style and the optional colour afresh on each pass.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.h"

namespace pf {

namespace {

Size sizeOf(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect(kPointZero, sizeOf(style))), style_(style) {
    // Matches the field defaults: not animating, and hiding when stopped.
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame)
    : View(frame), style_(ActivityIndicatorViewStyle::White) {
    setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    // While animating, the new setting is just stored and takes effect at the next stop. On a
    // stopped view it applies at once, so passing false reveals it.
    if (!animating_) setHidden(h);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    // With hiding switched off, a view the caller hid stays hidden here.
    if (hidesWhenStopped_) setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return sizeOf(style_);
}

std::string ActivityIndicatorView::screenText() const {
    return animating_ ? "spinner" : "spinner (stopped)";
}

namespace {
constexpr int kSpokes = 12;
}  // namespace

void ActivityIndicatorView::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context || (!animating_ && hidesWhenStopped_)) return;
    const Rect b = bounds();
    // For a 20 by 20 view, outer is 10 and inner 4.5, so spokes run from 4.5 to 9 with a line
    // width of 2.
    const double outer = std::min(b.width(), b.height()) / 2;
    const double inner = outer * 0.45;
    double r = 1, g = 1, bl = 1, a = 1;
    if (color_) {
        color_->getRed(&r, &g, &bl, &a);
    } else if (style_ == ActivityIndicatorViewStyle::Gray) {
        r = g = bl = 0.5;
    }
    context->saveGState();
    context->setLineWidth(std::max(1.0, outer * 0.2));
    for (int i = 0; i < kSpokes; ++i) {
        // Spoke 0 points up and spoke 3, at angle 0, points right. Opacity falls from a to 0.3125
        // * a at spoke 11.
        const double angle = -M_PI / 2 + 2 * M_PI * i / kSpokes;
        // The leading spoke darkest, the others fading behind it.
        context->setStrokeColor(r, g, bl, a * (1 - 0.75 * i / kSpokes));
        context->strokePolyline({{b.midX() + inner * std::cos(angle), b.midY() + inner * std::sin(angle)},
                                 {b.midX() + outer * 0.9 * std::cos(angle), b.midY() + outer * 0.9 * std::sin(angle)}});
    }
    context->restoreGState();
}

}  // namespace pf
