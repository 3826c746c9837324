#pragma once

// The extensions' string additions. Their URL encodings are the application's
// own (the same rules, the same names); the sign-in format checks are the
// extensions' (the application accepts longer top-level domains), hence the
// namespace.

#include <string>
#include <string_view>

#include "app/foundation/NSObject_NullCheking.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSString_Additions.h"

namespace vle {

/// Every escape replaced (UTF-8); the text unchanged when that fails.
using ::decodedURLString;
/// Escaped in UTF-8; only ASCII letters, digits, "-", "_" and "~" stay.
using ::encodedURLParameterString;
/// Escaped in UTF-8 as a URL's path: "?", "=", "&" and "+" escaped too, "/" stays.
using ::encodedURLString;
using ::isEmptyOrWhitespace;
using ::isNilOrEmpty;
using ::nullProofObject;

/// At least 6 characters, not only white space, and the whole text of the
/// form name@domain.tld (letters in any case, a final label of 2 to 4).
bool isValidEmailAddressFormat(std::string_view text);
/// The whole text is 4 to 64 characters, none of them white space.
bool isValidPasswordFormat(std::string_view text);

}  // namespace vle
