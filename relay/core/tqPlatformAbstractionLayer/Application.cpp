#include "relay/core/tqPlatformAbstractionLayer/Application.h"

#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"

#include <atomic>
#include <cstdio>

#define R_NULL nullptr

namespace Kesp {

namespace {
constexpr const char* kApplicationTag = "PAL";
std::atomic<Application*> _Instance{nullptr};
}  // namespace

Application::Application(int argc, const char* const* argv) {
    KESP_ASSERT(_Instance == R_NULL);
    _Instance.store(this);
    const int ec = pthread_key_create(&key_, nullptr);
    KESP_ASSERT(ec == 0);
    for (int i = 0; i < argc && argv != nullptr; ++i) arguments_.emplace_back(argv[i] != nullptr ? argv[i] : "");
    mainThread_ = new Thread();
    mainThread_->markRunningOnCallingThread();
    RegisterThread(mainThread_);
}

Application::~Application() {
    reapGarbage();
    if (CurrentThread() == mainThread_) UnregisterThread(mainThread_);
    delete mainThread_;
    mainThread_ = nullptr;
    _Instance.store(nullptr);
    pthread_key_delete(key_);
    arguments_.clear();
}

Application* Application::instance() {
    return _Instance.load();
}

void Application::exec() {
    mainThread_->exec();
}

void Application::Quit() {
    Thread* main = MainApplicationThread();
    if (main != nullptr) main->stop();
}

Thread* Application::CurrentThread() {
    Application* app = _Instance.load();
    if (app == nullptr) return nullptr;
    return static_cast<Thread*>(pthread_getspecific(app->key_));
}

Thread* Application::MainApplicationThread() {
    Application* app = _Instance.load();
    if (app == nullptr) {
        Logger::Warning(kApplicationTag, "The Application was not instantiated !");
        return nullptr;
    }
    return app->mainThread_;
}

std::vector<std::string> Application::Arguments() {
    Application* app = _Instance.load();
    KESP_ASSERT(app != R_NULL);
    MutexLocker lock(app->mutex_);
    return app->arguments_;
}

void Application::ProcessEvents(bool mayBlock) {
    Thread* thread = CurrentThread();
    if (thread == nullptr) {
        Logger::Warning(kApplicationTag, "Trying to process events from an unregistered thread !");
        TimerSleep(1);
        return;
    }
    thread->processEvents(mayBlock);
}

void Application::PostEvent(Object* object, Event* event) {
    Thread* thread = object != nullptr ? object->thread() : nullptr;
    if (thread == nullptr) {
        Logger::Error(kApplicationTag, "Impossible to post event to an object without a thread affinity !");
        event->destroy();
        return;
    }
    event->setTarget(object);
    thread->postEvent(event);
}

void Application::RegisterThread(Thread* thread) {
    Application* app = _Instance.load();
    KESP_ASSERT(_Instance != R_NULL);
    KESP_ASSERT(CurrentThread() == R_NULL);
    MutexLocker lock(app->mutex_);
    const int ec = pthread_setspecific(app->key_, thread);
    KESP_ASSERT(ec == 0);
}

void Application::UnregisterThread(Thread* thread) {
    KESP_ASSERT(CurrentThread() == thread);
    Application* app = _Instance.load();
    MutexLocker lock(app->mutex_);
    const int ec = pthread_setspecific(app->key_, nullptr);
    KESP_ASSERT(ec == 0);
}

void Application::RegisterExternalThread() {
    KESP_ASSERT(CurrentThread() == R_NULL);
    auto* thread = new Thread();
    thread->markRunningOnCallingThread();
    RegisterThread(thread);
}

void Application::UnregisterExternalThread() {
    Thread* thread = CurrentThread();
    KESP_ASSERT(thread != R_NULL);
    thread->checkOrpheanObjects();
    UnregisterThread(thread);
    delete thread;
}

bool Application::isExternalThreadAlreadyRegistered() {
    return CurrentThread() != nullptr;
}

void Application::reapGarbage() {
    for (;;) {
        Thread* thread;
        {
            MutexLocker lock(garbageMutex_);
            if (garbage_.empty()) return;
            thread = garbage_.front();
            garbage_.erase(garbage_.begin());
        }
        thread->stop();
        thread->join();
        delete thread;
    }
}

void Application::AddToThreadGarbageCollector(Thread* thread) {
    Application* app = _Instance.load();
    KESP_ASSERT(app != R_NULL);
    app->reapGarbage();
    KESP_ASSERT(thread->isJoinable());
    MutexLocker lock(app->garbageMutex_);
    app->garbage_.push_back(thread);
}

}  // namespace Kesp
