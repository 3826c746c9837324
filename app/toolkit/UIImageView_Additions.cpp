#include "app/toolkit/UIImageView_Additions.h"

#include "app/toolkit/UIImage_Halvorn.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace {

constexpr long kSettingsRowCap = 3;

std::shared_ptr<pf::ImageView> stretched(const char* name) {
    return pf::ImageView::create(stretchableBundleImage(name, kSettingsRowCap, kSettingsRowCap));
}

}  // namespace

std::shared_ptr<pf::ImageView> settingsTopSectionCellBackgroundImageViewiPhone() {
    return stretched("settings_section_top_bkgr_iphone");
}

std::shared_ptr<pf::ImageView> settingsTopSectionCellSelectedBackgroundImageViewiPhone() {
    return stretched("settings_section_top_sel_bkgr_iphone");
}

std::shared_ptr<pf::ImageView> settingsBottomSectionCellBackgroundImageViewiPhone() {
    return stretched("settings_section_bottom_bkgr_iphone");
}

std::shared_ptr<pf::ImageView> settingsBottomSectionCellSelectedBackgroundImageViewiPhone() {
    return stretched("settings_section_bottom_sel_bkgr_iphone");
}

std::shared_ptr<pf::ImageView> settingsSingleRowSectionCellBackgroundImageViewiPhone() {
    return stretched("settings_section_single_row_bkgr_iphone");
}

std::shared_ptr<pf::ImageView> settingsSingleRowSectionCellSelectedBackgroundImageViewiPhone() {
    return stretched("settings_section_single_row_sel_bkgr_iphone");
}

std::shared_ptr<pf::ImageView> settingsRebootRedCellBackgroundImageViewiPhone() {
    return stretched("cell_settings_reboot_red_bkgr_iphone");
}

std::shared_ptr<pf::ImageView> settingsRebootGrayCellBackgroundImageViewiPhone() {
    return stretched("cell_settings_reboot_gray_bkgr_iphone");
}

std::shared_ptr<pf::ImageView> settingsSingleSelectionBlueSelectedCellBackgroundImageViewiPhone() {
    return stretched("settings_section_single_row_sel_bkgr_iphone");
}
