#pragma once

// JSON text of a value, with none instead of a failure: the requests that
// carry JSON as a parameter or body build it here.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

/// Compact UTF-8 JSON of an array or dictionary whose leaves are JSON
/// values; none for anything else (a date inside, a bare string).
std::optional<std::string> JSONRepresentation(const pf::Value& object);
