#pragma once

#include "relay/core/tqPlatformAbstractionLayer/LogHandler.h"

/// Passes the library's warning lines into the app's log.
class KespPrintfLogHandler : public Kesp::LogHandler {
public:
    /// Every tag, the warning level only.
    KespPrintfLogHandler();
    void logMessage(const char* tag, uint32_t level, const char* text) override;
};
