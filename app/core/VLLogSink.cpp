/*
 * Hands a line to the installed sink, else to the file log as an argument, so a percent sign in it
 * is not read as a format.
 */
#include "app/core/VLLogSink.h"

#include "app/foundation/VLFileLog.h"

void VLLogLine(int level, int context, const std::string& message) {
    if (auto sink = VLServiceProvider<VLLogSink>::current()) {
        sink->log(level, context, message);
        return;
    }
    VLFileLog(level, context, "%@", message);
}
