#include "relay/core/tqPlatformAbstractionLayer/Object.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/DeleteLaterEvent.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"

namespace Kesp {

Object::Object() : _thread(Application::CurrentThread()) {
    if (_thread != nullptr) _thread->addObject(this);
}

Object::~Object() {
    MutexLocker lock(mutex_);
    KESP_ASSERT(_refsCount == 0);
    if (_thread != nullptr) {
        // The object is already partly destroyed: its events go undelivered.
        for (Event* e : _thread->takeEventsForObject(this)) e->destroy();
        _thread->removeObject(this);
        _thread = nullptr;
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
    MutexLocker lock(mutex_);
    KESP_ASSERT(thread != NULL);
    if (thread == _thread) return;
    if (_thread != nullptr) {
        KESP_ASSERT(_thread->isCurrentThread());
        while (_thread->countEventsForObject(this) > 0) _thread->processEventsForObject(this);
        _thread->removeObject(this);
    }
    _thread = thread;
    _thread->addObject(this);
}

}  // namespace Kesp
