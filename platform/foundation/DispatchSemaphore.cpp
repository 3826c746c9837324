#include "platform/foundation/DispatchSemaphore.h"

#include "platform/foundation/Activity.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ProgrammingError.h"

namespace pf {

DispatchSemaphore::DispatchSemaphore(long value) : value_(value) {
    if (value < 0) programmingError("a semaphore cannot start below zero");
}

std::shared_ptr<DispatchSemaphore> DispatchSemaphore::create(long value) {
    return std::make_shared<DispatchSemaphore>(value);
}

bool DispatchSemaphore::signal() {
    std::lock_guard lock(mutex_);
    ++value_;
    if (waiters_ == 0) return false;
    cv_.notify_one();
    return true;
}

void DispatchSemaphore::wait() {
    waitUntil(Clock::kForever);
}

bool DispatchSemaphore::waitFor(TimeInterval timeout) {
    return waitUntil(Clock::current().now() + timeout);
}

bool DispatchSemaphore::waitUntil(TimeInterval deadline) {
    std::unique_lock lock(mutex_);
    ++waiters_;
    const bool taken = Activity::wait(
        lock, cv_, [this] { return value_ > 0; }, deadline);
    --waiters_;
    if (taken) --value_;
    return taken;
}

}  // namespace pf
