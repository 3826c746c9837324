#pragma once

#include <optional>
#include <string>

namespace pf {

/// The hardware model string, as the kernel names the machine ("iPhone6,1"
/// on a phone). Settable, so a test can be any model; by default the
/// machine name `uname` reports ("x86_64"). Callable from any thread.
class HardwareModel {
public:
    static std::string machine();
    /// Replaces the model string; none goes back to the machine's own.
    static void setMachine(std::optional<std::string> machine);
};

}  // namespace pf
