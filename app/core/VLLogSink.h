#pragma once

// Where this subsystem's log lines go: the installed sink (tests), else the
// file logger (VLFileLog). Levels and contexts are the logger's (level 1
// "D", context 8 "Sys").

#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLLogSink {
public:
    virtual ~VLLogSink() = default;
    virtual void log(int level, int context, const std::string& message) = 0;
};

/// Sends one line to the installed sink (VLServiceProvider<VLLogSink>).
void VLLogLine(int level, int context, const std::string& message);
