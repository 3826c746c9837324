#pragma once

// The transfer driver program (tests/app/transfers/driver) as a child of the
// test: started with a home of its own, its output read line by line, killed
// (SIGKILL) or waited for. PELLORAN_TRANSFER_DRIVER names the program.

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace transferstest {

/// The driver program, its output read line by line; killed or waited for.
class Driver {
public:
    /// `wrapper` runs before the program (a command that ends by running its arguments).
    Driver(const std::string& home, const std::vector<std::string>& args,
           const std::vector<std::string>& wrapper = {}) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("PELLORAN_HOME", home.c_str(), 1);
            std::vector<std::string> words = wrapper;
            words.push_back(PELLORAN_TRANSFER_DRIVER);
            words.insert(words.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
    }
    ~Driver() {
        if (pid_ > 0 && !waited_) kill();
        if (output_) std::fclose(output_);
    }
    /// The next line ("" once the driver's output ended).
    std::string line() {
        if (!output_) return {};
        char* text = nullptr;
        std::size_t size = 0;
        const ssize_t n = ::getline(&text, &size, output_);
        std::string out = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
        std::free(text);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    /// Reads until a line starts with the prefix; its rest, or none when the output ended first.
    std::optional<std::string> until(const std::string& prefix) {
        for (std::string l = line(); !l.empty() || !std::feof(output_); l = line()) {
            if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
            if (l.empty() && std::feof(output_)) break;
        }
        return std::nullopt;
    }
    /// "finished" or "failed", whichever the driver says first; "" when its output ended first.
    std::string outcome() {
        for (;;) {
            const std::string l = line();
            if (l == "finished" || l == "failed") return l;
            if (l.empty() && std::feof(output_)) return {};
        }
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool started() const { return pid_ > 0 && output_; }

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
    bool waited_ = false;
};

}  // namespace transferstest
