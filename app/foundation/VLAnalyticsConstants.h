#pragma once

// The words analytics events are built from: event categories, actions,
// labels, label formats and screen names, so that every sender reports the
// same texts.

#include <string>

/// Tracking identifier of the analytics property; a deployment setting, set
/// once at launch and empty until then.
std::string kGoogleAnalyticsDeveloperDataTrackingId();
void setGoogleAnalyticsDeveloperDataTrackingId(std::string trackingId);

// Event categories, actions and the launch event text.
inline constexpr char kGoogleAnalyticsActivityString[] = "Activity";
inline constexpr char kGoogleAnalyticsUXEventString[] = "UX";
inline constexpr char kGoogleAnalyticsAppStartActionString[] = "AppStart";
inline constexpr char kStart[] = "start";
inline constexpr char kGoogleAnalyticsBatteryEventString[] = "Battery Event";
inline constexpr char kGoogleAnalyticsBatteryActionString[] = "Battery Charge Value";
inline constexpr char kGoogleAnalyticsAPIRequestEventString[] = "API Request";
inline constexpr char kGoogleAnalyticsAPIFailureActionString[] = "Failure";
inline constexpr char kGoogleAnalyticsVideoCategoryString[] = "Video";
inline constexpr char kGoogleAnalyticsVideoPlayerActionString[] = "Video Player";

// Line formats of a screen's analytics description.
inline constexpr char kDeviceNameFormat[] = "Device Name: %@";
inline constexpr char kFirmwareVersionFormat[] = "FW Version: %@";
inline constexpr char kSelectedLanguageFormat[] = "Application Selected Language %@";

// Actions of connection and sign-in events.
inline constexpr char kConnectToZRVAction[] = "Connect to the ZRV device";
inline constexpr char kConnectToRemoteZRVAction[] = "Connect to remote ZRV device";
inline constexpr char kLoginToRemoteAccessAction[] = "Login to remote access";
inline constexpr char kConnectToInternetAction[] = "Connect to the Internet";

// Values reported when a figure is missing.
inline constexpr char kNotConnectedString[] = "NC";
inline constexpr char kNotAvailableString[] = "NA";

// Screen names; kPopoverScreen is a format.
inline constexpr char kTalmetDownloadPopover[] = "Talmet Download Popover";
inline constexpr char kFileOperationsCancelPopover[] = "File Operation Cancel Popover";
inline constexpr char kSelectScreen[] = "Select Screen";
inline constexpr char kPopoverScreen[] = "Popover %@";

// Operation labels.
inline constexpr char kCurrentOperationTypeVideoStream[] = "Operation Type Video Stream";
inline constexpr char kCurrentOperationTypeNone[] = "Operation Type None";
inline constexpr char kCurrentOperationTypeDownloadLAN[] = "Operation Type: Download LAN";
inline constexpr char kCurrentOperationTypeDownloadWAN[] = "Operation Type: Download WAN";
inline constexpr char kCurrentOperationTypeUpload[] = "Operation Type: Upload";
inline constexpr char kCurrentOperationTypeFileOperationCreateNewFolder[] = "File Operation Type: Create New Folder";
inline constexpr char kCurrentOperationTypeAssistedFirmwareUploadComplete[] =
    "Operation Type: Assisted firmware binary uploaded to ZRV";
inline constexpr char kCurrentOperationTypeDiscoveryStoredItemAdded[] =
    "Operation Type: Add stored network item to the discovered devices list";
inline constexpr char kCurrentOperationTypeUnprotectedWiFiPasswordSet[] =
    "Operation Type: Unprotected Wi-Fi Password Set";
inline constexpr char kCurrentOperationTypeRateAppPositive[] = "Operation Type: Rate App 4 stars or above";
inline constexpr char kCurrentOperationTypeRateAppNegative[] = "Operation Type: Rate App below 4 stars";

// Label of a finished transfer: size text and duration in seconds.
inline constexpr char kFileSizeAndDurationString[] = "File size: %@, Operation Duration: %.02f";

// Remote-access and import labels.
inline constexpr char kVLAnalyticsRemoteAccessTypeBrisola[] = "BrisolaRA";
inline constexpr char kVLAnalyticsRemoteAccessTypeTalmet[] = "Vorrel";
inline constexpr char kVLAnalyticsRemoteAccessLoginSuccessful[] = "loginOK";
inline constexpr char kVLAnalyticsRemoteAccessLoginFailed[] = "loginFAIL";
inline constexpr char kVLAnalyticsRemoteAccessConnect[] = "Connect";
inline constexpr char kVLAnalyticsRemoteAccessDisconnect[] = "Disconnect";
inline constexpr char kVLAnalyticsDocumentPickerImportStarted[] = "Document Picker import started";

// Settings key of the last reported battery level.
inline constexpr char kVLUserDefaultsLastBaterryLevel[] = "com.halvorn.pelloran.kVLUserDefaultsLastBaterryLevel";
