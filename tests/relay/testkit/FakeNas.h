#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kesptest {

/// The fake storage device of tests/fixtures/relay/fake_nas.py, run with
/// Debian's /usr/bin/python3 (its msgpack). The scenario is its JSON; what
/// it sees comes back as events, and the test drives it with commands.
class FakeNas {
public:
    struct Event {
        int connection = 0;
        std::string kind;
        std::string json;
    };
    /// How long a wait for the device's event may take before the test fails.
    static constexpr int kEventBoundMs = 30000;

    explicit FakeNas(const std::string& scenarioJson = "{}");
    ~FakeNas();
    FakeNas(const FakeNas&) = delete;
    FakeNas& operator=(const FakeNas&) = delete;

    bool ok() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    std::string service() const { return std::to_string(port_); }
    /// One command line (see the fixture), for the latest connection unless "@n ".
    void command(const std::string& line);
    /// Waits until `count` events of `kind` have come; nullopt after kEventBoundMs.
    std::optional<Event> waitFor(const std::string& kind, size_t count = 1);
    std::vector<Event> events(const std::string& kind);
    /// The n-th (from 1) REQ event's JSON, after waiting for it.
    std::string request(size_t n);

private:
    void readEvents();

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    uint16_t port_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

}  // namespace kesptest
