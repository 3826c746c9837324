#pragma once

// The groups of settings, as the small integer codes the settings menu,
// the settings screen, the screen router and the redirection handler share,
// and what each shows: its title, its one-line description and its icon.

#include <memory>
#include <string>

namespace pf {
class Image;
}

enum VLSettingsType : long {
    kVLSettingsTypeApplication = 0,
    kVLSettingsTypeDevice = 1,
    kVLSettingsTypeBrisolaNAS = 2,
    kVLSettingsTypeNAS = 3,
    kVLSettingsTypeAbout = 4,
    kVLSettingsTypeRemoteAccess = 5,
    kVLSettingsTypeDropbox = 7,
    kVLSettingsTypePower = 8,
    kVLSettingsTypeReportProblem = 9,
    kVLSettingsTypeHelp = 10,
    kVLSettingsTypeCloudStorage = 11,
    kVLSettingsTypeAutoUpload = 13,
};

inline constexpr char kVLSettingsTypeSettingsTitle[] = "Settings";
inline constexpr char kVLSettingsTypeGeneralSectionTitle[] = "General";
inline constexpr char kVLSettingsTypeOtherSectionTitle[] = "Other";

/// The title of a type's screen: localised, or the English text (the
/// analytics name). Types 1 and 3 name the current device.
std::string titleForSettingsType(long type, bool localized);
/// Always localised; empty for a type without one.
std::string descriptionForSettingsType(long type);
/// The bundle image of the type's icon; none for an unknown type.
std::shared_ptr<pf::Image> imageForSettingsType(long type);
/// The icon's image name ("" for an unknown type).
std::string imageNameForSettingsType(long type);
