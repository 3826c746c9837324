#include "relay/core/tqPlatformAbstractionLayer/Thread.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"
#include "relay/core/tqPlatformAbstractionLayer/EventQueue.h"
#include "relay/core/tqPlatformAbstractionLayer/EventSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"

#include <algorithm>
#include <cstdio>

namespace Kesp {

namespace {

bool queuePrepare(EventSource* source, int32_t* timeout) {
    *timeout = -1;
    auto* queue = static_cast<EventQueue*>(source->userData());
    return queue != nullptr && queue->hasPendingEvents();
}

bool queueCheck(EventSource* source) {
    auto* queue = static_cast<EventQueue*>(source->userData());
    return queue != nullptr && queue->hasPendingEvents();
}

bool queueDispatch(EventSource*, void* userData) {
    if (userData != nullptr) static_cast<EventQueue*>(userData)->processEvents();
    return true;
}

const EventSourceFuncs Thread_SourceFuncs = {&queuePrepare, &queueCheck, &queueDispatch};

}  // namespace

Thread::Thread() : queue_(new EventQueue()), loop_(new EventLoop()) {
    queueSource_ = new EventSource(&Thread_SourceFuncs, queue_);
    queueSource_->ref();
    loop_->attachEventSource(queueSource_);
}

Thread::~Thread() {
    const int run = runState_.load();
    const int joinable = joinable_.load();
    KESP_ASSERT(run == NOT_STARTED || joinable == NOT_JOINABLE || joinable == JOINED);
    // What was posted last is still delivered; nothing more is waited for.
    loop_->dispatchReady();
    loop_->detachEventSource(queueSource_);
    queueSource_->setUserData(nullptr);
    queueSource_->deref();
    delete loop_;
    delete queue_;
}

void Thread::setJoinable(bool joinable) {
    KESP_ASSERT(runState_.load() == NOT_STARTED);
    joinable_.store(joinable ? JOINABLE : NOT_JOINABLE);
}

void* Thread::entry(void* self) {
    auto* thread = static_cast<Thread*>(self);
    thread->tid_.store(pthread_self());
    Application::RegisterThread(thread);
    thread->run();
    thread->checkOrpheanObjects();
    thread->runState_.store(FINISHED_RUNNING);
    Application::UnregisterThread(thread);
    return nullptr;
}

bool Thread::start() {
    KESP_ASSERT(runState_.load() == NOT_STARTED);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM);
    pthread_attr_setdetachstate(&attr,
                                joinable_.load() == JOINABLE ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);
    runState_.store(RUNNING);
    pthread_t tid;
    const int r = pthread_create(&tid, &attr, &Thread::entry, this);
    pthread_attr_destroy(&attr);
    if (r != 0) {
        Logger::Error("PAL", "pthread creation failed: %d", r);
        runState_.store(NOT_STARTED);
        return false;
    }
    tid_.store(tid);
    return true;
}

void Thread::markRunningOnCallingThread() {
    tid_.store(pthread_self());
    runState_.store(RUNNING);
}

void Thread::run() {
    exec();
}

void Thread::exec() {
    while (!stopRequested_.load()) loop_->executeSingleIteration(true);
    stopRequested_.store(false);
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Thread %p is exiting => parent=%p....\n",
                          static_cast<void*>(loop_), static_cast<void*>(this));
    std::fflush(stdout);
}

void Thread::stop() {
    if (loop_ == nullptr) {
        Logger::Warning("PAL", "Can not stop Thread [%p] which is not running an event loop !",
                        static_cast<void*>(this));
        return;
    }
    stopRequested_.store(true);
    loop_->quit();
}

void Thread::join() {
    KESP_ASSERT(joinable_.load() == JOINABLE);
    const int run = runState_.load();
    KESP_ASSERT(run == RUNNING || run == FINISHED_RUNNING);
    pthread_join(tid_.load(), nullptr);
    joinable_.store(JOINED);
}

bool Thread::isRunning() const {
    const int run = runState_.load();
    return run == RUNNING || run == FINISHED_RUNNING;
}

bool Thread::isJoinable() const {
    return joinable_.load() == JOINABLE && runState_.load() != NOT_STARTED;
}

bool Thread::isCurrentThread() const {
    const int run = runState_.load();
    KESP_ASSERT(run == RUNNING || run == FINISHED_RUNNING);
    return pthread_equal(tid_.load(), pthread_self()) != 0;
}

void Thread::wakeUp() {
    if (loop_ == nullptr) {
        Logger::Warning("Thread", "wakeup : no EventLoop to wake from ...\n");
        return;
    }
    loop_->wakeup();
}

void Thread::postEvent(Event* event) {
    queue_->enqueueEvent(event);
    wakeUp();
}

void Thread::processEvents(bool mayBlock) {
    loop_->executeSingleIteration(mayBlock);
}

size_t Thread::countEventsForObject(Object* object) {
    return queue_->countEventsForObject(object);
}

void Thread::processEventsForObject(Object* object) {
    for (Event* e : queue_->getEventsForObject(object)) EventQueue::deliver(e);
    loop_->sync();
}

std::vector<Event*> Thread::takeEventsForObject(Object* object) {
    return queue_->getEventsForObject(object);
}

size_t Thread::objectCount() {
    MutexLocker lock(objectsMutex_);
    return objects_.size();
}

Thread* Thread::CurrentThread() {
    return Application::CurrentThread();
}

void Thread::addObject(Object* object) {
    MutexLocker lock(objectsMutex_);
    objects_.push_back(object);
}

void Thread::removeObject(Object* object) {
    MutexLocker lock(objectsMutex_);
    auto it = std::find(objects_.begin(), objects_.end(), object);
    if (it == objects_.end()) {
        Logger::Warning("Thread", "Error removing object from afffinity thread");
        return;
    }
    objects_.erase(it);
}

bool Thread::checkOrpheanObjects() {
    MutexLocker lock(objectsMutex_);
    if (objects_.empty()) return true;
    Thread* main = Application::MainApplicationThread();
    const int count = static_cast<int>(objects_.size());
    // Handing one over delivers its queued events, which may delete other
    // orphans (their destructors take them off the list) or make new objects
    // here: so take whatever is listed first, each time, until none is left.
    while (!objects_.empty()) {
        Object* object = objects_.front();
        Logger::Warning("Thread", "Thread deleted with objects still attached to it! : (%d) => %p", count,
                        static_cast<void*>(object));
        if (main != nullptr && main != this) {
            // Moved, deleted, or moved on by its own handler: off this list in every case.
            object->moveToThread(main);
            if (!objects_.empty() && objects_.front() == object) objects_.erase(objects_.begin());
        } else {
            objects_.erase(objects_.begin());
        }
    }
    return false;
}

}  // namespace Kesp
