#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"

#include "relay/core/tqPlatformAbstractionLayer/EventSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <deque>

namespace Kesp {

namespace {
constexpr const char* kEventLoopTag = "EventLoop";
// How long an iteration with nothing to poll waits when it may not block, or
// when there is no wake-up pipe to block on (it also returns on a wake-up).
constexpr int kIdleWaitMilliseconds = 1;
constexpr size_t kPollArrayGrowth = 4;

struct Scratch {
    std::vector<EventSource*> sources;
    std::vector<pollfd> array;
    std::vector<pollfd*> polled;
    std::vector<pollfd*> hungUp;
};

// Iterations nest when a dispatch pumps its own loop while it waits; each
// depth keeps its own scratch lists. Only the loop's thread iterates.
thread_local std::deque<Scratch> scratchStack;
thread_local size_t scratchDepth = 0;

}  // namespace

EventLoop::EventLoop() {
    pollArray_.reserve(1);
    setupForWakeup();
}

EventLoop::~EventLoop() {
    lock_.lock();
    EventSource* s = sources_;
    sources_ = nullptr;
    sortedPollEntries_.clear();
    while (s != nullptr) {
        EventSource* next = s->next_;
        s->next_ = nullptr;
        s->registeredWithLoop_.store(nullptr);
        s->ready_.store(false);
        s->deref();
        s = next;
    }
    lock_.unlock();
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

void EventLoop::setupForWakeup() {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        Logger::Error(kEventLoopTag, "cannot create the wake-up pipe (errno %d); the loop will poll every %d ms", errno,
                      kIdleWaitMilliseconds);
        return;
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
}

bool EventLoop::attachedHere(const EventSource* source) const {
    return source->registeredWithLoop() == this;
}

void EventLoop::attachEventSource(EventSource* source) {
    MutexLocker lock(lock_);
    attachEventSourceDontLock(source);
}

void EventLoop::detachEventSource(EventSource* source) {
    MutexLocker lock(lock_);
    detachEventSourceDontLock(source);
}

void EventLoop::attachEventSourceDontLock(EventSource* source) {
    KESP_ASSERT(source->registeredWithLoop() == NULL);
    source->ref();
    EventSource** link = &sources_;
    while (*link != nullptr && (*link)->priority_ <= source->priority_) link = &(*link)->next_;
    source->next_ = *link;
    *link = source;
    {
        MutexLocker sourceLock(source->mutex_);
        for (pollfd* record : source->polls_) {
            auto at = std::find_if(sortedPollEntries_.begin(), sortedPollEntries_.end(),
                                   [&](const PollEntry& e) { return e.priority > source->priority_; });
            sortedPollEntries_.insert(at, PollEntry{record, source->priority_});
            pollListChanged_ = true;
        }
    }
    source->registeredWithLoop_.store(this, std::memory_order_release);
    wakeup();
}

void EventLoop::attachPollEntry(pollfd* record, int32_t priority) {
    MutexLocker lock(lock_);
    auto at = std::find_if(sortedPollEntries_.begin(), sortedPollEntries_.end(),
                           [&](const PollEntry& e) { return e.priority > priority; });
    sortedPollEntries_.insert(at, PollEntry{record, priority});
    pollListChanged_ = true;
    wakeup();  // an idle loop waits on the pipe alone: let it see the new descriptor
}

void EventLoop::detachPollEntryDontLock(pollfd* record) {
    KESP_ASSERT(!sortedPollEntries_.empty());
    auto at = std::find_if(sortedPollEntries_.begin(), sortedPollEntries_.end(),
                           [&](const PollEntry& e) { return e.record == record; });
    const bool removed = at != sortedPollEntries_.end();
    KESP_ASSERT(removed);
    sortedPollEntries_.erase(at);
    pollListChanged_ = true;
}

void EventLoop::detachEventSourceDontLock(EventSource* source) {
    if (source->registeredWithLoop() == nullptr) {
        Logger::Warning(kEventLoopTag, "trying to detach something that is not attached at all...");
        return;
    }
    KESP_ASSERT(source->registeredWithLoop() == this);
    for (EventSource** link = &sources_; *link != nullptr; link = &(*link)->next_) {
        if (*link == source) {
            *link = source->next_;
            break;
        }
    }
    source->next_ = nullptr;
    {
        MutexLocker sourceLock(source->mutex_);
        for (pollfd* record : source->polls_) detachPollEntryDontLock(record);
    }
    source->registeredWithLoop_.store(nullptr, std::memory_order_release);
    source->ready_.store(false);
    source->deref();
}

void EventLoop::wakeup() {
    if (wakeWrite_ < 0) return;
    const char byte = 1;
    // A full pipe already guarantees that the next poll returns.
    [[maybe_unused]] ssize_t n = write(wakeWrite_, &byte, 1);
}

void EventLoop::drainWakeupPipe() {
    if (wakeRead_ < 0) return;
    char buffer[8];
    while (read(wakeRead_, buffer, sizeof buffer) > 0) {
    }
}

void EventLoop::execute() {
    running_.store(true);
    while (running_.load()) executeSingleIterInternal(Wait::Block);
}

void EventLoop::executeSingleIteration(bool mayBlock) {
    executeSingleIterInternal(mayBlock ? Wait::Block : Wait::Idle);
}

void EventLoop::dispatchReady() {
    executeSingleIterInternal(Wait::None);
}

void EventLoop::quit() {
    MutexLocker lock(lock_);
    running_.store(false);
    wakeup();
}

void EventLoop::sync() {
    lock_.lock();
    lock_.unlock();
}

void EventLoop::executeSingleIterInternal(Wait wait) {
    const bool mayBlock = wait == Wait::Block;
    if (scratchStack.size() <= scratchDepth) scratchStack.emplace_back();
    Scratch& sc = scratchStack[scratchDepth++];

    lock_.lock();
    // The iteration holds a reference on every source it may call, so a source
    // detached or released by a callback stays alive until the iteration ends.
    sc.sources.clear();
    for (EventSource* s = sources_; s != nullptr; s = s->next_) {
        s->ref();
        sc.sources.push_back(s);
    }

    // Prepare.
    int readyCount = 0;
    int32_t best = INT32_MAX;
    int pollTimeout = -1;
    for (EventSource* s : sc.sources) {
        if (readyCount > 0 && s->priority_ != best) break;
        if (!attachedHere(s)) continue;
        if (!s->ready_.load()) {
            int32_t timeout = -1;
            bool ready = false;
            if (s->funcs_->prepare != nullptr) {
                lock_.unlock();
                ready = s->funcs_->prepare(s, &timeout);
                lock_.lock();
            }
            if (ready && attachedHere(s)) s->ready_.store(true);
            if (timeout >= 0) pollTimeout = pollTimeout < 0 ? timeout : std::min<int>(pollTimeout, timeout);
        }
        if (s->ready_.load() && readyCount++ == 0) best = s->priority_;
    }

    // Poll.
    sc.array.clear();
    sc.polled.clear();
    sc.hungUp.clear();
    if (pollTimeout > 0 || !sortedPollEntries_.empty()) {
        if (sc.array.capacity() < sortedPollEntries_.size() + 1) {
            sc.array.reserve(sortedPollEntries_.size() + 1 + kPollArrayGrowth);
        }
        sc.array.push_back(pollfd{wakeRead_, POLLIN, 0});
        for (const PollEntry& e : sortedPollEntries_) {
            if (e.priority > best) continue;
            // A record with no requested events (hung up) is kept out of the
            // kernel's view, or its hang-up would end every poll at once.
            const int fd = e.record->events != 0 ? e.record->fd : -1;
            sc.array.push_back(pollfd{fd, e.record->events, 0});
            sc.polled.push_back(e.record);
        }
    }
    bool skipCheck = false;
    if (pollTimeout > 0 || sc.array.size() > 1) {
        pollListChanged_ = false;
        lock_.unlock();
        int timeout = (mayBlock && readyCount == 0) ? pollTimeout : 0;
        if (!hasWakeupPipe() && (timeout < 0 || timeout > kIdleWaitMilliseconds)) timeout = kIdleWaitMilliseconds;
        const int n = ::poll(sc.array.data(), sc.array.size(), timeout);
        if (n < 0) {
            for (pollfd& p : sc.array) p.revents = 0;
        }
        lock_.lock();
        drainWakeupPipe();
        if (pollListChanged_) {
            // The poll results no longer match the list.
            skipCheck = true;
        } else {
            for (size_t k = 0; k < sc.polled.size(); ++k) {
                pollfd* record = sc.polled[k];
                if (record->events == 0) continue;
                record->revents = sc.array[k + 1].revents;
                // A hang-up is reported once, then the descriptor is no longer
                // polled; while it still has data to read it stays polled so
                // that nothing buffered behind the hang-up is lost.
                if ((record->revents & POLLHUP) != 0 && (record->revents & POLLIN) == 0) {
                    sc.hungUp.push_back(record);
                }
            }
        }
    } else {
        lock_.unlock();
        if (readyCount == 0 && wait != Wait::None) {
            if (hasWakeupPipe()) {
                // Everything that gives this loop work writes to the pipe, so an
                // idle loop sleeps until then instead of waking every millisecond.
                pollfd wake{wakeRead_, POLLIN, 0};
                ::poll(&wake, 1, mayBlock ? -1 : kIdleWaitMilliseconds);
            } else {
                TimerSleep(kIdleWaitMilliseconds);
            }
        }
        lock_.lock();
        drainWakeupPipe();
    }

    // Check.
    if (!skipCheck) {
        readyCount = 0;
        best = INT32_MAX;
        for (EventSource* s : sc.sources) {
            if (readyCount > 0 && s->priority_ != best) break;
            if (!attachedHere(s)) continue;
            if (!s->ready_.load() && s->funcs_->check != nullptr) {
                lock_.unlock();
                const bool ready = s->funcs_->check(s);
                lock_.lock();
                if (ready && attachedHere(s)) s->ready_.store(true);
            }
            if (s->ready_.load() && readyCount++ == 0) best = s->priority_;
        }
    }

    // Dispatch.
    if (readyCount > 0) {
        for (EventSource* s : sc.sources) {
            if (s->priority_ > best) break;
            if (!attachedHere(s) || !s->ready_.load()) continue;
            s->ready_.store(false);
            void* userData = s->userData();
            lock_.unlock();
            const bool keep = s->funcs_->dispatch(s, userData);
            lock_.lock();
            if (!keep && attachedHere(s)) detachEventSourceDontLock(s);
        }
    }

    // End of the iteration.
    for (pollfd* record : sc.hungUp) {
        const bool stillPolled = std::any_of(sortedPollEntries_.begin(), sortedPollEntries_.end(),
                                             [&](const PollEntry& e) { return e.record == record; });
        if (stillPolled) record->events = 0;
    }
    sc.hungUp.clear();
    lock_.unlock();
    for (EventSource* s : sc.sources) s->deref();
    sc.sources.clear();
    --scratchDepth;
}

}  // namespace Kesp
