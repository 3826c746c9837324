#include "relay/core/tqPlatformAbstractionLayer/EventSource.h"

#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"

namespace Kesp {

EventSource::EventSource(const EventSourceFuncs* funcs, void* userData, FreeFunction freeFunction)
    : userData_(userData), funcs_(funcs), freeFunction_(freeFunction) {}

EventSource::~EventSource() {
    const int32_t refCount = refCount_.load();
    KESP_ASSERT(refCount == 0);
    if (freeFunction_ != nullptr) freeFunction_(this);
    setUserData(nullptr);
}

void EventSource::ref() {
    refCount_.fetch_add(1, std::memory_order_relaxed);
}

void EventSource::deref() {
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void EventSource::addPoll(pollfd* record) {
    MutexLocker lock(mutex_);
    polls_.push_back(record);
    EventLoop* loop = registeredWithLoop();
    if (loop != nullptr) loop->attachPollEntry(record, priority_);
}

}  // namespace Kesp
