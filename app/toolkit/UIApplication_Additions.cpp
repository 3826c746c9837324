/*
 * Works out which of two brands the running application is and wraps the shared application and
 * main screen for callers. The brand comes from comparing the main bundle's identifier with two
 * build-time strings, and the product name follows from that flavour. Nothing but the two
 * identifier strings is kept between calls, so the screen helpers report the state at the moment
 * they are asked.
 */
#include "app/toolkit/UIApplication_Additions.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

#ifndef PELLORAN_FIRST_BRAND_APP_ID
#define PELLORAN_FIRST_BRAND_APP_ID "com.halvorn.pelloran"
#endif
#ifndef PELLORAN_SECOND_BRAND_APP_ID
#define PELLORAN_SECOND_BRAND_APP_ID "com.bremt.pelloran"
#endif

namespace {

constexpr double kRetinaScale = 2.0;
constexpr double kRetina4Height = 568;

}  // namespace

const std::string& VLFirstBrandApplicationIdentifier() {
    static const std::string id = PELLORAN_FIRST_BRAND_APP_ID;
    return id;
}

const std::string& VLSecondBrandApplicationIdentifier() {
    static const std::string id = PELLORAN_SECOND_BRAND_APP_ID;
    return id;
}

long applicationFlavour() {
    std::optional<std::string> identifier = pf::Bundle::mainBundle()->bundleIdentifier();
    // A bundle without an identifier counts as the first brand, and so does an unknown identifier
    // below; only an exact match with the second brand's string gives the other flavour.
    if (!identifier || *identifier == VLFirstBrandApplicationIdentifier()) return kVLApplicationFlavourHalvorn;
    return *identifier == VLSecondBrandApplicationIdentifier() ? kVLApplicationFlavourBremt
                                                               : kVLApplicationFlavourHalvorn;
}

std::optional<std::string> productNameForFlavour(long flavour) {
    if (flavour == kVLApplicationFlavourHalvorn) return "Halvorn";
    if (flavour == kVLApplicationFlavourBremt) return "Bremt";
    return std::nullopt;
}

std::optional<std::string> productName() {
    return productNameForFlavour(applicationFlavour());
}

std::shared_ptr<pf::ApplicationDelegate> halvornDelegate() {
    return pf::Application::sharedApplication()->delegate();
}

pf::Rect applicationFrame() {
    return pf::Screen::mainScreen()->applicationFrame();
}

pf::Rect applicationFrameWithStatusBar() {
    return pf::Screen::mainScreen()->bounds();
}

bool isRetina() {
    return pf::Screen::mainScreen()->scale() == kRetinaScale;
}

bool isRetina4() {
    // Both comparisons are exact, so a screen 568 points high but of scale 3 is already refused by
    // `isRetina`.
    return isRetina() && pf::Screen::mainScreen()->bounds().size.height == kRetina4Height;
}

void switchToLightStatusBar() {
    pf::Application::sharedApplication()->setStatusBarStyle(pf::StatusBarStyle::LightContent);
}

void switchToDarkStatusBar() {
    pf::Application::sharedApplication()->setStatusBarStyle(pf::StatusBarStyle::Default);
}
