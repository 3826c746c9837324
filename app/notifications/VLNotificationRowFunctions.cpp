/*
 * Works out what a notification row shows, namely its icon, title, message and button kind, for a
 * stored notification or a row item passed as a plain object. The functions find the row's type by
 * dynamic casts and answer null, an empty string or kVLDetailIconTypeNone for an object they do
 * not recognise, so a caller needs no type check first. Icons are found in two steps, from a value
 * to an image name and from that name to an image. No state is kept between calls.
 */
#include "app/notifications/VLNotificationRowFunctions.h"

#include "app/foundation/NSString+Formatter.h"
#include "app/notifications/VLActivityNotification.h"
#include "app/notifications/VLDummyImportItem.h"
#include "app/notifications/VLMessageNotification.h"
#include "app/notifications/VLNotificationUtils.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Image.h"

namespace {

// Turns the "no icon" answer of the name functions into a null image, which is what the fallback
// chain in iconForGenericNotification tests for.
std::shared_ptr<pf::Image> notifImageNamed(const std::string& name) {
    // An empty name is no image.
    return name.empty() ? nullptr : pf::Image::imageNamed(name);
}

}  // namespace

// Kinds without a case, such as kVLActivityTypePin, give an empty name. For a stored activity this
// lets iconForGenericNotification move on to its next source instead of stopping at a missing
// image.
std::string iconNameForActivityType(long activityType) {
    switch (activityType) {
        case kVLActivityTypeUpload:
        case kVLActivityTypeAutoUpload:
            return "icon-upload";
        case kVLActivityTypeDownload:
            return "icon-download";
        case kVLActivityTypeMove:
            return "icon-move";
        case kVLActivityTypeCopy:
            return "icon-copy";
        case kVLActivityTypeDelete:
            return "icon-delete";
        case kVLActivityTypeRename:
            return "icon-edit";
        case kVLActivityTypeCreateFolder:
            return "new_folder_notif";
        case kVLActivityTypeImport:
            return "icon-import-file";
        default:
            return {};
    }
}

std::string iconNameForNotificationIdentifierType(long identifierType) {
    return identifierType == kVLNotificationIdentifierTypeDatabaseIndexing ? "icon-indexing" : std::string();
}

std::string iconNameForNotificationType(long notificationType, bool complete) {
    switch (notificationType) {
        case kVLNotificationTypeAlert:
            return "icon-alert-red";
        case kVLNotificationTypeWarning:
            return "icon-alert";
        case kVLNotificationTypeTask:
            return "icon-settings";
        case kVLNotificationTypeLesson:
            return "icon-info";
        case kVLNotificationTypeActivity:
            // A finished activity's image is named "" (none).
            return complete ? std::string() : std::string("kVLNotificationTypeActivity");
        default:
            return {};
    }
}

// kVLDetailIconTypeRetryLargeFiles has no case and so gets an empty name: the row still reports
// that button kind, but imageForDetailIconType answers null for it.
std::string imageNameForDetailIconType(long type) {
    switch (type) {
        case kVLDetailIconTypeDismiss:
            return "icon-dismiss";
        case kVLDetailIconTypeDisclosure:
            return "icon-disclosure";
        case kVLDetailIconTypeRetry:
            return "icon-retry";
        default:
            return {};
    }
}

std::shared_ptr<pf::Image> iconForActivityType(long activityType) {
    return notifImageNamed(iconNameForActivityType(activityType));
}

std::shared_ptr<pf::Image> iconForNotificationIdentifierType(long identifierType) {
    return notifImageNamed(iconNameForNotificationIdentifierType(identifierType));
}

std::shared_ptr<pf::Image> iconForNotificationType(long notificationType, bool complete) {
    return notifImageNamed(iconNameForNotificationType(notificationType, complete));
}

std::shared_ptr<pf::Image> imageForDetailIconType(long type, bool) {
    return notifImageNamed(imageNameForDetailIconType(type));
}

// Tries the most specific source first: activity kind, then identifier type, then notification
// type. A step that yields null, whether from an empty name or from an image that cannot be found,
// passes on to the next. A stored activity of kind kVLActivityTypePin, for example, has no image
// of its own, so its identifier type is asked and after that its notification type.
std::shared_ptr<pf::Image> iconForGenericNotification(const pf::ObjectPtr& object) {
    auto notification = std::dynamic_pointer_cast<VLGenericNotification>(object);
    if (!notification) return nullptr;
    std::shared_ptr<pf::Image> icon;
    if (auto activity = std::dynamic_pointer_cast<VLActivityNotification>(notification))
        icon = iconForActivityType(activity->activityType());
    if (!icon) icon = iconForNotificationIdentifierType(notification->notificationIdentifierType());
    if (!icon) icon = iconForNotificationType(notification->notificationType(), notification->complete());
    return icon;
}

std::shared_ptr<pf::Image> iconForDummyNotification(const pf::ObjectPtr& object) {
    // An activity item is tried before the group switch because its icon follows from its activity
    // kind and not from its dummyNotificationType().
    if (auto activity = std::dynamic_pointer_cast<VLDummyActivityItem>(object))
        return iconForActivityType(static_cast<long>(activity->activityType()));
    auto row = std::dynamic_pointer_cast<VLDummyNotificationItem>(object);
    if (!row) return nullptr;
    switch (row->dummyNotificationType()) {
        case kVLDummyNotificationItemTypeUploadsGroup:
        case kVLDummyNotificationItemTypeAutoUploadsGroup:
            return iconForActivityType(kVLActivityTypeUpload);
        case kVLDummyNotificationItemTypeDownloadsGroup:
            return iconForActivityType(kVLActivityTypeDownload);
        case kVLDummyNotificationItemTypeImportsGroup:
            return iconForActivityType(kVLActivityTypeImport);
        // Groups such as kVLDummyNotificationItemTypeFileOperationsGroup and
        // kVLDummyNotificationItemTypeCompleteActivities end here: they have a disclosure button
        // but no icon.
        default:
            return nullptr;
    }
}

std::shared_ptr<pf::Image> iconForNotification(const pf::ObjectPtr& object) {
    if (std::dynamic_pointer_cast<VLGenericNotification>(object)) return iconForGenericNotification(object);
    // An import row brings its own icon, so it has to be caught before the general row-item test,
    // which would send it through the group switch.
    if (auto importRow = std::dynamic_pointer_cast<VLDummyImportItem>(object)) return importRow->icon();
    if (std::dynamic_pointer_cast<VLDummyNotificationItem>(object)) return iconForDummyNotification(object);
    return nullptr;
}

std::string titleForNotification(const pf::ObjectPtr& object) {
    // Activities come before the general notification test at the end; otherwise their composed
    // friendlyTitle() would lose to the plain localised title.
    if (auto activity = std::dynamic_pointer_cast<VLActivityNotification>(object)) return activity->friendlyTitle();
    if (auto row = std::dynamic_pointer_cast<VLDummyNotificationItem>(object)) {
        // The title of an imports group is used as a format and receives the number of imports,
        // while the titles of other row items are returned as they stand.
        if (row->dummyNotificationType() == kVLDummyNotificationItemTypeImportsGroup)
            return localizedStringWithFormat(row->title(), {pf::Value(row->importsCount())});
        return row->title();
    }
    if (auto notification = std::dynamic_pointer_cast<VLGenericNotification>(object))
        return notification->localizedTitle();
    return {};
}

// A stored notification that is neither a message nor an activity, such as a flow, has no message
// and gives an empty string.
std::string messageForNotification(const pf::ObjectPtr& object) {
    if (auto message = std::dynamic_pointer_cast<VLMessageNotification>(object)) return message->localizedMessage();
    if (auto activity = std::dynamic_pointer_cast<VLActivityNotification>(object)) return activity->friendlyMessage();
    if (auto row = std::dynamic_pointer_cast<VLDummyNotificationItem>(object)) {
        std::string text = row->message();
        // Only the prefix goes through the formatter and the text is appended afterwards, so a
        // percent sign in a file name is not read as a placeholder. A message "a.jpg" becomes
        // "(Auto Upload) a.jpg".
        if (row->isAutoUpload()) text = pf::format("(%@) ", kVLSettingsTypeAutoUploadTitle) + text;
        return text;
    }
    return {};
}

// A row that may be dismissed gets a dismiss or large-file retry button. Otherwise the action type
// decides: a compulsory notification with kVLNotificationActionTypeDetailDisplay gets a disclosure
// button, and a compulsory one with another action gets none.
long detailIconTypeForGenericNotification(const pf::ObjectPtr& object) {
    auto notification = std::dynamic_pointer_cast<VLGenericNotification>(object);
    if (!notification) return kVLDetailIconTypeNone;
    if (canDismissNotificationWithoutCompletion(notification.get()))
        return notification->notificationIdentifierType() ==
                       kVLNotificationIdentifierTypeAutouploaFailedForLargeFilesActivity
                   ? kVLDetailIconTypeRetryLargeFiles
                   : kVLDetailIconTypeDismiss;
    return notification->actionType() == kVLNotificationActionTypeDetailDisplay ? kVLDetailIconTypeDisclosure
                                                                                : kVLDetailIconTypeNone;
}

long detailIconTypeForDummyNotification(const pf::ObjectPtr& object) {
    // Import rows are tested first so that they offer a retry whatever group type they report.
    if (std::dynamic_pointer_cast<VLDummyImportItem>(object)) return kVLDetailIconTypeRetry;
    auto row = std::dynamic_pointer_cast<VLDummyNotificationItem>(object);
    if (!row) return kVLDetailIconTypeNone;
    switch (row->dummyNotificationType()) {
        case kVLDummyNotificationItemTypeCompleteActivities:
        case kVLDummyNotificationItemTypeUploadsGroup:
        case kVLDummyNotificationItemTypeAutoUploadsGroup:
        case kVLDummyNotificationItemTypeDownloadsGroup:
        case kVLDummyNotificationItemTypeFileOperationsGroup:
        case kVLDummyNotificationItemTypeImportsGroup:
            return kVLDetailIconTypeDisclosure;
        default:
            return kVLDetailIconTypeNone;
    }
}

// Stored notifications and row items follow separate button rules, and this picks between them. An
// import row reaches its retry button only by also passing the VLDummyNotificationItem test.
long detailIconTypeForNotification(const pf::ObjectPtr& object) {
    if (std::dynamic_pointer_cast<VLGenericNotification>(object)) return detailIconTypeForGenericNotification(object);
    if (std::dynamic_pointer_cast<VLDummyNotificationItem>(object)) return detailIconTypeForDummyNotification(object);
    return kVLDetailIconTypeNone;
}
