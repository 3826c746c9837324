/*
 * Stores a notification's attributes by key and converts them to and from the exchange dictionary.
 * Typed accessors sit on top of the managed object's key-value storage, and the take functions use
 * them to copy only usable dictionary entries. A new object first receives defaults, then
 * optionally a dictionary, and a validity pass ends both steps. Exporting runs the same pass
 * first, so enumerations leave as names of known values.
 */
#include "app/notifications/VLGenericNotification.h"

#include <algorithm>

#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/notifications/VLNotificationUtils.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Thread.h"

// Prefers the given context, then the provider's delegate, then the shared delegate. With no
// delegate either, the result is null and insertInto creates nothing.
pf::ManagedObjectContextPtr VLGenericNotification::contextForCallingThread(const pf::ManagedObjectContextPtr& context) {
    if (context) return context;
    std::shared_ptr<VLPelloranAppDelegate> delegate = VLAppDelegateProvider::current();
    if (!delegate) delegate = VLPelloranAppDelegate::sharedInstance();
    if (!delegate) return nullptr;
    return pf::Thread::isMainThread() ? delegate->managedObjectContext() : delegate->threadedContext();
}

std::shared_ptr<VLGenericNotification> VLGenericNotification::notification(const pf::ManagedObjectContextPtr& context) {
    return insertInto<VLGenericNotification>(context, kVLGenericNotificationIdentifier);
}

std::shared_ptr<VLGenericNotification> VLGenericNotification::notificationWithDictionary(
    const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context) {
    auto object = notification(context);
    if (object) object->setupWithDictionary(dictionary);
    return object;
}

// MARK: - Values

long VLGenericNotification::int16(const char* key) const {
    return static_cast<long>(valueForKey(key).integerValue());
}

void VLGenericNotification::setInt16(const char* key, long long value) {
    // Clamping keeps the sign and stops wrap-around: 40000 is stored as 32767 and -40000 as
    // -32768.
    setValueForKey(std::clamp(value, kInt16Min, kInt16Max), key);
}

std::optional<std::string> VLGenericNotification::string(const char* key) const {
    pf::Value v = valueForKey(key);
    // A stored value of another class reads as none, just like a missing one.
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

void VLGenericNotification::setString(const char* key, const std::optional<std::string>& value) {
    // None is stored as an empty value, which the getter turns back into none.
    setValueForKey(value ? pf::Value(*value) : pf::Value(), key);
}

std::optional<pf::Date> VLGenericNotification::date(const char* key) const {
    pf::Value v = valueForKey(key);
    if (const pf::Date* d = v.date()) return *d;
    return std::nullopt;
}

void VLGenericNotification::setDate(const char* key, const std::optional<pf::Date>& value) {
    setValueForKey(value ? pf::Value(*value) : pf::Value(), key);
}

bool VLGenericNotification::flag(const char* key) const {
    return valueForKey(key).boolValue();
}

void VLGenericNotification::setFlag(const char* key, bool value) {
    setValueForKey(value, key);
}

double VLGenericNotification::real(const char* key) const {
    return valueForKey(key).doubleValue();
}

void VLGenericNotification::setReal(const char* key, double value) {
    // Narrowed to single precision before storing, so a double such as 0.1 does not keep all its
    // digits.
    setValueForKey(static_cast<float>(value), key);
}

// MARK: - Parameters and texts

std::optional<pf::Array> VLGenericNotification::titleParametersArray() const {
    return splitNotificationList(titleParameters());
}

void VLGenericNotification::setupTitleParametersArray(const std::optional<pf::Array>& parameters) {
    setTitleParameters(joinNotificationList(parameters));
}

std::string VLGenericNotification::localizedTitle() const {
    std::optional<pf::Array> parameters = titleParametersArray();
    // A missing title becomes an empty format and missing parameters an empty list, so the
    // formatter gets a value for both.
    return localizedStringWithFormat(title().value_or(std::string()), parameters.value_or(pf::Array{}));
}

// MARK: - Defaults, validity and the dictionary form

void VLGenericNotification::setupDefaults() {
    setNotificationType(VLNotificationTypeUnknown);
    setNotificationIdentifierType(kVLNotificationIdentifierTypeUnknown);
    setDetailDisplayType(kVLDetailDisplayTypeNone);
    setActionType(kVLNotificationActionTypeNone);
    setSeen(false);
    setComplete(false);
    setCompulsory(false);
    setDeviceID(std::string());
    setCreationTime(pf::Date::now());
    setCompletionTime(std::nullopt);
    setTitle(std::nullopt);
    setTitleParameters(std::nullopt);
    // The qualified call bypasses virtual dispatch: a subclass's override does not run here, at a
    // point where the subclass may not have set its own defaults yet.
    VLGenericNotification::ensureValidState();
}

// Repairs what can't be left as it is: a missing device becomes an empty string and a missing
// creation time becomes now. A missing completion time or title is allowed and stays.
void VLGenericNotification::ensureValidState() {
    if (!deviceID()) setDeviceID(std::string());
    if (!creationTime()) setCreationTime(pf::Date::now());
    // An integer is valid when its conversion returns it unchanged. If the conversion gives
    // anything else, the attribute is reset to 0; the three checks below follow the same rule.
    if (notificationTypeFromInteger(notificationType()) != notificationType()) setNotificationType(0);
    if (notificationIdentifierTypeFromInteger(notificationIdentifierType()) != notificationIdentifierType())
        setNotificationIdentifierType(0);
    if (detailDisplayTypeFromInteger(detailDisplayType()) != detailDisplayType()) setDetailDisplayType(0);
    if (notificationActionTypeFromInteger(actionType()) != actionType()) setActionType(0);
}

void VLGenericNotification::takeEnumeration(const pf::Dictionary& d, const char* key,
                                            long (*fromString)(std::string_view)) {
    const std::string* s = d[key].string();
    // Blank text counts as absent, so it keeps the current value instead of being converted. A
    // numeric entry is ignored too, as only names are accepted.
    if (!s || isBlankNotificationString(*s)) return;
    setInt16(key, fromString(*s));
}

void VLGenericNotification::takeString(const pf::Dictionary& d, const char* key) {
    if (const std::string* s = d[key].string()) setString(key, *s);
}

// Accepts a date object or a positive number of seconds since 1970: 86400 becomes 2 January 1970,
// 00:00 UTC. Zero, negative numbers and strings leave the stored date alone.
void VLGenericNotification::takeDate(const pf::Dictionary& d, const char* key) {
    const pf::Value& v = d[key];
    if (const pf::Date* when = v.date()) {
        setDate(key, *when);
    } else if (v.isNumber() && v.doubleValue() > 0) {
        setDate(key, pf::Date::dateWithTimeIntervalSince1970(v.doubleValue()));
    }
}

void VLGenericNotification::takeFlag(const pf::Dictionary& d, const char* key) {
    const pf::Value& v = d[key];
    // Any object that answers a boolean value: a number or a string.
    if (v.isBool() || v.isNumber() || v.isString()) setFlag(key, v.boolValue());
}

// Works as a partial update: a key that is absent or of the wrong class keeps the attribute's
// present value. Subclasses call this first and then apply their own rules.
void VLGenericNotification::setupWithDictionary(const pf::Dictionary& d) {
    takeEnumeration(d, kVLNotificationTypeKey, notificationTypeFromString);
    takeEnumeration(d, kVLNotificationIdentifierTypeKey, notificationIdentifierTypeFromString);
    takeEnumeration(d, kVLNotificationDetailDisplayTypeKey, detailDisplayTypeFromString);
    takeEnumeration(d, kVLNotificationActionTypeKey, notificationActionTypeFromString);
    takeString(d, kVLNotificationDeviceIDKey);
    takeString(d, kVLNotificationTitleKey);
    takeString(d, kVLNotificationTitleParametersKey);
    takeDate(d, kVLNotificationCreationTimeKey);
    takeDate(d, kVLNotificationCompletionTimeKey);
    takeFlag(d, kVLNotificationSeenKey);
    takeFlag(d, kVLNotificationCompleteKey);
    takeFlag(d, kVLNotificationCompulsoryKey);
    // Has to come last, because the names just read may have produced values that need resetting.
    // This call is virtual, so a subclass's checks run as well.
    ensureValidState();
}

// Not const, because the validity pass may change stored attributes before they are exported.
pf::Dictionary VLGenericNotification::toDictionary() {
    ensureValidState();
    return dictionaryRepresentation();
}

pf::Dictionary VLGenericNotification::dictionaryRepresentation() const {
    pf::Dictionary d;
    d.set(kVLNotificationSeenKey, seen());
    d.set(kVLNotificationCompleteKey, complete());
    d.set(kVLNotificationCompulsoryKey, compulsory());
    // Times, title and parameters are left out when none, so reading the dictionary back does not
    // touch those attributes.
    if (auto when = creationTime()) d.set(kVLNotificationCreationTimeKey, *when);
    if (auto when = completionTime()) d.set(kVLNotificationCompletionTimeKey, *when);
    // The fallback matters for description(), which gets here without the validity pass and may
    // meet a missing device.
    d.set(kVLNotificationDeviceIDKey, deviceID().value_or(std::string()));
    // Enumerations are written as names because takeEnumeration reads only strings.
    d.set(kVLNotificationTypeKey, stringFromNotificationType(notificationType()));
    d.set(kVLNotificationIdentifierTypeKey, stringFromNotificationIdentifierType(notificationIdentifierType()));
    d.set(kVLNotificationDetailDisplayTypeKey, stringFromDetailDisplayType(detailDisplayType()));
    d.set(kVLNotificationActionTypeKey, stringFromNotificationActionType(actionType()));
    if (auto text = title()) d.set(kVLNotificationTitleKey, *text);
    if (auto text = titleParameters()) d.set(kVLNotificationTitleParametersKey, *text);
    return d;
}

std::string VLGenericNotification::description() const {
    std::string text = className();
    text += "\n";
    // Uses the const form directly, so describing an object for a log never alters it.
    for (const auto& [key, value] : dictionaryRepresentation()) text += pf::format("%@ - %@ ", key, value) + "\n";
    return text;
}
