#include "app/settings/VLSettingsEnvironment.h"

#include "app/toolkit/UINavigationBar_Additions.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

void VLSettingsThemeNavigationBarOnPhone(const pf::ViewController& screen) {
    auto navigation = screen.navigationController();
    auto bar = navigation ? navigation->navigationBar() : nullptr;
    if (!bar) return;
    switchToNavigationBarThemeForBar(kVLSettingsPhoneNavigationBarTheme, *bar);
    bar->setNeedsDisplay();
}
