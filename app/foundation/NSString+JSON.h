#pragma once

#include <string_view>

#include "platform/foundation/Value.h"

/// The array or dictionary a JSON text holds; none when the text does not
/// parse or holds another kind of value at the top level.
pf::Value JSONValue(std::string_view text);
