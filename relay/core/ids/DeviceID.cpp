#include "relay/core/ids/DeviceID.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace Kesp {
namespace {

constexpr size_t kWordDigits = 16;

// Hexadecimal digits only; anything else is no identifier (not the digit 0).
std::optional<uint64_t> hexValue(std::string_view group) {
    uint64_t value = 0;
    for (char c : group) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value << 4 | digit;
    }
    return value;
}

}  // namespace

bool DeviceID::toString(std::string& output) const {
    char text[64];
    snprintf(text, sizeof text, "KRP-%016llx%016llx-%016llx", static_cast<unsigned long long>(word1_),
             static_cast<unsigned long long>(word2_), static_cast<unsigned long long>(word3_));
    output = text;
    return true;
}

bool DeviceID::fromString(const std::string& input) {
    std::vector<std::string_view> groups;
    std::string_view rest(input);
    for (;;) {
        const size_t dash = rest.find('-');
        groups.push_back(rest.substr(0, dash));
        if (dash == std::string_view::npos) break;
        rest.remove_prefix(dash + 1);
    }
    if (groups.size() != 3 || groups[0] != kType) return false;
    const std::string_view middle = groups[1];
    // An empty group is no number (not the word 0).
    if (middle.empty() || groups[2].empty()) return false;
    if (middle.size() > 2 * kWordDigits || groups[2].size() > kWordDigits) return false;
    const std::string_view high = middle.size() > kWordDigits ? middle.substr(0, middle.size() - kWordDigits) : "";
    const std::string_view low = middle.size() > kWordDigits ? middle.substr(middle.size() - kWordDigits) : middle;
    const auto w1 = hexValue(high);
    const auto w2 = hexValue(low);
    const auto w3 = hexValue(groups[2]);
    if (!w1 || !w2 || !w3) return false;
    word1_ = *w1;
    word2_ = *w2;
    word3_ = *w3;
    return true;
}

bool DeviceID::is_equal(const DeviceID& other) const {
    return word1_ == other.word1_ && word2_ == other.word2_ && word3_ == other.word3_;
}

bool DeviceID::fromGenericID(const GenericID& other) {
    if (other.getType() != kType) return false;
    const auto* device = dynamic_cast<const DeviceID*>(&other);
    if (!device) return false;
    word1_ = device->word1_;
    word2_ = device->word2_;
    word3_ = device->word3_;
    return true;
}

}  // namespace Kesp
