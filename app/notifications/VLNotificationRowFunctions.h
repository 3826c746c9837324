#pragma once

// What every notification row shows, for any row object: a stored
// notification or a row item. Both row views use these.

#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace pf {
class Image;
}

/// The kind of a row's button.
enum VLDetailIconType : long {
    kVLDetailIconTypeNone = 0,
    kVLDetailIconTypeDismiss = 1,
    kVLDetailIconTypeDisclosure = 2,
    /// Retry of the automatic uploads skipped as too large (no image).
    kVLDetailIconTypeRetryLargeFiles = 3,
    kVLDetailIconTypeRetry = 4,
};

/// "Auto Upload", the prefix of automatic-upload rows (not translated).
inline constexpr char kVLSettingsTypeAutoUploadTitle[] = "Auto Upload";

/// None for a row without an icon or an image the bundle lacks.
std::shared_ptr<pf::Image> iconForNotification(const pf::ObjectPtr& object);
/// Never none: empty for anything without a title.
std::string titleForNotification(const pf::ObjectPtr& object);
std::string messageForNotification(const pf::ObjectPtr& object);
long detailIconTypeForNotification(const pf::ObjectPtr& object);
/// The button image of the kind; the flag is not used.
std::shared_ptr<pf::Image> imageForDetailIconType(long type, bool selected);

// The parts of the icon rule.
std::shared_ptr<pf::Image> iconForGenericNotification(const pf::ObjectPtr& object);
std::shared_ptr<pf::Image> iconForDummyNotification(const pf::ObjectPtr& object);
std::shared_ptr<pf::Image> iconForActivityType(long activityType);
std::shared_ptr<pf::Image> iconForNotificationIdentifierType(long identifierType);
/// `complete` picks the activity kind's image once the activity is done.
std::shared_ptr<pf::Image> iconForNotificationType(long notificationType, bool complete);
long detailIconTypeForGenericNotification(const pf::ObjectPtr& object);
long detailIconTypeForDummyNotification(const pf::ObjectPtr& object);

/// The image names the rules above look up (empty: none).
std::string iconNameForActivityType(long activityType);
std::string iconNameForNotificationIdentifierType(long identifierType);
std::string iconNameForNotificationType(long notificationType, bool complete);
std::string imageNameForDetailIconType(long type);
