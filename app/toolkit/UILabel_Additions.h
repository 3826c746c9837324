#pragma once

// Label factories and styles (the label category's methods, as free functions).

#include <memory>

#include "platform/ui/Geometry.h"

namespace pf {
class Font;
class Label;
}  // namespace pf

/// Centred, `defaultTextColor` on `sectionBackgroundColor`, flexible width
/// and top margin, any number of lines, word wrapping.
std::shared_ptr<pf::Label> settingsHeaderOrFooterLabeliPhoneWithFrame(const pf::Rect& frame);
/// White, centred, on a clear background.
std::shared_ptr<pf::Label> fileOperationCancelOverlayStyleLabelWithFrame(const pf::Rect& frame);
/// The system font of the size, white, centred, shrinking to fit, clear background.
void applyEnergyConservationStyleWithFontSize(pf::Label& label, double fontSize);
/// The label's font becomes the font; none changes nothing (the appearance hook).
void setAppearanceFont(pf::Label& label, const std::shared_ptr<pf::Font>& font);
std::shared_ptr<pf::Font> appearanceFont(const pf::Label& label);
