#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Kesp {

class EventSource;

/// A single-threaded dispatcher: each iteration prepares, polls, checks and
/// dispatches its sources in priority then attach order. Attach, detach,
/// wakeup, quit and sync may be called from any thread; the iterations run on
/// the loop's own thread.
class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    /// False when the wake-up pipe could not be made; the loop then never
    /// blocks longer than 1 ms so that posted work is still noticed.
    bool hasWakeupPipe() const { return wakeRead_ >= 0; }

    void attachEventSource(EventSource* source);
    void detachEventSource(EventSource* source);
    void attachEventSourceDontLock(EventSource* source);
    void detachEventSourceDontLock(EventSource* source);
    void attachPollEntry(pollfd* record, int32_t priority);

    void wakeup();
    /// Runs blocking iterations until quit().
    void execute();
    void executeSingleIteration(bool mayBlock);
    /// One iteration that waits for nothing, not even the idle millisecond of
    /// a non-blocking one: dispatches what is ready now (a last drain).
    void dispatchReady();
    /// Ends execute() after the iteration in progress.
    void quit();
    bool isRunning() const { return running_.load(); }
    /// Waits until no other thread is inside a locked section of the loop.
    void sync();

private:
    struct PollEntry {
        pollfd* record;
        int32_t priority;
    };

    void setupForWakeup();
    enum class Wait { Block, Idle, None };
    void executeSingleIterInternal(Wait wait);
    void detachPollEntryDontLock(pollfd* record);
    void drainWakeupPipe();
    bool attachedHere(const EventSource* source) const;

    Mutex lock_;
    EventSource* sources_ = nullptr;
    std::vector<PollEntry> sortedPollEntries_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> running_{false};
    bool pollListChanged_ = false;

    // Reused across iterations so that an iteration allocates nothing once warm.
    std::vector<pollfd> pollArray_;
    std::vector<pollfd*> polled_;
    std::vector<pollfd*> hungUp_;
    std::vector<EventSource*> snapshot_;
};

}  // namespace Kesp
