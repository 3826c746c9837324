/*
 * Holds one process-wide sink, created empty on first use; log lines are discarded until setSink
 * installs a callable one.
 */
#include "platform/media/cast/CastLogger.h"

#include <utility>

namespace pf {

namespace {

CastLogger::Sink& castLoggerSink() {
    static CastLogger::Sink sink;
    return sink;
}

}  // namespace

void CastLogger::setSink(Sink sink) {
    castLoggerSink() = std::move(sink);
}

void CastLogger::log(std::string_view function, std::string_view message) {
    if (const Sink& sink = castLoggerSink()) sink(function, message);
}

}  // namespace pf
