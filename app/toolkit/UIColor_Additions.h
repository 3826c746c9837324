#pragma once

// The application's palette (class methods of the colour category, as free
// functions). Colours marked "once" are built on first use and the same
// object is answered afterwards; the others are built at each call.

#include <memory>

namespace pf {
class Color;
}

using VLColorPtr = std::shared_ptr<pf::Color>;

// Base colours.
/// The brand blue of the flavour, chosen on first use, with the given alpha.
VLColorPtr halvornBlueColorWithTransparancy(double alpha);
VLColorPtr halvornBlueColor();
VLColorPtr halvornGrayColor();                     ///< once
VLColorPtr halvornLightGrayColor();                ///< once
VLColorPtr halvornGreenColor();                    ///< once
VLColorPtr halvornRedColor();                      ///< once
VLColorPtr unsupportedMediaHalvornRedColor();      ///< once
VLColorPtr halvornYellowColor();                   ///< once
VLColorPtr halvornMagentaColor();                  ///< once
VLColorPtr grayColorText();                        ///< once
VLColorPtr batteryIndicatorViewBackgroundColor();  ///< once
VLColorPtr vorrelBorderColor();                    ///< once
VLColorPtr indexViewColor();                       ///< once
VLColorPtr activityBackgroundViewColor();          ///< once
VLColorPtr darkGrayBackgroundColor();              ///< once
/// Tiled from the bundle image "iOS7StyleNavigation"; once.
VLColorPtr flatStyleNavigationColor();
VLColorPtr statusBarLightColor();
VLColorPtr shareExtensionBlueColor();
VLColorPtr shareExtensionGreyColor();
VLColorPtr shareExtensionNavigationBarColor();
VLColorPtr shareExtensionNavigationBarHairlineColor();
VLColorPtr shareExtensionNavigationBarTintColor();

// Role colours.
VLColorPtr highlightColor();
VLColorPtr linkColor();
VLColorPtr highlightTextColor();
VLColorPtr highlightCellBackgroundColor();
VLColorPtr UIControlsDefaultTextColor();
VLColorPtr UIControlsHighlightBackgroundColor();
VLColorPtr navigationBarColor();
VLColorPtr navigationTintColor();
VLColorPtr defaultScreenBackgroundColor();
VLColorPtr defaultCellBackgroundColor();
VLColorPtr mainScreenBackgroundColor();
VLColorPtr UIControlsHighlightTextColor();
VLColorPtr UIControlsDefaultBackgroundColor();
VLColorPtr statusBarDarkColor();
VLColorPtr hintBarColor();
VLColorPtr tableScreenBackgroundColor();
VLColorPtr cellSeparatorColor();
VLColorPtr sectionBackgroundColor();
VLColorPtr defaultTextColor();
VLColorPtr defaultCellTextColor();
VLColorPtr defaultCellDetailTextColor();
VLColorPtr disabledTextColor();
VLColorPtr UIControlsDisabledTextColor();

/// The fill of one segment (0 "Good", 1 "Better", 2 "Best") of the eco-mode
/// indicator in a state: lit only for the segment of states 1, 2 and 3.
VLColorPtr energyConservationColorForState(long state, long view);
