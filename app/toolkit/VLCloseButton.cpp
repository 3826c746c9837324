/*
 * Paints a disc, an optional white ring and a diagonal cross, all derived from the drawn rectangle
 * less the two insets. The setters store a value and request a redraw; colours and geometry are
 * worked out anew in each drawing pass.
 */
#include "app/toolkit/VLCloseButton.h"

#include <cmath>

#include "platform/ui/GraphicsContext.h"

VLCloseButton::VLCloseButton(const pf::Rect& frame) : pf::Button(frame) {}

std::shared_ptr<VLCloseButton> VLCloseButton::create(const pf::Rect& frame) {
    return std::make_shared<VLCloseButton>(frame);
}

void VLCloseButton::setStyle(int style) {
    style_ = style;
    setNeedsDisplay();
}

void VLCloseButton::setInsetX(double inset) {
    // NaN or infinity becomes 0, since it would spoil every coordinate computed from the inset.
    insetX_ = std::isfinite(inset) ? inset : 0;
    setNeedsDisplay();
}

void VLCloseButton::setInsetY(double inset) {
    insetY_ = std::isfinite(inset) ? inset : 0;
    setNeedsDisplay();
}

void VLCloseButton::drawRect(const pf::Rect& rect) {
    pf::GraphicsContext* context = pf::GraphicsGetCurrentContext();
    if (!context) return;
    const bool ringed = style_ != 3 && style_ != 4;
    pf::Rect r = rect.insetBy(insetX_, insetY_);
    // The 2-point ring is centred on the disc's edge and reaches 1 point outside it; this extra
    // inset leaves room around it.
    if (ringed) r = r.insetBy(1, 1);
    struct Colors {
        double fill[4];
        double cross[4];
    };
    Colors c{{39 / 255.0, 64 / 255.0, 139 / 255.0, 1}, {1, 1, 1, 1}};
    switch (style_) {
        case 1:
            c.fill[0] = c.fill[1] = c.fill[2] = 0.4;
            break;
        case 2:
            c = {{0, 0, 0, 0.8}, {1, 1, 1, 1}};
            break;
        case 3:
            c = {{0.4, 0.4, 0.5, 0.5}, {1, 1, 1, 1}};
            break;
        case 4:
            c = {{1, 1, 1, 1}, {0.35, 0.35, 0.35, 1}};
            break;
        default:
            break;
    }
    const pf::Rect disc = r.insetBy(1, 1);
    context->setFillColor(c.fill[0], c.fill[1], c.fill[2], c.fill[3]);
    context->fillEllipseInRect(disc);
    if (ringed) {
        context->setStrokeColor(1, 1, 1, 1);
        context->setLineWidth(2);
        context->strokeEllipseInRect(disc);
    }
    context->setStrokeColor(c.cross[0], c.cross[1], c.cross[2], c.cross[3]);
    context->setLineWidth(2);
    const double h = r.height();
    // The margin is the diagonal of a square of the drawn height, divided by 4.5, about 0.31 of
    // the height. A 30 x 30 button in style 0 has r from 1 to 29, so d is about 8.8 and the cross
    // runs from about 9.8 to 20.2.
    const double d = std::sqrt(2 * h * h) / 4.5;
    context->strokeLine({r.minX() + d, r.minY() + d}, {r.maxX() - d, r.maxY() - d});
    context->strokeLine({r.maxX() - d, r.minY() + d}, {r.minX() + d, r.maxY() - d});
}
