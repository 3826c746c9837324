#include "platform/system/SystemLog.h"

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace pf {

namespace {

std::mutex gSystemLogMutex;
std::shared_ptr<SystemLog::Sink> gSink;

void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void SystemLog::log(std::string_view message) {
    std::shared_ptr<Sink> sink;
    {
        std::lock_guard lock(gSystemLogMutex);
        sink = gSink;
    }
    if (sink) {
        (*sink)(message);
        return;
    }
    std::string line = std::string(program_invocation_short_name) + "[" + std::to_string(::getpid()) + ":" +
                       std::to_string(static_cast<long>(::syscall(SYS_gettid))) + "] ";
    line.append(message);
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    writeAll(STDERR_FILENO, line);
}

void SystemLog::setSink(Sink sink) {
    std::lock_guard lock(gSystemLogMutex);
    gSink = sink ? std::make_shared<Sink>(std::move(sink)) : nullptr;
}

}  // namespace pf
