#include "app/foundation/NSArray_Additions.h"

#include <algorithm>

std::vector<std::string> arrayWithLettersOfTheAlphabet() {
    std::vector<std::string> letters{"#"};
    for (char c = 'A'; c <= 'Z'; ++c) letters.emplace_back(1, c);
    return letters;
}

std::vector<std::string> arrayWithLettersOfTheAlphabetReversed(bool reversed) {
    auto letters = arrayWithLettersOfTheAlphabet();
    if (reversed) std::reverse(letters.begin(), letters.end());
    return letters;
}

pf::Array reverse(const pf::Array& array) {
    return pf::Array(array.rbegin(), array.rend());
}

pf::Array repeatingSubArrayWithRange(const pf::Array& array, pf::Range range) {
    const std::size_t count = array.size();
    if (count < 2) return array;
    if (range.location >= count) return {};
    const std::size_t length = std::min<std::size_t>(range.length, count);
    const auto begin = array.begin() + static_cast<std::ptrdiff_t>(range.location);
    if (range.location + length < count) return pf::Array(begin, begin + static_cast<std::ptrdiff_t>(length));
    pf::Array window(begin, array.end());
    const std::size_t wrapped = length - (count - range.location);
    window.insert(window.end(), array.begin(), array.begin() + static_cast<std::ptrdiff_t>(wrapped));
    return window;
}

pf::Array reverseRepeatingArrayWithRange(const pf::Array& array, pf::Range range) {
    const std::size_t count = array.size();
    if (count >= 2 && range.location >= count) return {};
    std::size_t location = count == 0 ? 0 : count - 1 - std::min(range.location, count - 1);
    return repeatingSubArrayWithRange(reverse(array), pf::Range{location, range.length});
}

pf::Array getABatchOfItems(long count, const pf::Array& array, long index) {
    const long size = static_cast<long>(array.size());
    if (index < 0 || index > size || count < 0) return {};
    const auto begin = array.begin() + index;
    if (size <= count || index + count >= size) return pf::Array(begin, array.end());
    return pf::Array(begin, begin + count);
}

pf::Array objectsNotInArray(const pf::Array& array, const pf::Array& other) {
    pf::Array result;
    for (const auto& value : array) {
        bool found = std::any_of(other.begin(), other.end(), [&](const pf::Value& o) { return value.isEqual(o); });
        if (!found) result.push_back(value);
    }
    return result;
}

bool isCurrentArrayEqualToArray(const pf::Array& array, const pf::Array& other) {
    if (array.size() != other.size()) return false;
    // Each entry of the other array answers for one entry of this one.
    std::vector<bool> used(other.size(), false);
    for (const auto& value : array) {
        bool matched = false;
        for (std::size_t i = 0; i < other.size(); ++i) {
            if (!used[i] && value.isEqual(other[i])) {
                used[i] = true;
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    }
    return true;
}
