#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace Kesp {

class Event;
class EventLoop;
class EventQueue;
class EventSource;
class Object;

/// A library thread: its own event loop and event queue, and the objects
/// bound to it. Also stands for the main application thread and for
/// registered external threads.
class Thread {
public:
    enum JoinableState { NOT_JOINABLE = 0, JOINABLE = 1, JOINED = 2 };
    enum RunState { NOT_STARTED = 0, RUNNING = 1, FINISHED_RUNNING = 2 };

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Only before start().
    void setJoinable(bool joinable);
    /// Only once. False when the platform thread could not be created (the
    /// thread then stays not started and nobody must wait for it).
    bool start();
    /// The body; the default runs the loop until stop().
    virtual void run();
    /// Runs the loop until stop(). A stop() that comes before exec() ends it at once.
    void exec();
    void stop();
    void join();

    bool isRunning() const;
    bool isJoinable() const;
    bool isCurrentThread() const;
    RunState runState() const { return static_cast<RunState>(runState_.load()); }

    void wakeUp();
    /// Takes ownership; queues, then wakes the loop.
    void postEvent(Event* event);
    void processEvents(bool mayBlock);
    size_t countEventsForObject(Object* object);
    /// Delivers the object's queued events here, in order, then syncs with the loop.
    void processEventsForObject(Object* object);
    /// The object's queued events, taken out undelivered.
    std::vector<Event*> takeEventsForObject(Object* object);

    EventLoop* eventLoop() const { return loop_; }
    size_t objectCount();

    static Thread* CurrentThread();

private:
    friend class Application;
    friend class Object;

    static void* entry(void* self);
    void markRunningOnCallingThread();
    void addObject(Object* object);
    void removeObject(Object* object);
    /// Moves objects still bound here to the main application thread; true
    /// when there were none.
    bool checkOrpheanObjects();

    std::atomic<int> joinable_{NOT_JOINABLE};
    std::atomic<int> runState_{NOT_STARTED};
    std::atomic<pthread_t> tid_{};
    std::atomic<bool> stopRequested_{false};
    EventQueue* queue_;
    EventLoop* loop_;
    EventSource* queueSource_;
    Mutex objectsMutex_;
    std::vector<Object*> objects_;
};

}  // namespace Kesp
