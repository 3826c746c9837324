#pragma once

// The extensions' names: the texts, segue identifiers and notifications of
// their screens, the keys they share with the application and each other
// through the app group, the keys of their file operations, the device
// endpoints they call, and their error domains. The values are what stored
// settings, other processes and the devices see: they never change, name ≠
// value cases and all. Names the application's catalogue already holds
// (the Bonjour and reachability notifications, the preferred-device and
// user-name keys, the keychain services, the cloud notifications with their
// irregular values) come from there.

#include "app/foundation/VLConstants.h"

// Texts of the screens; each is also its key in the string tables.
inline constexpr char kVLShareExtensionStorageDeviceTitle[] = "Storage Device";
inline constexpr char kVLShareExtensionSaveLocationTitle[] = "Save Location";
/// The selected count, then the total.
inline constexpr char kVLShareExtensionSelectedFilesTitleFormat[] = "Files (%d of %d Selected)";
inline constexpr char kVLShareExtensionCustomDestinationTitle[] = "Choose a Different Folder";
inline constexpr char kVLShareExtensionSelectDeviceTitle[] = "Select Device";
inline constexpr char kVLShareExtensionRescanNetworkTitle[] = "Rescan network";
inline constexpr char kVLShareExtensionRememberedDevicesTitle[] = "Remembered devices";
inline constexpr char kVLShareExtensionOnlineDevicesTitle[] = "Online devices";
inline constexpr char kVLShareExtensionDeviceNotOnWifiNetworkFormat[] = "\"%@\" is not on your current Wi-Fi Network.";
inline constexpr char kVLShareExtensionDismissButtonTitle[] = "Dismiss";
inline constexpr char kVLShareExtensionCancelTitle[] = "Cancel";
inline constexpr char kVLShareExtensionCancelAllTitle[] = "Cancel All";
inline constexpr char kVLShareExtensionRetryFailedFormat[] = "Retry failed (%d)";
inline constexpr char kVLShareExtensionMobileDeviceSpaceFullTitle[] = "Mobile device is full";
inline constexpr char kVLShareExtensionFreeUpSomeSpaceTitle[] =
    "Please free up some space on your mobile device in order to continue upload for some files.";
inline constexpr char kVLShareExtensionNoInternetConnectionTitle[] = "No internet connection";
/// Not a format, whatever its name says.
inline constexpr char kVLShareExtensionYourDeviceIsNotConnectedFormat[] =
    "Your device is not connected to the internet. Go to Settings and turn on Wifi or your mobile data connection to "
    "have access to storage devices.";
inline constexpr char kVLShareExtensionChooseStorageDeviceTitle[] =
    "Choose a storage device from your network to save the selected files on it.";
inline constexpr char kVLShareExtensionCheckDeviceNetworkConnectionFormat[] =
    "Make sure the device you're trying to connect to is also on the %@ network.";
inline constexpr char kVLShareExtensionRescanButtonFormat[] = "Rescan %@";
inline constexpr char kVLShareExtensionUnexpectedErrorTitle[] = "An unexpected error has occurred. Please try again.";
// The folder screens (the application's import screen among them).
inline constexpr char kVLEFolderHierarchyUploadLocationTitle[] = "Import destination";
inline constexpr char kVLEFolderHierarchyFilesSectionTitle[] = "FILES AND FOLDERS";
inline constexpr char kVLEFolderHierarchyFetchProblemMessage[] = "Can't load the folder list from the storage device.";
inline constexpr char kVLEFolderHierarchyRetryButton[] = "Retry";
inline constexpr char kVLEFolderHierarchyNewFolderButtonTitle[] = "New Folder";
inline constexpr char kVLEFolderHierarchyParentFolderUpTitle[] = "Up";
inline constexpr char kVLEFolderHierarchyNoContentsMessage[] = "No contents available";
inline constexpr char kVLEFolderHierarchyImportButtonTitle[] = "Import";
inline constexpr char kVLENewFolderAlertCancelButton[] = "Cancel";
// Listing entries.
inline constexpr char kVLEFolderHierarchyParentFolderName[] = "Up";
inline constexpr char kVLEBaseTypeDescription[] = "OTHER";
inline constexpr char kVLEFolderTypeDescription[] = "FOLDER";

// Segue identifiers.
inline constexpr char kVLShareExtensionSegueIdentifierSelectDevice[] = "SelectDeviceSegueIdentifier";
inline constexpr char kVLShareExtensionSegueIdentifierChooseFolder[] = "ChooseFolderSegueIdentifier";
inline constexpr char kVLShareExtensionSegueIdentifierChooseFolderiPad[] = "ChooseFolderiPadSegueIdentifier";
inline constexpr char kVLShareExtensionSegueIdentifierBrowse[] = "BrowseSegueIdentifier";
inline constexpr char kVLShareExtensionSegueIdentifierUploadItems[] = "UploadItemsSegueIdentifier";
inline constexpr char kVLShareExtensionSegueIdentifierNoWifi[] = "NoWifiSegueIdentifier";
inline constexpr char kVLShareExtensionSegueIdentifierNoDevices[] = "NoDevicesSegueIdentifier";
inline constexpr char kVLShareExtensionSegueIdentifierGoToLoginFlow[] = "goToLoginFlowSegue";

// Notifications; each value is its own name.
inline constexpr char kVLShareExtensionDeviceManagerRootPartitionChangeNotification[] =
    "kVLShareExtensionDeviceManagerRootPartitionChangeNotification";
inline constexpr char kVLShareExtensionMultipartUploadInsufficientSpaceNotification[] =
    "kVLShareExtensionMultipartUploadInsufficientSpaceNotification";
inline constexpr char kVLExtensionNetworkReachabilityChangedNotification[] =
    "kVLExtensionNetworkReachabilityChangedNotification";
/// User-info key of the reachability notification: whether the internet is reachable.
inline constexpr char kVLExtensionInternetStatusKey[] = "internetStatus";
inline constexpr char kVLEVorrelDevicesFetchFinishedNotification[] = "kVLEVorrelDevicesFetchFinishedNotification";

// Error domains.
/// The application's identifier followed by ".share-extension"; also names the share extension's upload queue.
extern const char VLShareExtensionErrorDomain[];
inline constexpr char VLECreateFolderErrorDomain[] = "VLECreateFolderErrorDomain";

// The app group's settings that only the extensions keep.
inline constexpr char kVLETempFilesListKey[] = "kVLETempFilesListKey";
inline constexpr char kVLEZRVFilesListKey[] = "kVLEZRVFilesListKey";
/// The app-group list of device files whose upload has not yet succeeded:
/// the cleaning pass and an eviction leave them, the file provider retries them.
inline constexpr char kVLEPendingUploadsListKey[] = "VLEPendingUploadsList";
/// Beside it, each pending path's change count: an upload clears the entry
/// only when no change came after the one it sends.
inline constexpr char kVLEPendingUploadsChangesKey[] = "VLEPendingUploadsChanges";
inline constexpr char kVLEAvailableDevicesHistoryKey[] = "com.halvorn.pelloranExtensions.VLEAvailableDevicesHistoryKey";
// The fields of a device-history record.
inline constexpr char kVLEDeviceInfoDictionaryAddressKey[] =
    "com.halvorn.pelloranExtensions.VLEDeviceInfoDictionaryAddressKey";
inline constexpr char kVLEDeviceInfoDictionaryVorrelUserKey[] =
    "com.halvorn.pelloranExtensions.VLEDeviceInfoDictionaryVorrelUserKey";
inline constexpr char kVLEDeviceInfoDictionaryVorrelAddressKey[] =
    "com.halvorn.pelloranExtensions.VLEDeviceInfoDictionaryVorrelAddressKey";
inline constexpr char kVLEDeviceInfoDictionaryRemote[] = "com.halvorn.pelloranExtensions.VLEDeviceInfoDictionaryRemote";
/// Only in the file provider's in-memory operation info, never stored.
inline constexpr char kVLEDeviceInfoDictionaryVorrelPassword[] =
    "com.halvorn.pelloranExtensions.VLEDeviceInfoDictionaryVorrelPassword";

// What a persistent identifier tells (zrvContentInfoForPersistentIdentifier).
inline constexpr char kVLEContentInfoSuccessKey[] = "success";
inline constexpr char kVLEContentInfoDeviceKey[] = "deviceID";
inline constexpr char kVLEContentInfoFolderPathKey[] = "folderPath";

// The description of a file operation, and of the upload body to build.
inline constexpr char kVLEDeviceIDDictionaryKey[] = "kVLEDeviceIDDictionaryKey";
inline constexpr char kVLEZRVFolderPathDictionaryKey[] = "kVLEZRVFolderPathDictionaryKey";
/// "Url" in the name, "URL" in the value.
inline constexpr char kVLESourceFileUrlDictionaryKey[] = "kVLESourceFileURLDictionaryKey";
inline constexpr char kVLEZRVUploadFolderDictionaryKey[] = "kVLEZRVUploadFolderDictionaryKey";
inline constexpr char kVLEHeadersDictionaryKey[] = "kVLEHeadersDictionaryKey";
inline constexpr char kVLETempFolderDictionaryKey[] = "kVLETempFolderDictionaryKey";
/// The upload body's own file, whatever the key says.
inline constexpr char kVLEUploadFolderDictionaryKey[] = "kVLEUploadFolderDictionaryKey";
// One form field of an upload body.
inline constexpr char kVLEHeaderKey[] = "key";
inline constexpr char kVLEHeaderValue[] = "value";
// The form fields of an upload, in the order they are sent.
inline constexpr char kVLEUploadForceFlagField[] = "force_flag";
inline constexpr char kVLEUploadFileField[] = "file";
inline constexpr char kVLEUploadURLField[] = "url";
inline constexpr char kVLEUploadEnctypeField[] = "enctype";

// The device's media-server endpoints and the hosted service's paths.
inline constexpr char kVLEDirectoryListAPI[] = "directoryList.psp";
inline constexpr char kVLEFolderViewAllFilesAPI[] = "folderViewAllFiles.psp";
inline constexpr char kVLECreateFolderAPI[] = "createFolder.psp";
inline constexpr char kVLEServiceStatusAPI[] = "serviceStatus.psp";
inline constexpr char kVLEUploadAPI[] = "upload.psp?format=json";
inline constexpr char kVLEGetAPIVersionsAPI[] = "getAPIVersions.psp";
/// A pass-through device's downloads: the device path follows.
inline constexpr char kVLEPassThroughDownloadPrefix[] = "download.psp?url=";
inline constexpr char kVLEVorrelAgentsPath[] = "/vorrel/passthrough/agents";
/// Between the service's base URL and a device's encoded identifier.
inline constexpr char kVLEVorrelPassThroughPath[] = "vorrel/passthrough/";
/// "stat" of a successful media-server answer, compared case-sensitively.
inline constexpr char kVLEZRVOperationResponseOK[] = "ok";

// Analytics events.
inline constexpr char kVLEAnalyticsCategoryActivity[] = "Activity";
inline constexpr char kVLEAnalyticsDocumentProviderStarted[] = "Document Provider Started";
inline constexpr char kVLEAnalyticsImportModeLabel[] = "Import mode";
inline constexpr char kVLEAnalyticsOpenModeLabel[] = "Open mode";
inline constexpr char kVLEAnalyticsExportModeLabel[] = "Export mode";
inline constexpr char kVLEAnalyticsMoveModeLabel[] = "Move mode";
inline constexpr char kVLEAnalyticsShareExtensionStarted[] = "Share Extension Started";
inline constexpr char kVLEAnalyticsFileProviderFileChange[] = "File Provider handle file change";
