#pragma once

// JSON to and from values, with the platform's options and errors.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

using JSONReadingOptions = unsigned long;
using JSONWritingOptions = unsigned long;

// Reading options, as the platform numbers them. Containers are always
// mutable here, so the first two change nothing but are accepted.
inline constexpr JSONReadingOptions kJSONReadingMutableContainers = 1;
inline constexpr JSONReadingOptions kJSONReadingMutableLeaves = 2;
/// Accept a top level that is not an array or a dictionary.
inline constexpr JSONReadingOptions kJSONReadingFragmentsAllowed = 4;

inline constexpr JSONWritingOptions kJSONWritingPrettyPrinted = 1;
inline constexpr JSONWritingOptions kJSONWritingSortedKeys = 2;
inline constexpr JSONWritingOptions kJSONWritingFragmentsAllowed = 4;
/// Write "/" as is; by default it is escaped as "\/", as the platform does.
inline constexpr JSONWritingOptions kJSONWritingWithoutEscapingSlashes = 8;

class JSON {
public:
    /// Parses UTF-8 JSON. true/false become Bool values, null the null value;
    /// integers stay integers (unsigned above INT64_MAX, real beyond that),
    /// a duplicate key keeps its last value, and object keys keep their order.
    /// Empty, malformed or (without the fragments option) non-container input
    /// gives none and a 3840 error whose "NSDebugDescription" says why.
    static Value JSONObjectWithData(const Data& data, JSONReadingOptions options = 0, ErrorPtr* error = nullptr);
    static Value JSONObjectWithString(std::string_view text, JSONReadingOptions options = 0, ErrorPtr* error = nullptr);

    /// Serialises compactly or pretty printed (two-space indent, `"key" : value`).
    /// None, with a 3852 error, for a tree that is not valid JSON.
    static std::optional<Data> dataWithJSONObject(const Value& object, JSONWritingOptions options = 0,
                                                  ErrorPtr* error = nullptr);
    static std::optional<std::string> stringWithJSONObject(const Value& object, JSONWritingOptions options = 0,
                                                           ErrorPtr* error = nullptr);

    /// An array or dictionary whose leaves are strings, finite numbers,
    /// booleans and null only (no dates, data, objects or absent values).
    static bool isValidJSONObject(const Value& object);
};

}  // namespace pf
