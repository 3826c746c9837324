/*
 * Adds the three entities of the moments cache to the model and ties them into a tree: a root has
 * many days, a day has many items. Both ties are declared from either end, each end naming the
 * other as its inverse, so a change to one end has to be matched at the other. All four ends use
 * Nullify, so deleting an object only empties the links to it and leaves its neighbours in the
 * store.
 */
#include "app/core/VLMomentsModel.h"

#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLMomentsDateSummary.h"
#include "app/core/VLMomentsRoot.h"
#include "platform/store/ManagedObjectModel.h"

// Relationships, inverses and the parent entity are given by name, which is why the root can point
// to the day entity before that entity is added below.
void VLAddMomentsModelEntities(pf::ManagedObjectModel& model) {
    using pf::AttributeType;
    auto& root = model.addEntity(kVLMomentsRootEntity);
    root.setManagedObjectClass<VLMomentsRoot>(kVLMomentsRootEntity);
    // insertMomentsRootFromDictionary makes a new root without looking for one with the same key,
    // so keeping one root per key is up to its caller.
    root.addAttribute(kVLMomentsRootUniqueZRVDeviceIdentifier, AttributeType::String).setIndexed(true);
    root.addAttribute(kVLMomentsRootDatesCount, AttributeType::Integer64);
    root.addAttribute(kVLMomentsRootDatesCheckValue, AttributeType::Integer64);
    root.addAttribute(kVLMomentsRootDatesHashValue, AttributeType::String);
    root.addAttribute(kVLMomentsRootDatesChanged, AttributeType::Boolean);
    root.addAttribute(kVLMomentsRootMaxItemsInSection, AttributeType::Integer64);
    // Days are let go, never deleted, by the cache.
    root.addToManyRelationship(kVLMomentsRootMomentDates, kVLMomentsDateSummaryEntity)
        .setInverse(kVLMomentsDateSummaryMomentsRoot)
        .setDeleteRule(pf::DeleteRule::Nullify);

    auto& day = model.addEntity(kVLMomentsDateSummaryEntity);
    day.setManagedObjectClass<VLMomentsDateSummary>(kVLMomentsDateSummaryEntity);
    day.addAttribute(kVLMomentsDateSummaryDateString, AttributeType::String).setIndexed(true);
    day.addAttribute(kVLMomentsDateSummaryItemsCount, AttributeType::Integer64);
    day.addAttribute(kVLMomentsDateSummaryDateCheckValue, AttributeType::Integer64);
    day.addAttribute(kVLMomentsDateSummaryTopItemsHashvalue, AttributeType::String);
    day.addAttribute(kVLMomentsDateSummaryDateChanged, AttributeType::Boolean);
    day.addAttribute(kVLMomentsDateSummaryDate, AttributeType::Date);
    day.addAttribute(kVLMomentsDateSummaryDateHashValue, AttributeType::String);
    // To-one, so a day has one root at most; VLMomentsRoot works from the other end, adding to and
    // removing from momentDates.
    day.addToOneRelationship(kVLMomentsDateSummaryMomentsRoot, kVLMomentsRootEntity)
        .setInverse(kVLMomentsRootMomentDates)
        .setDeleteRule(pf::DeleteRule::Nullify);
    day.addToManyRelationship(kVLMomentsDateSummaryDateItems, kVLMomentsDateItemEntity)
        .setInverse(kVLMomentsDateItemDateParent)
        .setDeleteRule(pf::DeleteRule::Nullify);

    auto& item = model.addEntity(kVLMomentsDateItemEntity);
    item.setManagedObjectClass<VLMomentsDateItem>(kVLMomentsDateItemEntity);
    item.setParentEntity(kVLBaseItemEntity);
    item.addAttribute(kVLMomentsDateItemUidString, AttributeType::String).setIndexed(true);
    item.addAttribute(kVLMomentsDateItemDateString, AttributeType::String);
    item.addAttribute(kVLMomentsDateItemDurationAttribute, AttributeType::Double);
    item.addAttribute(kVLMomentsDateItemNameAttribute, AttributeType::String);
    item.addAttribute(kVLMomentsDateItemOrientationAttribute, AttributeType::String);
    item.addAttribute(kVLMomentsDateItemTypeAttribute, AttributeType::String);
    item.addAttribute(kVLMomentsDateItemTypeIdAttribute, AttributeType::Integer64);
    // The only attribute here with a default; the others hold no value until set, so their readers
    // have to cope with null.
    item.addAttribute(kVLMomentsDateItemDeleting, AttributeType::Boolean).setDefaultValue(pf::Value(false));
    item.addAttribute(kVLMomentsDateItemDateAttribute, AttributeType::Date);
    item.addToOneRelationship(kVLMomentsDateItemDateParent, kVLMomentsDateSummaryEntity)
        .setInverse(kVLMomentsDateSummaryDateItems)
        .setDeleteRule(pf::DeleteRule::Nullify);
}
