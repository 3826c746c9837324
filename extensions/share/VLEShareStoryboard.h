#pragma once

// The share extension's storyboard: the navigation stack with the share
// screen at its root, the device choice, the upload screen, the folder
// browser in a navigation container of its own, the no-Wi-Fi and
// no-devices screens, the remote-access screens and the segues between them.

#include <memory>

#include "platform/ui/Storyboard.h"

inline constexpr char kVLEShareStoryboardName[] = "VLEShareExtension";
inline constexpr char kVLEShareNavigationSceneIdentifier[] = "VLEShareNavigationController";
inline constexpr char kVLEShareSceneIdentifier[] = "VLEShareViewController";
inline constexpr char kVLEShExtDeviceSceneIdentifier[] = "VLEShExtDeviceViewController";
inline constexpr char kVLEUploadSceneIdentifier[] = "VLEUploadViewController";
inline constexpr char kVLEFolderBrowserSceneIdentifier[] = "VLEFolderBrowserNavigationController";
inline constexpr char kVLEShareNoWifiSceneIdentifier[] = "VLENoWifiViewController";
inline constexpr char kVLEShareNoDevicesSceneIdentifier[] = "VLENoDevicesViewController";

/// The share extension's storyboard (registered again on each call: tests empty the registry).
std::shared_ptr<pf::Storyboard> VLEShareStoryboard();
