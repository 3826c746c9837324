#pragma once

// Typed reads of item dictionaries: device JSON objects and the dictionaries
// items write of themselves. Every read answers none (or 0) for a missing
// key, a null or a value of another kind; none of them changes the dictionary.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

/// The object under the key when it is a T (or derives from it); null otherwise.
template <class T>
std::shared_ptr<T> itemForKey(const pf::Dictionary& dictionary, std::string_view key) {
    return dictionary[key].objectAs<T>();
}

/// A string value; none for anything else.
std::optional<std::string> stringValueForKey(const pf::Dictionary& dictionary, std::string_view key);
/// A number value (booleans are numbers); none for anything else.
std::optional<pf::Value> numberForKey(const pf::Dictionary& dictionary, std::string_view key);
/// A URL object; null for anything else (a URL string included).
pf::URLPtr urlForKey(const pf::Dictionary& dictionary, std::string_view key);

/// A date value unchanged; a number above 0 as seconds since 1970; none for
/// anything else (0, negative numbers and date texts included).
std::optional<pf::Date> dateForKey(const pf::Dictionary& dictionary, std::string_view key);
/// A device date text, "T" or a space between date and time
/// ("2015-06-01T10:20:30"), read in the current time zone; none when the text
/// is not of that form.
std::optional<pf::Date> dateTakenForKey(const pf::Dictionary& dictionary, std::string_view key);

/// A number's unsigned value when it is a content type 1 to 67; else 0.
unsigned long contentTypeForKey(const pf::Dictionary& dictionary, std::string_view key);
/// A number's unsigned value when it is an operation type 1 to 16; else 0.
unsigned long currentOperationTypeForKey(const pf::Dictionary& dictionary, std::string_view key);
/// A number's unsigned value when it is a file-operation code 1 to 14; else 0.
unsigned long fileOperationForKey(const pf::Dictionary& dictionary, std::string_view key);
/// The device's kind keyword: "DOC" 4, "PHOTO" 3, "VIDEO" 1, "MUSIC" 2
/// (exact case); 0 for anything else.
unsigned long typeForKey(const pf::Dictionary& dictionary, std::string_view key);

/// A property list of any format read from UTF-8 text; none when it does not parse.
pf::Value dictionaryWithString(std::string_view text);
