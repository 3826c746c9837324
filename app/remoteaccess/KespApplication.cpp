#include "app/remoteaccess/KespApplication.h"

#include "app/remoteaccess/KespPrintfLogHandler.h"
#include "platform/system/SystemLog.h"
#include "platform/foundation/Home.h"
#include "relay/core/init/LibraryStartup.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <cstdio>
#include <string>

namespace {
// The library's warning level: only warnings reach the handler's mask.
constexpr int kMinimumLogLevel = 4;
constexpr size_t kThreadNameLength = 15;  // the system's limit, without the terminator

Kesp::Logger::LogLevel consoleLevelOfTheLibrary() {
    switch (pf::SystemLog::level()) {
        case pf::LogLevel::error:
            return Kesp::Logger::LogLevel::Error;
        case pf::LogLevel::warning:
            return Kesp::Logger::LogLevel::Warning;
        case pf::LogLevel::info:
            return Kesp::Logger::LogLevel::Info;
        case pf::LogLevel::debug:
            break;
    }
    return Kesp::Logger::LogLevel::Debug;
}

}  // namespace

std::shared_ptr<KespApplication> KespApplication::create() {
    std::shared_ptr<KespApplication> app(new KespApplication());
    Kesp::ios_hybrid_global_init_libraries(&app->build_);
    // The library's console follows the program's one level.
    Kesp::Logger::SetConsoleLevel(consoleLevelOfTheLibrary());
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Using hybrid build: %d\n", app->build_);
    app->kespLogger_ = std::make_unique<KespPrintfLogHandler>();
    Kesp::Logger::InstallHandler(app->kespLogger_.get());
    Kesp::Logger::SetMinimumLogLevel(kMinimumLogLevel);
    return app;
}

KespApplication::~KespApplication() {
    stop();
    Kesp::Logger::UninstallHandler(kespLogger_.get());
}

void* KespApplication::entry(void* self) {
    static_cast<KespApplication*>(self)->threadLoop();
    return nullptr;
}

void KespApplication::start() {
    if (hasThread_) return;
    if (pthread_create(&thread_, nullptr, &KespApplication::entry, this) != 0) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Error, "Cannot start the %s thread\n", kThreadName);
        return;
    }
    hasThread_ = true;
    pthread_setname_np(thread_, std::string(kThreadName).substr(0, kThreadNameLength).c_str());
    std::unique_lock<std::mutex> lock(startMutex_);
    condForStart_.wait(lock, [&] { return didStart_; });
}

void KespApplication::threadLoop() {
    running_.store(true);
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Thread started, priority: %f\n", 0.1);
    const std::string path = pf::Home::documents() + "/remoteLogging";
    const char* argv[] = {path.c_str()};
    auto* application = new Kesp::Application(1, argv);
    application_.store(application);
    {
        std::lock_guard<std::mutex> lock(startMutex_);
        didStart_ = true;
    }
    condForStart_.notify_all();
    application->exec();
    application_.store(nullptr);
    delete application;
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Thread ended\n");
    running_.store(false);
}

void KespApplication::stop() {
    if (!hasThread_) return;
    Kesp::Application::Quit();
    pthread_join(thread_, nullptr);
    hasThread_ = false;
}
