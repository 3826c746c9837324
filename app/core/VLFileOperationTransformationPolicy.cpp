/*
 * Converts a progress identifier from text to a number with one shared, fixed-locale formatter,
 * letting values that are already numeric through.
 */
#include "app/core/VLFileOperationTransformationPolicy.h"

#include "platform/foundation/Locale.h"

std::shared_ptr<pf::NumberFormatter> VLFileOperationTransformationPolicy::numberFormatter() {
    // Built once on first call and then shared, so changing its settings would affect every later
    // conversion.
    static const std::shared_ptr<pf::NumberFormatter> formatter = [] {
        auto f = pf::NumberFormatter::create();
        f->setNumberStyle(pf::NumberFormatterStyle::Decimal);
        // Stored text is machine text: "1234" whatever the user's locale.
        f->setLocale(pf::Locale::posix());
        return f;
    }();
    return formatter;
}

pf::Value VLFileOperationTransformationPolicy::transformProgressIDFromStringToNumber(std::string_view text) {
    return numberFormatter()->numberFromString(text);
}

// Anything neither text nor number, including a missing value, ends up as none.
pf::Value VLFileOperationTransformationPolicy::migrateProgressID(const pf::Value& oldValue) {
    if (const std::string* text = oldValue.string()) return transformProgressIDFromStringToNumber(*text);
    if (oldValue.isNumber()) return oldValue;
    return pf::Value();
}
