#pragma once

// The notification centre's free functions: each enumeration's string and
// integer conversions, the activity texts, the file-operation table, the
// uniqueness, replacement and dismissal rules, the conversion of a transfer's
// or file operation's information into an activity dictionary, and the
// templates of the bundle resource "Notifications".

#include <optional>
#include <string>
#include <string_view>

#include "app/notifications/VLNotificationConstants.h"
#include "platform/foundation/Value.h"

namespace pf {
class Object;
}
class VLGenericNotification;

// String forms: the constant's name; the empty string for a value without one.
std::string stringFromNotificationType(long value);
std::string stringFromNotificationIdentifierType(long value);
std::string stringFromNotificationActionType(long value);
std::string stringFromDetailDisplayType(long value);
std::string stringFromActivityStatusType(long value);
std::string stringFromActivityType(long value);
std::string stringFromDetailType(long value);

// The value whose string is exactly the argument; 0 for any other (the empty string too).
long notificationTypeFromString(std::string_view string);
long notificationIdentifierTypeFromString(std::string_view string);
long notificationActionTypeFromString(std::string_view string);
long detailDisplayTypeFromString(std::string_view string);
long activityStatusTypeFromString(std::string_view string);
long activityTypeFromString(std::string_view string);
long detailTypeFromString(std::string_view string);

// The value when it is in range (up to the end marker), else 0.
long notificationTypeFromInteger(long long value);
long notificationIdentifierTypeFromInteger(long long value);
long notificationActionTypeFromInteger(long long value);
long detailDisplayTypeFromInteger(long long value);
long activityStatusTypeFromInteger(long long value);
long activityTypeFromInteger(long long value);
long detailTypeFromInteger(long long value);

/// The activity type of a device file-operation type.
long activityTypeFromFileOperationType(long fileOperationType);

/// The localised title of an activity of the type and status; `activity`
/// (a stored activity, or none) gives the created folder's name.
std::string activityTitleForTypeAndStatus(long activityType, long activityStatus, const pf::Object* activity);
/// The message of a stored activity (`VLActivityNotification`) or a running
/// row (`VLDummyActivityItem`); the empty string for anything else.
std::string activityMessageForNotification(const pf::Object* object);

/// At most one is stored per identifier type.
bool notificationIdentifierRequiresUniqueness(long identifierType);
/// A new one replaces the stored one.
bool notificationIdentifierCanBeReplaced(long identifierType);
bool canDismissNotificationWithoutCompletion(const VLGenericNotification* notification);
/// Dismissing it marks it complete instead of deleting it.
bool notificationUserDismissalTriggersNotificationCompletion(const pf::Object* notification);

/// A transfer's or file operation's information dictionary in the activity
/// form of the notification dictionary.
pf::Dictionary convertDictionaryForActivityNotification(const pf::Dictionary& information);

/// The template of the identifier type in the bundle resource "Notifications"; none without one.
std::optional<pf::Dictionary> dictionaryRepresentationForIdentifierType(long identifierType);

/// The parts of a "#$#"-joined list; none for a blank string.
std::optional<pf::Array> splitNotificationList(const std::optional<std::string>& joined);
/// The descriptions of the entries joined with "#$#"; none for no or no entries.
std::optional<std::string> joinNotificationList(const std::optional<pf::Array>& entries);
/// Empty or only white space.
bool isBlankNotificationString(std::string_view string);
