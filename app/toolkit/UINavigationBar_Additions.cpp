/*
 * Gives navigation bars one flat image and one colour. Both routes draw on the same helper:
 * switching stores the image and a background colour in the bar, while the drawing function paints
 * the image itself and sets the colour as tint. The theme number is passed along both routes
 * without affecting the result.
 */
#include "app/toolkit/UINavigationBar_Additions.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"

#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

long navigationBarTheme() {
    return pf::UserDefaults::standardUserDefaults()->integerForKey(kUserDefaultsNavigationBarKey);
}

// Either pointer may be null when the caller wants just the other value.
void navigationBarBackgroundHelperImage(std::shared_ptr<pf::Image>* image, std::shared_ptr<pf::Color>* tintColor,
                                        long /*theme*/) {
    if (image) *image = navigationBarBackgroundImageFlatStyleTheme();
    if (tintColor) *tintColor = navigationTintColor();
}

void switchToNavigationBarThemeForBar(long theme, pf::NavigationBar& bar) {
    std::shared_ptr<pf::Image> image;
    std::shared_ptr<pf::Color> color;
    navigationBarBackgroundHelperImage(&image, &color, theme);
    bar.setBackgroundImage(image, pf::BarMetrics::Default);
    bar.setBackgroundColor(color);
}

std::shared_ptr<pf::NavigationController> VLApplicationNavigationBarTheme::getCurrentNavigationController() const {
    auto app = VLAppDelegateProvider::current();
    return app ? app->getCurrentNavigationController() : nullptr;
}

// Leaves everything as it is when there are no services, no current navigation controller or no
// bar on it.
void switchToNavigationBarTheme(long theme) {
    auto services = VLNavigationBarThemeServicesProvider::required();
    auto navigation = services ? services->getCurrentNavigationController() : nullptr;
    if (navigation && navigation->navigationBar())
        switchToNavigationBarThemeForBar(theme, *navigation->navigationBar());
}

void SUPER_drawRect(pf::NavigationBar& bar, const pf::Rect& /*rect*/) {
    std::shared_ptr<pf::Image> image;
    std::shared_ptr<pf::Color> color;
    navigationBarBackgroundHelperImage(&image, &color, navigationBarTheme());
    if (image) {
        // Without a current graphics context the image is skipped, yet the tint below is still
        // set.
        if (pf::GraphicsContext* context = pf::GraphicsGetCurrentContext())
            context->drawImage(*image, pf::Rect{{0, 0}, bar.bounds().size});
    }
    bar.setTintColor(color);
}
