/*
 * Maps run-loop mode names to mask bits through one process-wide table, where a custom name keeps
 * its bit for the life of the process.
 */
#include "platform/foundation/RunLoopModes.h"

#include <mutex>
#include <unordered_map>

#include "platform/foundation/ProgrammingError.h"
#include "platform/foundation/RunLoop.h"

namespace pf {

namespace {

struct ModeTable {
    std::mutex mutex;
    std::unordered_map<std::string, RunLoopModes::Mask> bits;
    int next = 2;
};

ModeTable& modeTable() {
    // Never deleted, so a thread still running while static objects are destroyed can look up
    // modes.
    static auto* t = new ModeTable;
    return *t;
}

}  // namespace

RunLoopModes::Mask RunLoopModes::bit(const std::string& mode) {
    // Most callers pass the constant itself.
    if (&mode == &RunLoop::kDefaultMode) return kDefault;
    if (mode == RunLoop::kDefaultMode) return kDefault;
    if (mode == RunLoop::kCommonModes) return kCommon;
    if (mode.empty()) programmingError("a run-loop mode needs a name");
    auto& t = modeTable();
    // Held over both lookup and insertion; otherwise two threads could give one new name two bits.
    std::lock_guard lock(t.mutex);
    auto it = t.bits.find(mode);
    if (it != t.bits.end()) return it->second;
    if (t.next >= 64) programmingError("too many run-loop modes (more than 62 custom names)");
    // The first custom name gets 1 << 2 = 4, since bits 0 and 1 are the fixed masks; the last gets
    // 1 << 63.
    Mask m = Mask{1} << t.next++;
    t.bits.emplace(mode, m);
    return m;
}

RunLoopModes::Mask RunLoopModes::mask(const std::vector<std::string>& modes) {
    Mask m = 0;
    for (const auto& mode : modes) m |= bit(mode);
    return m;
}

RunLoopModes::Mask RunLoopModes::accepted(const std::string& mode) {
    Mask m = bit(mode);
    // Running "in the common modes" means running in the default mode.
    if (m == kDefault || m == kCommon) return kDefault | kCommon;
    return m;
}

}  // namespace pf
