#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace pf {

/// Options of Base64::encode, as the platform numbers them. A line length
/// without a line ending ends lines with CR LF.
enum Base64EncodingOptions : unsigned {
    kBase64Encoding64CharacterLineLength = 1,
    kBase64Encoding76CharacterLineLength = 2,
    kBase64EncodingEndLineWithCarriageReturn = 16,
    kBase64EncodingEndLineWithLineFeed = 32,
};
enum Base64DecodingOptions : unsigned {
    /// Skips characters outside the alphabet (line breaks among them).
    kBase64DecodingIgnoreUnknownCharacters = 1,
};

/// RFC 4648 Base64 with the standard alphabet and "=" padding.
class Base64 {
public:
    static std::string encode(const Data& bytes, unsigned options = 0);
    static std::string encode(std::string_view bytes, unsigned options = 0);
    /// None for text that is not Base64: a character outside the alphabet
    /// (unless ignored), missing or misplaced padding, a length that is not
    /// a multiple of four.
    static std::optional<Data> decode(std::string_view text, unsigned options = 0);
};

}  // namespace pf
