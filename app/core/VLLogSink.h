#pragma once

// Where this subsystem's log lines go until the file logger (VLFileLog) is
// part of the application: the installed sink, or standard error. Levels
// and contexts are the logger's (level 1 "D", context 8 "Sys").

#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLLogSink {
public:
    virtual ~VLLogSink() = default;
    virtual void log(int level, int context, const std::string& message) = 0;
};

/// Sends one line to the installed sink (VLServiceProvider<VLLogSink>).
void VLLogLine(int level, int context, const std::string& message);
