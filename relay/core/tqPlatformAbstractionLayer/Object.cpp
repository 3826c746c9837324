#include "relay/core/tqPlatformAbstractionLayer/Object.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/DeleteLaterEvent.h"
#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"
#include "relay/core/tqPlatformAbstractionLayer/EventQueue.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"

namespace Kesp {

Object::Object() : _thread(Application::CurrentThread()) {
    if (_thread != nullptr) _thread->addObject(this);
}

Object::~Object() {
    Thread* thread;
    {
        MutexLocker lock(mutex_);
        KESP_ASSERT(_refsCount == 0);
        if (_deleted != nullptr) *_deleted = true;
        thread = _thread;
        _thread = nullptr;
    }
    // The thread's object list is locked only after our own lock is let go,
    // so the two are never taken in both orders.
    if (thread != nullptr) {
        // The object is already partly destroyed: its events go undelivered.
        for (Event* e : thread->takeEventsForObject(this)) e->destroy();
        thread->removeObject(this);
    }
}

Thread* Object::thread() const {
    MutexLocker lock(mutex_);
    return _thread;
}

void Object::ref() {
    MutexLocker lock(mutex_);
    KESP_ASSERT(_valid);
    ++_refsCount;
}

bool Object::deref() {
    {
        MutexLocker lock(mutex_);
        if (--_refsCount > 0) return false;
        _valid = false;
    }
    destroy();
    return true;
}

int32_t Object::refCount() const {
    MutexLocker lock(mutex_);
    return _refsCount;
}

void Object::event(Event* event) {
    if (event->type() == Event::kDeleteLaterType) delete this;
}

void Object::destroy() {
    if (thread() == nullptr) {
        delete this;
        return;
    }
    Application::PostEvent(this, new DeleteLaterEvent());
}

void Object::moveToThread(Thread* thread) {
    KESP_ASSERT(thread != NULL);
    Thread* current = this->thread();
    if (thread == current) return;
    if (current != nullptr) {
        KESP_ASSERT(current->isCurrentThread());
        // A queued event may delete the object (a deferred deletion among
        // them): stop there, and touch nothing of it afterwards. Our own lock
        // is not held meanwhile, since the destructor destroys it.
        bool deleted = false;
        bool* outer = _deleted;
        _deleted = &deleted;
        for (;;) {
            std::vector<Event*> events = current->takeEventsForObject(this);
            if (events.empty()) break;
            size_t i = 0;
            for (; i < events.size() && !deleted; ++i) EventQueue::deliver(events[i]);
            for (; i < events.size(); ++i) events[i]->destroy();
            if (deleted) {
                if (outer != nullptr) *outer = true;
                return;
            }
        }
        _deleted = outer;
        current->eventLoop()->sync();
        {
            MutexLocker lock(mutex_);
            if (_thread != current) return;  // an event handler moved it already
            _thread = thread;
        }
        current->removeObject(this);
        thread->addObject(this);
        return;
    }
    {
        MutexLocker lock(mutex_);
        _thread = thread;
    }
    thread->addObject(this);
}

}  // namespace Kesp
