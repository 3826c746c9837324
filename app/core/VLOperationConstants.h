#pragma once

// Keys of the dictionaries that file-operation batches and their stored
// records write of themselves (activity notifications, logs), the item keys a
// batch reads from items given as dictionaries, and the record entity names.

inline constexpr char kVLFileOperationEntity[] = "VLFileOperation";
inline constexpr char kVLItemInProgressEntity[] = "VLItemInProgress";

inline constexpr char kVLOperationProgressID[] = "progressID";
inline constexpr char kVLOperationType[] = "operationType";
inline constexpr char kVLOperationDeviceUID[] = "deviceUID";
inline constexpr char kVLOperationDestinationFolderURL[] = "destinationFolderURL";
inline constexpr char kVLOperationSourceFolderURL[] = "sourceFolderURL";
inline constexpr char kVLOperationItemsInProgress[] = "itemsInProgress";
inline constexpr char kVLOperationNumberOfItemsInProgress[] = "itemsInProgressCount";
inline constexpr char kVLOperationRepresentedItem[] = "representedItem";
inline constexpr char kVLOperationUniqueItemIdentifier[] = "uniqueItemIdentifier";
inline constexpr char kVLOperationItemFileOperation[] = "fileOperation";
inline constexpr char kVLOperationIsInProgress[] = "isInProgress";
inline constexpr char kVLOperationIsFolderType[] = "isFolderType";
inline constexpr char kVLOperationCompletedOperations[] = "completedOperations";
inline constexpr char kVLOperationFailedOperations[] = "failedOperations";
inline constexpr char kVLOperationTotalOperations[] = "totalOperations";
inline constexpr char kVLOperationItems[] = "items";
inline constexpr char kVLOperationFailedItems[] = "failedItems";
inline constexpr char kVLFileOrFolderToBeRenamed[] = "fileOrFolderToBeRenamed";
inline constexpr char kVLFinalNameOfFileOrFolder[] = "finalNameOfFileOrFolder";

// Keys of items given as dictionaries.
inline constexpr char kVLFileOperationsItemURLKey[] = "url";
inline constexpr char kVLFileOperationsItemTitleKey[] = "title";
inline constexpr char kVLFileOperationsItemFriendlyNameKey[] = "friendlyName";
