#include "relay/testkit/FakeNas.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>

#include "relay/testkit/RelayTestSupport.h"

extern char** environ;

namespace kesptest {

FakeNas::FakeNas(const std::string& scenarioJson) {
    // A device that went away must fail the test, not end it.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string script = keyFixture("fake_nas.py");
    std::vector<std::string> argv = {"/usr/bin/python3", script, scenarioJson};
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    if (spawned != 0) {
        pid_ = -1;
        close(toChild_);
        toChild_ = -1;
        return;
    }
    // The first line is the port.
    std::string line;
    char c;
    while (read(fromChild_, &c, 1) == 1 && c != '\n') line += c;
    if (line.rfind("PORT ", 0) == 0) port_ = static_cast<uint16_t>(std::stoi(line.substr(5)));
    reader_ = std::thread([this] { readEvents(); });
}

FakeNas::~FakeNas() {
    if (toChild_ >= 0) {
        command("quit");
        close(toChild_);
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (reader_.joinable()) reader_.join();
    if (fromChild_ >= 0) close(fromChild_);
}

void FakeNas::readEvents() {
    std::string pending;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fromChild_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        pending.append(chunk, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::istringstream s(line);
            std::string ev;
            Event e;
            s >> ev >> e.connection >> e.kind;
            if (ev != "EV") continue;
            std::getline(s, e.json);
            if (!e.json.empty() && e.json[0] == ' ') e.json.erase(0, 1);
            std::lock_guard<std::mutex> l(mutex_);
            events_.push_back(std::move(e));
            changed_.notify_all();
        }
    }
}

void FakeNas::command(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(toChild_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::optional<FakeNas::Event> FakeNas::waitFor(const std::string& kind, size_t count) {
    std::unique_lock<std::mutex> l(mutex_);
    std::optional<Event> found;
    changed_.wait_for(l, std::chrono::milliseconds(kEventBoundMs), [&] {
        size_t seen = 0;
        for (const Event& e : events_) {
            if (e.kind == kind && ++seen == count) {
                found = e;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::vector<FakeNas::Event> FakeNas::events(const std::string& kind) {
    std::lock_guard<std::mutex> l(mutex_);
    std::vector<Event> out;
    for (const Event& e : events_) {
        if (e.kind == kind) out.push_back(e);
    }
    return out;
}

std::string FakeNas::request(size_t n) {
    const auto e = waitFor("REQ", n);
    return e ? e->json : std::string();
}

}  // namespace kesptest
