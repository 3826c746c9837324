#include "platform/foundation/UUID.h"

#include <cstdlib>

#include "platform/foundation/Hex.h"
#include "platform/foundation/SecureRandom.h"

namespace pf {

UUID::UUID() {
    // An identifier that might repeat is worse than none.
    if (!SecureRandom::fill(bytes_.data(), bytes_.size())) std::abort();
    bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);
    bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 8 && i != 13 && i != 18 && i != 23) digits += text[i];
    auto bytes = Hex::decode(digits);
    if (!bytes) return std::nullopt;
    std::array<std::uint8_t, 16> out{};
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return UUID(out);
}

std::string UUID::UUIDString() const {
    std::string hex = Hex::encode(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()), true);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

}  // namespace pf
