#pragma once

// User-info keys of the file-operation, rename, create-folder and playlist
// requests, and the parameter names of those endpoints. Observers and stored
// activities read these, so they never change.

inline constexpr char kVLDictionaryRepresentingVLBaseItemKey[] = "itemDictionary";
inline constexpr char kVLNotificationCreationTimeKey[] = "creationTime";
inline constexpr char kVLNotificationCompletionTimeKey[] = "completionTime";
inline constexpr char kVLNotificationActivityTypeKey[] = "activityType";
inline constexpr char kVLNotificationActivityNrOfSourceItemsKey[] = "nrOfSourceItems";
inline constexpr char kVLActivityNotificationCreateFolderFailedKey[] = "failedFolders";
inline constexpr char kVLWSOldName[] = "oldName";
inline constexpr char kVLWSNewName[] = "newName";
inline constexpr char kVLWSFailed[] = "failed";
inline constexpr char kVLWSOwnerId[] = "ownerId";
inline constexpr char kVLWSVersionNo[] = "versionNo";
inline constexpr char kVLWSShare[] = "share";
inline constexpr char kVLWSForce[] = "force";
inline constexpr char kVLWSForceFlag[] = "force_flag";
inline constexpr char kVLWSAccept[] = "Accept";
inline constexpr char kVLWSIsCustom[] = "isCustom";
inline constexpr char kVLWSSongExtensionM3U[] = ".m3u";
inline constexpr char kVLWSPhotoPlaylistExtension[] = ".ppls";

// Status replies of running operations.
inline constexpr char kVLWSOperationStatus[] = "operationStatus";
inline constexpr char kVLWSProgress[] = "progress";
inline constexpr char kVLWSCompleted[] = "completed";
inline constexpr char kVLWSTotalItems[] = "totalItems";
inline constexpr char kVLWSTotal[] = "total";
inline constexpr char kVLWSFailedItems[] = "failedItems";

/// The refusal code of a status poll for an operation the device already finished.
inline constexpr long long kVLOperationAlreadyFinishedCode = 910;
