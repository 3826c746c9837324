/*
 * Routes each log line to an installed sink or, within the console's level, to standard error,
 * with error lines going to an observer first. The sink and the observer sit behind one mutex,
 * which is held only to copy or replace their pointers. The level is a separate atomic, so
 * checking it takes no lock.
 */
#include "platform/system/SystemLog.h"

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace pf {

namespace {

std::mutex gSystemLogMutex;
// Shared pointers let a log call keep its callback alive while another thread replaces it.
std::shared_ptr<SystemLog::Sink> gSink;
std::shared_ptr<SystemLog::Sink> gErrorObserver;

// Carries on after partial writes and interrupted calls. Any other failure drops the rest
// silently, as there is nowhere left to report it.
void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

LogLevel levelFromEnvironment() {
    const char* named = std::getenv("PELLORAN_LOG");
    if (!named || !*named) return LogLevel::warning;
    if (auto level = SystemLog::levelNamed(named)) return *level;
    // Told once, straight to the console: the level itself is what is wrong.
    writeAll(STDERR_FILENO, std::string(program_invocation_short_name) + ": PELLORAN_LOG=" + named +
                                " is not error, warning, info or debug; warning is used\n");
    return LogLevel::warning;
}

// A function-local static, so the environment is read once, at the first use, even if that comes
// during another file's static initialization.
std::atomic<int>& consoleLevel() {
    static std::atomic<int> level{static_cast<int>(levelFromEnvironment())};
    return level;
}

}  // namespace

void SystemLog::log(LogLevel level, std::string_view message) {
    std::shared_ptr<Sink> sink;
    std::shared_ptr<Sink> errorObserver;
    {
        std::lock_guard lock(gSystemLogMutex);
        sink = gSink;
        if (level == LogLevel::error) errorObserver = gErrorObserver;
    }
    // Called with the mutex released, so a callback may itself call setSink or setErrorObserver
    // without deadlocking.
    if (errorObserver) (*errorObserver)(message);
    if (sink) {
        (*sink)(message);
        return;
    }
    // Checked only after the observer and the sink, which therefore hear lines the console would
    // leave out.
    if (!logs(level)) return;
    // Built as one string so that prefix, message and newline go out in a single write, not mixed
    // with other threads' lines.
    std::string line = std::string(program_invocation_short_name) + "[" + std::to_string(::getpid()) + ":" +
                       std::to_string(static_cast<long>(::syscall(SYS_gettid))) + "] ";
    line.append(message);
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    writeAll(STDERR_FILENO, line);
}

void SystemLog::setSink(Sink sink) {
    std::lock_guard lock(gSystemLogMutex);
    // An empty function is stored as null, which is what log tests before falling back to standard
    // error.
    gSink = sink ? std::make_shared<Sink>(std::move(sink)) : nullptr;
}

SystemLog::Sink SystemLog::setErrorObserver(Sink observer) {
    std::shared_ptr<Sink> replaced;
    {
        std::lock_guard lock(gSystemLogMutex);
        replaced = gErrorObserver;
        gErrorObserver = observer ? std::make_shared<Sink>(std::move(observer)) : nullptr;
    }
    // A copy of the old observer, so the caller can put it back later. A log call that had already
    // fetched it may still be running it.
    return replaced ? *replaced : Sink();
}

LogLevel SystemLog::level() {
    // Relaxed order is enough: the level stands alone and publishes no other data.
    return static_cast<LogLevel>(consoleLevel().load(std::memory_order_relaxed));
}

void SystemLog::setLevel(LogLevel level) {
    consoleLevel().store(static_cast<int>(level), std::memory_order_relaxed);
}

const char* SystemLog::nameOf(LogLevel level) {
    switch (level) {
        case LogLevel::error:
            return "error";
        case LogLevel::warning:
            return "warning";
        case LogLevel::info:
            return "info";
        case LogLevel::debug:
            // Leaves the switch for the return below, which also gives any value outside the enum
            // a name.
            break;
    }
    return "debug";
}

std::optional<LogLevel> SystemLog::levelNamed(std::string_view name) {
    if (name == "error") return LogLevel::error;
    if (name == "warning") return LogLevel::warning;
    if (name == "info") return LogLevel::info;
    if (name == "debug") return LogLevel::debug;
    return std::nullopt;
}

}  // namespace pf
