#pragma once

#include <functional>
#include <string_view>

namespace pf {

/// The system log (the console log every program writes to). A line goes to
/// standard error as one write, prefixed with the program's name, process and
/// thread, or to the sink a test installs. Callable from any thread.
class SystemLog {
public:
    using Sink = std::function<void(std::string_view message)>;

    static void log(std::string_view message);
    /// Replaces where lines go; an empty sink restores standard error.
    static void setSink(Sink sink);
};

}  // namespace pf
