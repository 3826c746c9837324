#pragma once

// The store migration step that carries a file-operation record's progress
// identifier over from a store version that kept it as text.

#include <memory>
#include <string_view>

#include "platform/foundation/NumberFormatter.h"
#include "platform/foundation/Value.h"

class VLFileOperationTransformationPolicy {
public:
    /// The shared decimal formatter, created on first use. It reads machine
    /// text, so its locale is fixed.
    static std::shared_ptr<pf::NumberFormatter> numberFormatter();
    /// The text as a number; none when it is not one.
    static pf::Value transformProgressIDFromStringToNumber(std::string_view text);
    /// The migration transform of the progress identifier attribute: a text
    /// through `transformProgressIDFromStringToNumber`, a number unchanged.
    static pf::Value migrateProgressID(const pf::Value& oldValue);
};
