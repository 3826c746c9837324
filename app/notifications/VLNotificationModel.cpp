/*
 * Builds the store schema for notifications: a base entity with the shared fields, three
 * sub-entities that add their own fields to it, and a separate entity for the pages of a flow.
 * Entities and relationships refer to one another by identifier string, so both ends of a
 * reference have to use the same constants. Each reference returned by addEntity is finished with
 * before the next entity is added, so nothing here depends on it staying valid across later
 * additions.
 */
#include "app/notifications/VLNotificationModel.h"

#include "app/notifications/VLActivityNotification.h"
#include "app/notifications/VLFlowNotification.h"
#include "app/notifications/VLMessageNotification.h"
#include "app/notifications/VLNotificationDetail.h"
#include "platform/store/ManagedObjectModel.h"

void VLAddNotificationModelEntities(pf::ManagedObjectModel& model) {
    using pf::AttributeType;
    auto& generic = model.addEntity(kVLGenericNotificationIdentifier);
    generic.setManagedObjectClass<VLGenericNotification>(kVLGenericNotificationIdentifier);
    // Whether any finished activity is stored is asked on every badge update.
    generic.addAttribute("notificationType", AttributeType::Integer16).setDefaultValue(0).setIndexed(true);
    // Every replacement, completion and removal finds its notifications by identifier type.
    generic.addAttribute("notificationIdentifierType", AttributeType::Integer16).setDefaultValue(0).setIndexed(true);
    generic.addAttribute("detailDisplayType", AttributeType::Integer16).setDefaultValue(0);
    generic.addAttribute("actionType", AttributeType::Integer16).setDefaultValue(0);
    generic.addAttribute("deviceID", AttributeType::String).setDefaultValue(std::string());
    // The dates and texts below have no default, so a notification that was given none stays
    // without a value; the numbers and flags around them start at 0 and false.
    generic.addAttribute("creationTime", AttributeType::Date);
    generic.addAttribute("completionTime", AttributeType::Date);
    generic.addAttribute("title", AttributeType::String);
    generic.addAttribute("titleParameters", AttributeType::String);
    generic.addAttribute("seen", AttributeType::Boolean).setDefaultValue(false);
    generic.addAttribute("complete", AttributeType::Boolean).setDefaultValue(false);
    generic.addAttribute("compulsory", AttributeType::Boolean).setDefaultValue(false);
    // The badge counts open notifications per device and kind after every change.
    generic.addCompoundIndex({"deviceID", "complete", "notificationType"});

    auto& message = model.addEntity(kVLMessageNotificationIdentifier);
    message.setManagedObjectClass<VLMessageNotification>(kVLMessageNotificationIdentifier);
    // Naming the parent is what gives this entity the shared attributes, so title, complete and
    // the rest must not be declared again here or in the two entities that follow.
    message.setParentEntity(kVLGenericNotificationIdentifier);
    message.addAttribute("message", AttributeType::String);
    message.addAttribute("messageParameters", AttributeType::String);

    auto& activity = model.addEntity(kVLActivityNotificationIdentifier);
    activity.setManagedObjectClass<VLActivityNotification>(kVLActivityNotificationIdentifier);
    activity.setParentEntity(kVLGenericNotificationIdentifier);
    activity.addAttribute("activityType", AttributeType::Integer16).setDefaultValue(0);
    activity.addAttribute("activityStatus", AttributeType::Integer16).setDefaultValue(0);
    activity.addAttribute("activityProgress", AttributeType::Float).setDefaultValue(0.0);
    // Both counts are 16-bit, so 32767 is the largest number of items they can hold.
    // activityMessageForNotification prints them as done and total.
    activity.addAttribute("nrOfSourceItems", AttributeType::Integer16).setDefaultValue(0);
    activity.addAttribute("nrOfCompleteItems", AttributeType::Integer16).setDefaultValue(0);
    activity.addAttribute("sourceFolder", AttributeType::String);
    activity.addAttribute("targetFolder", AttributeType::String);
    // Several file names share one string, joined by joinNotificationList and shown again with
    // line breaks by activityMessageForNotification.
    activity.addAttribute("targetFiles", AttributeType::String);
    activity.addAttribute("sourceFiles", AttributeType::String);

    auto& flow = model.addEntity(kVLFlowNotificationIdentifier);
    flow.setManagedObjectClass<VLFlowNotification>(kVLFlowNotificationIdentifier);
    flow.setParentEntity(kVLGenericNotificationIdentifier);
    // A flow's pages go with it.
    flow.addToManyRelationship(kVLNotificationFlowDetailsKey, kVLNotificationDetailIdentifier)
        .setInverse("belongingFlow")
        .setDeleteRule(pf::DeleteRule::Cascade);

    // The flow's relationship above already names this entity before it is declared, which works
    // because the reference is an identifier and not an object.
    auto& detail = model.addEntity(kVLNotificationDetailIdentifier);
    detail.setManagedObjectClass<VLNotificationDetail>(kVLNotificationDetailIdentifier);
    detail.addAttribute("title", AttributeType::String);
    detail.addAttribute("detailType", AttributeType::Integer16).setDefaultValue(0);
    detail.addAttribute("detailXib", AttributeType::String);
    // Pages that were never given a place all read 0, so a sort on this key alone leaves them
    // tied.
    detail.addAttribute(kVLNotificationDetailOrderKey, AttributeType::Integer16).setDefaultValue(0);
    // The two delete rules differ on purpose of direction: deleting a flow takes its pages along,
    // while deleting one page only clears the link and leaves the flow and its other pages stored.
    detail.addToOneRelationship("belongingFlow", kVLFlowNotificationIdentifier)
        .setInverse(kVLNotificationFlowDetailsKey)
        .setDeleteRule(pf::DeleteRule::Nullify);
}
