#pragma once

// Values taken out of parsed device replies, where the device may send a
// number for a text, a text for a number, or a JSON null.

#include "platform/foundation/Value.h"

class VLJSONUtils {
public:
    /// A string as it is; a number's decimal text ("1"/"0" for true/false);
    /// none for anything else, the JSON null included.
    static pf::Value sanitiseString(const pf::Value& value);
    /// A number as it is; a string that is a plain number ("17", "-2.5"),
    /// read the same whatever the user's locale; none for anything else.
    static pf::Value sanitiseNumber(const pf::Value& value);
    /// The value when it is an array; none otherwise.
    static pf::Value sanitiseArray(const pf::Value& value);
    /// The value when it is a dictionary; none otherwise.
    static pf::Value sanitiseDictionary(const pf::Value& value);
};
