/*
 * Looks up the fixed texts and icon of a settings type in one switch, and turns them into what the
 * screens show. The title, description and image name functions each read that same table entry,
 * and the image function goes through the image name. Only the title depends on state from
 * elsewhere: two types put the current device's SSID into it, so their title can change between
 * calls.
 */
#include "app/settings/VLSettingsTypes.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Image.h"

namespace {

struct SettingsTypeTexts {
    // English text that doubles as the localisation key, so rewording it here also changes the key
    // that is looked up.
    const char* title;
    const char* description;
    const char* image;
};

constexpr char kDeviceSettingsTitleFormat[] = "%@ Settings";

SettingsTypeTexts textsForSettingsType(long type) {
    switch (type) {
        case kVLSettingsTypeApplication:
            return {"Application Settings", "Change the language and other app settings.", "icon-settings-app"};
        case kVLSettingsTypeDevice:
            return {kDeviceSettingsTitleFormat, "Change the name, security etc.", "icon-settings-wifi-dev"};
        case kVLSettingsTypeBrisolaNAS:
            return {"Fenwold Files", "Ferrowyn and media database.", "icon-settings-wifi-dev"};
        case kVLSettingsTypeNAS:
            return {kDeviceSettingsTitleFormat, "Change the Halvorn Ostrel settings.", "icon-settings-wifi-dev"};
        case kVLSettingsTypeAbout:
            return {"About", "", "icon-settings-info"};
        case kVLSettingsTypeRemoteAccess:
            return {"Remote Access", "Access your device via the Internet.", "icon-settings-remote"};
        case kVLSettingsTypeDropbox:
        case kVLSettingsTypeCloudStorage:
            return {"Cloud Storage", "Manage your cloud storage.", "icon-settings-cloud"};
        case kVLSettingsTypePower:
            return {"Power Settings", "", "icon-settings-power"};
        case kVLSettingsTypeReportProblem:
            return {"Report a Problem", "Send a report to the Media App Development Team.", "icon-settings-trouble"};
        case kVLSettingsTypeHelp:
            return {"Help", "", "_icon_settings_help"};
        case kVLSettingsTypeAutoUpload:
            return {"Auto Upload", "Back up all content on your mobile device.", "icon-settings-auto-upload"};
        // Codes without an entry, such as 6 or 12, get empty strings rather than null, since the
        // callers build std::string from these pointers.
        default:
            return {"", "", ""};
    }
}

// Gives an empty string when there is no current device or it has no SSID, so the title can always
// be formatted.
std::string currentDeviceSSIDForSettings() {
    const std::optional<VLCurrentDevice> device = VLPelloranConnectionManager::sharedInstance()->currentDevice();
    return device && device->ssid ? *device->ssid : std::string();
}

}  // namespace

std::string titleForSettingsType(long type, bool localized) {
    const std::string title = textsForSettingsType(type).title;
    if (title.empty()) return title;
    // The format is translated before the SSID goes in, because the key contains the %@ itself.
    // With the SSID "Attic", type 1 unlocalised gives "Attic Settings".
    const std::string text = localized ? VLLocalizedString(title) : title;
    if (type == kVLSettingsTypeDevice || type == kVLSettingsTypeNAS)
        return pf::format(pf::FormatString(text), currentDeviceSSIDForSettings());
    return text;
}

std::string descriptionForSettingsType(long type) {
    const std::string description = textsForSettingsType(type).description;
    // An empty description, as for Help, is returned without a lookup.
    return description.empty() ? description : VLLocalizedString(description);
}

std::string imageNameForSettingsType(long type) {
    return textsForSettingsType(type).image;
}

std::shared_ptr<pf::Image> imageForSettingsType(long type) {
    return pf::Image::imageNamed(imageNameForSettingsType(type));
}
