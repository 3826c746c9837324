#pragma once

#include <cstdint>
#include <string>

namespace Kesp {

/// Process-wide named integer settings the host adjusts at run time. A tweak
/// never set leaves the reader's own default in force. Names are case-sensitive.
class tqTweaks {
public:
    static bool set(const std::string& name, int32_t value);
    /// False (output untouched) when the name was never set.
    static bool get(const std::string& name, int32_t* value);
};

}  // namespace Kesp
