#pragma once

#include "relay/core/tqPlatformAbstractionLayer/EventSourceFuncs.h"
#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Kesp {

class EventLoop;

/// The reference-counted unit an event loop dispatches. Created with a count
/// of 0; the loop holds one reference while attached; deref() to 0 frees it.
class EventSource {
public:
    using FreeFunction = void (*)(EventSource* source);

    EventSource(const EventSourceFuncs* funcs, void* userData, FreeFunction freeFunction = nullptr);
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    void ref();
    void deref();
    int32_t refCount() const { return refCount_.load(); }

    /// Watches one more descriptor record (owned by the caller, kept alive with the source).
    void addPoll(pollfd* record);

    int32_t priority() const { return priority_; }
    void* userData() const { return userData_.load(std::memory_order_acquire); }
    /// Owners clear it so that a later dispatch finds no owner.
    void setUserData(void* userData) { userData_.store(userData, std::memory_order_release); }
    const EventSourceFuncs* funcs() const { return funcs_; }
    EventLoop* registeredWithLoop() const { return registeredWithLoop_.load(std::memory_order_acquire); }

protected:
    /// Sources are freed by deref(); the count must be 0 by then.
    virtual ~EventSource();

private:
    friend class EventLoop;

    const int32_t priority_ = 0;
    Mutex mutex_;  // guards polls_
    std::vector<pollfd*> polls_;
    std::atomic<void*> userData_;
    const EventSourceFuncs* funcs_;
    FreeFunction freeFunction_;
    std::atomic<EventLoop*> registeredWithLoop_{nullptr};
    std::atomic<bool> ready_{false};
    EventSource* next_ = nullptr;  // the loop's list, guarded by its lock
    std::atomic<int32_t> refCount_{0};
};

}  // namespace Kesp
