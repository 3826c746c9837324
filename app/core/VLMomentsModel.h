#pragma once

// The moments cache's entities in the application's object model: one root
// per cache key (a device serial, or the serial and a filters argument), its
// days, and the days' photos and videos (a kind of VLBaseItem). Declared
// here, with the other entities, so that every program opens the same store.

namespace pf {
class ManagedObjectModel;
}

inline constexpr char kVLMomentsRootEntity[] = "VLMomentsRoot";
inline constexpr char kVLMomentsDateSummaryEntity[] = "VLMomentsDateSummary";
inline constexpr char kVLMomentsDateItemEntity[] = "VLMomentsDateItem";

// VLMomentsRoot
inline constexpr char kVLMomentsRootUniqueZRVDeviceIdentifier[] = "uniqueZRVDeviceIdentifier";
inline constexpr char kVLMomentsRootDatesCount[] = "datesCount";
inline constexpr char kVLMomentsRootDatesCheckValue[] = "datesCheckValue";
inline constexpr char kVLMomentsRootDatesHashValue[] = "datesHashValue";
inline constexpr char kVLMomentsRootDatesChanged[] = "datesChanged";
inline constexpr char kVLMomentsRootMaxItemsInSection[] = "maxItemsInSection";
inline constexpr char kVLMomentsRootMomentDates[] = "momentDates";

// VLMomentsDateSummary
inline constexpr char kVLMomentsDateSummaryDateString[] = "dateString";
inline constexpr char kVLMomentsDateSummaryItemsCount[] = "itemsCount";
inline constexpr char kVLMomentsDateSummaryDateCheckValue[] = "dateCheckValue";
inline constexpr char kVLMomentsDateSummaryTopItemsHashvalue[] = "topItemsHashvalue";
inline constexpr char kVLMomentsDateSummaryDateChanged[] = "dateChanged";
inline constexpr char kVLMomentsDateSummaryDate[] = "date";
inline constexpr char kVLMomentsDateSummaryDateHashValue[] = "dateHashValue";
inline constexpr char kVLMomentsDateSummaryMomentsRoot[] = "momentsRoot";
inline constexpr char kVLMomentsDateSummaryDateItems[] = "dateItems";

// VLMomentsDateItem (besides the base item's)
inline constexpr char kVLMomentsDateItemUidString[] = "uidString";
inline constexpr char kVLMomentsDateItemDateString[] = "dateString";
inline constexpr char kVLMomentsDateItemDurationAttribute[] = "duration";
inline constexpr char kVLMomentsDateItemNameAttribute[] = "name";
inline constexpr char kVLMomentsDateItemOrientationAttribute[] = "orientation";
inline constexpr char kVLMomentsDateItemTypeAttribute[] = "type";
inline constexpr char kVLMomentsDateItemTypeIdAttribute[] = "typeId";
inline constexpr char kVLMomentsDateItemDeleting[] = "deleting";
inline constexpr char kVLMomentsDateItemDateAttribute[] = "date";
inline constexpr char kVLMomentsDateItemDateParent[] = "dateParent";

// The device's JSON keys of a day (those of an item are in VLBaseItemConstants.h).
inline constexpr char kVLMomentsJSONDate[] = "date";
inline constexpr char kVLMomentsJSONItemsCount[] = "itemsCount";
inline constexpr char kVLMomentsJSONDetailsCheckValue[] = "momentDetailsCheckValue";
inline constexpr char kVLMomentsJSONTopItemsCheckValue[] = "momentsTopItemsCheckValue";
inline constexpr char kVLMomentsJSONMomentItems[] = "momentItems";
inline constexpr char kVLMomentsJSONDatesCheckValue[] = "momentsDatesCheckValue";
inline constexpr char kVLMomentsJSONAllCheckValue[] = "momentsAllCheckValue";
inline constexpr char kVLMomentsJSONDateCount[] = "dateCount";
inline constexpr char kVLMomentsJSONDateSummary[] = "dateSummary";
inline constexpr char kVLMomentsJSONItems[] = "items";
inline constexpr char kVLMomentsJSONCount[] = "count";

/// Declares the three entities into a model that is not finished yet (the
/// item kind after VLBaseItem).
void VLAddMomentsModelEntities(pf::ManagedObjectModel& model);
