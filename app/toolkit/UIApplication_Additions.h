#pragma once

// The application's brand and a few screen and status-bar helpers (class
// methods of the application category, as free functions).

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace pf {
class ApplicationDelegate;
}

/// The maker's brand; the default.
inline constexpr long kVLApplicationFlavourHalvorn = 0;
/// The second brand.
inline constexpr long kVLApplicationFlavourBremt = 1;

/// The two brands' application identifiers (build settings).
const std::string& VLFirstBrandApplicationIdentifier();
const std::string& VLSecondBrandApplicationIdentifier();

/// 1 when the main bundle's identifier is the second brand's, else 0;
/// worked out from the bundle at every call.
long applicationFlavour();
/// "Halvorn" or "Bremt" for the flavour; none for any other value.
std::optional<std::string> productName();
std::optional<std::string> productNameForFlavour(long flavour);
/// The shared application's delegate.
std::shared_ptr<pf::ApplicationDelegate> halvornDelegate();
/// The main screen less the status bar.
pf::Rect applicationFrame();
/// The main screen's bounds.
pf::Rect applicationFrameWithStatusBar();
/// A main screen of scale exactly 2.
bool isRetina();
/// `isRetina` with a main screen exactly 568 points high.
bool isRetina4();
void switchToLightStatusBar();
void switchToDarkStatusBar();
