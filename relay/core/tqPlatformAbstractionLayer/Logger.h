#pragma once

#include <cstdarg>
#include <cstdint>

namespace Kesp {

class LogHandler;

/// The process-wide logger: hands each accepted line to the installed handlers,
/// newest first. Prints nothing itself.
class Logger {
public:
    enum class LogLevel : uint32_t { Error = 1, Critical = 2, Warning = 4, Message = 8, Info = 16, Debug = 32 };

    static constexpr uint32_t level(LogLevel l) { return static_cast<uint32_t>(l); }

    /// Longest text handed to a handler; longer text is cut.
    static constexpr int kMaxLineLength = 1023;

    static void Error(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Critical(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Warning(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Message(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Info(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Debug(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Logv(const char* tag, uint32_t level, const char* format, va_list args)
        __attribute__((format(printf, 3, 0)));

    /// Keeps every level bit b with b <= level; 0 or less logs nothing.
    static void SetMinimumLogLevel(int level);
    static uint32_t logLevelMask();

    /// The library's own console lines (its tunnels', links' and threads'
    /// state): printed on standard output when their level is within the
    /// console's (Error up to Debug; Warning unless the program sets it).
    static void Console(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void SetConsoleLevel(LogLevel level);

    /// The logger does not own handlers; a handler must outlive its
    /// installation. Both may run while other threads log: uninstalling
    /// returns once no line is inside the handler. Neither may be called from
    /// within a handler.
    static void InstallHandler(LogHandler* handler);
    static void UninstallHandler(LogHandler* handler);
};

}  // namespace Kesp
