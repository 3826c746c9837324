#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

#include <pthread.h>

#include <string>
#include <vector>

namespace Kesp {

class Event;
class Object;
class Thread;

/// The library's application: one per process. The constructing thread
/// becomes the main application thread and later runs exec(). Keeps the
/// registry of library and external threads.
class Application {
public:
    Application(int argc, const char* const* argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Runs the main application thread's loop until Quit().
    void exec();
    static void Quit();

    static Application* instance();
    static Thread* CurrentThread();
    static Thread* MainApplicationThread();
    static std::vector<std::string> Arguments();

    /// One iteration of the calling thread's loop (a 1 ms sleep on an unregistered thread).
    static void ProcessEvents(bool mayBlock);
    /// Takes ownership of the event; delivered on the object's thread.
    static void PostEvent(Object* object, Event* event);

    static void RegisterThread(Thread* thread);
    static void UnregisterThread(Thread* thread);
    /// For platform threads the library did not start.
    static void RegisterExternalThread();
    static void UnregisterExternalThread();
    static bool isExternalThreadAlreadyRegistered();

    /// Reaps the threads collected earlier (stop, join, delete), then keeps
    /// this joinable thread until the next call or the application's end.
    static void AddToThreadGarbageCollector(Thread* thread);

private:
    void reapGarbage();

    Mutex mutex_;
    pthread_key_t key_;
    std::vector<std::string> arguments_;
    Thread* mainThread_;
    Mutex garbageMutex_;
    std::vector<Thread*> garbage_;
};

}  // namespace Kesp
