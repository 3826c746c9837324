#pragma once

// The settings rows' stretchable backgrounds (class methods of the image
// view category, as free functions): each a new image view of the named
// bundle image, with caps of 3 and 3.

#include <memory>

namespace pf {
class ImageView;
}

std::shared_ptr<pf::ImageView> settingsTopSectionCellBackgroundImageViewiPhone();
std::shared_ptr<pf::ImageView> settingsTopSectionCellSelectedBackgroundImageViewiPhone();
std::shared_ptr<pf::ImageView> settingsBottomSectionCellBackgroundImageViewiPhone();
std::shared_ptr<pf::ImageView> settingsBottomSectionCellSelectedBackgroundImageViewiPhone();
std::shared_ptr<pf::ImageView> settingsSingleRowSectionCellBackgroundImageViewiPhone();
std::shared_ptr<pf::ImageView> settingsSingleRowSectionCellSelectedBackgroundImageViewiPhone();
std::shared_ptr<pf::ImageView> settingsRebootRedCellBackgroundImageViewiPhone();
std::shared_ptr<pf::ImageView> settingsRebootGrayCellBackgroundImageViewiPhone();
/// The same picture as the selected single row.
std::shared_ptr<pf::ImageView> settingsSingleSelectionBlueSelectedCellBackgroundImageViewiPhone();
