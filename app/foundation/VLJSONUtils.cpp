/*
 * Narrows loosely typed values to the kind a caller needs. Each method returns either a value of
 * that kind or an empty `pf::Value`, so a caller tests one result instead of the device's varying
 * types.
 */
#include "app/foundation/VLJSONUtils.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/NumberFormatter.h"

pf::Value VLJSONUtils::sanitiseString(const pf::Value& value) {
    if (value.isString()) return value;
    if (value.isNumber()) return pf::Value(value.stringValue());
    return pf::Value();
}

pf::Value VLJSONUtils::sanitiseNumber(const pf::Value& value) {
    if (value.isNumber()) return value;
    if (const std::string* text = value.string()) {
        // Device texts use the machine format ("17.5"), not the user's.
        static const std::shared_ptr<pf::NumberFormatter> formatter = [] {
            // Runs once, on the first string converted; C++ guards the initialization of a local
            // static against concurrent first calls, and later calls share the formatter.
            auto f = pf::NumberFormatter::create();
            f->setNumberStyle(pf::NumberFormatterStyle::None);
            f->setLocale(pf::Locale::posix());
            return f;
        }();
        return formatter->numberFromString(*text);
    }
    return pf::Value();
}

pf::Value VLJSONUtils::sanitiseArray(const pf::Value& value) {
    return value.isArray() ? value : pf::Value();
}

pf::Value VLJSONUtils::sanitiseDictionary(const pf::Value& value) {
    return value.isDictionary() ? value : pf::Value();
}
