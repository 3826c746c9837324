#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

/// The crash reporter's log: the lines a crash report carries of what the
/// program did last. Kept in memory, the most recent `kCapacity` lines.
/// Callable from any thread.
class CrashReporter {
public:
    static constexpr std::size_t kCapacity = 500;

    static void log(std::string_view line);
    /// Oldest first.
    static std::vector<std::string> recentLines();
    static void clearLog();
};

}  // namespace pf
