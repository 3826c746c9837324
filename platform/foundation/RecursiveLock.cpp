/*
 * Guards the name with its own mutex, so naming does not wait for the lock's holder.
 */
#include "platform/foundation/RecursiveLock.h"

namespace pf {

std::string RecursiveLock::name() const {
    std::lock_guard lock(nameMutex_);
    return name_;
}

void RecursiveLock::setName(const std::string& name) {
    std::lock_guard lock(nameMutex_);
    name_ = name;
}

}  // namespace pf
