#pragma once

// The string table of an extension process: the language chosen in Pelloran
// while the system language is the one Pelloran last saw, else the system's.

#include "platform/foundation/Object.h"

class VLELanguageSupport : public pf::Object {
public:
    /// Sets the process's string table (selectedLanguageTable).
    void setCorrespondingLanguage();
    std::string className() const override { return "VLELanguageSupport"; }
};
