#include "relay/core/tqPlatformAbstractionLayer/EventQueue.h"

#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"

namespace Kesp {

EventQueue::~EventQueue() {
    while (void* item = queue_.tryTake()) static_cast<Event*>(item)->destroy();
}

void EventQueue::enqueueEvent(Event* event) {
    queue_.put(event);
}

void EventQueue::deliver(Event* event) {
    Object* target = event->target();
    if (target != nullptr) target->event(event);
    event->destroy();
}

void EventQueue::processEvents() {
    while (void* item = queue_.tryTake()) deliver(static_cast<Event*>(item));
}

bool EventQueue::hasPendingEvents() {
    return !queue_.isEmpty();
}

std::vector<Event*> EventQueue::getEventsForObject(Object* object) {
    std::vector<void*> taken =
        queue_.takeMatching([object](void* item) { return static_cast<Event*>(item)->target() == object; });
    std::vector<Event*> events;
    events.reserve(taken.size());
    for (void* item : taken) events.push_back(static_cast<Event*>(item));
    return events;
}

size_t EventQueue::countEventsForObject(Object* object) {
    return queue_.countMatching([object](void* item) { return static_cast<Event*>(item)->target() == object; });
}

}  // namespace Kesp
