/*
 * Answers multicast host-name lookups from a cache of unexpired addresses, or by putting a
 * question to the discovery back-end. A request is moved to the main loop, where it takes a kept
 * answer, joins the lookup under way or starts a new one. A lookup ends once, by answer, failure
 * or time-out, and then calls its waiting completions. The mutex guards the cache and its
 * generation, since forgetting does not go through the main loop; the table of lookups is touched
 * on the main thread only.
 */
#include "platform/net/MulticastHostNames.h"

#include <arpa/inet.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ServiceDiscovery.h"

namespace pf {

namespace {

using Completion = std::function<void(std::vector<std::string>)>;

struct Kept {
    std::vector<std::string> addresses;
    // A point in time on the current Clock, not a duration: the time of the answer plus its time
    // to live.
    TimeInterval until = 0;
};

class Pending;

struct State {
    std::mutex mutex;
    std::map<std::string, Kept> kept;                         // guarded by mutex
    std::uint64_t generation = 0;                             // guarded by mutex; a forget moves it on
    std::map<std::string, std::shared_ptr<Pending>> pending;  // main thread
};

// Allocated once and never freed, so a call during process exit still finds it.
State& state() {
    static auto* s = new State;
    return *s;
}

// One spelling for cache and lookup keys: "Host.LOCAL." becomes "host.local". Only ASCII letters
// are folded, whatever the locale.
std::string canonicalName(const std::string& host) {
    std::string name = host;
    if (!name.empty() && name.back() == '.') name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return name;
}

// An address a connection can go to: a peer's answer of "any", the broadcast
// address or a multicast group is no host.
bool usable(const std::string& text) {
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    const std::uint32_t v = ntohl(a.s_addr);
    return v != INADDR_ANY && v != INADDR_BROADCAST && !IN_MULTICAST(v);
}

class Pending final : public ServiceDiscoveryBackend::HostNameListener, public std::enable_shared_from_this<Pending> {
public:
    Pending(std::string name, std::uint64_t generation) : name_(std::move(name)), generation_(generation) {}

    void start(Completion completion) {
        completions_.push_back(std::move(completion));
        backend_ = serviceDiscoveryBackend();
        handle_ = backend_->lookUpHostName(name_ + ".", shared_from_this());
        if (handle_ == 0) return finish({}, 0);
        RunLoop::main().after(kMulticastHostNameTimeout, this, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->finish({}, 0);
        });
    }
    void add(Completion completion) { completions_.push_back(std::move(completion)); }
    std::uint64_t generation() const { return generation_; }

    void hostNameFound(const std::vector<std::pair<std::string, std::uint32_t>>& answers) override {
        std::vector<std::string> addresses;
        std::uint32_t ttl = 0;
        for (const auto& [address, seconds] : answers) {
            if (!usable(address) || std::find(addresses.begin(), addresses.end(), address) != addresses.end()) continue;
            // The batch lives as long as its shortest-lived usable address: 120 and 60 seconds
            // give 60.
            ttl = addresses.empty() ? seconds : std::min(ttl, seconds);
            addresses.push_back(address);
        }
        // With nothing usable the lookup goes on, until a better answer or the time-out.
        if (!addresses.empty()) finish(std::move(addresses), ttl);
    }
    void hostNameLookupFailed() override {
        // The back-end has already ended this lookup, so finish must not stop it again.
        handle_ = 0;
        finish({}, 0);
    }

private:
    void finish(std::vector<std::string> addresses, std::uint32_t ttl) {
        if (done_) return;
        done_ = true;
        // The pending table may hold the last reference; this one keeps the object alive through
        // the completions.
        auto self = shared_from_this();
        RunLoop::main().cancelPreviousPerformRequests(this);
        if (handle_) backend_->stopHostNameLookup(handle_);
        handle_ = 0;
        State& s = state();
        {
            std::lock_guard lock(s.mutex);
            // An answer asked for before a forget still reaches its callers but is not kept, nor
            // is one with a time to live of 0.
            if (ttl > 0 && !addresses.empty() && generation_ == s.generation)
                s.kept[name_] = Kept{addresses, Clock::current().now() + ttl};
        }
        auto it = s.pending.find(name_);
        // After a forget the name may belong to a newer lookup, whose entry must stay.
        if (it != s.pending.end() && it->second == self) s.pending.erase(it);
        for (auto& completion : completions_) completion(addresses);
        completions_.clear();
    }

    const std::string name_;
    const std::uint64_t generation_;
    std::shared_ptr<ServiceDiscoveryBackend> backend_;
    ServiceDiscoveryBackend::Handle handle_ = 0;
    std::vector<Completion> completions_;
    bool done_ = false;
};

void lookUpOnMain(const std::string& name, Completion completion) {
    State& s = state();
    std::uint64_t generation;
    std::optional<std::vector<std::string>> kept;
    {
        std::lock_guard lock(s.mutex);
        generation = s.generation;
        auto it = s.kept.find(name);
        if (it != s.kept.end()) {
            if (it->second.until > Clock::current().now())
                kept = it->second.addresses;
            else
                s.kept.erase(it);
        }
    }
    if (kept) return completion(std::move(*kept));
    auto it = s.pending.find(name);
    // One asked of a back-end since replaced is left to end on its own.
    if (it != s.pending.end() && it->second->generation() == generation) return it->second->add(std::move(completion));
    auto pending = std::make_shared<Pending>(name, generation);
    // Entered before start, which may finish at once and remove the entry again.
    s.pending[name] = pending;
    pending->start(std::move(completion));
}

}  // namespace

bool isMulticastHostName(const std::string& host) {
    const std::string name = canonicalName(host);
    constexpr std::string_view kSuffix = ".local";
    // Longer than the suffix and no dot right before it: "a.local" passes, while ".local" and
    // "a..local" do not.
    return name.size() > kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0 &&
           name[name.size() - kSuffix.size() - 1] != '.';
}

void lookUpMulticastHostName(const std::string& name, Completion completion) {
    RunLoop::main().perform([name = canonicalName(name), completion = std::move(completion)]() mutable {
        lookUpOnMain(name, std::move(completion));
    });
}

void forgetMulticastHostNames() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.kept.clear();
    ++s.generation;
}

}  // namespace pf
