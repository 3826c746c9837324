/*
 * Supplies the colours of the application in two layers: base colours built from numbers or an
 * image, and role colours that mostly forward to a base colour. Changing a base colour therefore
 * changes each role that leads to it, while a single role can be moved by editing its one line.
 * Many base colours are created on first use and then shared, so callers may hold the very same
 * object. The brand blue depends on the application's flavour, which is read once.
 */
#include "app/toolkit/UIColor_Additions.h"

#include "app/toolkit/UIApplication_Additions.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace {

// Takes channels on the 0 to 255 scale and divides them for the platform: the first brand's green
// of 161 becomes about 0.631. Alpha is passed on undivided and must already lie between 0 and 1.
VLColorPtr rgb(double red, double green, double blue, double alpha = 1.0) {
    return pf::Color::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

// Built on first use and kept for the life of the process.
#define VL_ONCE(expression)                      \
    static const VLColorPtr kept = (expression); \
    return kept

struct Components {
    double red, green, blue;
};

constexpr Components kFirstBrandBlue{0, 161, 221};
constexpr Components kSecondBrandBlue{108, 173, 223};

}  // namespace

VLColorPtr halvornBlueColorWithTransparancy(double alpha) {
    // The opaque blue is settled by the flavour once; the alpha is the caller's.
    static const Components blue =
        applicationFlavour() == kVLApplicationFlavourBremt ? kSecondBrandBlue : kFirstBrandBlue;
    // The channels are fixed after the first call, but a new colour object is built each time
    // because the alpha may differ. The roles based on `highlightColor` thus get equal colours,
    // not one shared object.
    return rgb(blue.red, blue.green, blue.blue, alpha);
}

VLColorPtr halvornBlueColor() {
    return halvornBlueColorWithTransparancy(1.0);
}

VLColorPtr halvornGrayColor() {
    // The macro ends in its own return and so has to be the whole body. Each function that uses it
    // gets a separate static, initialised once even if several threads make the first call
    // together.
    VL_ONCE(rgb(176, 176, 176));
}
VLColorPtr halvornLightGrayColor() {
    VL_ONCE(pf::Color::colorWithWhite(228.0 / 255.0, 1.0));
}
VLColorPtr halvornGreenColor() {
    VL_ONCE(rgb(0, 152, 96));
}
VLColorPtr halvornRedColor() {
    VL_ONCE(rgb(220, 31, 46));
}
VLColorPtr unsupportedMediaHalvornRedColor() {
    VL_ONCE(rgb(229, 62, 47));
}
VLColorPtr halvornYellowColor() {
    VL_ONCE(rgb(248, 190, 21));
}
VLColorPtr halvornMagentaColor() {
    VL_ONCE(rgb(171, 71, 188));
}
VLColorPtr grayColorText() {
    VL_ONCE(rgb(102, 102, 102));
}
VLColorPtr batteryIndicatorViewBackgroundColor() {
    VL_ONCE(rgb(83, 83, 83));
}
VLColorPtr vorrelBorderColor() {
    VL_ONCE(rgb(195, 195, 195));
}
VLColorPtr indexViewColor() {
    // White level and alpha are already fractions here, so they go straight to the platform and
    // not through `rgb`, which would divide the level by 255.
    VL_ONCE(pf::Color::colorWithWhite(0.9, 0.5));
}
VLColorPtr activityBackgroundViewColor() {
    // Given as fractions too: a 30 percent grey at half opacity.
    VL_ONCE(pf::Color::colorWithRed(0.3, 0.3, 0.3, 0.5));
}
VLColorPtr darkGrayBackgroundColor() {
    VL_ONCE(pf::Color::darkGrayColor());
}
VLColorPtr flatStyleNavigationColor() {
    // The image is looked up only on the first call, since the whole expression initialises the
    // static.
    VL_ONCE(pf::Color::colorWithPatternImage(pf::Image::imageNamed("iOS7StyleNavigation")));
}
VLColorPtr statusBarLightColor() {
    return pf::Color::colorWithWhite(242.0 / 255.0, 1.0);
}
VLColorPtr shareExtensionBlueColor() {
    return rgb(0, 132, 209);
}
VLColorPtr shareExtensionGreyColor() {
    return rgb(145, 145, 145);
}
VLColorPtr shareExtensionNavigationBarColor() {
    return rgb(239, 239, 239);
}
VLColorPtr shareExtensionNavigationBarHairlineColor() {
    return rgb(201, 201, 201);
}
VLColorPtr shareExtensionNavigationBarTintColor() {
    return rgb(83, 83, 83);
}

VLColorPtr highlightColor() {
    return halvornBlueColor();
}
VLColorPtr linkColor() {
    return highlightColor();
}
VLColorPtr highlightTextColor() {
    return highlightColor();
}
VLColorPtr highlightCellBackgroundColor() {
    return highlightColor();
}
VLColorPtr UIControlsDefaultTextColor() {
    return highlightColor();
}
VLColorPtr UIControlsHighlightBackgroundColor() {
    return highlightColor();
}
VLColorPtr navigationBarColor() {
    return flatStyleNavigationColor();
}
VLColorPtr navigationTintColor() {
    return pf::Color::whiteColor();
}
VLColorPtr defaultScreenBackgroundColor() {
    return pf::Color::whiteColor();
}
VLColorPtr defaultCellBackgroundColor() {
    return pf::Color::whiteColor();
}
VLColorPtr mainScreenBackgroundColor() {
    return pf::Color::whiteColor();
}
VLColorPtr UIControlsHighlightTextColor() {
    return pf::Color::whiteColor();
}
VLColorPtr UIControlsDefaultBackgroundColor() {
    return pf::Color::whiteColor();
}
VLColorPtr statusBarDarkColor() {
    // Hands out the kept dark grey object, whereas `defaultTextColor` asks the platform for its
    // dark grey at each call.
    return darkGrayBackgroundColor();
}
VLColorPtr hintBarColor() {
    return halvornLightGrayColor();
}
VLColorPtr tableScreenBackgroundColor() {
    return halvornLightGrayColor();
}
VLColorPtr cellSeparatorColor() {
    return halvornLightGrayColor();
}
VLColorPtr sectionBackgroundColor() {
    return halvornLightGrayColor();
}
VLColorPtr defaultTextColor() {
    return pf::Color::darkGrayColor();
}
VLColorPtr defaultCellTextColor() {
    return pf::Color::darkGrayColor();
}
VLColorPtr defaultCellDetailTextColor() {
    return halvornGrayColor();
}
VLColorPtr disabledTextColor() {
    return halvornGrayColor();
}
VLColorPtr UIControlsDisabledTextColor() {
    return halvornGrayColor();
}

VLColorPtr energyConservationColorForState(long state, long view) {
    // State and segment are matched in pairs, with the segment one below the state. State 2 lights
    // segment 1 in green, while segments 0 and 2 stay clear, so lower segments are not filled up
    // on the way.
    if (state == 1 && view == 0) return rgb(153, 153, 153);
    if (state == 2 && view == 1) return rgb(0, 153, 0);
    if (state == 3 && view == 2) return rgb(0, 204, 0);
    // Other combinations, including state 0 and out-of-range values, end here and draw nothing.
    return pf::Color::clearColor();
}
