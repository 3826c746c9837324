/*
 * Guards the lock's name with a mutex of its own, so naming never waits for whoever holds the
 * lock.
 */
#include "platform/foundation/Lock.h"

namespace pf {

std::string Lock::name() const {
    std::lock_guard lock(nameMutex_);
    return name_;
}

void Lock::setName(const std::string& name) {
    std::lock_guard lock(nameMutex_);
    name_ = name;
}

}  // namespace pf
