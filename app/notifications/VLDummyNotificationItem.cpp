/*
 * Builds rows of a given kind and turns that kind into a localised heading. The kind is read on
 * each call, so a row whose kind is changed later answers with the new heading.
 */
#include "app/notifications/VLDummyNotificationItem.h"

#include "app/foundation/VLLanguageSettings.h"

std::shared_ptr<VLDummyNotificationItem> VLDummyNotificationItem::dummyItemWithType(long long type) {
    return std::make_shared<VLDummyNotificationItem>(type);
}

std::string VLDummyNotificationItem::title() const {
    switch (dummyNotificationType_) {
        case kVLDummyNotificationItemTypeCompleteActivities:
            return VLLocalizedString(kVLDummyNotificationItemTypeCompleteActivitiesTitle);
        case kVLDummyNotificationItemTypeUploadsGroup:
            return VLLocalizedString(kVLDummyNotificationItemTypeUploadsGroupTitle);
        case kVLDummyNotificationItemTypeAutoUploadsGroup:
            return VLLocalizedString(kVLDummyNotificationItemTypeAutoUploadsGroupTitle);
        case kVLDummyNotificationItemTypeDownloadsGroup:
            return VLLocalizedString(kVLDummyNotificationItemTypeDownloadsGroupsTitle);
        case kVLDummyNotificationItemTypeFileOperationsGroup:
            return VLLocalizedString(kVLDummyNotificationItemTypeFileOperationsGroupTitle);
        case kVLDummyNotificationItemTypeImportsGroup:
            // The count only picks the wording: 1 takes the singular text, while 0, 2 or more take
            // the plural one.
            return VLLocalizedString(importsCount_ == 1 ? kVLDummyNotificationItemTypeImportsGroupTitleSingle
                                                        : kVLDummyNotificationItemTypeImportsGroupTitleMore);
        // Activity rows and unknown kinds land here and get an empty title.
        default:
            return {};
    }
}
