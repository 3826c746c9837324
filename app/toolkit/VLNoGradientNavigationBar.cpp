/*
 * Fills the area being redrawn with the bar colour and sets that colour as tint, even when there
 * is no drawing context.
 */
#include "app/toolkit/VLNoGradientNavigationBar.h"

#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"

void VLNoGradientNavigationBar::drawRect(const pf::Rect& rect) {
    auto color = navigationBarColor();
    if (pf::GraphicsContext* context = pf::GraphicsGetCurrentContext()) {
        context->setFillColor(*color);
        context->fillRect(rect);
    }
    setTintColor(color);
}
