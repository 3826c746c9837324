#include "platform/net/ConnectionGuard.h"

#include <memory>
#include <mutex>

namespace pf {

namespace {

std::mutex& guardMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<ConnectionGuard>& guardSlot() {
    static std::shared_ptr<ConnectionGuard> guard;
    return guard;
}

}  // namespace

void setConnectionGuard(ConnectionGuard guard) {
    std::lock_guard lock(guardMutex());
    guardSlot() = guard ? std::make_shared<ConnectionGuard>(std::move(guard)) : nullptr;
}

bool connectionAllowed(const std::string& host, const std::string& address, std::uint16_t port) {
    std::shared_ptr<ConnectionGuard> guard;
    {
        std::lock_guard lock(guardMutex());
        guard = guardSlot();
    }
    // Called outside the lock: the guard may report a test failure, which takes locks of its own.
    return !guard || (*guard)(host, address, port);
}

}  // namespace pf
