#pragma once

// The application program (or a script) run by a test as a child process:
// its output piped to the test, read line by line against a bound that only
// guards against a hang; its input, when asked for, written by the test.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/AppHome.h"

namespace runtest {

/// The program as a child with its output piped to the test.
class Program {
public:
    /// With `input` the program reads what `send` writes; otherwise its input is the test's.
    /// A fresh home has seen the getting-started pages unless `gettingStarted` asks for the first run.
    Program(const std::string& home, const std::vector<std::string>& args, const std::string& binary,
            bool input = false, pftest::GettingStarted gettingStarted = pftest::GettingStarted::Seen) {
        pftest::rememberFirmwarePromptShownToday(home, gettingStarted);
        int fds[2];
        int in[2] = {-1, -1};
        if (::pipe(fds) != 0) return;
        if (input && ::pipe(in) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            if (input) {
                ::dup2(in[0], STDIN_FILENO);
                ::close(in[0]);
                ::close(in[1]);
            }
            ::setenv("PELLORAN_HOME", home.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(binary.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
        if (input) {
            ::close(in[0]);
            in_ = in[1];
        }
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (in_ >= 0) ::close(in_);
    }
    /// Writes one command line to the program's input.
    bool send(const std::string& line) {
        const std::string text = line + "\n";
        return in_ >= 0 && ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    /// Reads until a line equal to `line` arrived (true) or the bound passed.
    /// The bound only guards against a hang: under a sanitizer on a loaded
    /// machine the whole launch has taken over 30 s.
    bool readUntil(const std::string& line, int boundMs = 180000) {
        return readUntilLine([&](const std::string& got) { return got == line; }, boundMs);
    }
    /// Reads until a line for which `wanted` holds.
    bool readUntilLine(const std::function<bool(const std::string&)>& wanted, int boundMs = 180000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (;;) {
            for (std::size_t at; (at = pending_.find('\n')) != std::string::npos;) {
                std::string got = pending_.substr(0, at);
                pending_.erase(0, at + 1);
                output += got + "\n";
                if (wanted(got)) return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    /// Sends the signal and waits for the exit; the exit status, or -1.
    int stop(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        (void)readUntil("\x01", 2000);  // the rest, up to the end of the output
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool started() const { return pid_ > 0 && out_ >= 0; }
    pid_t pid() const { return pid_; }

    std::string output;

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    bool exited_ = false;
    std::string pending_;
};

/// Reads the screens the program prints until one holds every part and none
/// of `absent`; that screen's text, or empty when the bound passed first.
inline std::string screenWith(Program& program, const std::vector<std::string>& parts, int boundMs,
                              const std::vector<std::string>& absent = {}) {
    auto holds = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };
    std::string block;
    bool inBlock = false;
    std::string found;
    program.readUntilLine(
        [&](const std::string& line) {
            if (line.rfind("pelloran: screen", 0) == 0) {
                inBlock = true;
                block.clear();
                return false;
            }
            if (!inBlock) return false;
            if (line != "pelloran: end of screen") {
                block += line + "\n";
                return false;
            }
            inBlock = false;
            for (const auto& p : parts)
                if (!holds(block, p)) return false;
            for (const auto& p : absent)
                if (holds(block, p)) return false;
            found = block;
            return true;
        },
        boundMs);
    return found;
}

/// Sends a command and reads until a screen holds every part (the command's own
/// "screen" answer included, so an unchanged screen is read too).
inline std::string screenAfter(Program& program, const std::string& command, const std::vector<std::string>& parts,
                               int boundMs, const std::vector<std::string>& absent = {}) {
    if (!program.send(command)) return {};
    std::string shown = screenWith(program, parts, boundMs / 2, absent);
    if (!shown.empty()) return shown;
    program.send("screen");
    return screenWith(program, parts, boundMs / 2, absent);
}

/// The browse menu once the connection's own opening of the stored category
/// (Videos for a new device) has come and gone: a `back` sent before that
/// opening would leave the menu only for it to be covered again.
inline std::string menuAfterLaunch(Program& program, const std::vector<std::string>& parts, int boundMs) {
    if (screenWith(program, {"VLItemVideosViewControlleriPhone"}, boundMs).empty()) return {};
    return screenAfter(program, "back", parts, boundMs, {"VLItemVideosViewControlleriPhone"});
}

/// A long press a person repeats when the first one selected nothing: a press
/// that lands while the screen is still moving (a menu closing, a list paging)
/// is no long press. The screen holding `parts`, or empty after `tries`.
inline std::string longPressUntil(Program& program, const std::string& row, const std::vector<std::string>& parts,
                                  int boundMs, int tries = 3) {
    for (int i = 0; i < tries; ++i) {
        std::string shown = screenAfter(program, "long " + row, parts, i + 1 == tries ? boundMs : 20000);
        if (!shown.empty()) return shown;
    }
    return {};
}

}  // namespace runtest
