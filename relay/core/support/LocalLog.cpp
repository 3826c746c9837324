#include "relay/core/support/LocalLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Kesp {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LocalLogSink& sink() {
    static LocalLogSink s;
    return s;
}

}  // namespace

void localLog(uint32_t level, const char* tag, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);

    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sink()) {
        sink()(level, tag, text);
    } else if (level <= kLogWarning) {
        fprintf(stderr, "[%s] %s%s", tag ? tag : "", text, (*text && text[strlen(text) - 1] == '\n') ? "" : "\n");
    }
}

void setLocalLogSink(LocalLogSink s) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(s);
}

}  // namespace Kesp
