#pragma once

#include "platform/foundation/Object.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Kesp {
class Application;
}
class KespPrintfLogHandler;

/// The remote-access library's application object, made on and served by a
/// thread of its own ("Kesp Application"), and the app's log handler for
/// the library's lines.
class KespApplication : public pf::Object {
public:
    static constexpr const char* kThreadName = "Kesp Application";

    /// Prepares the library and installs the log handler (`init`).
    static std::shared_ptr<KespApplication> create();
    ~KespApplication() override;

    /// Starts the thread; returns once the library application exists.
    void start();
    /// Ends the thread's loop and waits until the thread has finished.
    void stop();
    Kesp::Application* application() const { return application_.load(); }
    bool isRunning() const { return running_.load(); }

private:
    KespApplication() = default;
    static void* entry(void* self);
    void threadLoop();

    std::unique_ptr<KespPrintfLogHandler> kespLogger_;
    std::atomic<Kesp::Application*> application_{nullptr};
    std::mutex startMutex_;
    std::condition_variable condForStart_;
    bool didStart_ = false;  // guarded by startMutex_
    pthread_t thread_{};
    bool hasThread_ = false;
    std::atomic<bool> running_{false};
    int32_t build_ = 0;
};
