#pragma once

// What the screen's server tests share: a child program with its output
// piped to the test, and waiting for another thread's work while this one
// runs the main loop (where the server's calls into the kit run).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"

namespace screentest {

/// Runs the main loop until `done` holds; false when `bound` passed first
/// (the bound only guards against a hang). The loop sleeps between events.
inline bool runMainUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(120)) {
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    std::atomic<bool> expired{false};
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finishedChanged.wait_for(lock, bound, [&] { return finished; })) {
            expired = true;
            pf::RunLoop::main().perform([] {});
        }
    });
    while (!done() && !expired) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    finishedChanged.notify_one();
    watchdog.join();
    return done();
}

/// `work` on a thread of its own while this thread runs the main loop; its result.
template <class F>
auto besideMainLoop(F work) -> decltype(work()) {
    std::atomic<bool> done{false};
    auto result = std::async(std::launch::async, [&] {
        struct Wake {
            std::atomic<bool>& done;
            ~Wake() {
                done = true;
                pf::RunLoop::main().perform([] {});
            }
        } wake{done};
        return work();
    });
    runMainUntil([&] { return done.load(); });
    return result.get();
}

/// A program as a child, its standard output piped to the test.
class ChildProgram {
public:
    ChildProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~ChildProgram() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return pid_ > 0 && out_ >= 0; }
    pid_t pid() const { return pid_; }

    /// The first line starting with `prefix` (the rest of it), reading up to
    /// the bound, which only guards against a hang: under a sanitizer on a
    /// loaded machine a launch has taken over 30 s.
    std::optional<std::string> lineStartingWith(const std::string& prefix, int boundMs = 180000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (;;) {
            for (std::size_t at; (at = pending_.find('\n')) != std::string::npos;) {
                std::string line = pending_.substr(0, at);
                pending_.erase(0, at + 1);
                output += line + "\n";
                if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char buffer[4096];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    /// Sends the signal and waits for the exit: the exit status, or -1 when it did not exit.
    int stop(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        (void)lineStartingWith("\x01", 2000);  // the rest of the output
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    /// Reads the output to its end and waits for the exit, within the bound
    /// (past it the program is killed): the exit status, or -1.
    int finish(int boundMs = 600000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                ::kill(pid_, SIGKILL);
                break;
            }
            char buffer[4096];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) break;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
        output += pending_;
        pending_.clear();
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output;

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string pending_;
};

/// The port of a "http://127.0.0.1:PORT/" address, or 0.
inline int portOf(const std::string& url) {
    const std::string prefix = "http://127.0.0.1:";
    if (url.rfind(prefix, 0) != 0) return 0;
    return std::atoi(url.c_str() + prefix.size());
}

}  // namespace screentest
