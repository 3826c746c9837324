#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

/// A universally unique identifier.
class UUID {
public:
    /// A new random (version 4) identifier.
    UUID();
    explicit UUID(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}
    /// Parses "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" in either case.
    static std::optional<UUID> fromString(std::string_view text);

    /// Upper-case with hyphens, as the platform prints it.
    std::string UUIDString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    bool operator==(const UUID&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace pf
