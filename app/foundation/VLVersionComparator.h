#pragma once

// The one ordering of firmware and version strings ("2.0", "2.15",
// "3.0.0.102", "1.0b3"). A version is read as a list of parts: a run of
// decimal digits, a run of other characters, or a single ".". Numbers compare
// by value, text by ordinary string comparison; a trailing text part marks a
// pre-release (older), a trailing number or "." a later version (newer).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/StringSearch.h"

class VLVersionComparator : public pf::Object {
public:
    /// Kinds of characters and parts.
    enum CharacterType : long {
        VLVersionCharacterTypeNumber = 0,
        VLVersionCharacterTypeText = 1,
        VLVersionCharacterTypeSeparator = 2,
    };

    /// The shared instance, made on first use.
    static std::shared_ptr<VLVersionComparator> defaultComparator();

    /// Separator when the text is exactly "."; number when its first
    /// character is a decimal digit (of any script); text otherwise.
    long typeOfCharacter(std::string_view text) const;
    /// "1.10b3" gives "1", ".", "10", "b", "3"; "1..2" gives "1", ".", ".", "2".
    std::vector<std::string> splitVersionString(std::string_view version) const;
    /// Ascending when `a` is older than `b`, descending when newer.
    pf::ComparisonResult compareVersion(std::string_view a, std::string_view b) const;
};
