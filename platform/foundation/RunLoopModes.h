#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

/// Run-loop modes as bits, so that checking whether an item may run in the
/// mode a loop runs in is one AND. The default mode and the common-modes
/// marker have fixed bits; custom mode names get theirs on first use.
/// Runtime internals: use the mode names of RunLoop.
class RunLoopModes {
public:
    using Mask = std::uint64_t;
    static constexpr Mask kDefault = 1;
    static constexpr Mask kCommon = 2;

    /// The bit an item scheduled in `mode` carries.
    static Mask bit(const std::string& mode);
    static Mask mask(const std::vector<std::string>& modes);
    /// What a loop running in `mode` accepts: the mode's bit, and the common
    /// marker when the mode is one of the common modes (the default mode).
    static Mask accepted(const std::string& mode);
};

}  // namespace pf
