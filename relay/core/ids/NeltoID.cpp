#include "relay/core/ids/NeltoID.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace Kesp {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Optional 0x prefix, digits up to the first non-hex character; none when no digit starts the piece.
std::optional<uint64_t> leadingHex(std::string_view piece) {
    if (piece.size() > 2 && piece[0] == '0' && (piece[1] == 'x' || piece[1] == 'X') && hexDigit(piece[2]) >= 0) {
        piece.remove_prefix(2);
    }
    if (piece.empty() || hexDigit(piece[0]) < 0) return std::nullopt;
    uint64_t value = 0;
    for (char c : piece) {
        const int d = hexDigit(c);
        if (d < 0) break;
        value = value << 4 | static_cast<uint64_t>(d);
    }
    return value;
}

}  // namespace

void NeltoID::setGroups(uint32_t g1, uint16_t g2, uint16_t g3, uint16_t g4, uint64_t g5) {
    group1_ = g1;
    group2_ = g2;
    group3_ = g3;
    group4_ = g4;
    group5_ = g5;
}

bool NeltoID::toString(std::string& output) const {
    char text[96];
    if (invitee_) {
        snprintf(text, sizeof text, "%u", group1_);
    } else {
        snprintf(text, sizeof text, "%s-%08x-%04x-%04x-%04x-%04llx%04x%04x", getType().c_str(), group1_, group2_,
                 group3_, group4_, static_cast<unsigned long long>(group5_ >> 32),
                 static_cast<unsigned>((group5_ >> 16) & 0xFFFF), static_cast<unsigned>(group5_ & 0xFFFF));
    }
    output = text;
    return true;
}

bool NeltoID::fromString(const std::string& input) {
    if (input.empty()) return false;
    if (input[0] != 'K') {
        size_t i = 0;
        while (i < input.size() && std::isspace(static_cast<unsigned char>(input[i]))) ++i;
        if (i == input.size() || !std::isdigit(static_cast<unsigned char>(input[i]))) return false;
        uint64_t number = 0;
        for (; i < input.size() && std::isdigit(static_cast<unsigned char>(input[i])); ++i) {
            number = number * 10 + static_cast<uint64_t>(input[i] - '0');
            if (number > UINT32_MAX) return false;  // an invitation number has 32 bits
        }
        setGroups(static_cast<uint32_t>(number), 0, 0, 0, 0);
        invitee_ = true;
        return true;
    }

    std::vector<std::string_view> pieces;
    std::string_view rest(input);
    while (!rest.empty()) {
        const size_t dash = rest.find('-');
        if (dash != 0) pieces.push_back(rest.substr(0, dash));
        if (dash == std::string_view::npos) break;
        rest.remove_prefix(dash + 1);
    }
    if (pieces.size() != 6) return false;
    bool fileSystem;
    if (pieces[0] == kUserType) {
        fileSystem = false;
    } else if (pieces[0] == kFileSystemType) {
        fileSystem = true;
    } else {
        return false;
    }
    uint64_t values[5];
    for (size_t i = 0; i < 5; ++i) {
        const auto v = leadingHex(pieces[i + 1]);
        if (!v) return false;
        values[i] = *v;
    }
    setGroups(static_cast<uint32_t>(values[0]), static_cast<uint16_t>(values[1]), static_cast<uint16_t>(values[2]),
              static_cast<uint16_t>(values[3]), values[4]);
    fileSystem_ = fileSystem;
    invitee_ = false;
    return true;
}

}  // namespace Kesp
