#pragma once

#include "relay/core/tqPlatformAbstractionLayer/AsyncPtrQueue.h"

#include <cstddef>
#include <vector>

namespace Kesp {

class Event;
class Object;

/// A thread's FIFO of events.
class EventQueue {
public:
    EventQueue() = default;
    /// Destroys what is still queued, undelivered.
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    void enqueueEvent(Event* event);
    /// Delivers from the head, one at a time, until the queue is empty.
    void processEvents();
    bool hasPendingEvents();
    /// The object's events in queue order, taken out; the others keep their order.
    std::vector<Event*> getEventsForObject(Object* object);
    size_t countEventsForObject(Object* object);

    /// Delivers one event to its target and destroys it.
    static void deliver(Event* event);

private:
    AsyncPtrQueue queue_;
};

}  // namespace Kesp
