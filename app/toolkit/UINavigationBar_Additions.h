#pragma once

// The navigation-bar theme: every theme number gives the same flat
// background image and colour. Plain functions, and the bar category's
// methods as free functions.

#include <memory>

#include "app/foundation/VLConstants.h"  // the stored theme's key
#include "app/foundation/VLServiceProvider.h"
#include "platform/ui/Geometry.h"

namespace pf {
class Color;
class Image;
class NavigationBar;
class NavigationController;
}  // namespace pf

/// What the theme needs of the application delegate.
class VLNavigationBarThemeServices {
public:
    virtual ~VLNavigationBarThemeServices() = default;
    /// The navigation controller in which the root screen pushes the content screens.
    virtual std::shared_ptr<pf::NavigationController> getCurrentNavigationController() const = 0;
};
using VLNavigationBarThemeServicesProvider = VLServiceProvider<VLNavigationBarThemeServices>;

/// The application delegate's navigation controller.
class VLApplicationNavigationBarTheme final : public VLNavigationBarThemeServices {
public:
    std::shared_ptr<pf::NavigationController> getCurrentNavigationController() const override;
};

/// The stored theme, 0 when absent.
long navigationBarTheme();
/// The theme's background image and colour on the current navigation controller's bar.
void switchToNavigationBarTheme(long theme);
void switchToNavigationBarThemeForBar(long theme, pf::NavigationBar& bar);
/// The flat-style image and `navigationTintColor`, whatever the theme.
void navigationBarBackgroundHelperImage(std::shared_ptr<pf::Image>* image, std::shared_ptr<pf::Color>* tintColor,
                                        long theme);
/// The stored theme's image stretched over the bar's bounds (when there is
/// one), and its colour as the bar's tint.
void SUPER_drawRect(pf::NavigationBar& bar, const pf::Rect& rect);
