#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "relay/core/tqPlatformAbstractionLayer/LogHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"

namespace rpctest {

/// Waits for a log line that contains a text: the library says when a
/// time-out has started, and the test moves its clock only then.
class LogWaiter : public Kesp::LogHandler {
public:
    explicit LogWaiter(std::string text) : Kesp::LogHandler("*", 0x3f), text_(std::move(text)) {
        Kesp::Logger::InstallHandler(this);
    }
    ~LogWaiter() override { Kesp::Logger::UninstallHandler(this); }
    void logMessage(const char*, uint32_t, const char* line) override {
        if (std::string(line).find(text_) == std::string::npos) return;
        std::lock_guard<std::mutex> l(mutex_);
        ++seen_;
        changed_.notify_all();
    }
    /// True once the line has come `count` times; false after 30 s.
    bool wait(int count = 1) {
        std::unique_lock<std::mutex> l(mutex_);
        return changed_.wait_for(l, std::chrono::seconds(30), [&] { return seen_ >= count; });
    }

private:
    const std::string text_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int seen_ = 0;
};

/// A manual clock in force while alive.
class ClockInstall {
public:
    explicit ClockInstall(Kesp::ManualTimeSource& clock) { Kesp::TimeSource::install(&clock); }
    ~ClockInstall() { Kesp::TimeSource::install(nullptr); }
};

}  // namespace rpctest
