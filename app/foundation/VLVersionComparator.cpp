/*
 * Orders version strings by cutting each into typed parts and comparing them pairwise from the
 * left. The first pair that differs decides; when the shared parts are all equal, the type of the
 * longer version's next part does. Splitting and digit comparison work on UTF-16 units, and the
 * public methods convert from and to UTF-8 at the edges.
 */
#include "app/foundation/VLVersionComparator.h"

#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/Strings.h"

namespace {

using pf::ComparisonResult;

long typeOfUnit(char16_t unit) {
    static const pf::CharacterSet digits = pf::CharacterSet::decimalDigitCharacterSet();
    if (unit == u'.') return VLVersionComparator::VLVersionCharacterTypeSeparator;
    if (digits.characterIsMember(unit)) return VLVersionComparator::VLVersionCharacterTypeNumber;
    return VLVersionComparator::VLVersionCharacterTypeText;
}

// Digit runs compare by value whatever their length: without leading zeros,
// the longer run is the larger number, and runs of one length compare digit
// by digit (the digits of a script are consecutive code points).
ComparisonResult compareDigitRuns(const std::u16string& a, const std::u16string& b) {
    // Zeros alone reduce to an empty string, so "0" equals "00", and "007" equals "7". Nothing is
    // converted to an integer, so a long run can't overflow.
    auto significant = [](const std::u16string& s) {
        std::size_t start = s.find_first_not_of(u'0');
        return start == std::u16string::npos ? std::u16string() : s.substr(start);
    };
    std::u16string x = significant(a);
    std::u16string y = significant(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? ComparisonResult::OrderedAscending : ComparisonResult::OrderedDescending;
    int order = x.compare(y);
    if (order < 0) return ComparisonResult::OrderedAscending;
    if (order > 0) return ComparisonResult::OrderedDescending;
    return ComparisonResult::OrderedSame;
}

std::vector<std::u16string> splitVersion(std::string_view version) {
    std::vector<std::u16string> parts;
    std::u16string units = pf::utf16(version);
    if (units.empty()) return parts;
    std::u16string current(1, units[0]);
    long previous = typeOfUnit(units[0]);
    for (std::size_t i = 1; i < units.size(); ++i) {
        long type = typeOfUnit(units[i]);
        // A separator closes its part at once, even before another separator; otherwise ".." would
        // become one part, which typeOfPart calls text.
        if (previous == VLVersionComparator::VLVersionCharacterTypeSeparator || type != previous) {
            parts.push_back(std::move(current));
            current.assign(1, units[i]);
        } else {
            current.push_back(units[i]);
        }
        previous = type;
    }
    // The loop stores a part only when the next one begins, so the last is still pending here.
    parts.push_back(std::move(current));
    return parts;
}

// The first unit is enough for parts from splitVersion, which hold one type each. Other text
// reaches this through typeOfCharacter: "1b" is a number, while ".." and an empty string are text.
long typeOfPart(const std::u16string& part) {
    if (part == u".") return VLVersionComparator::VLVersionCharacterTypeSeparator;
    if (!part.empty() && typeOfUnit(part[0]) == VLVersionComparator::VLVersionCharacterTypeNumber)
        return VLVersionComparator::VLVersionCharacterTypeNumber;
    return VLVersionComparator::VLVersionCharacterTypeText;
}

}  // namespace

std::shared_ptr<VLVersionComparator> VLVersionComparator::defaultComparator() {
    static const std::shared_ptr<VLVersionComparator> shared = std::make_shared<VLVersionComparator>();
    return shared;
}

long VLVersionComparator::typeOfCharacter(std::string_view text) const {
    return typeOfPart(pf::utf16(text));
}

std::vector<std::string> VLVersionComparator::splitVersionString(std::string_view version) const {
    std::vector<std::string> parts;
    for (const std::u16string& part : splitVersion(version)) parts.push_back(pf::utf8(part));
    return parts;
}

pf::ComparisonResult VLVersionComparator::compareVersion(std::string_view a, std::string_view b) const {
    constexpr long kNumber = VLVersionCharacterTypeNumber;
    constexpr long kText = VLVersionCharacterTypeText;
    const auto partsA = splitVersion(a);
    const auto partsB = splitVersion(b);
    const std::size_t common = std::min(partsA.size(), partsB.size());
    for (std::size_t i = 0; i < common; ++i) {
        const long ka = typeOfPart(partsA[i]);
        const long kb = typeOfPart(partsB[i]);
        if (ka == kb) {
            ComparisonResult order = ComparisonResult::OrderedSame;
            if (ka == kNumber) {
                // "2.15" against "2.9" gets here with "15" and "9": two digits against one, so the
                // first is newer.
                order = compareDigitRuns(partsA[i], partsB[i]);
            } else if (ka == kText) {
                order = pf::compare(pf::utf8(partsA[i]), pf::utf8(partsB[i]));
            }
            if (order != ComparisonResult::OrderedSame) return order;
            continue;
        }
        // Text sorts below numbers and separators; a number above a separator.
        if (kb == kText) return ComparisonResult::OrderedDescending;
        if (ka == kText) return ComparisonResult::OrderedAscending;
        // Neither part is text here and the types differ, so one is a number and the other a
        // separator: "1..2" is older than "1.2", because its third part is "." against "2".
        return ka == kNumber ? ComparisonResult::OrderedDescending : ComparisonResult::OrderedAscending;
    }
    if (partsA.size() == partsB.size()) return ComparisonResult::OrderedSame;
    // The longer version is a pre-release when it goes on with text, else later.
    const bool aLonger = partsA.size() > partsB.size();
    // The sizes differ, so the longer list has a part at index common. "1.0b3" against "1.0"
    // shares three parts and goes on with "b", so it is older; "1.0.1" goes on with "." and is
    // newer. An empty version has no parts, so it is older than "1" but newer than "b".
    const bool nextIsText = typeOfPart(aLonger ? partsA[common] : partsB[common]) == kText;
    if (aLonger) return nextIsText ? ComparisonResult::OrderedAscending : ComparisonResult::OrderedDescending;
    return nextIsText ? ComparisonResult::OrderedDescending : ComparisonResult::OrderedAscending;
}
