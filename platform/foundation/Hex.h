#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace pf {

/// Bytes as hexadecimal digits, two per byte.
class Hex {
public:
    static std::string encode(const Data& bytes, bool uppercase = false);
    static std::string encode(std::string_view bytes, bool uppercase = false);
    /// None for an odd count of digits or a character that is not one.
    static std::optional<Data> decode(std::string_view text);
};

}  // namespace pf
