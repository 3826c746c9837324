#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace pf {

/// How much a program tells on its console, least first.
enum class LogLevel { error = 0, warning = 1, info = 2, debug = 3 };

/// The system log (the console log every program writes to). A line goes to
/// standard error as one write, prefixed with the program's name, process and
/// thread, when its level is within the console's level; or to the sink a test
/// installs, which takes every line. Callable from any thread.
class SystemLog {
public:
    using Sink = std::function<void(std::string_view message)>;

    static void log(LogLevel level, std::string_view message);
    /// A line at the warning level.
    static void log(std::string_view message) { log(LogLevel::warning, message); }
    /// Replaces where lines go; an empty sink restores standard error.
    static void setSink(Sink sink);
    /// Hears every line at the error level, whatever the console's level and
    /// sink (a benchmark fails on one); empty: none. Answers the one replaced.
    static Sink setErrorObserver(Sink observer);

    /// The console's level: PELLORAN_LOG (error, warning, info or debug) when
    /// the program starts, else warning; a program's -v and -q change it.
    static LogLevel level();
    static void setLevel(LogLevel level);
    static bool logs(LogLevel level) { return static_cast<int>(level) <= static_cast<int>(SystemLog::level()); }
    /// "error", "warning", "info", "debug"; nothing for any other name.
    static std::optional<LogLevel> levelNamed(std::string_view name);
    static const char* nameOf(LogLevel level);
};

}  // namespace pf
