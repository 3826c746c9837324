#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Kesp {

/// Receives the logger's accepted lines. A handler takes a line when its tag
/// filter is "*", equals the line's tag, or is empty for a line without tag,
/// and its level mask has the line's level bit.
class LogHandler {
public:
    LogHandler(std::string tagFilter, uint32_t levelMask) : tagFilter_(std::move(tagFilter)), levelMask_(levelMask) {}
    virtual ~LogHandler() = default;
    LogHandler(const LogHandler&) = delete;
    LogHandler& operator=(const LogHandler&) = delete;

    /// May be called from several threads at once; tag is null for untagged lines.
    virtual void logMessage(const char* tag, uint32_t level, const char* text) = 0;

    const std::string& tagFilter() const { return tagFilter_; }
    uint32_t levelMask() const { return levelMask_; }

private:
    friend class Logger;
    std::string tagFilter_;
    uint32_t levelMask_;
    std::atomic<LogHandler*> next_{nullptr};
};

}  // namespace Kesp
