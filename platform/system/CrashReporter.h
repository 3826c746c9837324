#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

/// What the crash reporter tells the program that started it.
class CrashReporterDelegate {
public:
    virtual ~CrashReporterDelegate() = default;
    /// The previous run ended in a crash (told once, during `start`).
    virtual void crashReporterDidDetectCrashInPreviousRun() {}
};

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

    /// Starts reporting; the delegate hears about a crash of the previous run.
    /// Headless nothing is uploaded: the starts are only counted.
    static void start(const std::shared_ptr<CrashReporterDelegate>& delegate);
    static long startCount();
    /// Tests: the next start finds a crash of the previous run.
    static void setCrashedInPreviousRun(bool crashed);
    static void resetForTesting();
};

}  // namespace pf
