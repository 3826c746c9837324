#pragma once

#include "relay/core/tqPlatformAbstractionLayer/LogHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kesptest {

/// For death tests of fatal assertions whose line is not known to the test.
inline bool exitedWithFailure(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

/// Fatal lines go to standard output; death tests read standard error.
inline void stdoutToStderr() {
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

/// Collects log lines; installs itself for its lifetime.
class CapturingHandler : public Kesp::LogHandler {
public:
    struct Line {
        std::string tag;  // "<null>" for an untagged line
        uint32_t level;
        std::string text;
    };

    explicit CapturingHandler(std::string filter = "*", uint32_t mask = 63, bool install = true)
        : LogHandler(std::move(filter), mask), installed_(install) {
        if (installed_) Kesp::Logger::InstallHandler(this);
    }
    ~CapturingHandler() override {
        if (installed_) Kesp::Logger::UninstallHandler(this);
        // Lines another thread logged before are written before they go.
        std::lock_guard<std::mutex> lock(mutex_);
    }

    void logMessage(const char* tag, uint32_t level, const char* text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({tag != nullptr ? tag : "<null>", level, text});
    }

    std::vector<Line> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    size_t count(const std::string& needle) {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const Line& l : lines_) n += l.text.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    bool installed_;
    std::mutex mutex_;
    std::vector<Line> lines_;
};

/// How long a wait for another thread may take before the test fails: it
/// only turns a hang into a failure, so it lies far beyond what a loaded or
/// sanitized run needs.
inline constexpr std::chrono::milliseconds kHangBound{30000};

/// Waits until the predicate holds; for results produced on other threads.
/// It looks again at growing intervals (up to a millisecond) instead of
/// spinning, so that the threads it waits for get the processor.
inline bool eventually(const std::function<bool()>& predicate, std::chrono::milliseconds bound = kHangBound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::chrono::microseconds pause{1};
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(1000));
    }
    return true;
}

/// A flag one thread sets and another waits for.
class Latch {
public:
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    bool wait(std::chrono::milliseconds bound = kHangBound) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, bound, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

}  // namespace kesptest
