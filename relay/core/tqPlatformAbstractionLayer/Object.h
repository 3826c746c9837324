#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

#include <cstdint>

namespace Kesp {

class Event;
class Thread;

/// A library object bound to one library thread: events posted to it are
/// delivered there, and it is deleted there. Reference counted with ref() and
/// deref(); the last deref(), on any thread, posts the deletion to the owner.
class Object {
public:
    /// Bound to the calling thread's library thread (none on an unregistered thread).
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Thread* thread() const;
    void ref();
    /// True when this dropped the last reference.
    bool deref();
    int32_t refCount() const;

    /// Handles type 1 by deleting the object; ignores other types.
    virtual void event(Event* event);
    /// Deletes at once without a thread, otherwise posts a deferred deletion.
    virtual void destroy();
    /// Runs on the object's current thread: its queued events are delivered
    /// first, here; later events go to the new thread.
    void moveToThread(Thread* thread);

private:
    mutable Mutex mutex_;
    bool _valid = true;
    int32_t _refsCount = 0;
    Thread* _thread = nullptr;
    bool* _deleted = nullptr;  // set by the destructor while moveToThread delivers events
};

}  // namespace Kesp
