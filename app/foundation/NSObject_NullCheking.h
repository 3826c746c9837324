#pragma once

#include "platform/foundation/Value.h"

/// `nullProofObject:defaultValue:`: the JSON null marker turned into a value
/// of the caller's choice (as a rule none or the number 0). For an array, a
/// new array with every null member replaced; for a dictionary, a new one
/// with every null value replaced; for the null marker, the default; anything
/// else, none included, unchanged. A collection cannot hold none, so with a
/// none default its null members stay null.
pf::Value nullProofObject(const pf::Value& object, const pf::Value& defaultValue);
