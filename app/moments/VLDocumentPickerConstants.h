#pragma once

// The "Open File" import's names: its storyboard, scenes, segue and cells,
// its analytics event, and its timings. Its texts are the extensions' core's
// (VLEConstants.h).

inline constexpr char kVLMainInterfaceStoryboardName[] = "MainInterface";
inline constexpr char kVLDocumentPickerNavigationControllerIdentifier[] = "DocumentPickerNavigationController";
inline constexpr char kVLDocumentPickerUploaderSceneIdentifier[] = "VLDocumentPickerUploaderViewController";
inline constexpr char kVLDevicesListSceneIdentifier[] = "VLDevicesListViewController";
inline constexpr char kVLPushDevicesControllerSegue[] = "VLPushDevicesControllerSegue";
inline constexpr char kVLNewFolderAlertControllerOrientationNibName[] = "VLNewFolderAlertControllerOrientation";

// Cells of the import screen and of its device list.
inline constexpr char kVLImportBasicCellIdentifier[] = "BasicCellIdentifier";
inline constexpr char kVLImportParentFolderCellIdentifier[] = "ParentFolderCellIdentifier";
inline constexpr char kVLImportContentBrowsingCellIdentifier[] = "ContentBrowsingCellIdentifier";
inline constexpr char kVLImportOnlineDeviceCellIdentifier[] = "OnlineDeviceCellIdentifier";
inline constexpr char kVLImportRescanCellIdentifier[] = "RescanCellIdentifier";
inline constexpr char kVLImportRememberedDeviceCellIdentifier[] = "RememberedDeviceCellIdentifier";
/// The mark of the device the import works with.
inline constexpr char kVLImportCurrentDeviceCheckImage[] = "_checkbox_checkOnly";

inline constexpr char kVLImportBackButtonTitle[] = "Back";
inline constexpr char kVLImportAnalyticsAction[] = "Document Picker import started";
inline constexpr char kVLImportAnalyticsLabel[] = "Document Picker";

/// The device refused a new folder because one of its name exists.
inline constexpr long kVLCreateFolderDuplicateFolderError = 2;
/// A new folder shows in the device's listing only a while after it was made.
inline constexpr double kVLImportRelistAfterNewFolderDelay = 5;
/// The browse screen's toast follows the hand-over by this much.
inline constexpr double kVLImportChosenFolderNoticeDelay = 1;
/// The device list's rescan starts the discovery again after this much.
inline constexpr double kVLImportRescanDelay = 1;
