#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include "relay/core/tqPlatformAbstractionLayer/LogHandler.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace Kesp {

namespace {

std::atomic<uint32_t> logLevelMask_{63};
std::atomic<uint32_t> consoleLevel_{static_cast<uint32_t>(Logger::LogLevel::Warning)};
std::atomic<LogHandler*> handlers_{nullptr};
// Held shared by every line across its calls of the handlers, and exclusively
// to change the list: uninstalling waits for the calls inside the handler, so
// a handler may be destroyed once UninstallHandler returns.
std::shared_mutex& listMutex() {
    static std::shared_mutex m;
    return m;
}

bool takes(const LogHandler& h, const char* tag, uint32_t level) {
    if ((h.levelMask() & level) == 0) return false;
    const std::string& filter = h.tagFilter();
    if (filter == "*") return true;
    if (tag == nullptr) return filter.empty();
    return filter == tag;
}

}  // namespace

void Logger::Logv(const char* tag, uint32_t level, const char* format, va_list args) {
    if ((logLevelMask_.load(std::memory_order_relaxed) & level) == 0) return;
    if (handlers_.load(std::memory_order_acquire) == nullptr) return;
    std::shared_lock<std::shared_mutex> lock(listMutex());
    LogHandler* h = handlers_.load(std::memory_order_acquire);
    char text[kMaxLineLength + 1];
    bool formatted = false;
    for (; h != nullptr; h = h->next_.load(std::memory_order_acquire)) {
        if (!takes(*h, tag, level)) continue;
        if (!formatted) {
            std::vsnprintf(text, sizeof text, format, args);
            formatted = true;
        }
        h->logMessage(tag, level, text);
    }
}

#define KESP_LOGGER_LEVEL(name)                                   \
    void Logger::name(const char* tag, const char* format, ...) { \
        va_list args;                                             \
        va_start(args, format);                                   \
        Logv(tag, level(LogLevel::name), format, args);           \
        va_end(args);                                             \
    }
KESP_LOGGER_LEVEL(Error)
KESP_LOGGER_LEVEL(Critical)
KESP_LOGGER_LEVEL(Warning)
KESP_LOGGER_LEVEL(Message)
KESP_LOGGER_LEVEL(Info)
KESP_LOGGER_LEVEL(Debug)
#undef KESP_LOGGER_LEVEL

void Logger::SetMinimumLogLevel(int level) {
    uint32_t mask = 0;
    for (uint32_t b = 1; b != 0 && static_cast<int64_t>(b) <= level; b <<= 1) mask |= b;
    logLevelMask_.store(mask, std::memory_order_relaxed);
}

void Logger::Console(LogLevel level, const char* format, ...) {
    if (static_cast<uint32_t>(level) > consoleLevel_.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void Logger::SetConsoleLevel(LogLevel level) {
    consoleLevel_.store(static_cast<uint32_t>(level), std::memory_order_relaxed);
}

uint32_t Logger::logLevelMask() {
    return logLevelMask_.load(std::memory_order_relaxed);
}

void Logger::InstallHandler(LogHandler* handler) {
    if (handler == nullptr) return;
    std::lock_guard<std::shared_mutex> lock(listMutex());
    handler->next_.store(handlers_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    handlers_.store(handler, std::memory_order_release);
}

void Logger::UninstallHandler(LogHandler* handler) {
    std::lock_guard<std::shared_mutex> lock(listMutex());
    std::atomic<LogHandler*>* link = &handlers_;
    for (LogHandler* h = link->load(); h != nullptr; h = link->load()) {
        if (h == handler) {
            link->store(h->next_.load(), std::memory_order_release);
            return;
        }
        link = &h->next_;
    }
}

}  // namespace Kesp
