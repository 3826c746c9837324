#include "relay/core/tqPlatformAbstractionLayer/Timer.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"
#include "relay/core/tqPlatformAbstractionLayer/EventSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"

namespace Kesp {

/// One arming of a timer; lives as long as its event source.
class TimerImpl {
public:
    TimerImpl(Timer* owner, uint32_t milliseconds)
        : owner_(owner), periodUs_(milliseconds * 1000u), lastArmingUs_(monotonicMicroseconds()) {}

    static const EventSourceFuncs Timer_SourceFuncs;

    static bool Prepare(EventSource* source, int32_t* timeout) {
        TimerImpl* self = of(source);
        if (self == nullptr) {
            *timeout = 0;
            return true;
        }
        const int64_t elapsed = monotonicMicroseconds() - self->lastArmingUs_;
        if (elapsed >= self->periodUs_) {
            *timeout = 0;
            return true;
        }
        // Rounded up: a wait of 0 with nothing ready would block the loop for good
        // when less than a millisecond is left.
        *timeout = static_cast<int32_t>((self->periodUs_ - elapsed + 999) / 1000);
        return false;
    }

    static bool Check(EventSource* source) {
        TimerImpl* self = of(source);
        return self == nullptr || monotonicMicroseconds() - self->lastArmingUs_ >= self->periodUs_;
    }

    static bool Dispatch(EventSource* source, void*) {
        TimerImpl* self = of(source);
        if (self == nullptr) return false;
        Timer* owner;
        {
            MutexLocker lock(self->mutex_);
            owner = self->owner_;
        }
        if (owner == nullptr || owner->impl_.load() != self) return false;
        self->lastArmingUs_ = monotonicMicroseconds();
        owner->timeout();
        return true;
    }

    static void Free(EventSource* source) { delete of(source); }

    static TimerImpl* of(EventSource* source) { return static_cast<TimerImpl*>(source->userData()); }

    Mutex mutex_;
    Timer* owner_;  // cleared by stop(), under mutex_
    EventSource* source_ = nullptr;
    const int64_t periodUs_;
    int64_t lastArmingUs_;  // touched by the loop's thread once attached
};

const EventSourceFuncs TimerImpl::Timer_SourceFuncs = {&TimerImpl::Prepare, &TimerImpl::Check, &TimerImpl::Dispatch};

Timer::Timer() = default;

Timer::~Timer() {
    stop();
}

void Timer::start(uint32_t milliseconds, Thread* thread) {
    MutexLocker lock(mutex_);
    stop();
    if (thread == nullptr) thread = Application::CurrentThread();
    KESP_ASSERT(thread != NULL);
    auto* impl = new TimerImpl(this, milliseconds);
    auto* source = new EventSource(&TimerImpl::Timer_SourceFuncs, impl, &TimerImpl::Free);
    source->ref();
    impl->source_ = source;
    impl_.store(impl);
    thread->eventLoop()->attachEventSource(source);
}

void Timer::stop() {
    EventSource* source = nullptr;
    {
        MutexLocker lock(mutex_);
        TimerImpl* impl = impl_.exchange(nullptr);
        if (impl == nullptr) return;
        MutexLocker implLock(impl->mutex_);
        impl->owner_ = nullptr;
        source = impl->source_;
        impl->source_ = nullptr;
        EventLoop* loop = source->registeredWithLoop();
        if (loop != nullptr) loop->detachEventSource(source);
    }
    // The implementation goes with the source, once nobody holds its lock.
    source->deref();
}

void Timer::timeout() {
    Logger::Message("PAL", "A timer fired in the wind @ %p !", static_cast<void*>(this));
}

}  // namespace Kesp
