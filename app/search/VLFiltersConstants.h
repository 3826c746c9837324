#pragma once

// Names the filters module shares with the rest of the app and with stored
// data: the user-defaults key of each filter type's selection, the archive
// keys of its categories and values (spellings as stored, typos included)
// and the storyboard's identifiers. Its notification
// (kVLFiltersViewControllerClearAllNotification) is among the app's constants.

#include "app/foundation/VLConstants.h"
#include "app/webservice/VLWebServiceConstants.h"

// Filter types beyond those of the device's list requests (1 to 4).
inline constexpr long kVLFilterTypeNone = 0;
inline constexpr long kVLFilterTypeMoments = 5;

/// Filled with this and the filter type: "%@ - %@".
inline constexpr char kVLFiltersUserDefaultsKeyPrefix[] = "com.halvorn.pelloran.VLFiletrsProxy.UserDefaultsFilterskey";

inline constexpr char kVLCategoryNameKey[] = "com.halvorn.pelloran.VLFiltersCategory.kVLCategoryNameKey";
inline constexpr char kVLCategoryIDKey[] = "com.halvorn.pelloran.VLFiltersCategory.kVLCategoryIDKey";
inline constexpr char kVLCategoryItemsKey[] = "com.halvorn.pelloran.VLFiltersCategory.kVLCategoryItemsKey";
inline constexpr char kVLCategoryIsIntervalPickerKey[] =
    "com.halvorn.pelloran.VLFiltersCategory.kVLCategoryIsItntervalPickerKey";
inline constexpr char kVLCategoryItemNameKey[] = "com.halvorn.pelloran.VLFiltersCategory.kVLCategoryItemNameKey";
inline constexpr char kVLCategoryItemSelectedStatusKey[] =
    "com.halvorn.pelloran.VLFiltersCategory.kVLCategoryItemSelectedStatusKey";

inline constexpr char kVLFiltersStoryboardName[] = "VLFilters";
inline constexpr char kVLFiltersRootSceneIdentifier[] = "FiltersRootViewController";
inline constexpr char kVLFiltersHintBarSceneIdentifier[] = "VLFiltersHintBar";
inline constexpr char kVLFilterContentSceneIdentifier[] = "VLFilterContentViewController";
inline constexpr char kVLFilterDateIntervalSceneIdentifier[] = "VLFilterDateIntervalViewController";
inline constexpr char kVLFilterDatePickerSceneIdentifier[] = "VLFilterCustomDatePickerController";

inline constexpr char kVLFilterListSegue[] = "FilterListSegue";
inline constexpr char kVLFilterDateIntervalSegue[] = "FilterDateIntervalSegue";
inline constexpr char kVLFiltersUnwindToMainSegue[] = "unwindToMain";
inline constexpr char kVLFiltersUnwindAction[] = "unwindToCategoriesViewController:";
inline constexpr char kVLDatePickerStartSegue[] = "segueDatePickerStart";
inline constexpr char kVLDatePickerEndSegue[] = "segueDatePickerEnd";

inline constexpr char kVLFilterCellIdentifier[] = "VLFilterCell";
inline constexpr char kVLFilterContentCellIdentifier[] = "VLFilterContentCell";

/// Values asked per page of a category's values, and how many rows before
/// the end of what is loaded the next page is asked for.
inline constexpr long kVLFilterValuesPageSize = 180;
inline constexpr long kVLFilterValuesPrefetchDistance = 60;

/// The analytics events of the module.
inline constexpr char kVLFiltersAnalyticsCategory[] = "Activity";
inline constexpr char kVLFiltersAnalyticsLabel[] = "MetadataFilters";
