/*
 * Reads single values out of item dictionaries, checking the kind of each value before using it.
 * The code readers share codeInRange, which relies on numberForKey, and the text readers build on
 * stringValueForKey, so a missing or mistyped value ends in none or 0 at one place. Nothing is
 * kept between calls.
 */
#include "app/core/NSDictionary+ModelItemAdditions.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/TimeZone.h"

namespace {

constexpr unsigned long kLastContentType = 67;
constexpr unsigned long kLastOperationType = 16;
constexpr unsigned long kLastFileOperation = 14;

// Returns 0 both for no number and for a number outside 1 to last. With last at 67, 67 is returned
// as it is and 68 becomes 0.
unsigned long codeInRange(const pf::Dictionary& dictionary, std::string_view key, unsigned long last) {
    auto number = numberForKey(dictionary, key);
    if (!number) return 0;
    // Negative numbers wrap to large unsigned values and so fall outside.
    unsigned long long code = number->unsignedLongLongValue();
    return code >= 1 && code <= last ? static_cast<unsigned long>(code) : 0;
}

}  // namespace

// Returns a copy, so the text stays valid after the dictionary is gone.
std::optional<std::string> stringValueForKey(const pf::Dictionary& dictionary, std::string_view key) {
    if (const std::string* s = dictionary[key].string()) return *s;
    return std::nullopt;
}

std::optional<pf::Value> numberForKey(const pf::Dictionary& dictionary, std::string_view key) {
    const pf::Value& value = dictionary[key];
    if (value.isNumber()) return value;
    return std::nullopt;
}

pf::URLPtr urlForKey(const pf::Dictionary& dictionary, std::string_view key) {
    return itemForKey<pf::URL>(dictionary, key);
}

std::optional<pf::Date> dateForKey(const pf::Dictionary& dictionary, std::string_view key) {
    const pf::Value& value = dictionary[key];
    if (const pf::Date* date = value.date()) return *date;
    // The seconds count from 1970 in UTC: 86400 gives the start of 2 January 1970. Zero is not
    // taken as a date.
    if (value.isNumber() && value.doubleValue() > 0)
        return pf::Date::dateWithTimeIntervalSince1970(value.doubleValue());
    return std::nullopt;
}

std::optional<pf::Date> dateTakenForKey(const pf::Dictionary& dictionary, std::string_view key) {
    auto text = stringValueForKey(dictionary, key);
    if (!text) return std::nullopt;
    // A machine format: read with fixed digits and the Gregorian calendar
    // whatever the user's locale, in the zone the device's clock shows.
    pf::DateFormatter formatter;
    formatter.setLocale(pf::Locale::posix());
    formatter.setTimeZone(pf::TimeZone::defaultTimeZone());
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    // One pattern serves both forms because the separator is replaced first: "2015-06-01T10:20:30"
    // is read as "2015-06-01 10:20:30".
    return formatter.dateFromString(pf::stringByReplacingOccurrencesOfString(*text, "T", " "));
}

unsigned long contentTypeForKey(const pf::Dictionary& dictionary, std::string_view key) {
    return codeInRange(dictionary, key, kLastContentType);
}

unsigned long currentOperationTypeForKey(const pf::Dictionary& dictionary, std::string_view key) {
    return codeInRange(dictionary, key, kLastOperationType);
}

unsigned long fileOperationForKey(const pf::Dictionary& dictionary, std::string_view key) {
    return codeInRange(dictionary, key, kLastFileOperation);
}

// Gives the same numbers the content handlers use to pick an item class: 1 video, 2 music, 3
// photo, 4 document.
unsigned long typeForKey(const pf::Dictionary& dictionary, std::string_view key) {
    auto text = stringValueForKey(dictionary, key);
    if (!text) return 0;
    if (*text == "DOC") return 4;
    if (*text == "PHOTO") return 3;
    if (*text == "VIDEO") return 1;
    if (*text == "MUSIC") return 2;
    return 0;
}

// The parsed value need not be a dictionary: a property list can also hold an array or a single
// value at its top, so the caller has to check the kind.
pf::Value dictionaryWithString(std::string_view text) {
    return pf::PropertyList::propertyListWithData(text);
}
