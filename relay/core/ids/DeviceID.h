#pragma once

#include <cstdint>

#include "relay/core/ids/GenericID.h"

namespace Kesp {

/// A device identifier: type "KRP" and a 192-bit value, text form
/// "KRP-" + 32 hex digits + "-" + 16 hex digits (53 characters).
class DeviceID : public GenericID {
public:
    static constexpr const char* kType = "KRP";

    DeviceID() = default;
    DeviceID(uint64_t word1, uint64_t word2, uint64_t word3) : word1_(word1), word2_(word2), word3_(word3) {}

    bool toString(std::string& output) const override;
    /// Three dash-separated groups, the first exactly "KRP"; the middle group
    /// holds at most 32 hex digits, the last at most 16. Unchanged on false.
    bool fromString(const std::string& input) override;
    std::string getType() const override { return kType; }
    virtual bool is_equal(const DeviceID& other) const;
    /// Copies another identifier of type "KRP"; false (unchanged) for other types.
    virtual bool fromGenericID(const GenericID& other);

    uint64_t word1() const { return word1_; }
    uint64_t word2() const { return word2_; }
    uint64_t word3() const { return word3_; }

private:
    uint64_t word1_ = 0;
    uint64_t word2_ = 0;
    uint64_t word3_ = 0;
};

}  // namespace Kesp
