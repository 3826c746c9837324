/*
 * Each colour is a function-local static, so its first call builds it and later calls share that
 * one object; dividing by 255.0 keeps 176 / 255 from truncating to 0.
 */
#include "extensions/picker/UIColor+VLEAdditions.h"

#include "platform/ui/Color.h"

namespace vle {

VLColorPtr halvornDarkGrayColor() {
    static const VLColorPtr color = pf::Color::colorWithRed(0.4, 0.4, 0.4, 1);
    return color;
}

VLColorPtr halvornLightGrayColor() {
    static const VLColorPtr color = pf::Color::colorWithRed(176 / 255.0, 176 / 255.0, 176 / 255.0, 1);
    return color;
}

VLColorPtr halvornLightBlueColor() {
    static const VLColorPtr color = pf::Color::colorWithRed(0, 161 / 255.0, 221 / 255.0, 1);
    return color;
}

}  // namespace vle
