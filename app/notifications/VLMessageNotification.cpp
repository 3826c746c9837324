/*
 * Creates message notifications in a managed object context, fills them from dictionaries and
 * turns them back into dictionaries. Title and message are kept non-null by ensureValidState(),
 * which runs after the defaults and after each dictionary is taken over. Parameters are stored as
 * one joined string and split again when the localised message is built.
 */
#include "app/notifications/VLMessageNotification.h"

#include "app/foundation/NSString+Formatter.h"
#include "app/notifications/VLNotificationUtils.h"

std::shared_ptr<VLMessageNotification> VLMessageNotification::notification(const pf::ManagedObjectContextPtr& context) {
    return insertInto<VLMessageNotification>(context, kVLMessageNotificationIdentifier);
}

std::shared_ptr<VLMessageNotification> VLMessageNotification::notificationWithDictionary(
    const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context) {
    auto object = notification(context);
    // Insertion may give no object; the caller then gets null and the dictionary is not read.
    if (object) object->setupWithDictionary(dictionary);
    return object;
}

void VLMessageNotification::setupDefaults() {
    VLGenericNotification::setupDefaults();
    setNotificationType(kVLNotificationTypeAlert);
    setTitle(std::string());
    setMessage(std::string());
    setMessageParameters(std::nullopt);
    ensureValidState();
}

void VLMessageNotification::ensureValidState() {
    VLGenericNotification::ensureValidState();
    if (!title()) setTitle(std::string());
    if (!message()) setMessage(std::string());
}

void VLMessageNotification::setupWithDictionary(const pf::Dictionary& dictionary) {
    VLGenericNotification::setupWithDictionary(dictionary);
    takeString(dictionary, kVLNotificationMessageKey);
    takeString(dictionary, kVLNotificationMessageParametersKey);
    // Runs last, so that a message still null after the dictionary was read becomes an empty
    // string.
    ensureValidState();
}

pf::Dictionary VLMessageNotification::dictionaryRepresentation() const {
    pf::Dictionary d = VLGenericNotification::dictionaryRepresentation();
    d.set(kVLNotificationMessageKey, message().value_or(std::string()));
    // Unset parameters leave their key out, while the message is always written, if need be as an
    // empty string.
    if (auto parameters = messageParameters()) d.set(kVLNotificationMessageParametersKey, *parameters);
    return d;
}

std::optional<pf::Array> VLMessageNotification::messageParametersArray() const {
    return splitNotificationList(messageParameters());
}

void VLMessageNotification::setupMessageParametersArray(const std::optional<pf::Array>& parameters) {
    setMessageParameters(joinNotificationList(parameters));
}

std::string VLMessageNotification::localizedMessage() const {
    // Without parameters the message is formatted with an empty list.
    std::optional<pf::Array> parameters = messageParametersArray();
    return localizedStringWithFormat(message().value_or(std::string()), parameters.value_or(pf::Array{}));
}
