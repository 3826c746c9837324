#pragma once

// The notification centre's enumerations and the keys of a notification's
// dictionary form. Enumerations travel as strings (their constants' names)
// in dictionaries and in the "Notifications" templates, and as 16-bit
// integers in the store.
//
// A few of these were named first by the file operations and the alert
// catalogue, which reach the centre through seams; they come from their
// headers, included here, and are marked where they belong.

#include "app/toolkit/VLAlertConstants.h"
#include "app/webservice/VLFileOperationConstants.h"

/// The kind of a notification; lower kinds come first.
enum VLNotificationType : long {
    VLNotificationTypeUnknown = 0,
    // kVLNotificationTypeAlert = 1 and kVLNotificationTypeWarning = 2 (VLAlertConstants.h).
    kVLNotificationTypeTask = 3,
    kVLNotificationTypeLesson = 4,
    kVLNotificationTypeActivity = 5,
    VLNotificationTypeCount = 6,
};

/// Which notification this is: the key of uniqueness, replacement, completion and templates.
enum VLNotificationIdentifierType : long {
    kVLNotificationIdentifierTypeUnknown = 0,
    kVLNotificationIdentifierTypeWelcome = 1,
    kVLNotificationIdentifierTypeStreamingService = 2,
    kVLNotificationIdentifierTypeAutoUpload = 3,
    kVLNotificationIdentifierTypeDRMContent = 4,
    kVLNotificationIdentifierTypeFerrowynCard = 5,
    kVLNotificationIdentifierTypeSharedFoldersCard = 6,
    kVLNotificationIdentifierTypeConnectToTheZRVDevice = 7,
    kVLNotificationIdentifierTypeOpenConnectToTheInternet = 8,
    kVLNotificationIdentifierTypePlayAVideo = 9,
    kVLNotificationIdentifierTypeOpenNotifications = 10,
    kVLNotificationIdentifierTypeRemoteAccessSetup = 11,
    kVLNotificationIdentifierTypeDropboxSetup = 12,
    kVLNotificationIdentifierTypeGoogleDriveSetup = 13,
    kVLNotificationIdentifierTypeEcoModeSetup = 14,
    kVLNotificationIdentifierTypeSecuritySetup = 15,
    kVLNotificationIdentifierTypeFeaturesTour = 16,
    kVLNotificationIdentifierTypeHelpAndResources = 17,
    kVLNotificationIdentifierTypeFerrowyn = 18,
    kVLNotificationIdentifierTypeLowBattery = 19,
    kVLNotificationIdentifierTypeDatabaseIndexing = 20,
    kVLNotificationIdentifierTypeLowMemory = 21,
    kVLNotificationIdentifierTypeMobileDeviceLowDiskSpace = 22,
    kVLNotificationIdentifierTypeMobileDeviceLowDiskSpaceForAutoUpload = 23,
    // kVLNotificationIdentifierTypeConnectivity = 24 and
    // kVLNotificationIdentifierTypeDatabaseNotMounted = 25 (VLAlertConstants.h).
    kVLNotificationIdentifierTypeFirmwareUpdate = 26,
    kVLNotificationIdentifierTypeRebootNeeded = 27,
    kVLNotificationIdentifierTypeSecureWirelessNetwork = 28,
    kVLNotificationIdentifierTypeSecureRouterConnection = 29,
    kVLNotificationIdentifierTypeSoftwareUpdate = 30,
    kVLNotificationIdentifierTypeApplicationRating = 31,
    // kVLNotificationIdentifierTypeDebugOnly = 32 (VLAlertConstants.h).
    kVLNotificationIdentifierTypeTourOfTheApp = 33,
    kVLNotificationIdentifierTypeBuildingMediaLibrary = 34,
    kVLNotificationIdentifierTypeEnjoyMedia = 35,
    kVLNotificationIdentifierTypeManagingContent = 36,
    kVLNotificationIdentifierTypeIncompleteActivity = 37,
    kVLNotificationIdentifierTypeCompleteActivity = 38,
    kVLNotificationIdentifierTypeAutouploaFailedForLargeFilesActivity = 39,
    kVLNotificationIdentifierTypeCount = 40,
};

/// What a tap on a notification does.
enum VLNotificationActionType : long {
    kVLNotificationActionTypeNone = 0,
    kVLNotificationActionTypeDismiss = 1,
    kVLNotificationActionTypeDetailDisplay = 2,
    kVLNotificationActionTypeLinkSettingsRemoteAccess = 3,
    kVLNotificationActionTypeLinkHelpRemoteAccess = 4,
    kVLNotificationActionTypeLinkSettingsDropbox = 5,
    kVLNotificationActionTypeLinkHelpDropbox = 6,
    kVLNotificationActionTypeLinkSettingsGoogleDrive = 7,
    kVLNotificationActionTypeLinkHelpGoogleDrive = 8,
    kVLNotificationActionTypeLinkSettingsCloudSetup = 9,
    kVLNotificationActionTypeLinkHelpCloudSetup = 10,
    kVLNotificationActionTypeLinkSettingsEcoMode = 11,
    kVLNotificationActionTypeLinkHelpEcoMode = 12,
    kVLNotificationActionTypeLinkSettingsSecurity = 13,
    kVLNotificationActionTypeLinkHelpSecurity = 14,
    kVLNotificationActionTypeLinkHelpSoftwareUpdate = 15,
    kVLNotificationActionTypeLinkAppStoreRating = 16,
    kVLNotificationActionTypeLinkHelpTourOfTheApp = 17,
    kVLNotificationActionTypeLinkHelpBuildingMediaLibrary = 18,
    kVLNotificationActionTypeLinkHelpEnjoyMedia = 19,
    kVLNotificationActionTypeAutoUpload = 20,
    kVLNotificationActionTypeLinkHelpManagingContent = 21,
    kVLNotificationActionTypeLinkPlayVideo = 22,
    kVLNotificationActionTypeLinkOpenNotifications = 23,
    kVLNotificationActionTypeLinkOpenConnectToTheInternet = 24,
    kVLNotificationActionTypeLinkOpenConnectToTheZRVDevice = 25,
    kVLNotificationActionTypeLinkStreamingService = 26,
    kVLNotificationActionTypeLinkOpenWelcome = 27,
    kVLNotificationActionTypeDRMContent = 28,
    kVLNotificationActionTypeFerrowynCard = 29,
    kVLNotificationActionTypeSharedFoldersCard = 30,
    kVLNotificationActionTypeFerrowynActionSheet = 31,
    kVLNotificationActionTypeDatabaseIndexingModalDisplay = 32,
    kVLNotificationActionTypeAutoUploadFailedForLargeItems = 33,
    kVLNotificationActionTypeSecureWirelessNetwork = 34,
    kVLNotificationActionTypeSecureRouterConnection = 35,
    // 36 runs a failed import again; it has no string form.
    kVLNotificationActionTypeCount = 37,
};

/// The action an import row's retry button sends (no string form).
inline constexpr long kVLNotificationActionRetryImport = 36;

/// How a notification's detail is shown.
enum VLDetailDisplayType : long {
    kVLDetailDisplayTypeNone = 0,
    kVLDetailDisplayTypeModal = 1,
    kVLDetailDisplayTypePush = 2,
    kVLDetailDisplayTypeCount = 3,
};

/// The state of a transfer or file operation.
enum VLActivityStatusType : long {
    kVLActivityStatusTypeUnknown = 0,
    kVLActivityStatusTypeWaiting = 1,
    kVLActivityStatusTypeInProgress = 2,
    kVLActivityStatusTypePaused = 3,
    kVLActivityStatusTypeCancelled = 4,
    kVLActivityStatusTypeFailed = 5,
    kVLActivityStatusTypeComplete = 6,
    kVLActivityStatusTypeCount = 7,
};

/// The kind of a transfer or file operation.
enum VLActivityType : long {
    kVLActivityTypeUnknown = 0,
    kVLActivityTypeUpload = 1,
    kVLActivityTypeAutoUpload = 2,
    kVLActivityTypeDownload = 3,
    kVLActivityTypeMove = 4,
    kVLActivityTypeCopy = 5,
    kVLActivityTypeDelete = 6,
    kVLActivityTypePin = 7,
    kVLActivityTypeRename = 8,
    // 9 has no string form; the running rows use it for every device file operation.
    kVLActivityTypeCreateFolder = 10,
    kVLActivityTypeImport = 11,
    kVLActivityTypeCount = 12,
};

/// The family of every device file operation, as the running rows are asked for it.
inline constexpr long kVLActivityTypeFileOperations = 9;

/// The kind of a flow's page; it has no string form.
enum VLNotificationDetailType : long {
    kVLNotificationDetailTypeDefault = 0,
    kVLNotificationDetailTypeOther = 1,
    kVLNotificationDetailTypeCount = 2,
};

// Entity names (the class names).
inline constexpr char kVLGenericNotificationIdentifier[] = "VLGenericNotification";
inline constexpr char kVLMessageNotificationIdentifier[] = "VLMessageNotification";
inline constexpr char kVLActivityNotificationIdentifier[] = "VLActivityNotification";
inline constexpr char kVLFlowNotificationIdentifier[] = "VLFlowNotification";
inline constexpr char kVLNotificationDetailIdentifier[] = "VLNotificationDetail";

/// Joins the entries of a list held in one string attribute.
inline constexpr char kVLNotificationStringDelimiter[] = "#$#";

// The dictionary form.
inline constexpr char kVLNotificationTypeKey[] = "notificationType";
inline constexpr char kVLNotificationIdentifierTypeKey[] = "notificationIdentifierType";
inline constexpr char kVLNotificationDetailDisplayTypeKey[] = "detailDisplayType";
inline constexpr char kVLNotificationActionTypeKey[] = "actionType";
inline constexpr char kVLNotificationDeviceIDKey[] = "deviceID";
// kVLNotificationCreationTimeKey "creationTime", kVLNotificationCompletionTimeKey
// "completionTime" (VLFileOperationConstants.h).
inline constexpr char kVLNotificationTitleKey[] = "title";
inline constexpr char kVLNotificationTitleParametersKey[] = "titleParameters";
inline constexpr char kVLNotificationSeenKey[] = "seen";
inline constexpr char kVLNotificationCompleteKey[] = "complete";
inline constexpr char kVLNotificationCompulsoryKey[] = "compulsory";
inline constexpr char kVLNotificationMessageKey[] = "message";
inline constexpr char kVLNotificationMessageParametersKey[] = "messageParameters";
// kVLNotificationActivityTypeKey "activityType" (VLFileOperationConstants.h).
inline constexpr char kVLNotificationActivityStatusKey[] = "activityStatus";
inline constexpr char kVLNotificationActivityProgressKey[] = "activityProgress";
// kVLNotificationActivityNrOfSourceItemsKey "nrOfSourceItems" (VLFileOperationConstants.h).
inline constexpr char kVLNotificationActivityNrOfCompleteItemsKey[] = "nrOfCompleteItems";
inline constexpr char kVLNotificationActivitySourceFolderKey[] = "sourceFolder";
inline constexpr char kVLNotificationActivityTargetFolderKey[] = "targetFolder";
inline constexpr char kVLNotificationActivityTargetFilesKey[] = "targetFiles";
inline constexpr char kVLNotificationActivitySourceFilesKey[] = "sourceFiles";
inline constexpr char kVLNotificationFlowDetailsKey[] = "details";
inline constexpr char kVLNotificationDetailTitleKey[] = "title";
inline constexpr char kVLNotificationDetailTypeKey[] = "detailType";
inline constexpr char kVLNotificationDetailXibKey[] = "detailXib";
/// The page's place in its template's "details" array.
inline constexpr char kVLNotificationDetailOrderKey[] = "order";
/// A template's class to create (not an attribute).
inline constexpr char kVLNotificationClassKey[] = "class";
/// A batch's identifier on the device, in its dictionary form.
inline constexpr char kVLNotificationProgressIDKey[] = "progressID";

// Activity texts (localisation keys).
inline constexpr char kVLActivityNotificationUploadComplete[] = "Upload complete";
inline constexpr char kVLActivityNotificationUploadInProgress[] = "Upload in progress";
inline constexpr char kVLActivityNotificationUploadQueued[] = "Upload queued";
inline constexpr char kVLActivityNotificationUploadCancelled[] = "Upload cancelled";
inline constexpr char kVLActivityNotificationUploadFailed[] = "Upload failed";
inline constexpr char kVLActivityNotificationAutoUploadInProgress[] = "Auto Upload in Progress";
inline constexpr char kVLActivityNotificationDownloadComplete[] = "Download complete";
inline constexpr char kVLActivityNotificationDownloadInProgress[] = "Download in progress";
inline constexpr char kVLActivityNotificationDownloadQueued[] = "Download queued";
inline constexpr char kVLActivityNotificationDownloadCanceled[] = "Download canceled";
inline constexpr char kVLActivityNotificationDownloadFailed[] = "Download failed";
inline constexpr char kVLActivityNotificationMoveComplete[] = "Move complete";
inline constexpr char kVLActivityNotificationMoveInProgress[] = "Move in progress";
inline constexpr char kVLActivityNotificationMoveQueued[] = "Move queued";
inline constexpr char kVLActivityNotificationMoveCancelled[] = "Move cancelled";
inline constexpr char kVLActivityNotificationMoveFailed[] = "Move failed";
inline constexpr char kVLActivityNotificationCopyComplete[] = "Copy complete";
inline constexpr char kVLActivityNotificationCopyInProgress[] = "Copy in progress";
inline constexpr char kVLActivityNotificationCopyQueued[] = "Copy queued";
inline constexpr char kVLActivityNotificationCopyCancelled[] = "Copy cancelled";
inline constexpr char kVLActivityNotificationCopyFailed[] = "Copy failed";
inline constexpr char kVLActivityNotificationDeleteComplete[] = "Delete complete";
inline constexpr char kVLActivityNotificationDeleteInProgress[] = "Delete in progress";
inline constexpr char kVLActivityNotificationDeleteQueued[] = "Delete queued";
inline constexpr char kVLActivityNotificationDeleteCancelled[] = "Delete cancelled";
// kVLActivityNotificationDeleteFailed "Delete failed" (VLAlertConstants.h).
inline constexpr char kVLActivityNotificationRenameComplete[] = "Rename complete";
inline constexpr char kVLActivityNotificationRenameQueued[] = "Rename queued";
inline constexpr char kVLActivityNotificationRenameCancelled[] = "Rename cancelled";
inline constexpr char kVLActivityNotificationRenameFailed[] = "Rename failed";
inline constexpr char kVLActivityNotificationFolderCreated[] = "%@ folder created";
/// The folder name the create-folder title falls back to.
inline constexpr char kVLActivityNotificationNewFolderName[] = "New";
inline constexpr char kVLActivityNotificationCreateFolderCancelled[] = "Create folder cancelled";
inline constexpr char kVLActivityNotificationCreateFolderFailed[] = "Create folder failed";
inline constexpr char kVLActivityNotificationImportComplete[] = "Import complete";
inline constexpr char kVLActivityNotificationImportCancelled[] = "Import cancelled";
inline constexpr char kVLActivityNotificationFileMoved[] = "%d of %d file moved";
inline constexpr char kVLActivityNotificationFilesMoved[] = "%d of %d files moved";
inline constexpr char kVLActivityNotificationFileCopied[] = "%d of %d file copied";
inline constexpr char kVLActivityNotificationFilesCopied[] = "%d of %d files copied";
inline constexpr char kVLActivityNotificationFileDeleted[] = "%d of %d file deleted";
inline constexpr char kVLActivityNotificationFilesDeleted[] = "%d of %d files deleted";
inline constexpr char kVLActivityNotificationRenamed[] = "'%@' to '%@'";
inline constexpr char kVLActivityNotificationOneFolderCreated[] = "1 folder created";

static_assert(kVLNotificationTypeAlert == 1 && kVLNotificationTypeWarning == 2);
static_assert(kVLNotificationIdentifierTypeConnectivity == 24 &&
              kVLNotificationIdentifierTypeDatabaseNotMounted == 25 && kVLNotificationIdentifierTypeDebugOnly == 32);
