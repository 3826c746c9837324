#include "app/core/VLLogSink.h"

#include <cstdio>

void VLLogLine(int level, int context, const std::string& message) {
    if (auto sink = VLServiceProvider<VLLogSink>::current()) {
        sink->log(level, context, message);
        return;
    }
    std::fprintf(stderr, "%d - %d - %s\n", level, context, message.c_str());
}
