#pragma once

// The document picker's storyboard: the navigation stack with the folder
// screen at its root, the device choice, the two stand-in screens, the
// remote-access screens, and the segues and ways back between them.

#include <memory>

#include "platform/ui/Storyboard.h"

inline constexpr char kVLEPickerStoryboardName[] = "VLEDocumentPicker";
inline constexpr char kVLENavigationControllerIdentifier[] = "VLEBaseNavigationController";
inline constexpr char kVLEFolderContentSceneIdentifier[] = "VLEFolderContentViewController";
inline constexpr char kVLEDeviceSceneIdentifier[] = "VLEDeviceViewController";
inline constexpr char kVLENoWirelessSceneIdentifier[] = "VLENoWirelessViewController";
inline constexpr char kVLENoZRVSceneIdentifier[] = "VLENoZRVViewController";
inline constexpr char kVLENoWifiSegueIdentifier[] = "VLENoWifiSegueIdentifier";
inline constexpr char kVLEPresentFolderHierarchySegue[] = "VLEPresentFolderHierarchySegue";

/// Adds the device choice, the stand-in screens, the remote-access scenes and their segues.
void addPickerDeviceScenes(pf::Storyboard::Definition& definition);
/// The picker's storyboard (registered again on each call: tests empty the registry).
std::shared_ptr<pf::Storyboard> VLEPickerStoryboard();
