#include "platform/system/CrashReporter.h"

#include <deque>
#include <mutex>

namespace pf {

namespace {

std::mutex gMutex;
std::deque<std::string>& lines() {
    static std::deque<std::string> gLines;
    return gLines;
}

}  // namespace

void CrashReporter::log(std::string_view line) {
    std::lock_guard lock(gMutex);
    auto& all = lines();
    all.emplace_back(line);
    while (all.size() > kCapacity) all.pop_front();
}

std::vector<std::string> CrashReporter::recentLines() {
    std::lock_guard lock(gMutex);
    return {lines().begin(), lines().end()};
}

void CrashReporter::clearLog() {
    std::lock_guard lock(gMutex);
    lines().clear();
}

}  // namespace pf
