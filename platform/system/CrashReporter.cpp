#include "platform/system/CrashReporter.h"

#include <mutex>

namespace pf {

namespace {

/// The most recent lines in a ring of `kCapacity` slots; a slot's string is
/// reused, so a line costs no allocation once the ring has filled.
struct Ring {
    std::vector<std::string> slots;
    std::size_t next = 0;   // the slot the next line goes to
    std::size_t count = 0;  // lines held
};

std::mutex gCrashReporterMutex;
Ring& ring() {
    static Ring gRing;
    return gRing;
}

long gStarts = 0;
bool gCrashedBefore = false;

}  // namespace

void CrashReporter::start(const std::shared_ptr<CrashReporterDelegate>& delegate) {
    bool crashed = false;
    {
        std::lock_guard lock(gCrashReporterMutex);
        ++gStarts;
        crashed = gCrashedBefore;
        gCrashedBefore = false;
    }
    if (crashed && delegate) delegate->crashReporterDidDetectCrashInPreviousRun();
}

long CrashReporter::startCount() {
    std::lock_guard lock(gCrashReporterMutex);
    return gStarts;
}

void CrashReporter::setCrashedInPreviousRun(bool crashed) {
    std::lock_guard lock(gCrashReporterMutex);
    gCrashedBefore = crashed;
}

void CrashReporter::resetForTesting() {
    std::lock_guard lock(gCrashReporterMutex);
    gStarts = 0;
    gCrashedBefore = false;
}

void CrashReporter::log(std::string_view line) {
    std::lock_guard lock(gCrashReporterMutex);
    Ring& r = ring();
    if (r.slots.size() < kCapacity) r.slots.resize(kCapacity);
    r.slots[r.next].assign(line);
    r.next = (r.next + 1) % kCapacity;
    if (r.count < kCapacity) ++r.count;
}

std::vector<std::string> CrashReporter::recentLines() {
    std::lock_guard lock(gCrashReporterMutex);
    const Ring& r = ring();
    std::vector<std::string> out;
    out.reserve(r.count);
    std::size_t first = (r.next + kCapacity - r.count) % kCapacity;
    for (std::size_t i = 0; i < r.count; ++i) out.push_back(r.slots[(first + i) % kCapacity]);
    return out;
}

void CrashReporter::clearLog() {
    std::lock_guard lock(gCrashReporterMutex);
    Ring& r = ring();
    r.next = 0;
    r.count = 0;
}

}  // namespace pf
