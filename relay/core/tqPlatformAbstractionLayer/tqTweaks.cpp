#include "relay/core/tqPlatformAbstractionLayer/tqTweaks.h"

#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"

#include <map>

namespace Kesp {

namespace {
struct Table {
    Mutex lock;
    std::map<std::string, int32_t> tweaks;
    std::map<std::string, std::string> tweakStrings;
};
Table& table() {
    static Table t;
    return t;
}
}  // namespace

bool tqTweaks::set(const std::string& name, int32_t value) {
    Table& t = table();
    MutexLocker lock(t.lock);
    t.tweaks.erase(name);
    t.tweaks.emplace(name, value);
    return true;
}

bool tqTweaks::get(const std::string& name, int32_t* value) {
    Table& t = table();
    MutexLocker lock(t.lock);
    auto it = t.tweaks.find(name);
    if (it == t.tweaks.end()) return false;
    *value = it->second;
    return true;
}

}  // namespace Kesp
