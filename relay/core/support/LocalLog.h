#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Stand-in for the library logger until the runtime's Kesp::Logger lands: every
// diagnostic of these modules goes through localLog(), so switching is one edit.
namespace Kesp {

enum LocalLogLevel : uint32_t {
    kLogError = 1,
    kLogCritical = 2,
    kLogWarning = 4,
    kLogMessage = 8,
    kLogInfo = 16,
    kLogDebug = 32,
};

/// Formats one diagnostic line (cut to 1023 characters) and hands it to the sink.
void localLog(uint32_t level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

/// Receives every line; the default writes Error, Critical and Warning lines to stderr.
using LocalLogSink = std::function<void(uint32_t level, const char* tag, const std::string& text)>;
/// Replaces the sink (tests capture lines); an empty sink restores the default.
void setLocalLogSink(LocalLogSink sink);

}  // namespace Kesp
