/*
 * Paints a nearly black, 80 percent opaque layer over the drawn rectangle and then erases the
 * cut-out from it. The cut-out and its style are fixed at construction; with the style for none,
 * the dimming stays unbroken.
 */
#include "app/toolkit/VLGrayOverlayWithCutOutZone.h"

#include "platform/ui/GraphicsContext.h"

VLGrayOverlayWithCutOutZone::VLGrayOverlayWithCutOutZone(const pf::Rect& frame)
    : VLGrayOverlayWithCutOutZone(frame, pf::Rect(), kVLCutOutStyleNone) {}

VLGrayOverlayWithCutOutZone::VLGrayOverlayWithCutOutZone(const pf::Rect& frame, const pf::Rect& cutOut, long style)
    : pf::View(frame), cutOut_(cutOut), style_(style) {
    // The view must not count as opaque, or what lies beneath would not be blended through the
    // dimming and the hole.
    setOpaque(false);
}

void VLGrayOverlayWithCutOutZone::drawRect(const pf::Rect& rect) {
    pf::GraphicsContext* context = pf::GraphicsGetCurrentContext();
    if (!context) return;
    context->setFillColor(0.05, 0.05, 0.05, 0.8);
    context->fillRect(rect);
    context->setFillColor(0, 0, 0, 0);
    context->setBlendMode(pf::BlendMode::Clear);
    const pf::Rect& c = cutOut_;
    if (style_ == kVLCutOutStyleRectangle) {
        context->setBlendMode(pf::BlendMode::Copy);
        context->setFillColor(1, 1, 1, 1);
        // The white frame is a rectangle one unit larger on each side, whose middle is then
        // cleared. A 100 by 50 cut-out at (10, 20) fills 102 by 52 at (9, 19), so the order of the
        // two calls matters.
        context->fillRect(pf::Rect(c.origin.x - 1, c.origin.y - 1, c.size.width + 2, c.size.height + 2));
        context->clearRect(c);
    } else if (style_ == kVLCutOutStyleCircle) {
        context->fillEllipseInRect(pf::Rect(c.origin.x, c.origin.y - 4, c.size.width + 4, c.size.height + 4));
    }
    // Restores normal blending so that later drawing in this context does not erase or overwrite.
    context->setBlendMode(pf::BlendMode::Normal);
}
